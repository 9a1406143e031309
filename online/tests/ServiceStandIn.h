// TServiceStandIn: tools/service-stand-in running in a fresh folder for one
// test, stopped with the object; SecureCommSettings points the program's
// configuration at it (site 5, a secret, its port, key and known hosts).
#pragma once

#include "session/tests/SessionTestSupport.h"

#include "session/list/VxMainConfig.h"

#include <filesystem>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace onlinetest {

inline std::string StandInScript()
{
    return std::string(VX_SOURCE_DIR) + "/tools/service-stand-in/service-stand-in";
}

class TServiceStandIn {
public:
    explicit TServiceStandIn(const std::string& folder) : dir(folder)
    {
        Run("start");
        port = std::stoi(sessiontest::ReadFile(dir + "/port"));
    }
    ~TServiceStandIn() { Run("stop"); }
    TServiceStandIn(const TServiceStandIn&) = delete;
    TServiceStandIn& operator=(const TServiceStandIn&) = delete;

    void Run(const std::string& action) const
    {
        sessiontest::Capture("'" + StandInScript() + "' " + action + " '" + dir + "' 2>&1");
    }
    std::string File(const std::string& name) const { return sessiontest::ReadFile(dir + "/" + name); }
    void Write(const std::string& name, const std::string& text) const
    {
        std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    // The machine's folder of the site's shell.
    std::string MachineDir(const std::string& machine) const
    {
        return dir + "/spool/5/roriravidev/" + machine;
    }

    // Points the configuration at this service.
    void Configure() const
    {
        SetConfigString("User.SecureComm.Host", "127.0.0.1");
        SetConfigInt("User.SecureComm.Port", port);
        SetConfigString("User.SecureComm.User", getpwuid(geteuid())->pw_name);
        SetConfigInt("User.SecureComm.Key", 1);
        SetConfigString("Machine.Services.SecureComm.KnownHosts", dir + "/known_hosts");
        SetConfigString("Machine.Services.SecureComm.KeyFile", dir + "/client_key");
        SetConfigString("Machine.Services.SecureComm.KeyPassphrase", "");
        SetConfigInt("User.SiteID", 5);
        SetConfigString("User.Secret", "s3cret word");
    }

    std::string dir;
    int port = 0;
};

}  // namespace onlinetest
