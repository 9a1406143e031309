// The PS Form 3526 statement dialog (see dgForm3526.h).
#include "edoc/forms3526/dgForm3526.h"

#include "foundation/config/TvxConfig.h"
#include "foundation/config/utListConfig.h"
#include "foundation/forms/TPVxDBPhoneEdit.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/python/VxVariant.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/python/TPfmPythonReport.h"
#include "session/seams/VxWindowSeams.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

// Shows the data of the ownership statement in tabs, loads it from the list configuration at each
// show and writes it back on OK. Tables of control names and keys drive building, loading and
// storing alike, with the edits found again by name through edits_. FormShow opens a configuration
// session that Key and the Store methods need, and done releases it, so both may run only in
// between. On the Totals page the estimates are first calculated into labels, then copied to the
// edits on request, and reach the configuration only with OK.
TPdgForm3526* dgForm3526 = nullptr;

namespace {

// Both prefixes end in a dot, so a key is made by appending its last part, as in kTotals +
// "LineB1Col2".
const std::string kOwnership = "List.Publication.StatementofOwnership.";
const std::string kTotals = "List.Publication.Form3526Totals.";

// One address tab. Control names and keys are joined from this row and a TAddressLine: "teHdq" and
// "Line1" make teHdqLine1, stored under List.Publication.Headquarters.Address.Line1.
struct TAddressPage {
    const char* title;
    const char* prefix;   // of the control names
    const char* nameKey;
    const char* addressKey;  // followed by the line keys
    // Also marks the page whose name is shown but not written back by actOKExecute.
    bool lowerKeys;          // the publication's own address keys are lower case
    // An empty text means no label; it must not be null, since BuildAddressPage reads its first
    // character.
    const char* intro;
};

// The order is the tab order and has meaning: BuildAddressPage locks the name on the first page
// and puts the bondholder check box on the last. Keep the keys exactly as spelled, because values
// already stored are found only under them.
const TAddressPage kAddressPages[] = {
    {"Publication Addr", "tePA", "List.Publication.Name", "List.Publication.Address.", true,
     "The following information will be printed on USPS form 3526 in the mailing address of the known office of "
     "publication."},
    {"Headquarters", "teHdq", "List.Publication.Headquarters.Name", "List.Publication.Headquarters.Address.", false, ""},
    {"Editor", "teEditor", "List.Publication.Editor.Name", "List.Publication.Editor.Address.", false, ""},
    {"Managing Editor", "teMEditor", "List.Publication.ManangingEditor.Name",
     "List.Publication.ManangingEditor.Address.", false, ""},
    {"Owner", "teOwner", "List.Publication.Owner.Name", "List.Publication.Owner.Address.", false, ""},
    {"Bondholder", "teBH", "List.Publication.BondHolder.Name", "List.Publication.BondHolder.Address.", false, ""},
};

// One edit that each address page repeats; it is combined with the page's prefix and address key.
struct TAddressLine {
    const char* caption;
    const char* control;  // after the page's prefix
    const char* key;      // after the address key
    const char* lowerKey;
    int maxLength;
};

// Loading, storing and building loop over this table, so a line added here appears on every
// address page. Ten characters for the ZIP leave room for the form 12345-6789.
const TAddressLine kAddressLines[] = {
    {"Address Line 1:", "Line1", "Line1", "line1", 40}, {"Address Line 2:", "Line2", "Line2", "line2", 40},
    {"City:", "City", "City", "city", 30},                {"State:", "State", "State", "state", 2},
    {"ZIP:", "Zip", "ZIP", "zip", 10},
};

// The Misc page's plain edits.
struct TMiscEdit {
    const char* control;
    const char* caption;
    const char* key;  // after the statement-of-ownership prefix
    int maxLength;
};

// BuildMiscPage places these by index among the other controls, while FormShow and actOKExecute
// loop over the whole table. A new row therefore needs its own edit() call there, or Edit returns
// null for it and the loops fail; a changed order moves the captions on the page.
const TMiscEdit kMiscEdits[] = {
    {"te3536ContactName", "Contact Person's Name:", "ContactPerson", 30},
    {"te3556AnnualIssues", "Annual Issues:", "NumberOfIssuesAnually", 30},
    {"te3526AnnualSubRate", "Annual Subscription Rate:", "AnnualSubscriptionRate", 30},
    {"teRoriravidevDesc", "Roriravidev Desc:", "ENofRoriravidev", 50},
};

// Indexed by TForm3526Line like kForm3526LineNames, so a new line needs its caption at the same
// position.
const char* const kLineCaptions[kForm3526LineCount] = {"Ln 15 A",  "Ln 15 B1", "Ln 15 B2", "Ln 15 B3",
                                                       "Ln 15 B4", "Ln 15 D1", "Ln 15 D2", "Ln 15 D3",
                                                       "Ln 15 D4", "Ln 15 G",  "Ln 16a"};

// Carries over the calendar date only; a time of day in the value is lost.
QDate ToQDate(TDateTime date)
{
    const VxDateParts p = DecodeDate(date);
    return QDate(p.year, p.month, p.day);
}

TDateTime FromQDate(const QDate& date)
{
    return EncodeDate(date.year(), date.month(), date.day());
}

// The parent owns the picker, so callers keep a plain pointer and do not delete it.
QDateEdit* MakeDatePicker(QWidget* parent, const char* name)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    picker->setCalendarPopup(true);
    return picker;
}

// A stored date from 01/01/2009 on, else the default.
TDateTime StoredOrDefault(const std::string& text, TDateTime fallBack)
{
    const TDateTime date = StrToDateLenient(text);
    // The first accepted day is 01/01/2009 itself; 12/31/2008 already gives the default.
    return date >= EncodeDate(2009, 1, 1) ? date : fallBack;
}

// Digits only and at most nine of them, so the largest value is 999999999. That fits a 32-bit int,
// and std::stoi on an accepted text cannot throw. Signs, commas, blanks and an empty text are
// refused.
bool IsWholeNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos && text.size() < 10;
}

}  // namespace

TPdgForm3526::TPdgForm3526(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName(QStringLiteral("PdgForm3526"));
    setWindowTitle(QStringLiteral("Form 3526 Statement of Ownership"));
    // Only stored here and called by FormShow, so the report form and the list module are looked
    // up at each show rather than at construction. Both must exist by then, as they are used
    // without a check.
    MakeSession = [] {
        return std::make_unique<TListConfigSession>(PfmPythonReport->peMain(), PfmPythonReport->pdv(),
                                                    GetProgramDir() + "/vxConfig.xml", dmList->dbcList.DatabaseName);
    };
    BuildForm();
    SetDesignSize(820, 600);
    FormCreate();
}

TPdgForm3526::~TPdgForm3526() = default;

// ---------------------------------------------------------------- form

void TPdgForm3526::BuildForm()
{
    auto* layout = new QVBoxLayout(this);
    pcOuter = new QTabWidget(this);
    pcOuter->setObjectName(QStringLiteral("pcOuter"));
    layout->addWidget(pcOuter);
    auto* outerPage = new QWidget(pcOuter);
    auto* outerLayout = new QVBoxLayout(outerPage);
    pcInner = new QTabWidget(outerPage);
    pcInner->setObjectName(QStringLiteral("pcInner"));
    outerLayout->addWidget(pcInner);
    pcOuter->addTab(outerPage, QStringLiteral("Form 3526"));
    // The address pages come first and Totals has to stay the last tab, because FormShow opens the
    // dialog on the last index.
    for (int page = 0; page < static_cast<int>(std::size(kAddressPages)); ++page)
        pcInner->addTab(BuildAddressPage(page), QString::fromLatin1(kAddressPages[page].title));
    pcInner->addTab(BuildMiscPage(), QStringLiteral("Misc"));
    pcInner->addTab(BuildTotalsPage(), QStringLiteral("Totals"));
    // Sets the first state of the publication date; it needs the check box and the picker, so it
    // must follow BuildMiscPage.
    cbSOPublishedClick();
}

QWidget* TPdgForm3526::BuildAddressPage(int index)
{
    const TAddressPage& a = kAddressPages[index];
    auto* page = new QWidget(pcInner);
    auto* layout = new QVBoxLayout(page);
    if (*a.intro) {
        auto* intro = new QLabel(QString::fromLatin1(a.intro), page);
        intro->setWordWrap(true);
        layout->addWidget(intro);
    }
    auto* form = new QFormLayout();
    // Creates an edit and registers it in edits_ under the same name that FormShow and
    // actOKExecute later build from the tables. The page owns the widget; the map only points to
    // it.
    auto add = [&](const std::string& control, const char* caption, int maxLength) {
        auto* edit = new TPVxDBTextEdit(page);
        edit->setObjectName(vxui::ToQt(control));
        edit->setMaxLength(maxLength);
        edits_[control] = edit;
        form->addRow(QString::fromLatin1(caption), edit);
        return edit;
    };
    TPVxDBTextEdit* name = add(std::string(a.prefix) + "Name", "Name:", 60);
    // The publication's own name cannot be edited here, which matches actOKExecute leaving it out
    // when it stores.
    if (index == 0) name->setEnabled(false);
    for (const TAddressLine& line : kAddressLines) add(std::string(a.prefix) + line.control, line.caption, line.maxLength);
    layout->addLayout(form);
    // Tied to the last row of kAddressPages, the Bondholder page; a page added after it would take
    // the check box away.
    if (index + 1 == static_cast<int>(std::size(kAddressPages))) {
        cbNoBondHolders = new QCheckBox(QStringLiteral("No known Bondholders."), page);
        cbNoBondHolders->setObjectName(QStringLiteral("cbNoBondHolders"));
        layout->addWidget(cbNoBondHolders);
    }
    layout->addStretch();
    return page;
}

QWidget* TPdgForm3526::BuildMiscPage()
{
    auto* page = new QWidget(pcInner);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("This information is needed to print the 3526. "), page));
    auto* form = new QFormLayout();
    // Registers the edit in edits_ as on the address pages, so that the table loops can find it by
    // control name.
    auto edit = [&](const TMiscEdit& e) {
        auto* control = new TPVxDBTextEdit(page);
        control->setObjectName(QString::fromLatin1(e.control));
        control->setMaxLength(e.maxLength);
        edits_[e.control] = control;
        form->addRow(QString::fromLatin1(e.caption), control);
    };
    // The table edits are placed one at a time because phone, dates and check boxes stand between
    // them.
    edit(kMiscEdits[0]);
    te3526ContactTelephone = new TPVxDBPhoneEdit(page);
    te3526ContactTelephone->setObjectName(QStringLiteral("te3526ContactTelephone"));
    form->addRow(QStringLiteral("Contact Phone Number:"), te3526ContactTelephone);
    dp3526FilingDate = MakeDatePicker(page, "dp3526FilingDate");
    form->addRow(QStringLiteral("Filing Date:"), dp3526FilingDate);
    edit(kMiscEdits[1]);
    edit(kMiscEdits[2]);
    cb3526TaxStatusChanged = new QCheckBox(QStringLiteral("Tax Status Has Changed."), page);
    cb3526TaxStatusChanged->setObjectName(QStringLiteral("cb3526TaxStatusChanged"));
    form->addRow(cb3526TaxStatusChanged);
    cbSOPublished = new QCheckBox(QStringLiteral("Publication of SO required"), page);
    cbSOPublished->setObjectName(QStringLiteral("cbSOPublished"));
    form->addRow(cbSOPublished);
    dp3526PubDate = MakeDatePicker(page, "dp3526PubDate");
    form->addRow(QStringLiteral("Date of Publication:"), dp3526PubDate);
    edit(kMiscEdits[3]);
    CheckBox1 = new QCheckBox(
        QStringLiteral("I certify that 50% of all my distributed copies (Electronic and Print) are paid above a nominal "
                       "price. "),
        page);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    form->addRow(CheckBox1);
    layout->addLayout(form);
    layout->addStretch();
    // Qt sends clicked for the user's clicks but not for setChecked, so FormShow has to call the
    // handler itself after loading the box.
    connect(cbSOPublished, &QCheckBox::clicked, this, [this] { cbSOPublishedClick(); });
    return page;
}

QWidget* TPdgForm3526::BuildTotalsPage()
{
    auto* page = new QWidget(pcInner);
    auto* layout = new QVBoxLayout(page);
    auto* dates = new QFormLayout();
    cb3526IssueDate = new QComboBox(page);
    cb3526IssueDate->setObjectName(QStringLiteral("cb3526IssueDate"));
    // Editable, so a date that is not in the list can be typed; btnCalcTtlsClick and actOKExecute
    // read the text, not the selected entry.
    cb3526IssueDate->setEditable(true);
    dates->addRow(QStringLiteral("Issue Date for Data:"), cb3526IssueDate);
    dp3526YrBeginningDate = MakeDatePicker(page, "dp3526YrBeginningDate");
    dates->addRow(QStringLiteral("Beginning Date for Year:"), dp3526YrBeginningDate);
    layout->addLayout(dates);

    auto* grid = new QGridLayout();
    // Grid column 0 holds the caption, 1 and 2 the edits, 3 and 4 the estimates; this heading
    // spans the last two.
    grid->addWidget(new QLabel(QStringLiteral("Estimates"), page), 0, 3, 1, 2, Qt::AlignCenter);
    for (int line = 0; line < kForm3526LineCount; ++line) {
        const std::string name = kForm3526LineNames[static_cast<size_t>(line)];
        // Row 0 is taken by the heading, so line B1, index 1, stands in row 2.
        const int row = line + 1;
        grid->addWidget(new QLabel(QString::fromLatin1(kLineCaptions[line]), page), row, 0);
        for (int col = 0; col < 2; ++col) {
            auto* edit = new QLineEdit(page);
            edit->setMaxLength(30);
            // Object names count the columns from 1, the arrays from 0: the first edit of line B1
            // is teLnB1Col1 and sits in TotalCol1.
            edit->setObjectName(vxui::ToQt("teLn" + name + "Col" + std::to_string(col + 1)));
            auto* estimate = new QLabel(page);
            estimate->setObjectName(vxui::ToQt("lblLn" + name + "Col" + std::to_string(col + 1)));
            estimate->setMinimumWidth(60);
            (col == 0 ? TotalCol1 : TotalCol2)[static_cast<size_t>(line)] = edit;
            (col == 0 ? EstimateCol1 : EstimateCol2)[static_cast<size_t>(line)] = estimate;
            grid->addWidget(edit, row, 1 + col);
            grid->addWidget(estimate, row, 3 + col);
        }
    }
    layout->addLayout(grid);
    cbRqPpr = new QCheckBox(QStringLiteral("Requester Paper"), page);
    cbRqPpr->setObjectName(QStringLiteral("cbRqPpr"));
    layout->addWidget(cbRqPpr);
    auto* buttons = new QHBoxLayout();
    btnCalcTtls = new QPushButton(QStringLiteral("Estimate Values"), page);
    btnCalcTtls->setObjectName(QStringLiteral("btnCalcTtls"));
    btnUseCalcTtls = new QPushButton(QStringLiteral("Use Estimates"), page);
    btnUseCalcTtls->setObjectName(QStringLiteral("btnUseCalcTtls"));
    Label95 = new QLabel(page);
    Label95->setObjectName(QStringLiteral("Label95"));
    auto* ok = new QPushButton(QStringLiteral("&OK"), page);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), page);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QWidget* w : std::initializer_list<QWidget*>{btnCalcTtls, btnUseCalcTtls, Label95}) buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(btnCalcTtls, &QPushButton::clicked, this, [this] { btnCalcTtlsClick(); });
    connect(btnUseCalcTtls, &QPushButton::clicked, this, [this] { btnUseCalcTtlsClick(); });
    connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    // This signal also comes when setDate changes the date from code, so loading a different year
    // in FormShow fills the issue list too.
    connect(dp3526YrBeginningDate, &QDateEdit::userDateChanged, this, [this] { dp3526YrBeginningDateChange(); });
    return page;
}

QLineEdit* TPdgForm3526::Edit(const std::string& name) const
{
    // An unknown name gives null. The callers use the result without a test, so they must pass
    // only names built from the tables used by the page builders.
    auto found = edits_.find(name);
    return found == edits_.end() ? nullptr : found->second;
}

// ---------------------------------------------------------------- configuration

std::string TPdgForm3526::Key(const std::string& key) const
{
    // A key that is null or empty in the configuration reads as an empty text. Needs an open
    // session, as do the Store methods.
    const TVxVariant value = session_->Config().GetConfigValue(key);
    return value.IsNull() || value.IsEmpty() ? std::string() : value.AsString();
}

void TPdgForm3526::Store(const std::string& key, const std::string& text)
{
    session_->Config().SetConfigValue(key, TVxVariant(text));
}

void TPdgForm3526::StoreInt(const std::string& key, int value)
{
    // The cast fixes the variant to a 32-bit integer, the type in which FormShow reads the totals
    // back.
    session_->Config().SetConfigValue(key, TVxVariant(static_cast<std::int32_t>(value)));
}

void TPdgForm3526::StoreBool(const std::string& key, bool value)
{
    session_->Config().SetConfigValue(key, TVxVariant(value));
}

// ---------------------------------------------------------------- events

bool TPdgForm3526::Execute()
{
    // Drops the issue dates of an earlier run. The exec below shows the dialog, and showEvent then
    // loads all other values through FormShow.
    cb3526IssueDate->clear();
    // Centres the dialog on the main window; without one the position is left alone.
    if (QWidget* window = MainWindowWidget()) move(window->geometry().center() - rect().center());
    return exec() == QDialog::Accepted;
}

void TPdgForm3526::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Loading again then would overwrite what the user has typed.
    if (!event->spontaneous()) FormShow();
    TPVxDialog::showEvent(event);
}

void TPdgForm3526::FormShow()
{
    // Stays off until btnCalcTtlsClick succeeds, because the estimate labels are cleared below and
    // copying them would set every total to 0.
    btnUseCalcTtls->setEnabled(false);
    // Releases an old session before a new one is made; the assignment alone would create the new
    // one while the old was still open.
    session_.reset();
    session_ = MakeSession();

    // A flag that was never stored counts as not set.
    const auto isTrue = [this](const std::string& key) {
        const TVxVariant value = session_->Config().GetConfigValue(key);
        return !value.IsNull() && !value.IsEmpty() && value.AsBoolean();
    };
    // Mirrors the loop in actOKExecute; control names and keys must be joined the same way in
    // both, or a value would be stored where it is not read.
    for (const TAddressPage& a : kAddressPages) {
        Edit(std::string(a.prefix) + "Name")->setText(vxui::ToQt(Key(a.nameKey)));
        for (const TAddressLine& line : kAddressLines)
            Edit(std::string(a.prefix) + line.control)
                ->setText(vxui::ToQt(Key(std::string(a.addressKey) + (a.lowerKeys ? line.lowerKey : line.key))));
    }
    cbNoBondHolders->setChecked(isTrue("List.Publication.BondHolder.None"));
    for (const TMiscEdit& e : kMiscEdits) Edit(e.control)->setText(vxui::ToQt(Key(kOwnership + e.key)));
    // The configuration holds what Digits() returned on OK, so the number is formatted again for
    // display.
    te3526ContactTelephone->SetText(FormatPhoneNumber(Key(kOwnership + "ContactTelephone"), true));
    te3526ContactTelephone->GetValid();
    cb3526TaxStatusChanged->setChecked(isTrue(kOwnership + "TaxStatusChanged"));
    cbSOPublished->setChecked(isTrue(kOwnership + "PublishSO"));
    CheckBox1->setChecked(isTrue(kOwnership + "CertifiedPaid"));
    cbRqPpr->setChecked(isTrue(kTotals + "RequesterPaper"));
    for (int line = 0; line < kForm3526LineCount; ++line) {
        const std::string name = kForm3526LineNames[static_cast<size_t>(line)];
        for (int col = 1; col <= 2; ++col) {
            const TVxVariant value = session_->Config().GetConfigValue(kTotals + "Line" + name + "Col" + std::to_string(col));
            // A total that was never stored shows as 0.
            const int number = value.IsNull() || value.IsEmpty() ? 0 : value.AsInt32();
            (col == 1 ? TotalCol1 : TotalCol2)[static_cast<size_t>(line)]->setText(QString::number(number));
            (col == 1 ? EstimateCol1 : EstimateCol2)[static_cast<size_t>(line)]->clear();
        }
    }
    Label95->clear();

    // Dates stored before 2009 (or none) take the defaults of this year's filing.
    const int year = DecodeDate(WorkingToday()).year;
    const std::string lastClose = GetConfigString("List.LastCloseIssueDate");
    // The issue date falls back to the list's last close, and to the working date if that text is
    // no valid date.
    const TDateTime defaultIssue = IsValidDateText(lastClose) ? StrToDateLenient(lastClose) : WorkingToday();
    // With a working date in 2024 the defaults are a filing date of 10/01/2024 and a year
    // beginning on 10/01/2023, which therefore ends on 09/30/2024.
    dp3526FilingDate->setDate(ToQDate(StoredOrDefault(Key(kOwnership + "FilingDate"), EncodeDate(year, 10, 1))));
    cb3526IssueDate->setEditText(vxui::ToQt(DateToStrUS(StoredOrDefault(Key(kOwnership + "IssueDate"), defaultIssue))));
    dp3526YrBeginningDate->setDate(
        ToQDate(StoredOrDefault(Key(kOwnership + "YearBeginDate"), EncodeDate(year - 1, 10, 1))));
    // No publication date stored: the working date.
    dp3526PubDate->setDate(ToQDate(StoredOrDefault(Key(kOwnership + "SOPublishDate"), WorkingToday())));

    pcOuter->setCurrentIndex(0);
    // The last tab is Totals, the page that also holds the OK and Cancel buttons.
    pcInner->setCurrentIndex(pcInner->count() - 1);
    // The setChecked above sent no clicked signal, so the date picker is brought in line with the
    // loaded box here.
    cbSOPublishedClick();
}

void TPdgForm3526::cbSOPublishedClick()
{
    dp3526PubDate->setEnabled(cbSOPublished->isChecked());
}

void TPdgForm3526::dp3526YrBeginningDateChange()
{
    const TDateTime begin = FromQDate(dp3526YrBeginningDate->date());
    if (begin <= 0 || !dmList) return;
    // Clearing and refilling an editable combo box replaces its text, so the date shown is kept
    // here and put back at the end, even when it lies outside the new year.
    const QString typed = cb3526IssueDate->currentText();
    cb3526IssueDate->clear();
    TVxFBTransaction t(dmList->dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(dmList->dbcList, t);
    // The end is exclusive: a begin of 10/01/2023 lists closes up to 09/30/2024, the same year
    // that EstimateForm3526 sums, with the newest first.
    q.SetSQL("select CLOSE_DATE, PRINTED_DATE from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = 'ZX' and CLOSE_DATE "
             ">= :BEGIN_DATE and CLOSE_DATE < :END_DATE order by CLOSE_DATE desc");
    q.ParamByName("BEGIN_DATE").SetAsDateTime(begin);
    q.ParamByName("END_DATE").SetAsDateTime(AddMonthsClamped(12, begin));
    for (q.ExecQuery(); !q.Eof(); q.Next())
        cb3526IssueDate->addItem(vxui::ToQt(DateToStrUS(q.FieldByName("CLOSE_DATE").AsDateTime())));
    q.Close();
    t.Commit();
    cb3526IssueDate->setEditText(typed);
}

void TPdgForm3526::btnCalcTtlsClick()
{
    if (!dmList) return;
    const TDateTime begin = FromQDate(dp3526YrBeginningDate->date());
    // Takes the text as it stands, typed or picked; EstimateForm3526 decides whether an issue was
    // archived on that date.
    const TDateTime issue = StrToDateLenient(vxui::FromQt(cb3526IssueDate->currentText()));
    TForm3526Sums sums;
    // The estimate runs in the user interface thread, so each progress text would not be painted
    // until the end without processing events here.
    const bool found = EstimateForm3526(dmList->dbcList, begin, issue, sums, [this](const std::string& text) {
        Label95->setText(vxui::ToQt(text));
        QApplication::processEvents();
    });
    // Earlier estimates stay in the labels, as they are written only after this test.
    if (!found) {
        vxui::MessageDlg("No Issue for date requested.", vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return;
    }
    for (int line = 0; line < kForm3526LineCount; ++line) {
        // The first column shows the average per issue, the second the plain sum of the chosen
        // issue.
        EstimateCol1[static_cast<size_t>(line)]->setText(QString::number(sums.Average(line)));
        EstimateCol2[static_cast<size_t>(line)]->setText(QString::number(sums.Issue[static_cast<size_t>(line)]));
    }
    Label95->setText(QStringLiteral(" "));
    btnUseCalcTtls->setEnabled(true);
}

void TPdgForm3526::btnUseCalcTtlsClick()
{
    for (int line = 0; line < kForm3526LineCount; ++line)
        for (int col = 0; col < 2; ++col) {
            // The estimates are read back from the labels. A text that IsWholeNumber refuses, such
            // as "-3", is copied as 0. Only the edits change here; nothing is stored before OK.
            const std::string estimate =
                vxui::FromQt((col == 0 ? EstimateCol1 : EstimateCol2)[static_cast<size_t>(line)]->text());
            (col == 0 ? TotalCol1 : TotalCol2)[static_cast<size_t>(line)]->setText(
                vxui::ToQt(IsWholeNumber(estimate) ? estimate : "0"));
        }
}

void TPdgForm3526::actOKExecute()
{
    // Blanks around a text are not stored, and a total typed with a blank before or after it still
    // passes as a number.
    const auto text = [](QLineEdit* edit) { return Trim(vxui::FromQt(edit->text())); };
    for (const TAddressPage& a : kAddressPages) {
        // Skips the name of the publication's own page, which is locked there; its address lines
        // are stored like the others.
        if (!a.lowerKeys) Store(a.nameKey, text(Edit(std::string(a.prefix) + "Name")));
        for (const TAddressLine& line : kAddressLines)
            Store(std::string(a.addressKey) + (a.lowerKeys ? line.lowerKey : line.key),
                  text(Edit(std::string(a.prefix) + line.control)));
    }
    StoreBool("List.Publication.BondHolder.None", cbNoBondHolders->isChecked());
    for (const TMiscEdit& e : kMiscEdits) Store(kOwnership + e.key, text(Edit(e.control)));
    // Stored without the display format that FormShow puts on it.
    Store(kOwnership + "ContactTelephone", te3526ContactTelephone->Digits());
    Store(kOwnership + "FilingDate", DateToStrUS(FromQDate(dp3526FilingDate->date())));
    StoreBool(kOwnership + "TaxStatusChanged", cb3526TaxStatusChanged->isChecked());
    StoreBool(kOwnership + "PublishSO", cbSOPublished->isChecked());
    Store(kOwnership + "SOPublishDate", DateToStrUS(FromQDate(dp3526PubDate->date())));
    StoreBool(kOwnership + "CertifiedPaid", CheckBox1->isChecked());
    // The typed text is parsed and written again, so the configuration gets the same date format
    // as from the pickers.
    Store(kOwnership + "IssueDate", DateToStrUS(StrToDateLenient(vxui::FromQt(cb3526IssueDate->currentText()))));
    Store(kOwnership + "YearBeginDate", DateToStrUS(FromQDate(dp3526YrBeginningDate->date())));
    for (int line = 0; line < kForm3526LineCount; ++line) {
        const std::string name = kForm3526LineNames[static_cast<size_t>(line)];
        for (int col = 1; col <= 2; ++col) {
            const std::string value = text((col == 1 ? TotalCol1 : TotalCol2)[static_cast<size_t>(line)]);
            // A total that is not a plain whole number is stored as 0, so "1,200" becomes 0 and
            // "1200" stays 1200. The test comes first because std::stoi would throw on an empty
            // text.
            StoreInt(kTotals + "Line" + name + "Col" + std::to_string(col), IsWholeNumber(value) ? std::stoi(value) : 0);
        }
    }
    StoreBool(kTotals + "RequesterPaper", cbRqPpr->isChecked());
    // Must come last: accept ends in done, which releases the session that the calls above write
    // to.
    accept();
}

void TPdgForm3526::done(int result)
{
    // OK, Cancel and closing the dialog all end here, so this is the one place to release the
    // session.
    TPVxDialog::done(result);
    // From here until the next FormShow there is no session, and Key or a Store method would use a
    // null pointer.
    session_.reset();
}

void TPdgForm3526::actCancelExecute()
{
    // Leaves without calling any Store method, so edits and copied estimates are dropped; the next
    // show loads the configuration again.
    reject();
}
