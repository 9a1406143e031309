// The crash reporter. Installed once at start-up, it catches what nothing
// else caught: an exception that reaches std::terminate and the fatal
// signals (segmentation fault, bus error, illegal instruction, floating
// point error, abort). Each writes one crash log into the folder given at
// installation, with the failure's text and the stack of the failing thread.
//
// The program adds two hooks: which files go with the report (their names
// are listed in the log), and what to do just before the reporter acts
// (stop the heartbeat, keep the reporter quiet in the unattended run modes).
// An exception the program catches itself at its event loop is reported
// through ReportException, after which the program chooses its recovery.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vxcrash {

// What the reporter will do; the before-act hook may change it.
struct CrashActions {
    bool showDialog = true;   // ask the user how to go on
    bool sendByMail = true;   // the report may go out by e-mail
    bool sendByWeb = true;    // or over the web
};

using AttachFilesHook = std::function<std::vector<std::string>()>;
using BeforeActHook = std::function<void(CrashActions&)>;

// Installs the terminate handler and the signal handlers. Crash logs go into
// logFolder (created when missing). Calling it again only moves the folder.
void Install(const std::string& logFolder);
void SetAttachFilesHook(AttachFilesHook hook);
void SetBeforeActHook(BeforeActHook hook);

// The current thread's stack, one frame a line, innermost first.
std::string CurrentStack(int skipFrames = 0);

// Writes a crash log for a caught failure: runs the before-act hook and the
// attach hook, writes the log and answers its path together with the actions
// chosen. The caller then recovers (or ends) as the actions allow.
struct CrashReport {
    std::string logFile;
    CrashActions actions;
};
CrashReport ReportException(const std::string& what, const std::string& stack);

// The folder that crash logs go into ("" before Install).
std::string LogFolder();

}  // namespace vxcrash
