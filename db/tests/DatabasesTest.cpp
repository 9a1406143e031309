// The databases the build makes: the list template restores with gbak into
// a working list that holds every table, generator and required procedure
// and whose rules behave; the system template restores as a dialect 1
// database; the program database holds the lookup rows the program needs.
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/VxPasswordHash.h"
#include "platform/os/Processes.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Directory that holds the two .zcb templates and Roriravidev.fdb. The tests only read these files
// or copy them; no test connects to the database in place.
const std::string kProgramDir = VX_PROGRAM_DIR;

// Returns the first field of each row as text, so callers compare numbers as strings such as "5".
// It runs in a transaction of its own, and Firebird hides uncommitted work from other
// transactions, so a test must commit its writes before it checks them here. A query without rows
// gives an empty vector.
std::vector<std::string> Column(TVxFBDatabase& db, const std::string& sql)
{
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    q.SetSQL(sql);
    q.ExecQuery();
    std::vector<std::string> values;
    for (; !q.Eof(); q.Next()) values.push_back(q.Fields(0).AsString());
    return values;
}

// The match is exact, including case and trailing blanks. That is why the system table queries
// whose results come here trim the names first.
bool Contains(const std::vector<std::string>& values, const std::string& wanted)
{
    return std::find(values.begin(), values.end(), wanted) != values.end();
}

// Checked in both directions: each name must exist in the restored list, and the number of user
// relations must equal the length of this array. A table added to the template has to be added
// here too, and a name entered twice would break the count. Views also live in RDB$RELATIONS and
// would be counted.
const char* const kListTables[] = {
    "TBL_ADDRESS",
    "TBL_ADDRESS_CODE",
    "TBL_ADDRESS_DB",
    "TBL_EMAIL",
    "TBL_UDF",
    "TBL_MEMO",
    "TBL_LCI_ADDRESS",
    "NEW_SUBSCRIBERS",
    "TBL_START_REASON",
    "TBL_STOP_REASON",
    "TBL_SCHEMA",
    "TBL_VERSION_LOG",
    "TBL_VERSION_INFO",
    "TBL_CHANGE_LOG",
    "TBL_CLOSE_ISSUE_HISTORY",
    "TBL_LAST_MODIFIED",
    "TBL_RATE",
    "TBL_PROMO_RATE",
    "TBL_PAYMENT",
    "TBL_PAYMENT_CODE",
    "TBL_PAY_TYPE",
    "TBL_DELIVERY_TYPE",
    "TBL_INCOME_TRANSACTION",
    "NEW_PAYMENTS",
    "TBL_REPORT",
    "TBL_SORT",
    "TBL_MSG",
    "TBL_POSTAL_REP_ARCHIVE",
    "TBL_RACK",
    "TBL_RACK_STATS",
    "TBL_AGENT",
    "TBL_AGENT_STATS",
    "TBL_CONTRACTOR",
    "TBL_CONTRACTOR_STATS",
    "TBL_DELIVERY_ROUTE",
    "TBL_DELIVERY_ROUTE_STATS",
    "TBL_CDRA_DEFAULT",
    "TBL_CATEGORY",
    "TBL_ZONE",
    "TBL_BDR_SET",
    "TBL_BDR_ROUTE",
    "TBL_BDR_DROP",
    "TBL_SD_ROUTE",
    "TBL_SD_DROP",
    "TBL_SUBLIST",
    "TBL_INSERT",
    "TBL_INSERT_ROUTE",
    "TBL_SMART_SAMPLING",
    "TBL_SAT_SAMP_BUNDLE",
    "TBL_SHOPPER_COVERAGE",
    "TBL_MAIL_ENTRY",
    "TBL_POSTAL_EXCEPTION_DATA",
    "TBL_ZIP_5DIGIT_NAME",
    "TBL_AUDIT_STATS",
    "TBL_AUDIT_DETAIL",
    "TBL_AUDIT_OTHER",
    "TBL_AUDIT_REPORTING",
    "TBL_FORM_3526_STATS",
    "TBL_SORT_CONTROL_2C",
    "TBL_SORT_CONTROL_3C",
    "TBL_SUB_SCHEDULE",
    "TBL_CONFIG"
};

// Checked for presence only, so an extra generator in the template does not fail the test. The
// names can't all be formed from the table name: TBL_POSTAL_EXCEPTION_DATA goes with
// GEN_TBL_POSTAL_EX_DATA_ID.
const char* const kListGenerators[] = {
    "GEN_TBL_ADDRESS_ID", "GEN_TBL_MEMO_ID", "GEN_TBL_VERSION_LOG_ID", "GEN_TBL_RATE_ID", "GEN_TBL_PAYMENT_ID",
    "GEN_TBL_PAY_TYPE_ID", "GEN_TBL_DELIVERY_TYPE_ID", "GEN_TBL_INCOME_TRANSACTION_ID", "GEN_TBL_REPORT_ID",
    "GEN_TBL_SORT_ID", "GEN_TBL_MSG_ID", "GEN_TBL_POSTAL_REP_ARCHIVE_ID", "GEN_TBL_RACK_ID", "GEN_TBL_RACK_STATS_ID",
    "GEN_TBL_AGENT_ID", "GEN_TBL_AGENT_STATS_ID", "GEN_TBL_CONTRACTOR_ID", "GEN_TBL_CONTRACTOR_STATS_ID",
    "GEN_TBL_DELIVERY_ROUTE_ID", "GEN_TBL_DELIVERY_ROUTE_STATS_ID", "GEN_TBL_CDRA_DEFAULT_ID", "GEN_TBL_CATEGORY_ID",
    "GEN_TBL_ZONE_ID", "GEN_TBL_BDR_ROUTE_ID", "GEN_TBL_BDR_DROP_ID", "GEN_TBL_SD_ROUTE_ID", "GEN_TBL_SD_DROP_ID",
    "GEN_TBL_INSERT_ID", "GEN_TBL_INSERT_ROUTE_ID", "GEN_TBL_SMART_SAMPLING_ID", "GEN_TBL_SAT_SAMP_BUNDLE_ID",
    "GEN_TBL_SHOPPER_COVERAGE_ID", "GEN_TBL_MAIL_ENTRY_ID", "GEN_TBL_POSTAL_EX_DATA_ID", "GEN_TBL_AUDIT_STATS_ID",
    "GEN_TBL_AUDIT_DETAIL_ID", "GEN_TBL_AUDIT_OTHER_ID", "GEN_TBL_AUDIT_REPORTING_ID", "GEN_TBL_FORM_3526_STATS_ID",
    "GEN_TBL_SORT_CONTROL_2C_ID", "GEN_TBL_SORT_CONTROL_3C_ID", "GEN_TBL_SUB_SCHEDULE_ID", "GEN_TBL_CONFIG_ID",
};

// Written in upper case because Firebird stores unquoted names that way and the lookup compares
// them exactly.
const char* const kRequiredProcedures[] = {"CREATE_DEFAULT_ROUTE", "ADD_TO_DEFAULT_ROUTE", "CHANGE_LOG",
                                           "RECALC_DEALER_BALANCES"};

// GoogleTest builds a new fixture for each test, so each one works on its own freshly restored
// list. That lets the tests insert fixed keys such as agent 5 or set 1 without clashing with one
// another.
class ListTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.DatabaseName = RestoreTestTemplate("listmeta.zcb", tmp.File("Weekly.zcl"));
        db.Connect();
    }

    // Runs one statement in the caller's transaction and leaves the commit to the caller, so
    // several calls can succeed or be discarded together. A database error passes through to the
    // caller, which the duplicate key tests rely on.
    void Exec(TVxFBTransaction& tr, const std::string& sql)
    {
        TVxFBQuery q(db, tr);
        q.SetSQL(sql);
        q.ExecQuery();
    }

    // Declared before db on purpose of order: members are destroyed in reverse, so the database
    // object goes before the folder that holds its file.
    VxTempFolder tmp;
    TVxFBDatabase db;
};

}  // namespace

TEST(Templates, AreOneBzip2StreamEach)
{
    for (const char* name : {"listmeta.zcb", "sysmeta.zcb"}) {
        // bzip2 -t decompresses the file only to test it and writes no output; exit code 0 means
        // the stream is intact.
        EXPECT_EQ(vxos::RunProgramAndWait({"bzip2", "-t", kProgramDir + "/" + name}), 0) << name;
    }
    // Block size 100k: the stream header reads "BZh1".
    std::FILE* f = std::fopen((kProgramDir + "/listmeta.zcb").c_str(), "rb");
    // An ASSERT rather than an EXPECT, because reading from a null stream below would crash the
    // test program.
    ASSERT_NE(f, nullptr);
    char head[4] = {};
    ASSERT_EQ(std::fread(head, 1, 4, f), 4u);
    std::fclose(f);
    // head has no terminating zero, so the length must be passed to the string constructor.
    EXPECT_EQ(std::string(head, 4), "BZh1");
}

TEST_F(ListTemplateTest, RestoredListHoldsEveryTableGeneratorAndProcedure)
{
    // System tables keep names in blank-padded CHAR columns, hence the trim. System flag 0 leaves
    // out Firebird's own tables.
    const auto tables = Column(db, "select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0");
    for (const char* table : kListTables) EXPECT_TRUE(Contains(tables, table)) << table;
    // Together with the loop above this makes the two sets equal: a table that is in the template
    // but not in the array shows up only here.
    EXPECT_EQ(tables.size(), std::size(kListTables));

    const auto generators = Column(db, "select trim(RDB$GENERATOR_NAME) from RDB$GENERATORS where RDB$SYSTEM_FLAG = 0");
    for (const char* gen : kListGenerators) EXPECT_TRUE(Contains(generators, gen)) << gen;

    // The program's own probe, one query per procedure in one transaction.
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    q.SetSQL("select rdb$procedure_name from rdb$procedures where rdb$procedure_name = :proc_name");
    for (const char* proc : kRequiredProcedures) {
        // The statement is prepared once and run again with a new value. Each pass closes the
        // cursor before the next execution.
        q.ParamByName("proc_name").SetAsString(proc);
        q.ExecQuery();
        ASSERT_FALSE(q.Eof()) << proc;
        // This query does not trim, so the comparison also depends on AsString giving the name
        // without its blank padding.
        EXPECT_EQ(q.Fields(0).AsString(), proc);
        q.Close();
    }
    q.SetSQL("select MON$SQL_DIALECT from MON$DATABASE");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), 3);
    q.Close();
    tr.Commit();
    EXPECT_EQ(Column(db, "select SCHEMA_ID from TBL_SCHEMA"), std::vector<std::string>{"5"});
}

TEST_F(ListTemplateTest, SubscriberRowsTakeKeysDefaultsAndLogTheirChanges)
{
    // Set before the first write, since the change log rows checked at the end must carry this
    // name as USER_NAME.
    db.SetSessionContext("VX_USER_NAME", "jsmith");
    TVxFBTransaction tr(db);
    TVxFBDataSet ds(db, tr);
    ds.SelectSQL = "select * from TBL_ADDRESS";
    // Only two columns are inserted. The status, delivery type, county flag and creation time
    // checked after Post must therefore come from the database, and RefreshSQL is what reads the
    // row back.
    ds.InsertSQL = "insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST) values (:ADDRESS_ID, :NAME_LAST)";
    ds.UpdateSQL = "update TBL_ADDRESS set INITIAL_START_DATE = :INITIAL_START_DATE where ADDRESS_ID = :OLD_ADDRESS_ID";
    ds.RefreshSQL = "select * from TBL_ADDRESS where ADDRESS_ID = :OLD_ADDRESS_ID";
    ds.SetAutoKey("TBL_ADDRESS", "ADDRESS_ID");
    ds.Open();
    ds.Append();
    // The key is already there after Append, before anything is posted, so it can be kept for the
    // log query below.
    const int key = ds.FieldByName("ADDRESS_ID").AsInteger();
    EXPECT_GT(key, 0);
    ds.FieldByName("NAME_LAST").SetAsString("Doe");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NP_STATUS_ID").AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName("E_DELIVERY_TYPE_ID").AsInteger(), 5);
    EXPECT_EQ(ds.FieldByName("INCOUNTY_FLAG").AsString(), "F");
    EXPECT_FALSE(ds.FieldByName("CTIME").IsNull());
    ds.Edit();
    ds.FieldByName("INITIAL_START_DATE").SetAsDate(EncodeDate(2024, 1, 2));
    ds.Post();
    tr.Commit();

    TVxFBQuery q(db, tr);
    // Ordering by the log key puts the insert's row ahead of the update's. The query uses tr again
    // after its commit, so it sees the finished changes.
    q.SetSQL("select OPERATION, FIELD_NAME, OLD_VALUE, NEW_VALUE, USER_NAME from TBL_CHANGE_LOG "
             "where TABLE_NAME = 'TBL_ADDRESS' and RECORD_ID = :ID order by CHANGE_LOG_ID");
    q.ParamByName("ID").SetAsInteger(key);
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), "I");
    EXPECT_EQ(q.Fields(4).AsString(), "jsmith");
    q.Next();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields(0).AsString(), "U");
    EXPECT_EQ(q.Fields(1).AsString(), "INITIAL_START_DATE");
    // The insert never set the start date, so the logged old value is null rather than an empty
    // text.
    EXPECT_TRUE(q.Fields(2).IsNull());
    EXPECT_EQ(q.Fields(3).AsDateTime(), EncodeDate(2024, 1, 2));
    q.Next();
    // Exactly two rows are expected: the insert is logged once, not once per field, and the update
    // logs only the one field that changed.
    EXPECT_TRUE(q.Eof());
    tr.Commit();
}

TEST_F(ListTemplateTest, ConfigurationValuesAreKeyedAndTheirChangesLogged)
{
    TVxFBTransaction tr(db);
    // CONFIG_ID is left out, so the database has to supply it; the test reads it back after the
    // commit.
    Exec(tr, "insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values ('List.Newspaper.Schedule.Frequency', 'D')");
    Exec(tr, "update TBL_CONFIG set KEY_VALUE = 'W' where KEY_NAME = 'List.Newspaper.Schedule.Frequency'");
    // A second row with the same KEY_NAME must be refused. Firebird undoes only the failed
    // statement, so the earlier insert and update remain in the transaction and are still
    // committed.
    EXPECT_THROW(Exec(tr, "insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values "
                          "('List.Newspaper.Schedule.Frequency', 'M')"), EVxFBError);
    tr.Commit();
    const auto id = Column(db, "select CONFIG_ID from TBL_CONFIG");
    ASSERT_EQ(id.size(), 1u);
    // The question the presort asks: did the schedule shrink since a date?
    TVxFBQuery q(db, tr);
    // The one match is the update from 'D' to 'W'. The refused 'M' row must leave no trace, and
    // the cut-off date in 2000 lies well before any change made here.
    q.SetSQL("select count(*) from tbl_change_log where ctime >= :lcid and table_name = 'TBL_CONFIG' "
             "and record_id = :recid and old_value = 'D' and new_value in ('W', 'M', 'O')");
    q.ParamByName("lcid").SetAsDateTime(EncodeDate(2000, 1, 1));
    q.ParamByName("recid").SetAsString(id[0]);
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    q.Close();
    tr.Commit();
}

TEST_F(ListTemplateTest, DeliveryLocationsLandOnEachSetsDefaultRoute)
{
    TVxFBTransaction tr(db);
    // The order of these inserts matters: the agent exists before the sets, while the rack and the
    // delivery route come after them. The expected drops therefore cover both a new set picking up
    // existing locations and a new location being added to existing sets.
    Exec(tr, "insert into TBL_AGENT (AGENT_ID, NAME_LAST) values (5, 'Dealer')");
    Exec(tr, "insert into TBL_BDR_SET (BDR_SET_ID, NAME) values (1, 'North')");
    Exec(tr, "insert into TBL_BDR_SET (BDR_SET_ID, NAME) values (2, 'South')");
    Exec(tr, "insert into TBL_RACK (RACK_ID, NAME_LAST) values (12, 'Rack')");
    Exec(tr, "insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID, NAME) values (3, 'Route 3')");
    tr.Commit();
    // Both default routes carry number 99, but their keys count down: set 1 gets key 99 and set 2
    // gets 98. Sorting by key therefore lists set 2 first.
    EXPECT_EQ(Column(db, "select BDR_ROUTE_NO || ':' || BDR_SET_ID from TBL_BDR_ROUTE order by BDR_ROUTE_ID"),
              (std::vector<std::string>{"99:2", "99:1"}));  // keys 98 and 99
    // A drop code is a letter and the key padded to three digits: agent 5 becomes D005, rack 12
    // R012 and delivery route 3 H003. Each default route numbers its drops from 1 in the order
    // shown.
    EXPECT_EQ(Column(db, "select BDR_ROUTE_ID || ':' || BDR_ORDER || ':' || DRA_CODE from TBL_BDR_DROP "
                         "order by BDR_ROUTE_ID, BDR_ORDER"),
              (std::vector<std::string>{"98:1:D005", "98:2:R012", "98:3:H003", "99:1:D005", "99:2:R012", "99:3:H003"}));

    // A district names a location only once.
    Exec(tr, "insert into TBL_SD_ROUTE (SD_ROUTE_ID, DISTRICT_NAME) values (1, 'Downtown')");
    Exec(tr, "insert into TBL_SD_DROP (SD_ROUTE_ID, SD_ORDER, DRA_CODE) values (1, 1, 'D005')");
    // Uses try and catch instead of EXPECT_THROW because the error code matters: -803 is
    // Firebird's code for a duplicate value in a unique index. SD_ORDER differs between the two
    // rows, so the repeated DRA_CODE must be what clashes.
    try {
        Exec(tr, "insert into TBL_SD_DROP (SD_ROUTE_ID, SD_ORDER, DRA_CODE) values (1, 2, 'D005')");
        ADD_FAILURE() << "a second drop of the same location must fail";
    } catch (const EVxFBError& e) {
        EXPECT_EQ(e.SQLCode(), -803);
    }
    // Removing a set or a location takes its routes and drops with it.
    Exec(tr, "delete from TBL_BDR_SET where BDR_SET_ID = 2");
    Exec(tr, "delete from TBL_AGENT where AGENT_ID = 5");
    tr.Commit();
    EXPECT_EQ(Column(db, "select DRA_CODE from TBL_BDR_DROP order by BDR_ORDER"),
              (std::vector<std::string>{"R012", "H003"}));
    EXPECT_TRUE(Column(db, "select DRA_CODE from TBL_SD_DROP").empty());
}

TEST_F(ListTemplateTest, DealerBalancesAgeByIssueDate)
{
    TVxFBTransaction tr(db);
    Exec(tr, "insert into TBL_AGENT (AGENT_ID, NAME_LAST) values (1, 'Dealer')");
    Exec(tr, "insert into TBL_AGENT_STATS (AGENT_ID, CLOSE_ISSUE_DATE, TOTAL_CHARGE, PAYMENT) values (1, '2024-03-25', 10, 4)");
    Exec(tr, "insert into TBL_AGENT_STATS (AGENT_ID, CLOSE_ISSUE_DATE, TOTAL_CHARGE, PAYMENT) values (1, '2024-02-20', 7.5, 0)");
    Exec(tr, "insert into TBL_AGENT_STATS (AGENT_ID, CLOSE_ISSUE_DATE, TOTAL_CHARGE, PAYMENT) values (1, '2023-10-01', 3, 1)");
    Exec(tr, "execute procedure RECALC_DEALER_BALANCES '2024-04-01'");
    tr.Commit();
    // Each row's balance is charge less payment, placed by its age on 2024-04-01. The March row is
    // 7 days old: 10 - 4 = 6 current. The February row is 41 days old: 7.5 in thirty. The October
    // row is 183 days old: 3 - 1 = 2 over ninety. Unused columns must be zero, not null, since a
    // null would turn the whole joined text into null.
    EXPECT_EQ(Column(db, "select CURRENT_BALANCE || '/' || THIRTY_BALANCE || '/' || SIXTY_BALANCE || '/' || "
                         "NINETY_BALANCE || '/' || OVERNINETY_BALANCE from TBL_AGENT"),
              std::vector<std::string>{"6.0000/7.5000/0.0000/0.0000/2.0000"});
}

TEST_F(ListTemplateTest, StringHelpersOfTheListDatabase)
{
    // Neither function is built into Firebird, so the query works only if the restored list
    // declares them. Positions count from 1: five characters from position 1 of '12345-6789' give
    // '12345'. RDB$DATABASE serves as a table with one row.
    EXPECT_EQ(Column(db, "select SUBSTRLEN('12345-6789', 1, 5) || '/' || STRLEN('abc') from RDB$DATABASE"),
              std::vector<std::string>{"12345/3"});
}

TEST(SystemTemplate, RestoresAsDialectOneAndKeepsOnlyPasswordHashes)
{
    VxTempFolder tmp;
    TVxFBDatabase db;
    // The dialect belongs to the connection, so it is set before Connect. The check of
    // MON$SQL_DIALECT below looks at the database itself.
    db.SQLDialect = 1;
    db.DatabaseName = RestoreTestTemplate("sysmeta.zcb", tmp.File("SYSTEM.FDB"));
    db.Connect();
    TVxFBTransaction tr(db);
    TVxFBDataSet ds(db, tr);
    ds.SelectSQL = "select PASSWORD_ID, USER_NAME, USER_PASS, USER_LEVEL from TBL_PASSWORD";
    ds.InsertSQL = "insert into TBL_PASSWORD (PASSWORD_ID, USER_NAME, USER_PASS, USER_LEVEL) "
                   "values (:PASSWORD_ID, :USER_NAME, :USER_PASS, :USER_LEVEL)";
    ds.DeleteSQL = "delete from TBL_PASSWORD where PASSWORD_ID = :OLD_PASSWORD_ID";
    ds.SetAutoKey("TBL_PASSWORD", "PASSWORD_ID");
    ds.Open();
    ds.Append();
    EXPECT_FALSE(ds.FieldByName("PASSWORD_ID").IsNull());
    ds.FieldByName("USER_NAME").SetAsString("clerk");
    // The caller does the hashing; the dataset stores whatever text it is given.
    ds.FieldByName("USER_PASS").SetAsString(VxHashPassword("Tuesday#1"));
    ds.FieldByName("USER_LEVEL").SetAsInteger(2);
    ds.Post();
    tr.Commit();

    const auto stored = Column(db, "select USER_PASS from TBL_PASSWORD where USER_NAME = 'clerk'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].find("Tuesday"), std::string::npos);
    // Matching against the value read back from the table, not the one computed above, shows that
    // the hash survives storage unchanged.
    EXPECT_TRUE(VxPasswordMatches("Tuesday#1", stored[0]));
    EXPECT_EQ(Column(db, "select MON$SQL_DIALECT from MON$DATABASE"), std::vector<std::string>{"1"});
    EXPECT_EQ(Column(db, "select USE_PASSWORD from TBL_CONFIGURATION"), std::vector<std::string>{"F"});
}

TEST(ProgramDatabase, HoldsTheLookupRowsAndPruningRules)
{
    // A copy, so parallel tests never share the file with another process.
    VxTempFolder tmp;
    std::filesystem::copy_file(kProgramDir + "/Roriravidev.fdb", tmp.File("Roriravidev.fdb"));
    TVxFBDatabase db;
    db.DatabaseName = tmp.File("Roriravidev.fdb");
    db.Connect();
    // Each case pairs a query with its complete expected result as text, so a missing, extra or
    // reordered row fails. Where a query sorts by an id but shows a name, the case also fixes the
    // order of the ids.
    const struct {
        const char* sql;
        std::vector<std::string> rows;
    } cases[] = {
        {"select TERM_UNIT_ID || ' ' || TERM_UNIT_PLURAL from TLKP_TERM_UNIT order by 1", {"1 Months", "2 Weeks"}},
        {"select NP_STATUS_ID from TLKP_NP_STATUS where NP_STATUS_ID in (1, 2, 3) order by 1", {"1", "2", "3"}},
        {"select UDF_TYPE from TLKP_UDF_TYPE where UDF_TYPE in ('Date', 'Boolean', 'Integer') order by UDF_TYPE_ID",
         {"Date", "Boolean", "Integer"}},
        {"select count(*) from TLKP_UDF_TYPE where UDF_TYPE_ID = 0", {"1"}},
        {"select NOTICE_TYPE_ID from TLKP_NOTICE_TYPE order by 1", {"1", "2", "3", "4"}},
        {"select BDR_DROP_TYPE_ID from TLKP_BDR_DROP_TYPE order by 1", {"D", "H", "R"}},
        {"select PRUNE_CONFIG from TLKP_PRUNE where PRUNE_CONFIG is not null order by 1",
         {"DeliveryStats", "Income", "LCI_Address", "Memos", "Payments"}},
        {"select SCHEMA_ID from TBL_SCHEMA", {"5"}},
        // Built read-only: an installed program opens it without write access.
        {"select MON$READ_ONLY from MON$DATABASE", {"1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Column(db, c.sql), c.rows) << c.sql;
}

TEST(ProgramDatabase, PruningRulesRunOnAList)
{
    VxTempFolder tmp;
    TVxFBDatabase list;
    list.DatabaseName = RestoreTestTemplate("listmeta.zcb", tmp.File("Prune.zcl"));
    list.Connect();
    std::filesystem::copy_file(kProgramDir + "/Roriravidev.fdb", tmp.File("Roriravidev.fdb"));
    TVxFBDatabase program;
    program.DatabaseName = tmp.File("Roriravidev.fdb");
    program.Connect();
    // The rules are read from the program database and run on the list, so each database needs its
    // own transaction. The rule cursor stays open while the statements run on the other
    // connection.
    TVxFBTransaction rules(program, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery r(program, rules);
    r.SetSQL("select PRUNE_EXPRESSION, PRUNE_CHANGE_LOG from TLKP_PRUNE order by PRUNE_DESCRIPTION");
    r.ExecQuery();
    TVxFBTransaction tr(list);
    int run = 0;
    for (; !r.Eof(); r.Next()) {
        for (int column = 0; column < 2; ++column) {
            // A rule may fill either column or both; a null one has nothing to run and is not
            // counted.
            if (r.Fields(column).IsNull()) continue;
            TVxFBQuery q(list, tr);
            q.SetSQL(r.Fields(column).AsString());
            for (const char* name : {"Prune", "Thirty"}) {
                // FindParam gives null when the statement has no parameter of that name, so a rule
                // may use either date, both or neither.
                if (TVxFBParam* p = q.FindParam(name)) p->SetAsDateTime(EncodeDate(2020, 1, 1));
            }
            // Shows that the rule's SQL fits the list's tables and columns; what it deletes is not
            // checked. The statement is printed when it fails.
            EXPECT_NO_THROW(q.ExecQuery()) << q.SQL();
            ++run;
        }
    }
    // Counts statements, not rules, and keeps the test from passing when the rule table is empty.
    // Adding or removing a rule means changing this number.
    EXPECT_EQ(run, 6);
    tr.Commit();
}

// A new list is made at the program's schema: it already holds every integer
// column the schema update steps add or widen, with the steps' types.
TEST(ProgramDatabase, ANewListHoldsWhatTheUpdateStepsBringAnOlderListTo)
{
    VxTempFolder tmp;
    TVxFBDatabase list;
    list.DatabaseName = RestoreTestTemplate("listmeta.zcb", tmp.File("Steps.zcl"));
    list.Connect();
    std::filesystem::copy_file(kProgramDir + "/Roriravidev.fdb", tmp.File("Roriravidev.fdb"));
    TVxFBDatabase program;
    program.DatabaseName = tmp.File("Roriravidev.fdb");
    program.Connect();
    EXPECT_EQ(Column(list, "select SCHEMA_ID from TBL_SCHEMA"), Column(program, "select SCHEMA_ID from TBL_SCHEMA"));
    // Steps and list columns are both written as 'TABLE.FIELD TYPE', so one text comparison covers
    // name and type together.
    const std::vector<std::string> steps =
        Column(program, "select trim(TABLE_NAME) || '.' || trim(FIELD_NAME) || ' ' || trim(TYPE_NAME) "
                        "from TBL_LISTMETA_UPDATE where TYPE_NAME in ('SMALLINT', 'INTEGER', 'BIGINT') "
                        "order by LISTMETA_UPDATE_ID");
    // Without this, an empty step list would let the final loop pass without checking anything.
    EXPECT_FALSE(steps.empty());
    // A column's type is not in RDB$RELATION_FIELDS; RDB$FIELD_SOURCE names the RDB$FIELDS row
    // that holds it, hence the join. Types outside the three integer kinds become 'OTHER', which
    // no selected step can match.
    const std::vector<std::string> columns = Column(
        list, "select trim(r.RDB$RELATION_NAME) || '.' || trim(r.RDB$FIELD_NAME) || ' ' || "
              "case f.RDB$FIELD_TYPE when 7 then 'SMALLINT' when 8 then 'INTEGER' when 16 then 'BIGINT' else 'OTHER' end "
              "from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE");
    // Checked one way only: the list may have columns that no step mentions. The type must match
    // exactly, so a step that says INTEGER fails if the template has the column as BIGINT.
    for (const std::string& step : steps) EXPECT_TRUE(Contains(columns, step)) << step;
}
