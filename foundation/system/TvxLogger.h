// TvxLogger: the program's log, written through a vxLogger object of our
// Python module vx_logger in the one embedded engine. Levels, from the most
// severe: critical, error, warning, info, debug; the Python object applies
// the threshold. A message is logged with its control characters shown
// (its line breaks kept), never raw. One lock serialises the calls from all threads and is
// released when a call fails, so a Python error never stops other threads
// from logging.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "platform/python/VxPython.h"

class TvxLogger {
public:
    // Runs "import vx_logger" and creates vx_logger.vxLogger('<name>')
    // through the exchange variable; the program passes "roriravidev".
    // The log goes to the program's own temporary folder (GetProgramTempDir),
    // which the module asks of the built-in module vx_logger_host. The
    // registry's warnings go to this log while the logger lives.
    TvxLogger(const std::string& name, TVxPythonVar& exchange, TVxPythonEngine& engine);
    ~TvxLogger();
    TvxLogger(const TvxLogger&) = delete;
    TvxLogger& operator=(const TvxLogger&) = delete;

    void Critical(const std::string& message);
    void Error(const std::string& message);
    void Warning(const std::string& message);
    void Info(const std::string& message);
    void Debug(const std::string& message);

    void SetCriticalLevel();
    void SetErrorLevel();
    void SetWarningLevel();
    void SetInfoLevel();
    void SetDebugLevel();

    // Closes the log; the logger is not used after it, unless reopened.
    void ShutDown();
    // A new log after ShutDown, under the same name: those who hold this
    // logger keep logging through it.
    void Reopen();
    // The text form of the object's LogFilePath.
    std::string GetLogFilePath();

    // Told each critical, error and warning message once it is logged, on
    // the thread that logged it: a verb's run holds them as its reasons.
    void SetProblemWatch(std::function<void(const std::string& message)> watch);

private:
    TVxVariant CallLocked(const std::string& method, const std::vector<TVxVariant>& args);
    void LogProblem(const char* method, const std::string& message);

    // The logger the registry's warnings go to (the latest one made).
    static std::atomic<TvxLogger*> warningLogger_;

    std::string name_;
    TVxPythonEngine& engine_;
    TVxPythonVar& exchange_;
    std::mutex lock_;
    TVxPyObject logger_;
    std::mutex watchLock_;
    std::function<void(const std::string&)> problemWatch_;
};
