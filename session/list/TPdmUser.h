// TPdmUser: the user's surroundings: the data folder and its Backups and
// Tasks sub-folders, the lists found in the data folder, the login of the
// list and system connections, the user name and (from TPVxUserData) the
// run mode and the explanation switch in the user's registry hive.
//
// The data folder is kept in User.Locations.DataDir; on a first start it
// becomes "My Roriravidev" in the user's XDG data folder ($XDG_DATA_HOME,
// else ~/.local/share). Created once at start-up and reached through dmUser.
#pragma once

#include "foundation/system/VxUserData.h"
#include "platform/fb/TVxFBLogin.h"

#include <string>
#include <vector>

class TPdmUser : public TPVxUserData {
public:
    TPdmUser();
    ~TPdmUser() override;
    TPdmUser(const TPdmUser&) = delete;
    TPdmUser& operator=(const TPdmUser&) = delete;

    // The data folder (see GetDataDir in the .cpp for the first-start and
    // missing-folder rules); SetDataDir stores it in User.Locations.DataDir.
    std::string GetDataDir();
    void SetDataDir(const std::string& folder);
    // data folder + "/Backups" and "/Tasks", made (one level) when missing
    // and the data folder exists.
    std::string GetBackupDir();
    std::string GetTaskDir();

    // data folder + "/" + name of every file of the data folder whose
    // extension is exactly ".zcl" (case counts). The module owns the list;
    // every call refills it.
    const std::vector<std::string>& GetLists();

    // "user_name=" + User.Multiuser.User and "password=" +
    // User.Multiuser.Password: the login of list, backup, restore and system
    // connections.
    std::vector<std::string> GetDBConnectionParams() const;
    // The same two lines when User.Multiuser.User is empty or no user module
    // exists yet: the fallback login, a machine setting (the values
    // "MultiuserFallbackUser" and "MultiuserFallbackPassword" under
    // SOFTWARE\Vextorial\Roriravidev of the machine hive) whose defaults
    // are the database layer's default login.
    static std::vector<std::string> DefaultConnectionParams();
    // The login of those lines (of dmUser, else the fallback) into `login`.
    static void ApplyConnectionParams(TVxFBLogin& login);

    // The login name of the user running the program.
    std::string GetUserName() const;
    std::string GetRegistryRoot() const { return "SOFTWARE\\Vextorial\\Roriravidev\\"; }
    // The start-up calls it once; there is nothing to prepare.
    void Initialize() {}

    // The default data folder, and the developer one of the Debug and Test
    // run modes.
    static std::string DefaultDataDir();
    static std::string DeveloperDataDir();

private:
    std::string SubFolder(const std::string& name);
    std::vector<std::string> lists_;
};

extern TPdmUser* dmUser;
