// Configure Printers on the program's configuration (registry hives in a
// temporary folder, a list made from the list template) with a print
// server of the test's own: the keys it loads and applies to the engines,
// the file formats, the copy to the list, and the file name check.
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "printing/dialogs/TPdgChoosePrinters.h"
#include "printing/module/TPdmPrinting.h"
#include "session/tests/SessionConfigSupport.h"
#include "testsupport/PrivateCups.h"
#include "testsupport/VxTestDatabase.h"

#include "PrintingTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace printingtest;

namespace {

std::string Text(const QComboBox* box)
{
    return box->currentText().toStdString();
}

// Each test gets its own folder, registry hives, print server, list and printing module. The saved
// printer names all point at the server's one known queue, "vxtest", so a test that changes
// nothing starts from choices that OK accepts.
class ChoosePrinters : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so a server that did not start is
        // reported with its log and not as a string of wrong printer names.
        ASSERT_TRUE(cups.ready()) << cups.log();
        list = RestoreTestList(home.File("list.zcl"));
        // From here on ConfigTree->List reads and writes the restored list, which the tests on
        // SaveToList compare with the user's keys.
        config.Service().ChangeDatabase("List", list, "", "");
        const auto& user = ConfigTree->User;
        for (const TConfigType* name : {&user.LabelPrinterName, &user.RenewalPrinterName, &user.PagePrinterName})
            name->SetAsString("vxtest");
        printing.DataModuleCreate(VX_PROGRAM_DIR);
    }

    // A dialog loaded from the saved keys, as Configure Printers opens.
    std::unique_ptr<TPdgChoosePrinters> Loaded(bool saveToList = false)
    {
        // The dialog is given its page layouts and the three engines from the fixture's printing
        // module. The engines are changed in place, so a test can look at them through `printing`
        // after loading.
        auto dialog = std::make_unique<TPdgChoosePrinters>();
        dialog->SaveToList = saveToList;
        const std::vector<std::string> layouts = printing.XMLParser1.GetPageLayouts(1);
        // The engines go in the order label, report, renewal, not in the label, renewal, page
        // order used for the keys above.
        dialog->LoadPrinterDefaults(&layouts, printing.LabelPrintEngine1, printing.ReportPrintEngine1,
                                    printing.RenewalPrintEngine1);
        return dialog;
    }

    // Members are built from the top down and destroyed in reverse. The folder comes first, so
    // TMPDIR is set before the others start and is put back after they are gone; the printing
    // module comes last, so it goes while the configuration and the server still exist.
    TempHome home;
    VxTestHives hives;
    privatecups::PrivateCups cups{privatecups::PrivateCups::LoopbackPort};
    sessiontest::TestConfig config;
    std::string list;
    // Standing before any dialog is made, this answers every message box at once, so that no test
    // waits for a click.
    AnsweredBoxes boxes;
    TPdmPrinting printing;
};

}  // namespace

TEST_F(ChoosePrinters, LoadsTheSavedKeysAndAppliesThemToTheEngines)
{
    const auto& user = ConfigTree->User;
    // Choice "2" is output to a file, as the checked optLabelFile shows below; "1" is the printer.
    user.LabelOutputChoice.SetAsString("2");
    // The name ends in .csv on purpose: the LB2 format has to turn it into labels.lb2 on the
    // engine.
    user.LabelPrinterFile.SetAsString(home.File("labels.csv"));
    user.LabelPrinterTextDriver.SetAsString("LB2");
    user.RenewalPrinterAdvanced.SetAsBoolean(true);
    // The driver saved next has no leading "* ", and FilterDriverList offers such names only when
    // all drivers are shown.
    user.RenewalPrinterShowUnsupported.SetAsBoolean(true);
    user.RenewalPrinterDriver.SetAsString("24-Pin Dot Matrix Printer");
    user.PagePrinterPreview.SetAsBoolean(true);
    auto dialog = Loaded();

    EXPECT_TRUE(dialog->optLabelFile->isChecked());
    EXPECT_EQ(Text(dialog->cbLabelTextDriver), kLb2WithBarcodesCaption);
    EXPECT_EQ(Text(dialog->cbLabelPrinter), "vxtest");
    const TPrintEngine& label = printing.LabelPrintEngine1;
    EXPECT_EQ(label.PrinterDriver, kLb2WithBarcodesCaption);
    EXPECT_EQ(label.PrintFile(), home.File("labels.lb2")) << "the file takes the format's extension";
    EXPECT_FALSE(label.Preview);
    EXPECT_EQ(label.PageLayoutKind, 1);
    const TPrintEngine& renewal = printing.RenewalPrintEngine1;
    EXPECT_EQ(renewal.PrinterDriver, "24-Pin Dot Matrix Printer");
    EXPECT_EQ(renewal.RawPrinter->PrinterName, "vxtest");
    const TPrintEngine& report = printing.ReportPrintEngine1;
    // No driver was chosen for reports, so the engine stays on "gdi"; only the preview flag was
    // saved for it.
    EXPECT_EQ(report.PrinterDriver, "gdi");
    EXPECT_TRUE(report.Preview);
    EXPECT_EQ(report.PageLayoutKind, 2);

    // A second dialog is loaded from the changed key, since the first one has already read the old
    // value. This longer saved name must map to the caption without barcodes.
    user.LabelPrinterTextDriver.SetAsString("LB2 14 Line Labels (no IMb)");
    EXPECT_EQ(Text(Loaded()->cbLabelTextDriver), kLb2WithoutBarcodesCaption);
}

TEST_F(ChoosePrinters, TheFileFormatGivesTheFileItsExtension)
{
    auto dialog = Loaded();
    // Every case starts again from x.csv, so the extension seen comes from that format alone. For
    // JNMS, x.csv becomes x.txt; for CSV with Header Row it stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"JS2", "x.js2"}, {"JNMS", "x.txt"}, {"CSV with Header Row", "x.csv"}, {"IPJ", "x.ipj"}};
    for (const auto& [format, file] : cases) {
        dialog->txtLabelFile->setText(QString::fromStdString(home.File("x.csv")));
        dialog->cbLabelTextDriver->setCurrentText(format);
        // Called directly, so the check does not depend on which signals the box sends when its
        // text is set from code.
        dialog->ForceValidLabelPrinterFileTypeDropdownSelection();
        EXPECT_EQ(dialog->txtLabelFile->text().toStdString(), home.File(file)) << format;
    }
    // A format that is not in the list is cleared, not replaced by another one.
    dialog->cbLabelTextDriver->setCurrentText("No such format");
    dialog->ForceValidLabelPrinterFileTypeDropdownSelection();
    EXPECT_EQ(Text(dialog->cbLabelTextDriver), "");
}

TEST_F(ChoosePrinters, OkWithSaveToListCopiesEveryKeyButTheEndOfLabelFlags)
{
    const auto& user = ConfigTree->User;
    const auto& labels = ConfigTree->List.UserSettings.LabelPrinter;
    const auto& renewals = ConfigTree->List.UserSettings.RenewalPrinter;
    const auto& reports = ConfigTree->List.UserSettings.ReportPrinter;
    auto dialog = Loaded(true);
    dialog->optRenewalFile->setChecked(true);
    dialog->txtRenewalFile->setText(QString::fromStdString(home.File("renewals.csv")));
    // Set to true so that there is an end-of-bundle value that could wrongly reach the list; the
    // query at the end looks for it.
    dialog->chkAddEndOfBundleLabel->setChecked(true);
    dialog->chkLabelPreview->setChecked(false);
    dialog->cbPagePreview->setChecked(false);
    // This key is written behind the dialog, after loading. OK must still carry it to the list,
    // although nothing in this test sets it through a control.
    user.RenewalPrinterForceCSMRtaskFileName.SetAsBoolean(true);
    dialog->actOKExecute();
    // gtest evaluates the streamed text only when the check fails. front() is therefore reached
    // only when there is at least one box.
    ASSERT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_TRUE(dialog->Applied());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // The pairs hold references to the keys, not their values, so the loop reads both sides after
    // OK has run. A key added to the copy belongs in this table too.
    const std::pair<const TConfigType&, const TConfigType&> copies[] = {
        {user.LabelOutputChoice, labels.OutputChoice},   {user.LabelPrinterName, labels.Name},
        {user.LabelPrinterFile, labels.FileName},        {user.LabelPrinterLayout, labels.Layout},
        {user.LabelPrinterPreview, labels.Preview},      {user.LabelPrinterAdvanced, labels.Advanced},
        {user.LabelPrinterShowUnsupported, labels.ShowUnsupported},
        {user.LabelPrinterDriver, labels.Driver},        {user.LabelPrinterTextDriver, labels.TextDriver},
        {user.RenewalOutputChoice, renewals.OutputChoice}, {user.RenewalPrinterName, renewals.Name},
        {user.RenewalPrinterFile, renewals.FileName},    {user.RenewalPrinterForceCSMRtaskFileName, renewals.ForceCSMRtaskFileName},
        {user.RenewalPrinterLayout, renewals.Layout},    {user.RenewalPrinterPreview, renewals.Preview},
        {user.RenewalPrinterAdvanced, renewals.Advanced}, {user.RenewalPrinterShowUnsupported, renewals.ShowUnsupported},
        {user.RenewalPrinterDriver, renewals.Driver},    {user.RenewalPrinterTextDriver, renewals.TextDriver},
        {user.PageOutputChoice, reports.OutputChoice},   {user.PagePrinterName, reports.Name},
        {user.PagePrinterPreview, reports.Preview},
    };
    for (const auto& [from, to] : copies)
        EXPECT_EQ(to.GetAsString(), from.GetAsString()) << to.Key();
    // Two unset keys would also compare equal in the loop, so a few copies are checked against the
    // exact values that were chosen.
    EXPECT_EQ(renewals.OutputChoice.GetAsString(), "2");
    EXPECT_EQ(renewals.FileName.GetAsString(), home.File("renewals.csv"));
    EXPECT_TRUE(renewals.ForceCSMRtaskFileName.GetAsBoolean());
    EXPECT_EQ(reports.OutputChoice.GetAsString(), "1");
    EXPECT_EQ(labels.Name.GetAsString(), "vxtest");
    EXPECT_TRUE(user.LabelPrinterAddEndOfBundleLabel.GetAsBoolean());

    // The end-of labels have no copy in the list.
    TVxFBDatabase db;
    db.DatabaseName = list;
    db.Connect();
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    // The list's table is asked directly because the configuration tree offers no list key to read
    // for these flags. A count gives one row even when nothing matches, so reading the first field
    // needs no check for an empty result.
    q.SetSQL("select count(*) from tbl_config where upper(key_name) containing 'ENDOF'");
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
}

TEST_F(ChoosePrinters, WithoutSaveToListOnlyTheUsersKeysChange)
{
    auto dialog = Loaded(false);
    dialog->optLabelFile->setChecked(true);
    dialog->txtLabelFile->setText(QString::fromStdString(home.File("mine.csv")));
    dialog->actOKExecute();
    EXPECT_TRUE(dialog->Applied());
    EXPECT_EQ(ConfigTree->User.LabelPrinterFile.GetAsString(), home.File("mine.csv"));
    // The list was given no file name in SetUp, so an empty value shows that OK left the list
    // alone.
    EXPECT_EQ(ConfigTree->List.UserSettings.LabelPrinter.FileName.GetAsString(), "");
}

TEST_F(ChoosePrinters, AFileInAMissingFolderIsRefusedWithTheBrowseHint)
{
    auto dialog = Loaded();
    dialog->optLabelFile->setChecked(true);
    // The folder is never created; the file itself may be absent, as the accepted names in the
    // other tests show.
    dialog->txtLabelFile->setText(QString::fromStdString(home.File("no/such/folder/x.csv")));
    dialog->actOKExecute();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "The label printer file name path is invalid or not accessible.\r\n\r\n"
                              "Please use the Browse button to choose another file.");
    EXPECT_FALSE(dialog->Applied());
    // The user's key was empty before, so this shows that the path is checked before anything is
    // written.
    EXPECT_EQ(ConfigTree->User.LabelPrinterFile.GetAsString(), "") << "nothing saved";
}

// The test's print server has a queue but no default destination: each
// box without a saved printer takes the queue, and OK takes it.
TEST_F(ChoosePrinters, AServerWithQueuesButNoDefaultOffersItsFirstQueue)
{
    // With a default destination the boxes could fill from that, and the test would say nothing
    // about the first queue.
    ASSERT_EQ(GetDefaultPrinterName(), "");
    const auto& user = ConfigTree->User;
    // Clears the names SetUp saved, which would otherwise be shown as they are.
    for (const TConfigType* name : {&user.LabelPrinterName, &user.RenewalPrinterName, &user.PagePrinterName})
        name->SetAsString("");
    auto dialog = Loaded();
    for (const QComboBox* box : {dialog->cbLabelPrinter, dialog->cbRenewalPrinter, dialog->cbPagePrinter})
        EXPECT_EQ(Text(box), "vxtest") << box->objectName().toStdString();
    dialog->actOKExecute();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_EQ(printing.ReportPrintEngine1.RawPrinter->PrinterName, "vxtest");
}

// A machine without a printer: each printer box says so, and OK keeps the
// other choices instead of refusing words the user never chose; a printer
// name that is not in the list is still refused.
TEST_F(ChoosePrinters, AMachineWithoutPrintersSaysSoAndOkKeepsTheOtherChoices)
{
    // The saved keys still say "vxtest", which now names no queue. The removal has to come before
    // the dialog is loaded.
    ASSERT_TRUE(cups.removeQueue("vxtest")) << cups.log();
    auto dialog = Loaded();
    for (const QComboBox* box : {dialog->cbLabelPrinter, dialog->cbRenewalPrinter, dialog->cbPagePrinter}) {
        // The sentence is only the text of the box and not an item in it, so it cannot be picked
        // as though it were a printer.
        EXPECT_EQ(box->count(), 0) << box->objectName().toStdString();
        EXPECT_EQ(Text(box), "You need to install a printer.") << box->objectName().toStdString();
    }
    dialog->optLabelFile->setChecked(true);
    dialog->txtLabelFile->setText(QString::fromStdString(home.File("labels.csv")));
    dialog->actOKExecute();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    EXPECT_TRUE(dialog->Applied());
    EXPECT_EQ(ConfigTree->User.LabelOutputChoice.GetAsString(), "2");
    EXPECT_EQ(ConfigTree->User.LabelPrinterFile.GetAsString(), home.File("labels.csv"));

    // The first dialog raised no box, so the single text counted below belongs to this one.
    auto typed = Loaded();
    typed->cbPagePrinter->setCurrentText("Gone");
    typed->actOKExecute();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "When you choose a page printer name, you\r\nmust choose one from the list.");
    EXPECT_FALSE(typed->Applied());
}

TEST_F(ChoosePrinters, ChoicesNotFromTheListsAreNamedTogether)
{
    auto dialog = Loaded();
    dialog->cbLabelLayout->setCurrentText("No such layout");
    // With the advanced choice on, the driver name counts too, so both it and the layout are wrong
    // at once.
    dialog->chkLabelAdvanced->setChecked(true);
    dialog->cbLabelDriver->setCurrentText("No such driver");
    dialog->actOKExecute();
    // One box carries both complaints, the layout first and the driver second, with a blank line
    // between them.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "When you choose a page layout for the label\r\nprinter, you must choose one from the list."
                              "\r\n\r\nWhen you choose an advanced label driver,\r\nyou must choose one from the list.");
    EXPECT_FALSE(dialog->Applied());
}

TEST(ChoosePrintersDrivers, OnlySupportedAdvancedDriversAreOfferedUnlessAllAreShown)
{
    // CSV, gdi and the plain text driver are missing from both results, since they are not
    // advanced drivers. A leading "* " marks a supported one. The input is out of order because
    // the result must come back sorted, and the star sorts before letters.
    const std::vector<std::string> list = {"CSV", "gdi", "* Zebra 203", "Plain Text Report Output", "Epson 24",
                                           "* Datamax"};
    EXPECT_EQ(TPdgChoosePrinters::FilterDriverList(list, false), (std::vector<std::string>{"* Datamax", "* Zebra 203"}));
    EXPECT_EQ(TPdgChoosePrinters::FilterDriverList(list, true),
              (std::vector<std::string>{"* Datamax", "* Zebra 203", "Epson 24"}));

    // This test has no fixture to start the QApplication, which must exist before any widget is
    // made.
    EnsureQtApp();
    TPdgChoosePrinters dialog;
    for (const char* item : {"* Datamax", "* Zebra 203"})
        dialog.cbLabelDriver->addItem(item);
    // The saved name and the box may disagree about the star. "Zebra 203" gains one and finds its
    // item, "* Epson 24" loses its own, "Epson 24" ends up empty, and a name that already matches
    // stays.
    const std::pair<const char*, const char*> cases[] = {
        {"Zebra 203", "* Zebra 203"}, {"* Epson 24", "Epson 24"}, {"Epson 24", ""}, {"* Datamax", "* Datamax"}};
    for (const auto& [saved, shown] : cases) {
        dialog.cbLabelDriver->setCurrentText(saved);
        dialog.FixLabelDriverSelection();
        EXPECT_EQ(Text(dialog.cbLabelDriver), shown) << saved;
    }
}
