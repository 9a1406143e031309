// TPdmSystem: the system database (see TPdmSystem.h).
#include "session/list/TPdmSystem.h"

#include "platform/os/Paths.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"

#include <filesystem>

namespace fs = std::filesystem;

// Holds the system database's connection and keeps its start and end in a fixed order. Connect
// prepares the login, folder and database file, opens the database and then registers the event;
// Disconnect ends the event first, drops the password dataset, closes the database and then closes
// the program database. The dataset and the alerter both work on dbcSystem, so they have to be let
// go before it closes. The modules reached through dmProgram, dmUser and dmBackup may be absent,
// and each is tested for null before use.
TPdmSystem* dmSystem = nullptr;

TPdmSystem::TPdmSystem()
{
    dmSystem = this;
    dbcSystem.SQLDialect = 1;
    feaSystem.Events = {"test_event"};
    // The name is copied into the inner lambda, so the box does not depend on the alerter's string
    // still being there.
    feaSystem.OnEventAlert = [this](const std::string& name, int) {
        vxui::RunOnMainThread([this, name] { feaSystemEventAlert(name); });
    };
    DataModuleCreate();
}

TPdmSystem::~TPdmSystem()
{
    if (feaSystem.Registered())
        feaSystem.UnRegisterEvents();
    passwords_.reset();
    dbcSystem.Disconnect();
    // A newer instance may have taken over the pointer, so it is cleared only when it still names
    // this one.
    if (dmSystem == this)
        dmSystem = nullptr;
}

void TPdmSystem::DataModuleCreate()
{
    vxreg::Registry reg(vxreg::RootKey::CurrentUser);
    reg.OpenKey("\\Software\\Vextorial\\Roriravidev\\Locations", true);
    FDataDir = reg.ReadString("SystemDir");
    // An empty value counts as not set; the default is written back so that the next start reads
    // the same folder.
    if (FDataDir.empty()) {
        FDataDir = vxos::DataHome() + "/Vextorial Roriravidev";
        reg.WriteString("SystemDir", FDataDir);
    }
}

void TPdmSystem::dbcSystemBeforeConnect()
{
    if (dmProgram && !dmProgram->dbcProgram.Connected())
        dmProgram->DataModuleCreate();

    const std::vector<std::string> params =
        dmUser ? dmUser->GetDBConnectionParams() : TPdmUser::DefaultConnectionParams();
    for (const auto& line : params) {
        // rfind at position 0 is a prefix test, and 10 is the length of "user_name=":
        // "user_name=ANNA" gives "ANNA". Only the prefix is cut, so a value may itself contain
        // "=".
        if (line.rfind("user_name=", 0) == 0)
            dbcSystem.Login.UserName = line.substr(10);
        else if (line.rfind("password=", 0) == 0)
            dbcSystem.Login.Password = line.substr(9);
    }

    std::error_code ec;
    if (!fs::is_directory(FDataDir, ec))
        fs::create_directory(FDataDir, ec);
    dbcSystem.DatabaseName = FDataDir + "/SYSTEM.FDB";
    // Only a missing file is restored, so an existing database is not overwritten.
    if (!fs::exists(dbcSystem.DatabaseName, ec) && dmBackup && dmProgram) {
        try {
            dmBackup->RunRestore(dmProgram->ProgramFolder() + "/sysmeta.zcb", dbcSystem.DatabaseName,
                                 "Creating System Database");
        } catch (const std::exception& e) {
            // Left missing: the connection that follows reports it.
            dmBackup->LogError(e.what());
        }
    }
}

void TPdmSystem::Connect()
{
    dbcSystemBeforeConnect();
    dbcSystem.Connect();
    feaSystem.RegisterEvents();
}

void TPdmSystem::Disconnect()
{
    if (feaSystem.Registered())
        feaSystem.UnRegisterEvents();
    // References handed out by idsPassword end here; its next call builds a new dataset.
    passwords_.reset();
    dbcSystem.Disconnect();
    dbcSystemAfterDisconnect();
}

void TPdmSystem::dbcSystemAfterDisconnect()
{
    if (dmProgram && dmProgram->dbcProgram.Connected())
        dmProgram->dbcProgram.Disconnect();
}

void TPdmSystem::feaSystemEventAlert(const std::string& eventName)
{
    vxui::MessageDlg("Got event! " + eventName, vxui::MsgDlgType::mtInformation, vxui::mbOK);
}

TVxFBDataSet& TPdmSystem::idsPassword()
{
    if (!passwords_) {
        passwords_ = std::make_unique<TVxFBDataSet>(dbcSystem, ibtSystem);
        auto& ds = *passwords_;
        ds.SelectSQL = "select PASSWORD_ID, USER_NAME, USER_PASS, USER_LEVEL from TBL_PASSWORD";
        ds.InsertSQL = "insert into TBL_PASSWORD (PASSWORD_ID, USER_NAME, USER_PASS, USER_LEVEL) "
                       "values (:PASSWORD_ID, :USER_NAME, :USER_PASS, :USER_LEVEL)";
        ds.DeleteSQL = "delete from TBL_PASSWORD where PASSWORD_ID = :OLD_PASSWORD_ID";
        ds.RefreshSQL = "select PASSWORD_ID, USER_NAME, USER_PASS, USER_LEVEL from TBL_PASSWORD "
                        "where PASSWORD_ID = :OLD_PASSWORD_ID";
        ds.SetAutoKey("TBL_PASSWORD", "PASSWORD_ID");
    }
    return *passwords_;
}
