// The list data module on real lists made from the build's template: new
// list, rows, backup and restore under another name, automatic backups,
// damaged backups, required procedures, the version log, restore naming and
// overwrite rules, and List. configuration values kept in the list.
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"

#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"

#include "foundation/text/VxDateTime.h"

#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// Each test gets a fresh home folder and its own set of modules. The home is declared first, so it
// is destroyed last, after the modules that keep files open in it. The list is never handed the
// program, user or backup module by a test, yet its work depends on them, so they are members here
// even where a test does not name them.
class ListTest : public ::testing::Test {
protected:
    TempHome home;
    TestConfig config;
    TPdmProgram program;
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    AnsweredBoxes boxes;
    // Filled by the logger that SetUp installs on the list; the log level is dropped, so tests
    // compare texts only.
    std::vector<std::string> logged;

    // The texts of the error boxes shown.
    std::vector<std::string> Errors() const
    {
        // Boxes of other types are left out, so a test can show an overwrite question and still
        // expect no errors.
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            if (box.type == vxui::MsgDlgType::mtError)
                texts.push_back(box.text);
        return texts;
    }

    void SetUp() override
    {
        // The program folder is the build's own, while the data folder lies in the temporary home,
        // so lists made here never land beside the program.
        program.SetProgramFolder(VX_PROGRAM_DIR);
        list.Logger = [this](TVxLogLevel, const std::string& text) { logged.push_back(text); };
        user.SetDataDir(home / "lists");
        std::filesystem::create_directories(home / "lists");
    }

    // A new list from the template, closed.
    std::string NewList(const std::string& name)
    {
        // Success is the requested path coming back. This is an EXPECT because googletest's ASSERT
        // macros need a function that returns void.
        const std::string path = home / ("lists/" + name);
        EXPECT_EQ(list.CreateListFromTemplate(path, true), path);
        return path;
    }

    // The tests look here for working files left behind by a backup or restore; the path has to
    // match the one the modules use.
    std::string TempFolder() const { return home / "tmp/VextorialRoriravidev"; }
    static std::vector<std::string> Zcbs(const std::string& folder)
    {
        // A directory iterator gives no fixed order, so the names are sorted before they are
        // compared. It throws when the folder is missing, so callers need a folder that exists.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().extension() == ".zcb")
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

// One full round trip: make a list, write two rows, back up, restore under a new name and read the
// rows from the restored file.
TEST_F(ListTest, NewListRowsBackupAndRestoreUnderAnotherName)
{
    const std::string weekly = NewList("Weekly.zcl");
    list.OpenList(weekly);
    ASSERT_TRUE(list.IsListOpen());
    EXPECT_EQ(list.GetListFileName(), "Weekly.zcl");
    EXPECT_EQ(list.GetListPath(), weekly);
    // This is the schema of the build's template, so the number has to move when the template's
    // schema does.
    EXPECT_EQ(list.GetSchemaVersion(), 5);
    EXPECT_EQ(list.GetConnectedUserCount(), 1);

    // Rows written through the module's own dataset, keys from the generator.
    TVxFBDataSet& addresses = list.DataSet("ridsAddress");
    // Append already fills the key, before Post, so code can use ADDRESS_ID for dependent rows
    // while the record is still being edited.
    addresses.Open();
    for (const char* name : {"Adams", "Baker"}) {
        addresses.Append();
        EXPECT_FALSE(addresses.FieldByName("ADDRESS_ID").IsNull());
        addresses.FieldByName("NAME_LAST").SetAsString(name);
        addresses.Post();
    }
    // A Firebird backup reads in a transaction of its own and sees committed rows only; without
    // this commit Adams and Baker would be missing from the restored list.
    list.ibtList.Commit();
    addresses.Close();

    const std::string zcb = home / "Weekly backup.zcb";
    ASSERT_EQ(list.BackupListTo(zcb), bsBackupOK);
    // Restoring is refused while a list is open, even under a different name. The same call
    // succeeds below once the list is closed.
    EXPECT_THROW(list.RestoreList(zcb, home / "lists", nullptr, "Other", false, true), EVxException);
    list.CloseList();
    EXPECT_FALSE(list.IsListOpen());

    // With the fifth argument false the second one is a folder, and the given name plus .zcl makes
    // the file in it.
    const std::string other = list.RestoreList(zcb, home / "lists", nullptr, "Other", false, true);
    EXPECT_EQ(other, home / "lists/Other.zcl");
    list.OpenList(other);
    EXPECT_EQ(SubscriberNames(other), (std::vector<std::string> {"Adams", "Baker"}));
    list.CloseList();
    EXPECT_TRUE(boxes.Shown().empty());
    // Only the two lists remain, so neither the backup nor the restore left a working file in the
    // data folder.
    EXPECT_EQ(Listing(home / "lists"), "Other.zcl\nWeekly.zcl\n");
}

// Covers the names of automatic backups, how they are numbered, which one counts as the latest,
// and when a run mode suppresses them.
TEST_F(ListTest, AutomaticBackupsAreNamedNumberedAndFound)
{
    list.OpenList(NewList("Chronicle.zcl"));
    const std::string day = DateToISO(WorkingToday());

    ASSERT_EQ(list.BackupList(lbkCloseIssue, "", false), bsBackupOK);
    // The folder is taken from the first backup's path, so the test does not depend on where the
    // module puts automatic backups.
    const std::string folder = std::filesystem::path(list.GetLastBackupFile()).parent_path().string();
    EXPECT_EQ(list.GetLastBackupFile(), folder + "/Chronicle close-issue " + day + " 1.zcb");
    ASSERT_EQ(list.BackupList(lbkCloseIssue, "", false), bsBackupOK);
    // The second argument joins the kind, giving "schema-7". Numbers count separately for each
    // such name and day: close-issue has reached 2, but schema-7 starts at 1.
    ASSERT_EQ(list.BackupList(lbkSchema, "7", false), bsBackupOK);
    EXPECT_EQ(Zcbs(folder), (std::vector<std::string> {"Chronicle close-issue " + day + " 1.zcb",
                                                       "Chronicle close-issue " + day + " 2.zcb",
                                                       "Chronicle schema-7 " + day + " 1.zcb"}));
    // Backup 1 is given a time an hour ahead, so it is newer than backup 2 despite its lower
    // number. The search must therefore go by file time; picking the highest number would return
    // backup 2.
    std::filesystem::last_write_time(folder + "/Chronicle close-issue " + day + " 1.zcb",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_EQ(list.FindLatestBackup(lbkCloseIssue), folder + "/Chronicle close-issue " + day + " 1.zcb");
    EXPECT_EQ(list.FindLatestBackup(lbkRollback), "");

    // The support run modes skip automatic backups unless forced.
    user.SetRunMode(TPVxUserData::rmOn);
    // A skipped backup still returns bsBackupOK. What tells it apart is the last backup file,
    // which is emptied and does not keep the name of the earlier schema-7 backup.
    EXPECT_EQ(list.BackupList(lbkRollback, "", false), bsBackupOK);
    EXPECT_EQ(list.GetLastBackupFile(), "");
    EXPECT_EQ(list.FindLatestBackup(lbkRollback), "");
    EXPECT_EQ(list.BackupList(lbkRollback, "", true), bsBackupOK);
    EXPECT_NE(list.FindLatestBackup(lbkRollback), "");
    user.SetRunMode(TPVxUserData::rmOff);
    list.CloseList();

    // The list's extension is removed whatever its case, and month and day are padded to two
    // digits, so 3 and 2 become 03-02.
    EXPECT_EQ(TPdmList::AutoBackupName("Paper.ZCL", "close-issue", EncodeDate(2024, 3, 2), 2),
              "Paper close-issue 2024-03-02 2.zcb");
    EXPECT_THROW(list.BackupList(lbkCloseIssue, "", false), EVxException);  // "No List Open"
}

TEST_F(ListTest, CancelledBackupLeavesNoBackupFile)
{
    list.OpenList(NewList("Weekly.zcl"));
    // BackupListTo takes no dialog, so the cancel has to come through this factory. The dialog
    // cancels itself the first time the backup lets it process messages.
    list.MakeProgressDialog = [] {
        auto dialog = std::make_unique<TVxPlainProgress>();
        dialog->OnProcessMessages = [](TVxPlainProgress& d) { d.Cancel(); };
        return std::unique_ptr<IVxStatusProgress>(std::move(dialog));
    };
    EXPECT_EQ(list.BackupListTo(home / "Weekly.zcb"), bsBackupCancelled);
    EXPECT_FALSE(Exists(home / "Weekly.zcb"));
    // Looks for half-written backups in the temporary folder, which must itself still exist or the
    // directory iterator would throw.
    EXPECT_TRUE(Zcbs(TempFolder()).empty());
    list.CloseList();
}

// A refused restore returns an empty path and shows one error box; it does not throw. The existing
// list, the data folder and the temporary folder must all come out as they were.
TEST_F(ListTest, DamagedBackupIsRefusedWithAClearErrorAndTheListUntouched)
{
    const std::string weekly = NewList("Weekly.zcl");
    AddSubscribers(weekly, {"Adams"});
    list.OpenList(weekly);
    ASSERT_EQ(list.BackupListTo(home / "Weekly.zcb"), bsBackupOK);
    list.CloseList();
    const std::string bytes = ReadFile(home / "Weekly.zcb");
    // Keeping the first half gives a file that begins like a real backup and ends too early, so
    // the damage shows only when it is unpacked.
    const std::string damaged = home.Write("Damaged.zcb", bytes.substr(0, bytes.size() / 2));
    const std::string before = ReadFile(weekly);

    // Even with the word to replace the list exactly, a damaged backup is refused.
    EXPECT_EQ(list.RestoreList(damaged, weekly, nullptr, "", true, false), "");
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks the opening
    // of the message and leaves the rest free.
    EXPECT_EQ(errors[0].rfind("An error occurred while trying to restore your list during the restore w. new "
                              "progress phase.\r\n\nFrom: " + damaged,
                              0),
              0u);
    EXPECT_NE(errors[0].find("is damaged and cannot be unpacked"), std::string::npos);
    // The log gets the same text as the box, behind the module's prefix.
    EXPECT_EQ(logged.back(), "dmList: " + errors[0]);
    // The bytes are compared before the names are queried, because attaching to a Firebird
    // database can itself change the file.
    EXPECT_EQ(ReadFile(weekly), before);
    EXPECT_EQ(SubscriberNames(weekly), std::vector<std::string> {"Adams"});
    EXPECT_EQ(Listing(home / "lists"), "Weekly.zcl\n");
    EXPECT_TRUE(Listing(TempFolder()).empty());
}

// The check runs while the list is being opened, and a failure has to leave the module with no
// list open.
TEST_F(ListTest, ListWithoutARequiredProcedureIsRefused)
{
    const std::string weekly = NewList("Weekly.zcl");
    ExecSql(weekly, {"drop procedure RECALC_DEALER_BALANCES"});
    try {
        // The exception is caught by hand because its whole text is compared, including the phone
        // number supplied by the program module.
        list.OpenList(weekly);
        FAIL() << "opened";
    } catch (const EListMissingProcedure& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Your list is missing a vital stored procedure and needs to be repaired. Please contact Vextorial "
                  "Client Solutions at " + program.GetVextorialPhone() +
                      " for assistance and report the following: \r\n\r\n"
                      "The RECALC_DEALER_BALANCES stored procedure is missing.\r\n\r\n");
    }
    EXPECT_FALSE(list.IsListOpen());
    // Several are reported in their fixed order.
    EXPECT_EQ(TPdmList::MissingProcedureMessage({"RECALC_DEALER_BALANCES", "CHANGE_LOG"}, "555"),
              "Your list is missing a vital stored procedure and needs to be repaired. Please contact Vextorial "
              "Client Solutions at 555 for assistance and report the following: \r\n\r\n"
              "The CHANGE_LOG stored procedure is missing.\r\n\r\n"
              "The RECALC_DEALER_BALANCES stored procedure is missing.\r\n\r\n");
}

// Values under ConfigTree->List belong to whichever list is open. Two lists are opened in turn to
// show that values neither leak into the other list nor get lost on closing.
TEST_F(ListTest, ListConfigurationValuesStayInTheirList)
{
    const std::string weekly = NewList("Weekly.zcl");
    const std::string daily = NewList("Daily.zcl");
    list.OpenList(weekly);
    list.SetDefaultNewspaperType();
    ConfigTree->List.Batch_Name.SetAsString("Spring renewals");
    // The new identifier is stored as well as returned: it is read back below from the list's
    // Backup.ServiceList.GUID.
    const std::string id = list.NewListID();
    EXPECT_EQ(id.front(), '{');
    list.CloseList();
    EXPECT_THROW(ConfigTree->List.Batch_Name.GetAsString(), std::exception);  // nothing bound

    list.OpenList(daily);
    // A value never set in Daily reads as empty, so nothing of Weekly's "Spring renewals" carried
    // over.
    EXPECT_EQ(ConfigTree->List.Batch_Name.GetAsString(), "");
    list.OpenList(weekly);  // closes Daily first
    EXPECT_EQ(ConfigTree->List.Newspaper.Type.GetAsInt32(), 1);
    EXPECT_EQ(ConfigTree->List.Batch_Name.GetAsString(), "Spring renewals");
    EXPECT_EQ(ConfigTree->List.Backup.ServiceList.GUID.GetAsString(), id);
    EXPECT_EQ(list.GetConnectedUserCount(), 1);  // the store's own attachment is this program's
    list.CloseList();
    // Reads the table directly, past the configuration code. The stored key has a space where the
    // member name has an underscore.
    EXPECT_EQ(Column(weekly, "select KEY_VALUE from TBL_CONFIG where KEY_NAME = 'List.Batch Name'"),
              std::vector<std::string> {"Spring renewals"});
}

TEST_F(ListTest, VersionLogComparedWithTheProgramsVersion)
{
    const std::string weekly = NewList("Weekly.zcl");
    // A fixed version keeps the comparisons independent of the version being built.
    list.ProgramVersion = "2.7.1.3";
    list.OpenList(weekly);  // empty log
    EXPECT_TRUE(list.ProgramNewerThanLog());
    EXPECT_FALSE(list.ProgramOlderThanLog());
    list.AppendVersionLog();
    list.OpenList(weekly);
    // Equal versions are neither newer nor older, so both answers are false.
    EXPECT_FALSE(list.ProgramNewerThanLog());
    EXPECT_FALSE(list.ProgramOlderThanLog());
    list.CloseList();

    // Parts compare first, second, fourth, third: 2.7.0.9 counts as newer.
    ExecSql(weekly, {"insert into TBL_VERSION_LOG (VERSION_TEXT) values ('2.7.0.9')"});
    list.OpenList(weekly);
    EXPECT_FALSE(list.ProgramNewerThanLog());
    EXPECT_TRUE(list.ProgramOlderThanLog());
    list.CloseList();
    // One row came from AppendVersionLog and one from the test, so opening the list four times
    // added nothing to the log.
    EXPECT_EQ(Column(weekly, "select VERSION_TEXT from TBL_VERSION_LOG order by VERSION_LOG_ID"),
              (std::vector<std::string> {"2.7.1.3", "2.7.0.9"}));

    // A list without the log table still opens and is treated like one with an empty log: the
    // program counts as newer.
    ExecSql(weekly, {"drop table TBL_VERSION_LOG"});
    list.OpenList(weekly);
    EXPECT_TRUE(list.ProgramNewerThanLog());
    list.CloseList();
}

// The same backup is restored four times: to a free name, then with the answer No, then Yes, and
// last to an exact path. The number of boxes shown tells which of them asked.
TEST_F(ListTest, RestoreNamesTheListAndAsksBeforeReplacingOne)
{
    const std::string source = NewList("Source.zcl");
    // The name is written into the list before the backup, so it travels inside the backup file.
    ExecSql(source, {"insert into TBL_VERSION_INFO (LIST_NAME) values ('Weekly News')"});
    list.OpenList(source);
    ASSERT_EQ(list.BackupListTo(home / "news.zcb"), bsBackupOK);
    list.CloseList();

    // The name inside the backup names the list in the data folder.
    EXPECT_EQ(list.RestoreListFile(home / "news.zcb", false), home / "lists/Weekly News.zcl");

    // Again: No to replacing it offers the first free copy name.
    std::string offered;
    boxes.answer = [](const vxui::MessageBoxRequest& box) {
        EXPECT_EQ(box.text, "Weekly News.zcl already exists.\r\n\nDo you want to overwrite it?");
        EXPECT_EQ(box.buttons, vxui::mbYesNo);
        return int(vxui::mrNo);
    };
    // Called only after the No, with a suggested path. An empty return means the user gave up, and
    // the restore then returns an empty path without an error box.
    list.ChooseRestoreFile = [&](const std::string& preset) {
        offered = preset;
        return std::string();  // the user cancels
    };
    EXPECT_EQ(list.RestoreListFile(home / "news.zcb", false), "");
    EXPECT_EQ(offered, home / "lists/Weekly News copy 1.zcl");
    EXPECT_TRUE(Errors().empty());

    // Yes replaces it.
    boxes.answer = nullptr;
    EXPECT_EQ(list.RestoreListFile(home / "news.zcb", false), home / "lists/Weekly News.zcl");
    // The box count runs over the whole test: one question for the No and one for the Yes. The
    // first restore found the name free and asked nothing.
    EXPECT_EQ(boxes.Shown().size(), 2u);

    // The exact destination is written without a question.
    const std::string exact = home.Write("elsewhere/Target.zcl", "old");
    // With the fifth argument true the second one is the file itself, not a folder, and the list
    // name inside the backup is ignored.
    EXPECT_EQ(list.RestoreList(home / "news.zcb", exact, nullptr, "", true, true), exact);
    // The file held only the text "old" before, so being able to query it shows that a real list
    // took its place. It has no subscribers because the source had none.
    EXPECT_TRUE(SubscriberNames(exact).empty());
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_TRUE(Listing(TempFolder()).empty());
}

// A list name containing path parts is not used at all; the backup's own file name takes its
// place, so plain.zcb becomes plain.zcl in the data folder.
TEST_F(ListTest, ANameFromInsideABackupNeverBecomesAPath)
{
    const std::string source = NewList("Source.zcl");
    ExecSql(source, {"insert into TBL_VERSION_INFO (LIST_NAME) values ('../../outside/Evil')"});
    list.OpenList(source);
    ASSERT_EQ(list.BackupListTo(home / "plain.zcb"), bsBackupOK);
    list.CloseList();

    EXPECT_EQ(list.RestoreListFile(home / "plain.zcb", false), home / "lists/plain.zcl");
    // Two places are checked because the result of "../../outside" depends on the starting folder:
    // from the temporary folder it leads to outside in the home, from the lists folder to outside
    // next to the home.
    EXPECT_FALSE(Exists(home / "outside"));
    EXPECT_FALSE(Exists(home / "../outside"));
}

TEST_F(ListTest, SetUpDatasetsWriteThroughTheirOwnTransaction)
{
    const std::string weekly = NewList("Weekly.zcl");
    list.OpenList(weekly);
    TVxFBDataSet& zones = list.DataSet("fdsZone");
    // Compared by address: the dataset must use the set-up transaction object itself, so
    // committing ibtList would not store its rows.
    EXPECT_EQ(&zones.Transaction(), &list.ibtListSetup);
    zones.Open();
    zones.Append();  // a zone without a description is stored as "n/a"
    zones.Post();
    zones.Append();
    zones.FieldByName("DESCRIPTION").SetAsString("Downtown");
    zones.Post();
    // Column reads the file separately after closing, so the two new zones have to be committed
    // here to be seen.
    list.ibtListSetup.Commit();
    zones.Close();
    EXPECT_THROW(list.DataSet("ridsNoSuchThing"), EVxException);
    EXPECT_THROW(list.Query("ibq_RFile17"), EVxException);
    TVxFBQuery& q = list.Query("ibq_RFile16");
    // A name yields the same query object on every call, so whatever one caller leaves set in it
    // is there for the next.
    EXPECT_EQ(&q, &list.Query("ibq_RFile16"));
    list.CloseList();
    // The first three zones come with the template; the added ones follow because their keys are
    // higher.
    EXPECT_EQ(Column(weekly, "select DESCRIPTION from TBL_ZONE order by ZONE_ID"),
              (std::vector<std::string> {"City Zone", "Retail Trading Zone", "All Other", "n/a", "Downtown"}));
}

TEST_F(ListTest, WithoutAListTheQuestionsHaveTheirEmptyAnswers)
{
    EXPECT_FALSE(list.IsListOpen());
    EXPECT_EQ(list.GetSchemaVersion(), 0);
    EXPECT_EQ(list.GetConnectedUserCount(), 0);
    EXPECT_EQ(list.NewListID(), "");
    // True comes back although the user count is 0, so it must not be read as "other users were
    // found".
    EXPECT_TRUE(list.WarnOtherUsersConnected("backup"));
    // The two getters throw texts that differ in case, "No List Open" and "No list open", and both
    // are compared exactly.
    try {
        list.GetListFileName();
        FAIL();
    } catch (const EVxException& e) {
        EXPECT_STREQ(e.what(), "No List Open");
    }
    try {
        list.GetListPath();
        FAIL();
    } catch (const EVxException& e) {
        EXPECT_STREQ(e.what(), "No list open");
    }
}

// These functions are static and need no list, so the test does without the fixture.
TEST(TPdmListMessages, CalculatedFieldsOfTheMessageSetUp)
{
    EXPECT_EQ(TPdmList::MessageTitle(1, 1), "Weekly Renewal Message");
    EXPECT_EQ(TPdmList::MessageTitle(2, 2), "Every Two Weeks New Subscriber Message");
    EXPECT_EQ(TPdmList::MessageTitle(3, 3), "Monthly Gift Subscription Message");
    // An unknown number does not throw: each half of the title reports its own bad value.
    EXPECT_EQ(TPdmList::MessageTitle(4, 9), "Invalid MSG_NO (4) Invalid MSG_TYPE_ID (9)");
    // Only the first line is kept, and the dots mark the cut even though the text is shorter than
    // the 40 character limit.
    EXPECT_EQ(TPdmList::MessageSampleText("Renew now!\r\nThanks"), "Renew now!...");
    EXPECT_EQ(TPdmList::MessageSampleText(""), "");
    EXPECT_EQ(TPdmList::MessageSampleText(std::string(50, 'x')), std::string(40, 'x') + "...");
    // Numbers run from 1 to 6 and start over: 12 gives 6 and 13 gives 1, as ((n - 1) mod 6) + 1
    // does.
    EXPECT_EQ(TPdmList::MessageNumber(12), 6);
    EXPECT_EQ(TPdmList::MessageNumber(13), 1);
}
