#include "online/tasks/VxCommandSteps.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxUserData.h"
#include "online/tasks/utSecureComm.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmUser.h"
#include "session/seams/VxHeartbeat.h"
#include "session/seams/VxWindowSeams.h"

#include <QApplication>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

THeartbeatHold::THeartbeatHold(TVxHeartbeat& heartbeat) : heartbeat_(heartbeat) { heartbeat_.Pause(); }

THeartbeatHold::~THeartbeatHold() { heartbeat_.Resume(); }

void LogCommand(const std::string& text, TLogLevel level)
{
    TvxLogger* logger = MainWindowLogger();
    if (!logger) return;
    switch (level) {
    case TLogLevel::Info: logger->Info(text); break;
    case TLogLevel::Warning: logger->Warning(text); break;
    case TLogLevel::Error: logger->Error(text); break;
    case TLogLevel::Critical: logger->Critical(text); break;
    }
}

std::string CommandUserName() { return dmUser ? dmUser->GetUserName() : std::string(); }

void ShowTaskDialog(TPVxStatusDialog& dialog, const std::string& task)
{
    dialog.SetTask(task);
    dialog.SetIsCancelled(false);
    if (QWidget* owner = dialog.parentWidget())
        dialog.move(owner->geometry().center() - dialog.rect().center());
    dialog.show();
    QApplication::processEvents();
}

bool ReportTaskError(TutSecureComm& runner, const std::string& prefix, TErrorModes modes, bool silentUnattended)
{
    TPVxUserData user;
    if (silentUnattended && user.IsUnattendedOrBurnTest()) return false;
    if (!runner.Error() || runner.ExceptionMessage().empty()) return false;
    const bool mode = modes == TErrorModes::DebugOrTest ? user.IsDebugOrTest() : user.IsTest();
    if (!mode && runner.ErrorWasDisplayed()) return false;
    vxui::MessageDlg(prefix + runner.ExceptionMessage(), vxui::MsgDlgType::mtError, vxui::mbCancel);
    return true;
}

bool NamesSendable(const std::vector<std::string>& names, const std::string& refused)
{
    const std::string why = NamesRefusal(names);
    if (why.empty()) return true;
    const std::string text = refused + why;
    LogCommand(text, TLogLevel::Error);
    vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbOK);
    return false;
}

std::string NamesRefusal(const std::vector<std::string>& names)
{
    try {
        TutSecureComm::CheckRemoteNames(names);
        return {};
    } catch (const EVxSSCControlCharacterException& e) {
        return e.what();
    }
}

TDateTime FileTime(const std::string& file)
{
    std::error_code ec;
    const auto time = fs::last_write_time(file, ec);
    if (ec) return 0;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(time).time_since_epoch());
    return UnixToDateTime(seconds.count());
}
