// The program's configuration service for the session tests: the one embedded
// Python engine with the program folder's modules, a vxConfig store with the
// program's schema and its three storage engines (User and Machine in the
// registry hives, List in the open list), published as ConfigTree for the
// life of the object.
#pragma once

#include "foundation/config/TvxConfig.h"
#include "foundation/config/utConfig.h"
#include "platform/python/VxPython.h"

#include <memory>
#include <string>

namespace sessiontest {

inline TVxPythonEngine& PythonEngine()
{
    static TVxPythonEngine& engine = [] () -> TVxPythonEngine& {
        const std::string program = VX_PROGRAM_DIR;
        return TVxPythonEngine::Start(program + "/lib/vxConfig/Python;" + program + "/lib/vxLogging/Python");
    }();
    return engine;
}

inline TVxPythonVar& PythonExchange()
{
    static TVxPythonVar var(PythonEngine());
    return var;
}

class TestConfig {
public:
    TestConfig()
    {
        config_ = std::make_unique<TvxConfig>(PythonEngine(), PythonExchange());
        config_->SetSchema(std::string(VX_PROGRAM_DIR) + "/vxConfig.xml");
        config_->AddEngine("winreg", "User", "HKCU", "SOFTWARE\\Vextorial\\Roriravidev\\");
        config_->AddEngine("winreg", "Machine", "HKLM", "SOFTWARE\\Vextorial\\Roriravidev\\");
        config_->AddEngine("fdbreg", "List", "", "");
        root_ = std::make_unique<TutConfigRootNode>(config_.get());
        ConfigTree = root_.get();
    }
    ~TestConfig()
    {
        ConfigTree = nullptr;
        try {
            config_->ChangeDatabase("List", "", "", "");
        } catch (...) {
        }
    }
    TestConfig(const TestConfig&) = delete;
    TestConfig& operator=(const TestConfig&) = delete;

    TvxConfig& Service() { return *config_; }

private:
    std::unique_ptr<TvxConfig> config_;
    std::unique_ptr<TutConfigRootNode> root_;
};

}  // namespace sessiontest
