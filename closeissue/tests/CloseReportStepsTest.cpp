// The close's report sets and the dialog's choices of what to close and of
// the draw adjustment.
#include "closeissue/tests/CloseIssueFixture.h"

#include "closeissue/run/CloseReportSteps.h"
#include "session/seams/VxNeighbourServices.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using closeissuetest::CloseIssueFixture;
using namespace closeissue;

TEST(CloseReportSets, BundleRouteSetsInUseRunTheirTopsThenTheirLoadListings)
{
    TOtherReportFacts f;
    f.carrierDistribution = true;
    f.newspaperClosed = true;
    f.bundleSetsInUse = {false, true, false, true, false};
    EXPECT_EQ(OtherReportSets(f), (std::vector<TReportSet> {{"NP Local Delivery Reports", "1", ""},
                                                            {"NP Bundle Tops Set 2", "A", "S-2"},
                                                            {"NP Bundle Tops Set 4", "C", "S-4"},
                                                            {"Bundle Route Load Listing Report", "J", "S-2"},
                                                            {"Bundle Route Load Listing Report", "L", "S-4"}}));
    f.newspaperClosed = false;
    f.shopperClosed = true;
    f.bundleSetsInUse = {true, false, false, false, false};
    EXPECT_EQ(OtherReportSets(f), (std::vector<TReportSet> {{"Shopper Local Delivery Reports", "5", ""},
                                                            {"Shopper Bundle Tops Set 1", "E", "S-1"},
                                                            {"Bundle Route Load Listing Report", "8", "S-1"}}));
}

TEST(CloseReportSets, WithoutCarriersOnlyTheConditionalSetsRun)
{
    TOtherReportFacts f;
    f.newspaperClosed = f.shopperClosed = true;
    f.bundleSetsInUse = {true, true, true, true, true};
    EXPECT_TRUE(OtherReportSets(f).empty());
    f.nonLabeledSampling = true;
    f.periodicalGroupEnabled = true;
    f.marketingGroupEnabled = true;
    f.newspaperOnly = true;
    EXPECT_EQ(OtherReportSets(f), (std::vector<TReportSet> {{"Conditional Periodical Mail Reports", "3", ""},
                                                            {"Conditional Marketing Mail Reports", "4", ""}}));
    f.nonLabeledSampling = false;
    f.useBundleRouteTable = true;
    EXPECT_EQ(OtherReportSets(f), (std::vector<TReportSet> {{"Conditional Marketing Mail Reports", "4", ""}}));
}

namespace {

// The report engine as the close reaches it: the sets it was asked to run.
class RecordingReports : public IReportService {
public:
    std::vector<std::string> runs;
    void SetNoMessageBoxes(bool) override {}
    void SetPopUpErrors(bool) override {}
    bool PrintArchivedReports(const std::string&, const std::string&, const std::string&, const std::string&,
                              const std::string&) override
    {
        return false;
    }
    bool RunEDocReports(int) override { return false; }
    void SavePrinterDefaultsToList() override {}
    int RunReport(const std::string& routine, const std::string& code, const std::string& selector, double) override
    {
        runs.push_back(routine + " " + code + " " + selector);
        return 1;
    }
};

class CloseReportStepsTest : public CloseIssueFixture {
protected:
    void TearDown() override
    {
        NewspaperCloseDate.clear();
        NeighbourServices().reports = before_;
        CloseIssueFixture::TearDown();
    }
    IReportService* before_ = NeighbourServices().reports;
};

}  // namespace

TEST_F(CloseReportStepsTest, OtherReportsRunTheSetsOfTheListInOrder)
{
    Sql({"insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID) values (12)",
         "insert into TBL_BDR_ROUTE (BDR_SET_ID, BDR_ROUTE_NO) values (3, 1)"});
    NewspaperCloseDate = "07/08/2026";
    RecordingReports reports;
    NeighbourServices().reports = &reports;
    dialog->ReadRunChoices();
    EXPECT_EQ(DoOtherReports(dialog->Run()), 1);
    EXPECT_EQ(reports.runs, (std::vector<std::string> {"CI_RT 0 ", "CI_RT 1 ", "CI_RT B S-3", "CI_RT K S-3"}));
    DoEarnedIncomeReports(dialog->Run());
    EXPECT_EQ(reports.runs.back(), "EI_RT 0 ");
}

TEST_F(CloseReportStepsTest, WithoutAReportEngineEachSetIsNamedAndTheRunGoesOn)
{
    Sql({"insert into TBL_DELIVERY_ROUTE (DELIVERY_ROUTE_ID) values (995)"});
    NewspaperCloseDate = "07/08/2026";
    NeighbourServices().reports = nullptr;
    dialog->ReadRunChoices();
    EXPECT_EQ(DoOtherReports(dialog->Run()), 1);
    EXPECT_TRUE(Logged("The reports \"Non Conditional Reports\" (CI_RT 0) were not run: running reports is not part "
                       "of this build."))
        << ::testing::PrintToString(log);
    EXPECT_FALSE(Logged("NP Local Delivery Reports"));  // routes 995 and above are no carrier distribution
}

TEST_F(CloseIssueFixture, TheDrawAdjustmentIsOffWithDoNotAdjustAndReadsOnlyWholeNumbers)
{
    dialog->PVxDBTextEdit1->setText("10");
    dialog->PVxDBTextEdit2->setText("5");
    dialog->rbUnchanged->setChecked(true);
    dialog->ReadDrawAdjustment();
    EXPECT_EQ(dialog->Run().DrawDirection, 0);
    EXPECT_EQ(dialog->Run().DrawPercent, 0);
    EXPECT_EQ(dialog->Run().DrawPieces, 0);
    dialog->rbDecrease->click();
    EXPECT_TRUE(dialog->PVxDBTextEdit1->isEnabled());
    dialog->PVxDBTextEdit1->setText("1x");
    dialog->ReadDrawAdjustment();
    EXPECT_EQ(dialog->Run().DrawDirection, -1);
    EXPECT_EQ(dialog->Run().DrawPercent, 0);
    EXPECT_EQ(dialog->Run().DrawPieces, 5);
    dialog->rbUnchanged->click();
    EXPECT_FALSE(dialog->PVxDBTextEdit2->isEnabled());
}

TEST_F(CloseIssueFixture, TheBoxesOfWhatToCloseEnableTheMailClassGroupsAndCloseIssue)
{
    SetKey("List.Newspaper.Type", 2);
    SetKey("List.Shopper.Type", 2);
    dialog->Driver().LoadCloseSettings(false);
    dialog->cbNewspaper->setChecked(true);
    dialog->cbShopper->setChecked(false);
    dialog->cbNewspaperClick();
    EXPECT_TRUE(dialog->gbSM->isEnabled());  // a Marketing Mail newspaper
    EXPECT_FALSE(dialog->gbPM->isEnabled());
    dialog->cbNewspaper->setChecked(false);
    dialog->cbNewspaperClick();
    EXPECT_FALSE(dialog->actCloseIssue->isEnabled());
    dialog->cbShopper->setChecked(true);
    dialog->cbShopperClick();
    EXPECT_TRUE(dialog->actCloseIssue->isEnabled());
    EXPECT_TRUE(dialog->gbSM->isEnabled());
}

TEST_F(CloseReportStepsTest, SamplingRunsTheConditionalSetOfTheEnabledMailClassGroupWhileTheFormIsBlocked)
{
    SetKey("List.Newspaper.Sampling.NonLabeled.Enabled", true);
    SetKey("List.PostalSort.Standard.UseBundleRouteTable", true);
    NewspaperCloseDate = "07/08/2026";
    RecordingReports reports;
    NeighbourServices().reports = &reports;
    const struct {
        int newspaperType;
        const char* conditionalSet;
    } cases[] = {{1, "CI_RT 3 "}, {2, "CI_RT 4 "}};  // Periodical Mail, Marketing Mail
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newspaperType);
        SetKey("List.Newspaper.Type", c.newspaperType);
        dialog = std::make_unique<TPdgCloseIssue>();
        dialog->List = &list;
        dialog->Driver().LoadCloseSettings(false);
        dialog->cbNewspaper->setChecked(true);
        dialog->cbNewspaperClick();
        dialog->lblPublicationType->setText("Newspaper");
        dialog->setEnabled(false);  // the running close blocks its form; the groups keep their own state
        reports.runs.clear();
        dialog->ReadRunChoices();
        DoOtherReports(dialog->Run());
        EXPECT_EQ(reports.runs, (std::vector<std::string> {"CI_RT 0 ", c.conditionalSet}));
    }
}
