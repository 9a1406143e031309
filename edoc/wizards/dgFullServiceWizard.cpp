// The Full-Service Periodical Mail set-up wizard (see dgFullServiceWizard.h).
#include "edoc/wizards/dgFullServiceWizard.h"

#include "edoc/session/TpdgMXEP.h"
#include "edoc/setup/MXEPSetupRts.h"
#include "foundation/text/VxStrUtil.h"
#include "session/list/VxMainConfig.h"

// Describes the Periodicals set-up as data for the shared wizard base and supplies the identity
// for its test submissions. The spec holds seven entries and ten steps, and the steps name their
// entries by position. SetTestIdentity reads the same positions back, so the two must be kept in
// step. The permit ZIP has no step here and is read from the configuration instead.
TPdgFullServiceWizard* dgFullServiceWizard = nullptr;

namespace {

using W = TFullServiceWizard;
using K = W::TPageKind;
using R = W::TEntryRule;

// Built once, on the first call, and kept until the program ends, so the base can be given a
// reference to it.
const W::TClassSpec& PeriodicalSpec()
{
    // The steps use literal positions in the entry list: 3 is the publication number, 4 the CRID,
    // 5 the Mailer ID and 6 the EPS override. Inserting an entry before any of them means
    // renumbering here and in SetTestIdentity.
    static const W::TClassSpec spec{
        'P',
        "Full-Service Periodical Mail Setup Wizard",
        "Periodical Mail",
        "List.MailXML.Periodical.",
        {
            {"List.PostalOne.UserName", "PVxDBTextEdit4", 320, R::Text},
            {"List.PostalOne.UserPassword", "PVxDBTextEdit5", 16, R::Password},
            {"", "PVxDBTextEdit6", 16, R::Password},
            {"List.Publication.Number", "PVxDBTextEdit8", 15, R::PermitNumber},
            {"List.Publication.Publisher.USPSCustomerNumber", "PVxDBTextEdit1", 10, R::Digits},
            {"List.PostalSort.Periodical.IntelligentMail.MailerID", "PVxDBTextEdit7", 9, R::MailerID},
            {"List.Publication.Publisher.USPSCapsNumber", "PVxDBTextEdit2", 40, R::Optional},
        },
        {
            W::IntroductionStep(
                "Welcome to Vextorial's Full-Service Setup Wizard! This wizard is intended to guide you through "
                "step-by-step instructions in configuring your Periodical Mail for Full-Service Intelligent Mail. "
                "Completion of this wizard will allow you to electronically submit your Periodical postage reports to "
                "the USPS using eDoc."),
            {"BCG Login Info", K::Login},
            {"Verify Login Info", K::VerifyLogin},
            {"Permit Number", K::Entry, 3, "Publication #:", {QStringLiteral("Enter/Confirm Periodical Permit #:")}},
            W::MailerIDStep(5),
            W::CridStep(4),
            W::EpsStep(6, "EPS override (optional)", "Enter/Confirm your EPS override, if any (this is optional):",
                       W::kEpsLink),
            {"Shared MID?", K::SharedMID},
            {"Test eDoc Submission", K::TestSubmission},
            W::CongratulationsStep("Periodical Mail"),
        }};
    return spec;
}

}  // namespace

TPdgFullServiceWizard::TPdgFullServiceWizard(QWidget* parent) : TFullServiceWizard(PeriodicalSpec(), parent)
{
    setObjectName(QStringLiteral("PdgFullServiceWizard"));
}

void TPdgFullServiceWizard::SetTestIdentity(TpdgMXEP& d, int kind)
{
    // Kind 0 sends fixed placeholder texts and does not set MailingFacility; other kinds take the
    // identity from the entries.
    if (kind == 0) {
        d.PublicationNumber = "Test";
        d.PeriodicalPostOfficeZip = "Bad Data";
        d.MailerID6 = "Test";
        d.CRID = "Test";
    } else {
        // The indexes 3, 5 and 4 follow the entry list of PeriodicalSpec, not the order of the
        // steps.
        d.PublicationNumber = DigitsOnly(EntryText(3));
        d.MailerID6 = EntryText(5);
        d.CRID = EntryText(4);
        d.MailingFacility = d.CRID;
        const std::string permitZip = Trim(GetConfigString("List.PostalSort.Periodical.PermitZipPlus4"));
        // The first five characters of the configured permit ZIP+4 are used, so "12345-6789" gives
        // "12345". When that key is blank, the ZIP of List.PostalSort.POE.ZIP is taken whole.
        d.PeriodicalPostOfficeZip =
            permitZip.empty() ? Trim(GetConfigString("List.PostalSort.POE.ZIP")) : permitZip.substr(0, 5);
    }
    d.MailClass = 'P';
    // Runs for both kinds and comes last, when the record already has its publication number, ZIP
    // and mail class.
    SetPeriodicalPendingPermit(d);
}
