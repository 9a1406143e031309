// TPdmSystem: the system database SYSTEM.FDB in the user's application-data
// folder ("$XDG_DATA_HOME/Vextorial Roriravidev" unless the user hive's
// "Locations\SystemDir" says otherwise), made from the program folder's seed
// backup sysmeta.zcb when it is missing, and an event alerter on it.
//
//   TPdmSystem system;          // finds the folder (DataModuleCreate)
//   system.Connect();           // makes SYSTEM.FDB first when needed
//
// Connecting needs dmProgram (its database is connected first) and uses
// dmBackup for the restore and dmUser for the login when they exist.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBEventAlerter.h"
#include "platform/fb/TVxFBTransaction.h"

#include <memory>
#include <string>

class TPdmSystem {
public:
    TPdmSystem();
    ~TPdmSystem();
    TPdmSystem(const TPdmSystem&) = delete;
    TPdmSystem& operator=(const TPdmSystem&) = delete;

    // Finds the system data folder, storing the default in the registry.
    void DataModuleCreate();
    // Connects the program database when needed, sets the login, makes the
    // folder and, when SYSTEM.FDB is missing, restores it from sysmeta.zcb
    // (a failed restore leaves it missing; the connection then fails with
    // the engine's message).
    void dbcSystemBeforeConnect();
    // BeforeConnect, connect, register the event "test_event".
    void Connect();
    // Disconnects the system database and, after it, the program database.
    void Disconnect();
    void dbcSystemAfterDisconnect();

    // Shows the information box "Got event! <name>" (on the main thread).
    void feaSystemEventAlert(const std::string& eventName);

    const std::string& DataDir() const { return FDataDir; }

    TVxFBDatabase dbcSystem;
    TVxFBTransaction ibtSystem {dbcSystem, TVxFBTransaction::Mode::ReadOnly};
    // TBL_PASSWORD, new keys from GEN_TBL_PASSWORD_ID; made on first use.
    TVxFBDataSet& idsPassword();
    TVxFBEventAlerter feaSystem {dbcSystem};

private:
    std::string FDataDir;
    std::unique_ptr<TVxFBDataSet> passwords_;
};

extern TPdmSystem* dmSystem;
