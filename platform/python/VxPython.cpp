// The embedded interpreter: started once from an isolated configuration whose
// home is the linked libpython's prefix (no PYTHONHOME, PYTHONPATH or PATH
// lookup can swap in another Python), then left running until the process
// ends. The starting thread gives the interpreter lock back at once, so that
// every later call, from any thread, takes it for the time of the call only.
// Every program Python starts finds the program's descriptors marked
// close-on-exec first.
#include "platform/python/VxPython.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <pybind11/embed.h>

#include "platform/os/Descriptors.h"
#include "platform/python/VxPythonBridge.h"

namespace py = pybind11;

#ifndef VX_PYTHON_HOME
#define VX_PYTHON_HOME "/usr"
#endif

namespace {

std::mutex startLock;
TVxPythonEngine* running = nullptr;

std::vector<std::string> SplitFolders(const std::string& joined)
{
    std::vector<std::string> folders;
    std::string::size_type start = 0;
    while (start <= joined.size()) {
        const auto end = joined.find_first_of(":;", start);
        std::string part = joined.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty()) folders.push_back(part);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return folders;
}

// Python's roads to another program, as its audit events name them.
const char* const kProgramStarts[] = {"os.system",  "os.exec",          "os.posix_spawn", "os.fork",
                                      "os.forkpty", "subprocess.Popen", "pty.spawn"};

// Whatever opened a descriptor since the last mark (the engine on a plug-in's
// behalf, a library), the program a plug-in starts does not inherit it. A
// descriptor a plug-in means to hand over goes by subprocess's pass_fds.
int MarkBeforeProgramStarts(const char* event, PyObject*, void*)
{
    for (const char* start : kProgramStarts)
        if (std::strcmp(event, start) == 0) {
            vxos::KeepDescriptorsFromStartedPrograms();
            break;
        }
    return 0;
}

void StartInterpreter()
{
    if (PySys_AddAuditHook(MarkBeforeProgramStarts, nullptr) != 0)
        throw EPythonError("Unable to start the Python interpreter: its program starts cannot be watched");
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.install_signal_handlers = 0;  // signals belong to the program
    PyStatus status = PyConfig_SetBytesString(&config, &config.home, VX_PYTHON_HOME);
    if (!PyStatus_Exception(status)) status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status))
        throw EPythonError(std::string("Unable to start the Python interpreter: ") +
                           (status.err_msg ? status.err_msg : "unknown error"));
    PyEval_SaveThread();
}

}  // namespace

// ---- engine ---------------------------------------------------------------

TVxPythonEngine& TVxPythonEngine::Start(const std::string& modulePath)
{
    return Start(SplitFolders(modulePath));
}

TVxPythonEngine& TVxPythonEngine::Start(const std::vector<std::string>& folders)
{
    {
        std::lock_guard<std::mutex> guard(startLock);
        if (!running) {
            StartInterpreter();
            running = new TVxPythonEngine();  // lives as long as the process
        }
    }
    running->SetModulePath(folders);
    return *running;
}

TVxPythonEngine* TVxPythonEngine::Current()
{
    std::lock_guard<std::mutex> guard(startLock);
    return running;
}

std::string TVxPythonEngine::PythonHome() { return VX_PYTHON_HOME; }

void TVxPythonEngine::SetModulePath(const std::vector<std::string>& folders)
{
    py::gil_scoped_acquire gil;
    try {
        py::list path = py::module_::import("sys").attr("path");
        py::list fresh;
        for (const auto& folder : folders) fresh.append(vxpy::ToPyText(folder));
        for (auto entry : path)
            if (!fresh.contains(entry)) fresh.append(entry);
        path.attr("clear")();
        path.attr("extend")(fresh);
    } catch (py::error_already_set& e) {
        throw vxpy::ToPythonError(e);
    }
}

std::vector<std::string> TVxPythonEngine::ModulePath() const
{
    py::gil_scoped_acquire gil;
    std::vector<std::string> result;
    for (auto entry : py::module_::import("sys").attr("path"))
        result.push_back(vxpy::FromPyText(entry));
    return result;
}

// ---- exchange variable ----------------------------------------------------

TVxPythonVar::TVxPythonVar(TVxPythonEngine& engine, std::string varName, std::string moduleName)
    : engine_(engine), varName_(std::move(varName)), moduleName_(std::move(moduleName))
{
    py::gil_scoped_acquire gil;
    try {
        py::module_ module = py::module_::import(moduleName_.c_str());
        if (!py::hasattr(module, varName_.c_str()))
            module.attr(varName_.c_str()) = py::module_::import("types").attr("SimpleNamespace")(py::arg("Value") = py::none());
    } catch (py::error_already_set& e) {
        throw vxpy::ToPythonError(e);
    }
}

// ---- helpers --------------------------------------------------------------

void ExecPythonScript(const std::string& text, TVxPythonEngine&)
{
    std::string script;
    script.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            script += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            script += text[i];
        }
    }
    py::gil_scoped_acquire gil;
    try {
        py::object globals = py::module_::import("__main__").attr("__dict__");
        py::exec(vxpy::ToPyText(script), globals);
    } catch (py::error_already_set& e) {
        throw vxpy::ToPythonError(e);
    }
}

TVxPyObject ReadPythonVarObject(TVxPythonVar& var, TVxPythonEngine&)
{
    py::gil_scoped_acquire gil;
    try {
        py::object holder = py::module_::import(var.ModuleName().c_str()).attr(var.VarName().c_str());
        py::object value = holder.attr("Value");
        return TVxPyObject::FromHandle(value.ptr());
    } catch (py::error_already_set& e) {
        throw vxpy::ToPythonError(e);
    }
}

TVxPyObject ExecPythonExpression(const std::string& expression, TVxPythonVar& var, TVxPythonEngine& engine)
{
    std::lock_guard<std::mutex> exchange(var.ExchangeLock());
    ExecPythonScript(var.VarName() + ".Value = " + expression, engine);
    return ReadPythonVarObject(var, engine);
}
