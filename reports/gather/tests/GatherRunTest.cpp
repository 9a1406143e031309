// Gathering runs on a real sample list: the dispatch on the first sort code,
// the subscriber, Aux and duplicate gatherers and the rows they leave, and
// the run's helpers (cancel, date texts, debug folder).
#include "reports/gather/families/RecordGatherers.h"
#include "reports/gather/keys/SortKeys.h"
#include "reports/gather/tests/GatherTestList.h"

#include "platform/ui/MessageBox.h"
#include "session/seams/VxStatusProgress.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace {

using gathertest::GatherListTest;

// The tests change rows through Exec, which works in the list's own transaction, ibtList. The base
// rolls that transaction back around each test if it is open, so uncommitted changes don't reach
// the next one.
class GatherRunTest : public GatherListTest {};

// Runs ten definitions through Gather and checks the result and record source of each. The sort
// code isn't the sole input: Af9 gives source 3 as report 0Z but 17 as 2J, and Tct_sort gives
// result 0 from the archive but 27 without it.
TEST_F(GatherRunTest, FirstSortCodeChoosesRecordSourceAndGatherer)
{
    struct TCase {
        const char* Sections;
        const char* Id;
        bool FromArchive;
        int Result, Source;
    };
    const TCase cases[] = {
        {"<Sort><Field Name=\"Af9\"/></Sort>", "0Z", false, 0, 3},
        {"<Sort><Field Name=\"Af9\"/><Field Name=\"Axf4\"/></Sort>", "0Z", false, 0, 4},
        {"<Sort><Field Name=\"Axfp6\"/></Sort>", "0Z", false, 0, 6},
        // Renewal notices with no subscriber in a notice window: nothing to print, never a silent success.
        {"<Sort><Field Name=\"Af9\"/></Sort>", "2J", false, 27, 17},
        {"<Sort><Field Name=\"Tct_sort\"/></Sort>", "0Z", true, 0, 22},
        {"<Sort><Field Name=\"Tct_sort\"/></Sort>", "0Z", false, 27, 22},
        {"<Sort><Field Name=\"Abc_counts\"/></Sort>", "0Z", false, 27, 0},
        {"<Sort><Field Name=\"Statistics_srt\"/></Sort>", "0Z", false, 0, 0},
        {"<Sort><Field Name=\"Gif1\"/></Sort>", "0Z", false, 0, 0},
        {"<Sort><Field Name=\"Csf2\"/></Sort>", "0Z", false, 0, 9},
    };
    std::vector<std::string> logged;
    // The hook holds a reference to the local logged, so it must be cleared before this test
    // returns.
    GatherLog = [&](const std::string& line) { logged.push_back(line); };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Sections) + " " + c.Id);
        Define(c.Sections, c.Id);
        // SetUp left "0Z" here; the catalog entry has to carry the same id as the definition just
        // compiled.
        entry_.AlphaReportID = c.Id;
        Exec("delete from TBL_SORT");
        // A marker row: a run from the archive must leave TBL_SORT as it was, which the check
        // after Gather proves by finding this row alone.
        Exec("insert into TBL_SORT (SORT_ID, SORT_KEY) values (999, 'left alone')");
        Exec("insert into TBL_PAYMENT (ADDRESS_ID, AMOUNT) values (1, 12.5)");
        const TRun run = Gather(c.FromArchive);
        EXPECT_EQ(run.Result, c.Result);
        EXPECT_EQ(run.Source, c.Source);
        if (c.FromArchive) {
            EXPECT_EQ(Column("select SORT_KEY from TBL_SORT"), std::vector<std::string> {"left alone"});
        }
        // Takes back the deletes, the inserts and whatever the run left uncommitted, so that
        // payments don't pile up from case to case.
        list_->ibtList.Rollback();
    }
    GatherLog = nullptr;
    // The totals run without its dialog said so.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("totals dialog"), std::string::npos);
}

// The sample list has 20 subscribers. Twenty rows with 20 distinct ids mean that none is missing
// and none comes twice.
TEST_F(GatherRunTest, SubscribersSortedByZipComeOnceEachInZipOrder)
{
    Define("<Sort><Field Name=\"Af9\"/></Sort>");
    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    const std::vector<std::string> zips = Gathered("ZIP");
    const std::vector<std::string> ids = Gathered("ADDRESS_ID");
    EXPECT_EQ(zips.size(), 20u);
    EXPECT_TRUE(std::is_sorted(zips.begin(), zips.end()));
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), 20u);
}

TEST_F(GatherRunTest, AddressLineSortKeysEverySubscriberFirst)
{
    // Both subscribers share a ZIP Code, so the address decides. By house number as text "12"
    // would precede "7"; by street APPLE precedes ELM, which puts subscriber 4 first.
    Exec("update TBL_ADDRESS set ADDR1 = '12 Elm St', ZIP = '02134' where ADDRESS_ID = 3");
    Exec("update TBL_ADDRESS set ADDR1 = '7 Apple Rd', ZIP = '02134' where ADDRESS_ID = 4");
    Define("<Sort><Field Name=\"Af53\"/><Field Name=\"Af5\"/></Sort>");
    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(Column("select count(*) from TBL_ADDRESS where REPORT_SORT is null"), std::vector<std::string> {"0"});
    const std::vector<std::string> keys = Gathered("REPORT_SORT");
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // The street decides before the house number.
    const std::vector<std::string> ids = Gathered("ADDRESS_ID");
    const auto at = [&](const char* id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    EXPECT_LT(at("4"), at("3"));
    // After the 5-digit ZIP Code the key has 75 characters: the street in capitals padded to 28 (6
    // + 22), the house number right-aligned in 10 (8 + 2), one blank, 5 blanks, and 31 blanks to
    // fill up.
    EXPECT_EQ(Column("select REPORT_SORT from TBL_ADDRESS where ADDRESS_ID = 3")[0],
              "02134" + std::string("ELM ST") + std::string(22, ' ') + std::string(8, ' ') + "12" + " " +
                  std::string(5, ' ') + std::string(75 - 28 - 10 - 1 - 5, ' '));
}

// Keyed by the 5-digit ZIP Code, the carrier route and its sequence (the
// mailing labels' order), the statement orders the rows by the key itself:
// they come in key order, and no subscriber is written.
TEST_F(GatherRunTest, SubscribersKeyedByZipAndRouteComeInKeyOrderUnwritten)
{
    // The sequence runs against the ids, from 39 for subscriber 1 down to 20 for subscriber 20, so
    // rows returned in id order would fail. 'kept' marks every row to show later that REPORT_SORT
    // wasn't written.
    Exec("update TBL_ADDRESS set REPORT_SORT = 'kept', CARRT = 'C002', CARRT_SEQ = 40 - ADDRESS_ID");
    // Subscribers 3 and 9 share the five digits 02134 with 4 and 7 but have no route or sequence,
    // so the order of null values is tested against the key too.
    Exec("update TBL_ADDRESS set ZIP = '02134-0001', CARRT = null, CARRT_SEQ = null where ADDRESS_ID in (3, 9)");
    Exec("update TBL_ADDRESS set ZIP = '02134', CARRT = 'C001' where ADDRESS_ID in (4, 7)");
    Define("<Sort><Field Name=\"Af53\"/><Field Name=\"Af11\"/><Field Name=\"Af12\"/></Sort>");
    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    std::vector<std::string> keys;
    TVxFBQuery& rows = list_->Query("ibq_RFile1");
    TSortCodes codes {};
    codes[0] = FindReportSymbolCode("Af53"), codes[1] = FindReportSymbolCode("Af11"), codes[2] = FindReportSymbolCode("Af12");
    // The key is rebuilt from each returned row with BuildSortKey and the same three codes as in
    // the definition. The order made by the SQL statement must agree with the order of these keys.
    for (rows.ExecQuery(); !rows.Eof(); rows.Next())
        keys.push_back(BuildSortKey(rows, codes, '0', "From TBL_ADDRESS "));
    rows.Close();
    EXPECT_EQ(keys.size(), 20u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(Column("select count(*) from TBL_ADDRESS where REPORT_SORT = 'kept'"), std::vector<std::string> {"20"});
}

TEST_F(GatherRunTest, UserSelectOfBostonGathersBostonRowsOnly)
{
    Exec("update TBL_ADDRESS set CITY = 'Boston' where ADDRESS_ID in (2, 5)");
    Define("<Sort><Field Name=\"Af9\"/></Sort>");
    // Af7 = {Boston} End, as the sort and select dialog writes it.
    std::string items;
    // Appends a symbol code as two bytes, the low one first.
    const auto code = [&](TSymbolCode c) { items += char(c & 0xFF), items += char(c >> 8); };
    code(FindReportSymbolCode("Af7"));
    code(FindReportSymbolCode("="));
    code(kCodeBrace);
    // The length of the text that follows, braces included: "{Boston}" has 8 characters.
    items += char(8);
    items += "{Boston}";
    code(FindReportSymbolCode("End"));
    // Must come after Define, which compiles the definition into the same ReportImage.
    WriteUserSelectItems(ReportImage, items);
    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    std::vector<std::string> ids = Gathered("ADDRESS_ID");
    // The rows come in ZIP order, which this test doesn't care about, so the ids are sorted before
    // the comparison.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string> {"2", "5"}));
}

TEST_F(GatherRunTest, AnswerWithQuotesFindsItsSubscriberAndInjectionFindsNone)
{
    // The doubled quote is SQL's way to write one; the stored name is O'Brien, the same text as
    // the answer given below.
    Exec("update TBL_ADDRESS set NAME_LAST = 'O''Brien' where ADDRESS_ID = 7");
    const std::string sections =
        "<Questions><Question Number=\"1\" QuestionString=\"Last name\" AnswerType=\"String\" LengthOfAnswer=\"30\" "
        "DefaultAnswer=\"\"/></Questions><Sort><Field Name=\"Af61\"/></Sort>"
        "<Select><Item Field1=\"Af61\" Condition=\"=\" Field2=\"Rmfq1\" Continuation=\"End\"/></Select>";
    Define(sections);
    StoreDefaultAnswer(1, "O'Brien");
    TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(Gathered("ADDRESS_ID"), std::vector<std::string> {"7"});

    Define(sections);
    // Pasted between quotes into the statement, this text would make the condition true for every
    // row. Result 27, nothing to print, shows that it was compared as one last name.
    StoreDefaultAnswer(1, "x' or 'a'='a");
    run = Gather();
    EXPECT_EQ(run.Result, 27);
}

TEST_F(GatherRunTest, AuxReportKeysAlternateAddressesThenPayments)
{
    // All 20 subscribers become alternate addresses, and the loop adds 10 more with ZIP Codes
    // 01000 to 01009, which makes 30.
    Exec("update TBL_ADDRESS set ALT_RECORD = 'T', BILL_CITY = null");
    for (int i = 0; i < 10; ++i)
        Exec("insert into TBL_ADDRESS (NAME_LAST, ZIP, ALT_RECORD) values ('Extra', '0" + std::to_string(1000 + i) +
             "', 'T')");
    Exec("delete from TBL_PAYMENT");
    Exec("delete from TBL_MEMO");
    // Sixty payments go round the 20 subscribers, three to each.
    for (int i = 0; i < 60; ++i)
        Exec("insert into TBL_PAYMENT (ADDRESS_ID, AMOUNT) values (" + std::to_string(1 + i % 20) + ", " +
             std::to_string(i) + ".25)");
    Define("<Sort><Field Name=\"Af9\"/><Field Name=\"Axf4\"/></Sort>");
    std::vector<std::string> lines;
    MakeGatherProgress = [&]() -> std::unique_ptr<IVxStatusProgress> {
        auto p = std::make_unique<TVxPlainProgress>();
        TVxPlainProgress* raw = p.get();
        // The run owns the progress object, so its lines are copied out at each callback and can
        // still be read after the run. The hook refers to the local lines and is cleared right
        // after Gather.
        p->OnProcessMessages = [raw, &lines](TVxPlainProgress&) { lines = raw->Lines(); };
        return p;
    };
    const TRun run = Gather();
    MakeGatherProgress = nullptr;
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 4);
    std::vector<std::string> ids = Column("select SORT_ID from TBL_SORT order by SORT_ID");
    ASSERT_EQ(ids.size(), 90u);
    EXPECT_EQ(ids.front(), "1");
    EXPECT_EQ(ids.back(), "90");
    // The 30 alternate addresses hold SORT_ID 1 to 30, which leaves 31 to 90 for the 60 payments.
    EXPECT_EQ(Column("select count(*) from TBL_SORT where RECORD_TYPE = 1 and SORT_ID <= 30"),
              std::vector<std::string> {"30"});
    EXPECT_EQ(Column("select count(*) from TBL_SORT where RECORD_TYPE = 2 and PAYMENT_REC_ID is not null"),
              std::vector<std::string> {"60"});
    EXPECT_EQ(Gathered("SORT_ID").size(), 90u);
    // The database keys each family in one statement: a progress line
    // after each, with the running count.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "AuxAddress Key 30"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "AuxPayment Key 90"), lines.end());
}

TEST_F(GatherRunTest, AuxPaymentsOfOneKeyComeInTheirOwnOrderAndRowsAreNumberedInKeyOrder)
{
    Exec("update TBL_ADDRESS set ALT_RECORD = 'F', BILL_CITY = null");
    // These ZIP Codes put the subscribers in the order 2, 3, 1, which differs from both the id
    // order and the order of the payments.
    Exec("update TBL_ADDRESS set ZIP = '30000' where ADDRESS_ID = 1");
    Exec("update TBL_ADDRESS set ZIP = '10000' where ADDRESS_ID = 2");
    Exec("update TBL_ADDRESS set ZIP = '20000' where ADDRESS_ID = 3");
    Exec("delete from TBL_PAYMENT");
    Exec("delete from TBL_MEMO");
    // Payments made in turn to the three, so that each one's lie apart.
    for (int i = 0; i < 9; ++i)
        Exec("insert into TBL_PAYMENT (ADDRESS_ID, AMOUNT) values (" + std::to_string(1 + i % 3) + ", " +
             std::to_string(i) + ")");
    Define("<Sort><Field Name=\"Af9\"/><Field Name=\"Axf4\"/></Sort>");
    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    // Builds the expected order from the table: subscribers by ZIP Code, and the three payments of
    // each by PAYMENT_ID. Subscriber 2, for instance, has the second, fifth and eighth payment
    // inserted.
    std::vector<std::string> expected;
    for (const char* subscriber : {"2", "3", "1"})
        for (const std::string& payment :
             Column(std::string("select PAYMENT_ID from TBL_PAYMENT where ADDRESS_ID = ") + subscriber +
                    " order by PAYMENT_ID"))
            expected.push_back(payment);
    EXPECT_EQ(Gathered("PAYMENT_REC_ID"), expected);
    EXPECT_EQ(Gathered("SORT_ID"), (std::vector<std::string> {"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

TEST_F(GatherRunTest, AuxPaymentsAndMemosTogetherReturnTheirRows)
{
    Exec("update TBL_ADDRESS set ALT_RECORD = 'F', BILL_CITY = null");
    Exec("delete from TBL_PAYMENT");
    Exec("delete from TBL_MEMO");
    // One payment and one memo, for different subscribers, so the two rows expected at the end are
    // one of each kind.
    Exec("insert into TBL_PAYMENT (ADDRESS_ID, AMOUNT) values (1, 5)");
    Exec("insert into TBL_MEMO (ADDRESS_ID, LINE1) values (2, 'called')");
    // A selection without a record-type item wants all four kinds.
    Define("<Sort><Field Name=\"Af9\"/><Field Name=\"Axf4\"/></Sort>"
           "<Select><Item Field1=\"Af8\" Condition=\"&lt;&gt;\" Field2=\"{ZZ}\" Continuation=\"End\"/></Select>");
    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(Gathered("SORT_ID").size(), 2u);
}

TEST_F(GatherRunTest, ThreeEqualLinesGiveOneUnmarkedAndTwoMarkedRows)
{
    Exec("update TBL_ADDRESS set ADDR2 = null");
    // Gives every subscriber a line and ZIP Code of its own, so that only the rows set below can
    // match.
    Exec("update TBL_ADDRESS set ADDR1 = 'Line ' || ADDRESS_ID, ZIP = '9' || ADDRESS_ID");
    Exec("update TBL_ADDRESS set ADDR1 = '5 Same Road', ZIP = '12345' where ADDRESS_ID in (3, 4)");
    // Subscriber 5 still matches 3 and 4, as only the first five digits of the ZIP Code count.
    // Subscriber 6 has the same street under another ZIP Code and stays out.
    Exec("update TBL_ADDRESS set ADDR1 = '5 Same Road', ZIP = '12345-6789' where ADDRESS_ID = 5");
    Exec("update TBL_ADDRESS set ADDR1 = '5 Same Road', ZIP = '54321' where ADDRESS_ID = 6");
    Define("<Sort><Field Name=\"Duplicate_sort\"/></Sort>");
    const TRun run = Gather();
    ASSERT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 18);
    const std::vector<std::string> keys = Gathered("SORT_KEY");
    ASSERT_EQ(keys.size(), 3u);
    // The ZIP Code and the address padded to 30 characters (11 + 19). Five more follow: a blank or
    // the mark x, then the number 1 right-aligned in four. A blank sorts before x, so the unmarked
    // row leads.
    const std::string line = "12345" + std::string("5 Same Road") + std::string(19, ' ');
    EXPECT_EQ(keys[0], line + "    1");
    EXPECT_EQ(keys[1], line + "x   1");
    EXPECT_EQ(keys[2], line + "x   1");
    std::vector<std::string> subscribers = Gathered("AGENT_REC_ID");
    std::sort(subscribers.begin(), subscribers.end());
    EXPECT_EQ(subscribers, (std::vector<std::string> {"3", "4", "5"}));
    // The other 17 of the 20 subscribers keep rows with AGENT_REC_ID 0 in TBL_SORT, and the
    // gathered rows don't include them.
    EXPECT_EQ(Column("select count(*) from TBL_SORT where AGENT_REC_ID = 0"), std::vector<std::string> {"17"});
}

// Calls CheckGatherCancel directly, without a gathering run, once for each answer: Yes gives
// result 26 and stops, No gives 0 and goes on.
TEST_F(GatherRunTest, CancelAskedAtTheNextRecord)
{
    for (const auto& [answer, expected, goesOn] : {std::tuple {vxui::mrYes, 26, false}, {vxui::mrNo, 0, true}}) {
        int asked = 0;
        vxui::ScopedMessageBoxAnswer box([&](const vxui::MessageBoxRequest& request) {
            EXPECT_EQ(request.text, "Cancel sorting and printing all reports?");
            ++asked;
            return static_cast<int>(answer);
        });
        TVxPlainProgress progress;
        GatherRun.Progress = &progress;
        // Neither answer yields 9, so the 0 expected after No must have been written by the call.
        std::uint8_t result = 9;
        EXPECT_TRUE(CheckGatherCancel(result));  // nothing requested: no question
        RequestGatherCancel();
        EXPECT_EQ(CheckGatherCancel(result), goesOn);
        EXPECT_EQ(result, expected);
        // Answering uses up the request, whichever the answer, so a later check won't ask again
        // until a new request is made.
        EXPECT_FALSE(GatherRun.CancelRequested);
        EXPECT_EQ(asked, 1);
        if (!goesOn) {
            EXPECT_EQ(progress.GetTask(), "Cancelling report(s)...");
        }
        // GatherRun outlives this pass of the loop while progress doesn't, so the pointer must not
        // stay behind.
        GatherRun.Progress = nullptr;
    }
}

TEST(GatherHelpersTest, PadDateTextAndDebugFolder)
{
    // A month or day of one digit gains a leading zero and the separator is kept, whether slash or
    // dot. Texts already at full width, including those with the year first, come back unchanged.
    const std::pair<const char*, const char*> dates[] = {
        {"2024-01-05", "2024-01-05"}, {"1/5/2024", "01/05/2024"}, {"01/5/2024", "01/05/2024"},
        {"12/5/2024", "12/05/2024"}, {"1.15.2024", "01.15.2024"}, {"10/15/2024", "10/15/2024"}};
    for (const auto& [text, padded] : dates)
        EXPECT_EQ(PadDateText(text), padded) << text;
    // The doubled backslash inside the path shrinks to one, and a forward slash is appended even
    // to a path written with backslashes.
    EXPECT_EQ(DebugFolderOf("C:\\Temp\\\\VextorialRoriravidev"), "C:\\Temp\\VextorialRoriravidev/");
    EXPECT_EQ(DebugFolderOf("/tmp/VextorialRoriravidev"), "/tmp/VextorialRoriravidev/");
}

}  // namespace
