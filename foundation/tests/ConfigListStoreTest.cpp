// List. keys in a real list database restored from the build's template:
// one TBL_CONFIG row per key, every change in TBL_CHANGE_LOG where the
// presort looks for it, password keys enciphered in both tables.
#include <gtest/gtest.h>

#include <filesystem>

#include "ConfigTestSupport.h"
#include "foundation/config/TvxConfig.h"
#include "foundation/config/utConfig.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "testsupport/VxTestDatabase.h"

using namespace configtest;
namespace fs = std::filesystem;

namespace {

// A new list made from the program folder's template, as a new list is made.
std::string NewList(const std::string& name)
{
    // The test's own name becomes the file name, so the tests of this fixture don't share a list.
    // The path RestoreTestList returns is the database name used from here on.
    const fs::path folder = TempFolder() / "lists";
    fs::create_directories(folder);
    return RestoreTestList((folder / (name + ".zcl")).string());
}

// Rows of a query on the list, read past the store; every column as text, "<null>" for null.
std::vector<std::string> Rows(const std::string& list, const std::string& sql)
{
    // The query has its own connection and transaction, so it sees only what the store has
    // committed. A change the store left pending would be missing from the rows.
    TVxFBDatabase db;
    db.DatabaseName = list;
    db.Connect();
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    q.SetSQL(sql);
    q.ExecQuery();
    std::vector<std::string> rows;
    // Columns are joined with "|" and no escaping: old value W and new value M come back as "W|M".
    // The expected texts in the tests are written in that form. A query without rows gives an
    // empty vector.
    for (; !q.Eof(); q.Next()) {
        std::string row;
        for (int i = 0; i < q.FieldCount(); ++i)
            row += (i ? "|" : "") + (q.Fields(i).IsNull() ? std::string("<null>") : q.Fields(i).AsString());
        rows.push_back(row);
    }
    return rows;
}

// Gives each test a freshly restored list, a service over the real engines and the global
// ConfigTree pointing at the fixture's own tree. Tests write through ConfigTree or config and
// check the result with Rows, which doesn't go through the service.
class ConfigListStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = NewList(::testing::UnitTest::GetInstance()->current_test_info()->name());
        config = std::make_unique<TvxConfig>(Engine(), Exchange());
        config->SetSchema(SchemaFile());
        config->AddEngine("winreg", "User", "HKCU", "SOFTWARE\\Vextorial\\Roriravidev\\");
        config->AddEngine("winreg", "Machine", "HKLM", "SOFTWARE\\Vextorial\\Roriravidev\\");
        // The List engine starts without a database. The ChangeDatabase call that ends the set-up
        // points it at this test's list; until then reading a List key throws.
        config->AddEngine("fdbreg", "List", "", "");
        root = std::make_unique<TutConfigRootNode>(config.get());
        ConfigTree = root.get();
        config->ChangeDatabase("List", list, "", "");
    }
    // ConfigTree is a bare pointer to the tree root owns, so it is cleared before the fixture's
    // members are destroyed. The empty name then detaches the service from the list.
    void TearDown() override
    {
        ConfigTree = nullptr;
        config->ChangeDatabase("List", "", "", "");
    }

    // Gives "-1" for a key without a row, which still makes valid SQL when joined into a record_id
    // condition. The key goes into the statement unescaped, so it must not contain a single quote.
    std::string ConfigId(const std::string& key)
    {
        const auto rows = Rows(list, "select config_id from tbl_config where key_name = '" + key + "'");
        return rows.empty() ? "-1" : rows.front();
    }

    std::string list;
    // Declared before root because the tree is built on a bare pointer to the service: members are
    // destroyed in reverse order, so the tree goes first.
    std::unique_ptr<TvxConfig> config;
    std::unique_ptr<TutConfigRootNode> root;
};

}  // namespace

TEST_F(ConfigListStoreTest, ListKeysAreRowsOfTheListDatabase)
{
    TutConfigRootNode& tree = *ConfigTree;
    EXPECT_EQ(tree.List.Prune.Memos.GetAsInt32(), 84);  // unset: the schema's default
    tree.List.Name.SetAsString("Weekly Gazette");
    tree.List.Renewal.NotifyFrequency.SetAsInt32(4);
    tree.List.Batch_Name.SetAsString("Batch 3");
    // Booleans are stored as the words True and False, not as digits; the query on this key below
    // expects "True".
    tree.List.Newspaper.Schedule.Days.Sunday.SetAsBoolean(true);

    EXPECT_EQ(tree.List.Name.GetAsString(), "Weekly Gazette");
    EXPECT_EQ(tree.List.Renewal.NotifyFrequency.GetAsInt32(), 4);
    EXPECT_TRUE(tree.List.Newspaper.Schedule.Days.Sunday.GetAsBoolean());
    // The row carries the key's dotted name from the schema, with its blank: the member Batch_Name
    // is stored as 'List.Batch Name'.
    EXPECT_EQ(Rows(list, "select key_value from tbl_config where key_name = 'List.Batch Name'"),
              std::vector<std::string>{"Batch 3"});
    EXPECT_EQ(Rows(list, "select key_value from tbl_config where key_name = 'List.Newspaper.Schedule.Days.Sunday'"),
              std::vector<std::string>{"True"});

    // Another attachment (a new binding) reads what is stored.
    config->ChangeDatabase("List", "", "", "");
    // With no list attached a read throws; it gives neither the schema's default nor the value
    // read before.
    EXPECT_THROW((void)tree.List.Name.GetAsString(), EPythonError);
    config->ChangeDatabase("List", list, "", "");
    EXPECT_EQ(tree.List.Name.GetAsString(), "Weekly Gazette");
}

// Follows one key through three writes that must leave exactly two log rows, since a write that
// changes nothing is not logged.
TEST_F(ConfigListStoreTest, ChangesAreLoggedWhereThePresortLooks)
{
    const TBooleanConfigNode& sunday = ConfigTree->List.Newspaper.Schedule.Days.Sunday;
    sunday.SetAsBoolean(true);
    sunday.SetAsBoolean(true);  // no change, no entry
    sunday.SetAsBoolean(false);
    // The row exists only since the first write above, so its id can't be asked for earlier. Log
    // rows point to the key by this id, not by its name.
    const std::string id = ConfigId("List.Newspaper.Schedule.Days.Sunday");
    ASSERT_NE(id, "-1");

    // The expected user is asked from Python in the same process, so the test holds under whatever
    // account runs it.
    const std::string user = ExecPythonExpression("__import__('getpass').getuser()", Exchange(), Engine()).ToString();
    // Ordering by change_log_id gives the entries in the order they were written. The first write
    // creates the config row, hence "I" with the default False as old value; the third changes it,
    // hence "U" from True to False.
    EXPECT_EQ(Rows(list, "select operation, field_name, old_value, new_value, user_name from tbl_change_log"
                         " where table_name = 'TBL_CONFIG' and record_id = " + id + " order by change_log_id"),
              (std::vector<std::string>{"I|KEY_VALUE|False|True|" + user, "U|KEY_VALUE|True|False|" + user}));
    // The presort's question: was a publishing day dropped since a date?
    EXPECT_EQ(Rows(list, "select count(*) from tbl_change_log where ctime >= '2000-01-01'"
                         " and table_name = 'TBL_CONFIG' and record_id in (" + id + ")"
                         " and old_value = 'True' and new_value = 'False'"),
              std::vector<std::string>{"1"});
}

// The first change of a key away from its default has the default as its
// old value, so the presort sees a schedule that went from weekly to monthly.
TEST_F(ConfigListStoreTest, TheFirstChangeFromTheDefaultLogsTheDefault)
{
    const auto& schedule = ConfigTree->List.Newspaper.Schedule;
    // Reading the default stores nothing. W must still turn up as the old value once M is written.
    EXPECT_EQ(schedule.Frequency.GetAsString(), "W");
    schedule.Frequency.SetAsString("M");
    // These two keys bring an integer and a boolean default into the second query below, next to
    // the text default of Frequency.
    ConfigTree->List.Renewal.NotifyFrequency.SetAsInt32(4);
    schedule.Days.Monday.SetAsBoolean(true);
    const std::string id = ConfigId("List.Newspaper.Schedule.Frequency");
    // The three conditions list steps along the order D, W, M, O. The change from W to M meets
    // only the second one, so the count is 1; a null old value would meet none of them and the
    // change would go unseen.
    EXPECT_EQ(Rows(list, "select count(*) from tbl_change_log where ctime >= '2000-01-01'"
                         " and table_name = 'TBL_CONFIG' and record_id = " + id +
                         " and ((old_value = 'D' and new_value in ('W', 'M', 'O'))"
                         " or (old_value = 'W' and new_value in ('M', 'O'))"
                         " or (old_value = 'M' and new_value = 'O'))"),
              std::vector<std::string>{"1"});
    // Each key's first row names its own default, whatever its type.
    EXPECT_EQ(Rows(list, "select c.key_name, l.old_value, l.new_value from tbl_change_log l"
                         " join tbl_config c on c.config_id = l.record_id"
                         " where l.table_name = 'TBL_CONFIG' order by l.change_log_id"),
              (std::vector<std::string>{"List.Newspaper.Schedule.Frequency|W|M",
                                        "List.Renewal.NotifyFrequency|1|4",
                                        "List.Newspaper.Schedule.Days.Monday|False|True"}));
    // A row written without naming a default keeps no old value.
    TVxFBDatabase other;
    // This insert goes straight to the table over its own connection, past the configuration
    // service. A log row appears all the same, so logging doesn't depend on the service; only the
    // default as old value does.
    other.DatabaseName = list;
    other.Connect();
    ExecTestSql(other, "insert into tbl_config (key_name, key_value) values ('List.Other', 'x')");
    EXPECT_EQ(Rows(list, "select l.old_value from tbl_change_log l join tbl_config c on c.config_id = l.record_id"
                         " where c.key_name = 'List.Other'"),
              std::vector<std::string>{"<null>"});
}

// Writes two password keys and checks that they read back in the clear through the tree while
// neither table holds their text.
TEST_F(ConfigListStoreTest, PasswordKeysAreEncipheredInTheListAndItsChangeLog)
{
    ConfigTree->List.FTP.Pass.SetAsString("ftp-pa55");
    // The unchanged password must be recognised although the stored text is enciphered. The count
    // of 1 at the end of the test fails if this write is logged as a change.
    ConfigTree->List.FTP.Pass.SetAsString("ftp-pa55");  // unchanged: no second entry
    ConfigTree->List.PCI.Password.SetAsString("card-pa55");
    EXPECT_EQ(ConfigTree->List.FTP.Pass.GetAsString(), "ftp-pa55");
    EXPECT_EQ(ConfigTree->List.PCI.Password.GetAsString(), "card-pa55");
    // Both passwords contain "pa55", so one search finds either of them in any row, whichever key
    // it belongs to.
    for (const auto& row : Rows(list, "select key_value from tbl_config"))
        EXPECT_EQ(row.find("pa55"), std::string::npos) << row;
    // The log needs its own check because it keeps a copy of each new value, which would give the
    // password away even with tbl_config enciphered.
    for (const auto& row : Rows(list, "select new_value from tbl_change_log where table_name = 'TBL_CONFIG'"))
        EXPECT_EQ(row.find("pa55"), std::string::npos) << row;
    // Enciphered values begin with the four characters "vxc:", which tell them from text stored in
    // the clear.
    EXPECT_EQ(Rows(list, "select substring(key_value from 1 for 4) from tbl_config"
                         " where key_name = 'List.FTP.Pass'"),
              std::vector<std::string>{"vxc:"});
    EXPECT_EQ(Rows(list, "select count(*) from tbl_change_log where table_name = 'TBL_CONFIG' and record_id = " +
                             ConfigId("List.FTP.Pass")),
              std::vector<std::string>{"1"});
}

TEST_F(ConfigListStoreTest, CalculatedKeysReadStoredSettings)
{
    const std::string sack = "List.PostalSort.Standard.Sack.";
    // Nothing is stored yet, so the calculated limit is 0.
    EXPECT_EQ(ConfigTree->List.PostalSort.Standard.Sack.MaxPapers.GetAsInt32(), 0);
    // With MaxPapersAuto false the calculated key MaxPapers gives the manual number, here 120.
    // Both settings are written by their dotted names through the service, not through the tree.
    config->SetConfigValue(sack + "MaxPapersAuto", TVxVariant(false));
    config->SetConfigValue(sack + "MaxPapersManual", TVxVariant(std::int32_t(120)));
    EXPECT_EQ(ConfigTree->List.PostalSort.Standard.Sack.MaxPapers.GetAsInt32(), 120);
    // What is stored is the setting the value is calculated from, as the text "120" under the name
    // that was written.
    EXPECT_EQ(Rows(list, "select key_value from tbl_config where key_name = '" + sack + "MaxPapersManual'"),
              std::vector<std::string>{"120"});
}

TEST_F(ConfigListStoreTest, ABadDatabaseNameFailsAndLeavesTheServiceUsable)
{
    // The good list is detached first, so the reads after the failure can't be answered from it.
    config->ChangeDatabase("List", "", "", "");
    const std::string missing = (TempFolder() / "no-such-list.zcl").string();
    try {
        config->ChangeDatabase("List", missing, "", "");
        FAIL() << "no exception";
    } catch (const EPythonError& e) {
        // Only the start of the message is compared: it names the kind of error, and the rest is
        // left open.
        EXPECT_EQ(std::string(e.what()).rfind("DatabaseError: ", 0), 0u) << e.what();
    }
    // The failed change leaves the List keys without a database, so they throw as they do before
    // any list is opened.
    EXPECT_THROW((void)ConfigTree->List.Name.GetAsString(), EPythonError);
    // Keys of the User scope have their own engine and go on working after the List failure.
    ConfigTree->User.Initials.SetAsString("LS");
    EXPECT_EQ(ConfigTree->User.Initials.GetAsString(), "LS");
}
