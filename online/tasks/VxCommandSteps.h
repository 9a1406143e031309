// The steps the main window's online commands share: the heartbeat held
// for the length of a command, the log, the progress dialog shown for a
// task, and the task error report of the end handlers.
#pragma once

#include "base/VxCalendar.h"

#include <string>
#include <vector>

class TPVxStatusDialog;
class TutSecureComm;
class TVxHeartbeat;

// Pauses the heartbeat for the life of the object: resumed exactly once,
// also when the command ends by an exception.
class THeartbeatHold {
public:
    explicit THeartbeatHold(TVxHeartbeat& heartbeat);
    ~THeartbeatHold();
    THeartbeatHold(const THeartbeatHold&) = delete;
    THeartbeatHold& operator=(const THeartbeatHold&) = delete;

private:
    TVxHeartbeat& heartbeat_;
};

enum class TLogLevel { Info, Warning, Error, Critical };
// Into the main window's log (nothing without a window).
void LogCommand(const std::string& text, TLogLevel level = TLogLevel::Info);
std::string CommandUserName();

// The dialog gets the task, is centred on its owner, not cancelled, and is
// shown; pending window messages are processed.
void ShowTaskDialog(TPVxStatusDialog& dialog, const std::string& task);

// Which run modes always show a task's error.
enum class TErrorModes { Test, DebugOrTest };
// The task's error as a box with a Cancel button: the prefix and the
// runner's message, in the given run modes or when the runner did not show
// it itself. `silentUnattended`: never in the Unattended and Burn Test modes.
// True when the box was shown.
bool ReportTaskError(TutSecureComm& runner, const std::string& prefix, TErrorModes modes, bool silentUnattended);

// A command that connects more than once (or makes its files first) checks
// the names its task will send before anything (TutSecureComm::
// CheckRemoteNames): a name that cannot be sent stops it there, logged and
// told in an error box as `refused` + the reason. True when all can be sent.
bool NamesSendable(const std::vector<std::string>& names, const std::string& refused);
// The same check told to the caller: why a name cannot be sent, empty when all can.
std::string NamesRefusal(const std::vector<std::string>& names);

// The file's modification time (0 when it cannot be read).
TDateTime FileTime(const std::string& file);
