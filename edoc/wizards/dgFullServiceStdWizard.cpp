// The Full-Service Marketing Mail set-up wizard (see dgFullServiceStdWizard.h).
#include "edoc/wizards/dgFullServiceStdWizard.h"

#include "edoc/session/TpdgMXEP.h"
#include "foundation/forms/VxDataAwareEdit.h"
#include "foundation/text/VxStrUtil.h"
#include "session/list/VxMainConfig.h"

#include <QPushButton>
#include <QVBoxLayout>

// Describes the Marketing Mail set-up as data for the shared wizard base and adds the parts that
// data cannot hold. The spec lists the entries first and then the steps, which refer to entries by
// their position in the list. The constructor hands the spec to the base and then puts a Lookup
// button on a page the base has made. LookupDropSiteKey and SetTestIdentity read the same entries
// back by index, so moving an entry affects the pages, the lookup and the test data together.
TPdgFullServiceStdWizard* dgFullServiceStdWizard = nullptr;

namespace {

using W = TFullServiceWizard;
using K = W::TPageKind;
using R = W::TEntryRule;

// Zero-based positions in the entry list of MarketingSpec. They must be changed whenever an entry
// is inserted or moved, and so must the literal indexes 3, 8, 9 and 10 used in the steps and in
// SetTestIdentity.
constexpr int kPermitZip = 4, kDropSiteKey = 5, kPermitCrid = 6, kMailerID = 7;

// The spec is a function-local static, built on the first call, so the reference given to the base
// constructor stays valid for the rest of the run.
const W::TClassSpec& MarketingSpec()
{
    // Steps need not follow entry order: the Mailer ID step (entry 7) comes before the CRID step
    // (entry 6). The ZIP+4 step does precede the drop site key step, so the ZIP can be entered
    // before the lookup needs it.
    static const W::TClassSpec spec{
        'S',
        "Full-Service Marketing Mail Setup Wizard",
        "Marketing Mail",
        "List.MailXML.Standard.",
        {
            {"List.PostalOne.UserName", "PVxDBTextEdit4", 320, R::Text},
            {"List.PostalOne.UserPassword", "PVxDBTextEdit5", 16, R::Password},
            {"", "PVxDBTextEdit6", 16, R::Password},
            {"List.PostalSort.Standard.PermitNumber", "PVxDBTextEdit8", 15, R::PermitNumber},
            {"List.PostalSort.Standard.PermitZipPlus4", "PVxDBZIPEdit2", 10, R::Zip9},
            {"List.PostalSort.Standard.PermitLocaleKey", "PVxDBTextEdit10", 6, R::DropSiteKey},
            {"List.PostalSort.Standard.PermitHolder.USPSCustomerNumber", "PVxDBTextEdit1", 10, R::Digits},
            {"List.PostalSort.Standard.IntelligentMail.MailerID", "PVxDBTextEdit7", 9, R::MailerID},
            {"List.PostalSort.Standard.PermitHolder.USPSCapsNumber", "PVxDBTextEdit2", 40, R::Optional},
            {"List.PostalSort.Standard.MailingAgent.USPSCustomerNumber", "PVxDBTextEdit9", 10, R::Digits},
            {"List.PostalSort.Standard.ListOwner.USPSCustomerNumber", "PVxDBTextEdit3", 10, R::OptionalDigits},
        },
        {
            W::IntroductionStep(
                "Welcome to Vextorial's Full-Service Marketing Mail Setup Wizard! This wizard is intended to guide you "
                "through step-by-step instructions in configuring your Marketing Mail for Full-Service Intelligent "
                "Mail. Completion of this wizard will allow you to electronically submit your Marketing Mail postage "
                "reports to the USPS using eDoc."),
            {"BCG Login Info", K::Login},
            {"Verify Login Info", K::VerifyLogin},
            {"Permit Number", K::Entry, 3, "Permit #:", {QStringLiteral("Enter/Confirm Marketing Mail Permit #:")}},
            {"Permit ZIP+4", K::Entry, kPermitZip, "Permit ZIP+4:",
             {QStringLiteral("Enter/Confirm Marketing Mail Permit ZIP + 4:"), QStringLiteral("(Nine numeric digits only)")}},
            {"Non-DDU Drop Site Key", K::Entry, kDropSiteKey, "Non-DDU Drop Site Key:",
             {QStringLiteral("Enter/confirm non-DDU Drop Site Key:")}},
            W::MailerIDStep(kMailerID),
            W::CridStep(kPermitCrid),
            W::EpsStep(8, "EPS override", "Enter/Confirm your EPS Override, if any (this is optional):", W::kCapsLink),
            {"Shared MID?", K::SharedMID},
            {"Agent CRID", K::Entry, 9, "Agent CRID:", {QStringLiteral("Enter/Confirm Agent CRID:")}},
            {"Owner CRID (optional)", K::OptionalEntry, 10, "Owner CRID:",
             {QStringLiteral("Enter/Confirm Owner CRID (optional):")}},
            {"Test eDoc Submission", K::TestSubmission},
            W::CongratulationsStep("Marketing Mail"),
        }};
    return spec;
}

}  // namespace

TPdgFullServiceStdWizard::TPdgFullServiceStdWizard(QWidget* parent) : TFullServiceWizard(MarketingSpec(), parent)
{
    setObjectName(QStringLiteral("PdgFullServiceStdWizard"));
    // The Lookup button under the drop site key's edit.
    QWidget* page = EntryEdit(kDropSiteKey)->parentWidget();
    // The page is taken from the edit's parent, which works because the base constructor has
    // already run and made the edits.
    btnLookup = new QPushButton(QStringLiteral("Lookup"), page);
    btnLookup->setObjectName(QStringLiteral("btnLookup"));
    // The cast is unchecked, so the page's layout has to be a QVBoxLayout. Index 2 is the button's
    // place among the items the base put there.
    static_cast<QVBoxLayout*>(page->layout())->insertWidget(2, btnLookup, 0, Qt::AlignLeft);
    // LookupLocaleCode is read on the click, not here, so it can be assigned after construction.
    connect(btnLookup, &QPushButton::clicked, this, [this] { LookupDropSiteKey(); });
}

void TPdgFullServiceStdWizard::LookupDropSiteKey()
{
    // Only the first five characters count: "12345-6789" gives "12345". A shorter or blank text
    // ends up with another length and the next line drops it.
    const std::string zip = Trim(EntryEdit(kPermitZip)->GetText().substr(0, 5));
    // Calling an empty std::function would throw, so without an assigned lookup the button does
    // nothing.
    if (zip.size() != 5 || !LookupLocaleCode) return;
    const std::string key = Trim(LookupLocaleCode(zip));
    // A result that is not six characters long leaves the current key in the edit untouched.
    if (key.size() == 6) EntryEdit(kDropSiteKey)->SetText(key);
}

void TPdgFullServiceStdWizard::SetTestIdentity(TpdgMXEP& d, int kind)
{
    // Kind 0 fills in placeholder texts instead of the user's entries and leaves MailingFacility
    // as the caller passed it. Other kinds use what the entries hold.
    if (kind == 0) {
        d.PermitNumber = "Test";
        d.PermitZip4 = d.PostOfficeZip = "Bad Data";
        d.MailerID6 = "Test";
        d.CRID = "Test";
    } else {
        d.PermitNumber = DigitsOnly(EntryText(3));
        d.PermitZip4 = DigitsOnly(EntryText(kPermitZip));
        d.MailerID6 = EntryText(kMailerID);
        d.CRID = EntryText(kPermitCrid);
        d.MailingFacility = d.CRID;
        const std::string zip = EntryText(kPermitZip);
        // With "12345-6789" entered the post office ZIP becomes "12345"; with nothing entered it
        // comes from the list's configuration.
        d.PostOfficeZip = zip.empty() ? Trim(GetConfigString("List.PostalSort.POE.ZIP")) : zip.substr(0, 5);
    }
    // These three apply to both kinds.
    d.MailClass = 'S';
    d.RateType = 'R';
    d.PermitType = "PI";
}
