// TPdmProgram: the program's own surroundings: the program database
// Roriravidev.fdb in the program folder (opened read-only at start-up, with
// its lookup datasets), the program's folders, the database client library,
// the machine identity and the maker's support contacts.
//
// Typical use by the start-up and the forms:
//   TPdmProgram program;                  // publishes dmProgram
//   program.DataModuleCreate();           // connects the program database
//   auto& rules = program.DataSet("fdsPrune"); rules.Open();
//   int schema = program.GetSchemaNumber();
//
// The datasets are those of the table in TPdmProgram.cpp, made on first
// use; all run on the read-only transaction fbtProgram.
#pragma once

#include "foundation/system/VxProgramData.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBTransaction.h"

#include <memory>
#include <string>

class TVxNamedDataSets;

class TPdmProgram : public TPVxProgramData {
public:
    TPdmProgram();
    ~TPdmProgram() override;
    TPdmProgram(const TPdmProgram&) = delete;
    TPdmProgram& operator=(const TPdmProgram&) = delete;

    static constexpr int kConnectAttempts = 7;
    static constexpr int kRetryPauseMs = 500;
    static constexpr int kBeforeConnectPauseMs = 1000;
    // The pause before each attempt: kBeforeConnectPauseMs, or the
    // milliseconds of VX_PROGRAM_CONNECT_PAUSE_MS when set (the test world
    // sets 0: its program database copy is its own).
    static int BeforeConnectPauseMs();

    // "Vextorial Roriravidev".
    std::string ProgramName;

    // Connects the program database: up to 7 attempts, each after a pause
    // of 1 s, 500 ms between failed ones; the last failure propagates
    // ("Unable to locate program database at <file>" when it is missing).
    void DataModuleCreate();
    // The before-connect step: the database name and login of dbcProgram;
    // raises when the file is missing.
    void dbcProgramBeforeConnect();

    // The program folder: the running program's, unless set (tools and
    // tests point it at a built program folder).
    std::string ProgramFolder() const;
    void SetProgramFolder(const std::string& folder) { programFolder_ = folder; }

    // "<folder>/devdll/<lib>" when preferred and present, else
    // "<folder>/<lib>", else "<folder>/devdll/<lib>", else the bare name
    // (found by the system's library search).
    std::string GetClientLibraryPath(bool preferDevelopmentFolder) const;
    std::string GetReportsDir() const { return ProgramFolder() + "/reports"; }
    std::string GetTaskDir() const { return ProgramFolder() + "/tasks"; }
    // The program file's path holds a "/Beta/" folder.
    bool GetIsBetaVersion() const;
    // The machine's "SystemID" GUID under "\Software\Vextorial\" of the
    // machine hive, made and stored (with the key, on a new machine) when
    // missing or not a GUID text. Raises the registry's exception when the
    // hive cannot be written.
    std::string GetMachineID() const;

    std::string GetVextorialPhone() const { return "1-800-555-0142"; }
    std::string GetVextorialFax() const { return "1-800-555-0143"; }
    std::string GetVextorialSupportEmail() const { return "support@vextorial.example"; }

    // The schema number this program expects of a list: SCHEMA_ID of the
    // last TBL_SCHEMA row of the program database.
    int GetSchemaNumber();

    TVxFBDatabase dbcProgram;
    TVxFBTransaction fbtProgram {dbcProgram, TVxFBTransaction::Mode::ReadOnly};

    // A dataset of the program database by its name ("fdsPrune",
    // "ibtNoticeType", ...); raises for an unknown name.
    TVxFBDataSet& DataSet(const std::string& name);

private:
    std::string programFolder_;
    std::unique_ptr<TVxNamedDataSets> dataSets_;
};

extern TPdmProgram* dmProgram;
