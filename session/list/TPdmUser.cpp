// TPdmUser: the user's folders, lists and database login (see TPdmUser.h).
#include "session/list/TPdmUser.h"

#include "foundation/config/utConfig.h"
#include "foundation/system/VxRegistry.h"
#include "platform/fb/TVxFBLogin.h"
#include "platform/os/Paths.h"
#include "platform/ui/MessageBox.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <pwd.h>
#include <unistd.h>

namespace fs = std::filesystem;

TPdmUser* dmUser = nullptr;

namespace {

bool FolderExists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// Makes the last level only; a failure is not reported.
void MakeFolder(const std::string& path)
{
    std::error_code ec;
    fs::create_directory(path, ec);
}

std::string ReadDataDirKey()
{
    return ConfigTree ? ConfigTree->User.Locations.DataDir.GetAsString() : std::string();
}

}  // namespace

TPdmUser::TPdmUser()
{
    dmUser = this;
}

TPdmUser::~TPdmUser()
{
    if (dmUser == this)
        dmUser = nullptr;
}

std::string TPdmUser::DefaultDataDir() { return vxos::DataHome() + "/My Roriravidev"; }

std::string TPdmUser::DeveloperDataDir() { return vxos::DataHome() + "/My Roriravidev (Developer)"; }

// The configured folder; on a first start the default one, made and stored.
// A configured folder that has gone is made again only when the user says
// so; otherwise it is returned as it is and later file work reports it.
std::string TPdmUser::GetDataDir()
{
    std::string folder = ReadDataDirKey();
    if (folder.empty()) {
        // The configuration may still be settling at start-up.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        folder = ReadDataDirKey();
    }
    if (folder.empty()) {
        folder = IsDebugOrTest() ? DeveloperDataDir() : DefaultDataDir();
        if (!FolderExists(folder))
            MakeFolder(folder);
        SetDataDir(folder);
        return folder;
    }
    if (!FolderExists(folder) &&
        vxui::MessageDlg("Your data directory, " + folder + ", " + "no longer exists. Do you wish to re-create it?",
                         vxui::MsgDlgType::mtConfirmation, vxui::mbYesNo) == vxui::mrYes)
        MakeFolder(folder);
    return folder;
}

void TPdmUser::SetDataDir(const std::string& folder)
{
    if (ConfigTree)
        ConfigTree->User.Locations.DataDir.SetAsString(folder);
}

std::string TPdmUser::SubFolder(const std::string& name)
{
    const std::string data = GetDataDir();
    const std::string folder = data + "/" + name;
    if (!FolderExists(folder) && FolderExists(data))
        MakeFolder(folder);
    return folder;
}

std::string TPdmUser::GetBackupDir() { return SubFolder("Backups"); }

std::string TPdmUser::GetTaskDir() { return SubFolder("Tasks"); }

const std::vector<std::string>& TPdmUser::GetLists()
{
    lists_.clear();
    const std::string data = GetDataDir();
    std::error_code ec;
    for (fs::directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension().string() == ".zcl")
            lists_.push_back(data + "/" + it->path().filename().string());
    }
    return lists_;
}

std::vector<std::string> TPdmUser::GetDBConnectionParams() const
{
    if (!ConfigTree)
        return DefaultConnectionParams();
    const std::string user = ConfigTree->User.Multiuser.User.GetAsString();
    if (user.empty())
        return DefaultConnectionParams();
    return {"user_name=" + user, "password=" + ConfigTree->User.Multiuser.Password.GetAsString()};
}

void TPdmUser::ApplyConnectionParams(TVxFBLogin& login)
{
    const std::vector<std::string> params = dmUser ? dmUser->GetDBConnectionParams() : DefaultConnectionParams();
    for (const auto& line : params) {
        if (line.rfind("user_name=", 0) == 0)
            login.UserName = line.substr(10);
        else if (line.rfind("password=", 0) == 0)
            login.Password = line.substr(9);
    }
}

std::vector<std::string> TPdmUser::DefaultConnectionParams()
{
    // Once built into the program; now a setting of the installation with
    // the same values as its defaults.
    const TVxFBLogin login = DefaultDatabaseLogin();
    const char* const key = "SOFTWARE\\Vextorial\\Roriravidev";
    TVxRegString user(vxreg::RootKey::LocalMachine, true, login.UserName, "MultiuserFallbackUser", key);
    TVxRegString password(vxreg::RootKey::LocalMachine, true, login.Password, "MultiuserFallbackPassword", key);
    return {"user_name=" + user.GetValue(), "password=" + password.GetValue()};
}

std::string TPdmUser::GetUserName() const
{
    for (const char* name : {"USER", "USERNAME", "LOGNAME"})
        if (const char* value = std::getenv(name); value && *value)
            return value;
    if (const passwd* entry = ::getpwuid(::getuid()))
        return entry->pw_name;
    return {};
}
