// TvxConfig: the program's handle on the configuration store, a vxConfig
// object of our Python module vx_config living in the one embedded engine.
// One lock lets one call at a time reach the object; a failed call releases
// it on the way out, so the next caller, on any thread, gets it at once.
#pragma once

#include <mutex>
#include <string>

#include "platform/python/VxPython.h"

class TvxConfig {
public:
    // Runs "import vx_config" and creates the store object through the
    // exchange variable. A Python error ends the creation (EPythonError).
    TvxConfig(TVxPythonEngine& engine, TVxPythonVar& exchange);
    TvxConfig(const TvxConfig&) = delete;
    TvxConfig& operator=(const TvxConfig&) = delete;

    void SetSchema(const std::string& fileName);
    // The file last given to SetSchema with success.
    std::string SchemaFile() const;
    // kind "winreg" or "fdbreg"; scope "User", "Machine" or "List".
    void AddEngine(const std::string& kind, const std::string& scope, const std::string& hive,
                   const std::string& registryPath);
    // An empty database name unbinds the scope.
    void ChangeDatabase(const std::string& scope, const std::string& databaseName, const std::string& userName,
                        const std::string& password);
    // The value as the bridge converts it; a Python None is a null value.
    TVxVariant GetConfigValue(const std::string& key);
    // The value is passed by its type: Booleans as the integer 1 or 0, small
    // integers as 32-bit integers, floats as double, currency and dates as
    // they are, everything else as its text; a null value fails before
    // Python is called.
    void SetConfigValue(const std::string& key, const TVxVariant& value);
    void SaveTransientValues();

    // The argument SetConfigValue hands to the store for a value.
    static TVxVariant StoreArgument(const TVxVariant& value);

    TVxPythonEngine& Engine() const { return engine_; }

private:
    TVxPythonEngine& engine_;
    TVxPythonVar& exchange_;
    mutable std::mutex lock_;
    TVxPyObject config_;
    std::string schemaFile_;
};
