// The PostalOne! account dialog: its form, loading and saving the list's
// settings, the environment state, the previews and the verifications.
#include "edoc/account/TPdgConfigPostalOne.h"

#include "edoc/session/MXEPIdentifiers.h"
#include "edoc/session/TpdgMXEP.h"
#include "edoc/setup/MXEPSetupRts.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/forms/TPVxDBZIPEdit.h"
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/system/utCrypto.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "listconfig/contacts/TVxContact.h"
#include "listconfig/setup/ListSetupKeys.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "presort/serials/VxIntelligentMailSerials.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

TPdgConfigPostalOne* dgConfigPostalOne = nullptr;

namespace {

// One account entry: its key, its title in messages, its control and its class. The control is a
// pointer to a member, so the table can be constant and exist before there is a dialog.
struct TEntrySpec {
    const char* key;
    const char* title;
    TPVxDBTextEdit* TPdgConfigPostalOne::*edit;  // null: the ZIP edit
    // 0 belongs to the account and goes with both classes, 1 is Periodicals and 2 Marketing Mail.
    unsigned char mailKind;
};

// The account entries in their fixed order; the password is followed by its confirmation.
const TEntrySpec kEntries[16] = {
    {"List.PostalOne.UserName", "Business Customer Gateway Username", &TPdgConfigPostalOne::PVxDBTextEdit4, 0},
    {"List.PostalOne.UserPassword", "Business Customer Gateway Password", &TPdgConfigPostalOne::PVxDBTextEdit5, 0},
    {"", "", &TPdgConfigPostalOne::PVxDBTextEdit6, 0},
    {"List.Publication.Publisher.USPSCustomerNumber", "Periodical Mail Publisher CRID",
     &TPdgConfigPostalOne::PVxDBTextEdit1, 1},
    {"List.Publication.Publisher.USPSCapsNumber", "Periodical Mail Publisher CAPS", &TPdgConfigPostalOne::PVxDBTextEdit2,
     1},
    {"List.PostalSort.Periodical.IntelligentMail.MailerID", "Periodical Mail Mailer ID",
     &TPdgConfigPostalOne::PVxDBTextEdit7, 1},
    {"List.Publication.Number", "Periodical Mail Publication Number", &TPdgConfigPostalOne::PVxDBTextEdit8, 1},
    {"List.PostalSort.Standard.IntelligentMail.MailerID", "Marketing Mail Mailer ID", &TPdgConfigPostalOne::PVxDBTextEdit9,
     2},
    {"List.PostalSort.Standard.PermitNumber", "Marketing Mail Permit Number", &TPdgConfigPostalOne::PVxDBTextEdit10, 2},
    {"List.PostalSort.Standard.PermitZipPlus4", "Marketing Mail Permit ZIP + 4", nullptr, 2},
    {"List.PostalSort.Standard.PermitLocaleKey", "Marketing Mail Permit Drop Site Key",
     &TPdgConfigPostalOne::PVxDBTextEdit14, 2},
    {"List.PostalSort.Standard.PermitHolder.USPSCapsNumber", "Marketing Mail Permit CAPS",
     &TPdgConfigPostalOne::PVxDBTextEdit3, 2},
    {"List.PostalSort.Standard.PermitHolder.USPSCustomerNumber", "Marketing Mail Permit CRID",
     &TPdgConfigPostalOne::PVxDBTextEdit11, 2},
    {"List.PostalSort.Standard.MailingAgent.USPSCustomerNumber", "Marketing Mail Mailing Agent CRID",
     &TPdgConfigPostalOne::PVxDBTextEdit12, 2},
    {"List.PostalSort.Standard.ListOwner.USPSCustomerNumber", "Marketing Mail List Owner CRID",
     &TPdgConfigPostalOne::PVxDBTextEdit13, 2},
    {"List.Publication.MailerOrPrinter.Number", "Periodical Mail Mailing Agent CRID",
     &TPdgConfigPostalOne::PVxDBTextEdit15, 1},
};

// The check boxes of each class and their keys.
struct TBoxSpec {
    // Bound to a dialog when LoadSettings or SaveSettings applies it with this->*.
    QCheckBox* TPdgConfigPostalOne::*box;
    const char* key;
    // Tells SaveSettings the class of the box: true goes with mailClass 1, false with 2.
    bool periodical;
};

// Loading and saving both walk this table, so a box added here gets both. A box that depends on
// Full-Service must also go into the options list in UpdateEnvironmentState.
const TBoxSpec kBoxes[] = {
    {&TPdgConfigPostalOne::cbUseFullServicePeriodical, "List.MailXML.Periodical.UseFullService", true},
    {&TPdgConfigPostalOne::cbPeriodicalSharedMID, "List.MailXML.Periodical.SharedMailerID", true},
    {&TPdgConfigPostalOne::CheckBox1, "List.PostalSort.Periodical.IntelligentMail.UseFullServiceACS", true},
    {&TPdgConfigPostalOne::CheckBox2, "List.PostalSort.Periodical.IntelligentMail.UseIMbTracing", true},
    {&TPdgConfigPostalOne::CheckBox3, "List.MailXML.Periodical.SendByForWithSameCRIDs", true},
    {&TPdgConfigPostalOne::CheckBox5, "List.MailXML.Periodical.UseEInduction", true},
    {&TPdgConfigPostalOne::cbUseFullServiceStandard, "List.MailXML.Standard.UseFullService", false},
    {&TPdgConfigPostalOne::cbStandardSharedMID, "List.MailXML.Standard.SharedMailerID", false},
    {&TPdgConfigPostalOne::cbStandardFullServiceACS, "List.PostalSort.Standard.IntelligentMail.UseFullServiceACS",
     false},
    {&TPdgConfigPostalOne::cbStandardTraceIMB, "List.PostalSort.Standard.IntelligentMail.UseIMbTracing", false},
    {&TPdgConfigPostalOne::CheckBox4, "List.MailXML.Standard.SendByForWithSameCRIDs", false},
    {&TPdgConfigPostalOne::CheckBox6, "List.MailXML.Standard.UseEinduction", false},
};

const char* const kInductionHint =
    "With this option checked, all eligible PS Form 8125s are included with your eDoc submission.";

// Trimmed, so blanks around an entry neither reach the configuration nor make two equal CRIDs
// differ.
std::string Text(const QLineEdit* edit)
{
    return Trim(vxui::FromQt(edit->text()));
}

// Both colour roles are set because the style decides which one a combo box paints with. The
// "invalid" property holds the same state in a form that can be read without comparing colours.
void SetRankBackground(QComboBox* box, bool valid)
{
    QPalette colours = box->palette();
    colours.setColor(QPalette::Base, valid ? QColor(Qt::white) : clVxInvalid);
    colours.setColor(QPalette::Button, valid ? QColor(Qt::white) : clVxInvalid);
    box->setPalette(colours);
    box->setProperty("invalid", !valid);
}

// "None" twice without the first party; the second party only when it
// differs, or is the same and sent anyway.
std::pair<std::string, std::string> ByFor(const std::string& first, const std::string& second, bool sendSame)
{
    if (first.empty()) return {"None", "None"};
    // "100" and "200" give 100 and 200. "100" twice gives 100 and None, or 100 twice with
    // sendSame.
    if (!second.empty() && (second != first || sendSame)) return {first, second};
    return {first, "None"};
}

}  // namespace

TPdgConfigPostalOne::TPdgConfigPostalOne(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName(QStringLiteral("PdgConfigPostalOne"));
    setWindowTitle(QStringLiteral("Configure PostalOne! Account"));
    // Has to run before FormCreate, which reads the titles of the group boxes made here.
    BuildForm();
    SetDesignSize(880, 560);
    FormCreate();
}

// Makes an edit with its object name, length limit and permitted characters. The parent owns it,
// so nothing here deletes it.
TPVxDBTextEdit* MakeEdit(QWidget* parent, const char* name, int maxLength, TVxTextTypes types)
{
    auto* edit = new TPVxDBTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(maxLength);
    edit->SetTextType(types);
    return edit;
}

// Builds the tabs, then the buttons, and the connections last, because they need the controls to
// exist. The values come later, from LoadSettings.
void TPdgConfigPostalOne::BuildForm()
{
    const TVxTextTypes digits{TVxTextType::Digit};
    const TVxTextTypes upperDigits{TVxTextType::Upper, TVxTextType::Digit};
    auto* layout = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pcPostalOne"));
    layout->addWidget(tabs);

    // Business Customer Gateway account.
    auto* account = new QWidget(tabs);
    auto* accountForm = new QFormLayout(account);
    PVxDBTextEdit4 = MakeEdit(account, "PVxDBTextEdit4", 320, TVxTextTypes{TVxTextType::All});
    PVxDBTextEdit5 = MakeEdit(account, "PVxDBTextEdit5", 48, TVxTextTypes{TVxTextType::All});
    PVxDBTextEdit6 = MakeEdit(account, "PVxDBTextEdit6", 48, TVxTextTypes{TVxTextType::All});
    PVxDBTextEdit5->setEchoMode(QLineEdit::Password);
    PVxDBTextEdit6->setEchoMode(QLineEdit::Password);
    // This label is more than a notice: its hidden state is the record of whether the two
    // passwords agree. Other methods read it with isHidden, which reports the label's own flag
    // even while the dialog or its tab is not on screen; isVisible would not.
    Label12 = new QLabel(QStringLiteral("The passwords you entered do not match. Please try again."), account);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setStyleSheet(QStringLiteral("color: red;"));
    Label12->hide();
    accountForm->addRow(QStringLiteral("Username:"), PVxDBTextEdit4);
    accountForm->addRow(QStringLiteral("Password:"), PVxDBTextEdit5);
    accountForm->addRow(QStringLiteral("Confirm Password:"), PVxDBTextEdit6);
    accountForm->addRow(Label12);
    accountForm->addRow(new QLabel(QStringLiteral("We have increased the maximum password length from 16 characters to 48."),
                                   account));
    tabs->addTab(account, QStringLiteral("Business Customer Gateway Account"));

    // Periodical Mail.
    auto* perPage = new QWidget(tabs);
    auto* perPageLayout = new QVBoxLayout(perPage);
    gbPeriodical = new QGroupBox(QStringLiteral(" Periodical Mail"), perPage);
    gbPeriodical->setObjectName(QStringLiteral("gbPeriodical"));
    perPageLayout->addWidget(gbPeriodical);
    auto* per = new QFormLayout(gbPeriodical);
    PVxDBTextEdit7 = MakeEdit(gbPeriodical, "PVxDBTextEdit7", 9, digits);
    PVxDBTextEdit8 = MakeEdit(gbPeriodical, "PVxDBTextEdit8", 15, digits);
    // These two calls replace the digits-only limit of 15 set by MakeEdit.
    PVxDBTextEdit8->setMaxLength(16);  // room for the "-" FormatMailerID puts in
    PVxDBTextEdit8->SetTextType(TVxTextTypes{TVxTextType::Digit, TVxTextType::Punctuation});
    PVxDBTextEdit2 = MakeEdit(gbPeriodical, "PVxDBTextEdit2", 40, upperDigits);
    cbPeriodicalSharedMID = new QCheckBox(QStringLiteral("This Mailer ID is Shared:"), gbPeriodical);
    cobPeriodicalSharedRank = new QComboBox(gbPeriodical);
    // Made without a parent, as the Marketing Mail group box does not exist yet; it gets one
    // further down. Making both boxes here lets one loop give them the same choices.
    cobStandardSharedRank = new QComboBox();
    for (QComboBox* box : {cobPeriodicalSharedRank, cobStandardSharedRank}) {
        // The blank first choice shifts the index by one against the stored rank: index 1, shown
        // as 1st, is rank 0, and index 10 is rank 9.
        box->addItems({QString(), "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th"});
    }
    auto* perShared = new QHBoxLayout();
    perShared->addWidget(cbPeriodicalSharedMID);
    perShared->addWidget(new QLabel(QStringLiteral("This is the "), gbPeriodical));
    perShared->addWidget(cobPeriodicalSharedRank);
    perShared->addWidget(new QLabel(QStringLiteral("shared list."), gbPeriodical));
    Edit1 = new QLineEdit(gbPeriodical);
    // Shows a calculated preview, so it is read-only and has no settings entry.
    Edit1->setReadOnly(true);
    actTestConnectionPeriodical = new QAction(QStringLiteral("Verify PostalOne! Connection"), this);
    // The button takes its text from the action but is not tied to it. Code that turns
    // verification on or off must set both, as UpdateEnvironmentState does.
    actTestConnectionPeriodical->setEnabled(false);
    btnTestPeriodical = new QPushButton(actTestConnectionPeriodical->text(), gbPeriodical);
    btnTestPeriodical->setEnabled(false);
    cbUseFullServicePeriodical = new QCheckBox(QStringLiteral("Use Full-Service Intelligent Mail"), gbPeriodical);
    CheckBox1 = new QCheckBox(QStringLiteral("Use Full-Service ACS"), gbPeriodical);
    CheckBox2 = new QCheckBox(QStringLiteral("Use Informed Visibility"), gbPeriodical);
    CheckBox5 = new QCheckBox(QStringLiteral("Use eInduction"), gbPeriodical);
    CheckBox5->setToolTip(QString::fromLatin1(kInductionHint));
    per->addRow(QStringLiteral("Mailer ID:"), PVxDBTextEdit7);
    per->addRow(QStringLiteral("Publication No.:"), PVxDBTextEdit8);
    per->addRow(QStringLiteral("Pub. EPS:"), PVxDBTextEdit2);
    per->addRow(perShared);
    per->addRow(QStringLiteral("The next Mail Piece Serial No. is:"), Edit1);
    per->addRow(btnTestPeriodical);
    for (QCheckBox* box : {cbUseFullServicePeriodical, CheckBox1, CheckBox2, CheckBox5}) per->addRow(box);
    tabs->addTab(perPage, QStringLiteral("Periodical Mail"));

    auto* perByForPage = new QWidget(tabs);
    auto* perByForLayout = new QVBoxLayout(perByForPage);
    gbPeriodicalByFor = new QGroupBox(QStringLiteral("Periodical Mail By/For"), perByForPage);
    perByForLayout->addWidget(gbPeriodicalByFor);
    auto* perByFor = new QFormLayout(gbPeriodicalByFor);
    PVxDBTextEdit1 = MakeEdit(gbPeriodicalByFor, "PVxDBTextEdit1", 10, digits);
    PVxDBTextEdit15 = MakeEdit(gbPeriodicalByFor, "PVxDBTextEdit15", 10, digits);
    CheckBox3 = new QCheckBox(QStringLiteral("Send Mailing Agent and Publisher CRID as By/For even when they are the same."),
                              gbPeriodicalByFor);
    lblPerBy = new QLabel(gbPeriodicalByFor);
    lblPerFor = new QLabel(gbPeriodicalByFor);
    perByFor->addRow(QStringLiteral("Publisher CRID:"), PVxDBTextEdit1);
    perByFor->addRow(QStringLiteral("Mailing Agent CRID:"), PVxDBTextEdit15);
    perByFor->addRow(CheckBox3);
    perByFor->addRow(new QLabel(QStringLiteral("By/For will be sent in your eDoc as:"), gbPeriodicalByFor));
    perByFor->addRow(QStringLiteral("By:"), lblPerBy);
    perByFor->addRow(QStringLiteral("For:"), lblPerFor);
    tabs->addTab(perByForPage, QStringLiteral("Periodical Mail By/For"));

    // Marketing Mail.
    auto* stdPage = new QWidget(tabs);
    auto* stdPageLayout = new QVBoxLayout(stdPage);
    gbStandard = new QGroupBox(QStringLiteral(" Marketing Mail"), stdPage);
    gbStandard->setObjectName(QStringLiteral("gbStandard"));
    stdPageLayout->addWidget(gbStandard);
    auto* std_ = new QFormLayout(gbStandard);
    PVxDBTextEdit9 = MakeEdit(gbStandard, "PVxDBTextEdit9", 9, digits);
    PVxDBTextEdit10 = MakeEdit(gbStandard, "PVxDBTextEdit10", 7, digits);
    PVxDBZIPEdit2 = new TPVxDBZIPEdit(gbStandard);
    PVxDBZIPEdit2->setObjectName(QStringLiteral("PVxDBZIPEdit2"));
    // Takes the nine-digit form, since this entry is a ZIP+4.
    PVxDBZIPEdit2->Types = TVxZipSet{TVxZipLengths::ZIP9};
    PVxDBTextEdit14 = MakeEdit(gbStandard, "PVxDBTextEdit14", 6, upperDigits);
    Button5 = new QPushButton(QStringLiteral("&Key Lookup"), gbStandard);
    Button5->setObjectName(QStringLiteral("Button5"));
    auto* keyRow = new QHBoxLayout();
    keyRow->addWidget(PVxDBTextEdit14);
    keyRow->addWidget(Button5);
    PVxDBTextEdit3 = MakeEdit(gbStandard, "PVxDBTextEdit3", 40, TVxTextTypes{TVxTextType::All});
    cbStandardSharedMID = new QCheckBox(QStringLiteral("This Mailer ID is Shared:"), gbStandard);
    // Gives the box made in the Periodicals section its owner.
    cobStandardSharedRank->setParent(gbStandard);
    auto* stdShared = new QHBoxLayout();
    stdShared->addWidget(cbStandardSharedMID);
    stdShared->addWidget(new QLabel(QStringLiteral("This is the "), gbStandard));
    stdShared->addWidget(cobStandardSharedRank);
    stdShared->addWidget(new QLabel(QStringLiteral("shared list."), gbStandard));
    Edit2 = new QLineEdit(gbStandard);
    Edit2->setReadOnly(true);
    actTestConnectionStandardMail = new QAction(QStringLiteral("Verify PostalOne! Connection"), this);
    actTestConnectionStandardMail->setEnabled(false);
    btnTestStandard = new QPushButton(actTestConnectionStandardMail->text(), gbStandard);
    btnTestStandard->setEnabled(false);
    cbUseFullServiceStandard = new QCheckBox(QStringLiteral("Use Full-Service Intelligent Mail"), gbStandard);
    cbStandardFullServiceACS = new QCheckBox(QStringLiteral("Use Full-Service ACS"), gbStandard);
    cbStandardTraceIMB = new QCheckBox(QStringLiteral("Use Informed Visibility"), gbStandard);
    CheckBox6 = new QCheckBox(QStringLiteral("Use eInduction"), gbStandard);
    CheckBox6->setToolTip(QString::fromLatin1(kInductionHint));
    std_->addRow(QStringLiteral("Mailer ID:"), PVxDBTextEdit9);
    std_->addRow(QStringLiteral("Permit No.:"), PVxDBTextEdit10);
    std_->addRow(QStringLiteral("Permit ZIP+4:"), PVxDBZIPEdit2);
    std_->addRow(QStringLiteral("Non-DDU   Drop Site Key:"), keyRow);
    std_->addRow(QStringLiteral("Permit EPS:"), PVxDBTextEdit3);
    std_->addRow(stdShared);
    std_->addRow(QStringLiteral("The next Mail Piece Serial No. is:"), Edit2);
    std_->addRow(btnTestStandard);
    for (QCheckBox* box : {cbUseFullServiceStandard, cbStandardFullServiceACS, cbStandardTraceIMB, CheckBox6})
        std_->addRow(box);
    tabs->addTab(stdPage, QStringLiteral("Marketing Mail"));

    auto* stdByForPage = new QWidget(tabs);
    auto* stdByForLayout = new QVBoxLayout(stdByForPage);
    gbStandardByFor = new QGroupBox(QStringLiteral("Marketing Mail By/For"), stdByForPage);
    stdByForLayout->addWidget(gbStandardByFor);
    auto* stdByFor = new QFormLayout(gbStandardByFor);
    PVxDBTextEdit11 = MakeEdit(gbStandardByFor, "PVxDBTextEdit11", 10, digits);
    PVxDBTextEdit12 = MakeEdit(gbStandardByFor, "PVxDBTextEdit12", 10, digits);
    PVxDBTextEdit13 = MakeEdit(gbStandardByFor, "PVxDBTextEdit13", 10, digits);
    auto* ownerLabel = new QLabel(QStringLiteral("Mail Owner CRID:"), gbStandardByFor);
    CheckBox4 = new QCheckBox(
        QStringLiteral("Send Mailing Agent and Mail Owner CRID as By/For even when they are the same."), gbStandardByFor);
    lblStdBy = new QLabel(gbStandardByFor);
    lblStdFor = new QLabel(gbStandardByFor);
    stdByFor->addRow(QStringLiteral("Permit Holder CRID:"), PVxDBTextEdit11);
    stdByFor->addRow(QStringLiteral("Mailing Agent CRID:"), PVxDBTextEdit12);
    stdByFor->addRow(ownerLabel, PVxDBTextEdit13);
    // The list owner's CRID is hidden together with its label, but it remains a settings entry and
    // is still loaded and validated with the others of its class.
    ownerLabel->hide();
    PVxDBTextEdit13->hide();
    stdByFor->addRow(CheckBox4);
    stdByFor->addRow(new QLabel(QStringLiteral("By/For will be sent in your eDoc as:"), gbStandardByFor));
    stdByFor->addRow(QStringLiteral("By:"), lblStdBy);
    stdByFor->addRow(QStringLiteral("For:"), lblStdFor);
    tabs->addTab(stdByForPage, QStringLiteral("Marketing Mail By/For"));

    // Object names for controls built without MakeEdit. The names of the two test buttons differ
    // from those of their members, which matters to code that looks them up by name.
    cbPeriodicalSharedMID->setObjectName(QStringLiteral("cbPeriodicalSharedMID"));
    cobPeriodicalSharedRank->setObjectName(QStringLiteral("cobPeriodicalSharedRank"));
    cbUseFullServicePeriodical->setObjectName(QStringLiteral("cbUseFullServicePeriodical"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    cbStandardSharedMID->setObjectName(QStringLiteral("cbStandardSharedMID"));
    cobStandardSharedRank->setObjectName(QStringLiteral("cobStandardSharedRank"));
    cbUseFullServiceStandard->setObjectName(QStringLiteral("cbUseFullServiceStandard"));
    cbStandardFullServiceACS->setObjectName(QStringLiteral("cbStandardFullServiceACS"));
    cbStandardTraceIMB->setObjectName(QStringLiteral("cbStandardTraceIMB"));
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox6->setObjectName(QStringLiteral("CheckBox6"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    lblPerBy->setObjectName(QStringLiteral("lblPerBy"));
    lblPerFor->setObjectName(QStringLiteral("lblPerFor"));
    lblStdBy->setObjectName(QStringLiteral("lblStdBy"));
    lblStdFor->setObjectName(QStringLiteral("lblStdFor"));
    btnTestPeriodical->setObjectName(QStringLiteral("btnTestConnectionPeriodical"));
    btnTestStandard->setObjectName(QStringLiteral("btnTestConnectionStandardMail"));

    // OK and Cancel.
    actOK = new QAction(QStringLiteral("&OK"), this);
    actCancel = new QAction(QStringLiteral("&Cancel"), this);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    auto* ok = new QPushButton(actOK->text(), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(actCancel->text(), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Events.
    connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    connect(actOK, &QAction::triggered, this, [this] { actOKExecute(); });
    connect(actCancel, &QAction::triggered, this, [this] { actCancelExecute(); });
    connect(btnTestPeriodical, &QPushButton::clicked, this, [this] { actTestConnectionPeriodicalExecute(); });
    connect(btnTestStandard, &QPushButton::clicked, this, [this] { actTestConnectionStandardMailExecute(); });
    connect(actTestConnectionPeriodical, &QAction::triggered, this, [this] { actTestConnectionPeriodicalExecute(); });
    connect(actTestConnectionStandardMail, &QAction::triggered, this,
            [this] { actTestConnectionStandardMailExecute(); });
    // editingFinished comes when the focus leaves the box or Enter is pressed, so the passwords
    // are compared after typing and not at each key. The 1 and 2 are indexes into SettingEntries,
    // for the password and its confirmation.
    connect(PVxDBTextEdit5, &QLineEdit::editingFinished, this, [this] { PasswordExit(1); });
    connect(PVxDBTextEdit6, &QLineEdit::editingFinished, this, [this] { PasswordExit(2); });
    connect(PVxDBTextEdit8, &QLineEdit::editingFinished, this, [this] { PVxDBTextEdit8Exit(); });
    // The Mailer ID also feeds the serial number, so a change refreshes that preview as well.
    PVxDBTextEdit7->OnChange = [this] {
        RefreshRequiredAndByFor();
        UpdatePeriodicalSerialPreview();
    };
    PVxDBTextEdit9->OnChange = [this] {
        RefreshRequiredAndByFor();
        UpdateMarketingSerialPreview();
    };
    // The password boxes are left out because PasswordExit handles them, and the two Mailer IDs
    // because they have the handlers above.
    for (auto* edit : {PVxDBTextEdit1, PVxDBTextEdit2, PVxDBTextEdit3, PVxDBTextEdit4, PVxDBTextEdit8, PVxDBTextEdit10,
                       PVxDBTextEdit11, PVxDBTextEdit12, PVxDBTextEdit13, PVxDBTextEdit14, PVxDBTextEdit15})
        edit->OnChange = [this] { RefreshRequiredAndByFor(); };
    PVxDBZIPEdit2->OnChange = [this] { RefreshRequiredAndByFor(); };
    // clicked and activated are sent for what the user does, not for setChecked or setCurrentIndex
    // in code, so LoadSettings can fill these boxes without running the handlers.
    connect(cbPeriodicalSharedMID, &QCheckBox::clicked, this, [this] { UpdatePeriodicalSerialPreview(); });
    connect(cobPeriodicalSharedRank, &QComboBox::activated, this, [this] { UpdatePeriodicalSerialPreview(); });
    connect(cbStandardSharedMID, &QCheckBox::clicked, this, [this] { UpdateMarketingSerialPreview(); });
    connect(cobStandardSharedRank, &QComboBox::activated, this, [this] { UpdateMarketingSerialPreview(); });
    connect(cbUseFullServicePeriodical, &QCheckBox::clicked, this, [this] { UpdateEnvironmentState(); });
    connect(cbUseFullServiceStandard, &QCheckBox::clicked, this, [this] { UpdateEnvironmentState(); });
    connect(CheckBox3, &QCheckBox::clicked, this, [this] { RefreshRequiredAndByFor(); });
    connect(CheckBox4, &QCheckBox::clicked, this, [this] { RefreshRequiredAndByFor(); });
    connect(Button5, &QPushButton::clicked, this, [this] { LookupDropSiteKey(); });
}

// ---------------------------------------------------------------- events

void TPdgConfigPostalOne::FormCreate()
{
    TPVxDialog::FormCreate();
    // Kept before UpdateEnvironmentState first adds a suffix such as (TEM). It builds the titles
    // from these captions, so the suffixes do not pile up.
    periodicalCaption_ = gbPeriodical->title();
    standardCaption_ = gbStandard->title();
}

void TPdgConfigPostalOne::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Loading at that point would throw away what the user has typed.
    if (!event->spontaneous()) FormShow();
    TPVxDialog::showEvent(event);
}

void TPdgConfigPostalOne::FormShow()
{
    // Starts each showing without a request to send logs; VerifyConnection sets it after a
    // failure.
    SendLogsOnClose = false;
    // The order matters. LoadSettings switches the groups by list type, UpdateEnvironmentState
    // then goes by authorization, and RefreshRequiredAndByFor reads the resulting state of the
    // groups to decide which entries are required.
    LoadSettings();
    UpdateEnvironmentState();
    RefreshRequiredAndByFor();
}

void TPdgConfigPostalOne::FormActivate()
{
    TPVxDialog::FormActivate();
    PVxDBTextEdit4->setFocus();
}

void TPdgConfigPostalOne::actOKExecute()
{
    // Has to come before the save, which writes the password only while Label12 is hidden.
    CheckPasswords();
    SaveSettings(0);
    // Validation reloads the form from the configuration, so it must follow the save. Its result
    // is not used: findings are shown to the user but do not decide whether the dialog closes.
    if (ValidateOnOK) ValidateListConfiguration(0, true, false, nullptr);
    if (Label12->isHidden()) accept();
}

void TPdgConfigPostalOne::actCancelExecute()
{
    reject();
}

void TPdgConfigPostalOne::actTestConnectionPeriodicalExecute()
{
    // Action and button go off together. UpdateEnvironmentState below sets both again from the
    // saved flags, so they come back after a failure and stay off after a pass.
    actTestConnectionPeriodical->setEnabled(false);
    btnTestPeriodical->setEnabled(false);
    // Both the validation and the verification work from the configuration and not from the
    // controls, so the account and Periodicals entries are saved first.
    SaveSettings(1);
    ValidateListConfiguration(1, true, false, nullptr);  // the verification runs whatever it finds
    VerifyPeriodicalConnection();
    UpdateEnvironmentState();
    RefreshRequiredAndByFor();
}

void TPdgConfigPostalOne::actTestConnectionStandardMailExecute()
{
    actTestConnectionStandardMail->setEnabled(false);
    btnTestStandard->setEnabled(false);
    // Saves the account and Marketing Mail entries, which the next two steps read back from the
    // configuration.
    SaveSettings(2);
    ValidateListConfiguration(2, true, false, nullptr);
    VerifyMarketingConnection();
    // Picks up a production flag the verification may just have set: the title then changes to
    // Production and the Full-Service box opens.
    UpdateEnvironmentState();
    RefreshRequiredAndByFor();
}

void TPdgConfigPostalOne::PasswordExit(int entry)
{
    // The entry is 1 or 2. Its Control is filled in by LoadSettings, which must have run before.
    TPostalOneSettingEntry& e = SettingEntries[static_cast<size_t>(entry)];
    const std::string text = vxui::FromQt(e.Control->text());
    // A text of nothing but asterisks is taken for the untouched mask and leaves the stored
    // password alone. Other text is encrypted into StoredValue and reaches the configuration
    // through SaveSettings.
    if (!IsAllAsterisks(text)) e.StoredValue = TvxCrypto().EncryptString(text);
    CheckPasswords();
}

void TPdgConfigPostalOne::PVxDBTextEdit8Exit()
{
    // Reformatted on leaving the box, so the text does not change under the cursor while the user
    // types.
    PVxDBTextEdit8->SetText(FormatMailerID(PVxDBTextEdit8->GetText()));
}

// ---------------------------------------------------------------- load and save

void TPdgConfigPostalOne::LoadSettings()
{
    // The rules are members that the edits point to, so they have to live as long as the edits do.
    // One Mailer ID rule serves both classes. A later load sets the same values again, which
    // changes nothing.
    mailerIdRule_.SetCustomCheck(MailerIDCheck);
    PVxDBTextEdit7->Validation = &mailerIdRule_;
    PVxDBTextEdit9->Validation = &mailerIdRule_;
    // Minimum and maximum together ask for exactly six characters, the length LookupDropSiteKey
    // also insists on.
    dropSiteRule_.SetMinLength(6);
    dropSiteRule_.SetMaxLength(6);
    PVxDBTextEdit14->Validation = &dropSiteRule_;

    // The same test of the list's classes as in ValidateListConfiguration; the two have to agree.
    const int newspaperType = GetConfigInt("List.Newspaper.Type");
    const bool periodical = newspaperType == 1;
    const bool marketing = newspaperType == 2 || GetConfigInt("List.Shopper.Type") > 0;
    EnableControlTree(gbPeriodical, periodical);
    EnableControlTree(gbPeriodicalByFor, periodical);
    EnableControlTree(gbStandard, marketing);
    EnableControlTree(gbStandardByFor, marketing);

    TvxCrypto crypto;
    // One index walks kEntries and SettingEntries side by side, so SettingEntries must not be
    // longer than the 16 rows of the table. Other methods count on index 1 being the password and
    // 2 its confirmation, so the rows cannot be reordered freely.
    for (size_t i = 0; i < SettingEntries.size(); ++i) {
        const TEntrySpec& spec = kEntries[i];
        TPostalOneSettingEntry& e = SettingEntries[i];
        e.Key = spec.key;
        e.Title = spec.title;
        e.MailKind = spec.mailKind;
        e.Control = spec.edit ? static_cast<QLineEdit*>(this->*spec.edit) : static_cast<QLineEdit*>(PVxDBZIPEdit2);
        // The confirmation has no key. Its Control is already set at this point, as PasswordExit
        // needs it, and its StoredValue is copied from the password after the loop.
        if (e.Key.empty()) continue;
        // Also the baseline that SaveSettings compares the control with to find what has changed.
        e.StoredValue = GetConfigString(e.Key);
        if (i == 1) continue;  // the password shows as a mask below
        static_cast<VxDataAwareEdit*>(e.Control)->SetText(e.StoredValue);
    }
    // The mask is as long as the decrypted password but stops at 16: a password of 10 characters
    // shows 10, one of 48 shows 16. An empty password gives an empty box, which the validation
    // reports as missing.
    const size_t shown = std::min<size_t>(crypto.DecryptString(SettingEntries[1].StoredValue).size(), 16);
    const QString mask = vxui::ToQt(std::string(PasswordMask).substr(0, shown));
    PVxDBTextEdit5->setText(mask);
    PVxDBTextEdit6->setText(mask);
    // Both entries start from the same encrypted value, so an untouched pair begins alike.
    SettingEntries[2].StoredValue = SettingEntries[1].StoredValue;

    for (const TBoxSpec& b : kBoxes) (this->*b.box)->setChecked(GetConfigBool(b.key));
    // Turns the stored rank into a list index: -1 becomes the blank 0, 0 becomes 1 and 9 becomes
    // 10. The clamp keeps a stray value inside the list, so 25 lands on index 10.
    cobPeriodicalSharedRank->setCurrentIndex(std::clamp(GetConfigInt("List.MailXML.Periodical.SerialRank") + 1, 0, 10));
    cobStandardSharedRank->setCurrentIndex(std::clamp(GetConfigInt("List.MailXML.Standard.SerialRank") + 1, 0, 10));

    // Needs the groups, texts and check boxes set above. The serial previews likewise read the
    // Mailer ID, the shared box and the rank, so they cannot move ahead of the loading.
    RefreshRequiredAndByFor();
    CheckPasswords();
    UpdatePeriodicalSerialPreview();
    UpdateMarketingSerialPreview();
}

void TPdgConfigPostalOne::SaveSettings(int mailClass)
{
    // Written from StoredValue, which is already encrypted, and not from the box, which may hold
    // the mask. While the mismatch label is up, the configuration keeps its old password.
    if (Label12->isHidden()) SetConfigString("List.PostalOne.UserPassword", SettingEntries[1].StoredValue);
    for (size_t i = 0; i < SettingEntries.size(); ++i) {
        TPostalOneSettingEntry& e = SettingEntries[i];
        // The password was dealt with above, and the confirmation has no key to be written under.
        if (i == 1 || e.Key.empty()) continue;
        const std::string text = Text(e.Control);
        if (text == e.StoredValue) continue;  // unchanged values are not written
        // With mailClass 1 an entry of kind 2 is passed over and its StoredValue left alone, so
        // the baseline still matches the configuration. Kind 0 is written for either class.
        if (e.MailKind != 0 && e.MailKind != mailClass && mailClass != 0) continue;
        SetConfigString(e.Key, text);
        // Moves the baseline along, so a second save without further edits writes nothing for this
        // entry.
        e.StoredValue = text;
    }
    // Unlike the texts, the boxes are written whether or not they changed.
    for (const TBoxSpec& b : kBoxes)
        if (mailClass == 0 || (b.periodical ? mailClass == 1 : mailClass == 2))
            SetConfigBool(b.key, (this->*b.box)->isChecked());
    // Undoes the shift made in LoadSettings: the blank choice is stored as -1, 1st as 0 and 10th
    // as 9. The validation takes -1 as a missing rank.
    if (mailClass == 0 || mailClass == 1)
        SetConfigInt("List.MailXML.Periodical.SerialRank", cobPeriodicalSharedRank->currentIndex() - 1);
    if (mailClass == 0 || mailClass == 2)
        SetConfigInt("List.MailXML.Standard.SerialRank", cobStandardSharedRank->currentIndex() - 1);
}

bool TPdgConfigPostalOne::CheckPasswords()
{
    // The callers in this dialog ignore the return value and go by Label12 afterwards.
    return CheckPasswordPair(SettingEntries[1], SettingEntries[2], Label12);
}

// ---------------------------------------------------------------- state of the form

void TPdgConfigPostalOne::UpdateEnvironmentState()
{
    // Holds what differs between the two classes, so one loop can apply the same rules to both.
    struct TClassControls {
        const char* authorized;
        const char* production;
        QAction* verify;
        QPushButton* verifyButton;
        QCheckBox* fullService;
        std::vector<QCheckBox*> options;
        QGroupBox* group;
        QString caption;
    };
    const TClassControls classes[] = {
        {"List.MailXML.Periodical.Authorized", "List.MailXML.Periodical.Production", actTestConnectionPeriodical,
         btnTestPeriodical, cbUseFullServicePeriodical, {CheckBox1, CheckBox2, CheckBox5}, gbPeriodical,
         periodicalCaption_},
        {"List.MailXML.Standard.Authorized", "List.MailXML.Standard.Production", actTestConnectionStandardMail,
         btnTestStandard, cbUseFullServiceStandard, {cbStandardFullServiceACS, cbStandardTraceIMB, CheckBox6},
         gbStandard, standardCaption_},
    };
    for (const TClassControls& c : classes) {
        const bool authorized = GetConfigBool(c.authorized), production = GetConfigBool(c.production);
        // Verification is open to a class that is authorized but not yet in production,
        // Full-Service to one that is both. Without authorization neither is on.
        c.verify->setEnabled(authorized && !production);
        c.verifyButton->setEnabled(authorized && !production);
        c.fullService->setEnabled(authorized && production);
        // The options need the Full-Service box to be both usable and checked. Turning them off
        // leaves their check marks as they are.
        for (QCheckBox* box : c.options) box->setEnabled(c.fullService->isEnabled() && c.fullService->isChecked());
        if (authorized) {
            c.group->setEnabled(true);
            c.group->setTitle(c.caption + (production ? " (Production) " : " (TEM) "));
        } else {
            // Disabling the group blocks its children as well, whatever was set for them above.
            c.group->setEnabled(false);
            c.group->setTitle(c.caption + " (Not available) ");
        }
    }
}

void TPdgConfigPostalOne::RefreshRequiredAndByFor()
{
    // Goes by the current state of the groups, so it has to run after they have been switched.
    const bool periodical = gbPeriodical->isEnabled(), marketing = gbStandard->isEnabled();
    for (auto* edit : {PVxDBTextEdit4, PVxDBTextEdit5, PVxDBTextEdit6}) edit->SetRequired(true);
    for (auto* edit : {PVxDBTextEdit1, PVxDBTextEdit7, PVxDBTextEdit8}) edit->SetRequired(periodical);
    // Not required, but a value typed in must still be valid, as the validation also reports
    // optional entries that are filled in badly.
    for (auto* edit : {PVxDBTextEdit2, PVxDBTextEdit15, PVxDBTextEdit3, PVxDBTextEdit13}) edit->SetRequired(false);
    for (auto* edit : {PVxDBTextEdit9, PVxDBTextEdit10, PVxDBTextEdit11, PVxDBTextEdit12, PVxDBTextEdit14})
        edit->SetRequired(marketing);
    PVxDBZIPEdit2->SetRequired(marketing);

    const std::string publisher = Text(PVxDBTextEdit1), perAgent = Text(PVxDBTextEdit15);
    const std::string holder = Text(PVxDBTextEdit11), stdAgent = Text(PVxDBTextEdit12);
    // The send-same choice has an effect only when both CRIDs are filled in and equal. When they
    // differ, ByFor returns both anyway.
    CheckBox3->setEnabled(!perAgent.empty() && perAgent == publisher);
    CheckBox4->setEnabled(!stdAgent.empty() && stdAgent == holder);

    const auto [perBy, perFor] = ByFor(publisher, perAgent, CheckBox3->isChecked());
    lblPerBy->setText(vxui::ToQt(perBy));
    lblPerFor->setText(vxui::ToQt(perFor));
    // For Marketing Mail the agent is the By party and the permit holder the For party. Without an
    // agent both labels read None, even with a holder filled in.
    const auto [stdBy, stdFor] = ByFor(stdAgent, holder, CheckBox4->isChecked());
    lblStdBy->setText(vxui::ToQt(stdBy));
    lblStdFor->setText(vxui::ToQt(stdFor));
}

void TPdgConfigPostalOne::UpdatePeriodicalSerialPreview()
{
    UpdateSerialPreview(true);
}

void TPdgConfigPostalOne::UpdateMarketingSerialPreview()
{
    UpdateSerialPreview(false);
}

// Works from the Mailer ID, shared box and rank in the controls, so the user sees the effect of a
// choice before it is saved. The dates come from the configuration.
void TPdgConfigPostalOne::UpdateSerialPreview(bool periodical)
{
    QCheckBox* shared = periodical ? cbPeriodicalSharedMID : cbStandardSharedMID;
    QComboBox* rank = periodical ? cobPeriodicalSharedRank : cobStandardSharedRank;
    // A shared Mailer ID needs a rank, so the blank choice at index 0 is marked as invalid. When
    // the ID is not shared, the rank box is off and drawn as valid whatever it holds.
    if (shared->isChecked()) {
        rank->setEnabled(true);
        SetRankBackground(rank, rank->currentIndex() > 0);
    } else {
        rank->setEnabled(false);
        SetRankBackground(rank, true);
    }
    std::string last = GetConfigString(periodical ? "List.MailXML.Periodical.LastCloseIssueDate"
                                                   : "List.MailXML.Standard.LastCloseIssueDate");
    // The list-wide date stands in for an unusable class date with Periodicals and with newspaper
    // type 2. For other Marketing Mail the class date is used as it is.
    const bool fallBack = periodical || GetConfigInt("List.Newspaper.Type") == 2;
    if (!IsValidDateText(last) && fallBack) last = GetConfigString("List.LastNPCloseIssueDate");
    TDateTime next = 0;
    // The hook is optional; without it next stays 0 and the serial is worked out from that.
    if (NextIssueDates) {
        const auto [newspaper, shopper] = NextIssueDates(StrToDateLenient(last));
        // The hook returns two dates for one starting date. Periodicals and newspaper type 2 take
        // the first, other Marketing Mail the shopper's.
        const bool newspaperDate = periodical || GetConfigInt("List.Newspaper.Type") == 2;
        next = StrToDateLenient(newspaperDate ? newspaper : shopper);
    }
    // Read from the box and not from the configuration, so the preview follows the typing.
    const std::string mailerId = vxui::FromQt((periodical ? PVxDBTextEdit7 : PVxDBTextEdit9)->text());
    std::string serial;
    try {
        // The index less one is the zero-based rank, -1 for the blank choice. dmList has to exist
        // by now, as two of its members are handed over.
        serial = GetFirstSerialWithRank({dmList->dbcList, dmList->ibtList}, vxMailPiece,
                                        periodical ? vxPeriodicalPostalSort : vxStandardPostalSort, next,
                                        shared->isChecked(), rank->currentIndex() - 1, mailerId, nullptr);
    } catch (const EVxException& e) {
        // The error text takes the place of the serial, so the exception does not stop the dialog
        // from loading.
        serial = e.what();  // a stored serial that is no number
    }
    (periodical ? Edit1 : Edit2)->setText(vxui::ToQt(serial));
}

void TPdgConfigPostalOne::LookupDropSiteKey()
{
    // Takes the first five characters: "12345-6789" gives "12345". A shorter entry, or no lookup
    // hook, ends the lookup without a message.
    const std::string zip = Trim(PVxDBZIPEdit2->GetText().substr(0, 5));
    if (zip.size() != 5 || !LookupLocaleCode) return;
    const std::string key = Trim(LookupLocaleCode(zip));
    // A result of another length would break the six-character rule of this box, so it is dropped
    // and the present key stays.
    if (key.size() == 6) PVxDBTextEdit14->SetText(key);
}

// ---------------------------------------------------------------- verification

TpdgMXEP& TPdgConfigPostalOne::SessionDialog()
{
    // A session set on this dialog goes before the one from pdgMXEP.
    return Session ? *Session : pdgMXEP();
}

void TPdgConfigPostalOne::VerifyPeriodicalConnection()
{
    VerifyConnection(true);
}

void TPdgConfigPostalOne::VerifyMarketingConnection()
{
    VerifyConnection(false);
}

// Runs one test session for a class and turns the class to production when the test passes. The
// callers save first, because nothing here is read from the controls. Once shown, the session
// dialog is hidden again on both ways out.
void TPdgConfigPostalOne::VerifyConnection(bool periodical)
{
    const char* productionKey = periodical ? "List.MailXML.Periodical.Production" : "List.MailXML.Standard.Production";
    const std::string number =
        GetConfigString(periodical ? "List.Publication.Number" : "List.PostalSort.Standard.PermitNumber");
    // Returns without a message when the class is already in production or has no number to test
    // with.
    if (GetConfigBool(productionKey) || number.empty()) return;

    TpdgMXEP& d = SessionDialog();
    d.show();
    // Lets the session window paint before the setup work begins.
    QApplication::processEvents();
    d.LogFolder = DialogLogFolder;
    RunSetupRoutines(d);
    // A verification goes to production (or pre-production).
    d.UseTEM = false;
    d.TestSite = false;
    d.UsePreProduction = GetConfigBool("User.UsePreProduction");
    d.CommandLogFileName = "zTestPasCommands.log";
    // Folder and file name are joined as they stand, so LogFolder must end in a separator, as the
    // result of MakeDialogLogFolder does.
    d.SetCommunicatorLogFile(d.LogFolder + "zTestJavaCommand.log");
    // Leaves before the production flag is touched and without setting SendLogsOnClose, so a
    // program that did not start does not count as a failed verification.
    if (d.NotConnected) {
        vxui::MessageDlg("Java Program did not Start.\r\n\nNot Verified.", vxui::MsgDlgType::mtInformation, vxui::mbOK,
                         this);
        d.hide();
        return;
    }
    // For Marketing Mail the permit holder is the customer, not the mailing agent. The same CRID
    // also serves as the mailing facility.
    d.CRID = Trim(GetConfigString(periodical ? "List.Publication.Publisher.USPSCustomerNumber"
                                             : "List.PostalSort.Standard.PermitHolder.USPSCustomerNumber"));
    d.MailingFacility = d.CRID;
    d.UserID = Trim(GetConfigString("List.PostalOne.UserName"));
    const std::string password = Trim(TvxCrypto().DecryptString(GetConfigString("List.PostalOne.UserPassword")));
    // A blank password leaves the one already in the session in place and does not clear it.
    if (!password.empty()) d.UserPassword = password;
    d.PresentationCategory = "P";
    d.CustomerDescription = "Test";
    d.ResetState();
    d.PostageLines.clear();

    const char* authorizedKey = periodical ? "List.MailXML.Periodical.Authorized" : "List.MailXML.Standard.Authorized";
    // Without authorization no test is run and the production flag keeps its value.
    if (GetConfigBool(authorizedKey)) {
        const std::string mailerId = Trim(GetConfigString(periodical ? "List.PostalSort.Periodical.IntelligentMail.MailerID"
                                                                     : "List.PostalSort.Standard.IntelligentMail.MailerID"));
        // The length decides the field: "123456" goes to MailerID6, "123456789" to MailerID9 with
        // MailerID6 cleared. MailerID9 is emptied first, so a long ID from an earlier run does not
        // stay beside a short one.
        d.MailerID9.clear();
        if (!mailerId.empty()) {
            d.MailerID6 = mailerId;
            if (mailerId.size() > 6) {
                d.MailerID9 = mailerId;
                d.MailerID6.clear();
            }
        }
        const std::string permitZip = Trim(GetConfigString(periodical ? "List.PostalSort.Periodical.PermitZipPlus4"
                                                                      : "List.PostalSort.Standard.PermitZipPlus4"));
        // The permit ZIP+4 is cut to five characters, "12345-6789" to "12345". Without one, the
        // ZIP of the POE is taken as saved.
        const std::string officeZip =
            permitZip.empty() ? Trim(GetConfigString("List.PostalSort.POE.ZIP")) : permitZip.substr(0, 5);
        d.CustomerGroupID = NewBase36TimestampID();
        bool passed = false;
        if (periodical) {
            // The saved number can hold a "-", which is stripped here.
            d.PublicationNumber = DigitsOnly(number);
            d.PeriodicalPostOfficeZip = officeZip;
            d.MailClass = 'P';
            // The pending permit has to be in the session before the test starts.
            SetPeriodicalPendingPermit(d);
            passed = d.TestPeriodicalConnection();
        } else {
            d.PermitType = "PI";
            d.PermitNumber = DigitsOnly(number);
            d.PermitZip4 = DigitsOnly(GetConfigString("List.PostalSort.Standard.PermitZipPlus4"));
            d.PostOfficeZip = officeZip;
            d.MailClass = 'S';
            d.RateType = 'R';
            passed = d.TestMarketingConnection();
        }
        // Written for a pass and a failure alike. A pass turns on the flag that closes
        // verification and opens Full-Service in UpdateEnvironmentState.
        SetConfigBool(productionKey, passed);
    }
    // Reached with or without a test, so the session is shut down in both cases.
    d.CanClose = true;
    d.SaveLogAndShutdown();
    d.hide();

    const std::string kind = periodical ? "Periodical Mail" : "Marketing Mail";
    const std::string gap = "\n\r\n\r";
    std::string message;
    // The flag was off on entry, or the method would have returned at its start, so finding it on
    // means that this run passed.
    if (GetConfigBool(productionKey)) {
        message = kind + " Verification PASSED.";
    } else if (d.TimedOut) {
        // A timeout does not show that the settings are wrong, so the user is asked to try again
        // and SendLogsOnClose is not set.
        message = kind + " Verification TIMED OUT." + gap + "Please try again later.";
    } else {
        message = kind + " Verification FAILED." + gap +
                  "Roriravidev will automatically attempt to send your log files to Vextorial after you close the "
                  "Configure PostalOne! dialog. Please let Vextorial know about this failure after your log files "
                  "have been sent.";
        // Only a request; the message tells the user that the sending waits until the dialog is
        // closed.
        SendLogsOnClose = true;
    }
    vxui::MessageDlg(message, vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
}

// Makes a folder that a file name can be appended to directly: "/tmp/logs" becomes "/tmp/logs/",
// while one that already ends in its separator gets no second one.
std::string TPdgConfigPostalOne::MakeDialogLogFolder(const std::string& tempFolder)
{
    std::string folder = tempFolder;
    // The search ignores case by way of this copy. It has the same length as the original, so a
    // position found in it fits the original, whose spelling is kept.
    std::string upper = folder;
    // toupper needs a value in the range of unsigned char; a plain char can be negative for
    // letters beyond ASCII.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    const size_t hit = upper.find("\\\\VEXTO");
    // Takes out one of the two backslashes, so T\\Vexto becomes T\Vexto. Only the first such place
    // is changed.
    if (hit != std::string::npos) folder.erase(hit, 1);
    // One backslash anywhere marks a Windows path. Otherwise "/" is used, and an empty folder
    // becomes "/".
    const char separator = folder.find('\\') != std::string::npos ? '\\' : '/';
    if (folder.empty() || folder.back() != separator) folder += separator;
    return folder;
}
