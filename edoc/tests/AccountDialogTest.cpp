// The PostalOne! account dialog on a real list (offscreen) and the list
// validation for eDoc.
#include "edoc/account/TPdgConfigPostalOne.h"
#include "edoc/session/TpdgMXEP.h"
#include "edoc/tests/EDocListFixture.h"

#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/forms/TPVxDBZIPEdit.h"
#include "foundation/system/utCrypto.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>

namespace {

bool Holds(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

const char* const kListOwner =
    "Line information is missing from the List Owner tab on the Contact Information dialog invoked from the Marketing "
    "Mail tab under File | Configure List.";
const char* const kPublicationName =
    "The Publication Name is missing from the Periodical Mail tab under File | Configure List.";
const char* const kMarketingAcs = "You have chosen to receive Full-Service ACS without being configured to send a CRID "
                                  "indicating who your Marketing Mail mailing is for.";

}  // namespace

class EDocAccount : public EDocListFixture {
protected:
    void SetUp() override
    {
        EDocListFixture::SetUp();
        SetConfigInt("List.Newspaper.Type", 0);
        SetConfigInt("List.Shopper.Type", 0);
        dialog = std::make_unique<TPdgConfigPostalOne>();
    }

    // A list of both classes with every setting the validation asks for.
    void FillBothClasses()
    {
        SetConfigInt("List.Newspaper.Type", 1);
        SetConfigInt("List.Shopper.Type", 1);
        const std::pair<const char*, const char*> keys[] = {
            {"List.PostalOne.UserName", "publisher"},
            {"List.Publication.Name", "Weekly"},
            {"List.Publication.Number", "123-456"},
            {"List.Publication.Publisher.Name", "Pat"},
            {"List.Publication.Publisher.Address.Line1", "1 Main St"},
            {"List.Publication.Publisher.Address.City", "Town"},
            {"List.Publication.Publisher.Address.State", "KS"},
            {"List.Publication.Publisher.Address.ZIP", "66002"},
            {"List.Publication.Publisher.USPSCustomerNumber", "1234567"},
            {"List.Publication.OwnerOrNewsAgent.Name", "Owner"},
            {"List.Publication.PostageStatementContact.Name", "Sam"},
            {"List.Publication.PostageStatementContact.Phone", "(913) 555-0100"},
            {"List.PostalSort.Periodical.IntelligentMail.MailerID", "123456"},
            {"List.PostalSort.Standard.IntelligentMail.MailerID", "654321"},
            {"List.PostalSort.Standard.PermitNumber", "42"},
            {"List.PostalSort.Standard.PermitZipPlus4", "660021234"},
            {"List.PostalSort.Standard.PermitLocaleKey", "ABC123"},
            {"List.PostalSort.Standard.PermitHolder.Line1", "Holder"},
            {"List.PostalSort.Standard.PermitHolder.Line2", "1 Main St"},
            {"List.PostalSort.Standard.PermitHolder.Phone", "9135550100"},
            {"List.PostalSort.Standard.PermitHolder.USPSCustomerNumber", "7654321"},
            {"List.PostalSort.Standard.MailingAgent.Line1", "Agent"},
            {"List.PostalSort.Standard.MailingAgent.Line2", "2 Main St"},
            {"List.PostalSort.Standard.MailingAgent.Phone", "913-555-0101"},
            {"List.PostalSort.Standard.MailingAgent.USPSCustomerNumber", "7654321"},
            {"List.PostalSort.Standard.SignedBy.Name", "Sam"},
            {"List.PostalSort.Standard.SignedBy.Phone", "9135550102"},
            {"List.PostalSort.POE.LocaleKey", "KSC123"},
        };
        for (const auto& [key, value] : keys) SetConfigString(key, value);
        SetConfigString("List.PostalOne.UserPassword", TvxCrypto().EncryptString("S3cret!"));
    }

    std::vector<std::string> Validate(unsigned char mailClass)
    {
        dialog->ValidateListConfiguration(mailClass, false, false, nullptr);
        return dialog->LastValidationLines;
    }

    std::unique_ptr<TPdgConfigPostalOne> dialog;
};

TEST_F(EDocAccount, AnEmptyListOfNeitherClassMissesOnlyTheLoginAndTheDropSiteKey)
{
    EXPECT_FALSE(dialog->ValidateListConfiguration(0, true, false, nullptr));
    const std::vector<std::string> expected = {
        "Business Customer Gateway Username is missing.",
        "Business Customer Gateway Password is missing.",
        "",
        "The Original Post Office of Entry (POE) Non-DDU Drop Site Key is missing from the General tab under File | "
        "Configure List.",
        "",
        "Use the Locate button to fill in the default value, which is based on your POE ZIP+4.",
        "",
        "If you use Alternate Mail Entry Points, you need to check them all for a possible need to do the same for them.",
        "",
        "",
        "To correct the missing or incorrect list information, click the [Ignore] button on this dialog. Then correct "
        "any errors that are present in the Configure PostalOne! Account dialog that will appear next and click the "
        "[OK] button. Or click the [Cancel] button to stop trying to communicate with PostalOne!.",
    };
    EXPECT_EQ(dialog->LastValidationLines, expected);
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, vxui::MsgDlgType::mtWarning);
    EXPECT_EQ(shown[0].buttons, vxui::mbIgnore);
    EXPECT_EQ(shown[0].text.substr(0, 48), "Business Customer Gateway Username is missing.\r\n");

    // The reprint hint follows the drop site key's lines.
    dialog->ValidateListConfiguration(0, false, true, nullptr);
    EXPECT_TRUE(Holds(dialog->LastValidationLines,
                      "After all of the missing values have been filled in using the appropriate Locate buttons, "
                      "reprint your postage report from the Current Reports tab before re-submitting your eDoc."));
}

TEST_F(EDocAccount, AFullySetUpListPassesAndEachItemIsCaughtAlone)
{
    FillBothClasses();
    EXPECT_TRUE(dialog->ValidateListConfiguration(0, true, false, nullptr)) << [&] {
        std::string all;
        for (const auto& line : dialog->LastValidationLines) all += line + "\n";
        return all;
    }();
    EXPECT_TRUE(boxes.Shown().empty());

    struct Case {
        const char* key;
        const char* value;
        const char* message;  // null: passes
        unsigned char mailClass;
    };
    const Case cases[] = {
        // The list owner: all four lines blank is no owner; one line filled is not enough.
        {"List.PostalSort.Standard.ListOwner.Line1", "Owner", kListOwner, 0},
        {"List.PostalSort.Standard.ListOwner.Line1", "", nullptr, 0},
        // Two lines of the permit holder are enough; one is not.
        {"List.PostalSort.Standard.PermitHolder.Line2", "",
         "Line information is missing from the Permit Holder tab on the Contact Information dialog invoked from the "
         "Marketing Mail tab under File | Configure List.",
         0},
        // Nine digits, however written, are no phone number.
        {"List.PostalSort.Standard.SignedBy.Phone", "(913) 555-010",
         "The Phone Number on the Signed By tab on the Contact Information dialog invoked from the Marketing Mail tab "
         "under File | Configure List must have 10 digits",
         0},
        {"List.Publication.PostageStatementContact.Phone", "913 555 010",
         "The Phone Number on the Form 3541 Contact tab on the Contact Information dialog invoked from the Periodical "
         "Mail tab under File | Configure List must have 10 digits",
         1},
        // Class 2 skips the Periodicals items; class 1 and 0 report them.
        {"List.Publication.Name", "", nullptr, 2},
        {"List.Publication.Name", "", kPublicationName, 1},
        {"List.Publication.Name", "", kPublicationName, 0},
        {"List.Publication.MailerOrPrinter.Number", "1234567",
         "You are providing a Mailing Agent CRID without also providing the Mailing Agent's name on the Mailing Agent "
         "tab on the Contact Information dialog invoked from the Periodical Mail tab under File | Configure List.",
         1},
        {"List.PostalSort.Periodical.IntelligentMail.MailerID", "654321",
         "When both mailing types use the same Mailer ID, both must be flagged as Shared.", 0},
        {"List.PostalSort.Periodical.IntelligentMail.MailerID", "654321", nullptr, 2},
        {"List.PostalSort.Standard.PermitZipPlus4", "6600",
         "Marketing Mail Permit ZIP + 4 has a bad value: \"6600\".", 2},
        {"List.PostalSort.Standard.PermitLocaleKey", "", "Marketing Mail Permit Drop Site Key is missing.", 0},
        {"List.PostalSort.Standard.PermitLocaleKey", "", nullptr, 1},
    };
    for (const Case& c : cases) {
        const std::string kept = GetConfigString(c.key);
        SetConfigString(c.key, c.value);
        const std::vector<std::string> lines = Validate(c.mailClass);
        if (c.message)
            EXPECT_TRUE(Holds(lines, c.message)) << c.key << " = " << c.value;
        else
            EXPECT_TRUE(lines.empty()) << c.key << " = " << c.value << ": " << (lines.empty() ? "" : lines[0]);
        SetConfigString(c.key, kept);
    }
}

TEST_F(EDocAccount, SharedRanksAndTheMarketingFullServiceCheckOfBothClasses)
{
    FillBothClasses();
    const char* const rankMissing = "A Shared List Rank choice is missing for the Shared Marketing Mail Mailer ID.";
    SetConfigBool("List.MailXML.Standard.SharedMailerID", true);
    for (const auto& [rank, fails] : {std::pair{-1, true}, std::pair{0, false}, std::pair{9, false}, std::pair{10, true}}) {
        SetConfigInt("List.MailXML.Standard.SerialRank", rank);
        EXPECT_EQ(Holds(Validate(2), rankMissing), fails) << rank;
    }

    // Full-Service ACS with the same CRIDs and no By/For: only when both classes are validated together.
    SetConfigBool("List.MailXML.Standard.UseFullService", true);
    SetConfigBool("List.PostalSort.Standard.IntelligentMail.UseFullServiceACS", true);
    EXPECT_FALSE(Holds(Validate(2), kMarketingAcs));
    EXPECT_TRUE(Holds(Validate(0), kMarketingAcs));
    SetConfigBool("List.MailXML.Standard.SendByForWithSameCRIDs", true);
    EXPECT_FALSE(Holds(Validate(0), kMarketingAcs));

    // The closing paragraph sends the user to the dialog and to the Marketing Mail tab.
    SetConfigString("List.PostalSort.Standard.SignedBy.Name", "");
    SetConfigInt("List.MailXML.Standard.SerialRank", -1);
    const std::vector<std::string> lines = Validate(2);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("Configure PostalOne! Account dialog that will appear next"), std::string::npos);
    EXPECT_NE(lines.back().find("[Marketing Mail] tab. Make any needed corrections there"), std::string::npos);
    EXPECT_EQ(lines.back().find("[Periodical Mail] tab"), std::string::npos);
}

TEST_F(EDocAccount, TheFormFollowsTheListAndShowsTheByForParties)
{
    SetConfigInt("List.Newspaper.Type", 1);
    SetConfigBool("List.MailXML.Periodical.Authorized", true);
    SetConfigString("List.Publication.Publisher.USPSCustomerNumber", "1234567");
    SetConfigString("List.Publication.MailerOrPrinter.Number", "1234567");
    dialog->FormShow();
    EXPECT_TRUE(dialog->gbPeriodical->isEnabled());
    EXPECT_EQ(dialog->gbPeriodical->title(), " Periodical Mail (TEM) ");
    EXPECT_FALSE(dialog->gbStandard->isEnabled());
    EXPECT_EQ(dialog->gbStandard->title(), " Marketing Mail (Not available) ");
    EXPECT_TRUE(dialog->actTestConnectionPeriodical->isEnabled());
    EXPECT_FALSE(dialog->cbUseFullServicePeriodical->isEnabled());

    // Same CRIDs: For "None" unless they are sent anyway.
    EXPECT_TRUE(dialog->CheckBox3->isEnabled());
    EXPECT_EQ(dialog->lblPerBy->text(), "1234567");
    EXPECT_EQ(dialog->lblPerFor->text(), "None");
    dialog->CheckBox3->setChecked(true);
    dialog->RefreshRequiredAndByFor();
    EXPECT_EQ(dialog->lblPerFor->text(), "1234567");
    dialog->PVxDBTextEdit1->SetText("");
    dialog->RefreshRequiredAndByFor();
    EXPECT_EQ(dialog->lblPerBy->text(), "None");
    EXPECT_FALSE(dialog->PVxDBTextEdit1->GetValid());  // required while Periodicals are enabled

    // Shared without a rank colours the rank list as invalid.
    dialog->cbPeriodicalSharedMID->setChecked(true);
    dialog->cobPeriodicalSharedRank->setCurrentIndex(0);
    dialog->UpdatePeriodicalSerialPreview();
    EXPECT_TRUE(dialog->cobPeriodicalSharedRank->isEnabled());
    EXPECT_TRUE(dialog->cobPeriodicalSharedRank->property("invalid").toBool());
    dialog->cobPeriodicalSharedRank->setCurrentIndex(3);
    dialog->UpdatePeriodicalSerialPreview();
    EXPECT_FALSE(dialog->cobPeriodicalSharedRank->property("invalid").toBool());

    // In production the Full-Service options open and the verify button closes.
    SetConfigBool("List.MailXML.Periodical.Production", true);
    dialog->UpdateEnvironmentState();
    EXPECT_EQ(dialog->gbPeriodical->title(), " Periodical Mail (Production) ");
    EXPECT_FALSE(dialog->actTestConnectionPeriodical->isEnabled());
    EXPECT_TRUE(dialog->cbUseFullServicePeriodical->isEnabled());
    EXPECT_FALSE(dialog->CheckBox1->isEnabled());
    dialog->cbUseFullServicePeriodical->setChecked(true);
    dialog->UpdateEnvironmentState();
    EXPECT_TRUE(dialog->CheckBox1->isEnabled());
}

TEST_F(EDocAccount, OKKeepsThePasswordAsCipherTextAndSavesNoMask)
{
    SetConfigInt("List.Newspaper.Type", 1);
    dialog->FormShow();
    dialog->PVxDBTextEdit4->SetText("publisher");
    dialog->PVxDBTextEdit5->setText("N3w-Secret");
    dialog->PasswordExit(1);
    EXPECT_FALSE(dialog->Label12->isHidden());  // the confirmation is still empty
    dialog->PVxDBTextEdit6->setText("N3w-Secret");
    dialog->PasswordExit(2);
    EXPECT_TRUE(dialog->Label12->isHidden());
    EXPECT_EQ(dialog->PVxDBTextEdit5->text(), "**********");
    dialog->PVxDBTextEdit8->SetText("123 456");
    dialog->PVxDBTextEdit8Exit();
    EXPECT_EQ(dialog->PVxDBTextEdit8->GetText(), "123-456");
    dialog->actOKExecute();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const std::string stored = GetConfigString("List.PostalOne.UserPassword");
    EXPECT_EQ(stored.find('*'), std::string::npos);
    EXPECT_EQ(TvxCrypto().DecryptString(stored), "N3w-Secret");
    EXPECT_EQ(GetConfigString("List.PostalOne.UserName"), "publisher");
    EXPECT_EQ(GetConfigString("List.Publication.Number"), "123-456");

    // Shown again: masks; OK again keeps the same password.
    dialog->FormShow();
    EXPECT_EQ(dialog->PVxDBTextEdit6->text(), "**********");
    dialog->actOKExecute();
    EXPECT_EQ(TvxCrypto().DecryptString(GetConfigString("List.PostalOne.UserPassword")), "N3w-Secret");

    // Mismatched: the dialog stays open and the stored password stays.
    dialog->setResult(QDialog::Rejected);
    dialog->PVxDBTextEdit5->setText("other");
    dialog->PasswordExit(1);
    dialog->actOKExecute();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(TvxCrypto().DecryptString(GetConfigString("List.PostalOne.UserPassword")), "N3w-Secret");
}

TEST_F(EDocAccount, KeyLookupNeedsAFullZIPAndASixCharacterKey)
{
    SetConfigInt("List.Shopper.Type", 1);
    dialog->FormShow();
    std::vector<std::string> asked;
    std::string answer = "ABC123";
    dialog->LookupLocaleCode = [&](const std::string& zip) {
        asked.push_back(zip);
        return answer;
    };
    dialog->PVxDBZIPEdit2->SetText("6600");
    dialog->LookupDropSiteKey();
    EXPECT_TRUE(asked.empty());
    dialog->PVxDBZIPEdit2->SetText("660021234");
    dialog->LookupDropSiteKey();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "66002");
    EXPECT_EQ(dialog->PVxDBTextEdit14->GetText(), "ABC123");
    answer = "XYZ";
    dialog->LookupDropSiteKey();
    EXPECT_EQ(dialog->PVxDBTextEdit14->GetText(), "ABC123");
}

class EDocVerification : public EDocAccount {
protected:
    void SetUp() override
    {
        EDocAccount::SetUp();
        FillBothClasses();
        SetConfigBool("List.MailXML.Periodical.Authorized", true);
        SetConfigBool("List.MailXML.Standard.Authorized", true);
        SetConfigInt("User.RetryLimitForMailXML", 3);
        dialog->DialogLogFolder = home / "tmp/";
    }

    // Verifies one class against a stand-in with `scenario`.
    std::vector<std::string> Verify(bool periodical, const std::string& scenario)
    {
        TCommunicatorStandIn standIn(scenario);
        auto session = DialogFor(standIn);
        session->ProductionPort = standIn.port;
        dialog->Session = session.get();
        dialog->FormShow();
        if (periodical)
            dialog->actTestConnectionPeriodicalExecute();
        else
            dialog->actTestConnectionStandardMailExecute();
        environment = session->EnvironmentName;
        dialog->Session = nullptr;
        return standIn.Received();
    }
    std::string environment;
};

TEST_F(EDocVerification, APassTurnsProductionOnAFailureAsksForTheLogsATimeOutDoesNot)
{
    std::vector<std::string> received = Verify(true, "");
    EXPECT_EQ(environment, "Production");
    EXPECT_TRUE(GetConfigBool("List.MailXML.Periodical.Production"));
    EXPECT_FALSE(dialog->SendLogsOnClose);
    EXPECT_EQ(BoxTexts().back(), "Periodical Mail Verification PASSED.");
    EXPECT_EQ(CountLogLines(received, "set publicationnumber = 123456"), 1);
    EXPECT_EQ(dialog->gbPeriodical->title(), " Periodical Mail (Production) ");

    received = Verify(false, "reply OpenMailingGroupRequest REJECT 9999\n");
    EXPECT_FALSE(GetConfigBool("List.MailXML.Standard.Production"));
    EXPECT_TRUE(dialog->SendLogsOnClose);
    EXPECT_EQ(BoxTexts().back(), "Marketing Mail Verification FAILED.\n\r\n\rRoriravidev will automatically attempt to "
                                "send your log files to Vextorial after you close the Configure PostalOne! dialog. "
                                "Please let Vextorial know about this failure after your log files have been sent.");
    EXPECT_EQ(CountLogLines(received, "set permitNumber = 42"), 1);
    EXPECT_EQ(CountLogLines(received, "set submitterCrid = 7654321"), 1);

    received = Verify(false, "late OpenMailingGroupRequest 100\n");
    EXPECT_FALSE(GetConfigBool("List.MailXML.Standard.Production"));
    EXPECT_FALSE(dialog->SendLogsOnClose);  // cleared by the showing, not set by a time-out
    EXPECT_EQ(BoxTexts().back(), "Marketing Mail Verification TIMED OUT.\n\r\n\rPlease try again later.");
}

TEST_F(EDocVerification, VerifyingMarketingMailSavesOnlyTheMarketingSettings)
{
    dialog->FormShow();
    dialog->PVxDBTextEdit7->SetText("987654");   // Periodicals Mailer ID
    dialog->PVxDBTextEdit10->SetText("77");      // Marketing permit
    dialog->CheckBox3->setChecked(true);         // a Periodicals box
    dialog->cbStandardTraceIMB->setChecked(true);  // a Marketing box
    dialog->SaveSettings(2);
    EXPECT_EQ(GetConfigString("List.PostalSort.Periodical.IntelligentMail.MailerID"), "123456");
    EXPECT_EQ(GetConfigString("List.PostalSort.Standard.PermitNumber"), "77");
    EXPECT_FALSE(GetConfigBool("List.MailXML.Periodical.SendByForWithSameCRIDs"));
    EXPECT_TRUE(GetConfigBool("List.PostalSort.Standard.IntelligentMail.UseIMbTracing"));
}

TEST(EDocAccountFolder, TheVerificationLogFolder)
{
    EXPECT_EQ(TPdgConfigPostalOne::MakeDialogLogFolder("/home/pat/.cache/Roriravidev"), "/home/pat/.cache/Roriravidev/");
    EXPECT_EQ(TPdgConfigPostalOne::MakeDialogLogFolder("\\\\Vextorial\\temp"), "\\Vextorial\\temp\\");
}
