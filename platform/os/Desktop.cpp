// The desktop's opener (see Desktop.h).
#include "platform/os/Desktop.h"

#include "platform/os/Processes.h"

namespace vxos {

bool OpenOnDesktop(const std::string& target, std::function<void()> onFailed)
{
    // The result tells only of the start. A target the opener refuses shows later, as a nonzero
    // exit code.
    return StartProgram({"xdg-open", target}, [onFailed = std::move(onFailed)](int exitCode) {
               if (exitCode != 0 && onFailed) onFailed();
           }) > 0;
}

}  // namespace vxos
