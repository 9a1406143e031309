// Opening on the desktop with a word to the user (see Desktop.h).
#include "platform/ui/Desktop.h"

#include "platform/os/Desktop.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/MessageBox.h"

#include <QPointer>
#include <QWidget>

namespace vxui {

std::string NoDesktopOpenerText(const std::string& target)
{
    return "Unable to open " + target + ": no desktop program to open it with was found.";
}

std::string DesktopOpenerFailedText(const std::string& target)
{
    return "Unable to open " + target + ": the desktop program could not open it.";
}

bool OpenOnDesktop(const std::string& target, QWidget* owner)
{
    QPointer<QWidget> window(owner);
    const bool started = vxos::OpenOnDesktop(target, [target, window] {
        // The opener may end long after the command that started it: the
        // box waits its turn on the main thread, its window gone or not.
        RunOnMainThread([target, window] {
            MessageDlg(DesktopOpenerFailedText(target), MsgDlgType::mtWarning, mbOK, window.data());
        });
    });
    if (!started) MessageDlg(NoDesktopOpenerText(target), MsgDlgType::mtWarning, mbOK, owner);
    return started;
}

}  // namespace vxui
