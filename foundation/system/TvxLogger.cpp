// The logger: one call on the Python logger object per operation, under the
// logger's own lock (it does not exclude the configuration service's calls
// into the same engine).
#include "foundation/system/TvxLogger.h"

#include <pybind11/embed.h>

#include <iostream>

#include "foundation/system/VxFileUtil.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/python/VxPythonBridge.h"
#include "platform/registry/Registry.h"

namespace py = pybind11;

namespace {

// The folder the log files go to: the program's own temporary folder, made
// and checked (owner, mode 0700, no link) by the program, the one place the
// program gathers its logs from.
py::str LogFolder()
{
    const std::string folder = GetProgramTempDir();
    if (folder.empty()) throw EVxException("Unable to create the program's temporary folder");
    return vxpy::ToPyText(folder);
}

// Makes "import vx_logger_host" work in the engine (once).
void InstallLoggerHost()
{
    py::gil_scoped_acquire gil;
    try {
        py::dict modules = py::module_::import("sys").attr("modules");
        if (modules.contains("vx_logger_host")) return;
        py::module_ module = py::reinterpret_steal<py::module_>(PyModule_New("vx_logger_host"));
        if (!module) throw py::error_already_set();
        module.doc() = "The program's folder for the log files.";
        module.def("log_folder", &LogFolder, "The program's checked temporary folder.");
        modules["vx_logger_host"] = module;
    } catch (py::error_already_set& e) {
        throw vxpy::ToPythonError(e);
    }
}

// A message as the log keeps it: its line breaks as the log's own, every
// other control character shown.
TVxVariant Shown(const std::string& message)
{
    std::string text;
    for (std::size_t i = 0; i < message.size(); ++i)
        if (!(message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n')) text += message[i];
    return TVxVariant(VisibleControlCharacters(text, "\n"));
}

}  // namespace

std::atomic<TvxLogger*> TvxLogger::warningLogger_{nullptr};

TvxLogger::TvxLogger(const std::string& name, TVxPythonVar& exchange, TVxPythonEngine& engine)
    : name_(name), engine_(engine), exchange_(exchange)
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        InstallLoggerHost();
        ExecPythonScript("import vx_logger", engine_);
        logger_ = ExecPythonExpression("vx_logger.vxLogger('" + name + "')", exchange_, engine_);
    }
    // The registry's warnings (a damaged hive) go to the program's log,
    // those given before the log existed too.
    warningLogger_ = this;
    vxreg::SetWarningHandler([this](const std::string& message) {
        try {
            Warning(message);
        } catch (const std::exception&) {
            std::cerr << "Warning: " << message << std::endl;
        }
    });
}

TvxLogger::~TvxLogger()
{
    TvxLogger* self = this;
    if (warningLogger_.compare_exchange_strong(self, nullptr)) vxreg::SetWarningHandler({});
}

TVxVariant TvxLogger::CallLocked(const std::string& method, const std::vector<TVxVariant>& args)
{
    std::lock_guard<std::mutex> guard(lock_);  // released also when Python raises
    return logger_.Call(method, args);
}

void TvxLogger::LogProblem(const char* method, const std::string& message)
{
    CallLocked(method, {Shown(message)});
    std::function<void(const std::string&)> watch;
    {
        std::lock_guard<std::mutex> guard(watchLock_);
        watch = problemWatch_;
    }
    if (watch) watch(message);
}

void TvxLogger::Critical(const std::string& message) { LogProblem("critical", message); }
void TvxLogger::Error(const std::string& message) { LogProblem("error", message); }
void TvxLogger::Warning(const std::string& message) { LogProblem("warning", message); }
void TvxLogger::Info(const std::string& message) { CallLocked("info", {Shown(message)}); }
void TvxLogger::Debug(const std::string& message) { CallLocked("debug", {Shown(message)}); }

void TvxLogger::SetProblemWatch(std::function<void(const std::string& message)> watch)
{
    std::lock_guard<std::mutex> guard(watchLock_);
    problemWatch_ = std::move(watch);
}

void TvxLogger::SetCriticalLevel() { CallLocked("setCriticalLevel", {}); }
void TvxLogger::SetErrorLevel() { CallLocked("setErrorLevel", {}); }
void TvxLogger::SetWarningLevel() { CallLocked("setWarningLevel", {}); }
void TvxLogger::SetInfoLevel() { CallLocked("setInfoLevel", {}); }
void TvxLogger::SetDebugLevel() { CallLocked("setDebugLevel", {}); }

void TvxLogger::ShutDown() { CallLocked("shutDown", {}); }

void TvxLogger::Reopen()
{
    std::lock_guard<std::mutex> guard(lock_);
    logger_ = ExecPythonExpression("vx_logger.vxLogger('" + name_ + "')", exchange_, engine_);
}

std::string TvxLogger::GetLogFilePath()
{
    TVxVariant answer;
    {
        std::lock_guard<std::mutex> guard(lock_);
        answer = logger_.CallOrGet("LogFilePath");
    }
    return answer.AsString();
}
