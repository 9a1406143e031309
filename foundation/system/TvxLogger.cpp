// The logger: one call on the Python logger object per operation, under the
// logger's own lock (it does not exclude the configuration service's calls
// into the same engine).
#include "foundation/system/TvxLogger.h"

TvxLogger::TvxLogger(const std::string& name, TVxPythonVar& exchange, TVxPythonEngine& engine)
    : engine_(engine), exchange_(exchange)
{
    std::lock_guard<std::mutex> guard(lock_);
    ExecPythonScript("import vx_logger", engine_);
    logger_ = ExecPythonExpression("vx_logger.vxLogger('" + name + "')", exchange_, engine_);
}

TVxVariant TvxLogger::CallLocked(const std::string& method, const std::vector<TVxVariant>& args)
{
    std::lock_guard<std::mutex> guard(lock_);  // released also when Python raises
    return logger_.Call(method, args);
}

void TvxLogger::Critical(const std::string& message) { CallLocked("critical", {TVxVariant(message)}); }
void TvxLogger::Error(const std::string& message) { CallLocked("error", {TVxVariant(message)}); }
void TvxLogger::Warning(const std::string& message) { CallLocked("warning", {TVxVariant(message)}); }
void TvxLogger::Info(const std::string& message) { CallLocked("info", {TVxVariant(message)}); }
void TvxLogger::Debug(const std::string& message) { CallLocked("debug", {TVxVariant(message)}); }

void TvxLogger::SetCriticalLevel() { CallLocked("setCriticalLevel", {}); }
void TvxLogger::SetErrorLevel() { CallLocked("setErrorLevel", {}); }
void TvxLogger::SetWarningLevel() { CallLocked("setWarningLevel", {}); }
void TvxLogger::SetInfoLevel() { CallLocked("setInfoLevel", {}); }
void TvxLogger::SetDebugLevel() { CallLocked("setDebugLevel", {}); }

void TvxLogger::ShutDown() { CallLocked("shutDown", {}); }

std::string TvxLogger::GetLogFilePath()
{
    TVxVariant answer;
    {
        std::lock_guard<std::mutex> guard(lock_);
        answer = logger_.CallOrGet("LogFilePath");
    }
    return answer.AsString();
}
