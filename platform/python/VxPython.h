// The one embedded Python interpreter of the process (Debian's CPython 3.11),
// its exchange variable, and the three helpers that run Python statements and
// take a Python object back into the program as a late-bound reference.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/VxException.h"
#include "platform/python/VxPyObject.h"
#include "platform/python/VxVariant.h"

// A Python error reaching the program; the message is the Python error,
// "<exception class>: <text>".
class EPythonError : public EVxException {
public:
    using EVxException::EVxException;
};

// The engine: starts the interpreter once and keeps it for the whole run.
// The program's Python task window owns it; configuration and logging call
// into it from any thread (every call takes the interpreter lock itself).
class TVxPythonEngine {
public:
    // Starts the interpreter with the given module folders (joined by ':' as
    // the program data module builds them, or by ';') in front of the
    // standard library. A second call reuses the running interpreter and puts
    // its folders in front.
    static TVxPythonEngine& Start(const std::string& modulePath);
    static TVxPythonEngine& Start(const std::vector<std::string>& folders);
    // The running engine, or nullptr before Start.
    static TVxPythonEngine* Current();

    // Puts the folders first on the module search path (duplicates removed);
    // the standard library stays behind them.
    void SetModulePath(const std::vector<std::string>& folders);
    std::vector<std::string> ModulePath() const;
    // The interpreter's home (the prefix of the linked libpython).
    static std::string PythonHome();

    TVxPythonEngine(const TVxPythonEngine&) = delete;
    TVxPythonEngine& operator=(const TVxPythonEngine&) = delete;

private:
    TVxPythonEngine() = default;
};

// The exchange variable: an object named `varname1` in the module `__main__`;
// Python code hands an object to the program by assigning it to its `Value`.
class TVxPythonVar {
public:
    explicit TVxPythonVar(TVxPythonEngine& engine, std::string varName = "varname1",
                          std::string moduleName = "__main__");

    const std::string& VarName() const { return varName_; }
    const std::string& ModuleName() const { return moduleName_; }
    TVxPythonEngine& Engine() const { return engine_; }
    // Held by ExecPythonExpression from the assignment to the read, so two
    // threads exchanging objects do not read each other's.
    std::mutex& ExchangeLock() { return exchange_; }

private:
    TVxPythonEngine& engine_;
    std::string varName_;
    std::string moduleName_;
    std::mutex exchange_;
};

// Runs the text (one or several lines) as Python statements in `__main__`.
// A Python error raises EPythonError with the Python error's text.
void ExecPythonScript(const std::string& text, TVxPythonEngine& engine);
// The object the exchange variable's Value holds now.
TVxPyObject ReadPythonVarObject(TVxPythonVar& var, TVxPythonEngine& engine);
// Runs "<var>.Value = <expression>" and gives the object it assigned.
TVxPyObject ExecPythonExpression(const std::string& expression, TVxPythonVar& var, TVxPythonEngine& engine);
