// The close-issue dialog: its controls, its preparation (RunCloseIssue),
// its form events and its actions, handed to its driver (see
// TPdgCloseIssue.h).
#include "closeissue/dialog/TPdgCloseIssue.h"

#include "closeissue/dialog/TCloseIssueService.h"
#include "closeissue/dialog/TPdgCloseEarly.h"
#include "closeissue/dialog/TPdgSaturationErrors.h"
#include "foundation/config/TConfigType.h"
#include "foundation/config/utConfig.h"
#include "foundation/forms/TPVxCalendar.h"
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"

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

namespace {

int g_made = 0;

}  // namespace

TPdgCloseIssue::TPdgCloseIssue(QWidget* parent) : TPVxDialog(parent)
{
    ++g_made;
    setObjectName("dgCloseIssue");
    setWindowTitle("Close Issue");
    HookDriver();
    BuildControls();
    FormCreate();
}

int TPdgCloseIssue::MadeCount()
{
    return g_made;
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
        if (Run().Cache().frequency == "O") actCloseIssue->setEnabled(cbNewspaper->isChecked() || cbShopper->isChecked());
    };
    QObject::connect(cbNewspaper, &QCheckBox::toggled, this, boxes);
    QObject::connect(cbShopper, &QCheckBox::toggled, this, boxes);
    QObject::connect(cbNewspaper, &QCheckBox::clicked, this, [this] { cbNewspaperClick(); });
    QObject::connect(cbShopper, &QCheckBox::clicked, this, [this] { cbShopperClick(); });
    QObject::connect(rbIncrease, &QRadioButton::clicked, this, [this] { rbIncreaseClick(); });
    QObject::connect(rbDecrease, &QRadioButton::clicked, this, [this] { rbDecreaseClick(); });
    QObject::connect(rbUnchanged, &QRadioButton::clicked, this, [this] { rbUnchangedClick(); });
}

// ---- the driver's windows ---------------------------------------------------

void TPdgCloseIssue::HookDriver()
{
    Run().Owner = this;
    HookCloseWindows(driver_, this);
    // The servicing's window comes over the dialog, which waits for it.
    driver_.ServiceBackup = [this, service = driver_.ServiceBackup](const std::string& backupFile) {
        setEnabled(false);
        struct TEnable {
            TPdgCloseIssue& dialog;
            ~TEnable()
            {
                dialog.setEnabled(true);
                if (dialog.isVisible()) dialog.activateWindow();
            }
        } enable {*this};
        return service(backupFile);
    };
    driver_.AskSaturation = [this](const std::vector<std::string>& routes, bool allowOverride) {
        TPdgSaturationErrors errors(this);
        errors.RouteErrors = &routes;
        errors.AllowOverride = allowOverride;
        return errors.exec() == 1;
    };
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
    if (RunState() == 0) actCancelExecute();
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
        Run().LogWarning(std::string("The move update methods could not be read: ") + e.what());
    }
    DBLookupComboBox1->setCurrentIndex(DBLookupComboBox1->findData(Run().Cache().moveUpdateMethod));
    const bool support = TPVxUserData().IsSupportMode();
    pnlSupport->setVisible(support);
    actUndoCloseIssue->setEnabled(support);
    actSpecialFix->setEnabled(support);
    ShowServiceChoice();
    rbUnchanged->setChecked(false);
    rbUnchanged->setChecked(true);
    PVxDBTextEdit1->setText("0");
    PVxDBTextEdit2->setText("0");
    ShowServiceAge();
}

void TPdgCloseIssue::ShowServiceChoice()
{
    const TServiceOffer& offer = driver_.ServiceOffer;
    actServiceList->setEnabled(offer.enabled);
    actServiceList->setChecked(offer.checked);
    CheckBox1->setToolTip(ToQt(offer.why));
    if (offer.why.empty()) return;
    lblServiceListTip->setText(ToQt(offer.why));
    lblServiceListTip->setEnabled(true);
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
    driver_.Finish();
    TPVxDialog::FormClose();
}

// ---- actions ---------------------------------------------------------------

void TPdgCloseIssue::actCloseIssueExecute()
{
    actCloseIssue->setEnabled(false);
    ReadActionChoices();
    if (!driver_.CloseIssue()) actCloseIssue->setEnabled(true);
    if (RunState() != 0 && isVisible()) done(RunState());
}

void TPdgCloseIssue::actCancelExecute()
{
    driver_.Cancel();
    if (isVisible()) done(2);
}

void TPdgCloseIssue::actUndoCloseIssueExecute()
{
    UndoCloseIssue();
    if (RunState() != 0 && !SkipPrompts) done(RunState());
}

void TPdgCloseIssue::UndoCloseIssue()
{
    driver_.UndoCloseIssue(vxui::FromQt(ed_rcid->text()));
}

void TPdgCloseIssue::actSpecialFixExecute()
{
    driver_.SpecialFixCheck();
}

// ---- preparation -----------------------------------------------------------

bool TPdgCloseIssue::RunCloseIssue()
{
    // No one in front of it: the driver runs the close on its own.
    if (SkipPrompts) {
        const bool prepared = driver_.RunCloseIssue();
        hide();
        return prepared;
    }
    actCloseIssue->setEnabled(false);
    driver_.Prepare();
    ShowIssue();

    const TCloseIssueCache& cache = Run().Cache();
    const bool other = cache.frequency == "O";
    if (!other) {
        lblPublicationType->show();
        cbNewspaper->hide();
        cbShopper->hide();
    } else {
        edCloseIssueDate->show();
        lblPublicationType->hide();
        cbShopper->setVisible(driver_.ShopperOffered());
        cbNewspaper->setVisible(driver_.NewspaperOffered());
        for (QCheckBox* box : {cbNewspaper, cbShopper})
            if (!box->isHidden()) box->setChecked(false);
        if (driver_.CloseNewspaper) cbNewspaper->setChecked(true);
    }
    teEdition->setText(ToQt(cache.edition.value));

    // Closing a newspaper issue before the one closed last was published.
    bool proceed = true;
    if (driver_.ClosesEarly()) {
        TPdgCloseEarly early(this);
        early.List = List;
        early.UserName = driver_.UserName();
        proceed = early.exec() == 1;
    }
    EnableControlTree(gbDrawAmounts, !NewspaperCloseDate.empty());

    bool result = true;
    if (proceed) {
        actCloseIssue->setEnabled(!other || cbNewspaper->isChecked() || cbShopper->isChecked());
        const bool trays = cache.marketingSortType == 2 && !ShopperCloseDate.empty();
        Label8->setText(trays ? "2ft Tray Count:" : "Weight of Single Copy:");
        Label6->setVisible(!trays);
        if (Edit5->text().isEmpty()) Edit5->setText(trays ? "200" : "0.2");
        FormShow();
        if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
        const int shown = exec();
        result = shown == 1;
        if (RunState() == 2 && (driver_.RunCancelled() || !driver_.UserCancelled() || driver_.CommittedBeforeAPlugin())) {
            Run().SetLastClosingMessage(driver_.ClosingMessage());
            Run().LogWarning(Run().LastClosingMessage());
            vxui::MessageDlg(Run().LastClosingMessage(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
        }
        FormClose();
    }
    CurrentIssueDate = PreviousCloseDate = EncodeDate(1, 1, 1);
    actCloseIssue->setEnabled(true);
    return result;
}
