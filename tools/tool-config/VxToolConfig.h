// The program's configuration service for a command-line tool, as the
// program has it: the embedded Python engine with the program folder's
// modules, the schema, the User and Machine hives and the List. keys of
// the open list, published as ConfigTree for the life of the object.
#pragma once

#include "foundation/config/TvxConfig.h"
#include "foundation/config/utConfig.h"
#include "platform/python/VxPython.h"

#include <memory>
#include <string>

class TVxToolConfig {
public:
    explicit TVxToolConfig(const std::string& programDir)
        : engine_(TVxPythonEngine::Start(programDir + "/lib/vxConfig/Python;" + programDir + "/lib/vxLogging/Python")),
          exchange_(engine_),
          config_(engine_, exchange_)
    {
        config_.SetSchema(programDir + "/vxConfig.xml");
        config_.AddEngine("winreg", "User", "HKCU", "SOFTWARE\\Vextorial\\Roriravidev\\");
        config_.AddEngine("winreg", "Machine", "HKLM", "SOFTWARE\\Vextorial\\Roriravidev\\");
        config_.AddEngine("fdbreg", "List", "", "");
        root_ = std::make_unique<TutConfigRootNode>(&config_);
        ConfigTree = root_.get();
    }
    ~TVxToolConfig()
    {
        ConfigTree = nullptr;
        try {
            config_.ChangeDatabase("List", "", "", "");
        } catch (...) {
        }
    }
    TVxToolConfig(const TVxToolConfig&) = delete;
    TVxToolConfig& operator=(const TVxToolConfig&) = delete;

private:
    TVxPythonEngine& engine_;
    TVxPythonVar exchange_;
    TvxConfig config_;
    std::unique_ptr<TutConfigRootNode> root_;
};
