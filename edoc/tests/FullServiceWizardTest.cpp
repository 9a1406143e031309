// The step wizard form and the two Full-Service set-up wizards on a real
// list (offscreen), with their test sessions against the communicator stand-in.
#include "edoc/session/TpdgMXEP.h"
#include "edoc/tests/EDocListFixture.h"
#include "edoc/wizards/dgFullServiceStdWizard.h"
#include "edoc/wizards/dgFullServiceWizard.h"

#include "foundation/forms/VxDataAwareEdit.h"
#include "foundation/system/utCrypto.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "testsupport/StandInOpener.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QThread>

namespace {

// The base form with ten steps: labels 11 to 16 hidden before FormCreate.
class TTenStepWizard : public TPVxWizard {
public:
    TTenStepWizard()
    {
        setWindowTitle(QStringLiteral("Test Wizard"));
        // Steps count from 1 and the arrays from 0, so index 10 is step 11. Hiding the rest before
        // FormCreate is what leaves StepCount() at 10.
        for (int i = 10; i < kMaxSteps; ++i) {
            Labels[i]->hide();
            Images[i]->hide();
        }
        // Index 1 is step 2. The first test expects lblStep to spell this short label out as
        // "Business Customer Gateway Login Info".
        Labels[1]->setText(QStringLiteral("BCG Login Info"));
        FormCreate();
    }
};

}  // namespace

class StepWizard : public EDocListFixture {};

// Calls the action handlers directly where a button is shut or hidden, so the limits at both ends
// must hold in the handlers and not only in the buttons' state.
TEST_F(StepWizard, StepsTitlesProgressAndTheButtonsOfTheLastStep)
{
    TTenStepWizard wizard;
    ASSERT_EQ(wizard.StepCount(), 10);
    wizard.setStep(0);
    EXPECT_EQ(wizard.lblStep->text(), "Not Configured");
    wizard.setStep(1);
    wizard.show();
    EXPECT_FALSE(wizard.actPrev->isEnabled());
    wizard.actPrevExecute();  // nothing before step 1
    EXPECT_EQ(wizard.CurrentStep, 1);

    wizard.actNextExecute();
    EXPECT_EQ(wizard.CurrentStep, 2);
    EXPECT_EQ(wizard.lblStep->text(), "Business Customer Gateway Login Info");
    // The pages are numbered like the steps, with page 0 for step 0, while Images and Labels lag
    // by one: Images[0] belongs to step 1.
    EXPECT_EQ(wizard.cxPageControl1->currentIndex(), 2);
    // Two of ten steps are 20 percent; the bar counts the current step as reached.
    EXPECT_EQ(wizard.pbProgress->value(), 20);
    // Done steps carry the check mark; the current one is white on blue.
    EXPECT_FALSE(wizard.Images[0]->isHidden());
    EXPECT_FALSE(wizard.Images[0]->pixmap().isNull());
    EXPECT_TRUE(wizard.Images[1]->isHidden());
    EXPECT_EQ(wizard.Labels[1]->palette().color(QPalette::Window), QColor(Qt::blue));
    EXPECT_EQ(wizard.Labels[1]->palette().color(QPalette::WindowText), QColor(Qt::white));
    // Step 3 is still to come and keeps black text.
    EXPECT_EQ(wizard.Labels[2]->palette().color(QPalette::WindowText), QColor(Qt::black));

    while (wizard.CurrentStep < 10) wizard.actNextExecute();
    EXPECT_EQ(wizard.pbProgress->value(), 100);
    // Button3 changes its action on the last step. Before that it cancels, as the refused-login
    // test uses it at step 9.
    EXPECT_EQ(wizard.Button3Action(), wizard.actDone);
    EXPECT_EQ(wizard.Button3->text(), "&Done");
    EXPECT_TRUE(wizard.Button1->isHidden());
    EXPECT_TRUE(wizard.Button2->isHidden());
    wizard.actNextExecute();  // no step 11
    wizard.actPrevExecute();  // no way back from the last step
    EXPECT_EQ(wizard.CurrentStep, 10);
    wizard.Button3->click();
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    // Finishing with Done closes the form without the question that closing midway asks.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(StepWizard, ClosingBetweenTheFirstAndTheLastStepAsks)
{
    TTenStepWizard wizard;
    wizard.setStep(3);
    wizard.show();
    // The answer is set before close(), because the box is answered while close() is still
    // running.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrNo); };
    wizard.close();
    // No keeps the form open at its step, so the second attempt below starts from the same state.
    EXPECT_TRUE(wizard.isVisible());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].type, vxui::MsgDlgType::mtWarning);
    // rfind with position 0 yields 0 only when the text begins with this string; what follows it
    // is left unchecked.
    EXPECT_EQ(boxes.Shown()[0].text.rfind("Are you sure you want to cancel?\r\n\nYou can restart this Wizard", 0), 0u);
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    wizard.actCancelExecute();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);

    // Step 0 and the last step close without a question.
    for (int step : {0, 10}) {
        wizard.setStep(step);
        wizard.show();
        wizard.close();
        EXPECT_FALSE(wizard.isVisible()) << step;
    }
    // One box from close() and one from actCancelExecute(); the loop over steps 0 and 10 added
    // none.
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

// ---------------------------------------------------------------- the Full-Service wizards

class FullServiceWizard : public EDocListFixture {
protected:
    void SetUp() override
    {
        EDocListFixture::SetUp();
        SetConfigInt("List.Newspaper.Type", 1);
        SetConfigInt("User.RetryLimitForMailXML", 3);
        SetConfigString("List.PostalSort.POE.ZIP", "66002");
    }

    // The Periodicals wizard shown at step 1, its tests aimed at the stand-in.
    std::unique_ptr<TPdgFullServiceWizard> Periodicals(TpdgMXEP* session)
    {
        auto wizard = std::make_unique<TPdgFullServiceWizard>();
        Prepare(*wizard, session);
        return wizard;
    }

    void Prepare(TFullServiceWizard& wizard, TpdgMXEP* session)
    {
        wizard.Session = session;
        // Without the pauses a walk through the login and the tests does not have to wait.
        wizard.ProductionPauseMs = 0;
        wizard.LoginLogPauseMs = 0;
        // Catches the address instead of opening it on the desktop.
        // ALinkTheDesktopCouldNotOpenIsTold skips Prepare for this reason.
        wizard.OpenLink = [this](const std::string& address) { links.push_back(address); };
        wizard.setStep(0);
        wizard.setStep(1);
        wizard.show();
    }

    // setText() alone moves no focus, so EntryLeft() stands for the user leaving the field. Entry
    // numbers are neither step numbers nor shared by the wizards: entry 5 is the Mailer ID for
    // Periodicals but the drop site key for Marketing Mail.
    static void Type(TFullServiceWizard& wizard, int entry, const std::string& text)
    {
        wizard.EntryEdit(entry)->setText(QString::fromStdString(text));
        wizard.EntryLeft(entry);
    }

    // Steps 2 and 3: the login, typed and verified.
    static void Login(TFullServiceWizard& wizard)
    {
        // Expects the wizard at step 1 and leaves it at step 3, where the outcome is in
        // lblLoginResult by the time the last actNextExecute() returns.
        wizard.actNextExecute();
        Type(wizard, 0, "publisher");
        Type(wizard, 1, "S3cret!");
        EXPECT_FALSE(wizard.actNext->isEnabled());  // not confirmed yet
        EXPECT_FALSE(wizard.lblPasswordMismatch->isHidden());
        Type(wizard, 2, "S3cret!");
        EXPECT_TRUE(wizard.lblPasswordMismatch->isHidden());
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_TRUE(wizard.actNext->isEnabled());
        wizard.actNextExecute();
    }

    std::vector<std::string> links;
};

TEST_F(FullServiceWizard, EachWizardHasItsStepsAndItsTitles)
{
    TPdgFullServiceWizard periodicals;
    TPdgFullServiceStdWizard marketing;
    EXPECT_EQ(periodicals.StepCount(), 10);
    EXPECT_EQ(marketing.StepCount(), 14);
    EXPECT_EQ(periodicals.windowTitle(), "Full-Service Periodical Mail Setup Wizard");
    EXPECT_EQ(marketing.lblClassName->text(), "Marketing Mail");
    marketing.setStep(7);
    // Step 7 of 14 gives 50, where the ten-step form would give 70.
    EXPECT_EQ(marketing.pbProgress->value(), 50);
    EXPECT_EQ(marketing.lblStep->text(), "Mailer ID");
    marketing.setStep(2);
    EXPECT_EQ(marketing.lblStep->text(), "Business Customer Gateway Login Info");
    // Index 9 is step 10, the last step of the Periodicals wizard.
    EXPECT_EQ(periodicals.StepLabels[9]->text(), "Congratulations!");
}

TEST_F(FullServiceWizard, RemindMeLaterStoresTheDayThirteenDaysOn)
{
    // The fixed working date makes the stored day predictable: March 1 plus 13 days is March 14.
    SetWorkingDate(true, EncodeDate(2024, 3, 1));
    {
        TPdgFullServiceStdWizard marketing;
        marketing.setStep(0);
        marketing.show();
        // On step 0 the reminder button is shown and Button2 is hidden.
        EXPECT_TRUE(marketing.Button2->isHidden());
        EXPECT_FALSE(marketing.btnRemindLater->isHidden());
        marketing.btnRemindLater->click();
        EXPECT_FALSE(marketing.isVisible());
        EXPECT_EQ(marketing.result(), QDialog::Rejected);
    }
    EXPECT_EQ(GetConfigString("List.MailXML.Standard.Ask Later"), "2024-03-14");
    // The Marketing Mail wizard puts off only itself.
    EXPECT_EQ(GetConfigString("List.MailXML.Periodical.Ask Later"), "");
    {
        TPdgFullServiceWizard periodicals;
        periodicals.setStep(0);
        periodicals.show();
        // The date moves after the form is shown, so the handler must read it when it runs.
        // December 25 plus 13 days also crosses the year's end, to January 7.
        SetWorkingDate(true, EncodeDate(2024, 12, 25));
        periodicals.actRemindLaterExecute();
    }
    SetWorkingDate(false, 0);
    EXPECT_EQ(GetConfigString("List.MailXML.Periodical.Ask Later"), "2025-01-07");
    // The Periodicals wizard puts off both: this key held 2024-03-14 before and now carries the
    // same new day.
    EXPECT_EQ(GetConfigString("List.MailXML.Standard.Ask Later"), "2025-01-07");
    const auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 2u);  // the information, no question to cancel
    EXPECT_EQ(shown[0].text.rfind("This wizard will not pop up again until 13 days have elapsed.", 0), 0u);
}

TEST_F(FullServiceWizard, APeriodicalsWalkStoresTheSettingsAndProduction)
{
    // A value from before, so that clearing the optional EPS entry at step 7 can be seen in the
    // stored settings.
    SetConfigString("List.Publication.Publisher.USPSCapsNumber", "EPS1");
    TCommunicatorStandIn standIn("");
    auto session = DialogFor(standIn);
    session->ProductionPort = standIn.port;
    auto wizard = Periodicals(session.get());
    Login(*wizard);
    EXPECT_EQ(wizard->lblLoginResult->text(), "Your USPS PostalOne! login information is verified.");
    ASSERT_TRUE(wizard->actNext->isEnabled());
    wizard->actNextExecute();  // 4: the publication number
    EXPECT_FALSE(wizard->actNext->isEnabled());
    Type(*wizard, 3, "123 456");
    // The entry is brought into the hyphenated form, which is also the form stored at the end.
    EXPECT_EQ(wizard->EntryEdit(3)->text(), "123-456");
    wizard->actNextExecute();  // 5: Mailer ID
    Type(*wizard, 5, "912345");  // six digits may not begin with 9
    EXPECT_FALSE(wizard->actNext->isEnabled());
    Type(*wizard, 5, "123456");
    EXPECT_TRUE(wizard->actNext->isEnabled());
    wizard->actNextExecute();  // 6: CRID
    Type(*wizard, 4, "1234567");
    wizard->actNextExecute();  // 7: EPS, optional
    EXPECT_TRUE(wizard->actNext->isEnabled());
    Type(*wizard, 6, "");
    wizard->actNextExecute();  // 8: shared MID
    wizard->cobSharedRank->setCurrentIndex(0);
    wizard->rbSharedYes->click();
    EXPECT_TRUE(wizard->cobSharedRank->isEnabled());
    EXPECT_FALSE(wizard->actNext->isEnabled());  // Yes without a rank
    wizard->cobSharedRank->setCurrentIndex(2);
    // Called by hand after the index is set from code, so the check does not hang on which signal
    // of the combo box the wizard listens to.
    wizard->SharedChanged();
    EXPECT_TRUE(wizard->actNext->isEnabled());
    wizard->actNextExecute();  // 9: the tests
    // Entering step 9 runs both tests before actNextExecute() returns, so the results can be read
    // at once.
    EXPECT_EQ(wizard->lblTemStatus->text(), "Pass");
    EXPECT_EQ(wizard->lblProductionStatus->text(), "Pass");
    EXPECT_EQ(wizard->lblTestResult->text(), "Periodical Mail.XML Verification passed.");
    // The production test comes second and leaves the session in that environment.
    EXPECT_EQ(session->EnvironmentName, "Production");
    ASSERT_TRUE(wizard->actNext->isEnabled());
    EXPECT_EQ(GetConfigString("List.Publication.Number"), "");  // nothing stored yet
    wizard->actNextExecute();  // 10: stored
    wizard->Button3->click();
    EXPECT_EQ(wizard->result(), QDialog::Accepted);

    EXPECT_EQ(GetConfigString("List.PostalOne.UserName"), "publisher");
    // The password is stored encrypted, so it is decrypted before it is compared.
    EXPECT_EQ(TvxCrypto().DecryptString(GetConfigString("List.PostalOne.UserPassword")), "S3cret!");
    EXPECT_EQ(GetConfigString("List.Publication.Number"), "123-456");
    EXPECT_EQ(GetConfigString("List.PostalSort.Periodical.IntelligentMail.MailerID"), "123456");
    EXPECT_EQ(GetConfigString("List.Publication.Publisher.USPSCustomerNumber"), "1234567");
    EXPECT_EQ(GetConfigString("List.Publication.Publisher.USPSCapsNumber"), "");
    EXPECT_TRUE(GetConfigBool("List.MailXML.Periodical.UseFullService"));
    EXPECT_TRUE(GetConfigBool("List.MailXML.Periodical.SharedMailerID"));
    // The stored rank is one less than the list index: the chosen index 2 becomes 1.
    EXPECT_EQ(GetConfigInt("List.MailXML.Periodical.SerialRank"), 1);
    EXPECT_TRUE(GetConfigBool("List.MailXML.Periodical.Production"));
    EXPECT_FALSE(GetConfigBool("List.MailXML.Standard.UseFullService"));

    // The login check sent data PostalOne! must refuse; both tests the list's own.
    const auto received = standIn.Received();
    EXPECT_EQ(CountLogLines(received, "set publicationnumber = Test"), 1);
    // The number goes out without its hyphen, 123-456 as 123456, once for each of the two tests.
    EXPECT_EQ(CountLogLines(received, "set publicationnumber = 123456"), 2);
}

TEST_F(FullServiceWizard, ARefusedLoginAndAFailedProductionTestKeepNextShut)
{
    // A name from before tells "left alone" from "never written" after the cancel.
    SetConfigString("List.PostalOne.UserName", "kept");
    // The reject is aimed at the third request: the login check is the first, the first test the
    // second and the production test the third.
    TCommunicatorStandIn standIn("log HTTP 401 Unauthorized: wrong password</p>\n"
                                 "reply OpenMailingGroupRequest#3 REJECT 9999\n");
    auto session = DialogFor(standIn);
    session->ProductionPort = standIn.port;
    auto wizard = Periodicals(session.get());
    Login(*wizard);
    // The message keeps only the readable part of the log line: "HTTP 401" and the closing tag are
    // gone.
    EXPECT_EQ(wizard->lblLoginResult->text(),
              "Your USPS PostalOne! login information is not verified. The reported error was: Unauthorized: wrong "
              "password");
    EXPECT_FALSE(wizard->actNext->isEnabled());

    // On past the login (as if it had passed) to the tests: the production test fails.
    wizard->actNext->setEnabled(true);
    wizard->actNextExecute();
    Type(*wizard, 3, "123456");
    wizard->actNextExecute();
    Type(*wizard, 5, "123456");
    wizard->actNextExecute();
    Type(*wizard, 4, "1234567");
    wizard->actNextExecute();
    // Two calls in a row: the first reaches step 7, whose EPS entry may stay empty, and the second
    // reaches step 8.
    wizard->actNextExecute();
    wizard->rbSharedNo->click();
    wizard->actNextExecute();
    EXPECT_EQ(wizard->lblTemStatus->text(), "Pass");
    EXPECT_EQ(wizard->lblProductionStatus->text(), "Fail");
    EXPECT_EQ(wizard->lblTestResult->text().toStdString().rfind("Periodical Mail.XML Verification failed.\r\n\n", 0), 0u);
    EXPECT_NE(wizard->lblTestResult->text().indexOf("call Vextorial Client Solutions at"), -1);
    EXPECT_FALSE(wizard->actNext->isEnabled());
    // trigger() on a disabled QAction does nothing, whereas actNextExecute() would run the handler
    // itself.
    wizard->actNext->trigger();  // shut: no way to the last step
    EXPECT_EQ(wizard->CurrentStep, 9);

    // Cancelled: the configuration stays as it was.
    boxes.answer = [](const vxui::MessageBoxRequest&) { return int(vxui::mrYes); };
    wizard->Button3->click();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(GetConfigString("List.PostalOne.UserName"), "kept");
    EXPECT_EQ(GetConfigString("List.Publication.Number"), "");
    EXPECT_FALSE(GetConfigBool("List.MailXML.Periodical.UseFullService"));
    EXPECT_FALSE(GetConfigBool("List.MailXML.Periodical.Production"));
}

TEST_F(FullServiceWizard, ACommunicatorThatCannotStartShowsTheJavaLinkAndKeepsNextShut)
{
    TCommunicatorStandIn nobody("", false);
    auto session = DialogFor(nobody);
    // Both ports point where nothing listens, so neither environment can be reached.
    session->TemPort = session->ProductionPort = TCommunicatorStandIn::FreePort();
    // Keeps the repeated connection attempts from slowing the test.
    session->ConnectRetryPauseMs = 1;
    auto wizard = Periodicals(session.get());
    Login(*wizard);
    EXPECT_TRUE(session->NotConnected);
    EXPECT_EQ(wizard->lblLoginResult->text(), QString::fromLatin1(JavaMissingText));
    EXPECT_FALSE(wizard->lblJavaLink3->isHidden());
    EXPECT_FALSE(wizard->actNext->isEnabled());
    // The "#" carries no address; the one recorded below must come from the wizard.
    emit wizard->lblJavaLink3->linkActivated(QStringLiteral("#"));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], "https://www.java.com/en/download/");
}

// Without a test's own opening, a link goes to the desktop's opener; one
// the opener could not open is told.
TEST_F(FullServiceWizard, ALinkTheDesktopCouldNotOpenIsTold)
{
    TPdgFullServiceWizard wizard;
    TStandInOpener opener(3);
    emit wizard.lblJavaLink3->linkActivated(QStringLiteral("#"));
    ASSERT_TRUE(opener.WaitForOpened(1));
    EXPECT_EQ(opener.Opened(), std::vector<std::string> {"https://www.java.com/en/download/"});
    const std::string told =
        "Unable to open https://www.java.com/en/download/: the desktop program could not open it.";
    // The failure is told only after the opener has ended, so events are pumped until a box
    // appears, for at most 2000 waits of 10 ms, about 20 seconds.
    for (int wait = 0; wait < 2000 && BoxTexts().empty(); ++wait) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string> {told});
}

TEST_F(FullServiceWizard, AWeeklyVolumeOver10000ForcesAnUnsharedMailerID)
{
    // Seven issues a week of 1,300 addresses (with the 15 percent margin: 10,458 pieces).
    SetConfigString("List.Newspaper.Schedule.Frequency", "D");
    for (const char* day : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"})
        SetConfigBool(std::string("List.Newspaper.Schedule.Days.") + day, true);
    {
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadWrite);
        TVxFBQuery q(list.dbcList, t);
        q.SetSQL("execute block as declare i integer = 0; begin while (i < 1300) do begin "
                 "insert into TBL_ADDRESS (ADDRESS_ID) values (gen_id(GEN_TBL_ADDRESS_ID, 1)); i = i + 1; end end");
        q.ExecQuery();
        // Committed before the wizard is made, as another transaction would not see the rows
        // otherwise.
        t.Commit();
    }
    // Stored as Yes, so that No at step 10 proves the volume overrode the setting.
    SetConfigBool("List.MailXML.Standard.SharedMailerID", true);
    TPdgFullServiceStdWizard marketing;
    // 10,458 is 7 times 1,494: the margin is taken per issue and cut to whole pieces before the
    // days are multiplied. Taken on the week's 9,100 it would come to about 10,465.
    EXPECT_EQ(marketing.WeeklyVolume(), 10458);
    marketing.show();
    marketing.setStep(10);
    EXPECT_TRUE(marketing.rbSharedNo->isChecked());
    EXPECT_FALSE(marketing.rbSharedYes->isEnabled());
    EXPECT_FALSE(marketing.lblVolumeWarning->isHidden());
    EXPECT_FALSE(marketing.cobSharedRank->isEnabled());
}

TEST_F(FullServiceWizard, AMarketingWalkStoresItsElevenEntriesAndLooksTheDropSiteKeyUp)
{
    SetConfigInt("List.Shopper.Type", 1);
    SetConfigString("List.PostalOne.UserName", "publisher");
    SetConfigString("List.PostalOne.UserPassword", TvxCrypto().EncryptString("A-Password-Of-20-Chr"));
    TCommunicatorStandIn standIn("");
    auto session = DialogFor(standIn);
    session->ProductionPort = standIn.port;
    TPdgFullServiceStdWizard wizard;
    // Knows only the five-digit ZIP. Asked with all nine digits of 660021234 it would return
    // nothing, and the key expected below would not appear.
    wizard.LookupLocaleCode = [](const std::string& zip) { return zip == "66002" ? "KSC123" : ""; };
    Prepare(wizard, session.get());
    wizard.actNextExecute();
    // A stored password of 20 characters shows as 16 asterisks and stays.
    EXPECT_EQ(wizard.EntryEdit(1)->text(), "****************");
    EXPECT_TRUE(wizard.actNext->isEnabled());
    wizard.actNextExecute();  // 3: verified
    EXPECT_EQ(wizard.lblLoginResult->text(), "Your USPS PostalOne! login information is verified.");
    // One pair for each of steps 4 to 12, in step order. The negative numbers mark the two steps
    // worked by a button: -1 the lookup at step 6, -2 the shared Mailer ID at step 10.
    const std::pair<int, const char*> typed[] = {{3, "42"}, {4, "660021234"}, {-1, ""}, {7, "654321"},
                                                 {6, "7654321"}, {8, ""}, {-2, ""}, {9, "7654322"}, {10, ""}};
    for (const auto& [entry, text] : typed) {
        wizard.actNextExecute();
        if (entry == -1) {  // the drop site key from the ZIP+4
            EXPECT_FALSE(wizard.actNext->isEnabled());
            wizard.btnLookup->click();
            EXPECT_EQ(wizard.EntryEdit(5)->text(), "KSC123");
        } else if (entry == -2) {
            wizard.rbSharedNo->click();
        } else {
            Type(wizard, entry, text);
        }
        // Checked at each step, so a failure names the step. Entries 8 and 10 are left empty and
        // still let Next open, so they are optional.
        ASSERT_TRUE(wizard.actNext->isEnabled()) << "step " << wizard.CurrentStep;
    }
    wizard.actNextExecute();  // 13: the tests
    EXPECT_EQ(wizard.lblTestResult->text(), "Marketing Mail.XML Verification passed.");
    wizard.actNextExecute();  // 14
    EXPECT_EQ(wizard.CurrentStep, 14);
    wizard.Button3->click();

    // The asterisks were only shown: leaving the entry untouched must not store them as the
    // password.
    EXPECT_EQ(TvxCrypto().DecryptString(GetConfigString("List.PostalOne.UserPassword")), "A-Password-Of-20-Chr");
    EXPECT_EQ(GetConfigString("List.PostalSort.Standard.PermitNumber"), "42");
    EXPECT_EQ(GetConfigString("List.PostalSort.Standard.PermitZipPlus4"), "660021234");
    EXPECT_EQ(GetConfigString("List.PostalSort.Standard.PermitLocaleKey"), "KSC123");
    EXPECT_EQ(GetConfigString("List.PostalSort.Standard.PermitHolder.USPSCustomerNumber"), "7654321");
    EXPECT_EQ(GetConfigString("List.PostalSort.Standard.IntelligentMail.MailerID"), "654321");
    EXPECT_EQ(GetConfigString("List.PostalSort.Standard.MailingAgent.USPSCustomerNumber"), "7654322");
    EXPECT_TRUE(GetConfigBool("List.MailXML.Standard.UseFullService"));
    EXPECT_TRUE(GetConfigBool("List.MailXML.Standard.Production"));
    EXPECT_FALSE(GetConfigBool("List.MailXML.Standard.SharedMailerID"));
    // No shared Mailer ID means no rank, stored as -1.
    EXPECT_EQ(GetConfigInt("List.MailXML.Standard.SerialRank"), -1);
    EXPECT_FALSE(GetConfigBool("List.MailXML.Periodical.UseFullService"));
    const auto received = standIn.Received();
    // Two tests with the list's own permit and one login check with "Test", the same split as in
    // the Periodicals walk.
    EXPECT_EQ(CountLogLines(received, "set permitNumber = 42"), 2);
    EXPECT_EQ(CountLogLines(received, "set permitNumber = Test"), 1);
}
