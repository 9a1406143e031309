// The list-service jobs and the list schema check on real list databases
// with the program's Python modules: the address export and the update from
// the service's results, the web data, and the schema update with its
// questions, its backup and its fall-back to the backup.
#include "online/workers/utServiceList.h"
#include "online/workers/utUpdateList.h"

#include "foundation/system/VxUserData.h"
#include "platform/python/VxPython.h"
#include "session/python/TPfmPythonReport.h"

#include "online/tasks/TVxOnlineService.h"

#include "session/tests/IsqlSession.h"
#include "ServiceStandIn.h"
#include "session/tests/SessionListSupport.h"

#include "testsupport/FirebirdServer.h"
#include "testsupport/VxFileDamages.h"
#include "testsupport/VxTestDatabase.h"
#include "session/tests/NewTestList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <sstream>

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

// A program folder of the tests' own: the update module beside a copy of
// the program database, whose schema rows each test sets. Its lib folder
// comes first on the module path, so "import updatelist" finds this copy.
class TestProgramFolder {
public:
    TestProgramFolder()
    {
        // Outside the tests' own temporary folders, which go with each test.
        std::string pattern = "/tmp/vxprogram-XXXXXX";
        home_ = ::mkdtemp(pattern.data());
        fs::create_directories(Lib());
        fs::copy_file(ProgramFile("lib/updatelist.py"), Lib() + "/updatelist.py");
        fs::copy_file(ProgramFile("Roriravidev.fdb"), Database());
        // The program's copy is read-only; the tests write its schema rows.
        fs::permissions(Database(), fs::perms::owner_write, fs::perm_options::add);
        Capture("gfix -mode read_write -user SYSDBA '" + Database() + "' 2>&1");
    }
    ~TestProgramFolder()
    {
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }
    std::string Database() const { return home_ + "/Roriravidev.fdb"; }
    std::string Lib() const { return home_ + "/lib"; }

private:
    std::string home_;
};

TestProgramFolder& ProgramFolder()
{
    static TestProgramFolder folder;
    return folder;
}

// The task window with its engine, the test program folder's modules first.
void StartPythonWindow()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    PythonEngine();
    PfmPythonReport = new TPfmPythonReport(VX_PROGRAM_DIR);
    std::vector<std::string> path = PfmPythonReport->peMain().ModulePath();
    path.insert(path.begin(), ProgramFolder().Lib());
    PfmPythonReport->peMain().SetModulePath(path);
}

struct TColumnStep {
    int schema;
    std::string table, field, type, defaultValue;
};

class ListWorkersTest : public ::testing::Test {
protected:
    QApplication& app = App();
    ListModules modules;
    AnsweredBoxes boxes;
    std::string listPath;

    void SetUp() override
    {
        StartPythonWindow();
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
        listPath = modules.home / "lists/Weekly.zcl";
        ASSERT_EQ(sessiontest::NewTestList(modules.list, listPath), listPath);
    }
    void TearDown() override
    {
        if (modules.list.IsListOpen())
            modules.list.CloseList();
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    }

    void SetListSchema(int schema) { ExecSql(listPath, {"delete from tbl_schema", Insert(schema)}); }
    static std::string Insert(int schema) { return "insert into tbl_schema values (" + std::to_string(schema) + ")"; }
    static void SetProgram(int schema, const std::vector<TColumnStep>& steps = {})
    {
        std::vector<std::string> sql = {"delete from tbl_schema", Insert(schema), "delete from tbl_listmeta_update"};
        int id = 0;
        for (const TColumnStep& step : steps)
            sql.push_back("insert into tbl_listmeta_update (listmeta_update_id, schema_version, table_name, "
                          "field_name, type_name, default_value) values (" +
                          std::to_string(++id) + ", " + std::to_string(step.schema) + ", '" + step.table + "', '" +
                          step.field + "', '" + step.type + "', " +
                          (step.defaultValue.empty() ? "null" : "'" + step.defaultValue + "'") + ")");
        ExecSql(ProgramFolder().Database(), sql);
    }
    std::vector<std::string> ListColumns(const std::string& table)
    {
        return Column(listPath, "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = '" +
                                    table + "' order by rdb$field_position");
    }
    bool HasColumn(const std::string& table, const std::string& field)
    {
        const auto columns = ListColumns(table);
        return std::find(columns.begin(), columns.end(), field) != columns.end();
    }
    int ListSchema() { return std::stoi(Column(listPath, "select schema_id from tbl_schema").back()); }
};

// ---- the schema check ---------------------------------------------------------

struct TSchemaCase {
    const char* name;
    int list, program;
    bool ask, force, support;
    int answer;  // the question's answer; mrNone: no question may come
    bool usable, declined, upToDate, updated;
};

TEST_F(ListWorkersTest, SchemaCheckDecidesWhetherToUpdate)
{
    using namespace vxui;
    const TSchemaCase cases[] = {
        {"equal", 12, 12, true, false, false, mrNone, true, false, true, false},
        {"below the lowest updatable", 0, 12, true, true, false, mrNone, false, false, false, false},
        {"newer than the program", 14, 12, true, false, false, mrNone, false, false, false, false},
        {"not asked, not forced", 10, 12, false, false, false, mrNone, false, true, false, false},
        {"ordinary run mode", 10, 12, true, false, false, mrNone, true, false, false, true},
        {"forced in support mode", 10, 12, false, true, true, mrNone, true, false, false, true},
        {"support mode, Yes", 10, 12, true, false, true, mrYes, true, false, false, true},
        {"support mode, No", 10, 12, true, false, true, mrNo, false, true, false, false},
        {"support mode, Cancel", 10, 12, true, false, true, mrCancel, false, false, false, false},
    };
    SetProgram(12, {{11, "TBL_ADDRESS", "WEB_NOTE", "VARCHAR(20)", "none"}});
    for (const TSchemaCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetListSchema(c.list);
        TPVxUserData().SetRunMode(c.support ? TPVxUserData::rmOn : TPVxUserData::rmOff);
        std::vector<std::string> questions;
        boxes.answer = [&](const MessageBoxRequest& box) {
            questions.push_back(box.text);
            return c.answer;
        };
        modules.list.OpenList(listPath);
        const TSchemaCheckRecord check = CheckListSchemaUpdate(c.ask, c.force);
        EXPECT_EQ(check.Usable, c.usable);
        EXPECT_EQ(check.Declined, c.declined);
        EXPECT_EQ(check.UpToDate, c.upToDate);
        EXPECT_EQ(check.Updated, c.updated);
        EXPECT_EQ(check.ProgramSchema, 12);
        EXPECT_EQ(questions.size(), c.answer == mrNone ? 0u : 1u);
        if (!questions.empty()) {
            EXPECT_EQ(questions[0], "The list that you want to open has a schema ID of 10, but the program has a "
                                    "schema ID of 12.\r\n\nDo you want to update the list to the new schema?");
        }
        EXPECT_EQ(modules.list.IsListOpen(), true);
        EXPECT_EQ(ListSchema(), c.updated ? 12 : c.list);
        modules.list.CloseList();
        // The next case starts from the template's columns.
        if (c.updated)
            ExecSql(listPath, {"alter table tbl_address drop web_note"});
    }
}

TEST_F(ListWorkersTest, UpdateAddsTheColumnsOfEachSchemaAndKeepsABackup)
{
    SetProgram(12, {{11, "TBL_ADDRESS", "WEB_NOTE", "VARCHAR(20)", "none"},
                    {12, "TBL_RACK", "WEB_RANK", "INTEGER", "3"},
                    {9, "TBL_ADDRESS", "OLD_STEP", "INTEGER", ""}});
    SetListSchema(10);
    AddSubscribers(listPath, {"Ames", "Bond"});
    modules.list.OpenList(listPath);
    const TSchemaCheckRecord check = CheckListSchemaUpdate(false, true);
    ASSERT_TRUE(check.Updated);
    EXPECT_FALSE(check.NoBackup);
    EXPECT_EQ(check.ListSchema, 12);
    EXPECT_TRUE(modules.list.IsListOpen());
    const std::string backup = modules.list.GetLastBackupFile();
    modules.list.CloseList();
    EXPECT_EQ(Column(listPath, "select web_note from tbl_address"), (std::vector<std::string>{"none", "none"}));
    EXPECT_TRUE(HasColumn("TBL_RACK", "WEB_RANK"));
    EXPECT_FALSE(HasColumn("TBL_ADDRESS", "OLD_STEP"));  // a step the list already had
    EXPECT_NE(fs::path(backup).filename().string().find("schema-10"), std::string::npos) << backup;
    EXPECT_TRUE(Exists(backup));
}

TEST_F(ListWorkersTest, ASecondUserOnTheListRefusesTheUpdate)
{
    ASSERT_TRUE(TFirebirdServer::Available()) << "firebird3.0-server is not installed";
    SetProgram(12, {{11, "TBL_ADDRESS", "WEB_NOTE", "VARCHAR(20)", "none"}});
    TFirebirdServer server;
    const std::string file = RestoreTestList(server.File("Shared.zcl"));
    ExecSql(file, {"delete from tbl_schema", Insert(10)});
    SetConfigString("User.Multiuser.User", "SYSDBA");
    SetConfigString("User.Multiuser.Password", server.Password());
    modules.list.OpenList(server.Name(file));
    ASSERT_TRUE(modules.list.IsListOpen());
    IsqlSession isql(server.Name(file), server.Password());
    for (int tries = 0; tries < 100 && modules.list.GetConnectedUserCount() < 2; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_GE(modules.list.GetConnectedUserCount(), 2);

    // An ordinary run mode would update without asking.
    const TSchemaCheckRecord check = CheckListSchemaUpdate(true, false);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Unable to update list while another user is connected.");
    EXPECT_FALSE(check.Usable);
    EXPECT_FALSE(check.Updated);
    EXPECT_FALSE(check.Declined);
    EXPECT_EQ(check.ListSchema, 10);
    // Nothing was backed up or changed, and the list stays open.
    EXPECT_TRUE(modules.list.GetLastBackupFile().empty());
    ASSERT_TRUE(modules.list.IsListOpen());
    {
        TVxFBTransaction tr(modules.list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(modules.list.dbcList, tr);
        q.SetSQL("select count(*) from rdb$relation_fields where rdb$relation_name = 'TBL_ADDRESS' and "
                 "rdb$field_name = 'WEB_NOTE'");
        q.ExecQuery();
        EXPECT_EQ(q.Fields(0).AsString(), "0");
        q.Close();
        q.SetSQL("select schema_id from tbl_schema");
        q.ExecQuery();
        EXPECT_EQ(q.Fields(0).AsString(), "10");
        q.Close();
        tr.Commit();
    }
    modules.list.CloseList();
}

// The program's own steps: a list of schema 1 has the carrier statistics'
// copy counts as SMALLINT and no subscriber columns in its last-close
// snapshot; after the update the counts take 40,000 copies and keep what
// they held, and the snapshot has every column.
TEST_F(ListWorkersTest, UpdateWidensTheCarrierStatisticsCountsOfAnOlderList)
{
    // A copy of its own: other test processes hold the program's file.
    const std::string program = modules.home / "Roriravidev.fdb";
    fs::copy_file(ProgramFile("Roriravidev.fdb"), program);
    const std::vector<std::string> steps = Column(
        program, "select schema_version || ' ' || trim(table_name) || ' ' || trim(field_name) || ' ' || type_name "
                 "from tbl_listmeta_update order by listmeta_update_id");
    std::vector<TColumnStep> programSteps;
    for (const std::string& line : steps) {
        std::istringstream words(line);
        TColumnStep step;
        words >> step.schema >> step.table >> step.field >> std::ws;
        std::getline(words, step.type);
        programSteps.push_back(step);
    }
    ASSERT_FALSE(programSteps.empty());
    SetProgram(std::stoi(Column(program, "select schema_id from tbl_schema").back()), programSteps);
    // An older list: drop the counts and add them back as SMALLINT; the
    // columns of the last-close snapshot that schema 3 adds are not there.
    std::vector<std::string> narrow;
    for (const TColumnStep& step : programSteps) {
        narrow.push_back("alter table " + step.table + " drop " + step.field);
        if (step.schema == 2) narrow.push_back("alter table " + step.table + " add " + step.field + " smallint");
    }
    ExecSql(listPath, narrow);
    SetListSchema(1);
    ExecSql(listPath, {"insert into tbl_delivery_route_stats (delivery_route_id, np_office_pay) values (995, 30000)",
                       "insert into tbl_agent_stats (agent_id, np_draw) values (1, 30000)"});
    EXPECT_THROW(ExecSql(listPath, {"update tbl_delivery_route_stats set np_office_pay = 40000"}), std::exception);

    modules.list.OpenList(listPath);
    const TSchemaCheckRecord check = CheckListSchemaUpdate(true, false);
    ASSERT_TRUE(check.Updated);
    EXPECT_EQ(check.ListSchema, check.ProgramSchema);
    modules.list.CloseList();
    EXPECT_EQ(Column(listPath, "select np_office_pay from tbl_delivery_route_stats"), std::vector<std::string> {"30000"});
    ExecSql(listPath, {"update tbl_delivery_route_stats set np_office_pay = np_office_pay + 10000",
                       "update tbl_agent_stats set np_draw = 40000"});
    EXPECT_EQ(Column(listPath, "select np_office_pay from tbl_delivery_route_stats"), std::vector<std::string> {"40000"});
    EXPECT_EQ(Column(listPath, "select np_draw from tbl_agent_stats"), std::vector<std::string> {"40000"});
    for (const TColumnStep& step : programSteps) {
        SCOPED_TRACE(step.table + "." + step.field);
        const std::vector<std::string> type =
            Column(listPath, "select f.rdb$field_type from rdb$relation_fields r join rdb$fields f on "
                             "f.rdb$field_name = r.rdb$field_source where r.rdb$relation_name = '" +
                                 step.table + "' and r.rdb$field_name = '" + step.field + "'");
        if (step.schema == 2) EXPECT_EQ(type, std::vector<std::string> {"8"});
        else EXPECT_EQ(type.size(), 1u);
    }
    // The snapshot takes a close's row with the added columns.
    ExecSql(listPath, {"insert into tbl_lci_address (address_id, lci_subscriber_kept, lci_start_date) "
                       "values (1, 'T', '2026-07-01')"});
    EXPECT_EQ(Column(listPath, "select lci_start_date from tbl_lci_address"), std::vector<std::string> {"07/01/2026"});
}

TEST_F(ListWorkersTest, FailedUpdateRestoresTheBackupAndRaisesItsMessage)
{
    // The first step is committed before the second fails on its type.
    SetProgram(12, {{11, "TBL_ADDRESS", "WEB_NOTE", "VARCHAR(20)", ""},
                    {12, "TBL_ADDRESS", "WEB_BAD", "INTEGER; drop table tbl_rack", ""}});
    SetListSchema(10);
    AddSubscribers(listPath, {"Ames"});
    modules.list.OpenList(listPath);
    try {
        CheckListSchemaUpdate(false, true);
        FAIL() << "the failed update did not raise";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what()).find("invalid column type"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(modules.list.IsListOpen());
    EXPECT_FALSE(HasColumn("TBL_ADDRESS", "WEB_NOTE"));
    EXPECT_FALSE(ListColumns("TBL_RACK").empty());
    EXPECT_EQ(ListSchema(), 10);
    EXPECT_EQ(SubscriberNames(listPath), std::vector<std::string>{"Ames"});
    EXPECT_FALSE(Exists(fs::path(listPath).replace_extension(".old").string()));
}

// ---- the list-service jobs ------------------------------------------------------

TEST_F(ListWorkersTest, ExportAndUpdateRoundTripThroughTheServiceFiles)
{
    EXPECT_FALSE(ExportServiceListFile(modules.home / "none.txt"));  // no list open
    EXPECT_FALSE(Exists(modules.home / "none.txt"));

    AddSubscribers(listPath, {"Ames", "Bond"});
    ExecSql(listPath, {"update tbl_address set addr1 = '1 Oak St', city = 'Salem' where name_last = 'Ames'"});
    modules.list.OpenList(listPath);
    const std::string serviceFile = modules.home / "service/Weekly.txt";
    fs::create_directories(modules.home / "service");
    ASSERT_TRUE(ExportServiceListFile(serviceFile));
    EXPECT_TRUE(modules.list.IsListOpen());
    const std::string exported = ReadFile(serviceFile);
    EXPECT_EQ(exported.substr(0, exported.find('\n') + 1),
              "ADDRESS_ID\tNAME_FIRST\tNAME_LAST\tNAME_COMPANY\tNAME2\tADDR1\tADDR2\tCITY\tSTATE\tZIP\tDP_CODE\t"
              "CARRT\tCOUNTRY\r\n");
    EXPECT_NE(exported.find("\tAmes\t\t\t1 Oak St\t\tSalem\t"), std::string::npos) << exported;
    EXPECT_TRUE(Exists(modules.home / "service/Weekly.log"));

    // The service corrected one address and left the other alone.
    const std::string ames = Column(listPath, "select address_id from tbl_address where name_last = 'Ames'")[0];
    const std::string bond = Column(listPath, "select address_id from tbl_address where name_last = 'Bond'")[0];
    const std::string results = modules.home.Write(
        "service/Weekly-results.txt", "ADDRESS_ID\tADDR1\tZIP\r\n" + ames + "\t1 OAK ST\t97301-1234\r\n" + bond +
                                          "\t\t\r\n99999\tNOWHERE\t\r\n");
    ASSERT_TRUE(UpdateListFromServiceResults(results));
    EXPECT_TRUE(modules.list.IsListOpen());
    modules.list.CloseList();
    EXPECT_EQ(Column(listPath, "select addr1 || ' ' || zip || ' ' || city from tbl_address where address_id = " + ames),
              std::vector<std::string>{"1 OAK ST 97301-1234 Salem"});
    EXPECT_NE(ReadFile(modules.home / "service/Weekly-results.log").find("Updated 2 subscriber(s); 1 line(s) skipped."),
              std::string::npos);
}

TEST_F(ListWorkersTest, ABadResultsFileChangesNothingAndRaisesTheServicingError)
{
    AddSubscribers(listPath, {"Ames"});
    const std::string ames = Column(listPath, "select address_id from tbl_address")[0];
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"no subscriber column", "ZIP\tADDR1\r\n1\t2\r\n", "does not start with ADDRESS_ID"},
        {"a field the service may not write", "ADDRESS_ID\tDELETE_FLAG\r\n" + ames + "\tY\r\n", "unknown fields"},
        {"a short line after a good one", "ADDRESS_ID\tADDR1\r\n" + ames + "\tNEW\r\n" + ames + "\r\n",
         "has 1 fields instead of 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modules.list.OpenList(listPath);
        const std::string results = modules.home.Write("bad-results.txt", c.text);
        try {
            UpdateListFromServiceResults(results);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& error) {
            const std::string text = error.what();
            EXPECT_EQ(text.rfind("Processing address data for list servicing failed.\n\n", 0), 0u) << text;
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
        }
        EXPECT_FALSE(modules.list.IsListOpen());
        EXPECT_EQ(Column(listPath, "select coalesce(addr1, '-') from tbl_address"), std::vector<std::string>{"-"});
    }
}

TEST_F(ListWorkersTest, WebDataAddsEachNewSubscriberAndPaymentOnce)
{
    const std::string file = modules.home.Write(
        "Web7.txt",
        "#NEW_SUBSCRIBERS\tNEW_SUBSCRIBER_ID\tLIST_ID\tNAME_LAST\tZIP\tSTART_DATE\tTAX_AMOUNT\r\n"
        "41\t7\tCole\t97301\t2026-12-01\t1.25\r\n"
        "42\t7\tDunn\t\t\t\r\n"
        "#NEW_PAYMENTS\tNEW_PAYMENT_ID\tWEB_ID\tPAYMENT_AMOUNT\tTRANSACTION_DATE\r\n"
        "9\t41\t30.5000\t2026-12-02\r\n");
    modules.list.OpenList(listPath);
    ASSERT_TRUE(ProcessWebData(file));
    ASSERT_TRUE(ProcessWebData(file));
    EXPECT_TRUE(modules.list.IsListOpen());
    modules.list.CloseList();
    EXPECT_EQ(Column(listPath, "select name_last || '/' || coalesce(zip, '-') || '/' || coalesce(cast(start_date as varchar(10)), '-') "
                               "from new_subscribers order by new_subscriber_id"),
              (std::vector<std::string>{"Cole/97301/2026-12-01", "Dunn/-/-"}));
    EXPECT_EQ(Column(listPath, "select payment_amount from new_payments"), std::vector<std::string>{"30.5000"});

    // A column the table lacks: nothing of the file is added.
    const std::string bad = modules.home.Write(
        "Web8.txt", "#NEW_SUBSCRIBERS\tNEW_SUBSCRIBER_ID\tNAME_LAST\r\n50\tEast\r\n"
                    "#NEW_PAYMENTS\tNEW_PAYMENT_ID\tPAYMENT_AMOUNT; drop table tbl_rack\r\n1\t2\r\n");
    modules.list.OpenList(listPath);
    EXPECT_THROW(ProcessWebData(bad), std::exception);
    EXPECT_EQ(Column(listPath, "select count(*) from new_subscribers"), std::vector<std::string>{"2"});
}

// The job's log beside `file` names the one place that did not come in as
// written (a letter replaced, bytes taken as Windows-1252), `logged`
// ("<file>" standing for the file's name), or none when `logged` is empty;
// the log goes, for the next case.
void ExpectReplacedLetterLogged(const std::string& file, std::string logged)
{
    const std::string logFile = fs::path(file).replace_extension(".log").string();
    const std::string log = ReadFile(logFile);
    for (const char* note : {"replaced by", "taken as"}) {
        if (logged.empty()) {
            EXPECT_EQ(log.find(note), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find(note), log.rfind(note)) << "one place, named once: " << log;
        }
    }
    if (!logged.empty()) {
        logged.replace(logged.find("<file>"), 6, file);
        EXPECT_NE(log.find(logged), std::string::npos) << log;
    }
    fs::remove(logFile);
}

// Web data in a publisher's letters: a file of Windows-1252 comes in with
// its letters right, whichever of its lines happens to be well-formed UTF-8
// too (its first: "JOSÉ’S", C9 92); in a UTF-8 file, one letter Windows-1252
// lacks ("Łukasz") is replaced by its closest letter, and one Windows-1252
// byte is taken as the letter it is, each named in the job's log, line and
// column, and every other subscriber comes in with its letters; decomposed
// letters come in composed.
TEST_F(ListWorkersTest, WebDataKeepsItsLettersAndReplacesOneWindows1252Lacks)
{
    const std::string header = "#NEW_SUBSCRIBERS\tNEW_SUBSCRIBER_ID\tLIST_ID\tNAME_FIRST\tNAME_LAST\tNAME_COMPANY\r\n";
    const struct {
        const char* name;
        std::string rows;
        std::vector<std::string> stored;
        std::string logged;
    } cases[] = {
        {"Windows-1252",
         "71\t7\t\tRuiz\tJOS\xC9\x92S BAKERY\r\n72\t7\tJOS\xC9\x96LUIS\tGARC\xCD" "A\t\r\n73\t7\tZo\xEB\tM\xFCller\t\r\n",
         {"-/Ruiz/JOS\xC9\x92S BAKERY", "JOS\xC9\x96LUIS/GARC\xCD" "A/-", "Zo\xEB/M\xFCller/-"}, ""},
        {"UTF-8 with a letter Windows-1252 lacks",
         "71\t7\tJos\xC3\xA9\tRuiz\t\r\n72\t7\t\xC5\x81ukasz\tNowak\t\r\n73\t7\tZo\xC3\xAB\tM\xC3\xBCller\t\r\n",
         {"Jos\xE9/Ruiz/-", "Lukasz/Nowak/-", "Zo\xEB/M\xFCller/-"},
         "Line 3 of <file>: the letter U+0141 in column 6 has no Windows-1252 character; replaced by \"L\"."},
        // One Windows-1252 letter in another field: the UTF-8 letters are
        // kept, the byte taken as the letter it is and named.
        {"UTF-8 with a Windows-1252 byte",
         "71\t7\tJos\xC3\xA9\tRuiz\t\r\n72\t7\tAnn\tP\xE9rez\t\r\n73\t7\tZo\xC3\xAB\tM\xC3\xBCller\t\r\n",
         {"Jos\xE9/Ruiz/-", "Ann/P\xE9rez/-", "Zo\xEB/M\xFCller/-"},
         "Line 3 of <file>: the byte 0xE9 in column 11 is no UTF-8 text; taken as Windows-1252 \"\xE9\"."},
        // "e" and a combining acute is the letter Windows-1252 has.
        {"UTF-8 decomposed", "71\t7\tJose\xCC\x81\tRuiz\t\r\n72\t7\tZoe\xCC\x88\tMu\xCC\x88ller\t\r\n",
         {"Jos\xE9/Ruiz/-", "Zo\xEB/M\xFCller/-"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = modules.home.Write("Web10.txt", header + c.rows);
        if (!modules.list.IsListOpen()) modules.list.OpenList(listPath);
        ASSERT_TRUE(ProcessWebData(file));
        modules.list.CloseList();
        // Read back through a connection of its own.
        EXPECT_EQ(Column(listPath, "select coalesce(name_first, '-') || '/' || name_last || '/' || "
                                   "coalesce(name_company, '-') from new_subscribers order by new_subscriber_id"),
                  c.stored);
        ExpectReplacedLetterLogged(file, c.logged);
        ExecSql(listPath, {"delete from new_subscribers"});
    }
}

// The service's results are read as the web data is: a Windows-1252 file
// keeps its letters, a UTF-8 one is converted, a letter Windows-1252 lacks
// replaced by its closest letter and named in the job's log.
TEST_F(ListWorkersTest, TheResultsFileKeepsItsLettersAndReplacesOneWindows1252Lacks)
{
    AddSubscribers(listPath, {"Ames", "Bond"});
    const std::string ames = Column(listPath, "select address_id from tbl_address where name_last = 'Ames'")[0];
    const std::string bond = Column(listPath, "select address_id from tbl_address where name_last = 'Bond'")[0];
    const struct {
        const char* name;
        std::string ames, bond;
        std::vector<std::string> stored;
        std::string logged;
    } cases[] = {
        {"Windows-1252", "JOS\xC9\x92S", "GARC\xCD" "A", {"JOS\xC9\x92S", "GARC\xCD" "A"}, ""},
        {"UTF-8 with a letter Windows-1252 lacks", "\xC5\x81" "ask", "M\xC3\xBCnster", {"Lask", "M\xFCnster"},
         "Line 2 of <file>: the letter U+0141 in column " + std::to_string(ames.size() + 2) +
             " has no Windows-1252 character; replaced by \"L\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        modules.list.OpenList(listPath);
        const std::string results =
            modules.home.Write("letters-results.txt", "ADDRESS_ID\tCITY\r\n" + ames + "\t" + c.ames + "\r\n" + bond +
                                                          "\t" + c.bond + "\r\n");
        ASSERT_TRUE(UpdateListFromServiceResults(results));
        modules.list.CloseList();
        EXPECT_EQ(Column(listPath, "select city from tbl_address order by address_id"), c.stored);
        ExpectReplacedLetterLogged(results, c.logged);
    }
}

// The web data file with every damage a file may come with: refused with
// the servicing error naming the file and what is wrong, and nothing of it
// added; or read whole, adding what the whole file holds: a name in UTF-8
// (composed or not) as the same name in Windows-1252 (an ASCII file with
// the mark of UTF-8 is UTF-8 text), a UTF-8 letter beside bytes no UTF-8
// holds kept, the bytes taken as Windows-1252 and named. The job reads the file after its check:
// a pipe in its place is refused.
TEST_F(ListWorkersTest, ADamagedWebDataFileIsRefusedAndAddsNothing)
{
    const std::string clean =
        "#NEW_SUBSCRIBERS\tNEW_SUBSCRIBER_ID\tLIST_ID\tNAME_LAST\tZIP\r\n"
        "61\t7\tCole\t97301\r\n"
        "62\t7\tDunn\t97302\r\n"
        "63\t7\tEast\t97303\r\n"
        "#NEW_PAYMENTS\tNEW_PAYMENT_ID\tWEB_ID\tPAYMENT_AMOUNT\r\n"
        "9\t61\t30.5000\r\n";
    auto rows = [&] {
        return Column(listPath, "select (select count(*) from new_subscribers) || '/' || (select count(*) from new_payments) "
                                "from rdb$database");
    };
    modules.list.OpenList(listPath);
    const std::vector<std::string> none = rows();
    int refused = 0, whole = 0;
    for (const vxtest::TDamageCase& d : vxtest::FileDamages()) {
        SCOPED_TRACE(d.Name);
        // The number: the subscriber id of the third line; a row of the wrong
        // length: the third line with a field more than its header names; the
        // letter: the first of the name "Cole".
        const std::string damaged = d.Damage == vxtest::TFileDamage::WrongLength
                                        ? vxtest::PutLetter(clean, 3, 14, '\t')
                                        : vxtest::DamagedText(clean, d.Damage, 3, 2, 2, 6);
        const std::string file = modules.home / "Web9.txt";
        const vxtest::TPlacedFile placed(file, d.Damage, damaged);
        if (!modules.list.IsListOpen()) modules.list.OpenList(listPath);
        std::string error;
        try {
            ProcessWebData(file);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (d.Damage == vxtest::TFileDamage::Empty) {
            ++whole;
            EXPECT_EQ(error, "");
            EXPECT_EQ(rows(), none);
            continue;
        }
        // Whole (the text is ASCII: after the mark of UTF-8 it is UTF-8 text;
        // a letter Windows-1252 lacks is replaced and named in the job's log):
        // its rows are added, and taken out again for the next damage.
        const bool letter = d.Damage == vxtest::TFileDamage::Windows1252Letter ||
                            d.Damage == vxtest::TFileDamage::Utf8Letter || d.Damage == vxtest::TFileDamage::DecomposedLetter;
        const bool lacking = d.Damage == vxtest::TFileDamage::NoWindows1252Letter;
        // A UTF-8 letter and bytes no UTF-8 holds: the letter kept, the
        // bytes taken as Windows-1252 and named.
        const std::string stray = vxtest::StrayBytesTaken(d.Damage);
        if (letter || lacking || !stray.empty() || d.Damage == vxtest::TFileDamage::ByteOrderMark) {
            ++whole;
            EXPECT_EQ(error, "");
            EXPECT_EQ(rows(), std::vector<std::string>{"3/1"});
            std::string stored = letter ? "\xE9ole" : lacking ? "lole" : "Cole";
            if (!stray.empty()) stored = "\xE9" + stray + stored.substr(1 + stray.size());
            EXPECT_EQ(Column(listPath, "select name_last from new_subscribers where new_subscriber_id = 61"),
                      std::vector<std::string>{stored});
            std::string logged;
            if (lacking) logged = "Line 2 of <file>: the letter U+0142 in column 6 has no Windows-1252 character; replaced by \"l\".";
            if (!stray.empty())
                logged = "Line 2 of <file>: the " + std::string(stray.size() == 1 ? "byte " : "bytes ") +
                         vxtest::StrayBytesNamed(d.Damage) + " in column 7 " + (stray.size() == 1 ? "is" : "are") +
                         " no UTF-8 text; taken as Windows-1252 \"" + stray + "\".";
            ExpectReplacedLetterLogged(file, logged);
            ExecSql(listPath, {"delete from new_payments", "delete from new_subscribers"});
            continue;
        }
        ++refused;
        EXPECT_EQ(error.rfind("Processing address data for list servicing failed.\n\n", 0), 0u) << error;
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_TRUE(vxtest::NamesTheDamage(d, error)) << error;
        if (d.Damage == vxtest::TFileDamage::Pipe) {
            EXPECT_NE(error.find("it is a pipe, not a file"), std::string::npos);
        }
        if (std::getenv("VX_SHOW_REFUSALS")) std::printf("%s: %s\n", d.Name, error.c_str());
        EXPECT_EQ(rows(), none);
    }
    std::printf("web data: %d damaged files refused, %d read whole\n", refused, whole);
}

TEST_F(ListWorkersTest, ServicingAListSendsItsAddressesAndUpdatesItFromTheResults)
{
    onlinetest::TServiceStandIn service(modules.home / "service-stand-in");
    service.Configure();
    AddSubscribers(listPath, {"Ames", "Bond"});
    modules.list.OpenList(listPath);
    TVxOnlineService online(nullptr);
    online.Runner().SetHideStatusWhenDone(true);
    online.Runner().SetCloseListHandler([this](bool) { modules.list.CloseList(); });
    online.Runner().SetOpenListHandler([this](const std::string& path, bool, QWidget*, bool, bool, bool) {
        modules.list.OpenList(path);
        return true;
    });
    EXPECT_TRUE(online.ServiceList()) << online.Runner().ExceptionMessage();
    // The service got the addresses; the servicing's files beside its backup
    // go when it ends.
    std::string sent;
    for (const auto& entry : fs::recursive_directory_iterator(modules.home / "service-stand-in"))
        if (entry.is_regular_file() && entry.path().filename().string().find("-results.txt") != std::string::npos)
            sent = ReadFile(entry.path().string());
    EXPECT_NE(sent.find("\tAmes\t"), std::string::npos) << sent;
    const std::string backup = modules.list.GetLastBackupFile();
    const std::string base = backup.substr(0, backup.size() - 4);
    for (const char* left : {".txt", "-results.txt", "-results.log"})
        EXPECT_FALSE(fs::exists(base + left)) << base + left;
    const std::string commands = service.File("commands.log");
    EXPECT_NE(commands.find("service_file"), std::string::npos) << commands;
    EXPECT_NE(commands.find("post_service_success"), std::string::npos) << commands;
    ASSERT_TRUE(modules.list.IsListOpen());
    EXPECT_FALSE(GetConfigString("List.Service.LastSuccess").empty());
}

TEST(ServicingErrorTextTest, HintsOnlyForASharedList)
{
    const struct {
        const char* message;
        bool multiUser;
        const char* hint;
    } cases[] = {
        {"lock conflict on no wait transaction", true,
         "This error could be the result of a conflict with changes made by another user."},
        {"file Weekly.zcl is in use", true, "This error could be the result of trying to open the list in single "
                                            "user mode."},
        {"lock conflict on no wait transaction", false, nullptr},
        {"disk full", true, nullptr},
    };
    for (const auto& c : cases) {
        std::string expected = std::string("Processing address data for list servicing failed.\n\n") + c.message;
        if (c.hint)
            expected += std::string("\n\n") + c.hint;
        EXPECT_EQ(ServicingErrorText(c.message, c.multiUser), expected);
    }
}

}  // namespace
