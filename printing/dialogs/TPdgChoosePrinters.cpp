// The Configure Printers dialog.
#include "printing/dialogs/TPdgChoosePrinters.h"

#include "foundation/config/utConfig.h"
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/os/FileNames.h"
#include "platform/spool/RawPrinter.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "printing/engine/TPrintEngine.h"
#include "printing/module/TPdmPrinting.h"
#include "printing/module/TRAWPrinter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <algorithm>

using vxui::FromQt;
using vxui::ToQt;

namespace {

// What a printer box shows on a machine without printers.
const char* const kNoPrinterText = "You need to install a printer.";

std::string Text(const QComboBox* box)
{
    return FromQt(box->currentText());
}

std::string Text(const QLineEdit* edit)
{
    return FromQt(edit->text());
}

// The index of the item equal to the box's text; -1 when none is.
int ItemIndex(const QComboBox* box)
{
    return box->findText(box->currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
}

bool HasSelectedItem(const QComboBox* box)
{
    return ItemIndex(box) >= 0;
}

void SetText(QComboBox* box, const std::string& text)
{
    box->setEditText(ToQt(text));
}

void ClearText(QComboBox* box)
{
    box->setCurrentIndex(-1);
    box->setEditText(QString());
}

void Fill(QComboBox* box, const std::vector<std::string>& items)
{
    box->clear();
    for (const std::string& item : items)
        box->addItem(ToQt(item));
    ClearText(box);
}

QComboBox* MakeCombo(QWidget* parent, const char* name, int x, int y, int w)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setGeometry(x, y, w, 21);
    return box;
}

template <class T> T* Make(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h = 17)
{
    auto* control = new T(QString::fromUtf8(caption), parent);
    control->setObjectName(name);
    control->setGeometry(x, y, w, h);
    return control;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string LabelExtension(const std::string& format)
{
    static const std::pair<const char*, const char*> kExtensions[] = {
        {"CSV", ".csv"}, {"JS2", ".js2"}, {"LB2", ".lb2"}, {"IPJ", ".ipj"}};
    const std::string head = format.substr(0, 3);
    for (const auto& [prefix, extension] : kExtensions)
        if (format.size() >= 3 && head == prefix)
            return extension;
    return ".txt";
}

std::string RenewalExtension(const std::string& format)
{
    return format.rfind("CSV", 0) == 0 ? ".csv" : ".txt";
}

// One saved setting: its per-user key, its list copy (none for the two
// end-of labels) and the value the dialog gives it.
struct TPrinterSetting {
    const TConfigType& user;
    const TConfigType* list;
    bool boolean;
    std::string text;
    bool checked;
};

TPrinterSetting TextSetting(const TConfigType& user, const TConfigType* list, const std::string& text)
{
    return {user, list, false, Trim(text), false};
}

TPrinterSetting BoolSetting(const TConfigType& user, const TConfigType* list, bool checked)
{
    return {user, list, true, {}, checked};
}

}  // namespace

const std::vector<std::string>& LabelFileFormats()
{
    static const std::vector<std::string> formats = {"CSV",
                                                     kCsvWithHeaderCaption,
                                                     "IPJ",
                                                     "JNMS",
                                                     "JS2",
                                                     kLb2WithBarcodesCaption,
                                                     kLb2WithoutBarcodesCaption,
                                                     "Text Labels (no barcodes)",
                                                     "8 Line Text Labels",
                                                     "8 Line Text Labels 40 Wide (no barcodes)",
                                                     "8 Line Text Labels 65 Wide"};
    return formats;
}

const std::vector<std::string>& RenewalFileFormats()
{
    static const std::vector<std::string> formats = {"CSV", "Plain Text Report Output"};
    return formats;
}

TPdgChoosePrinters::TPdgChoosePrinters(QWidget* owner) : TPVxDialog(owner)
{
    setObjectName("PdgChoosePrinters");
    setWindowTitle(QStringLiteral("Configure Printers"));
    pcChoosePrinters = new QTabWidget(this);
    pcChoosePrinters->setObjectName("pcChoosePrinters");
    pcChoosePrinters->setGeometry(8, 8, 385, 313);
    BuildLabelTab();
    BuildPageTab();
    BuildRenewalTab();
    OKBtn = Make<QPushButton>(this, "OKBtn", "&OK", 232, 332, 75, 25);
    OKBtn->setDefault(true);
    CancelBtn = Make<QPushButton>(this, "CancelBtn", "&Cancel", 316, 332, 75, 25);
    Bind();
    // FormCreate of this form: not saving to the list, the Labels tab up.
    SaveToList = false;
    pcChoosePrinters->setCurrentWidget(tsLabelPrinter);
}

void TPdgChoosePrinters::BuildLabelTab()
{
    tsLabelPrinter = new QWidget;
    tsLabelPrinter->setObjectName("tsLabelPrinter");
    pcChoosePrinters->addTab(tsLabelPrinter, QStringLiteral("Labels"));
    QWidget* t = tsLabelPrinter;
    optLabelSpool = Make<QRadioButton>(t, "optLabelSpool", "Send Labels to Printer", 8, 6, 200);
    gbLabelSpool = Make<QGroupBox>(t, "gbLabelSpool", "", 8, 24, 365, 150);
    QWidget* g = gbLabelSpool;
    lbLabelPrinterName = Make<QLabel>(g, "lbLabelPrinterName", "Printer Name:", 8, 12, 90);
    cbLabelPrinter = MakeCombo(g, "cbLabelPrinter", 100, 10, 255);
    chkLabelAdvanced = Make<QCheckBox>(g, "chkLabelAdvanced", "&Advanced Driver", 8, 38, 125);
    cbLabelDriver = MakeCombo(g, "cbLabelDriver", 135, 36, 220);
    lbLabelPageLayoutName = Make<QLabel>(g, "lbLabelPageLayoutName", "Page Layout:", 8, 64, 90);
    cbLabelLayout = MakeCombo(g, "cbLabelLayout", 100, 62, 255);
    chkLabelPreview = Make<QCheckBox>(g, "chkLabelPreview", "Pre&view before printing", 8, 88, 170);
    chkLabelShowAll = Make<QCheckBox>(g, "chkLabelShowAll", "&Show Unsupported Drivers", 185, 88, 170);
    chkAddEndOfBundleLabel = Make<QCheckBox>(g, "chkAddEndOfBundleLabel", "Add End of &Bundle Labels", 8, 108, 170);
    chkAddEndOfContainerLabel =
        Make<QCheckBox>(g, "chkAddEndOfContainerLabel", "Add End of &Container Labels", 8, 128, 190);
    optLabelFile = Make<QRadioButton>(t, "optLabelFile", "Send Labels to File", 8, 180, 200);
    GroupBox4 = Make<QGroupBox>(t, "GroupBox4", "", 8, 198, 365, 80);
    lbLabelFileName = Make<QLabel>(GroupBox4, "lbLabelFileName", "File Name:", 8, 14, 80);
    txtLabelFile = new QLineEdit(GroupBox4);
    txtLabelFile->setObjectName("txtLabelFile");
    txtLabelFile->setGeometry(90, 12, 190, 21);
    btnLabelFile = Make<QPushButton>(GroupBox4, "btnLabelFile", "Browse", 286, 10, 70, 25);
    lbLabelFileFormat = Make<QLabel>(GroupBox4, "lbLabelFileFormat", "File Format:", 8, 44, 80);
    cbLabelTextDriver = MakeCombo(GroupBox4, "cbLabelTextDriver", 90, 42, 266);
    for (const std::string& format : LabelFileFormats())
        cbLabelTextDriver->addItem(ToQt(format));
    cbLabelTextDriver->setCurrentIndex(0);
}

void TPdgChoosePrinters::BuildPageTab()
{
    tsPagePrinter = new QWidget;
    tsPagePrinter->setObjectName("tsPagePrinter");
    pcChoosePrinters->addTab(tsPagePrinter, QStringLiteral("Page Reports"));
    auto* group = Make<QGroupBox>(tsPagePrinter, "gbPagePrinter", "Send &Page Reports to:", 8, 8, 365, 80);
    cbPagePrinter = MakeCombo(group, "cbPagePrinter", 8, 22, 345);
    cbPagePreview = Make<QCheckBox>(group, "cbPagePreview", "Pr&eview before printing", 8, 52, 200);
}

void TPdgChoosePrinters::BuildRenewalTab()
{
    tsRenewalPrinter = new QWidget;
    tsRenewalPrinter->setObjectName("tsRenewalPrinter");
    pcChoosePrinters->addTab(tsRenewalPrinter, QStringLiteral("Renewals"));
    QWidget* t = tsRenewalPrinter;
    optRenewalSpool = Make<QRadioButton>(t, "optRenewalSpool", "Send Renewals to Printer", 8, 6, 200);
    gbRenewalSpool = Make<QGroupBox>(t, "gbRenewalSpool", "", 8, 24, 365, 120);
    QWidget* g = gbRenewalSpool;
    lbRenewalPrinterName = Make<QLabel>(g, "lbRenewalPrinterName", "Printer Name:", 8, 12, 90);
    cbRenewalPrinter = MakeCombo(g, "cbRenewalPrinter", 100, 10, 255);
    chkRenewalAdvanced = Make<QCheckBox>(g, "chkRenewalAdvanced", "Advanced &Driver", 8, 38, 125);
    cbRenewalDriver = MakeCombo(g, "cbRenewalDriver", 135, 36, 220);
    lbRenewalPageLayoutName = Make<QLabel>(g, "lbRenewalPageLayoutName", "Page Layout:", 8, 64, 90);
    cbRenewalLayout = MakeCombo(g, "cbRenewalLayout", 100, 62, 255);
    chkRenewalPreview = Make<QCheckBox>(g, "chkRenewalPreview", "Previe&w before printing", 8, 92, 170);
    chkRenewalShowAll = Make<QCheckBox>(g, "chkRenewalShowAll", "Show &Unsupported Drivers", 185, 92, 170);
    optRenewalFile = Make<QRadioButton>(t, "optRenewalFile", "Send Renewals to File", 8, 150, 200);
    gbRenewalFile = Make<QGroupBox>(t, "gbRenewalFile", "", 8, 168, 365, 80);
    lbRenewalFileName = Make<QLabel>(gbRenewalFile, "lbRenewalFileName", "File Name:", 8, 14, 80);
    txtRenewalFile = new QLineEdit(gbRenewalFile);
    txtRenewalFile->setObjectName("txtRenewalFile");
    txtRenewalFile->setGeometry(90, 12, 190, 21);
    btnRenewalFile = Make<QPushButton>(gbRenewalFile, "btnRenewalFile", "Browse", 286, 10, 70, 25);
    lbRenewalFileFormat = Make<QLabel>(gbRenewalFile, "lbRenewalFileFormat", "File Format:", 8, 44, 80);
    cbRenewalTextDriver = MakeCombo(gbRenewalFile, "cbRenewalTextDriver", 90, 42, 266);
    for (const std::string& format : RenewalFileFormats())
        cbRenewalTextDriver->addItem(ToQt(format));
    cbRenewalTextDriver->setCurrentIndex(0);
}

void TPdgChoosePrinters::Bind()
{
    connect(OKBtn, &QPushButton::clicked, this, [this] { actOKExecute(); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    connect(btnLabelFile, &QPushButton::clicked, this, [this] { actLabelFileNameExecute(); });
    connect(btnRenewalFile, &QPushButton::clicked, this, [this] { actRenewalFileNameExecute(); });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{optLabelSpool, optLabelFile, chkLabelAdvanced,
                                                                      chkLabelPreview, chkAddEndOfBundleLabel,
                                                                      chkAddEndOfContainerLabel})
        connect(b, &QAbstractButton::clicked, this, [this] { setLabelControlStates(); });
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{optRenewalSpool, optRenewalFile, chkRenewalAdvanced, chkRenewalPreview})
        connect(b, &QAbstractButton::clicked, this, [this] { setRenewalControlStates(); });
    connect(chkLabelShowAll, &QCheckBox::clicked, this, [this] { chkLabelShowAllClick(); });
    connect(chkRenewalShowAll, &QCheckBox::clicked, this, [this] { chkRenewalShowAllClick(); });
    for (QComboBox* box : {cbLabelPrinter, cbRenewalPrinter, cbPagePrinter, cbLabelDriver, cbRenewalDriver,
                           cbLabelLayout, cbRenewalLayout}) {
        // The user's changes only: typing, or choosing from the list.
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, box] { ForceValidDropdownSelection(box); });
        connect(box, &QComboBox::activated, this, [this, box] { ForceValidDropdownSelection(box); });
    }
    connect(cbLabelTextDriver, &QComboBox::activated, this, [this] { ForceValidLabelPrinterFileTypeDropdownSelection(); });
    connect(cbLabelTextDriver->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbLabelTextDriverExit(); });
    connect(cbRenewalTextDriver, &QComboBox::activated, this,
            [this] { ForceValidRenewalPrinterFileTypeDropdownSelection(); });
    connect(cbRenewalTextDriver->lineEdit(), &QLineEdit::editingFinished, this, [this] { cbRenewalTextDriverExit(); });
    SaveDialog = [this](const std::string& title, const std::string& name, const std::string& suffix) {
        QFileDialog dialog(this, ToQt(title), QString(),
                           QStringLiteral("Comma-separated values (*.csv);;All (*)"));
        dialog.setObjectName("dlgSave");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(ToQt(suffix));
        dialog.selectFile(ToQt(name));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? FromQt(dialog.selectedFiles().front())
                   : std::string();
    };
}

std::vector<std::string> TPdgChoosePrinters::FilterDriverList(const std::vector<std::string>& printerList, bool showAll)
{
    std::vector<std::string> drivers;
    for (const std::string& entry : printerList) {
        if (entry == "gdi" || entry == "CSV" || entry.find("Text") != std::string::npos)
            continue;
        if (showAll || entry.rfind("*", 0) == 0)
            drivers.push_back(entry);
    }
    std::sort(drivers.begin(), drivers.end());
    return drivers;
}

namespace {

void FixDriverSelection(QComboBox* box)
{
    SelectComboItemByText(box);
    if (HasSelectedItem(box))
        return;
    const std::string text = Text(box);
    if (text.rfind("*", 0) != 0) {
        SetText(box, "* " + text);
        SelectComboItemByText(box);
        if (!HasSelectedItem(box)) {
            ClearText(box);
            SelectComboItemByText(box);
        }
    } else {
        SetText(box, text.size() > 2 ? text.substr(2) : std::string());
        SelectComboItemByText(box);
    }
}

}  // namespace

void TPdgChoosePrinters::FixLabelDriverSelection()
{
    FixDriverSelection(cbLabelDriver);
}

void TPdgChoosePrinters::FixRenewalDriverSelection()
{
    FixDriverSelection(cbRenewalDriver);
}

void TPdgChoosePrinters::LoadPrinterName(QComboBox* box, const std::string& saved)
{
    SetText(box, saved);
    SelectComboItemByText(box);
    if (!HasSelectedItem(box))
        ClearText(box);
    if (Text(box).empty() && box->count() > 0) {
        SetText(box, vxspool::defaultPrinterName());
        SelectComboItemByText(box);
        // A print server with queues but no default destination: its first queue.
        if (!HasSelectedItem(box))
            SetText(box, FromQt(box->itemText(0)));
        SelectComboItemByText(box);
    }
    if (Text(box).empty()) {
        const std::string fallback = GetDefaultPrinterName();
        SetText(box, fallback.empty() ? std::string(kNoPrinterText) : fallback);
    }
}

void TPdgChoosePrinters::LoadPrinterDefaults(const std::vector<std::string>* layoutNames, TPrintEngine& label,
                                             TPrintEngine& report, TPrintEngine& renewal)
{
    label_ = &label;
    report_ = &report;
    renewal_ = &renewal;
    loading_ = true;
    const auto& user = ConfigTree->User;
    const std::vector<std::string> printers = vxspool::printerNames();
    Fill(cbLabelPrinter, printers);
    Fill(cbRenewalPrinter, printers);
    Fill(cbPagePrinter, printers);
    Fill(cbLabelDriver, FilterDriverList(label.PrinterList(), false));
    if (layoutNames) {
        Fill(cbLabelLayout, *layoutNames);
        Fill(cbRenewalLayout, *layoutNames);
    }
    Fill(cbRenewalDriver, FilterDriverList(renewal.PrinterList(), false));

    // Labels.
    (user.LabelOutputChoice.GetAsString() == "2" ? optLabelFile : optLabelSpool)->setChecked(true);
    LoadPrinterName(cbLabelPrinter, user.LabelPrinterName.GetAsString());
    txtLabelFile->setText(ToQt(user.LabelPrinterFile.GetAsString()));
    SetText(cbLabelLayout, user.LabelPrinterLayout.GetAsString());
    SelectComboItemByText(cbLabelLayout);
    chkLabelPreview->setChecked(user.LabelPrinterPreview.GetAsBoolean());
    chkLabelAdvanced->setChecked(user.LabelPrinterAdvanced.GetAsBoolean());
    chkAddEndOfContainerLabel->setChecked(user.LabelPrinterAddEndOfContainerLabel.GetAsBoolean());
    chkAddEndOfBundleLabel->setChecked(user.LabelPrinterAddEndOfBundleLabel.GetAsBoolean());
    chkLabelShowAll->setChecked(user.LabelPrinterShowUnsupported.GetAsBoolean());
    Fill(cbLabelDriver, FilterDriverList(label.PrinterList(), chkLabelShowAll->isChecked()));
    SetText(cbLabelDriver, user.LabelPrinterDriver.GetAsString());
    FixLabelDriverSelection();
    std::string format = user.LabelPrinterTextDriver.GetAsString();
    if (format == "LB2")
        format = kLb2WithBarcodesCaption;
    else
        format = ReplaceAll(format, "IMb)", "barcodes)");
    SetText(cbLabelTextDriver, format);
    cbLabelTextDriver->setCurrentIndex(ItemIndex(cbLabelTextDriver));
    SetText(cbLabelTextDriver, format);
    cbLabelTextDriverExit();

    // Renewals.
    (user.RenewalOutputChoice.GetAsString() == "2" ? optRenewalFile : optRenewalSpool)->setChecked(true);
    LoadPrinterName(cbRenewalPrinter, user.RenewalPrinterName.GetAsString());
    txtRenewalFile->setText(ToQt(user.RenewalPrinterFile.GetAsString()));
    SetText(cbRenewalLayout, user.RenewalPrinterLayout.GetAsString());
    SelectComboItemByText(cbRenewalLayout);
    chkRenewalPreview->setChecked(user.RenewalPrinterPreview.GetAsBoolean());
    chkRenewalAdvanced->setChecked(user.RenewalPrinterAdvanced.GetAsBoolean());
    chkRenewalShowAll->setChecked(user.RenewalPrinterShowUnsupported.GetAsBoolean());
    Fill(cbRenewalDriver, FilterDriverList(renewal.PrinterList(), chkRenewalShowAll->isChecked()));
    SetText(cbRenewalDriver, user.RenewalPrinterDriver.GetAsString());
    FixRenewalDriverSelection();
    SetText(cbRenewalTextDriver, user.RenewalPrinterTextDriver.GetAsString());
    cbRenewalTextDriver->setCurrentIndex(ItemIndex(cbRenewalTextDriver));
    SetText(cbRenewalTextDriver, user.RenewalPrinterTextDriver.GetAsString());
    cbRenewalTextDriverExit();

    // Page reports.
    LoadPrinterName(cbPagePrinter, user.PagePrinterName.GetAsString());
    cbPagePreview->setChecked(user.PagePrinterPreview.GetAsBoolean());

    loading_ = false;
    setLabelControlStates();
    setRenewalControlStates();
    ApplyToEngines();
}

void TPdgChoosePrinters::ApplyToEngines()
{
    // Labels.
    ForceValidLabelPrinterFileTypeDropdownSelection();
    label_->PageLayout = Text(cbLabelLayout);
    label_->PageLayoutKind = 1;
    label_->RawPrinter->PrinterName = TextBeforeOn(Text(cbLabelPrinter));
    if (optLabelFile->isChecked()) {
        label_->SetPrintFile(Text(txtLabelFile));
        label_->PrinterDriver = Text(cbLabelTextDriver);
        label_->Preview = false;
    } else {
        label_->SetPrintFile(std::string());
    }
    if (optLabelSpool->isChecked()) {
        label_->PrinterDriver = chkLabelAdvanced->isChecked() ? Text(cbLabelDriver) : std::string("gdi");
        label_->Preview = !chkLabelAdvanced->isChecked() && chkLabelPreview->isChecked();
    }

    // Renewals.
    ForceValidRenewalPrinterFileTypeDropdownSelection();
    renewal_->PageLayout = Text(cbRenewalLayout);
    renewal_->PageLayoutKind = 1;
    if (optRenewalFile->isChecked()) {
        renewal_->SetPrintFile(Text(txtRenewalFile));
        renewal_->PrinterDriver = Text(cbRenewalTextDriver);
        renewal_->Preview = false;
    } else {
        renewal_->SetPrintFile(std::string());
    }
    if (optRenewalSpool->isChecked()) {
        renewal_->RawPrinter->PrinterName = TextBeforeOn(Text(cbRenewalPrinter));
        renewal_->PrinterDriver = chkRenewalAdvanced->isChecked() ? Text(cbRenewalDriver) : std::string("gdi");
        renewal_->Preview = !chkRenewalAdvanced->isChecked() && chkRenewalPreview->isChecked();
    } else {
        renewal_->RawPrinter->PrinterName.clear();
    }

    // Page reports: always a printer, through GDI.
    report_->PageLayout.clear();
    report_->PageLayoutKind = 2;
    report_->RawPrinter->PrinterName = TextBeforeOn(Text(cbPagePrinter));
    report_->Preview = cbPagePreview->isChecked();
    report_->PrinterDriver = "gdi";
}

void TPdgChoosePrinters::ApplyPrinterChoices()
{
    const auto& user = ConfigTree->User;
    const auto& labelList = ConfigTree->List.UserSettings.LabelPrinter;
    const auto& renewalList = ConfigTree->List.UserSettings.RenewalPrinter;
    const auto& reportList = ConfigTree->List.UserSettings.ReportPrinter;
    const TPrinterSetting settings[] = {
        TextSetting(user.LabelOutputChoice, &labelList.OutputChoice, optLabelFile->isChecked() ? "2" : "1"),
        TextSetting(user.LabelPrinterName, &labelList.Name, Text(cbLabelPrinter)),
        TextSetting(user.LabelPrinterFile, &labelList.FileName, Text(txtLabelFile)),
        TextSetting(user.LabelPrinterLayout, &labelList.Layout, Text(cbLabelLayout)),
        BoolSetting(user.LabelPrinterPreview, &labelList.Preview, chkLabelPreview->isChecked()),
        BoolSetting(user.LabelPrinterAdvanced, &labelList.Advanced, chkLabelAdvanced->isChecked()),
        BoolSetting(user.LabelPrinterAddEndOfContainerLabel, nullptr, chkAddEndOfContainerLabel->isChecked()),
        BoolSetting(user.LabelPrinterAddEndOfBundleLabel, nullptr, chkAddEndOfBundleLabel->isChecked()),
        BoolSetting(user.LabelPrinterShowUnsupported, &labelList.ShowUnsupported, chkLabelShowAll->isChecked()),
        TextSetting(user.LabelPrinterDriver, &labelList.Driver, Text(cbLabelDriver)),
        TextSetting(user.LabelPrinterTextDriver, &labelList.TextDriver, Text(cbLabelTextDriver)),
        TextSetting(user.RenewalOutputChoice, &renewalList.OutputChoice, optRenewalFile->isChecked() ? "2" : "1"),
        TextSetting(user.RenewalPrinterName, &renewalList.Name, Text(cbRenewalPrinter)),
        TextSetting(user.RenewalPrinterFile, &renewalList.FileName, Text(txtRenewalFile)),
        TextSetting(user.RenewalPrinterLayout, &renewalList.Layout, Text(cbRenewalLayout)),
        BoolSetting(user.RenewalPrinterPreview, &renewalList.Preview, chkRenewalPreview->isChecked()),
        BoolSetting(user.RenewalPrinterAdvanced, &renewalList.Advanced, chkRenewalAdvanced->isChecked()),
        BoolSetting(user.RenewalPrinterShowUnsupported, &renewalList.ShowUnsupported, chkRenewalShowAll->isChecked()),
        TextSetting(user.RenewalPrinterDriver, &renewalList.Driver, Text(cbRenewalDriver)),
        TextSetting(user.RenewalPrinterTextDriver, &renewalList.TextDriver, Text(cbRenewalTextDriver)),
        TextSetting(user.PageOutputChoice, &reportList.OutputChoice, "1"),
        TextSetting(user.PagePrinterName, &reportList.Name, Text(cbPagePrinter)),
        BoolSetting(user.PagePrinterPreview, &reportList.Preview, cbPagePreview->isChecked()),
    };
    for (const TPrinterSetting& s : settings) {
        if (s.boolean)
            s.user.SetAsBoolean(s.checked);
        else
            s.user.SetAsString(s.text);
        if (!SaveToList || !s.list)
            continue;
        if (s.boolean)
            s.list->SetAsBoolean(s.user.GetAsBoolean());
        else
            s.list->SetAsString(s.user.GetAsString());
        if (&s.user == &user.RenewalPrinterFile)
            renewalList.ForceCSMRtaskFileName.SetAsBoolean(user.RenewalPrinterForceCSMRtaskFileName.GetAsBoolean());
    }
    ApplyToEngines();
}

std::string TPdgChoosePrinters::ChoiceMessages()
{
    std::vector<std::string> pairs;
    auto check = [&](bool failed, const char* first, const char* second) {
        if (failed)
            pairs.push_back(std::string(first) + "\r\n" + second);
    };
    const std::string defaultName = GetDefaultPrinterName();
    // A printer box not from its list, unless it only says that the machine
    // has no printer: then the user chose nothing to refuse, and OK keeps
    // the other choices (reports open in the preview).
    auto notFromTheList = [&](QComboBox* box) {
        return !HasSelectedItem(box) && Text(box) != defaultName && !(box->count() == 0 && Text(box) == kNoPrinterText);
    };
    auto csvWithoutFile = [](QCheckBox* advanced, QRadioButton* toFile, QLineEdit* file, QComboBox* driver) {
        const std::string name = Text(driver);
        return advanced->isChecked() && !(toFile->isChecked() && !Trim(Text(file)).empty()) &&
               (name == "CSV" || name == kCsvWithHeaderCaption);
    };
    check(!HasSelectedItem(cbLabelLayout) && !Text(cbLabelLayout).empty(),
          "When you choose a page layout for the label", "printer, you must choose one from the list.");
    check(notFromTheList(cbLabelPrinter),
          "When you choose a label printer name, you", "must choose one from the list.");
    check(!HasSelectedItem(cbLabelDriver) && chkLabelAdvanced->isChecked(),
          "When you choose an advanced label driver,", "you must choose one from the list.");
    check(csvWithoutFile(chkLabelAdvanced, optLabelFile, txtLabelFile, cbLabelDriver),
          "When you choose the CSV advanced driver for the", "label printer, you must also choose a file name.");
    check(!HasSelectedItem(cbRenewalLayout) && !Text(cbRenewalLayout).empty(),
          "When you choose a page layout for the renewal", "printer, you must choose one from the list.");
    check(notFromTheList(cbRenewalPrinter),
          "When you choose a renewal printer name, you", "must choose one from the list.");
    check(!HasSelectedItem(cbRenewalDriver) && chkRenewalAdvanced->isChecked(),
          "When you choose an advanced renewal driver,", "you must choose one from the list.");
    check(csvWithoutFile(chkRenewalAdvanced, optRenewalFile, txtRenewalFile, cbRenewalDriver),
          "When you choose the CSV advanced driver for the", "renewal printer, you must also choose a file name.");
    check(notFromTheList(cbPagePrinter),
          "When you choose a page printer name, you", "must choose one from the list.");
    std::string text;
    for (const std::string& pair : pairs)
        text += (text.empty() ? "" : "\r\n\r\n") + pair;
    return text;
}

void TPdgChoosePrinters::actOKExecute()
{
    const std::string messages = ChoiceMessages();
    if (!messages.empty()) {
        vxui::MessageDlg(messages, vxui::MsgDlgType::mtError, vxui::mbCancel, this);
        return;
    }
    done(QDialog::Accepted);
}

void TPdgChoosePrinters::actCancelExecute()
{
    applied_ = false;
    done(QDialog::Rejected);
}

void TPdgChoosePrinters::FormShow()
{
    applied_ = false;
}

void TPdgChoosePrinters::showEvent(QShowEvent* event)
{
    FormShow();
    TPVxDialog::showEvent(event);
}

bool TPdgChoosePrinters::FormCloseQuery()
{
    if (!ValidateOutputFiles())
        return false;
    ApplyPrinterChoices();
    applied_ = true;
    return true;
}

void TPdgChoosePrinters::done(int result)
{
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    TPVxDialog::done(result);
}

bool TPdgChoosePrinters::ValidateOutputFiles()
{
    std::vector<std::string> messages;
    if (optLabelFile->isChecked())
        ValidateFileName(Text(txtLabelFile), "label printer", messages);
    if (optRenewalFile->isChecked())
        ValidateFileName(Text(txtRenewalFile), "renewals printer", messages);
    if (messages.empty())
        return true;
    std::string text;
    for (const std::string& line : messages)
        text += (text.empty() ? "" : "\r\n") + line;
    text += "\r\n\r\nPlease use the Browse button to choose another file.";
    vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    return false;
}

namespace {

// Enables the controls of a printer choice: the printer group with the
// advanced driver's twins, and the file group.
struct TPrinterTabControls {
    QRadioButton *spool, *file;
    std::vector<QWidget*> spoolControls;      // enabled while printing to a printer
    QCheckBox* advanced;
    std::vector<QWidget*> advancedControls;   // enabled with the advanced driver
    std::vector<QWidget*> gdiControls;        // enabled without it
    std::vector<QWidget*> fileControls;
};

void SetControlStates(const TPrinterTabControls& c)
{
    const bool spool = c.spool->isChecked();
    for (QWidget* w : c.spoolControls)
        w->setEnabled(spool);
    c.advanced->setEnabled(spool);
    for (QWidget* w : c.advancedControls)
        w->setEnabled(spool && c.advanced->isChecked());
    for (QWidget* w : c.gdiControls)
        w->setEnabled(spool && !c.advanced->isChecked());
    for (QWidget* w : c.fileControls)
        w->setEnabled(c.file->isChecked());
}

}  // namespace

void TPdgChoosePrinters::setLabelControlStates()
{
    if (loading_)
        return;
    SetControlStates({optLabelSpool,
                      optLabelFile,
                      {lbLabelPrinterName, lbLabelPageLayoutName, cbLabelPrinter, cbLabelLayout},
                      chkLabelAdvanced,
                      {cbLabelDriver, chkLabelShowAll},
                      {chkLabelPreview, chkAddEndOfContainerLabel, chkAddEndOfBundleLabel},
                      {btnLabelFile, lbLabelFileName, lbLabelFileFormat, cbLabelTextDriver, txtLabelFile}});
}

void TPdgChoosePrinters::setRenewalControlStates()
{
    if (loading_)
        return;
    SetControlStates({optRenewalSpool,
                      optRenewalFile,
                      {lbRenewalPrinterName, lbRenewalPageLayoutName, cbRenewalPrinter, cbRenewalLayout},
                      chkRenewalAdvanced,
                      {cbRenewalDriver, chkRenewalShowAll},
                      {chkRenewalPreview},
                      {btnRenewalFile, lbRenewalFileName, lbRenewalFileFormat, cbRenewalTextDriver, txtRenewalFile}});
}

void TPdgChoosePrinters::chkLabelShowAllClick()
{
    const std::string text = Text(cbLabelDriver);
    Fill(cbLabelDriver, FilterDriverList(label_->PrinterList(), chkLabelShowAll->isChecked()));
    SetText(cbLabelDriver, text);
    FixLabelDriverSelection();
    setLabelControlStates();
}

void TPdgChoosePrinters::chkRenewalShowAllClick()
{
    const std::string text = Text(cbRenewalDriver);
    Fill(cbRenewalDriver, FilterDriverList(renewal_->PrinterList(), chkRenewalShowAll->isChecked()));
    SetText(cbRenewalDriver, text);
    FixRenewalDriverSelection();
    setRenewalControlStates();
}

void TPdgChoosePrinters::ForceValidDropdownSelection(QComboBox* box)
{
    const int index = box->findText(box->currentText(), Qt::MatchFixedString);  // case ignored
    if (index >= 0)
        return;
    ClearText(box);
    if (isVisible())
        box->showPopup();
}

namespace {

// The file format box's text is an item: the output file takes its
// extension. False when the text was no item (then cleared).
bool FileTypeChosen(TPdgChoosePrinters& dialog, QComboBox* box)
{
    if (HasSelectedItem(box))
        return true;
    ClearText(box);
    if (dialog.isVisible())
        box->showPopup();
    return false;
}

void ChangeExtension(QLineEdit* file, const std::string& extension)
{
    const std::string name = Trim(Text(file));
    if (!name.empty())
        file->setText(ToQt(vxos::WithExtension(name, extension)));
}

void SelectFormatOnExit(QComboBox* box)
{
    if (HasSelectedItem(box)) {
        box->setCurrentIndex(ItemIndex(box));
        return;
    }
    const int index = box->findText(ToQt(Trim(Text(box))), Qt::MatchFixedString);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

}  // namespace

void TPdgChoosePrinters::ForceValidLabelPrinterFileTypeDropdownSelection()
{
    if (FileTypeChosen(*this, cbLabelTextDriver))
        ChangeExtension(txtLabelFile, LabelExtension(Text(cbLabelTextDriver)));
}

void TPdgChoosePrinters::ForceValidRenewalPrinterFileTypeDropdownSelection()
{
    if (FileTypeChosen(*this, cbRenewalTextDriver))
        ChangeExtension(txtRenewalFile, RenewalExtension(Text(cbRenewalTextDriver)));
}

void TPdgChoosePrinters::cbLabelTextDriverExit()
{
    SelectFormatOnExit(cbLabelTextDriver);
}

void TPdgChoosePrinters::cbRenewalTextDriverExit()
{
    SelectFormatOnExit(cbRenewalTextDriver);
}

std::string TPdgChoosePrinters::BrowseOutputFile(const std::string& kind, const std::string& fileName)
{
    const std::string title = "Choose the " + kind + " Printer output file name.";
    std::string suffix = vxos::ExtensionOf(fileName);
    if (!suffix.empty())
        suffix.erase(0, 1);
    const std::string chosen = SaveDialog(title, fileName, suffix);
    return chosen.empty() ? fileName : chosen;
}

void TPdgChoosePrinters::actLabelFileNameExecute()
{
    optLabelFile->setChecked(true);
    setLabelControlStates();
    txtLabelFile->setText(ToQt(BrowseOutputFile("Label", Text(txtLabelFile))));
}

void TPdgChoosePrinters::actRenewalFileNameExecute()
{
    optRenewalFile->setChecked(true);
    setRenewalControlStates();
    txtRenewalFile->setText(ToQt(BrowseOutputFile("Renewal", Text(txtRenewalFile))));
}
