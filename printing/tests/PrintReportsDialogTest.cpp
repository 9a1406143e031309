// The Reports dialog: which reports it lists, its page keys, its refusal
// of an empty list, unattended prints and eDoc calls, the postage
// statement dates and the report sets.
#include "printing/tests/PrintReportsFixture.h"

#include "foundation/text/VxDateTime.h"
#include "printing/reports/PostalReportChoice.h"
#include "printing/reports/ReportListRules.h"
#include "printing/reports/TutAutoPrint.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QKeyEvent>

#include <fstream>

using printingtest::PrintReportsFixture;

namespace {

ReportCtrlFlds Entry(const std::string& id, const std::string& name = "Report")
{
    ReportCtrlFlds entry;
    entry.AlphaReportID = id;
    entry.Name = name;
    entry.Category01 = true;
    entry.Listed = id != "35" && id != "36";
    return entry;
}

}  // namespace

TEST(ReportListRules, FullServiceHidesOneVariantOfThePostalReports)
{
    struct Case {
        const char* id;
        bool periodical, standard, listed;
    };
    const Case cases[] = {
        {"0L", true, false, false}, {"2O", true, false, false}, {"37", true, false, true},  {"38", true, false, true},
        {"0L", false, false, false}, {"37", false, false, false}, {"38", false, false, false}, {"2O", false, false, true},
        {"26", true, true, false},  {"26", false, false, false}, {"2N", true, true, false}, {"39", false, false, false},
        {"39", true, true, true},   {"0G", false, false, false}, {"1J", false, false, false}, {"35", false, false, false},
        {"02", false, false, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportListedUnder(Entry(c.id), "01", {c.periodical, c.standard}), c.listed)
            << c.id << " periodical " << c.periodical << " standard " << c.standard;
}

TEST(ReportListRules, CategoryCodesAndSubdivisions)
{
    ReportCtrlFlds entry = Entry("0D");
    EXPECT_FALSE(ReportListedUnder(entry, "08", {}));
    EXPECT_FALSE(ReportListedUnder(entry, "1", {}));
    EXPECT_FALSE(ReportListedUnder(entry, "02", {}));  // not of that category
    entry.SubDivided = true;
    entry.FirstSubDivision = false;
    EXPECT_FALSE(ReportListedUnder(entry, "01", {}));
    entry.FirstSubDivision = true;
    EXPECT_TRUE(ReportListedUnder(entry, "01", {}));
}

TEST(ReportListRules, LinesAndEntries)
{
    ReportCtrlFlds entry = Entry("02", "Subscriber List");
    EXPECT_EQ(ReportListLine(entry, false), "Subscriber List");
    EXPECT_EQ(ReportListLine(entry, true), "Subscriber List                02");
    entry.Name = std::string(40, 'N');
    EXPECT_EQ(ReportListLine(entry, false), std::string(31, 'N'));
    entry.Format = "LABELS";
    const std::string text = ReportEntryText(entry);
    EXPECT_EQ(text.size(), 34u);
    EXPECT_EQ(EntryReportID(text), "02");
    EXPECT_EQ(EntryKind(text), 1);
    EXPECT_EQ(CategoryCode(std::string("Subscriber Reports") + std::string(12, ' ') + " 01"), "01");
    EXPECT_EQ(CategoryCaption(std::string("Subscriber Reports") + std::string(12, ' ') + " 01"), "Subscriber Reports");
}

TEST_F(PrintReportsFixture, TheNewestCloseDecidesTheFullServiceVariants)
{
    SetKey("List.PostalSort.Periodical.Pallet.Enabled", true);  // 38 is a pallet report
    for (const char* id : {"0L", "2O", "37", "38", "26", "02"})
        Define(id, std::string("Report ") + id);
    Archive("ZX", "2026-01-07", ", FULL_SERVICE", ", 'F'");
    Archive("ZX", "2026-02-04", ", FULL_SERVICE", ", 'T'");
    EXPECT_EQ(ListedIDs(), (std::vector<std::string>{"02", "37", "38"}));

    FreeReportCatalog(ReportExecute);
    Archive("ZX", "2026-03-04", ", FULL_SERVICE", ", 'F'");
    EXPECT_EQ(ListedIDs(), (std::vector<std::string>{"02", "2O"}));
}

TEST_F(PrintReportsFixture, SupportModesShowTheReportIDs)
{
    Define("02", "Subscriber List");
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
    ListedIDs();
    ASSERT_EQ(dialog->lb_reportnames->count(), 1);
    EXPECT_EQ(dialog->lb_reportnames->item(0)->text().toStdString(), "Subscriber List                02");
    TPVxUserData().SetRunMode(TPVxUserData::rmUnattended);
    ListedIDs();
    EXPECT_EQ(dialog->lb_reportnames->item(0)->text().toStdString(), "Subscriber List");
}

TEST_F(PrintReportsFixture, AListWithoutAddressesOrCarriersPrintsNothing)
{
    Define("02", "Subscriber List");
    Sql({"delete from TBL_ADDRESS"});
    TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    ReportExecute.Quiet = false;
    EXPECT_FALSE(dialog->PrepareReports());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "There is no data for the report(s) to print from.\r\n\nYour print report request is "
                              "cancelled.");
    ReportExecute.Quiet = true;
    EXPECT_FALSE(dialog->PrepareReports());
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(PrintReportsFixture, CtrlPageKeysWrapAroundThePages)
{
    QTabWidget* pages = dialog->PageControl1;
    pages->setCurrentIndex(TPdgPrintReports::pgArchived);
    int key = Qt::Key_PageDown;
    dialog->FormKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), TPdgPrintReports::pgMailings);
    key = Qt::Key_PageUp;
    dialog->FormKeyDown(key, Qt::ControlModifier);
    EXPECT_EQ(pages->currentIndex(), TPdgPrintReports::pgArchived);
    key = Qt::Key_PageDown;
    dialog->FormKeyDown(key, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(pages->currentIndex(), TPdgPrintReports::pgArchived);
    EXPECT_EQ(key, Qt::Key_PageDown);
}

// The eDoc buttons follow the chosen mailing when the keys choose it, as
// when a click does: Send for a mailing not yet sent, Cancel for a sent one.
TEST_F(PrintReportsFixture, TheMailingButtonsFollowTheKeys)
{
    dialog->PeriodicalAuthorized = true;
    dialog->EDoc.SendPostalOne = [](TPdgPrintReports&) { return true; };
    dialog->EDoc.CancelPostalOne = [](TPdgPrintReports&) { return true; };
    dialog->show();
    QApplication::processEvents();
    QTreeWidget* tree = dialog->cxTreeList1;
    for (const char* submitted : {"", "07/01/2026", ""}) {
        auto* mailing = new QTreeWidgetItem(tree);
        mailing->setText(TPdgPrintReports::mcName, "Periodical Mail Newspaper Mailing");
        mailing->setText(TPdgPrintReports::mcSubmitted, submitted);
    }
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->setFocus();
    struct Step {
        int key;
        bool send, cancel;
    } steps[] = {
        {Qt::Key_Down, false, true}, {Qt::Key_Down, true, false}, {Qt::Key_Up, false, true},
        {Qt::Key_Home, true, false},
    };
    for (const Step& step : steps) {
        QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier);
        QApplication::sendEvent(tree, &press);
        SCOPED_TRACE(tree->indexOfTopLevelItem(tree->currentItem()));
        EXPECT_EQ(dialog->actSendPostalOne->isEnabled(), step.send);
        EXPECT_EQ(dialog->actCancelPostalOne->isEnabled(), step.cancel);
    }
    dialog->hide();
}

TEST_F(PrintReportsFixture, AnUnattendedEDocCallWithoutAnActionFails)
{
    Define("02", "Subscriber List");
    dialog->CallerChoices = nullptr;
    dialog->EDocAction = 0;
    EXPECT_FALSE(dialog->PrepareReports());
    EXPECT_TRUE(Logged("Unknown eDoc action."));
    dialog->EDocAction = 1;  // no eDoc side in this build: the send is disabled
    EXPECT_FALSE(dialog->PrepareReports());
    EXPECT_TRUE(Logged("Submitting eDoc is disabled for the most recent Close Issue Date."));
}

TEST_F(PrintReportsFixture, PrintOneOfAReportTheListDoesNotOfferFails)
{
    Define("02", "Subscriber List");
    const std::string logFile = home / "lists/Reports.log";
    std::ofstream(logFile) << "earlier line\r\n";
    TutAutoPrint print(*dialog);
    print.LogFile = logFile;
    print.ReportName = "9Z";
    EXPECT_FALSE(print.PrintArchivedReports());
    const std::string text = sessiontest::ReadFile(logFile);
    EXPECT_NE(text.find("earlier line"), std::string::npos);
    EXPECT_NE(text.find("Report 9Z was not printed: the report list does not offer it."), std::string::npos) << text;
}

TEST_F(PrintReportsFixture, ArchivedNamesFindTheNewestRowWithBoundValues)
{
    Define("02", "Subscriber List");
    const std::string logFile = home / "lists/Reports.log";
    TutAutoPrint print(*dialog);
    print.LogFile = logFile;
    for (const char* name : {"A1V", "1VA"}) {
        print.ReportName = name;
        EXPECT_FALSE(print.PrintArchivedReports());
    }
    print.ReportName = "1'A";  // a quote is a value, never SQL
    EXPECT_FALSE(print.PrintArchivedReports());
    const std::string text = sessiontest::ReadFile(logFile);
    EXPECT_NE(text.find("Unable to locate any archived 1V reports."), std::string::npos) << text;
    EXPECT_NE(text.find("Unable to locate any archived 1' reports."), std::string::npos) << text;
    // Both lines of the two names stay: the log is added to.
    EXPECT_NE(text.find("Unable to locate any archived 1V reports."), text.rfind("Unable to locate any archived 1V"));
}

TEST_F(PrintReportsFixture, PostageStatementsOfTheLastCloseFollowItsArchive)
{
    Define("02", "Subscriber List");
    SetKey("List.LastCloseIssueDate", std::string("06/10/2026"));
    Archive("ZX", "2026-06-10");
    const std::string logFile = home / "lists/Reports.log";
    TutAutoPrint print(*dialog);
    print.LogFile = logFile;
    print.ReportName = "PS";
    EXPECT_FALSE(print.PrintArchivedReports());  // neither statement is a report of this list
    const std::string text = sessiontest::ReadFile(logFile);
    EXPECT_NE(text.find("Report 0K was not printed"), std::string::npos) << text;
    EXPECT_EQ(text.find("Report 0U"), std::string::npos) << text;
}

TEST_F(PrintReportsFixture, AutomaticPrintingStoresThePrinterSettings)
{
    TutAutoPrint print(*dialog);
    print.PrinterName = "TEXT";
    print.AdvancedDriver = "CSV";
    print.OutputFile = "/tmp/labels.csv";
    SetKey("User.LabelPrinterName", std::string("Office"));
    print.StorePrinterSettings();
    auto key = [&](const char* name) { return config.Service().GetConfigValue(name).AsString(); };
    EXPECT_EQ(key("User.LabelPrinterName"), "Office");
    EXPECT_EQ(key("User.LabelOutputChoice"), "2");
    EXPECT_EQ(key("User.LabelPrinterTextDriver"), "CSV");
    EXPECT_EQ(key("User.LabelPrinterFile"), "/tmp/labels.csv");
    EXPECT_EQ(key("User.RenewalOutputChoice"), "2");
    EXPECT_EQ(key("User.PageOutputChoice"), "2");

    print.PrinterName = "Laser";
    print.AdvancedDriver = "p";
    print.OutputFile.clear();
    print.StorePrinterSettings();
    EXPECT_EQ(key("User.LabelPrinterName"), "Laser");
    EXPECT_EQ(key("User.PagePrinterName"), "Laser");
    EXPECT_EQ(key("User.LabelPrinterTextDriver"), "CSV");  // preview leaves the rest
    EXPECT_EQ(key("User.LabelOutputChoice"), "1");
}

TEST_F(PrintReportsFixture, StatementDatesPrintedWithinFourteenDays)
{
    const TDateTime today = EncodeDate(2026, 7, 1);
    Archive("ZX", "2026-06-24");                                             // statement printed 3 days ago
    Archive("0K", "2026-06-24", ", PRINTED_DATE", ", '2026-06-28'");
    Archive("ZX", "2026-05-27");                                             // printed 20 days ago, closed 35
    Archive("0K", "2026-05-27", ", PRINTED_DATE", ", '2026-06-11'");
    Archive("ZX", "2026-05-13");                                             // no statement row
    Archive("ZX", "2026-04-29");                                             // statement never printed
    Archive("0K", "2026-04-29");
    EXPECT_EQ(PostalStatementDates(list, true, false, today),
              (std::vector<std::string>{"06/24/2026*  -  printed already", "05/13/2026",
                                        "04/29/2026*  -  printed already"}));
    EXPECT_TRUE(PostalStatementDates(list, false, true, today).empty());
}

TEST_F(PrintReportsFixture, TheSetDialogOffersTheSetsOfTheNewestClose)
{
    Archive("0G", "2026-06-03", ", REPORT_TYPE, REPORT_DATA", ", 'BUNDLETOPSNP-SET1', 'x'");
    Archive("0G", "2026-06-10", ", REPORT_TYPE, REPORT_DATA", ", 'BUNDLETOPSNP-SET2', 'x'");
    Archive("0G", "2026-06-10", ", REPORT_TYPE, REPORT_DATA", ", 'BUNDLETOPSNP-SET4', 'x'");
    TpdgSetChoices sets;
    sets.SetReportID = "0G";
    EXPECT_EQ(sets.Execute(), "BUNDLETOPSNP-SET2");  // unattended: the first offered
    TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(sets.sets[1]->isVisible());
        EXPECT_FALSE(sets.sets[0]->isVisible());
        EXPECT_TRUE(sets.sets[1]->isChecked());
        sets.sets[3]->setChecked(true);
        sets.btnContinue->click();
    });
    EXPECT_EQ(sets.Execute(), "BUNDLETOPSNP-SET4");
    EXPECT_EQ(ReportSetKey("2T", 3), "BUNDLETOPSNPLP-SET3");
    EXPECT_EQ(ReportSetKey("02", 1), "");
}

TEST_F(PrintReportsFixture, OneArchivedSetNeedsNoChoice)
{
    Archive("0G", "2026-06-10", ", REPORT_TYPE, REPORT_DATA", ", 'BUNDLETOPSNP-SET3', 'x'");
    TpdgSetChoices sets;
    sets.SetReportID = "0G";
    TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    EXPECT_EQ(sets.Execute(), "BUNDLETOPSNP-SET3");
    Archive("0G", "2026-06-17", ", REPORT_TYPE", ", 'BUNDLETOPSNP-SET1'");  // newest row without data
    EXPECT_EQ(sets.Execute(), "");
}

TEST_F(PrintReportsFixture, PrintToMailRowsDoNotPrintFromTheArchivedPage)
{
    Define("02", "Subscriber List");
    const int id = Archive("2J", "2026-06-10", ", REPORT_DATA", ", 'x'");
    TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    ReportExecute.Quiet = false;
    dialog->RefreshPages();
    dialog->PageControl1->setCurrentIndex(TPdgPrintReports::pgArchived);
    ASSERT_EQ(dialog->ArchivedReportGrid->topLevelItemCount(), 1);
    dialog->ArchivedReportGrid->setCurrentItem(dialog->ArchivedReportGrid->topLevelItem(0)->child(0));
    dialog->EnableDisableControls();
    EXPECT_EQ(dialog->PrintChoices.ArchiveID, id);
    dialog->actPrintExecute();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Print to Mail renewals do not print to the printer.\r\nReport Canceled.");
    dialog->CloseArchivedReports();
}

TEST_F(PrintReportsFixture, TheArchivedPageListsTheCloseReportsByTheirNamesAlone)
{
    // As a close archives them: names blank-padded to the column, Postage Info rows without a name.
    Sql({"insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, ALPHA_REPORT_ID, "
         "DISPLAY_ALPHA_REPORT_ID, REPORT_NAME, DISPLAY_REPORT_NAME) values "
         "(901, '2026-06-10', 'ZX', 'ZX', '', '')",
         "insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, ALPHA_REPORT_ID, "
         "DISPLAY_ALPHA_REPORT_ID, REPORT_NAME, DISPLAY_REPORT_NAME) values "
         "(902, '2026-06-10', '0N', '0N', 'Press Run                     ', 'Press Run                     ')"});
    dialog->RefreshPages();
    dialog->PageControl1->setCurrentIndex(TPdgPrintReports::pgArchived);
    ASSERT_EQ(dialog->ArchivedReportGrid->topLevelItemCount(), 1);
    const QTreeWidgetItem* close = dialog->ArchivedReportGrid->topLevelItem(0);
    ASSERT_EQ(close->childCount(), 1);
    EXPECT_EQ(close->child(0)->text(1), "Press Run");
    dialog->CloseArchivedReports();
}

TEST_F(PrintReportsFixture, AFailedPrintLeavesTheRowUnprintedAndSaysWhy)
{
    Define("23", "Qualification Report", {{"ArchiveFileName", "QUAL"}, {"OutPutReportEngine", "Page"}});
    const int id = Archive("23", "2026-06-10", ", REPORT_DATA", ", 'line'");
    TvxPrintChoices request;
    ResetPrintChoices(request);
    request.ArchiveID = id;
    request.ReportID = "23";
    dialog->CallerChoices = &request;
    EXPECT_FALSE(dialog->PrepareReports());  // no printing front end in this test
    dialog->CallerChoices = nullptr;
    EXPECT_TRUE(Logged("dgPrintReport: ")) << (log.empty() ? "" : log.back());
    TVxFBTransaction tr(list.dbcList);
    TVxFBQuery q(list.dbcList, tr);
    q.SetSQL("select PRINTED_DATE from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = " + std::to_string(id));
    q.ExecQuery();
    EXPECT_TRUE(q.Fields(0).IsNull());
    q.Close();
    tr.Commit();
}
