// The one message-box function of the program. Every warning, error,
// information and confirmation box goes through MessageDlg, so that a
// test, or the Unattended and Burn Test run modes, can answer a box
// without a screen: an installed answer takes the request and returns the
// button instead of showing anything.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace vxui {

enum class MsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

// Buttons of a box, combined as bits.
enum MsgDlgBtn : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
    mbNoToAll = 1u << 8,
    mbYesToAll = 1u << 9,
};
using MsgDlgButtons = unsigned;
constexpr MsgDlgButtons mbYesNo = mbYes | mbNo;
constexpr MsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr MsgDlgButtons mbOKCancel = mbOK | mbCancel;

// The button that closed a box (also the modal results of dialogs).
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
};

struct MessageBoxRequest {
    MsgDlgType type = MsgDlgType::mtInformation;
    std::string caption;  // Windows-1252, as shown in the title bar
    std::string text;     // Windows-1252
    MsgDlgButtons buttons = mbOK;
    int defaultResult = mrOk;  // the button Enter would press
};

// Returns the modal result of the pressed button.
using MessageBoxAnswer = std::function<int(const MessageBoxRequest&)>;

// Shows a box and returns the pressed button. An empty caption gives the
// standard caption of the type ("Warning", "Error", "Information",
// "Confirm"). May be called from any thread: the box itself is shown on the
// main thread while the caller waits.
int MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons,
               QWidget* owner = nullptr, const std::string& caption = {});
// The same with another default button (a modal result) than the usual one,
// for questions whose safe answer is No.
int MessageDlgWithDefault(const std::string& text, MsgDlgType type, MsgDlgButtons buttons, int defaultResult,
                          QWidget* owner = nullptr, const std::string& caption = {});

// Installs the answer every later box gets instead of a window; an empty
// answer shows boxes again. Returns the answer it replaces.
MessageBoxAnswer SetMessageBoxAnswer(MessageBoxAnswer answer);

// Asked before each box that has no installed answer: when it returns true
// (the unattended run modes) the box is not shown and answers its default
// button. Read afresh for every box, so a change of run mode counts at once.
void SetMessageBoxSuppressed(std::function<bool()> isSuppressed);

// The default button of a set of buttons, as a modal result: OK, else Yes,
// else Retry, else the first button present.
int DefaultResultOf(MsgDlgButtons buttons);

// Installs an answer for the life of the object and restores the previous
// one after; the usual form in tests.
class ScopedMessageBoxAnswer {
public:
    explicit ScopedMessageBoxAnswer(MessageBoxAnswer answer);
    ~ScopedMessageBoxAnswer();
    ScopedMessageBoxAnswer(const ScopedMessageBoxAnswer&) = delete;
    ScopedMessageBoxAnswer& operator=(const ScopedMessageBoxAnswer&) = delete;

private:
    MessageBoxAnswer previous_;
};

}  // namespace vxui
