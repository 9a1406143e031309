#include "platform/ui/MessageBox.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/QtText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <array>
#include <mutex>
#include <utility>

namespace vxui {
namespace {

std::mutex gAnswerLock;
MessageBoxAnswer gAnswer;
std::function<bool()> gSuppressed;

struct ButtonInfo {
    MsgDlgBtn button;
    ModalResult result;
    QMessageBox::StandardButton standard;
};

// In the order the buttons stand in a box.
constexpr std::array<ButtonInfo, 10> kButtons = {{
    {mbYes, mrYes, QMessageBox::Yes},
    {mbNo, mrNo, QMessageBox::No},
    {mbOK, mrOk, QMessageBox::Ok},
    {mbCancel, mrCancel, QMessageBox::Cancel},
    {mbAbort, mrAbort, QMessageBox::Abort},
    {mbRetry, mrRetry, QMessageBox::Retry},
    {mbIgnore, mrIgnore, QMessageBox::Ignore},
    {mbAll, mrAll, QMessageBox::NoButton},  // Qt has no plain "All"
    {mbNoToAll, mrNoToAll, QMessageBox::NoToAll},
    {mbYesToAll, mrYesToAll, QMessageBox::YesToAll},
}};

const char* StandardCaption(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::mtWarning: return "Warning";
    case MsgDlgType::mtError: return "Error";
    case MsgDlgType::mtInformation: return "Information";
    case MsgDlgType::mtConfirmation: return "Confirm";
    }
    return "";
}

QMessageBox::Icon IconOf(MsgDlgType type)
{
    switch (type) {
    case MsgDlgType::mtWarning: return QMessageBox::Warning;
    case MsgDlgType::mtError: return QMessageBox::Critical;
    case MsgDlgType::mtInformation: return QMessageBox::Information;
    case MsgDlgType::mtConfirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

int ShowOnScreen(const MessageBoxRequest& request, QWidget* owner)
{
    QMessageBox box(IconOf(request.type), ToQt(request.caption), ToQt(request.text),
                    QMessageBox::NoButton, owner);
    QAbstractButton* escapeButton = nullptr;
    std::array<QAbstractButton*, kButtons.size()> added{};
    for (size_t i = 0; i < kButtons.size(); ++i) {
        if ((request.buttons & kButtons[i].button) == 0)
            continue;
        QPushButton* button = kButtons[i].standard == QMessageBox::NoButton
                                  ? box.addButton(QStringLiteral("&All"), QMessageBox::AcceptRole)
                                  : box.addButton(kButtons[i].standard);
        added[i] = button;
        if (kButtons[i].result == request.defaultResult)
            box.setDefaultButton(button);
        if (kButtons[i].button == mbCancel || (escapeButton == nullptr && kButtons[i].button == mbNo))
            escapeButton = button;
    }
    if (escapeButton != nullptr)
        box.setEscapeButton(escapeButton);
    box.exec();
    for (size_t i = 0; i < kButtons.size(); ++i) {
        if (added[i] != nullptr && box.clickedButton() == added[i])
            return kButtons[i].result;
    }
    return escapeButton != nullptr ? mrCancel : request.defaultResult;
}

}  // namespace

int DefaultResultOf(MsgDlgButtons buttons)
{
    if (buttons & mbOK)
        return mrOk;
    if (buttons & mbYes)
        return mrYes;
    if (buttons & mbRetry)
        return mrRetry;
    for (const ButtonInfo& info : kButtons) {
        if (buttons & info.button)
            return info.result;
    }
    return mrNone;
}

int MessageDlg(const std::string& text, MsgDlgType type, MsgDlgButtons buttons,
               QWidget* owner, const std::string& caption)
{
    return MessageDlgWithDefault(text, type, buttons, DefaultResultOf(buttons), owner, caption);
}

int MessageDlgWithDefault(const std::string& text, MsgDlgType type, MsgDlgButtons buttons, int defaultResult,
                          QWidget* owner, const std::string& caption)
{
    MessageBoxRequest request;
    request.type = type;
    request.caption = caption.empty() ? StandardCaption(type) : caption;
    request.text = text;
    request.buttons = buttons;
    request.defaultResult = defaultResult;

    MessageBoxAnswer answer;
    std::function<bool()> suppressed;
    {
        std::lock_guard<std::mutex> guard(gAnswerLock);
        answer = gAnswer;
        suppressed = gSuppressed;
    }
    if (answer)
        return answer(request);
    if (suppressed && suppressed())
        return request.defaultResult;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return request.defaultResult;  // no screen at all: a command-line run

    int result = mrNone;
    RunOnMainThreadAndWait([&] { result = ShowOnScreen(request, owner); });
    return result;
}

MessageBoxAnswer SetMessageBoxAnswer(MessageBoxAnswer answer)
{
    std::lock_guard<std::mutex> guard(gAnswerLock);
    return std::exchange(gAnswer, std::move(answer));
}

void SetMessageBoxSuppressed(std::function<bool()> isSuppressed)
{
    std::lock_guard<std::mutex> guard(gAnswerLock);
    gSuppressed = std::move(isSuppressed);
}

ScopedMessageBoxAnswer::ScopedMessageBoxAnswer(MessageBoxAnswer answer)
    : previous_(SetMessageBoxAnswer(std::move(answer)))
{
}

ScopedMessageBoxAnswer::~ScopedMessageBoxAnswer()
{
    SetMessageBoxAnswer(std::move(previous_));
}

}  // namespace vxui
