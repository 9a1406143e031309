// What the two Full-Service set-up wizards share (see FullServiceWizard.h).
#include "edoc/wizards/FullServiceWizard.h"

#include "edoc/session/MXEPIdentifiers.h"
#include "edoc/session/TpdgMXEP.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/forms/TPVxDBZIPEdit.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/system/utCrypto.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "listconfig/contacts/TVxContact.h"
#include "listconfig/setup/ListSetupKeys.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "presort/serials/VxIntelligentMailSerials.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>

#include <fstream>
#include <stdexcept>

namespace {

const char* const kJavaDownload = "https://www.java.com/en/download/";
// The 10,000 in this text belongs with kUnsharedVolume below: 10,001 is the first volume past it,
// so a change to one needs a change to the other.
const char* const kVolumeWarning =
    "Warning! Your estimated weekly mail volume exceeds 10,000 pieces, which means you must not share this MID with "
    "any other publications, because doing will likely result in duplicating serial numbers between publications.";
const char* const kSharedNotes[] = {
    "1. Get another MID if your MID is being used by more than 10 publications or for mailing more than 100,000 "
    "addressed pieces per week or if you have a publication that mails more than 10,000 addressed pieces per week.",
    "2. Continue acquiring additional MIDs until that is no longer the case.",
    "3. If you have both a newspaper and a shopper in this list and you intend to use the same MID with both, you must "
    "choose Yes for this question for both classes of mail. If you are only sharing this MID between the newspaper and "
    "shopper in this one list, we recommend you set the Periodical Mail newspaper to be the 1st shared publication and "
    "the Marketing Mail shopper to be the second shared publication.",
};
// A class's weekly volume from which its Mailer ID must not be shared.
constexpr int kUnsharedVolume = 10001;

// The label wraps, so a long paragraph grows downwards instead of widening the page. The parent
// widget owns it and deletes it.
QLabel* Text(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Waits about ms milliseconds without freezing the windows, by handling events between sleeps of
// at most 10 ms. Pause(25) sleeps 10, 10 and 5; Pause(0) just handles pending events once. Time
// spent in event handlers comes on top. Since user input is handled as well, callers must allow
// for handlers running in the middle of their own work.
void Pause(int ms)
{
    for (int waited = 0; waited < ms; waited += 10) {
        QApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(std::min(10, ms - waited)));
    }
    QApplication::processEvents();
}

// Returns the lines without their endings. The file is opened in binary mode, so a CR LF ending
// leaves a '\r' that is cut off here, and LF files come out the same. A file that cannot be opened
// throws instead of giving an empty list, so a missing log is not mistaken for a log without
// errors.
std::vector<std::string> ReadLinesOrRaise(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + path + "\". No such file or directory");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

const char* const TFullServiceWizard::kEpsLink = "https://postalpro.usps.com/mailing/enterprise-payment-system";
const char* const TFullServiceWizard::kCapsLink = "https://postalpro.usps.com/mailing/caps";

// The entry index -1 means that the step has no edit. BuildPages handles this kind in its default
// branch, which just stacks the texts, and PreparePage switches the wizard's buttons on when the
// step is reached.
TFullServiceWizard::TStepSpec TFullServiceWizard::IntroductionStep(const char* welcome)
{
    return {"Introduction", TPageKind::Introduction, -1, "",
            {QString::fromLatin1(welcome), QStringLiteral("Please click Next to continue the wizard.")}};
}

// The entry argument is an index into the spec's entries and picks the edit shown on the page.
// BuildEntryPage puts the first text above the edit and the others below it, so the order of the
// texts matters here.
TFullServiceWizard::TStepSpec TFullServiceWizard::MailerIDStep(int entry)
{
    return {"Mailer ID",
            TPageKind::Entry,
            entry,
            "MID:",
            {QStringLiteral("Enter/Confirm Mailer ID:"),
             QStringLiteral("The Mailer Identifier (MID) is a field within the Intelligent Mail barcode that is used to "
                            "identify mailers. MIDs are assigned by the USPS\u00AE to a Mail Owner, Mailing Agent or "
                            "other service providers who request them."),
             QStringLiteral("MIDs are either a 9-digit or a 6-digit numeric code and are assigned based on annual mail "
                            "volume criteria. One 9-digit MID is assigned to a business location without a volume "
                            "requirement."),
             QStringLiteral("How to obtain a Mailer ID:"),
             QStringLiteral("Log in to your USPS Business Customer Gateway account, open Mailing Services and request "
                            "a Mailer ID for your business location through the Mailer ID service. The USPS assigns "
                            "it online and shows it in your account.")},
            "https://postalpro.usps.com/mailing/mailer-id"};
}

TFullServiceWizard::TStepSpec TFullServiceWizard::CridStep(int entry)
{
    return {"CRID",
            TPageKind::Entry,
            entry,
            "Publisher CRID:",
            {QStringLiteral("Enter/Confirm your CRID:"),
             QStringLiteral("A CRID is a USPS unique identifier for a Mail Owner or Mailing Agent at an address. It is "
                            "normally assigned when a Mail Owner or Mailing Agent registers online with the Postal "
                            "Service through the Business Customer Gateway.")},
            "https://postalpro.usps.com/mailing/mid-crid-guide"};
}

// As an OptionalEntry this step leaves Next enabled whatever the edit holds, whereas an Entry step
// needs a valid value. Label, prompt and link are parameters because the callers word them
// differently, while the two explanatory paragraphs are shared.
TFullServiceWizard::TStepSpec TFullServiceWizard::EpsStep(int entry, const char* label, const char* prompt,
                                                          const char* link)
{
    return {label,
            TPageKind::OptionalEntry,
            entry,
            "Publisher EPS:",
            {QString::fromLatin1(prompt),
             QStringLiteral("EPS (Enterprise Payment System) provides an electronic alternative to presenting checks "
                            "and cash for postage and fees at multiple post offices. For information on applying for "
                            "EPS visit the link provided."),
             QStringLiteral("All CAPS users were requited to migrate from CAPS to EPS between 10/1/2018 and 4/30/2019, "
                            "when EPS use became mandatory for all elgible products. Visit the provided link for "
                            "complete details.")},
            link};
}

TFullServiceWizard::TStepSpec TFullServiceWizard::CongratulationsStep(const char* className)
{
    return {"Congratulations!",
            TPageKind::Congratulations,
            -1,
            "",
            {QStringLiteral("You have successfully completed the Full-Service Setup Wizard for %1!")
                 .arg(QString::fromLatin1(className)),
             QStringLiteral("Your next mailing will be a Full-Service mailing and you will submit your Postage "
                            "Statement and Qualification Report via eDoc by using the \"Send to USPS\" button on the "
                            "Reports dialog instead of dropping off a printout."),
             QStringLiteral("You should carefully review your Postage Statement using your Business Customer Gateway "
                            "account and compare it to a printed copy of your Postage Statement.")}};
}

// Builds the form from spec. MakeEdits has to run before BuildPages, because the pages fetch their
// edits by name through EntryEdit, which throws for a name not yet registered. OpenLink may be set
// after the pages exist, since the links look it up when they are clicked. FormCreate comes last,
// when all widgets are in place.
TFullServiceWizard::TFullServiceWizard(const TClassSpec& spec, QWidget* parent) : TPVxWizard(parent), spec_(spec)
{
    setWindowTitle(QString::fromLatin1(spec.caption));
    const int count = static_cast<int>(spec.steps.size());
    // Labels and Images count from 0 while steps count from 1, so Labels[i] belongs to step i + 1.
    // With 9 steps, Labels[0] to Labels[8] get their captions and any further pairs up to
    // kMaxSteps are hidden.
    for (int i = 0; i < kMaxSteps; ++i) {
        if (i < count) {
            Labels[i]->setText(QString::fromLatin1(spec.steps[static_cast<size_t>(i)].label));
        } else {
            Labels[i]->hide();
            Images[i]->hide();
        }
    }
    lblClassName = new QLabel(QString::fromLatin1(spec.className), gbTitle);
    lblClassName->setObjectName(QStringLiteral("lblClassName"));
    gbTitle->layout()->addWidget(lblClassName);
    MakeEdits();
    BuildPages();
    OpenLink = [this](const std::string& address) { vxui::OpenOnDesktop(address, this); };
    // No page is active before the first step is set, so step 0 is prepared too.
    cxPageControl1->setCurrentIndex(kMaxSteps);
    FormCreate();
}

// ---------------------------------------------------------------- form

void TFullServiceWizard::MakeEdits()
{
    mailerIdRule_.SetCustomCheck(MailerIDCheck);
    // Equal minimum and maximum lengths leave 6 characters as the one length this rule accepts.
    dropSiteRule_.SetMinLength(6);
    dropSiteRule_.SetMaxLength(6);
    for (size_t i = 0; i < spec_.entries.size(); ++i) {
        const TEntrySpec& e = spec_.entries[i];
        VxDataAwareEdit* edit = nullptr;
        // The ZIP edit is set up by its allowed ZIP lengths and not by maxLength or a text type,
        // so those settings of the entry have no effect for this rule.
        if (e.rule == TEntryRule::Zip9) {
            auto* zip = new TPVxDBZIPEdit(this);
            zip->Types = TVxZipSet{TVxZipLengths::ZIP9};
            edit = zip;
        } else {
            auto* text = new TPVxDBTextEdit(this);
            text->setMaxLength(e.maxLength);
            switch (e.rule) {
            case TEntryRule::Digits:
            case TEntryRule::OptionalDigits:
            case TEntryRule::MailerID: text->SetTextType(TVxTextTypes{TVxTextType::Digit}); break;
            case TEntryRule::PermitNumber:
                // room for the "-" FormatMailerID puts in
                text->setMaxLength(e.maxLength + 1);
                text->SetTextType(TVxTextTypes{TVxTextType::Digit, TVxTextType::Punctuation});
                break;
            case TEntryRule::DropSiteKey: text->SetTextType(TVxTextTypes{TVxTextType::Upper, TVxTextType::Digit}); break;
            default: text->SetTextType(TVxTextTypes{TVxTextType::All}); break;
            }
            // The edit receives the address of a member of the wizard, not a rule of its own. A
            // change to the rule object therefore affects each edit that points to it.
            if (e.rule == TEntryRule::MailerID) text->Validation = &mailerIdRule_;
            if (e.rule == TEntryRule::DropSiteKey) text->Validation = &dropSiteRule_;
            if (e.rule == TEntryRule::Password) text->setEchoMode(QLineEdit::Password);
            edit = text;
        }
        edit->setObjectName(QString::fromLatin1(e.edit));
        // Optional and OptionalDigits are the two rules that permit an empty edit. A new rule
        // counts as required unless it is added to this condition.
        edit->SetRequired(e.rule != TEntryRule::Optional && e.rule != TEntryRule::OptionalDigits);
        // The edit name is the key by which EntryEdit finds the edit again, so it must be unique
        // within the spec. A repeated name would replace the earlier edit in the map.
        edits_[e.edit] = edit;
        SettingEntries.push_back({e.key, "", edit, 0, ""});
        const int entry = static_cast<int>(i);
        // The index is captured by value, so each edit reports its own entry number. EntryChanged
        // reacts while the user types and EntryLeft when editing ends, by Enter or by losing the
        // focus.
        edit->OnChange = [this, entry] { EntryChanged(entry); };
        connect(edit, &QLineEdit::editingFinished, this, [this, entry] { EntryLeft(entry); });
    }
}

// The label reports a click through linkActivated and does not open the address itself. OpenLink
// is read at the moment of the click, so replacing it later redirects links that already exist;
// when it is empty the click does nothing.
QLabel* TFullServiceWizard::MakeLink(QWidget* parent, const char* name, const std::string& address)
{
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(vxui::ToQt(address)), parent);
    link->setObjectName(QString::fromLatin1(name));
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(link, &QLabel::linkActivated, this, [this, address] {
        if (OpenLink) OpenLink(address);
    });
    return link;
}

// Fills TabSheets[0] with the question whether to configure now, then one tab sheet for each step
// of the spec. Several label members are created just by the page kind that shows them, and other
// methods use them without a null check, so a spec has to contain the VerifyLogin, SharedMID,
// TestSubmission and Login kinds.
void TFullServiceWizard::BuildPages()
{
    // Step 0: not configured.
    auto* start = new QVBoxLayout(TabSheets[0]);
    start->addWidget(Text(QStringLiteral("Your list is not configured for Full-Service Intelligent Mail. Would you like "
                                         "to configure your list now or be reminded later?"),
                          TabSheets[0]));
    actConfigureNow = new QAction(QStringLiteral("Configure &Now"), this);
    actConfigureNow->setObjectName(QStringLiteral("actConfigureNow"));
    actRemindLater = new QAction(QStringLiteral("Remind Me &Later"), this);
    actRemindLater->setObjectName(QStringLiteral("actRemindLater"));
    auto* choices = new QHBoxLayout();
    btnConfigureNow = new QPushButton(actConfigureNow->text(), TabSheets[0]);
    btnConfigureNow->setObjectName(QStringLiteral("btnConfigureNow"));
    btnRemindLater = new QPushButton(actRemindLater->text(), TabSheets[0]);
    btnRemindLater->setObjectName(QStringLiteral("btnRemindLater"));
    choices->addWidget(btnConfigureNow);
    choices->addWidget(btnRemindLater);
    start->addLayout(choices);
    start->addStretch();
    // The buttons follow their actions: a click triggers the action, and a change of the action
    // copies its enabled and visible state to the button. PreparePage can therefore switch the
    // actions alone. The copy happens on a change, not at connection time.
    for (auto [button, action] : {std::pair{btnConfigureNow, actConfigureNow}, std::pair{btnRemindLater, actRemindLater}}) {
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] {
            button->setEnabled(action->isEnabled());
            button->setVisible(action->isVisible());
        });
    }
    connect(actConfigureNow, &QAction::triggered, this, [this] { actConfigureNowExecute(); });
    connect(actRemindLater, &QAction::triggered, this, [this] { actRemindLaterExecute(); });

    for (size_t i = 0; i < spec_.steps.size(); ++i) {
        // Tab sheet 0 holds the question, so spec_.steps[0] becomes step 1 on TabSheets[1]. The
        // same shift by one appears wherever a step number is turned into a spec index.
        const int step = static_cast<int>(i) + 1;
        const TStepSpec& s = spec_.steps[i];
        QWidget* page = TabSheets[step];
        switch (s.kind) {
        case TPageKind::Login: BuildLoginPage(step); break;
        case TPageKind::Entry:
        case TPageKind::OptionalEntry: BuildEntryPage(step, s); break;
        case TPageKind::SharedMID: BuildSharedPage(step); break;
        case TPageKind::TestSubmission: BuildTestPage(step, s); break;
        // The result label starts empty and the Java link hidden. VerifyLogin and RunWizardTest(0)
        // fill them when the page is entered, and PreparePage hides the link again on Entry pages.
        case TPageKind::VerifyLogin: {
            auto* layout = new QVBoxLayout(page);
            layout->addWidget(Text(QStringLiteral("Verifying your login information..."), page));
            lblLoginResult = Text(QString(), page);
            lblLoginResult->setObjectName(QStringLiteral("lblLoginResult"));
            lblJavaLink3 = MakeLink(page, "lblJavaLink3", kJavaDownload);
            lblJavaLink3->hide();
            layout->addWidget(lblLoginResult);
            layout->addWidget(lblJavaLink3);
            layout->addStretch();
            break;
        }
        default: {
            auto* layout = new QVBoxLayout(page);
            for (const QString& text : s.texts) layout->addWidget(Text(text, page));
            layout->addStretch();
            break;
        }
        }
    }
}

// Entries 0, 1 and 2 must be user name, password and confirmation, in that order. CheckLogin,
// FormShow, PreparePage and RunWizardTest use the same fixed indexes.
void TFullServiceWizard::BuildLoginPage(int step)
{
    QWidget* page = TabSheets[step];
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(
        Text(QStringLiteral("Enter your PostalOne! Business Customer Gateway login information:"), page));
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("Username:"), EntryEdit(0));
    form->addRow(QStringLiteral("Password:"), EntryEdit(1));
    form->addRow(QStringLiteral("Confirm Password:"), EntryEdit(2));
    // The edits were created as children of the wizard. With the page as parent they appear and
    // disappear together with it.
    for (int entry : {0, 1, 2}) EntryEdit(entry)->setParent(page);
    layout->addLayout(form);
    lblPasswordMismatch = Text(QStringLiteral("The passwords you entered do not match. Please try again."), page);
    lblPasswordMismatch->setObjectName(QStringLiteral("lblPasswordMismatch"));
    lblPasswordMismatch->setStyleSheet(QStringLiteral("color: red;"));
    // The hidden state of this label also serves as the flag for matching passwords. It is read
    // with isHidden() and not isVisible(), because a label on a page that is not current is never
    // visible, even when a mismatch has been found.
    lblPasswordMismatch->hide();
    layout->addWidget(lblPasswordMismatch);
    layout->addStretch();
}

// Shows the first text, then the captioned edit, then the remaining texts and, if the step has a
// link, a source row. The link's object name contains the step number, for example lblLink4 on
// step 4, so names stay distinct between pages.
void TFullServiceWizard::BuildEntryPage(int step, const TStepSpec& s)
{
    QWidget* page = TabSheets[step];
    auto* layout = new QVBoxLayout(page);
    if (!s.texts.empty()) layout->addWidget(Text(s.texts[0], page));
    auto* form = new QFormLayout();
    VxDataAwareEdit* edit = EntryEdit(s.entry);
    edit->setParent(page);
    form->addRow(QString::fromLatin1(s.caption), edit);
    layout->addLayout(form);
    for (size_t i = 1; i < s.texts.size(); ++i) layout->addWidget(Text(s.texts[i], page));
    if (s.link) {
        auto* source = new QHBoxLayout();
        source->addWidget(new QLabel(QStringLiteral("Source:"), page));
        source->addWidget(MakeLink(page, ("lblLink" + std::to_string(step)).c_str(), s.link), 1);
        layout->addLayout(source);
    }
    layout->addStretch();
}

// Builds the Yes/No question and the rank choice. The two radio buttons exclude each other because
// they share a parent widget.
void TFullServiceWizard::BuildSharedPage(int step)
{
    QWidget* page = TabSheets[step];
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Text(QStringLiteral("Do any other publications also use this MID?"), page));
    rbSharedYes = new QRadioButton(QStringLiteral("Yes"), page);
    rbSharedYes->setObjectName(QStringLiteral("rbSharedYes"));
    rbSharedNo = new QRadioButton(QStringLiteral("No"), page);
    rbSharedNo->setObjectName(QStringLiteral("rbSharedNo"));
    auto* answers = new QHBoxLayout();
    answers->addWidget(rbSharedYes);
    answers->addWidget(rbSharedNo);
    answers->addStretch();
    layout->addLayout(answers);
    auto* rank = new QHBoxLayout();
    lblRank1 = new QLabel(QStringLiteral("This is the "), page);
    cobSharedRank = new QComboBox(page);
    cobSharedRank->setObjectName(QStringLiteral("cobSharedRank"));
    // The blank item at index 0 means that no rank is chosen, so index n stands for the nth shared
    // list. The setting holds index - 1: "1st" is stored as 0 and "10th" as 9. FormShow and
    // StoreSettings convert between the two, so the item order must not change.
    cobSharedRank->addItems({QString(), "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th"});
    lblRank2 = new QLabel(QStringLiteral("shared list."), page);
    rank->addWidget(lblRank1);
    rank->addWidget(cobSharedRank);
    rank->addWidget(lblRank2);
    rank->addStretch();
    layout->addLayout(rank);
    lblVolumeWarning = Text(QString::fromLatin1(kVolumeWarning), page);
    lblVolumeWarning->setObjectName(QStringLiteral("lblVolumeWarning"));
    lblVolumeWarning->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(lblVolumeWarning);
    for (const char* note : kSharedNotes) layout->addWidget(Text(QString::fromLatin1(note), page));
    layout->addStretch();
    // These connections use clicked and activated, which report user actions, and not the signals
    // that also follow setChecked or setCurrentIndex. Code that sets the controls itself, as
    // FormShow and PreparePage do, must call UpdateSharedMID afterwards.
    connect(rbSharedYes, &QRadioButton::clicked, this, [this] { SharedChanged(); });
    connect(rbSharedNo, &QRadioButton::clicked, this, [this] { SharedChanged(); });
    connect(cobSharedRank, &QComboBox::activated, this, [this] { SharedChanged(); });
}

// Lays out three rows, each with a text and a boxed status. The TEM and production texts stay
// empty here, as RunProductionTests writes them at the start of a run and reuses them for its log
// lines.
void TFullServiceWizard::BuildTestPage(int step, const TStepSpec& s)
{
    QWidget* page = TabSheets[step];
    auto* layout = new QVBoxLayout(page);
    for (const QString& text : s.texts) layout->addWidget(Text(text, page));
    auto* rows = new QGridLayout();
    lblConnectivityRow = new QLabel(QStringLiteral("Verify PostalOne! Mail.XML connectivity."), page);
    lblTemRow = new QLabel(page);
    lblTemRow->setObjectName(QStringLiteral("lblTemRow"));
    lblProductionRow = new QLabel(page);
    lblProductionRow->setObjectName(QStringLiteral("lblProductionRow"));
    lblConnectivityStatus = new QLabel(page);
    lblConnectivityStatus->setObjectName(QStringLiteral("lblConnectivityStatus"));
    lblTemStatus = new QLabel(page);
    lblTemStatus->setObjectName(QStringLiteral("lblTemStatus"));
    lblProductionStatus = new QLabel(page);
    lblProductionStatus->setObjectName(QStringLiteral("lblProductionStatus"));
    int row = 0;
    for (auto [text, status] : {std::pair{lblConnectivityRow, lblConnectivityStatus}, std::pair{lblTemRow, lblTemStatus},
                                std::pair{lblProductionRow, lblProductionStatus}}) {
        status->setFrameShape(QFrame::Box);
        status->setMinimumWidth(60);
        status->setAlignment(Qt::AlignCenter);
        rows->addWidget(text, row, 0);
        rows->addWidget(status, row++, 1);
    }
    layout->addLayout(rows);
    lblTestResult = Text(QString(), page);
    lblTestResult->setObjectName(QStringLiteral("lblTestResult"));
    lblJavaLink9 = MakeLink(page, "lblJavaLink9", kJavaDownload);
    lblJavaLink9->hide();
    layout->addWidget(lblTestResult);
    layout->addWidget(lblJavaLink9);
    layout->addStretch();
}

// Goes from index to edit name to edit. The index is not range-checked, so the -1 of steps without
// an edit must not get here; a name missing from the map throws std::out_of_range.
VxDataAwareEdit* TFullServiceWizard::EntryEdit(int entry) const
{
    return edits_.at(spec_.entries[static_cast<size_t>(entry)].edit);
}

std::string TFullServiceWizard::EntryText(int entry) const
{
    return Trim(vxui::FromQt(EntryEdit(entry)->text()));
}

// Returns the 1-based number of the first step of this kind, or 0 if the spec has none. Because 0
// is also the number of the question page, a caller comparing the result with CurrentStep has to
// keep the two meanings apart.
int TFullServiceWizard::StepOf(TPageKind kind) const
{
    for (size_t i = 0; i < spec_.steps.size(); ++i)
        if (spec_.steps[i].kind == kind) return static_cast<int>(i) + 1;
    return 0;
}

// ---------------------------------------------------------------- showing

void TFullServiceWizard::FormShow()
{
    TPVxWizard::FormShow();
    ProductionVerified = false;
    loading_ = true;
    for (size_t i = 0; i < spec_.entries.size(); ++i) {
        TPostalOneSettingEntry& e = SettingEntries[i];
        if (e.Key.empty()) continue;
        e.StoredValue = GetConfigString(e.Key);
        // The stored value of a password is in encrypted form, so it is kept in StoredValue and
        // not put into the edit. The mask set below stands in for it.
        if (spec_.entries[i].rule != TEntryRule::Password) EntryEdit(static_cast<int>(i))->SetText(e.StoredValue);
    }
    // The password shows as a mask of at most 16 asterisks.
    const size_t shown = std::min<size_t>(TvxCrypto().DecryptString(SettingEntries[1].StoredValue).size(), 16);
    // The mask has the length of the decrypted password up to the limit: 8 characters give 8
    // asterisks and 20 give 16. RunWizardTest recognises an edit holding nothing but asterisks and
    // then uses the stored password.
    const std::string mask = std::string(PasswordMask).substr(0, shown);
    EntryEdit(1)->SetText(mask);
    EntryEdit(2)->SetText(mask);
    // The confirmation gets the same stored value as the password, so the two records start out
    // equal when CheckPasswordPair compares the pair.
    SettingEntries[2].StoredValue = SettingEntries[1].StoredValue;
    const std::string prefix = spec_.mailXMLPrefix;
    // Turns the stored rank into a combo index: -1 becomes 0 (blank), 0 becomes 1 ("1st") and 9
    // becomes 10 ("10th"). A value outside that range is clamped, so 25 also selects "10th" and
    // not a missing item.
    cobSharedRank->setCurrentIndex(std::clamp(GetConfigInt(prefix + "SerialRank") + 1, 0, 10));
    const bool shared = GetConfigBool(prefix + "SharedMailerID");
    rbSharedYes->setChecked(shared);
    rbSharedNo->setChecked(!shared);
    loading_ = false;
    CheckLogin();
    UpdateSharedMID();
}

void TFullServiceWizard::cxPageControl1Change()
{
    PreparePage(cxPageControl1->currentIndex());
}

// Sets buttons, focus and controls for the page being entered. For VerifyLogin and TestSubmission
// it also runs the test, and for Congratulations it stores the settings, so coming back to such a
// page repeats that work.
void TFullServiceWizard::PreparePage(int step)
{
    if (step == 0) {
        // The question page has its own two choices, so the wizard's usual actions are both
        // disabled and hidden. The Introduction case restores them.
        for (QAction* action : {actPrev, actNext, actCancel}) {
            action->setEnabled(false);
            action->setVisible(false);
        }
        for (QAction* action : {actConfigureNow, actRemindLater}) {
            action->setEnabled(true);
            action->setVisible(true);
        }
        btnConfigureNow->setFocus();
        return;
    }
    // A spare tab sheet past the last step has no entry in spec_.steps. The check prevents an
    // index past the end, for instance when the constructor makes page kMaxSteps current and the
    // spec has fewer steps.
    if (step > StepCount()) return;
    const TStepSpec& s = spec_.steps[static_cast<size_t>(step - 1)];
    switch (s.kind) {
    case TPageKind::Introduction:
        for (QAction* action : {actConfigureNow, actRemindLater}) {
            action->setEnabled(false);
            action->setVisible(false);
        }
        for (QAction* action : {actPrev, actNext, actCancel}) action->setVisible(true);
        actCancel->setEnabled(true);
        // Previous stays disabled on the first step, so the user cannot page back to the question
        // on step 0.
        actPrev->setEnabled(false);
        actNext->setEnabled(true);
        break;
    case TPageKind::Login: {
        actPrev->setEnabled(true);
        CheckLogin();
        // Button2 gets the focus first if the login is complete. The tests below then move it to
        // the first edit that needs attention. A mismatch counts as a password problem and leads
        // to entry 1, not to the confirmation.
        if (actNext->isEnabled()) Button2->setFocus();
        const bool passwordBad = !EntryEdit(1)->GetValid() || !lblPasswordMismatch->isHidden();
        if (!EntryEdit(0)->GetValid())
            EntryEdit(0)->setFocus();
        else if (passwordBad)
            EntryEdit(1)->setFocus();
        else if (!EntryEdit(2)->GetValid())
            EntryEdit(2)->setFocus();
        break;
    }
    case TPageKind::VerifyLogin: VerifyLogin(); break;
    case TPageKind::Entry:
        lblJavaLink3->hide();
        // The edit already holds the stored value, so Next can be available on arrival without any
        // typing.
        EnableNext(EntryEdit(s.entry)->GetValid());
        EntryEdit(s.entry)->setFocus();
        break;
    case TPageKind::OptionalEntry: EnableNext(true); break;
    case TPageKind::SharedMID: {
        lblJavaLink9->hide();
        // The limit itself is excluded: 10,000 pieces a week may still share the MID, 10,001 may
        // not.
        const bool mayShare = WeeklyVolume() < kUnsharedVolume;
        rbSharedYes->setEnabled(mayShare);
        rbSharedNo->setEnabled(mayShare);
        lblVolumeWarning->setVisible(!mayShare);
        // Checking No unchecks Yes but does not emit clicked, so SharedChanged does not run. The
        // UpdateSharedMID call that follows disables the rank and sets Next.
        if (!mayShare) rbSharedNo->setChecked(true);
        UpdateSharedMID();
        break;
    }
    case TPageKind::TestSubmission: RunProductionTests(); break;
    case TPageKind::Congratulations:
        lblJavaLink9->hide();
        // The settings are written on arrival at this page, not on a later click. Leaving the
        // wizard earlier does not reach this call.
        StoreSettings();
        break;
    }
}

void TFullServiceWizard::EnableNext(bool enable)
{
    actNext->setEnabled(enable);
}

// Moves the focus to the button that carries on, if it can be used. When Button2 is hidden or
// disabled the focus stays where it is, so callers must update the enabled state of Next first.
void TFullServiceWizard::FocusNext()
{
    if (CurrentStep == 0)
        btnConfigureNow->setFocus();
    else if (Button2->isVisible() && Button2->isEnabled())
        Button2->setFocus();
}

// The step counts from 1 and must lie within the spec; 0 would give an index out of range.
bool TFullServiceWizard::StepComplete(int step)
{
    const TStepSpec& s = spec_.steps[static_cast<size_t>(step - 1)];
    switch (s.kind) {
    case TPageKind::Login: return CheckLogin();
    case TPageKind::Entry: return EntryEdit(s.entry)->GetValid();
    // No is a complete answer by itself. Yes also needs a rank, and index 0 is the blank item.
    case TPageKind::SharedMID: return rbSharedNo->isChecked() || (rbSharedYes->isChecked() && cobSharedRank->currentIndex() > 0);
    // These two pages keep no result of their own. Their tests record success by enabling Next, so
    // its state is read back here.
    case TPageKind::VerifyLogin:
    case TPageKind::TestSubmission: return actNext->isEnabled();
    default: return true;
    }
}

// ---------------------------------------------------------------- events

void TFullServiceWizard::actConfigureNowExecute()
{
    LogInformation("User " + UserName() + " chose " + vxui::FromQt(actConfigureNow->text()) + ".");
    actNextExecute();
}

// Puts off the question by RemindLaterDays and closes the wizard. For class 'P' the date goes into
// both the Periodical and the Standard key; for another class just the Standard key is set, so a
// Periodical reminder is left as it was.
void TFullServiceWizard::actRemindLaterExecute()
{
    const std::string later = DateToISO(WorkingToday() + RemindLaterDays);
    if (spec_.mailClass == 'P') SetConfigString("List.MailXML.Periodical.Ask Later", later);
    SetConfigString("List.MailXML.Standard.Ask Later", later);
    LogInformation("User " + UserName() + " chose " + vxui::FromQt(actRemindLater->text()) + ".");
    // The 13 days are written out in the text and do not follow RemindLaterDays, so a change to
    // the constant needs a change here as well.
    vxui::MessageDlg("This wizard will not pop up again until 13 days have elapsed. If you wish to use this wizard "
                     "sooner than that, you may choose it from the PostalOne! menu.",
                     vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
    actCancelExecute();
}

// Keeps Next in step with typing. The three login entries are judged together by CheckLogin. For
// another entry, Next changes only if the current step is an Entry step showing that very edit, so
// setting an edit on a different page does not disturb the current one.
void TFullServiceWizard::EntryChanged(int entry)
{
    if (loading_) return;
    if (entry <= 2) {
        CheckLogin();
        return;
    }
    const bool valid = EntryEdit(entry)->GetValid();
    if (CurrentStep < 1 || CurrentStep > StepCount()) return;
    const TStepSpec& s = spec_.steps[static_cast<size_t>(CurrentStep - 1)];
    if (s.kind == TPageKind::Entry && s.entry == entry) EnableNext(valid);
}

void TFullServiceWizard::EntryLeft(int entry)
{
    if (loading_) return;
    // Entry 3 is reformatted when the user leaves it, not during typing. The index is fixed, so
    // each spec must keep the value that FormatMailerID expects at position 3.
    if (entry == 3) EntryEdit(3)->SetText(FormatMailerID(EntryEdit(3)->GetText()));
    // The check has to come before FocusNext, which moves the focus only if Next is already
    // enabled.
    if (entry == 1 || entry == 2) CheckLogin();
    FocusNext();
}

void TFullServiceWizard::SharedChanged()
{
    UpdateSharedMID();
    FocusNext();
}

// ---------------------------------------------------------------- checks

bool TFullServiceWizard::CheckLogin()
{
    // Stops re-entry: if the check changes an edit, its OnChange leads back here through
    // EntryChanged. The inner call returns false without touching Next, and the outer call sets
    // the final state.
    if (checkingLogin_) return false;
    checkingLogin_ = true;
    PasswordConfirmed = CheckPasswordPair(SettingEntries[1], SettingEntries[2], lblPasswordMismatch);
    bool complete = lblPasswordMismatch->isHidden();
    // GetValid stands before complete, so it is called for all three edits even after one has
    // failed. With the operands swapped, the first failure would skip the later calls.
    for (int entry : {0, 1, 2}) complete = EntryEdit(entry)->GetValid() && complete;
    checkingLogin_ = false;
    if (CurrentStep == StepOf(TPageKind::Login)) EnableNext(complete);
    return complete;
}

// The rank controls can be used just while Yes is checked. The test for CurrentStep > 0 is needed
// because StepOf returns 0 for a missing step, which would otherwise match the question page and
// call StepComplete(0).
void TFullServiceWizard::UpdateSharedMID()
{
    const bool yes = rbSharedYes->isChecked();
    for (QWidget* control : std::initializer_list<QWidget*>{cobSharedRank, lblRank1, lblRank2}) control->setEnabled(yes);
    if (CurrentStep > 0 && CurrentStep == StepOf(TPageKind::SharedMID)) EnableNext(StepComplete(CurrentStep));
}

// Multiplies the estimated serial number need of both lists by the number of issues a week. An
// estimate of 4,000 with 3 issues gives 12,000, which PreparePage treats as too much to share the
// MID.
int TFullServiceWizard::WeeklyVolume() const
{
    const TVxPostalSortKind family = spec_.mailClass == 'P' ? vxPeriodicalPostalSort : vxStandardPostalSort;
    return EstimatedSerialNumberNeed({dmList->dbcList, dmList->ibtList}, vxMailPiece, family, false, false, Logger) * NumberOfIssuesPerWeek(Logger);
}

// ---------------------------------------------------------------- test sessions

TpdgMXEP& TFullServiceWizard::SessionDialog()
{
    return Session ? *Session : pdgMXEP();
}

// Runs the login test and judges it by the communicator log, not by the return value of
// RunWizardTest. Next is disabled first and comes back just on success.
void TFullServiceWizard::VerifyLogin()
{
    EnableNext(false);
    lblLoginResult->clear();
    lblJavaLink3->hide();
    RunWizardTest(0);
    TpdgMXEP& d = SessionDialog();
    // RunWizardTest has already shown and logged the missing connection, so there is no log to
    // judge here.
    if (d.NotConnected) return;
    // The pause gives the last lines of the session time to reach the file. The file name below
    // must match the one RunWizardTest sets for kind 0.
    Pause(LoginLogPauseMs);
    std::string error;
    if (FindPostalOneLoginError(ReadLinesOrRaise(d.LogFolder + "zTEMJavaCommand.log"), error)) {
        // A timeout takes precedence over a missing tracking ID, and either one replaces the error
        // text found in the log.
        if (d.TimedOut)
            error = "Timed out";
        else if (d.NoTrackingID)
            error = spec_.mailClass == 'P' ? "Unknown error" : "Unknown error.";
    }
    // From here on an empty error text means success, so a failure has to carry some text to be
    // recognised.
    if (error.empty()) {
        const std::string text = "Your USPS PostalOne! login information is verified.";
        lblLoginResult->setText(vxui::ToQt(text));
        LogInformation(text);
        EnableNext(true);
        Button2->setFocus();
    } else {
        const std::string text =
            "Your USPS PostalOne! login information is not verified. The reported error was: " + error;
        lblLoginResult->setText(vxui::ToQt(text));
        LogError(text);
        Button1->setFocus();
    }
}

// Runs the TEM test and then the production test. Production is tried even when TEM has failed,
// and its result alone enables Next and sets ProductionVerified, which StoreSettings saves later.
void TFullServiceWizard::RunProductionTests()
{
    EnableNext(false);
    lblConnectivityStatus->setText(QStringLiteral("Pass"));
    lblTemStatus->setText(QStringLiteral("..."));
    lblProductionStatus->clear();
    lblTemRow->setText(QStringLiteral("Test OpenMailingGroup in TEM"));
    lblProductionRow->setText(QStringLiteral("Test OpenMailingGroup in Production"));
    lblTestResult->clear();
    lblJavaLink9->hide();

    // Writes the status cell and a log line built from the row's text, for example "Test
    // OpenMailingGroup in TEM passed." The row texts must therefore be set before the first
    // report.
    const auto report = [this](QLabel* row, QLabel* status, bool passed) {
        status->setText(passed ? QStringLiteral("Pass") : QStringLiteral("Fail"));
        const std::string line = vxui::FromQt(row->text()) + (passed ? " passed." : " failed.");
        passed ? LogInformation(line) : LogError(line);
    };
    report(lblTemRow, lblTemStatus, RunWizardTest(1));
    lblProductionStatus->setText(QStringLiteral("..."));
    // Eleven pauses separate the two sessions. Pause handles events, so the result of the first
    // test and the "..." of the second are painted during the wait.
    for (int i = 0; i < 11; ++i) Pause(ProductionPauseMs);
    const bool production = RunWizardTest(2);
    report(lblProductionRow, lblProductionStatus, production);
    if (production) {
        ProductionVerified = true;
        EnableNext(true);
    }
}

// Runs one test session and returns whether it passed. Kind 0 is the login check, 1 the TEM test
// and 2 the production test. The kind selects the labels, the log file names and the target
// system, while the mail class selects the connection test.
bool TFullServiceWizard::RunWizardTest(int kind)
{
    TpdgMXEP& d = SessionDialog();
    const bool periodical = spec_.mailClass == 'P';
    QLabel* result = kind == 0 ? lblLoginResult : lblTestResult;
    QLabel* javaLink = kind == 0 ? lblJavaLink3 : lblJavaLink9;
    // Events are handled while the session runs, so the wizard is disabled to keep clicks from
    // starting a second test. Both return paths enable it again; a new exit must do so too.
    setEnabled(false);
    const QString caption = d.windowTitle();
    d.setWindowTitle(QStringLiteral("Testing with PostalOne!"));
    RunSetupRoutines(d);
    d.show();
    QApplication::processEvents();
    d.LogFolder = GetProgramTempDir();
    // The log names are appended directly, here and in VerifyLogin, so the folder must end in '/'.
    // The test for empty comes first because back() must not be called on an empty string.
    if (d.LogFolder.empty() || d.LogFolder.back() != '/') d.LogFolder += '/';

    d.UserID = EntryText(0);
    const std::string password = EntryText(1);
    // Nothing but asterisks means that the mask from FormShow was left in place, so the stored
    // password is decrypted. Any other text is what the user typed and is used as it is, which
    // lets a new password be tested before it is saved.
    d.UserPassword = IsAllAsterisks(password) ? TvxCrypto().DecryptString(SettingEntries[1].StoredValue) : password;
    d.PresentationCategory = "P";
    d.CustomerDescription = "Test";
    d.ResetState();
    d.PostageLines.clear();
    d.TestSite = TPVxUserData().IsSupportMode();
    d.UseTEM = true;
    d.UsePreProduction = GetConfigBool("User.UsePreProduction");
    // This must come before the Mailer ID is sorted by length below, since that code works on the
    // MailerID6 set by now.
    SetTestIdentity(d, kind);
    // TEM was switched on above for all kinds. It is turned off for the production test, except in
    // support mode, where kind 2 also stays on TEM.
    if (kind == 2 && !d.TestSite) d.UseTEM = false;
    d.MailerID9.clear();
    // A Mailer ID longer than 6 characters is moved to the other field, so one of the two is empty
    // afterwards: "123456789" ends up in MailerID9, while "123456" stays in MailerID6.
    if (d.MailerID6.size() > 6) {
        d.MailerID9 = d.MailerID6;
        d.MailerID6.clear();
    }
    d.CustomerGroupID = NewBase36TimestampID();
    // Kinds 0 and 1 share the zTEM log names and kind 2 has its own, so the production run does
    // not write into the TEM logs.
    d.CommandLogFileName = kind == 2 ? "zTestPasCommands.log" : "zTEMPasCommands.log";
    d.SetCommunicatorLogFile(d.LogFolder + (kind == 2 ? "zTestJavaCommand.log" : "zTEMJavaCommand.log"));

    // Hides the session dialog and restores its caption. The dialog outlives the test, so the
    // testing title must not stay behind.
    const auto finish = [&] {
        d.hide();
        d.setWindowTitle(caption);
    };
    // Without a connection no test is tried. The Java hint and its link appear on the page that
    // belongs to the kind, and false is returned.
    if (d.NotConnected) {
        if (periodical) {
            d.CanClose = true;
            d.SaveLogAndShutdown();
        }
        finish();
        result->setText(QString::fromLatin1(JavaMissingText));
        javaLink->show();
        LogError(JavaMissingText);
        setEnabled(true);
        return false;
    }
    const bool passed = periodical ? d.TestPeriodicalConnection() : d.TestMarketingConnection();
    // CanClose is set before SaveLogAndShutdown, here as in the branch above. The log is saved
    // whether or not the test passed.
    d.CanClose = true;
    d.SaveLogAndShutdown();
    finish();
    // The login check writes no result here, because VerifyLogin derives its own message from the
    // log afterwards.
    if (kind > 0) {
        const std::string what = std::string(periodical ? "Periodical" : "Marketing") + " Mail.XML Verification ";
        std::string text;
        if (passed) {
            text = what + "passed.";
            LogInformation(text);
        } else if (d.TimedOut) {
            text = what + "timed out.\r\n\nPlease try again later.";
            LogWarning(text);
        } else {
            text = what + "failed.\r\n\n" + d.RequestName + "\r\n\n" +
                   "Please cancel this wizard, use Help > Send Log Files to Vextorial, then call Vextorial Client "
                   "Solutions at " +
                   (dmProgram ? dmProgram->GetVextorialPhone() : std::string()) + " to report the issue.";
            LogError(text);
        }
        result->setText(vxui::ToQt(text));
    }
    setEnabled(true);
    return passed;
}

// ---------------------------------------------------------------- the last step

void TFullServiceWizard::StoreSettings()
{
    for (size_t i = 0; i < SettingEntries.size(); ++i) {
        TPostalOneSettingEntry& e = SettingEntries[i];
        // Passwords are left out of this loop because their edits may hold just the mask, which
        // would overwrite the real password.
        if (e.Key.empty() || spec_.entries[i].rule == TEntryRule::Password) continue;
        const std::string text = EntryText(static_cast<int>(i));
        if (text == e.StoredValue) continue;
        SetConfigString(e.Key, text);
        e.StoredValue = text;
    }
    // Saves the password in the encrypted form kept in StoredValue, the form that FormShow and
    // RunWizardTest decrypt. Both conditions must hold, so a pair that does not match leaves the
    // setting untouched.
    if (PasswordConfirmed && lblPasswordMismatch->isHidden())
        SetConfigString(SettingEntries[1].Key, SettingEntries[1].StoredValue);
    const std::string prefix = spec_.mailXMLPrefix;
    SetConfigBool(prefix + "UseFullService", true);
    const bool shared = rbSharedYes->isChecked();
    SetConfigBool(prefix + "SharedMailerID", shared);
    // The reverse of the conversion in FormShow: "3rd" is index 3 and is stored as 2. An MID that
    // is not shared is stored as -1, which shows as the blank item next time.
    SetConfigInt(prefix + "SerialRank", shared ? cobSharedRank->currentIndex() - 1 : -1);
    SetConfigBool(prefix + "Production", ProductionVerified);
}
