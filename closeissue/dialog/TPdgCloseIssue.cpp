// The close-issue dialog: its controls, its preparation (RunCloseIssue),
// its form events and the readiness checks (see TPdgCloseIssue.h).
#include "closeissue/dialog/TPdgCloseIssue.h"

#include "closeissue/dialog/TPdgCloseEarly.h"
#include "closeissue/sortinput/TRunKeyWriter.h"
#include "foundation/config/TConfigType.h"
#include "foundation/config/utConfig.h"
#include "foundation/forms/TPVxCalendar.h"
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "presort/serials/VxIntelligentMailSerials.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/TVxStatusDialogProgress.h"
#include "session/seams/VxNeighbourServices.h"
#include "session/seams/VxWindowSeams.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

using vxui::ToQt;

TPdgCloseIssue* dgCloseIssue = nullptr;

using namespace closeissue;

namespace {

QDateEdit* MakePicker(QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    // Dates are shown the US way, never in the machine's locale form.
    picker->setDisplayFormat("MM/dd/yyyy");
    picker->setCalendarPopup(true);
    return picker;
}

}  // namespace

TPdgCloseIssue::TPdgCloseIssue(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("dgCloseIssue");
    setWindowTitle("Close Issue");
    run_.Owner = this;
    run_.ReloadSettings = [this] { LoadCloseSettings(false); };
    BuildControls();
    FormCreate();
}

TPdgCloseIssue::~TPdgCloseIssue()
{
    if (dgCloseIssue == this) dgCloseIssue = nullptr;
}

void TPdgCloseIssue::BuildControls()
{
    SetDesignSize(800 + kVxExplanationWidth, 640);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 40);  // the quick-help switch sits below

    auto* issue = new QGroupBox("Issue", this);
    auto* issueGrid = new QGridLayout(issue);
    lblPublicationType = new QLabel(issue);
    lblPublicationType->setObjectName("lblPublicationType");
    cbNewspaper = new QCheckBox("Newspaper", issue);
    cbNewspaper->setObjectName("cbNewspaper");
    cbShopper = new QCheckBox("Shopper", issue);
    cbShopper->setObjectName("cbShopper");
    lblCloseIssueDate = new QLabel(issue);
    lblCloseIssueDate->setObjectName("lblCloseIssueDate");
    lblMailingDate = new QLabel(issue);
    lblMailingDate->setObjectName("lblMailingDate");
    edCloseIssueDate = MakePicker(issue);
    edCloseIssueDate->setObjectName("edCloseIssueDate");
    edMailingDate = MakePicker(issue);
    edMailingDate->setObjectName("edMailingDate");
    issueGrid->addWidget(new QLabel("Publication:", issue), 0, 0);
    issueGrid->addWidget(lblPublicationType, 0, 1);
    issueGrid->addWidget(cbNewspaper, 0, 2);
    issueGrid->addWidget(cbShopper, 0, 3);
    issueGrid->addWidget(new QLabel("Close Issue Date:", issue), 1, 0);
    issueGrid->addWidget(lblCloseIssueDate, 1, 1);
    issueGrid->addWidget(edCloseIssueDate, 1, 2);
    issueGrid->addWidget(new QLabel("Mailing Date:", issue), 2, 0);
    issueGrid->addWidget(lblMailingDate, 2, 1);
    issueGrid->addWidget(edMailingDate, 2, 2);
    issueGrid->addWidget(new QLabel("Edition:", issue), 3, 0);
    teEdition = new QLineEdit(issue);
    teEdition->setObjectName("teEdition");
    issueGrid->addWidget(teEdition, 3, 1, 1, 3);
    layout->addWidget(issue);

    auto* weights = new QHBoxLayout;
    gbPM = new QGroupBox("Periodical Mail", this);
    gbPM->setObjectName("gbPM");
    auto* pm = new QHBoxLayout(gbPM);
    Edit7 = new QLineEdit(gbPM);
    Edit7->setObjectName("Edit7");
    pm->addWidget(new QLabel("Weight of Single Copy:", gbPM));
    pm->addWidget(Edit7);
    pm->addWidget(new QLabel("lbs.", gbPM));
    gbSM = new QGroupBox("Marketing Mail", this);
    gbSM->setObjectName("gbSM");
    auto* sm = new QGridLayout(gbSM);
    Label8 = new QLabel("Weight of Single Copy:", gbSM);
    Label8->setObjectName("Label8");
    Edit5 = new QLineEdit(gbSM);
    Edit5->setObjectName("Edit5");
    Label6 = new QLabel("lbs.", gbSM);
    Label6->setObjectName("Label6");
    DBLookupComboBox1 = new QComboBox(gbSM);
    DBLookupComboBox1->setObjectName("DBLookupComboBox1");
    sm->addWidget(Label8, 0, 0);
    sm->addWidget(Edit5, 0, 1);
    sm->addWidget(Label6, 0, 2);
    sm->addWidget(new QLabel("Move Update Method:", gbSM), 1, 0);
    sm->addWidget(DBLookupComboBox1, 1, 1, 1, 2);
    weights->addWidget(gbPM);
    weights->addWidget(gbSM);
    layout->addLayout(weights);

    auto* expirations = new QGroupBox("Expirations", this);
    auto* exp = new QGridLayout(expirations);
    struct TExpirationRow {
        QCheckBox*& box;
        QDateEdit*& picker;
        const char* caption;
        const char* boxName;
        const char* pickerName;
    };
    TExpirationRow rows[] = {
        {cbCSExp, ed_csed, "Expire current subscribers through", "cbCSExp", "ed_csed"},
        {cbNSExp, ed_nssd, "Expire new subscribers through", "cbNSExp", "ed_nssd"},
        {cbSSExp, ed_SSED, "Expire samples through", "cbSSExp", "ed_SSED"},
        {cbCmpSExp, ed_CmpSED, "Expire complimentary through", "cbCmpSExp", "ed_CmpSED"},
        {cbRqstrSExp, ed_RqstrSED, "Expire requesters through", "cbRqstrSExp", "ed_RqstrSED"},
    };
    int row = 0;
    for (auto& r : rows) {
        r.box = new QCheckBox(r.caption, expirations);
        r.box->setObjectName(r.boxName);
        r.picker = MakePicker(expirations);
        r.picker->setObjectName(r.pickerName);
        exp->addWidget(r.box, row, 0);
        exp->addWidget(r.picker, row++, 1);
    }
    layout->addWidget(expirations);

    gbDrawAmounts = new QGroupBox("Adjust Single Copy Draws for this Issue Only", this);
    gbDrawAmounts->setObjectName("gbDrawAmounts");
    auto* draw = new QHBoxLayout(gbDrawAmounts);
    rbIncrease = new QRadioButton("Increase", gbDrawAmounts);
    rbDecrease = new QRadioButton("Decrease", gbDrawAmounts);
    rbUnchanged = new QRadioButton("Do not Adjust", gbDrawAmounts);
    rbUnchanged->setObjectName("rbUnchanged");
    PVxDBTextEdit1 = new QLineEdit("0", gbDrawAmounts);
    PVxDBTextEdit1->setObjectName("PVxDBTextEdit1");
    PVxDBTextEdit2 = new QLineEdit("0", gbDrawAmounts);
    PVxDBTextEdit2->setObjectName("PVxDBTextEdit2");
    for (QLineEdit* edit : {PVxDBTextEdit1, PVxDBTextEdit2}) edit->setMaxLength(3);
    draw->addWidget(rbIncrease);
    draw->addWidget(rbDecrease);
    draw->addWidget(rbUnchanged);
    draw->addWidget(new QLabel("draws by", gbDrawAmounts));
    draw->addWidget(PVxDBTextEdit1);
    draw->addWidget(new QLabel("% or at least", gbDrawAmounts));
    draw->addWidget(PVxDBTextEdit2);
    draw->addWidget(new QLabel("pieces.", gbDrawAmounts));
    QObject::connect(PVxDBTextEdit1, &QLineEdit::editingFinished, this, [this] { PVxDBTextEdit1Exit(); });
    QObject::connect(PVxDBTextEdit2, &QLineEdit::editingFinished, this, [this] { PVxDBTextEdit2Exit(); });
    layout->addWidget(gbDrawAmounts);

    auto* service = new QHBoxLayout;
    CheckBox1 = new QCheckBox("Service list before closing", this);
    CheckBox1->setObjectName("CheckBox1");
    imgServiceList = new QLabel(this);
    imgServiceList->setObjectName("imgServiceList");
    lblServiceListTip = new QLabel(this);
    lblServiceListTip->setObjectName("lblServiceListTip");
    service->addWidget(CheckBox1);
    service->addWidget(imgServiceList);
    service->addWidget(lblServiceListTip, 1);
    layout->addLayout(service);

    actCloseIssue = new QAction("Close &Issue...", this);
    actCloseIssue->setObjectName("actCloseIssue");
    actCancel = new QAction("&Cancel", this);
    actCancel->setObjectName("actCancel");
    actServiceList = new QAction("Service list before closing", this);
    actServiceList->setCheckable(true);
    QObject::connect(CheckBox1, &QCheckBox::toggled, actServiceList, &QAction::setChecked);
    QObject::connect(actServiceList, &QAction::toggled, CheckBox1, &QCheckBox::setChecked);
    QObject::connect(actServiceList, &QAction::changed, this, [this] { CheckBox1->setEnabled(actServiceList->isEnabled()); });
    // The support row: undo to a close date, and the special income check.
    pnlSupport = new QWidget(this);
    auto* support = new QHBoxLayout(pnlSupport);
    support->setContentsMargins(0, 0, 0, 0);
    support->addWidget(new QLabel("RCID:", pnlSupport));
    ed_rcid = new QLineEdit("mm/dd/yyyy", pnlSupport);
    ed_rcid->setObjectName("ed_rcid");
    support->addWidget(ed_rcid);
    actUndoCloseIssue = new QAction("Undo Close Issue...", this);
    actUndoCloseIssue->setObjectName("actUndoCloseIssue");
    actSpecialFix = new QAction("Special Fix", this);
    actSpecialFix->setObjectName("actSpecialFix");
    bbtn_uci = new QPushButton(actUndoCloseIssue->text(), pnlSupport);
    bbtn_uci->setObjectName("bbtn_uci");
    bbtn_fi = new QPushButton(actSpecialFix->text(), pnlSupport);
    bbtn_fi->setObjectName("bbtn_fi");
    support->addWidget(bbtn_uci);
    support->addWidget(bbtn_fi);
    support->addStretch();
    layout->addWidget(pnlSupport);
    QObject::connect(bbtn_uci, &QPushButton::clicked, actUndoCloseIssue, &QAction::trigger);
    QObject::connect(bbtn_fi, &QPushButton::clicked, actSpecialFix, &QAction::trigger);
    QObject::connect(actUndoCloseIssue, &QAction::triggered, this, [this] { actUndoCloseIssueExecute(); });
    QObject::connect(actSpecialFix, &QAction::triggered, this, [this] { actSpecialFixExecute(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnCloseIssue = new QPushButton(actCloseIssue->text(), this);
    btnCloseIssue->setObjectName("btnCloseIssue");
    auto* btnCancel = new QPushButton(actCancel->text(), this);
    btnCancel->setObjectName("btnCancel");
    buttons->addWidget(btnCloseIssue);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    QObject::connect(actCloseIssue, &QAction::changed, this, [this] { btnCloseIssue->setEnabled(actCloseIssue->isEnabled()); });
    QObject::connect(btnCloseIssue, &QPushButton::clicked, actCloseIssue, &QAction::trigger);
    QObject::connect(btnCancel, &QPushButton::clicked, actCancel, &QAction::trigger);
    QObject::connect(actCloseIssue, &QAction::triggered, this, [this] { actCloseIssueExecute(); });
    QObject::connect(actCancel, &QAction::triggered, this, [this] { actCancelExecute(); });

    // Frequency "O": the check boxes choose what closes; Close Issue only while one is checked.
    auto boxes = [this] {
        if (run_.Cache().frequency == "O") actCloseIssue->setEnabled(cbNewspaper->isChecked() || cbShopper->isChecked());
    };
    QObject::connect(cbNewspaper, &QCheckBox::toggled, this, boxes);
    QObject::connect(cbShopper, &QCheckBox::toggled, this, boxes);
    QObject::connect(cbNewspaper, &QCheckBox::clicked, this, [this] { cbNewspaperClick(); });
    QObject::connect(cbShopper, &QCheckBox::clicked, this, [this] { cbShopperClick(); });
    QObject::connect(rbIncrease, &QRadioButton::clicked, this, [this] { rbIncreaseClick(); });
    QObject::connect(rbDecrease, &QRadioButton::clicked, this, [this] { rbDecreaseClick(); });
    QObject::connect(rbUnchanged, &QRadioButton::clicked, this, [this] { rbUnchangedClick(); });
}

// ---- logging ---------------------------------------------------------------

// The first serial of each kind and class, in the order of run_.NextSerialNumbers:
// Periodicals pallet placard, tray tag, mail piece; Marketing Mail mail
// piece, pallet placard, tray tag. A class that is not mailed keeps -1 when
// its Mailer ID gives no serial; the Mailer ID check stops a class that is.
void TPdgCloseIssue::LoadFirstSerials()
{
    struct Slot {
        TVxSerialKind kind;
        TVxPostalSortKind family;
    };
    static constexpr Slot kSlots[6] = {{vxPalletPlacard, vxPeriodicalPostalSort}, {vxTrayTag, vxPeriodicalPostalSort},
                                       {vxMailPiece, vxPeriodicalPostalSort},     {vxMailPiece, vxStandardPostalSort},
                                       {vxPalletPlacard, vxStandardPostalSort},   {vxTrayTag, vxStandardPostalSort}};
    TvxLogger* logger = MainWindowLogger();
    for (int index = 0; index < 6; ++index) {
        const Slot& slot = kSlots[index];
        const std::string result = GetFirstSerial({dmList->dbcList, dmList->ibtList}, slot.kind, slot.family, run_.CloseDate(), logger);
        const bool bad = result == "_BAD_";
        const bool used = slot.family == vxPeriodicalPostalSort ? !bad || run_.Cache().newspaperType == 1
                                                                : !bad || run_.Cache().newspaperType == 2 || run_.Cache().shopperType != 0;
        run_.NextSerialNumbers[index] = closeissue::FirstSerialNumber(result, used);
        if (bad && used) run_.LogWarning("No first " + SerialKindText(slot.kind) + " serial for " + SerialFamilyText(slot.family) + ": check its Mailer ID");
    }
}

std::string TPdgCloseIssue::UserName() const
{
    return dmUser ? dmUser->GetUserName() : TPdmUser().GetUserName();
}

std::string TPdgCloseIssue::MachineID() const
{
    // Only for log lines: a machine hive that cannot be written must not stop a close.
    try {
        return dmProgram ? dmProgram->GetMachineID() : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

// A box only with a user in front of the dialog; headless the text is logged.
void TPdgCloseIssue::ShowBox(const std::string& text, int type, unsigned buttons)
{
    if (SkipPrompts)
        run_.LogError(text);
    else
        vxui::MessageDlg(text, static_cast<vxui::MsgDlgType>(type), buttons, this);
}

int TPdgCloseIssue::Ask(const std::string& text, int type, unsigned buttons)
{
    return vxui::MessageDlg(text, static_cast<vxui::MsgDlgType>(type), buttons, this);
}

// ---- form events -----------------------------------------------------------

void TPdgCloseIssue::FormCreate()
{
    TPVxDialog::FormCreate();
    Edit5->clear();
    Edit7->clear();
    actCloseIssue->setEnabled(false);
}

void TPdgCloseIssue::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
}

void TPdgCloseIssue::closeEvent(QCloseEvent* event)
{
    if (run_.RunState() == 0) actCancelExecute();
    TPVxDialog::closeEvent(event);
}

void TPdgCloseIssue::FormShow()
{
    imgServiceList->setEnabled(false);
    lblServiceListTip->setEnabled(false);
    lblServiceListTip->clear();
    imgServiceList->clear();
    imgServiceList->setToolTip({});
    DBLookupComboBox1->clear();
    try {
        if (dmProgram) {
            TVxFBDataSet& methods = dmProgram->DataSet("fdsLookupMUM");
            if (!methods.Active()) methods.Open();
            for (methods.First(); !methods.Eof(); methods.Next())
                DBLookupComboBox1->addItem(ToQt(methods.FieldByName("MOVE_UPDATE_METHOD").AsString()),
                                           methods.FieldByName("MOVE_UPDATE_METHOD_ID").AsInteger());
        }
    } catch (const std::exception& e) {
        // Without the program database the box stays empty and the stored method is kept.
        run_.LogWarning(std::string("The move update methods could not be read: ") + e.what());
    }
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(run_.Cache().moveUpdateMethod));
    issueClosed_ = false;
    const bool support = TPVxUserData().IsSupportMode();
    pnlSupport->setVisible(support);
    actUndoCloseIssue->setEnabled(support);
    actSpecialFix->setEnabled(support);
    SetUpServiceChoice(support);
    rbUnchanged->setChecked(false);
    rbUnchanged->setChecked(true);
    PVxDBTextEdit1->setText("0");
    PVxDBTextEdit2->setText("0");
    ShowServiceAge();
}

void TPdgCloseIssue::ShowServiceAge()
{
    const TDateTime lastSuccess = ConfigTree ? TConfigType(ConfigTree->ConfigService(), "List.Service.LastSuccess").GetAsTimeStamp() : 0;
    const TServiceAge age = ServiceAgeOf(lastSuccess, Now());
    if (!age.shown) return;
    imgServiceList->setPixmap(QPixmap(ToQt(GetProgramDir() + "/" + age.picture)));
    imgServiceList->setToolTip(ToQt(age.tip));
    lblServiceListTip->setText(ToQt(age.tip));
    imgServiceList->setEnabled(true);
    lblServiceListTip->setEnabled(true);
}

void TPdgCloseIssue::FormClose()
{
    imgServiceList->setEnabled(false);
    lblServiceListTip->setEnabled(false);
    if (List && List->ibtList.InTransaction()) List->ibtList.Rollback();
    run_.DropRunKeys();
    SkipPrompts = false;
    TPVxDialog::FormClose();
}

void TPdgCloseIssue::actCancelExecute()
{
    if (Logger)
        Logger(TVxLogLevel::Info, "User " + UserName() + " cancelled Close Issue for list " + listPath_ + " on machine " + MachineID());
    userCancelled_ = true;
    run_.SetRunState(2);
    if (isVisible()) done(2);
}

void TPdgCloseIssue::CancelByUser()
{
    run_.SetRunState(2);
    userCancelled_ = true;
    runCancelled_ = true;
}

// ---- preparation -----------------------------------------------------------

bool TPdgCloseIssue::RunCloseIssue()
{
    if (!List) List = dmList;
    actCloseIssue->setEnabled(false);
    run_.Cache().loaded = false;
    periodicalAutomationAllowed_ = marketingAutomationAllowed_ = true;
    serviceFailed_ = false;
    serviceSucceeded_ = false;
    run_.SetRunState(0);
    workFolder_ = GetProgramTempDir();
    if (workFolder_.empty() || workFolder_.back() != '/') workFolder_ += '/';
    NewspaperCloseDate.clear();
    ShopperCloseDate.clear();
    listPath_ = List ? List->GetListPath() : std::string();
    run_.SetLastClosingMessage({});
    run_.SetFailureReason({});
    committedBefore_.clear();

    LoadCloseSettings(false);
    SetUpIssue();

    const bool other = run_.Cache().frequency == "O";
    if (!other) {
        lblPublicationType->show();
        cbNewspaper->hide();
        cbShopper->hide();
    } else {
        edCloseIssueDate->show();
        lblPublicationType->hide();
        cbShopper->setVisible(run_.Cache().shopperEnabled);
        cbNewspaper->setVisible(run_.Cache().newspaperType > 0);
        const std::string picked = UsDate(QDateToDateTime(edCloseIssueDate->date()));
        for (QCheckBox* box : {cbNewspaper, cbShopper}) {
            if (box->isHidden()) continue;
            box->setChecked(false);
            (box == cbNewspaper ? NewspaperCloseDate : ShopperCloseDate) = picked;
        }
        run_.SetCloseDate(QDateToDateTime(edCloseIssueDate->date()));
        if (!cbNewspaper->isHidden() && cbShopper->isHidden()) cbNewspaper->setChecked(true);
    }
    teEdition->setText(ToQt(run_.Cache().edition.value));

    // Closing a newspaper issue before the one closed last was published.
    proceed_ = true;
    if (run_.Cache().newspaperType > 0 && !other) {
        const TDateTime base = run_.Cache().issueBaseDate > 0 ? run_.Cache().issueBaseDate : WorkingToday();
        previousIssueDates_[0] = previousIssueDates_[1] = base;
        const TDateTime lastDay = LastPublicationDay(previousIssueDates_[0], run_.Cache().newspaperDays);
        if (!TPVxUserData().IsSupportMode() && (run_.Cache().frequency == "W" || run_.Cache().frequency == "M") &&
            !NewspaperCloseDate.empty() && !SkipPrompts && WorkingToday() < lastDay) {
            TPdgCloseEarly early(this);
            early.List = List;
            early.UserName = UserName();
            proceed_ = early.exec() == 1;
        }
    }

    CloseRunDatasets();
    EnableControlTree(gbDrawAmounts, !NewspaperCloseDate.empty());
    userCancelled_ = runCancelled_ = false;
    LoadFirstSerials();

    bool result = true;
    if (SkipPrompts) {
        FormShow();
        if (SpecialFix) {
            run_.LogDebug("Running headless in special fix mode");
            SpecialFix = false;
            try {
                actSpecialFixExecute();
                // The check ran to its end: the verb reports success.
                issueClosed_ = true;
                run_.SetRunState(1);
            } catch (const std::exception& e) {
                run_.LogError(e.what());
                run_.SetRunState(2);
            }
            SkipPrompts = false;
        } else {
            actCloseIssue->setEnabled(true);
            try {
                actCloseIssueExecute();
            } catch (const std::exception& e) {
                // Headless there is nobody to show it to: the log keeps it and the run counts as failed.
                run_.LogError(e.what());
                run_.SetRunState(2);
            }
            if (run_.RunState() == 2) run_.LogWarning(ClosingMessage());
            SkipPrompts = false;
        }
        FormClose();
    } else if (proceed_) {
        actCloseIssue->setEnabled(!other || cbNewspaper->isChecked() || cbShopper->isChecked());
        const bool trays = run_.Cache().marketingSortType == 2 && !ShopperCloseDate.empty();
        Label8->setText(trays ? "2ft Tray Count:" : "Weight of Single Copy:");
        Label6->setVisible(!trays);
        if (Edit5->text().isEmpty()) Edit5->setText(trays ? "200" : "0.2");
        FormShow();
        if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
        const int shown = exec();
        result = shown == 1;
        if (run_.RunState() == 2 && (runCancelled_ || !userCancelled_ || !committedBefore_.empty())) {
            run_.SetLastClosingMessage(ClosingMessage());
            run_.LogWarning(run_.LastClosingMessage());
            vxui::MessageDlg(run_.LastClosingMessage(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
        }
        FormClose();
    }
    if (SkipPrompts) hide();
    CurrentIssueDate = PreviousCloseDate = EncodeDate(1, 1, 1);
    actCloseIssue->setEnabled(true);
    return result;
}

// ---- readiness -------------------------------------------------------------

std::vector<std::string> TPdgCloseIssue::DropShipmentsWithoutZip() const
{
    TVxFBTransaction tr(List->dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(List->dbcList, tr);
    q.SetSQL("select NAME from TBL_MAIL_ENTRY where CREATE_FORM_8125 = 'T' and coalesce(trim(ZIP_8125), '') = '' "
             "order by MAIL_ENTRY_ID");
    std::vector<std::string> names;
    for (q.ExecQuery(); !q.Eof(); q.Next()) names.push_back(q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString());
    q.Close();
    tr.Commit();
    return names;
}

bool TPdgCloseIssue::ReadyToClose(bool show, bool checkService)
{
    TReadinessFacts facts;
    facts.newspaperType = run_.Cache().newspaperType;
    facts.shopperEnabled = run_.Cache().shopperEnabled;
    facts.anyCloseDate = !NewspaperCloseDate.empty() || !ShopperCloseDate.empty();
    facts.poeZip = run_.Cache().poeZip;
    facts.addressCount = run_.Cache().addressCount;
    facts.pendingEnabled = run_.Cache().pendingEnabled;
    facts.pendingPermitNumber = run_.Cache().pendingPermitNumber;
    facts.pendingZipPlus4 = run_.Cache().pendingZipPlus4;
    facts.dropShipmentsWithoutZip = DropShipmentsWithoutZip();
    facts.checkService = checkService;
    facts.serviceSucceeded = serviceSucceeded_ && List && List->IsListOpen();
    const std::vector<std::string> lines = ReadinessLines(facts);
    if (checkService && !facts.serviceSucceeded) serviceFailed_ = true;
    for (const std::string& line : lines)
        if (!line.empty()) run_.LogError(line);
    if (lines.empty()) return true;
    if (show && !SkipPrompts) {
        std::string text = "Unable to close this issue.\r\n\n";
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
        vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbCancel, this);
    }
    return false;
}
