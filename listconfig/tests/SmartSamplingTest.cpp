// Smart sampling: the values the tree shows (possible samples, totals,
// penetration cut to two decimals, thousands), the routes and counts of a
// ZIP from the list and the delivery statistics, the ZIP rows' summaries,
// the one-time conversion of the older sample routes, the special insert,
// the "Sampling" document of the close history; the dialog's tree with its
// two tabs, its sums, Apply switching off a mode without routes, Cancel
// rolling back, Add ZIP and Edit Count.
#include "ListSetupFixture.h"

#include "listconfig/sampling/TPdgAddSmartZIP.h"
#include "listconfig/sampling/TPdgEditSaturation.h"
#include "listconfig/sampling/TPdgSmartSampling.h"
#include "listconfig/sampling/TPdgSmartSamplingDialog.h"
#include "presort/core/VxPostalTables.h"
#include "session/list/VxMainConfig.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItem>
#include <QTabBar>

using namespace listconfigtest;

// The sample count of a route without labels is its deliveries less its subscribers: 500 - 120 =
// 380. While sampling is on, the total is both together, 120 + 380 = 500; with sampling off it
// falls back to the 120 subscribers. Penetration against zero deliveries must come out as 0.00%
// instead of dividing by zero.
TEST(SmartSamplingValues, SamplesTotalsAndPenetration)
{
    TSamplingRow route;
    route.parentId = 1;
    route.delstatsMax = 500;
    route.subscribers = 120;
    route.labeled = "F";
    route.sampling = "T";
    EXPECT_EQ(PossibleSamples(route, false), 380);
    EXPECT_EQ(ChosenSamplesText(route), "380");
    EXPECT_EQ(TotalText(route), "500");
    route.sampling = "F";
    EXPECT_EQ(TotalText(route), "120");
    EXPECT_EQ(PenetrationText(120, 500), "24.00%");
    EXPECT_EQ(PenetrationText(2, 3), "66.66%");  // cut, not rounded
    EXPECT_EQ(PenetrationText(5, 0), "0.00%");
    // A count of the user's own replaces the delivery statistics: 650 - 120 = 530, where the 600
    // of the statistics would give 480. The star in the text marks such a row.
    route.override_ = 650;
    route.delstatsMax = 600;
    EXPECT_EQ(ChosenSamplesText(route), "* 530");
    // An automatically added, labeled route takes its stored samples, 37, and not deliveries less
    // subscribers, which would give 900 here.
    TSamplingRow labeled;
    labeled.parentId = 1;
    labeled.autoAdded = labeled.labeled = "T";
    labeled.samples = 37;
    labeled.delstatsMax = 900;
    EXPECT_EQ(PossibleSamples(labeled, false), 37);
    const std::pair<long long, const char*> numbers[] = {{0, "0"}, {999, "999"}, {1234, "1,234"}, {1234567, "1,234,567"}};
    for (auto [value, text] : numbers) EXPECT_EQ(FormatThousands(value), text);
    labeled.zip = "11111";
    labeled.carrt = "C001";
    EXPECT_EQ(DescriptionText(labeled), "11111 C001");
}

namespace {

// Fixture for the sampling logic without its dialog. The sampling object works on the data module
// and the in-memory postal tables, and is declared after both so that it is destroyed before them.
// The tests seed rows through it or by SQL, then compare the table's contents as text.
class SmartSamplingTest : public ListFixture {
protected:
    // The lambda is called on the spot, so each test gets its own tables. ZIP 11111 has three
    // routes, with 500 + 300 + 60 = 860 deliveries in total and 400 + 250 + 60 = 710 residential;
    // the expected ZIP rows below rest on these sums. ZIP 22222 has a single route of 100.
    TVxPostalTables tables {[] {
        auto data = std::make_shared<TVxPostalTableData>();
        // ZIP, route, total and residential deliveries.
        data->DelStatLines = {"11111C001  500  400", "11111C002  300  250", "11111R003   60   60", "22222C001  100   90"};
        data->Blocks.assign(vxpt::BlocksSize, 0);  // no post office names
        return std::shared_ptr<const TVxPostalTableData>(data);
    }()};
    std::unique_ptr<TPdmSmartSampling> data;
    std::unique_ptr<TPdgSmartSampling> sampling;
    int nextAddress = 1;

    void SetUp() override
    {
        ListFixture::SetUp();
        data = std::make_unique<TPdmSmartSampling>(list.dbcList);
        sampling = std::make_unique<TPdgSmartSampling>(*data, tables);
    }

    // An address of the ZIP and route: an active payer, or a sample candidate.
    void Address(const char* zip, const char* route, bool subscriber)
    {
        // Status 1 makes the subscriber and status 2 the candidate; the other columns are the same
        // for both. The ZIP is stored with a four-digit extension, so the counts have to match on
        // its first five digits. The values are pasted into the SQL text, so the arguments must
        // not contain quotes.
        Exec("insert into TBL_ADDRESS (ADDRESS_ID, NAME_LAST, ZIP, CARRT, NP_STATUS_ID, NP_PAY_TYPE_ID, CASS_STATUS, "
             "STOP_FLAG, NP_DELIVERED_BY_ID, ADDRESS_TYPE_ID) values (" + std::to_string(nextAddress++) + ", 'X', '" +
             zip + "-1234', '" + route + "', " + (subscriber ? "1, 1" : "2, 1") + ", 2000, 'F', 1, 1)");
    }

    std::string Table()
    {
        // A null mark is shown as "-", which keeps it apart from "F". The ZIP's own row holds a
        // blank route and so sorts ahead of its routes; the tests that want that row alone ask for
        // CARRT = ''.
        return Rows("select ZIP_5, CARRT, coalesce(SAMPLING, '-'), coalesce(LABELED, '-'), SUBSCRIBERS, SAMPLES, "
                    "DELSTATS_MAX, AUTO_ADDED, OVERRIDE from TBL_SMART_SAMPLING order by ZIP_5, CARRT");
    }

    // The sampling calls write in the data module's own transaction. Commit after UpdateZipRoutes,
    // UpdateZipSummary or UpdateSpecialInsert and before reading or changing the table with Rows
    // or Exec.
    void Commit() { data->ibtSmartSampling.Commit(); }
};

}  // namespace

TEST_F(SmartSamplingTest, ZipRoutesTakeTheirCountsFromTheListAndTheDeliveryStatistics)
{
    Address("11111", "C001", true);
    Address("11111", "C001", true);
    Address("11111", "C001", false);
    Address("11111", "C002", false);
    sampling->UpdateZipRoutes("11111", false, tables.GetCarrierRoutes("11111"));
    Commit();
    // The ZIP row adds up its routes: 2 + 0 + 0 subscribers, 1 + 1 + 0 samples and 500 + 300 + 60
    // = 860 deliveries, and it carries the 860 in OVERRIDE as well, while the routes have 0 there.
    // R003 has no address in the list but still gets a row, because the routes come from the
    // delivery statistics.
    EXPECT_EQ(Table(), "11111| |F|F|2|2|860|F|860\n"
                       "11111|C001|F|F|2|1|500|F|0\n"
                       "11111|C002|F|F|0|1|300|F|0\n"
                       "11111|R003|F|F|0|0|60|F|0\n");
    // Residential counts only: the residential deliveries.
    sampling->Options.residentialOnly = true;
    // No routes are passed this time, yet the ZIP, which already has its rows, is counted again:
    // 400 + 250 + 60 = 710. The second argument ends up in AUTO_ADDED.
    sampling->UpdateZipRoutes("11111", true, {});
    Commit();
    EXPECT_EQ(Rows("select DELSTATS_MAX, AUTO_ADDED from TBL_SMART_SAMPLING where CARRT = ''"), "710|T\n");
}

TEST_F(SmartSamplingTest, ZipSummaryFollowsItsRoutes)
{
    sampling->UpdateZipRoutes("11111", true, tables.GetCarrierRoutes("11111"));
    Commit();
    Exec("update TBL_SMART_SAMPLING set SAMPLING = 'T', LABELED = 'T'");
    sampling->UpdateZipSummary("11111");
    Commit();
    EXPECT_EQ(Rows("select SAMPLING, LABELED from TBL_SMART_SAMPLING where CARRT = ''"), "T|T\n");
    // C001 keeps its marks while the other two routes lose theirs, so the ZIP is neither fully
    // chosen nor fully unchosen. The summary stores that as null, a third state beside T and F.
    Exec("update TBL_SMART_SAMPLING set SAMPLING = 'F', LABELED = 'F' where CARRT in ('C002', 'R003')");
    sampling->CurrentTab = 1;
    sampling->UpdateZipSummary("11111");
    Commit();
    EXPECT_EQ(Rows("select coalesce(SAMPLING, 'null'), coalesce(LABELED, 'null') from TBL_SMART_SAMPLING where CARRT = ''"),
              "null|null\n");
}

TEST_F(SmartSamplingTest, ConversionAtListOpeningSamplesTheMarkedRoutesAndClearsTheKey)
{
    SetKey("List.Newspaper.Type", 1);
    // The conversion runs under this key and resets it, so a later opening of the list does not
    // convert again.
    SetKey("List.Newspaper.Sampling.Convert", true);
    Exec("insert into TBL_SAT_SAMP_BUNDLE (SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, SAMPLE_FLAG, BUNDLE_FLAG) "
         "values (1, '22222', 'C001', 'T', 'F')");
    Exec("insert into TBL_SAT_SAMP_BUNDLE (SAT_SAMP_BUNDLE_ID, ZIP_5DIGIT, CARRT, SAMPLE_FLAG, BUNDLE_FLAG) "
         "values (2, '99999', 'C001', 'T', 'F')");  // not in the delivery statistics
    Address("22222", "C001", true);
    // No commit follows here, unlike after the single update calls: the converted rows can be read
    // as soon as UpdateSampling returns.
    sampling->UpdateSampling();
    // The labeled tab's summary: no labeled route, so the ZIP is not chosen there.
    EXPECT_EQ(Table(), "22222| |F|F|1|0|100|F|100\n"
                       "22222|C001|T|F|1|0|100|F|0\n");
    EXPECT_FALSE(Key("List.Newspaper.Sampling.Convert").AsBoolean());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The compared 70 characters are the 67 of the sentence and the three line-end characters
    // after it. A change to the wording or to the ZIP's length moves that limit.
    EXPECT_EQ(boxes.Shown()[0].text.substr(0, 70), "The ZIP code 99999 was not added to your non-labeled sample routes.\r\n\n");
}

TEST_F(SmartSamplingTest, SpecialInsertTwiceLeavesOneSublistOneInsertOneApplication)
{
    Exec("insert into TBL_SUBLIST (SUBLIST_ID, NAME) values (1, 'Seniors')");
    sampling->Options.useSpecialInsert = true;
    // The second call has to find what the first one made and reuse it; otherwise the queries
    // below would return two lines. The new sublist gets number 2 because 'Seniors' already holds
    // 1.
    sampling->UpdateSpecialInsert();
    sampling->UpdateSpecialInsert();
    Commit();
    EXPECT_EQ(Rows("select SUBLIST_ID, NAME, ACTIVE_FLAG, SHOPPER_FLAG, WHERE_CLAUSE from TBL_SUBLIST where SMART_SAMPLE = 'T'"),
              "2|Smart Sampling|T|F|SMART_SAMPLE='T'\n");
    EXPECT_EQ(Rows("select I.NAME, I.NP_ACTIVE_FLAG, R.ROUTE_CODE from TBL_INSERT I join TBL_INSERT_ROUTE R on "
                   "R.INSERT_ID = I.INSERT_ID where I.SMART_SAMPLE = 'T'"),
              "Smart Sampling|T|S002\n");
    // Switching the option off and updating again takes away the sublist and the insert's route
    // row.
    sampling->Options.useSpecialInsert = false;
    sampling->UpdateSpecialInsert();
    Commit();
    EXPECT_EQ(Rows("select count(*) from TBL_SUBLIST where SMART_SAMPLE = 'T'"), "0\n");
    EXPECT_EQ(Rows("select count(*) from TBL_INSERT_ROUTE"), "0\n");
}

TEST_F(SmartSamplingTest, SamplingDocumentOfTheCloseHistory)
{
    TSamplingOptions options;
    // With no sampling rows the result is empty, without even the XML header or the options.
    EXPECT_TRUE(data->BuildSamplingXml(options).empty());
    Exec("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, POST_OFFICE, CARRT, SAMPLING, LABELED, SUBSCRIBERS, "
         "SAMPLES, DELSTATS_MAX, AUTO_ADDED, OVERRIDE) values (1, '22222', 'Elm & Oak', ' ', 'T', 'F', 1, 0, 100, 'F', 100)");
    Exec("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, CARRT, PARENT_ID, SAMPLING, LABELED, SUBSCRIBERS, "
         "SAMPLES, DELSTATS_MAX, AUTO_ADDED, OVERRIDE) values (2, '22222', 'C001', 1, 'T', 'F', 1, 0, 100, 'F', 0)");
    options.smartEnabled = false;
    options.nonLabeledEnabled = true;
    // The document is compared line by line, so the order of elements and the indentation count.
    // Records are flat: a route points to its ZIP through PARENT_ID, which is empty for the ZIP
    // itself. Null columns give empty elements, the ZIP's blank route stays a blank, and the
    // ampersand in the post office name is escaped.
    const std::vector<std::string> expected = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<Sampling>", "  <Options>",
        "    <SmartSampling>False</SmartSampling>", "    <SimplifiedAddressSampling>True</SimplifiedAddressSampling>",
        "    <IncludeResidentialOnly>False</IncludeResidentialOnly>", "    <UseSpecialInsert>False</UseSpecialInsert>",
        "  </Options>", "  <Record>", "    <ID>1</ID>", "    <ZIP5>22222</ZIP5>",
        "    <POST_OFFICE>Elm &amp; Oak</POST_OFFICE>", "    <CARRT> </CARRT>", "    <PARENT_ID></PARENT_ID>",
        "    <SAMPLING>T</SAMPLING>", "    <LABELED>F</LABELED>", "    <SUBSCRIBERS>1</SUBSCRIBERS>",
        "    <SAMPLES>0</SAMPLES>", "    <DELSTATS_MAX>100</DELSTATS_MAX>", "    <AUTO_ADDED>F</AUTO_ADDED>",
        "    <OVERRIDE>100</OVERRIDE>", "  </Record>", "  <Record>", "    <ID>2</ID>", "    <ZIP5>22222</ZIP5>",
        "    <POST_OFFICE></POST_OFFICE>", "    <CARRT>C001</CARRT>", "    <PARENT_ID>1</PARENT_ID>",
        "    <SAMPLING>T</SAMPLING>", "    <LABELED>F</LABELED>", "    <SUBSCRIBERS>1</SUBSCRIBERS>",
        "    <SAMPLES>0</SAMPLES>", "    <DELSTATS_MAX>100</DELSTATS_MAX>", "    <AUTO_ADDED>F</AUTO_ADDED>",
        "    <OVERRIDE>0</OVERRIDE>", "  </Record>", "</Sampling>"};
    EXPECT_EQ(data->BuildSamplingXml(options), expected);
}

TEST(SmartSamplingValues, TreeSumsLeaveOutTheSimplifiedRoutesOfTheLabeledTab)
{
    TSamplingRow zip;
    zip.autoAdded = "T";
    zip.subscribers = 30;
    zip.override_ = 1000;
    // Both routes start as copies of the ZIP row and inherit its count of 1000. For the labeled
    // one this has no effect, since its stored 40 samples are used; the simplified one needs its
    // count reset to 0 below so that its 110 deliveries apply.
    TSamplingRow labeled = zip, simplified = zip;
    labeled.parentId = simplified.parentId = 1;
    labeled.subscribers = simplified.subscribers = 10;
    labeled.sampling = labeled.labeled = "T";
    labeled.samples = 40;
    simplified.sampling = "T";
    simplified.labeled = "F";
    simplified.override_ = 0;
    simplified.delstatsMax = 110;
    EXPECT_TRUE(IsSimplifiedOnLabeledTab(simplified));
    EXPECT_FALSE(IsSimplifiedOnLabeledTab(labeled));
    // On tab 0 the simplified route still adds its 10 subscribers to the 20, but nothing to
    // samples or total: 40 samples, and 10 + 40 = 50. The base comes from the ZIP row: 30 + (1000
    // - 30) = 1000.
    const TSamplingSums onLabeled = SamplingSums({zip, labeled, simplified}, 0);
    EXPECT_EQ(onLabeled.subscribers, 20);
    EXPECT_EQ(onLabeled.samples, 40);
    EXPECT_EQ(onLabeled.total, 50);
    EXPECT_EQ(onLabeled.base, 1000);  // the ZIP's subscribers and possible samples
    // On tab 1 the simplified route counts in full, with 110 - 10 = 100 samples: 40 + 100 = 140,
    // and a total of 50 + 110 = 160.
    const TSamplingSums onSimplified = SamplingSums({zip, labeled, simplified}, 1);
    EXPECT_EQ(onSimplified.samples, 140);
    EXPECT_EQ(onSimplified.total, 160);
}

TEST(SmartSamplingDialogs, SaturationCountAndZipChoice)
{
    TPdgEditSaturation edit;
    TSamplingRow route;
    route.zip = "22222";
    route.carrt = "C001";
    route.delstatsMax = 100;
    edit.FormShow(route);
    EXPECT_TRUE(edit.rbUSPS->isChecked());
    EXPECT_EQ(edit.lblUSPS->text(), "100");
    // Typing a count moves the choice to the user's own number, and emptying the box moves it
    // back. An Override of 0 means that the USPS count applies.
    edit.edOverride->setText("250");
    edit.CountChange();
    EXPECT_TRUE(edit.rbYours->isChecked());
    edit.actOKExecute();
    EXPECT_EQ(edit.Override, 250);
    edit.edOverride->setText("");  // an empty count is the USPS count
    edit.CountChange();
    EXPECT_TRUE(edit.rbUSPS->isChecked());
    edit.actOKExecute();
    EXPECT_EQ(edit.Override, 0);
    // The chosen button decides, not the box: with 75 typed but USPS chosen, the result is still
    // 0.
    edit.edOverride->setText("75");
    edit.rbUSPS->setChecked(true);
    edit.actOKExecute();
    EXPECT_EQ(edit.Override, 0);

    sessiontest::AnsweredBoxes boxes;
    // The callback names the tab on which a ZIP is already in use, or returns an empty text if it
    // is free. The returned words go straight into the message, so they have to fit the middle of
    // its sentence.
    TPdgAddSmartZIP add([](const std::string& zip) { return zip == "11111" ? "on the Zovuz Edudozer\x99 tab" : ""; });
    add.FormShow();
    add.edZIP->setText("1111");
    EXPECT_FALSE(add.btnOK->isEnabled());
    add.edZIP->setText("11111");
    EXPECT_FALSE(add.btnOK->isEnabled());
    // Exactly one box: the four digits only kept OK disabled, while the complete ZIP was looked up
    // as soon as it was entered, before OK was pressed.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "ZIP 11111 is already in use on the Zovuz Edudozer\x99 tab. Please choose a different ZIP.");
    add.edZIP->setText("33333");
    EXPECT_TRUE(add.btnOK->isEnabled());
    add.actOKExecute();
    EXPECT_EQ(add.ChosenZip, "33333");
}

namespace {

// The dialog has a data module of its own, separate from the fixture's. Rows seeded through the
// fixture must therefore be committed before Show, and the dialog's changes reach the table only
// when they are applied.
class SmartSamplingDialogTest : public SmartSamplingTest {
protected:
    std::unique_ptr<TPdgSmartSamplingDialog> dialog;

    void TearDown() override
    {
        dialog.reset();  // its transaction ends before the list closes
        SmartSamplingTest::TearDown();
    }
    void Show(std::vector<std::string> cds)
    {
        dialog = std::make_unique<TPdgSmartSamplingDialog>(list.dbcList, tables);
        // The entries must be in place before FormShow, which builds the rows from them.
        dialog->CDSEntries = std::move(cds);
        dialog->FormShow();
    }
    int IdOf(const std::string& zip, const std::string& carrt)
    {
        // Only rows of the current tab are searched, so switch tabs before asking for a row of the
        // other one. An empty route means the ZIP's own row. A row that is not found fails the
        // test without stopping it, and the test goes on with id 0.
        for (const TSamplingRow& row : dialog->ShownRows())
            if (row.zip == zip && (row.IsZip() ? carrt.empty() : row.carrt == carrt)) return row.id;
        ADD_FAILURE() << zip << " " << carrt << " not shown";
        return 0;
    }
    // The marks of a ZIP's rows as the dialog's transaction holds them.
    std::string Marks(const std::string& zip)
    {
        std::string marks;
        // Two characters for each row, sampling then labeled, with the ZIP row first. "-" is an
        // empty mark, the state of a ZIP with only some routes chosen; "TT TT TT TT " is ZIP 11111
        // with its three routes.
        for (const TSamplingRow& row : dialog->Data().ZipRows(zip))
            marks += (row.sampling.empty() ? "-" : row.sampling) + (row.labeled.empty() ? "-" : row.labeled) + " ";
        return marks;
    }
};

}  // namespace

TEST_F(SmartSamplingDialogTest, ZipRowOnTheLabeledTabChoosesAndLabelsAllItsRoutes)
{
    SetKey("List.Newspaper.Sampling.Smart.Enabled", true);
    Show({"11111 CDS"});
    // Nothing chosen yet: the first Apply switched labeled sampling off, once.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, TPdgSmartSamplingDialog::kSmartDisabled);
    EXPECT_FALSE(GetConfigBool("List.Newspaper.Sampling.Smart.Enabled"));
    EXPECT_FALSE(dialog->cbUseSmartSampling->isChecked());
    dialog->FormShow();
    EXPECT_EQ(boxes.Shown().size(), 1u);  // off stays off

    // In Qt, setChecked does not emit clicked, so the handler is called directly, as a user's
    // click would do.
    dialog->cbUseSmartSampling->setChecked(true);
    dialog->actUseSmartSamplingExecute();
    const int zip = IdOf("11111", "");
    dialog->SamplingChanged(zip, true);
    EXPECT_EQ(Marks("11111"), "TT TT TT TT ");
    EXPECT_EQ(dialog->Cell(zip, TPdgSmartSamplingDialog::colEnable)->checkState(), Qt::Checked);
    EXPECT_TRUE(dialog->btnApply->isEnabled());
    dialog->actApplyExecute();
    // Four rows: the ZIP and its three routes. With routes chosen, Apply stores the mode as
    // enabled and shows no further box.
    EXPECT_EQ(Rows("select count(*) from TBL_SMART_SAMPLING where SAMPLING = 'T' and LABELED = 'T'"), "4\n");
    EXPECT_TRUE(GetConfigBool("List.Newspaper.Sampling.Smart.Enabled"));
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_FALSE(dialog->btnApply->isEnabled());
    // One route unchosen: the ZIP row shows some.
    dialog->SamplingChanged(IdOf("11111", "C002"), false);
    // Only the sampling mark of C002 goes; its label mark stays, giving "FT". The ZIP's sampling
    // mark turns empty, while its label mark remains T because the routes are still labeled.
    EXPECT_EQ(Marks("11111"), "-T TT FT TT ");
}

TEST_F(SmartSamplingDialogTest, SimplifiedTabChoosesAllRoutesOfAZipThenNone)
{
    // The automatically added ZIP belongs to the first tab and the other to the second;
    // ZipInUseTab below tells them apart the same way.
    sampling->UpdateZipRoutes("11111", true, tables.GetCarrierRoutes("11111"));
    sampling->UpdateZipRoutes("22222", false, tables.GetCarrierRoutes("22222"));
    Commit();
    Exec("update TBL_SMART_SAMPLING set SAMPLING = 'T', LABELED = 'F' where ZIP_5 = '11111' and CARRT = 'C001'");
    SetKey("List.Newspaper.Sampling.NonLabeled.Enabled", true);
    Show({"11111 CDS"});
    // The CDS route chosen for simplified addressing: "†" on the first tab, and no samples there.
    const int marked = IdOf("11111", "C001");
    EXPECT_EQ(dialog->Cell(marked, TPdgSmartSamplingDialog::colEnable)->text(), QString::fromUtf8("†"));
    EXPECT_FALSE(dialog->Cell(marked, TPdgSmartSamplingDialog::colEnable)->isCheckable());
    EXPECT_EQ(dialog->Sums().samples, 0);
    EXPECT_EQ(dialog->lblSelectedSamples->text(), "0");

    // Add ZIP names the tab of a ZIP already there as the tab shows it.
    EXPECT_EQ(dialog->ZipInUseTab("11111"), "on the Zovuz Edudozer\x99 tab");
    EXPECT_EQ(dialog->ZipInUseTab("22222"), "on the Simplified Address Sampling tab");
    EXPECT_EQ(dialog->ZipInUseTab("33333"), "");

    dialog->TabControl1->setCurrentIndex(1);
    EXPECT_FALSE(dialog->btnAdd->isHidden());
    const int zip = IdOf("22222", "");
    dialog->SamplingChanged(zip, true);
    // Choosing on the second tab sets the sampling mark and leaves the label mark at F, where the
    // first tab sets both. The two pairs are the ZIP row and its single route.
    EXPECT_EQ(Marks("22222"), "TF TF ");
    EXPECT_EQ(dialog->Sums().samples, 100 + 500);  // 22222 C001 and the CDS route 11111 C001
    dialog->SamplingChanged(zip, false);
    EXPECT_EQ(Marks("22222"), "FF FF ");
    dialog->SamplingChanged(zip, true);

    // Edit Count is for route rows of the second tab.
    ASSERT_TRUE(dialog->SelectRow(IdOf("22222", "C001")));
    EXPECT_TRUE(dialog->btnEdit->isEnabled());
    EXPECT_TRUE(dialog->btnRemove->isEnabled());
    // The id was looked up on the first tab and is still valid here, since a simplified route of a
    // CDS ZIP appears on both tabs as the same row.
    ASSERT_TRUE(dialog->SelectRow(marked));
    EXPECT_FALSE(dialog->btnRemove->isEnabled());  // a CDS row cannot be removed

    // OK: the simplified-addressing warning until Ignore is chosen.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return vxui::mrIgnore; };
    dialog->actOKExecute();
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text.substr(0, 40), "Routes enabled for simplified addressing");
    EXPECT_TRUE(GetConfigBool("List.Newspaper.Sampling.NonLabeled.IgnoreAdressingWarning"));
    EXPECT_EQ(Rows("select SAMPLING, LABELED from TBL_SMART_SAMPLING where ZIP_5 = '22222' and CARRT = 'C001'"), "T|F\n");
    // Ignore was stored as a setting, so opening the dialog and pressing OK again must not add a
    // box to this number.
    const size_t shown = boxes.Shown().size();
    dialog->FormShow();
    dialog->actOKExecute();
    EXPECT_EQ(boxes.Shown().size(), shown);
}

TEST_F(SmartSamplingDialogTest, CancelAfterClearAllKeepsTheRows)
{
    sampling->UpdateZipRoutes("11111", true, tables.GetCarrierRoutes("11111"));
    Commit();
    Exec("update TBL_SMART_SAMPLING set SAMPLING = 'T', LABELED = 'T'");
    SetKey("List.Newspaper.Sampling.Smart.Enabled", true);
    Show({"11111 CDS"});
    // Routes are already chosen, so the mode stays on and no box appears, unlike when the dialog
    // opens with nothing chosen.
    EXPECT_TRUE(boxes.Shown().empty());
    std::vector<std::string> asked;
    // The handler answers by the text of the question: Yes to clearing the marks, No to saving. It
    // also records the order in which they were asked.
    boxes.answer = [&asked](const vxui::MessageBoxRequest& request) {
        asked.push_back(request.text);
        return request.text == TPdgSmartSamplingDialog::kUnsaved ? vxui::mrNo : vxui::mrYes;
    };
    dialog->actClearAllExecute();
    EXPECT_EQ(Marks("11111"), "FF FF FF FF ");
    // Clearing has changed the rows only inside the dialog's transaction. Answering No rolls it
    // back, so the four marked rows are still in the table and no transaction stays open.
    dialog->actCancelExecute();
    EXPECT_EQ(asked, std::vector<std::string>({"Are you sure you want to clear all check marks from all routes?",
                                               TPdgSmartSamplingDialog::kUnsaved}));
    EXPECT_FALSE(dialog->Data().ibtSmartSampling.InTransaction());
    EXPECT_EQ(Rows("select count(*) from TBL_SMART_SAMPLING where SAMPLING = 'T' and LABELED = 'T'"), "4\n");
    // Cancel of the closing question keeps the dialog and its changes.
    dialog->FormShow();
    dialog->actClearAllExecute();
    boxes.answer = [](const vxui::MessageBoxRequest& request) {
        return request.text == TPdgSmartSamplingDialog::kUnsaved ? vxui::mrCancel : vxui::mrYes;
    };
    // False tells the caller not to close. The transaction is left as it was, so the cleared marks
    // are still there to be saved or dropped later.
    EXPECT_FALSE(dialog->AskSaveChanges());
    EXPECT_EQ(Marks("11111"), "FF FF FF FF ");
}
