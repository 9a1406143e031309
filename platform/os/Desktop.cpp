// The desktop's opener (see Desktop.h).
#include "platform/os/Desktop.h"

#include "platform/os/Processes.h"

namespace vxos {

bool OpenOnDesktop(const std::string& target)
{
    return StartProgram({"xdg-open", target}) > 0;
}

}  // namespace vxos
