// The postage statement branches on a fixture close: the archived Postage
// Info completed and restored, and the qualification report, the statement
// and the Postage Info archived again for the close.
#include "reports/gather/prompts/TPdgWeights2c.h"
#include "reports/gather/prompts/TPdgWeights3c.h"
#include "reports/gather/prompts/WeightTexts.h"
#include "reports/gather/run/GatherState.h"
#include "reports/gather/statements/PostageStatementData.h"
#include "reports/gather/tests/GatherConfigTest.h"

#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/text/VxDateTime.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/tests/QtTestApp.h"
#include "presort/core/tests/SharedTables.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/values/ReportText.h"
#include "statements/VxPostageStatements.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QTimer>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace {

using gathertest::GatherConfigTest;
using namespace vxui;

std::string Source(const std::string& relative) { return std::string(VX_SOURCE_DIR) + "/" + relative; }

TVxLines FileLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return LinesOfText(text.str());
}

// Compares with a golden file of testdata/reports; a differing result is
// left beside the build for a look.
void ExpectGolden(const TVxLines& lines, const std::string& name)
{
    const TVxLines golden = FileLines(Source("testdata/reports/golden/" + name));
    if (lines != golden) {
        std::ofstream out(std::string(VX_PROGRAM_DIR) + "/../" + name + ".actual", std::ios::binary);
        for (const std::string& line : lines)
            out << line << "\n";
    }
    EXPECT_EQ(lines, golden) << name;
}

class PostageStatementTest : public GatherConfigTest {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        GatherConfigTest::SetUp();
        Exec("delete from TBL_POSTAL_REP_ARCHIVE");
        Exec("delete from TBL_INSERT_ROUTE");
        Exec("delete from TBL_INSERT");
        StatementPostalDataFolder = SharedTables::Path();
        MakePostageStatementWriter = [] {
            auto writer = std::make_shared<TVxPostageStatements>();
            writer->RateFileFolder = Source("testdata/statements/forms");
            return writer;
        };
        SetWorkingDate(true, EncodeDate(2026, 7, 20));
        ReportCatalog = std::make_unique<std::vector<std::unique_ptr<ReportCtrlFlds>>>();
        AddCatalogEntry("0K", "Periodicals Statement", "PER3541", "ZX", "PERINFO");
        AddCatalogEntry("0U", "Marketing Statement", "STD3602", "ZY", "STDINFO");
    }
    void TearDown() override
    {
        ReportCatalog.reset();
        MakePostageStatementWriter = nullptr;
        StatementPostalDataFolder.clear();
        SetWorkingDate(false, 0);
        GatherConfigTest::TearDown();
    }
    void AddCatalogEntry(const char* id, const char* name, const char* type, const char* infoId, const char* infoType)
    {
        auto entry = std::make_unique<ReportCtrlFlds>();
        entry->AlphaReportID = id;
        entry->Name = name;
        entry->ArchiveFileName = type;
        entry->CurrentReportID = infoId;
        entry->CurrentReportAFN = infoType;
        entry->FirstSubDivision = true;
        ReportCatalog->push_back(std::move(entry));
    }
    static TVxLines Stored(const std::string& type)
    {
        const auto data =
            Column("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where REPORT_TYPE = '" + type + "'");
        return data.empty() ? TVxLines {"(no row)"} : LinesOfText(data.front());
    }

    TRun RunStatement(const std::string& id, bool unattended)
    {
        entry_ = *(*ReportCatalog)[id == "0K" ? 0 : 1];
        Define(std::string("<Sort><Field Name=\"") + (id == "0K" ? "3541_rprt" : "3602_rprt") + "\"/></Sort>", id);
        TReportSort state;
        state.Silent = state.NoMessages = true;
        state.CloseDate = EncodeDate(2026, 7, 1);
        TRun run;
        GatherReportData(state, engine_, run.Result, run.Source, unattended);
        archiveId_ = state.ArchiveId;
        return run;
    }

    // Answers the weights prompts as they open: each step gets the dialog.
    static void AnswerPrompts(std::vector<std::function<void()>> steps)
    {
        auto* timer = new QTimer(qApp);
        auto pending = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
        QObject::connect(timer, &QTimer::timeout, [timer, pending] {
            if (!QApplication::activeModalWidget())
                return;
            if (pending->empty()) {
                timer->deleteLater();
                return;
            }
            const auto step = pending->front();
            pending->erase(pending->begin());
            step();
            if (pending->empty())
                timer->deleteLater();
        });
        timer->start(5);
    }

    int archiveId_ = 0;
};

TEST_F(PostageStatementTest, UnattendedPeriodicalsStatementRegeneratesTheClosesOutputs)
{
    SetKey("List.Reports.Form3541.Default.AdPercentage", std::string("12.50"));
    SetKey("List.Reports.Form3541.Default.PieceWeight", std::string("0.4500"));
    SetKey("List.Reports.Form3541.Default.RideAlongWeight", std::string("0.0000"));
    SetKey("List.Reports.Form3541.Default.MeetsDeflectionStandards", true);
    SetKey("List.Publication.Number", std::string("PUB-7788"));
    SetKey("List.Publication.Name", std::string("Weekly Herald"));
    SetKey("List.PostalSort.POE.CityState", std::string("Dover, DE"));
    SetKey("List.PostalSort.FillPostageStatementCompletely", std::string("True"));
    TVxLines close = FileLines(Source("testdata/reports/periodicals-close.stats"));
    close.push_back("MAILXML stale line of an earlier send");
    close.push_back("POSTAGEDUE     PieceCount:1,");
    const std::int64_t info = ArchiveRow("ZX", "PERINFO", close);
    ArchiveRow("23", "PERQUALRPRT", {"old qualification report"});

    const TRun run = RunStatement("0K", true);
    EXPECT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 38);
    EXPECT_EQ(archiveId_, info);

    TVxLines stats = Stored("PERINFO");
    ASSERT_GT(stats.size(), 2u);
    const std::string jobLine = stats.back();
    stats.pop_back();
    // One Job ID entry per list: list 7 alone in this close.
    EXPECT_EQ(jobLine.size(), 5u + 31u);
    EXPECT_EQ(jobLine.substr(0, 10), "JobID   7 ");
    for (const std::string& line : stats) {
        EXPECT_NE(Upper(line.substr(0, 7)), "MAILXML");
        EXPECT_NE(Upper(line.substr(0, 10)), "POSTAGEDUE");
        if (line[0] == '?' && line.substr(2, 6) != "999999") {
            // The engine writes the completed weight in its own form.
            EXPECT_DOUBLE_EQ(std::stod(line.substr(559, 6)), 0.45);
        }
    }
    ExpectGolden(stats, "periodicals-postage-info.txt");
    const TVxLines qualification = Stored("PERQUALRPRT");
    ASSERT_GT(qualification.size(), 10u) << (qualification.empty() ? "" : qualification[0]);
    ExpectGolden(qualification, "periodicals-qualification.txt");
    ExpectGolden(Stored("PER3541"), "periodicals-statement.txt");
    EXPECT_EQ(Column("select ALPHA_REPORT_ID || ' ' || REPORT_NAME from TBL_POSTAL_REP_ARCHIVE where "
                     "REPORT_TYPE = 'PER3541'"),
              std::vector<std::string> {"0K Periodicals Statement"});
    EXPECT_EQ(engine_.CurrentArchiveRowID,
              std::stoi(Column("select POSTAL_REP_ARCHIVE_ID from TBL_POSTAL_REP_ARCHIVE where REPORT_TYPE = 'PER3541'")[0]));
}

TEST_F(PostageStatementTest, UnattendedMarketingStatementCompletesTheInformationLine)
{
    SetKey("List.PostalSort.Standard.PermitNumber", std::string("PERMIT-55"));
    SetKey("List.PostalSort.Standard.PermitHolder.Line1", std::string("Shopper News"));
    SetKey("List.PostalSort.Standard.MoveUpdateMethod", 2);
    SetKey("List.Reports.Form3602.Default.PieceWeight", std::string("0.3000"));
    const std::string saved = ReportDebugFolder;
    ReportDebugFolder = folder_->Path() + "/";
    ArchiveRow("ZY", "STDINFO", FileLines(Source("testdata/reports/marketing-close.stats")));
    const TRun run = RunStatement("0U", true);
    ReportDebugFolder = saved;
    EXPECT_EQ(run.Result, 0);
    EXPECT_EQ(run.Source, 43);

    const TVxLines stats = Stored("STDINFO");
    ASSERT_FALSE(stats.empty());
    EXPECT_EQ(stats.back().substr(0, 5), "JobID");
    bool infoLine = false;
    for (const std::string& line : stats) {
        if (line[0] == '9') {
            infoLine = true;
            EXPECT_EQ(line.substr(8, 15), PadCut("PERMIT-55", 15));
            EXPECT_EQ(line.substr(86, 10), "07/15/2026");  // the stored mailing date
            EXPECT_EQ(line.substr(97, 35), PadCut("Shopper News", 35));
            EXPECT_EQ(line.substr(695, 20), "N Y N N N N N N N N ");
        }
        if (line[0] == '?' && line.substr(2, 6) != "999999") {
            EXPECT_DOUBLE_EQ(std::stod(line.substr(559, 6)), 0.3);
        }
    }
    EXPECT_TRUE(infoLine);
    EXPECT_GT(Stored("STD3602").size(), 10u);
    // The regeneration's trace holds the lines collected.
    EXPECT_EQ(FileLines(folder_->Path() + "/freeze.txt").size(), stats.size() - 1);
}

TEST_F(PostageStatementTest, PrintedOrMissingPostageInfoIsNotRegenerated)
{
    // No archive rows at all.
    EXPECT_EQ(RunStatement("0K", true).Result, 27);
    // Another close only.
    ArchiveRow("ZY", "STDINFO", {"0"});
    EXPECT_EQ(RunStatement("0K", true).Result, 27);
    // Printed already: nothing is written, the report goes on.
    ArchiveRow("ZX", "PERINFO", FileLines(Source("testdata/reports/periodicals-close.stats")), true);
    EXPECT_EQ(RunStatement("0K", true).Result, 0);
    EXPECT_EQ(Stored("PER3541"), TVxLines {"(no row)"});
    EXPECT_EQ(Stored("PERINFO"), FileLines(Source("testdata/reports/periodicals-close.stats")));
}

TEST_F(PostageStatementTest, ACancelledPeriodicalsPromptWritesNothing)
{
    const TVxLines close = FileLines(Source("testdata/reports/periodicals-close.stats"));
    ArchiveRow("ZX", "PERINFO", close);
    AnswerPrompts({[] { Weights2c().actCancel->trigger(); }});
    EXPECT_EQ(RunStatement("0K", false).Result, 27);
    EXPECT_EQ(Stored("PERINFO"), close);
    EXPECT_EQ(Stored("PER3541"), TVxLines {"(no row)"});
}

TEST_F(PostageStatementTest, MarketingMailWithInsertsAsksTheBaseWeightThenStopsOnTheSecondCancel)
{
    Exec("insert into TBL_INSERT (INSERT_ID, NAME, WEIGHT, NP_ACTIVE_FLAG, SHOPPER_ACTIVE_FLAG) values (1, 'Flyer', "
         "0.05, 'T', 'T')");
    Exec("insert into TBL_INSERT_ROUTE (INSERT_ROUTE_ID, ROUTE_CODE, CARRT, INSERT_ID) values (1, '10003', 'C001', 1)");
    const TVxLines close = FileLines(Source("testdata/reports/marketing-close.stats"));
    ArchiveRow("ZY", "STDINFO", close);
    std::vector<std::string> captions;
    AnswerPrompts({[&] {
                       captions.push_back(Weights3c().gbWeight->title().toStdString());
                       Weights3c().ed_weight->setText("0.2");
                       Weights3c().actOK->trigger();
                   },
                   [&] {
                       captions.push_back(Weights3c().gbWeight->title().toStdString());
                       captions.push_back(Weights3c().ed_weight->text().toStdString());
                       EXPECT_FALSE(Weights3c().ed_weight->isEnabled());
                       Weights3c().actCancel->trigger();
                   }});
    EXPECT_EQ(RunStatement("0U", false).Result, 27);
    ASSERT_EQ(captions.size(), 3u);
    // The base weight's prompt has no list number.
    EXPECT_EQ(captions[0], "List             for: 07/01/2026");
    // The base weight plus the insert combination's weight, fixed.
    EXPECT_EQ(captions[1], "List          1   for: 07/01/2026");
    EXPECT_EQ(captions[2], "0.2");
    EXPECT_EQ(Stored("STDINFO"), close);
    EXPECT_EQ(Stored("STD3602"), TVxLines {"(no row)"});
}

TEST_F(PostageStatementTest, MarketingMailOverOnePoundIsRefused)
{
    TVxLines close = FileLines(Source("testdata/reports/marketing-close.stats"));
    for (std::string& line : close)
        if (line[0] == '0')
            line[335] = 'Y';
    ArchiveRow("ZY", "STDINFO", close);
    std::vector<std::string> boxes;
    ScopedMessageBoxAnswer answer([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return mrOk;
    });
    entry_ = *(*ReportCatalog)[1];
    Define("<Sort><Field Name=\"3602_rprt\"/></Sort>", "0U");
    TReportSort state;
    state.CloseDate = EncodeDate(2026, 7, 1);
    TRun run;
    GatherReportData(state, engine_, run.Result, run.Source, true);
    EXPECT_EQ(run.Result, 27);
    EXPECT_EQ(boxes, std::vector<std::string> {"Weight was over 1.0 lbs.\r\n\r\nMarketing mail sort only allows 1 lb or "
                                               "less.\r\n\r\nReport CANCELED."});
    EXPECT_EQ(Stored("STDINFO"), close);
}

TEST(PostageStatementLines, WeightRecordRewritesAndPriceVersions)
{
    std::string record = "> ------      7      0 0.2500 N 0.0150 0.0000 0.0000 12.50     0     1 F 0000000007 F";
    record.resize(217, ' ');
    record += "T     0 N N";
    record.resize(269, ' ');
    const std::string periodical =
        RewriteFromPeriodicalAnswer(record, "00045 0.3000 0.0000 0.0000 0.0000 T F " + std::string(40, ' '));
    EXPECT_EQ(periodical.size(), 269u);
    EXPECT_EQ(periodical.substr(23, 6), "0.3000");
    EXPECT_EQ(periodical[30], 'N');  // no ride-along weight
    EXPECT_EQ(periodical.substr(53, 5), "00045");
    EXPECT_EQ(periodical[71], 'T');
    EXPECT_EQ(periodical[84], 'F');
    EXPECT_EQ(periodical[217], 'T');
    EXPECT_EQ(RewriteFromPeriodicalAnswer(record, "12.50 0.3000 0.0000 0.0000 0.0100 F T ")[30], 'Y');

    const std::string marketing =
        RewriteFromMarketingAnswer(record, "0.2000 T F custref", " 0.25", "Mobile Shopping Promotion");
    EXPECT_EQ(marketing.size(), 269u);
    EXPECT_EQ(marketing.substr(23, 6), " 0.25 ");
    EXPECT_EQ(marketing.substr(30, 28), "N 0.0000 0.0000 0.0000 00.00");
    EXPECT_EQ(marketing[71], 'F');
    EXPECT_EQ(marketing[84], 'T');
    EXPECT_EQ(marketing.substr(86, 25), "Mobile Shopping Promotion");
    EXPECT_EQ(marketing.substr(225, 3), "   ");
    EXPECT_EQ(marketing.substr(229, 7), "custref");

    EXPECT_EQ(PriceVersionOfLine("@ Version: VXE 1.4.B.S.2026.01.18  Display", true), 36);
    EXPECT_EQ(PriceVersionOfLine("@ Version: VXE 1.4.A.R.2017.01.22", false), 22);
    EXPECT_EQ(PriceVersionOfLine("@ Version: VXE 1.4.A.R.2017.01.22", true), 1);
    EXPECT_EQ(PriceVersionOfLine("@ Version: VXE 9.9", false), 1);
}

}  // namespace
