// The close's sort input on a real list made by make-close-fixture: the
// Periodicals and shopper inputs against their goldens, the edge cases of
// the option sections and address records, the inserts per route, the
// failure report, and the sort thread working on the list connection
// handed to it.
#include "closeissue/run/CloseSortSteps.h"
#include "closeissue/counts/InsertsPerRoute.h"
#include "closeissue/sortinput/SortInputText.h"
#include "closeissue/sortinput/TGroupedAddressUpdate.h"
#include "closeissue/sortinput/THeldSubscriberValues.h"
#include "closeissue/sortinput/TPostalSortThread.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MainThread.h"
#include "presort/core/VxPostalSort.h"
#include "session/list/TPdmList.h"
#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "tools/make-close-fixture/CloseFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using Lines = std::vector<std::string>;

// The lines of a section of the mirror, up to the next header.
Lines Section(const Lines& mirror, const std::string& header)
{
    Lines lines;
    bool in = false;
    for (const std::string& line : mirror) {
        if (!line.empty() && line[0] == '[') {
            if (in) break;
            in = line == header;
            continue;
        }
        if (in) lines.push_back(line);
    }
    return lines;
}

bool Has(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

Lines ReadLines(const std::string& file)
{
    Lines lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The golden beside the tests; VX_UPDATE_GOLDENS=1 writes it anew.
void ExpectGolden(const Lines& mirror, const std::string& name)
{
    const std::string file = std::string(VX_SOURCE_DIR) + "/closeissue/tests/data/" + name;
    if (std::getenv("VX_UPDATE_GOLDENS")) {
        std::ofstream out(file, std::ios::trunc);
        for (const std::string& line : mirror) out << line << "\n";
    }
    const Lines golden = ReadLines(file);
    ASSERT_FALSE(golden.empty()) << file;
    EXPECT_EQ(mirror.size(), golden.size());
    for (std::size_t i = 0; i < std::min(mirror.size(), golden.size()); ++i)
        EXPECT_EQ(mirror[i], golden[i]) << name << " line " << i + 1;
}

class SortInputTest : public ::testing::Test {
protected:
    sessiontest::TempHome home;
    sessiontest::TestConfig config;
    TPdmList list;
    std::string path;

    void SetUp() override
    {
        std::filesystem::create_directories(home / "lists");
        path = home / "lists/Close.zcl";
        TCloseFixtureOptions options;
        options.ListFile = path;
        options.TemplateFile = std::string(VX_PROGRAM_DIR) + "/listmeta.zcb";
        options.PostalDataFolder = VX_PROGRAM_DIR;
        options.Count = 60;
        MakeCloseFixture(options);
        list.OpenList(path);
        ASSERT_TRUE(list.IsListOpen());
    }

    void TearDown() override
    {
        if (list.ibtList.InTransaction()) list.ibtList.Rollback();
        list.CloseList();
    }

    void Sql(const std::string& sql)
    {
        if (!list.ibtList.InTransaction()) list.ibtList.StartTransaction();
        TVxFBQuery q(list.dbcList, list.ibtList);
        q.SetSQL(sql);
        q.ExecQuery();
    }

    Lines Column(const std::string& select)
    {
        TVxFBQuery q(list.dbcList, list.ibtList);
        q.SetSQL(select);
        Lines values;
        for (q.ExecQuery(); !q.Eof(); q.Next()) values.push_back(q.Fields(0).IsNull() ? "<null>" : q.Fields(0).AsString());
        return values;
    }

    // A sort thread with the settings of the close of 07/08/2026.
    std::unique_ptr<TPostalSortThread> Thread()
    {
        auto t = std::make_unique<TPostalSortThread>(list.dbcList, list.ibtList);
        t->Keys = TSortKeys::Load();
        const TDateTime close = EncodeDate(2026, 7, 8);
        t->CloseIssueCache.periodicalIssueDate.value = t->CloseIssueCache.periodicalMailDate.value = close;
        t->CloseIssueCache.marketingMailingDate.value = close;
        t->CloseIssueCache.edition.value = "A";
        t->SingleCopyWeight = 0.2;
        t->IssueDate = close;
        t->ListFileName = "Close.zcl";
        t->ProgramVersion = "7.1.0.42";
        return t;
    }

    // The writer's line mirror of one run, written on this thread.
    Lines Write(TPostalSortThread& t, bool periodicals, bool newspaperRun = true, bool* result = nullptr)
    {
        TVxPostalSort engine(VX_PROGRAM_DIR);
        t.UseEngine(&engine);
        Lines mirror;
        t.OnLineMirror = [&mirror](const Lines& lines) { mirror = lines; };
        if (!list.ibtList.InTransaction()) list.ibtList.StartTransaction();
        inserts::LoadRateDeliveryDays(list.dbcList, list.ibtList, "Wed");
        const bool wrote = periodicals ? t.WritePeriodicalSortInput(newspaperRun) : t.WriteMarketingSortInput(newspaperRun);
        if (result) *result = wrote;
        t.UseEngine(nullptr);
        return mirror;
    }
};

TEST(SortInputRules, PriceVersionFollowsTheMailingDate)
{
    const struct {
        int y, m, d, version;
    } cases[] = {{2023, 1, 21, 16}, {2023, 1, 22, 30}, {2023, 7, 9, 31},  {2024, 1, 21, 32}, {2024, 7, 14, 33},
                 {2025, 1, 19, 34}, {2025, 7, 13, 35}, {2026, 1, 18, 36}, {2026, 7, 11, 36}, {2026, 7, 12, 37}};
    for (const auto& c : cases)
        EXPECT_EQ(TPostalSortThread::PriceVersion(EncodeDate(c.y, c.m, c.d)), c.version) << c.m << "/" << c.d << "/" << c.y;
}

TEST(SortInputRules, FixedColumnHelpers)
{
    EXPECT_EQ(sortinput::ExpandZipItem("01001-01003"), (Lines {"01001", "01002", "01003"}));
    EXPECT_EQ(sortinput::ExpandZipItem("10-12"), (Lines {"10", "11", "12"}));
    EXPECT_EQ(sortinput::ExpandZipItem("12-10"), Lines {});
    EXPECT_EQ(sortinput::ExpandZipItem("USEPT"), Lines {"USEPT"});
    EXPECT_EQ(sortinput::SackMaxWeight(5), "070");
    EXPECT_EQ(sortinput::SackMaxWeight(40), "040");
    EXPECT_EQ(sortinput::SackMaxWeight(100), "070");
    EXPECT_EQ(sortinput::Count4(-12), "  12");
    EXPECT_EQ(sortinput::Count4(12345), "****");
    EXPECT_EQ(sortinput::Weight6(0.25), "0.2500");
}

TEST(SortInputRules, FailureReportSaysWhetherTheCloseMayGoOn)
{
    TSortFailures noInput;
    noInput.failed = noInput.noInput = true;
    auto report = closeissue::SortFailureReport(noInput, 0, true);
    EXPECT_TRUE(report.mayGoOn);
    EXPECT_NE(report.text.find("This Periodical Mail Postal Sort Failed for the following reason(s):\n"
                               "There were less then 2 addresses to sort.\n\nYou can click the OK button"),
              std::string::npos);

    TSortFailures bundle;
    bundle.failed = bundle.bundleSize = true;
    report = closeissue::SortFailureReport(bundle, 1, false);
    EXPECT_FALSE(report.mayGoOn);
    EXPECT_NE(report.text.find("The automatic bundle size exceeded 5 digits"), std::string::npos);
    EXPECT_NE(report.text.find("You must click the Cancel button to cancel the Close Issue."), std::string::npos);

    TSortFailures stats;
    stats.failed = stats.stats = true;
    EXPECT_TRUE(closeissue::SortFailureReport(stats, 0, false).mayGoOn);
    EXPECT_FALSE(closeissue::SortFailureReport(stats, 0, true).mayGoOn);

    // A failure no flag names shows the engine's own text and stops the close.
    TSortFailures engine;
    engine.failed = true;
    report = closeissue::SortFailureReport(engine, 0, false, "del stat table can not be loaded. ");
    EXPECT_FALSE(report.mayGoOn);
    EXPECT_NE(report.text.find("reason(s):\ndel stat table can not be loaded.\n\nYou must click"), std::string::npos)
        << report.text;
}

TEST_F(SortInputTest, PeriodicalsInputMatchesItsGoldenAndItsEdgeCases)
{
    auto t = Thread();
    bool result = false;
    const Lines mirror = Write(*t, true, true, &result);
    EXPECT_TRUE(result);
    ExpectGolden(mirror, "close-periodicals.txt");

    const std::string poe = t->Keys.S("List.PostalSort.POE.ZIP");
    const Lines exceptions = Section(mirror, "[Exception Table]");
    EXPECT_EQ(exceptions.front(), "D" + poe + "  ");
    EXPECT_TRUE(std::any_of(exceptions.begin(), exceptions.end(), [](const std::string& l) { return l.size() == 8 && l[0] == 'D' && l[7] == 'B'; }));
    EXPECT_TRUE(std::any_of(exceptions.begin(), exceptions.end(), [](const std::string& l) { return l[0] == '3' && l.substr(4) == "    "; }));
    for (const std::string& line : exceptions) EXPECT_EQ(line.find("12A45"), std::string::npos);

    const Lines sackOrder = Section(mirror, "[Sack Order Table]");
    EXPECT_TRUE(Has(sackOrder, "OTHER 012 00000"));
    EXPECT_TRUE(Has(sackOrder, "FORGN 013 00000"));
    EXPECT_EQ(mirror[1].size() > 404, true);

    // PO boxes stand alone in the address line; the first sublist claims its routes.
    const Lines records = Section(mirror, "[ADDRESS RECORDS]");
    ASSERT_FALSE(records.empty());
    for (const std::string& record : records) {
        ASSERT_EQ(record.size(), 327u);
        if (record.compare(43, 6, "PO BOX") == 0) {
            EXPECT_EQ(record.substr(43, 45).find("APT"), std::string::npos) << record;
        }
    }
    for (const std::string& mark : Column("select REPORT_SORT from TBL_ADDRESS where CARRT = 'C001' and NP_STATUS_ID = 1 "
                                          "and NP_DELIVERED_BY_ID = 1 and STOP_FLAG <> 'T'"))
        EXPECT_EQ(mark.substr(0, 8), " 000001 ");
}

// Changes added out of order, over more than one batch, land each on its
// own subscriber; a subscriber not added keeps its row.
TEST_F(SortInputTest, GroupedUpdateGivesEverySubscriberItsOwnValue)
{
    Sql("update TBL_ADDRESS set REPORT_SORT = 'before'");
    const Lines ids = Column("select ADDRESS_ID from TBL_ADDRESS order by ADDRESS_ID desc");
    ASSERT_GT(ids.size(), 50u);
    TGroupedAddressUpdate marks(list.dbcList, list.ibtList, "REPORT_SORT = :VALUE");
    TGroupedAddressUpdate samples(list.dbcList, list.ibtList, "NP_STATUS_ID = 3, NP_PAY_TYPE_ID = 1");
    Lines expected;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const int id = std::stoi(ids[i]);
        if (i > 0) marks.Add(" 00000" + std::to_string(id % 7) + " 00" + std::to_string(id % 3) + " " + ids[i], id);
        if (id % 2) samples.Add("", id);
    }
    marks.Run();
    samples.Run();
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        const int n = std::stoi(*id);
        const std::string mark = *id == ids.front() ? "before" : " 00000" + std::to_string(n % 7) + " 00" + std::to_string(n % 3) + " " + *id;
        expected.push_back(*id + "|" + mark + "|" + (n % 2 ? "3|1" : "keep"));
    }
    EXPECT_EQ(Column("select ADDRESS_ID || '|' || REPORT_SORT || '|' || iif(mod(ADDRESS_ID, 2) = 1, NP_STATUS_ID || '|' || "
                     "NP_PAY_TYPE_ID, 'keep') from TBL_ADDRESS order by ADDRESS_ID"),
              expected);
}

// A grouped update ends with a checkpoint of the list's pages, which keeps
// nothing of the run: a second connection sees the rows as they were, the
// subscriber numbers go on where they were, and the run's rollback gives
// every row back.
TEST_F(SortInputTest, GroupedUpdateCheckpointKeepsTheChangesInTheRunsTransaction)
{
    const std::string marked = "select count(*) from TBL_ADDRESS where REPORT_SORT starting with 'run '";
    auto committed = [this](const std::string& select) {
        TVxFBDatabase other;
        other.DatabaseName = path;
        other.Connect();
        std::string value;
        {
            TVxFBTransaction tr(other, TVxFBTransaction::Mode::ReadOnly);
            TVxFBQuery q(other, tr);
            q.SetSQL(select);
            q.ExecQuery();
            value = q.Fields(0).AsString();
            q.Close();
            tr.Commit();
        }
        other.Disconnect();
        return value;
    };
    const std::string nextNumber = "select gen_id(GEN_TBL_ADDRESS_ID, 0) from RDB$DATABASE";
    const std::string numberBefore = committed(nextNumber);
    const Lines ids = Column("select ADDRESS_ID from TBL_ADDRESS");
    TGroupedAddressUpdate marks(list.dbcList, list.ibtList, "REPORT_SORT = :VALUE");
    for (const std::string& id : ids) marks.Add("run " + id, std::stoi(id));
    marks.Run();
    EXPECT_EQ(Column(marked), Lines {std::to_string(ids.size())});
    EXPECT_EQ(committed(marked), "0");
    EXPECT_EQ(committed(nextNumber), numberBefore);
    list.ibtList.Rollback();
    EXPECT_EQ(committed(marked), "0");
}

// A close holds the marks and in-county flags of its newspaper and shopper
// runs and writes them after the last: the runs write the same inputs, and
// the subscribers end as the runs would have left them one after the other.
// A shopper sublist that reads the marks or flags reads the newspaper run's.
TEST_F(SortInputTest, HeldValuesEndAsTheStepsWouldHaveWrittenThem)
{
    const struct {
        const char* name;
        const char* shopperCondition;  // of sublist 7; none: the fixture's
    } cases[] = {{"the fixture's sublists", nullptr},
                 {"a shopper sublist reading the marks", "REPORT_SORT starting with '' 000001''"},
                 {"a shopper sublist reading the in-county flags", "INCOUNTY_FLAG = ''T''"},
                 {"a shopper sublist reading the last-close copies", "LCI_NP_STATUS_ID = 7"}};
    const std::string rows = "select ADDRESS_ID || '|' || coalesce(REPORT_SORT, '<null>') || '|' || coalesce(INCOUNTY_FLAG, '<null>') "
                             "from TBL_ADDRESS order by ADDRESS_ID";
    // Stored marks and flags, some of which the runs keep.
    const std::string stored = "update TBL_ADDRESS set REPORT_SORT = iif(mod(ADDRESS_ID, 3) = 0, ' 000000 000 000', null), "
                               "INCOUNTY_FLAG = iif(mod(ADDRESS_ID, 4) = 0, 'T', null)";
    // The address close's last-close copies, written before the runs or held with their marks.
    const std::string copied = "select ADDRESS_ID from TBL_ADDRESS where mod(ADDRESS_ID, 2) = 0";
    const std::string lastClose = "select ADDRESS_ID || '|' || coalesce(LCI_NP_STATUS_ID, '<null>') from TBL_ADDRESS order by ADDRESS_ID";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto bothRuns = [&](THeldSubscriberValues* held, Lines* rowsBetween) {
            Sql(stored);
            if (held) {
                for (const std::string& id : Column(copied)) held->HoldAddressClose({"LCI_NP_STATUS_ID"}, std::stoi(id), {"7"});
            } else {
                Sql("update TBL_ADDRESS set LCI_NP_STATUS_ID = 7 where mod(ADDRESS_ID, 2) = 0");
            }
            if (c.shopperCondition)
                Sql(std::string("update TBL_SUBLIST set WHERE_CLAUSE = '") + c.shopperCondition + "' where SUBLIST_ID = 7");
            auto newspaper = Thread();
            newspaper->Keys.SetB("List.PostalSort.DetermineInCounty", true);
            newspaper->HeldValues = held;
            Lines mirrors = Write(*newspaper, true);
            if (rowsBetween) *rowsBetween = Column(rows);
            auto shopper = Thread();
            shopper->HeldValues = held;
            const Lines shopperMirror = Write(*shopper, false, false);
            mirrors.insert(mirrors.end(), shopperMirror.begin(), shopperMirror.end());
            if (held) held->Write(list.dbcList, list.ibtList);
            Lines after = Column(rows);
            const Lines copies = Column(lastClose);
            after.insert(after.end(), copies.begin(), copies.end());
            list.ibtList.Rollback();
            return std::pair {mirrors, after};
        };
        const auto [runByRun, rowsRunByRun] = bothRuns(nullptr, nullptr);
        Sql(stored);
        const Lines before = Column(rows);
        list.ibtList.Rollback();
        THeldSubscriberValues held;
        Lines between;
        const auto [heldRuns, rowsHeld] = bothRuns(&held, &between);
        if (!c.shopperCondition) {
            EXPECT_EQ(between, before) << "the newspaper run wrote its marks or flags";
        }
        EXPECT_TRUE(held.Empty());
        EXPECT_EQ(rowsHeld, rowsRunByRun);
        EXPECT_EQ(heldRuns, runByRun);
        // The runs changed marks and flags both.
        std::size_t marksChanged = 0, flagsChanged = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const std::size_t was = before[i].rfind('|'), is = rowsRunByRun[i].rfind('|');
            marksChanged += before[i].substr(0, was) != rowsRunByRun[i].substr(0, is);
            flagsChanged += before[i].substr(was) != rowsRunByRun[i].substr(is);
        }
        EXPECT_GT(marksChanged, 0u);
        EXPECT_GT(flagsChanged, 0u);
        if (c.shopperCondition) {
            EXPECT_TRUE(std::any_of(runByRun.begin(), runByRun.end(),
                                    [](const std::string& line) { return line.size() > 300 && line.compare(294, 6, "000007") == 0; }))
                << "no subscriber came to sublist 7 through what the earlier steps gave it";
        }
    }
}

TEST_F(SortInputTest, ShopperInputMatchesItsGolden)
{
    auto t = Thread();
    const Lines mirror = Write(*t, false, false);
    ExpectGolden(mirror, "close-shopper.txt");
    const Lines bundles = Section(mirror, "[Sample/Bundle Routes]");
    EXPECT_EQ(bundles.size(), 5u);  // the sixth bundle row is no bundle route
    EXPECT_EQ(Section(mirror, "[Postal Saturation Table]").size(), 6u);
    // Inactive-newspaper subscribers keep their own names on the shopper run.
    for (const std::string& record : Section(mirror, "[ADDRESS RECORDS]"))
        EXPECT_EQ(record.find("Current Resident"), std::string::npos);
}

TEST_F(SortInputTest, NamesOfNonSubscribersAndTheSampleRoutes)
{
    Sql("update TBL_ADDRESS set NP_STATUS_ID = 2, NP_DELIVERED_BY_ID = 1, ADDR1 = 'PO BOX 12', ADDR2 = 'APT 2' "
        "where ADDRESS_ID = (select min(ADDRESS_ID) from TBL_ADDRESS)");
    Sql("update TBL_SUBLIST set SAMPLING_FLAG = 'T' where SUBLIST_ID = 7");
    Sql("update TBL_SMART_SAMPLING set OVERRIDE = 0, DELSTATS_MAX = 345 where SMART_SAMPLING_ID = 1");
    auto t = Thread();
    t->Keys.SetI("List.PostalSort.Periodical.AddressSelectOption", 3);  // shopper subscribers too
    const Lines mirror = Write(*t, true);
    const Lines records = Section(mirror, "[ADDRESS RECORDS]");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().substr(7, 30), sortinput::Pad("Current Box Holder", 30));
    EXPECT_EQ(records.front().substr(43, 45), sortinput::Pad("PO BOX 12", 45));
    const Lines samples = Section(mirror, "[Sample/Bundle Routes]");
    ASSERT_FALSE(samples.empty());
    for (const std::string& line : samples) EXPECT_EQ(line.substr(11), "000007") << line;
    EXPECT_EQ(Section(mirror, "[Postal Saturation Table]").front().substr(11), "0345");
    // The sample routes become dummy records marked for sublist 7.
    EXPECT_EQ(records.back().substr(0, 6), "000000");
    EXPECT_EQ(records.back().substr(294, 6), "000007");
}

TEST_F(SortInputTest, TrayCountOfMarketingLetters)
{
    auto t = Thread();
    t->Keys.SetI("List.PostalSort.Standard.SortType", 2);
    t->SingleCopyWeight = 200;
    const Lines mirror = Write(*t, false, false);
    ASSERT_GT(mirror.size(), 1u);
    EXPECT_EQ(mirror[1].substr(29, 6), "000000");
    EXPECT_EQ(mirror[1].substr(36, 5), "00200");
    EXPECT_EQ(mirror[1].substr(42, 5), "00097");
    EXPECT_EQ(mirror[1].substr(12, 1), "L");
}

TEST_F(SortInputTest, RefusedSublistConditionFailsTheRunNamingTheSublist)
{
    Sql("update TBL_SUBLIST set WHERE_CLAUSE = 'CARRT = ''C001''; delete from TBL_ADDRESS' where SUBLIST_ID = 5");
    auto t = Thread();
    try {
        Write(*t, true);
        FAIL() << "the condition was run";
    } catch (const EVxSublistRefused& e) {
        EXPECT_NE(std::string(e.what()).find("sublist 5 \"Box Holders\""), std::string::npos) << e.what();
    }
    EXPECT_FALSE(Column("select count(*) from TBL_ADDRESS").front() == "0");
}

TEST_F(SortInputTest, InsertCombinationsAndTheirWeights)
{
    Sql("delete from TBL_INSERT_ROUTE");
    Sql("delete from TBL_INSERT");
    Sql("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG) values (1, 'One', 0.0625, 'T', 'F')");
    Sql("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG) values (2, 'Two', 0.125, 'T', 'F')");
    Sql("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG) values (3, 'Heavy', 1.25, 'T', 'F')");
    Sql("insert into TBL_INSERT_ROUTE (INSERT_ROUTE_ID, ROUTE_CODE, INSERT_ID) values (1, '49001', 1)");
    Sql("insert into TBL_INSERT_ROUTE (INSERT_ROUTE_ID, ROUTE_CODE, CARRT, INSERT_ID) values (2, '49001', 'C001', 2)");
    Sql("insert into TBL_INSERT_ROUTE (INSERT_ROUTE_ID, ROUTE_CODE, CARRT, INSERT_ID) values (3, '49002', 'C001', 3)");
    inserts::AssignInsertsToRoutes(list.dbcList, list.ibtList, true, 0, false);
    const inserts::TInsertAssignment& a = inserts::InsertAssignment();
    ASSERT_EQ(a.routes.size(), 3u);
    EXPECT_EQ(a.routes[0].zip + "/" + a.routes[0].carrt + "/" + std::to_string(a.routes[0].combination), "49001//2");
    EXPECT_EQ(a.routes[1].zip + "/" + a.routes[1].carrt + "/" + std::to_string(a.routes[1].combination), "49001/C001/3");
    EXPECT_TRUE(a.weightsValid);
    EXPECT_DOUBLE_EQ(a.weights[3], 0.1875);
    EXPECT_DOUBLE_EQ(a.weights[4], 1.25);  // whole pounds are kept

    // More insert sets than three-digit codes can number: the run stops saying so.
    Sql("delete from TBL_INSERT_ROUTE");
    for (int i = 4; i <= 10; ++i)
        Sql("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG) values (" + std::to_string(i) + ", 'I', 0.1, 'T')");
    int row = 0;
    for (int r = 1; r <= 1000; ++r)
        for (int k = 0; k < 10; ++k)
            if ((r >> k) & 1)
                Sql("insert into TBL_INSERT_ROUTE (INSERT_ROUTE_ID, ROUTE_CODE, CARRT, INSERT_ID) values (" +
                    std::to_string(++row) + ", '" + std::to_string(10000 + r) + "', 'C001', " + std::to_string(k + 1) + ")");
    try {
        inserts::AssignInsertsToRoutes(list.dbcList, list.ibtList, true, 0, false);
        FAIL() << "1000 insert sets were numbered";
    } catch (const EVxInsertCombinations& e) {
        EXPECT_NE(std::string(e.what()).find("999"), std::string::npos);
    }
}

TEST_F(SortInputTest, RateDeliveryDaysOfAWeekday)
{
    Sql("update TBL_RATE set DAY_WED = 'F'");
    Sql("update TBL_RATE set DAY_WED = 'T' where RATE_ID = 1");
    inserts::LoadRateDeliveryDays(list.dbcList, list.ibtList, "Wed");
    EXPECT_TRUE(inserts::RateDeliveredOnDay(1));
    EXPECT_FALSE(inserts::RateDeliveredOnDay(0));
    EXPECT_FALSE(inserts::RateDeliveredOnDay(100));
    EXPECT_FALSE(inserts::RateDeliveredOnDay(5000));
}

// The sort runs on its thread with the list connection; a call of the main
// thread on that connection meanwhile raises instead of racing it.
TEST_F(SortInputTest, SortThreadOwnsTheConnectionWhileItSorts)
{
    auto t = Thread();
    t->DoPerSort.SetValue(true);
    t->PostalDataFolder = VX_PROGRAM_DIR;
    bool refused = false, asked = false;
    t->OnInformation = [&](const std::string&) {
        if (asked) return;
        asked = true;
        vxui::RunOnMainThreadAndWait([&] {
            try {
                Column("select count(*) from TBL_ADDRESS");
            } catch (const EVxConnectionOwner&) {
                refused = true;
            }
        });
    };
    Lines mirror;
    t->OnLineMirror = [&mirror](const Lines& lines) { mirror = lines; };
    if (!list.ibtList.InTransaction()) list.ibtList.StartTransaction();
    closeissue::RunPostalSortThread(*t, list.dbcList, "sort: ");
    EXPECT_TRUE(asked);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(t->Done.GetValue());
    EXPECT_FALSE(mirror.empty());
    EXPECT_GT(t->SortResult(), 0) << t->SortResultText();
    // Back on the main thread, the connection serves it again.
    EXPECT_NO_THROW(Column("select count(*) from TBL_ADDRESS"));
}

}  // namespace
