// The program and system data modules: the program database and its
// lookups, the client library path, the beta folder, the machine identity,
// and SYSTEM.FDB made from its seed backup.
#include "platform/registry/Registry.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmSystem.h"

#include "session/tests/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace sessiontest;
namespace fs = std::filesystem;

// The folder is set before DataModuleCreate, which connects to the program database and makes the
// module reachable through dmProgram.
TEST(TPdmProgramTest, OpensTheProgramDatabaseAndItsLookups)
{
    TempHome home;
    TPdmProgram program;
    program.SetProgramFolder(VX_PROGRAM_DIR);
    program.DataModuleCreate();
    ASSERT_TRUE(program.dbcProgram.Connected());
    EXPECT_EQ(dmProgram, &program);
    EXPECT_EQ(program.ProgramName, "Vextorial Roriravidev");
    // Only a lower bound, so the test survives later schema changes in the program database.
    EXPECT_GE(program.GetSchemaNumber(), 1);

    // The notice types leave out identifier 4; the lookup holds every row at once.
    TVxFBDataSet& notices = program.DataSet("ibtNoticeType");
    notices.Open();
    EXPECT_EQ(notices.RecNo(), 1);
    int rows = 0;
    for (notices.First(); !notices.Eof(); notices.Next()) {
        EXPECT_NE(notices.FieldByName("NOTICE_TYPE_ID").AsInteger(), 4);
        ++rows;
    }
    // Without this an empty lookup would pass, since the loop above would check nothing.
    EXPECT_GT(rows, 0);
    notices.Close();

    TVxFBDataSet& nr = program.DataSet("fdsLookupNR");
    // The parameter is set before Open because the query filters on it while running.
    nr.ParamByName("MIN_ID").SetAsInteger(2);
    nr.Open();
    for (; !nr.Eof(); nr.Next())
        EXPECT_GE(nr.FieldByName("NOTIFY_REPORT_ID").AsInteger(), 2);
    nr.Close();

    EXPECT_THROW(program.DataSet("fdsNoSuchThing"), EVxException);
}

// The library is looked for in the program folder, then in devdll, and otherwise the bare name is
// returned. The files are added in the reverse order, so each new one has to win over the result
// before it.
TEST(TPdmProgramTest, ClientLibraryBetaFolderAndFolders)
{
    TempHome home;
    TPdmProgram program;
    const std::string lib = "libfbclient.so.2";
    program.SetProgramFolder(home / "prog");
    std::filesystem::create_directories(home / "prog/devdll");

    EXPECT_EQ(program.GetClientLibraryPath(false), lib);  // found by the system's search
    // An empty file is enough, as the path is chosen by the file's presence and not its content.
    home.Write("prog/devdll/" + lib, "");
    EXPECT_EQ(program.GetClientLibraryPath(false), home / ("prog/devdll/" + lib));
    home.Write("prog/" + lib, "");
    EXPECT_EQ(program.GetClientLibraryPath(false), home / ("prog/" + lib));
    // Both copies exist now, so this shows that true picks the devdll one ahead of the program
    // folder's.
    EXPECT_EQ(program.GetClientLibraryPath(true), home / ("prog/devdll/" + lib));

    EXPECT_EQ(program.GetReportsDir(), home / "prog/reports");
    EXPECT_EQ(program.GetTaskDir(), home / "prog/tasks");
    EXPECT_FALSE(program.GetIsBetaVersion());
    // The beta answer depends on the path's text alone. A whole folder named Beta counts, in the
    // middle or at the end, while Betas does not.
    program.SetProgramFolder("/opt/Vextorial/Beta/Roriravidev");
    EXPECT_TRUE(program.GetIsBetaVersion());
    program.SetProgramFolder("/opt/Vextorial/Beta");
    EXPECT_TRUE(program.GetIsBetaVersion());
    program.SetProgramFolder("/opt/Vextorial/Betas/x");
    EXPECT_FALSE(program.GetIsBetaVersion());
}

// The identity is made on first request, stored, and returned unchanged afterwards unless the
// stored value is unusable.
TEST(TPdmProgramTest, MachineIdentityIsAGuidKeptInTheMachineHive)
{
    TempHome home;
    TPdmProgram program;
    // A new machine: no machine hive, not even its folder.
    fs::remove_all(home / "machine");
    const std::string made = program.GetMachineID();
    vxreg::Registry reg(vxreg::RootKey::LocalMachine);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Vextorial"));
    EXPECT_EQ(reg.ReadString("SystemID"), made);
    reg.CloseKey();
    // 32 hexadecimal digits, 4 hyphens and 2 braces make 38 characters.
    EXPECT_EQ(made.size(), 38u);
    EXPECT_EQ(made.front(), '{');
    EXPECT_EQ(program.GetMachineID(), made);

    // An empty and a malformed value are both replaced. The result must differ from the first
    // identity, so the module may not fall back on one it remembers.
    for (const char* stored : {"", "not-a-guid"}) {
        ASSERT_TRUE(reg.OpenKey("\\Software\\Vextorial", false));
        reg.WriteString("SystemID", stored);
        reg.CloseKey();
        const std::string replaced = program.GetMachineID();
        EXPECT_EQ(replaced.front(), '{') << stored;
        EXPECT_NE(replaced, made);
    }
}

// Connecting creates SYSTEM.FDB in the data folder when it is not there, and opens the program
// database along with it.
TEST(TPdmSystemTest, SystemDatabaseIsMadeFromItsSeedAndAnswersEvents)
{
    TempHome home;
    TPdmProgram program;
    program.SetProgramFolder(VX_PROGRAM_DIR);
    TPdmBackup backup;
    TPdmSystem system;
    EXPECT_EQ(system.DataDir(), home / "data/Vextorial Roriravidev");
    {
        // The location is already in the registry before Connect is called.
        vxreg::Registry reg(vxreg::RootKey::CurrentUser);
        ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Vextorial\\Roriravidev\\Locations"));
        EXPECT_EQ(reg.ReadString("SystemDir"), system.DataDir());
    }

    // Set up before connecting, so that the box raised by an event is recorded here.
    AnsweredBoxes boxes;
    system.Connect();
    ASSERT_TRUE(system.dbcSystem.Connected());
    // The test never opened the program database itself; system.Connect did.
    EXPECT_TRUE(program.dbcProgram.Connected());
    EXPECT_TRUE(Exists(system.DataDir() + "/SYSTEM.FDB"));

    TVxFBDataSet& passwords = system.idsPassword();
    passwords.Open();
    EXPECT_TRUE(passwords.IsEmpty());
    passwords.Close();

    // Firebird delivers a posted event when the posting transaction commits, and here it comes
    // from a connection other than the module's.
    ExecSql(system.DataDir() + "/SYSTEM.FDB", {"execute block as begin post_event 'test_event'; end"});
    // The event arrives at a time of its own, so the test polls up to 100 times, 50 ms apart,
    // about 5 seconds, and stops at the first box.
    for (int i = 0; i < 100 && boxes.Shown().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // An ASSERT, because the lines below index the first box and must not run when there is none.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Got event! test_event");
    EXPECT_EQ(boxes.Shown()[0].type, vxui::MsgDlgType::mtInformation);

    // Closing the system connection closes the program's too.
    system.Disconnect();
    EXPECT_FALSE(program.dbcProgram.Connected());
}
