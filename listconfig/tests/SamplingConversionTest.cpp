// Lists the tools make: every generator is past the ids the tool wrote, so
// the program's own inserts do not hit a primary key; and the one-time
// conversion of the sampling routes at opening converts such a list, while
// a conversion that fails says so and leaves the list open.
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/tests/SessionTestSupport.h"
#include "testsupport/QProcessWatch.h"
#include "tools/make-sample-list/ListGenerators.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct TRun {
    int status = -1;
    std::string out;
};

TRun RunProgram(const std::string& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");  // ui-script sets up its own offscreen screen
    p.setProcessEnvironment(environment);
    p.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/" + program), args);
    EXPECT_EQ(vxtest::WaitForProcess(p, vxtest::VxProgressWatch(std::chrono::seconds(600))), "");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll().toStdString()};
}

// A connection to a list with one transaction, committed at the end.
class TListFile {
public:
    explicit TListFile(const std::string& file)
    {
        db.DatabaseName = file;
        db.Connect();
        tr = std::make_unique<TVxFBTransaction>(db);
    }
    ~TListFile()
    {
        if (tr->InTransaction()) tr->Commit();
        tr.reset();
        db.Disconnect();
    }
    std::int64_t Number(const std::string& select)
    {
        TVxFBQuery q(db, *tr);
        q.SetSQL(select);
        q.ExecQuery();
        const std::int64_t value = q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInt64();
        q.Close();
        return value;
    }
    std::string Text(const std::string& select)
    {
        TVxFBQuery q(db, *tr);
        q.SetSQL(select);
        q.ExecQuery();
        const std::string value = q.Eof() || q.Fields(0).IsNull() ? std::string("null") : q.Fields(0).AsString();
        q.Close();
        return value;
    }
    void Exec(const std::string& sql)
    {
        TVxFBQuery q(db, *tr);
        q.SetSQL(sql);
        q.ExecQuery();
        q.Close();
    }

    TVxFBDatabase db;
    std::unique_ptr<TVxFBTransaction> tr;
};

// The tables the tools write ids into themselves.
const std::vector<std::string> kFilledTables = {
    "TBL_RATE",     "TBL_SUBLIST",    "TBL_INSERT",       "TBL_INSERT_ROUTE",  "TBL_SMART_SAMPLING",
    "TBL_SAT_SAMP_BUNDLE", "TBL_MAIL_ENTRY", "TBL_POSTAL_EXCEPTION_DATA", "TBL_BDR_ROUTE", "TBL_AGENT",
    "TBL_RACK",     "TBL_CONTRACTOR", "TBL_DELIVERY_ROUTE", "TBL_ADDRESS"};

// Every generator of the list at or past the largest id of its table; the
// tables named must be among them and hold rows.
void ExpectGeneratorsPastIds(const std::string& file, const std::vector<std::string>& filled)
{
    TListFile list(file);
    std::set<std::string> tables;
    for (const TGeneratedKey& k : GeneratedKeys(list.db, *list.tr)) {
        SCOPED_TRACE(k.table);
        tables.insert(k.table);
        const std::int64_t largest = list.Number("select max(" + k.key + ") from " + k.table);
        const std::int64_t generator = list.Number("select gen_id(" + k.generator + ", 0) from RDB$DATABASE");
        EXPECT_GE(generator, largest) << k.generator;
    }
    for (const std::string& table : filled) {
        EXPECT_TRUE(tables.count(table)) << table << " has no generated key";
        EXPECT_GT(list.Number("select count(*) from " + table), 0) << table << " is empty";
    }
}

TEST(ToolLists, EveryGeneratorIsPastTheIdsTheToolWrote)
{
    sessiontest::TempHome home;
    struct Case {
        const char* name;
        const char* tool;
        QStringList args;
    } cases[] = {
        {"Sample.zcl", "make-sample-list", {"40", "2"}},
        {"Fixture.zcl", "make-close-fixture", {"60", "3", "--variety"}},
        {"Committed.zcl", "make-close-fixture", {}},  // replayed from the committed SQL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = home / c.name;
        const TRun made = RunProgram(c.tool, QStringList {QString::fromStdString(file)} + c.args);
        ASSERT_EQ(made.status, 0) << made.out;
        std::vector<std::string> filled = kFilledTables;
        if (std::string(c.tool) == "make-close-fixture")  // the report rows are make-sample-list's
            filled.erase(std::remove(filled.begin(), filled.end(), "TBL_BDR_ROUTE"), filled.end());
        ExpectGeneratorsPastIds(file, filled);
    }
}

TEST(ToolLists, SamplingConversionAtOpeningRunsOrSaysWhatFailed)
{
    sessiontest::TempHome home;
    const std::string file = home / "Fixture.zcl";
    ASSERT_EQ(RunProgram("make-close-fixture", {QString::fromStdString(file), "60", "3"}).status, 0);
    const std::string key = "select KEY_VALUE from TBL_CONFIG where KEY_NAME = 'List.Newspaper.Sampling.Convert'";
    const std::string setKey = "update or insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values "
                               "('List.Newspaper.Sampling.Convert', 'True') matching (KEY_NAME)";
    const std::string script = home.Write("open.uiscript", "answer Yes\nanswer OK\nwait PfmMain\n");

    // A list whose smart sampling numbers were left behind (as older tools
    // left them): the conversion fails, says why, and the list opens.
    {
        TListFile list(file);
        list.Exec(setKey);
        list.Exec("set generator GEN_TBL_SMART_SAMPLING_ID to 0");
    }
    const TRun failed = RunProgram("ui-script", {QString::fromStdString(file), QString::fromStdString(script)});
    EXPECT_EQ(failed.status, 0) << failed.out;
    EXPECT_NE(failed.out.find("box: Warning: The conversion of the smart sampling routes failed: "), std::string::npos)
        << failed.out;
    EXPECT_NE(failed.out.find("PRIMARY or UNIQUE KEY"), std::string::npos) << failed.out;
    EXPECT_EQ(failed.out.find("That is not an Vextorial Roriravidev list."), std::string::npos) << failed.out;
    {
        TListFile list(file);
        EXPECT_EQ(list.Text(key), "True");  // tried again next time
        list.Exec("select gen_id(GEN_TBL_SMART_SAMPLING_ID, (select max(SMART_SAMPLING_ID) from TBL_SMART_SAMPLING)) "
                  "from RDB$DATABASE");
    }

    // With the generators past their ids the conversion runs and is done.
    const std::int64_t before = TListFile(file).Number("select count(*) from TBL_SMART_SAMPLING");
    const std::string quiet = home.Write("quiet.uiscript", "answer Yes\nwait PfmMain\n");
    const TRun converted = RunProgram("ui-script", {QString::fromStdString(file), QString::fromStdString(quiet)});
    EXPECT_EQ(converted.status, 0) << converted.out;
    TListFile list(file);
    EXPECT_NE(list.Text(key), "True");
    EXPECT_GT(list.Number("select count(*) from TBL_SMART_SAMPLING"), before);
}

}  // namespace
