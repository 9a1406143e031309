// The carrier statistics, income, insert, bundle route, district and message
// conversions: their field rules, the rows they leave in a new list, and the
// records they skip and go on after.
#include "import/tests/ImportFixture.h"

#include "import/converters/DataFileRules.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "session/tests/NewTestList.h"

namespace importtest {
namespace {

namespace fs = std::filesystem;

// The line a status dialog shows before any step adds one.
constexpr const char* kIdleLine = "Working, please wait.";

TEST(DataFileRules, DropCodesTakeTheNewKindLetters)
{
    struct TCase {
        const char* stored;
        const char* code;
        TDropCode::Kind kind;
        int number;
    } cases[] = {
        {"A012", "D012", TDropCode::Kind::Agent, 12}, {"D0O7", "H0O7", TDropCode::Kind::Route, 7},
        {"R105", "R105", TDropCode::Kind::Rack, 105}, {"X999", "X999", TDropCode::Kind::Other, 0},
        {"DlZ3", "HlZ3", TDropCode::Kind::Route, 123},
    };
    for (const TCase& c : cases) {
        const TDropCode drop = ConvertDropCode(c.stored);
        EXPECT_EQ(drop.code, c.code) << c.stored;
        EXPECT_EQ(drop.kind, c.kind) << c.stored;
        EXPECT_EQ(drop.number, c.number) << c.stored;
    }
}

TEST(DataFileRules, InsertWeights)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1.25 oz", 1.25}, {"1.2.5", std::nullopt}, {"oz", std::nullopt}, {".", std::nullopt},
        {"0", std::nullopt}, {".5", 0.5},           {"12", 12.0},
    };
    for (const auto& [text, weight] : cases) EXPECT_EQ(InsertWeight(text), weight) << text;
}

TEST(DataFileRules, RenewalNoticeFromTheLastRenewalLineWithText)
{
    const std::pair<int, TRenewalNotice> cases[] = {
        {0, {1, false}}, {5, {1, false}}, {11, {2, false}}, {20, {2, false}}, {21, {2, true}}, {31, {2, true}},
        {60, {2, true}},
    };
    for (const auto& [line, notice] : cases) {
        std::vector<std::string> lines(60, "   ");
        if (line > 0) lines[static_cast<std::size_t>(line - 1)] = "Renew now";
        const TRenewalNotice got = RenewalNoticeOf(lines);
        EXPECT_EQ(got.count, notice.count) << line;
        EXPECT_EQ(got.expirationNotice, notice.expirationNotice) << line;
    }
}

class DataFilesImport : public ImportFixture {
protected:
    std::vector<std::string> logLines;

    // Runs one converter of list "AA" on a new list made from the template
    // and keeps the log's lines and the status lines.
    void Convert(void (TQP2Import::*convert)(), const std::string& listFile)
    {
        ASSERT_EQ(sessiontest::NewTestList(list, listFile), listFile);
        list.OpenList(listFile);
        TVxPlainProgress status;
        import.BeginRun(qpFolder);
        import.State.ImportListCode = "AA";
        import.State.GeneralInfoRecord = TQP2RecordFile::ReadFirstRecord(DataFile("AA", "gifl"), qp2::kGeneralInfoSize);
        import.ImportStatusDialog = &status;
        import.ConversionLog.Create(dataDir + "/one_cnv.log");
        import.OpenImportDataModule();
        (import.*convert)();
        import.CloseImportDataModule(true);
        import.ImportStatusDialog = nullptr;
        import.ConversionLog.Close();
        statusLines = status.Lines();
        logLines = import.ConversionLog.ReadLines();
    }

    void WriteRecords(const std::string& path, const std::vector<TQP2Record>& records)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const TQP2Record& r : records) out << r;
    }

    std::size_t LogCount(const std::string& prefix) const
    {
        return static_cast<std::size_t>(std::count_if(logLines.begin(), logLines.end(), [&](const std::string& l) {
            return l.rfind(prefix, 0) == 0;
        }));
    }
};

TEST_F(DataFilesImport, TheRowsOfTheGeneratedList)
{
    Run({"AA"});
    const std::string file = dataDir + "/Daily Herald.zcl";
    ASSERT_TRUE(fs::exists(file));

    // Statistics: only 2 January 2000 of rack 1; contractor 0 with no carrier
    // and no date 1; contractor 999 and route 995 although no such carriers.
    EXPECT_EQ(Rows(file, "select RACK_ID, CLOSE_ISSUE_DATE, NP_DRAW, NP_RETURNS, NP_UNIT_COST, NP_CHARGE, NP_PAYMENT, "
                         "NP_SHORTFALL, NP_PILFERAGE from TBL_RACK_STATS"),
              std::vector<std::string>{"1|01/02/2000|10|2|0.3500|2.8000|3.0000|-0.2000|1"});
    EXPECT_EQ(Rows(file, "select AGENT_ID, NP_DRAW, NP_RETURNS, UNIT_COST, TOTAL_CHARGE, BALANCE, SHOPPER_DRAW "
                         "from TBL_AGENT_STATS"),
              std::vector<std::string>{"1|20|3|0.3500|5.9500|2.9500|1"});
    EXPECT_EQ(Rows(file, "select CONTRACTOR_ID, CLOSE_DATE, DESCRIPTION_CODE, DESCRIPTION, AMOUNT, UNKNOWN_DATE "
                         "from TBL_CONTRACTOR_STATS order by CONTRACTOR_STATS_ID"),
              (std::vector<std::string>{"null|06/01/2023|5|Fuel allowance|12.5000|null",
                                        "1|06/01/2023|5|Fuel allowance|12.5000|06/15/2023",
                                        "999|06/01/2023|5|Fuel allowance|12.5000|null"}));
    EXPECT_EQ(Rows(file, "select DELIVERY_ROUTE_ID, NP_EXTRAS, NP_CARRIER_COLLECT, NP_CHARGE, NP_CREDIT, "
                         "SHOPPER_CREDIT, CONTRACTOR_ID from TBL_DELIVERY_ROUTE_STATS order by DELIVERY_ROUTE_ID"),
              (std::vector<std::string>{"1|4|110|27.5000|1.2500|0.8000|1", "995|4|110|27.5000|1.2500|0.8000|1"}));

    // Income: the first of the month, four decimals; the month-13 record is
    // skipped and the made-up subscribers after it are converted.
    EXPECT_EQ(Rows(file, "select ADDRESS_ID, TRANSACTION_DATE, UNEARNED, EARNED, NOTES, FROM_OLD_REC "
                         "from TBL_INCOME_TRANSACTION where ADDRESS_ID < 8 order by INCOME_TRANSACTION_ID"),
              (std::vector<std::string>{"1|01/01/2000|2.0000|4.2500|Monthly|F", "1|03/01/2004|12.3457|4.2500|March|T"}));
    EXPECT_EQ(Rows(file, "select count(*) from TBL_INCOME_TRANSACTION where ADDRESS_ID >= 8"),
              std::vector<std::string>{"13"});

    // Inserts: the first route empty or a damaged name leaves the insert out.
    EXPECT_EQ(Rows(file, "select NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG, (select count(*) from "
                         "TBL_INSERT_ROUTE r where r.INSERT_ID = i.INSERT_ID) from TBL_INSERT i order by INSERT_ID"),
              (std::vector<std::string>{"Sunday Flyer|1.25|T|T|2", "Coupons|null|F|F|1", "Every Route|null|T|T|234"}));

    // Bundle routes 1, 2, 1, 2: two sets of two routes; the drops' new letters and numbers.
    EXPECT_EQ(Rows(file, "select list(BDR_SET_ID) from (select BDR_SET_ID from TBL_BDR_SET order by 1)"),
              std::vector<std::string>{"1,2"});
    EXPECT_EQ(Rows(file, "select BDR_SET_ID, BDR_ROUTE_NO, DRIVER_NAME from TBL_BDR_ROUTE "
                         "where DRIVER_NAME <> 'Default Route' order by BDR_ROUTE_ID"),
              (std::vector<std::string>{"1|1|Al Driver", "1|2|Bea Driver", "2|1|Cy Driver", "2|2|Dee Driver"}));
    EXPECT_EQ(Rows(file, "select d.BDR_ORDER, d.DRA_CODE, d.BDR_AGENT_ID, d.BDR_DELIVERY_ROUTE_ID, d.BDR_RACK_ID "
                         "from TBL_BDR_DROP d join TBL_BDR_ROUTE r on r.BDR_ROUTE_ID = d.BDR_ROUTE_ID "
                         "where r.DRIVER_NAME = 'Al Driver' order by d.BDR_ORDER"),
              (std::vector<std::string>{"100|D012|12|null|null", "200|H0O7|null|7|null", "300|R105|null|null|105",
                                        "500|R001|null|null|1"}));

    // Districts: the refused duplicate member is logged, not written.
    EXPECT_EQ(Rows(file, "select SD_ROUTE_ID, DISTRICT_NAME, (select list(DRA_CODE) from (select DRA_CODE from "
                         "TBL_SD_DROP m where m.SD_ROUTE_ID = d.SD_ROUTE_ID order by SD_ORDER)) "
                         "from TBL_SD_ROUTE d order by SD_ROUTE_ID"),
              (std::vector<std::string>{"1|North Side|D001,H001,R001", "3|East|X999,H0O2"}));

    // Messages: 18 rows of ten lines; text in renewal message 4.
    EXPECT_EQ(Rows(file, "select count(*), count(distinct MSG_TYPE_ID || '-' || MSG_NO) from TBL_MSG"),
              std::vector<std::string>{"18|18"});
    EXPECT_EQ(Rows(file, "select MSG from TBL_MSG where MSG_TYPE_ID = 1 and MSG_NO = 1"),
              std::vector<std::string>{"Your subscription is about to expire.\r\nPlease renew today.\r\n\r\n\r\n"
                                       "\r\n\r\n\r\n\r\n\r\n"});
    EXPECT_EQ(import.State.RenewalNoticeCount, 2);
    EXPECT_TRUE(import.State.ExpirationNoticeSwitch);
}

TEST_F(DataFilesImport, ARecordThatCannotBeDatedIsSkippedAndTheFileGoesOn)
{
    auto income = [](int address, std::int32_t date) {
        TQP2Record r(qp2::kIncomeTranSize, '\0');
        PutInt32(r, 4, address);
        PutInt32(r, 8, date);
        PutDouble(r, 12, 1.5);
        return r;
    };
    WriteRecords(DataFile("AA", "ictr"), {TQP2Record(qp2::kIncomeTranSize, '\0'), income(1, PackQP2Date(2004, 0, 3)),
                                          income(1, PackQP2Date(2004, 13, 10)), income(1, PackQP2Date(2004, 2, 3)),
                                          income(900, PackQP2Date(2004, 2, 3)), income(-4, PackQP2Date(2004, 2, 3))});
    import.State.AddressMap.Reset(100);
    import.State.AddressMap.Mark(1);
    Convert(&TQP2Import::ConvertIncomeTransactions, dataDir + "/Income.zcl");
    EXPECT_EQ(logLines, (std::vector<std::string>{
                            "Address No: 1    Income File Date Error: 0/3/2004",
                            "Address No: 1    Income File Date Error: 13/10/2004",
                            "Adress no: 900    This record dropped because there is no master address record: ",
                            "Adress no: -4    This record dropped because there is no master address record: ",
                            "Income tran records: 1"}));
    EXPECT_EQ(import.SkippedRecords(), 2);
    EXPECT_EQ(Rows(dataDir + "/Income.zcl", "select ADDRESS_ID, TRANSACTION_DATE from TBL_INCOME_TRANSACTION"),
              std::vector<std::string>{"1|02/01/2004"});
}

TEST_F(DataFilesImport, EmptyFilesAndFilesOfOnlyTheFirstRecord)
{
    // Only the first record: the count lines with 0; no record at all: the
    // income's own line, the statistics nothing.
    WriteRecords(DataFile("AA", "ictr"), {TQP2Record(qp2::kIncomeTranSize, '\0')});
    Convert(&TQP2Import::ConvertIncomeTransactions, dataDir + "/A.zcl");
    EXPECT_EQ(logLines, std::vector<std::string>{"Income tran records: 0"});
    list.CloseList();

    WriteRecords(DataFile("AA", "ictr"), {});
    Convert(&TQP2Import::ConvertIncomeTransactions, dataDir + "/B.zcl");
    EXPECT_EQ(logLines, std::vector<std::string>{"No Income tran file."});
    list.CloseList();

    WriteRecords(DataFile("AA", "tcdr"), {TQP2Record(qp2::kCarrierStatsSize, '\0')});
    Convert(&TQP2Import::ConvertCarrierStatistics, dataDir + "/C.zcl");
    EXPECT_EQ(logLines, (std::vector<std::string>{"Agent stat counts: 0    Rack stst counts: 0    Contractor stst "
                                                  "counts: 0    Delivery Route stat counts: 0",
                                                  ""}));
    list.CloseList();

    WriteRecords(DataFile("AA", "tcdr"), {});
    Convert(&TQP2Import::ConvertCarrierStatistics, dataDir + "/D.zcl");
    EXPECT_TRUE(logLines.empty());
    list.CloseList();

    // A list without income keeps no income: no status line, no log line.
    TQP2Record off(1, '\0');
    {
        std::fstream f(DataFile("AA", "gifl"), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(qp2::kIncomeSwitchOffset));
        f.write(off.data(), 1);
    }
    Convert(&TQP2Import::ConvertIncomeTransactions, dataDir + "/E.zcl");
    EXPECT_TRUE(logLines.empty());
    EXPECT_EQ(statusLines, std::vector<std::string>{kIdleLine});
    list.CloseList();

    // Missing files of the other steps: the progress line and no log line.
    for (const char* kind : {"isrt", "rout", "dist", "mssg"}) fs::remove(DataFile("AA", kind));
    const std::pair<void (TQP2Import::*)(), const char*> steps[] = {
        {&TQP2Import::ConvertInserts, "Doing Insert File"},
        {&TQP2Import::ConvertBundleRoutes, "Doing Bundle Route File"},
        {&TQP2Import::ConvertDistrictStats, "Doing District Stat File"},
        {&TQP2Import::ConvertMessages, "Doing Message File"},
    };
    for (const auto& [convert, progress] : steps) {
        Convert(convert, dataDir + "/F.zcl");
        EXPECT_TRUE(logLines.empty());
        EXPECT_EQ(statusLines, (std::vector<std::string>{kIdleLine, progress}));
        list.CloseList();
    }
}

TEST_F(DataFilesImport, MessagesAreUpdatedNotDuplicatedAndBlankMessagesStillMakeRows)
{
    WriteRecords(DataFile("AA", "mssg"), {TQP2Record(qp2::kMessageSize, '\0')});
    const std::string file = dataDir + "/Messages.zcl";
    Convert(&TQP2Import::ConvertMessages, file);
    EXPECT_EQ(logLines, std::vector<std::string>{"Message records: 180"});
    EXPECT_EQ(import.State.RenewalNoticeCount, 1);
    EXPECT_FALSE(import.State.ExpirationNoticeSwitch);
    list.CloseList();

    // Again over the same list, with the generated texts.
    MakeQP2Folder({qpFolder, 20, 1});
    import.BeginRun(qpFolder);
    list.OpenList(file);
    TVxPlainProgress status;
    import.ImportStatusDialog = &status;
    import.State.ImportListCode = "AA";
    import.ConversionLog.Create(dataDir + "/again_cnv.log");
    import.OpenImportDataModule();
    import.ConvertMessages();
    import.CloseImportDataModule(true);
    import.ImportStatusDialog = nullptr;
    import.ConversionLog.Close();
    logLines = import.ConversionLog.ReadLines();
    EXPECT_EQ(LogCount("Renewal Messages have more then 3 messages"), 1u);
    EXPECT_EQ(LogCount("Gift Messages have more then 3 messages"), 1u);
    EXPECT_EQ(LogCount("New Messages"), 0u);
    EXPECT_EQ(Rows(file, "select count(*), min(MSG_ID), max(MSG_ID) from TBL_MSG"), std::vector<std::string>{"18|1|18"});
    EXPECT_EQ(Rows(file, "select MSG_NO, substring(MSG from 1 for 12) from TBL_MSG where MSG_TYPE_ID = 3 and "
                         "MSG_NO > 3 order by MSG_NO"),
              (std::vector<std::string>{"4|Gift message", "5|Gift message", "6|Gift message"}));
}

TEST_F(DataFilesImport, TheRenewalNoticeValuesAreThoseOfEachList)
{
    fs::remove(DataFile("AB", "mssg"));
    Run({"AA", "AB"});
    ASSERT_EQ(import.ImportResults.size(), 3u);
    EXPECT_EQ(import.State.RenewalNoticeCount, 0);
    EXPECT_FALSE(import.State.ExpirationNoticeSwitch);
    EXPECT_EQ(Rows(dataDir + "/Weekly Shopper.zcl", "select count(*) from TBL_MSG"), std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace importtest
