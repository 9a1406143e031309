// The close run on a real list: the history, the rows and List. keys that a
// run commits together or not at all, the headless close of the automation
// verb, and the row builders of the address close.
#include "closeissue/tests/CloseIssueFixture.h"

#include "closeissue/dialog/TCloseIssueService.h"
#include "closeissue/dialog/TPdgCloseEarly.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "session/seams/VxNeighbourServices.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

using closeissuetest::CloseIssueFixture;

namespace {

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST_F(CloseIssueFixture, ASecondCloseOfADateAppendsASecondDocument)
{
    dialog->Driver().LoadCloseSettings(false);
    dialog->Driver().WriteCloseHistory(true, true, false, EncodeDate(2026, 7, 8));
    dialog->Driver().WriteCloseHistory(true, true, false, EncodeDate(2026, 7, 8));
    list.ibtList.Commit();
    const auto rows = Rows("select HISTORY from TBL_CLOSE_ISSUE_HISTORY where CLOSE_ISSUE_DATE = '2026-07-08'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Count(rows[0], "<CloseIssue>"), 2) << rows[0];
    EXPECT_EQ(Count(rows[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), 2);
    EXPECT_NE(rows[0].find("<Newspaper>Periodical Mail</Newspaper>"), std::string::npos);
    EXPECT_NE(rows[0].find("<LastCloseIssueDate>07/01/2026</LastCloseIssueDate>"), std::string::npos);
    EXPECT_EQ(rows[0].find("<EarnedIncome>"), std::string::npos);
}

TEST_F(CloseIssueFixture, HeadlessCloseFindsTheNextIssueBacksUpAndStopsAtTheFirstMissingStep)
{
    dialog->SkipPrompts = true;
    EXPECT_TRUE(dialog->RunCloseIssue());
    EXPECT_FALSE(dialog->IssueClosed());
    EXPECT_TRUE(Logged("Newspaper date is \"07/08/2026\"")) << ::testing::PrintToString(log);
    EXPECT_TRUE(Logged("is not part of this build of Roriravidev. Close Issue will be canceled."));
    EXPECT_TRUE(Logged("No data or reports generated from this run."));
    ASSERT_EQ(Backups().size(), 1u);
    EXPECT_NE(Backups()[0].find("close-issue"), std::string::npos);
    // Nothing of the run is kept: no history row, the keys as before.
    EXPECT_TRUE(Rows("select CLOSE_ISSUE_HISTORY_ID from TBL_CLOSE_ISSUE_HISTORY").empty());
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-01");
    EXPECT_EQ(Key("List.Rollback.LastCloseIssueDate"), "");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CloseIssueFixture, ReadinessFailureMakesNoBackup)
{
    SetKey("List.PostalSort.POE.ZIP", std::string("abc"));
    dialog->SkipPrompts = true;
    dialog->RunCloseIssue();
    EXPECT_FALSE(dialog->IssueClosed());
    EXPECT_TRUE(Logged("dgCloseIssue: You have not specified a 5-digit Post Office of Entry"));
    EXPECT_TRUE(Backups().empty());
}

// An 8125 entry point: without its entry ZIP Code the close is refused
// before the backup and before anything is written; with it the run ends.
class DropShipmentPointClose : public CloseIssueFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(DropShipmentPointClose, NeedsTheEntryZipCode)
{
    const std::string zip = GetParam();
    Sql({"insert into TBL_MAIL_ENTRY (MAIL_ENTRY_ID, NAME, MAILING_FORM_ID, MAIL_ENTRY_TYPE_ID, CREATE_POSTAGE_FORM, "
         "CREATE_FORM_8125, USE_VERIFICATION_LOCATION, USE_DEFAULT_VALUES, ZIP_8125) values (2, 'Annex', 1, 2, 'F', "
         "'T', 'F', 'T', " + (zip.empty() ? std::string("null") : "'" + zip + "'") + ")"});
    FillSteps(0);
    dialog->SkipPrompts = true;
    dialog->RunCloseIssue();
    const bool refused = Trim(zip).empty();
    EXPECT_EQ(dialog->IssueClosed(), !refused) << ::testing::PrintToString(log);
    EXPECT_EQ(Logged("The mail entry point \"Annex\" creates an 8125 PVDS form but has no entry"), refused);
    if (!refused) return;
    EXPECT_TRUE(Backups().empty());
    EXPECT_TRUE(Rows("select CLOSE_ISSUE_HISTORY_ID from TBL_CLOSE_ISSUE_HISTORY").empty());
    EXPECT_TRUE(Rows("select AUDIT_STATS_ID from TBL_AUDIT_STATS").empty());
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-01");
}

INSTANTIATE_TEST_SUITE_P(EntryZip, DropShipmentPointClose, ::testing::Values("", "     ", "62704"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return Trim(info.param).empty() ? "Missing" + std::to_string(info.index) : "Given";
                         });

TEST_F(CloseIssueFixture, ACompleteRunCommitsItsRowsAndItsKeysTogether)
{
    FillSteps(0);
    dialog->SkipPrompts = true;
    dialog->RunCloseIssue();
    EXPECT_TRUE(dialog->IssueClosed()) << ::testing::PrintToString(log);
    EXPECT_EQ(Rows("select count(*) from TBL_CLOSE_ISSUE_HISTORY where CLOSE_ISSUE_DATE = '2026-07-08'"),
              std::vector<std::string> {"1"});
    EXPECT_EQ(Rows("select AUDIT_COUNT || ' ' || ZONE_ID || ' ' || CATEGORY_ID || ' ' || DOW || ' ' || PRESS_RUN "
                   "from TBL_AUDIT_STATS where CLOSE_ISSUE_DATE = '2026-07-08'"),
              std::vector<std::string> {"3 1 2 4 T"});  // Wednesday is day 4 counted from Sunday
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-08");
    EXPECT_EQ(Key("List.LastNPCloseIssueDate"), "2026-07-08");
    EXPECT_EQ(Key("List.Rollback.LastCloseIssueDate"), "");
    EXPECT_EQ(Key("List.MailXML.Periodical.LastCloseIssueDate"), "2026-07-08");
}

TEST_F(CloseIssueFixture, AFailingStepLeavesRowsAndKeysAsBefore)
{
    FillSteps(-1);
    dialog->SkipPrompts = true;
    dialog->RunCloseIssue();
    EXPECT_FALSE(dialog->IssueClosed());
    EXPECT_TRUE(Rows("select CLOSE_ISSUE_HISTORY_ID from TBL_CLOSE_ISSUE_HISTORY").empty());
    EXPECT_TRUE(Rows("select AUDIT_STATS_ID from TBL_AUDIT_STATS").empty());
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-01");
    EXPECT_EQ(Key("List.LastNPCloseIssueDate"), "");
    EXPECT_EQ(Key("List.Rollback.LastCloseIssueDate"), "");
}

TEST_F(CloseIssueFixture, AMissingTaskPluginCancelsTheRun)
{
    FillSteps(0);
    SetKey("List.TaskPlugin.RunBefore.PostalSort", std::string("Nightly Export"));
    dialog->HasTaskPlugin = [](const std::string&) { return false; };
    dialog->SkipPrompts = true;
    dialog->RunCloseIssue();
    EXPECT_FALSE(dialog->IssueClosed());
    EXPECT_TRUE(Logged("Unable to find a Task Plugin named Nightly Export for List.TaskPlugin.RunBefore.PostalSort. "
                       "Close Issue will be canceled."));
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-01");
}

TEST_F(CloseIssueFixture, ATaskPluginSeesTheWorkSoFarAndAFailureAfterItSaysWhatWasKept)
{
    FillSteps(-1);
    SetKey("List.TaskPlugin.RunBefore.PostalSort", std::string("Nightly Export"));
    std::vector<std::string> seen;
    dialog->HasTaskPlugin = [](const std::string& name) { return name == "Nightly Export"; };
    dialog->RunTaskPlugin = [&](const std::string&) {
        seen = Rows("select CLOSE_ISSUE_DATE from TBL_CLOSE_ISSUE_HISTORY");
    };
    dialog->SkipPrompts = true;
    dialog->RunCloseIssue();
    EXPECT_FALSE(dialog->IssueClosed());
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_TRUE(Logged("was kept. The close-issue backup ")) << ::testing::PrintToString(log);
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-01");
}

TEST_F(CloseIssueFixture, StoppedAndRestartedSubscriberWithExtendMovesTheRenewalDate)
{
    Sql({"update TBL_ADDRESS set START_DATE = '2012-05-21', STOP_DATE = '2012-05-11', RENEWAL_DATE = '2012-06-01', "
         "EXTEND = 'T' where NAME_LAST = 'Able'"});
    dialog->Driver().LoadCloseSettings(false);
    auto& address = list.DataSet("ridsAddress");
    ASSERT_TRUE(address.Locate("NAME_LAST", TVxFBValue::FromString("Able")));
    dialog->Driver().PostStopRestartPayment();
    address.Post();
    list.ibtList.Commit();
    EXPECT_EQ(Rows("select cast(RENEWAL_DATE as varchar(10)) from TBL_ADDRESS where NAME_LAST = 'Able'"), std::vector<std::string> {"2012-06-11"});
    EXPECT_EQ(Rows("select DESCRIPTION || ' ' || PAYMENT_TERM || ' ' || INITIALS || ' ' || coalesce(EXTEND_TYPE, 'none') "
                   "from TBL_PAYMENT"),
              std::vector<std::string> {"Extend Expiration 0 @@ none"});
}

TEST_F(CloseIssueFixture, CloseEarlyOverrideRecordsTheUserAsAValue)
{
    TPdgCloseEarly early;
    early.List = &list;
    early.UserName = "O'Brien";
    early.CheckBox1->setChecked(true);
    early.actCloseAnywayExecute();
    list.ibtList.Commit();
    EXPECT_EQ(Rows("select USER_NAME || '|' || BATCH_NAME || '|' || NEW_VALUE from TBL_CHANGE_LOG "
                   "where BATCH_NAME = 'Close Issue Override'"),
              std::vector<std::string> {"O'Brien|Close Issue Override|Override"});
}

TEST_F(CloseIssueFixture, DrawAdjustmentEditsKeepToTheirRange)
{
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {{"150", "100"}, {"", "0"}, {"ab", "0"}, {"42", "42"}};
    for (const auto& c : cases) {
        dialog->PVxDBTextEdit1->setText(c.typed);
        dialog->PVxDBTextEdit1Exit();
        EXPECT_EQ(dialog->PVxDBTextEdit1->text().toStdString(), c.kept) << c.typed;
    }
}

namespace {

// The list configuration's bundle-route check as the close reaches it; the
// check itself is tested with the route table.
class BundleRouteCheck : public IListConfigService {
public:
    bool cancel = false;
    std::vector<std::string> prompts;

    void ResetFrames(QTabWidget*) override {}
    void DoneFrames() override {}
    std::string LookupLocaleCode(const std::string&) override { return {}; }
    void ShowListSetup(QWidget*) override {}
    bool CheckBundleRoutes(const std::string& prompt, const std::function<void(const std::string&)>&, QWidget*) override
    {
        prompts.push_back(prompt);
        return cancel;
    }
    void UpdateSampling(const std::vector<std::string>&, const std::function<void(const std::string&)>&) override {}
};

}  // namespace

TEST_F(CloseIssueFixture, CancellingTheBundleRouteCheckStopsTheCloseBeforeTheBackup)
{
    SetKey("List.Newspaper.Type", 2);
    SetKey("List.Shopper.Type", 2);  // a shopper makes the list shopper-enabled
    SetKey("List.PostalSort.Standard.UseBundleRouteTable", true);
    BundleRouteCheck check;
    check.cancel = true;
    IListConfigService* before = NeighbourServices().listConfig;
    NeighbourServices().listConfig = &check;
    dialog->SkipPrompts = true;
    dialog->RunCloseIssue();
    NeighbourServices().listConfig = before;
    EXPECT_EQ(check.prompts, std::vector<std::string> {
                                 "You have the option to cancel closing issue to correct your Shopper Bundle Routes."})
        << ::testing::PrintToString(log);
    EXPECT_FALSE(dialog->IssueClosed());
    EXPECT_TRUE(Backups().empty());
}

TEST_F(CloseIssueFixture, TheRunStoresTheSerialsOfAClassWithAMailerID)
{
    // Periodicals with a 6-digit Mailer ID start after the stored serials;
    // Marketing Mail, not mailed and without one, keeps its keys.
    SetKey("List.PostalSort.Periodical.IntelligentMail.MailerID", std::string("123456"));
    SetKey("List.MailXML.Periodical.SerialNumber.MailPiece", std::string("000000041"));
    SetKey("List.MailXML.Standard.SerialNumber.MailPiece", std::string("777"));
    FillSteps(0);
    dialog->SkipPrompts = true;
    dialog->RunCloseIssue();
    ASSERT_TRUE(dialog->IssueClosed()) << ::testing::PrintToString(log);
    EXPECT_EQ(Key("List.MailXML.Periodical.SerialNumber.MailPiece"), "000000042");
    EXPECT_EQ(Key("List.MailXML.Periodical.SerialNumber.SackTray"), "00000001");
    EXPECT_EQ(Key("List.MailXML.Periodical.SerialNumber.Pallet"), "000000000001");
    EXPECT_EQ(Key("List.MailXML.Standard.SerialNumber.MailPiece"), "777");
}

// A pallet serial beyond 32 bits is stored whole: cut to its low 32 bits,
// the next close would start again below it and repeat its bar codes.
TEST_F(CloseIssueFixture, TheRunStoresAPalletSerialBeyond32BitsWhole)
{
    SetKey("List.PostalSort.Periodical.IntelligentMail.MailerID", std::string("123456"));
    SetKey("List.MailXML.Periodical.SerialNumber.Pallet", std::string("104294967295"));
    FillSteps(0);
    dialog->SkipPrompts = true;
    dialog->RunCloseIssue();
    ASSERT_TRUE(dialog->IssueClosed()) << ::testing::PrintToString(log);
    EXPECT_EQ(Key("List.MailXML.Periodical.SerialNumber.Pallet"), "104294967296");
}

TEST_F(CloseIssueFixture, TheRequesterExpirationOffersTheRequestersDateNotTheEmptyPickersOwn)
{
    // Automatic expiration on and off; the requester date stored or not.
    struct Case {
        bool automatic;
        const char* stored;
        QDate shown;
    } cases[] = {
        {true, "", QDate(2026, 6, 24)},  // two weeks before the issue of 07/08/2026
        {false, "", QDate(2026, 6, 24)},
        {true, "06/17/2026", QDate(2026, 6, 17)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.automatic) + " " + c.stored);
        SetKey("List.Renewal.NotifyFrequency", 2);
        SetKey("List.Renewal.UseAutomaticExpiration", c.automatic);
        SetKey("List.Expire.Manual.Requester.Date", std::string(c.stored));
        dialog->Run().Cache().loaded = false;
        dialog->Driver().LoadCloseSettings(false);
        dialog->SetUpIssue();
        EXPECT_TRUE(dialog->cbRqstrSExp->isEnabled());
        EXPECT_FALSE(dialog->cbRqstrSExp->isChecked());
        EXPECT_EQ(dialog->ed_RqstrSED->date(), c.shown);
    }
}

// The road of the close-issue verb: the service with no one in front of
// it closes the list on a driver of its own and makes no dialog.
TEST_F(CloseIssueFixture, TheVerbsRoadClosesWithoutMakingTheDialog)
{
    FillSteps(0);
    ICloseIssueService* const registered = NeighbourServices().closeIssue;
    TCloseIssueService owned;
    RegisterCloseIssueService(owned);
    ICloseIssueService& service = *NeighbourServices().closeIssue;
    const int made = TPdgCloseIssue::MadeCount();
    service.SetForceService(false);
    service.SetSkipPrompts(true);
    service.SetSpecialFix(false);
    service.RunCloseIssue();
    const bool closed = service.IssueClosed();
    NeighbourServices().closeIssue = registered;
    EXPECT_TRUE(closed) << ::testing::PrintToString(log);
    EXPECT_EQ(TPdgCloseIssue::MadeCount(), made);
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-08");
    EXPECT_EQ(Rows("select count(*) from TBL_CLOSE_ISSUE_HISTORY where CLOSE_ISSUE_DATE = '2026-07-08'"),
              std::vector<std::string> {"1"});
}
