// The close's subscriber steps on a real list: automatic payments, renewals
// and expirations, smart samples and shopper statuses, and what they leave
// in the close's transaction.
#include "closeissue/tests/CloseIssueFixture.h"

#include "closeissue/run/CloseRenewalRules.h"
#include "closeissue/run/CloseSubscriberSteps.h"
#include "foundation/text/VxDateTime.h"
#include "session/tests/NewTestList.h"

#include <QClipboard>
#include <QGuiApplication>

#include <QCheckBox>
#include <QDate>
#include <QDateEdit>

using closeissuetest::CloseIssueFixture;

namespace {

class CloseSubscriberStepsTest : public CloseIssueFixture {
protected:
    void SetUp() override
    {
        CloseIssueFixture::SetUp();
        SetWorkingDate(true, StrToDateTimeUS("07/08/2026"));
        dialog->Run().SetCloseDate(EncodeDate(2026, 7, 8));
        dialog->Run().Cache().issueBaseDate = EncodeDate(2026, 7, 8);
        dialog->Run().Cache().newspaperType = 1;
        dialog->SkipPrompts = true;
        closeissue::CurrentIssueDate = EncodeDate(2026, 7, 8);
        closeissue::NewspaperCloseDate = "07/08/2026";
        if (!list.ibtList.InTransaction()) list.ibtList.StartTransaction();
    }

    void TearDown() override
    {
        if (list.ibtList.InTransaction()) list.ibtList.Rollback();
        closeissue::NewspaperCloseDate.clear();
        SetWorkingDate(false, 0);
        CloseIssueFixture::TearDown();
    }

    void Commit() { list.ibtList.Commit(); }
    std::vector<std::string> Payments()
    {
        return Rows("select a.NAME_LAST || ' ' || p.PAYMENT_CODE_ID || ' ' || coalesce(p.DESCRIPTION, '') from TBL_PAYMENT p "
                    "join TBL_ADDRESS a on a.ADDRESS_ID = p.ADDRESS_ID order by p.PAYMENT_ID");
    }
};

}  // namespace

// ---- automatic payments ----

TEST_F(CloseSubscriberStepsTest, AutopayPostsOnePaymentPerDueSubscriberAndListsMisconfiguredRates)
{
    SetKey("List.Autopay.Autopost", true);
    SetKey("List.Tax.UseDistricts", true);
    SetKey("List.LastCloseIssueDate", std::string("01/01/2024"));
    Sql({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check')",
         "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) values (1, 'Monthly', 1, 1, 12.5)",
         // Able is due twice over (January 2024), Baker not yet, Cole's quarterly frequency fits no term.
         "update TBL_ADDRESS set NP_STATUS_ID = 1, NP_PAY_TYPE_ID = 1, NOTICE_TYPE_ID = 1, FIRM_COUNT = 1, RATE_ID = 1, "
         "AUTOPAY = 'T', AUTOPAY_PAYMENT_CODE_ID = 2, AUTOPAY_FREQUENCY_ID = 1, TAX_AMOUNT = 0.07, "
         "RENEWAL_DATE = '2024-01-31', INITIAL_START_DATE = '2023-01-31', AUTOPAY_PAYMENT_DATE = '2024-01-31'",
         "update TBL_ADDRESS set AUTOPAY_PAYMENT_DATE = '2026-07-09' where NAME_LAST = 'Baker'",
         "update TBL_ADDRESS set AUTOPAY_FREQUENCY_ID = 2 where NAME_LAST = 'Cole'"});
    list.ibtList.Commit();
    list.ibtList.StartTransaction();

    EXPECT_EQ(closeissue::PostAutopayPayments(dialog->Run()), 1);
    EXPECT_EQ(dialog->RunState(), 0);  // headless: the error box is not shown, the close goes on
    Commit();
    EXPECT_EQ(Rows("select a.NAME_LAST || ' ' || p.AMOUNT || ' ' || p.INITIALS || ' ' || p.TRANSACTION_DATE "
                   "from TBL_PAYMENT p join TBL_ADDRESS a on a.ADDRESS_ID = p.ADDRESS_ID"),
              std::vector<std::string> {"Able 13.3800 @@ 2024-01-31"});
    // One term on: 01/31 + 1 month is the last day of February.
    EXPECT_EQ(Rows("select NAME_LAST || ' ' || AUTOPAY_PAYMENT_DATE from TBL_ADDRESS order by NAME_LAST"),
              (std::vector<std::string> {"Able 2024-02-29", "Baker 2026-07-09", "Cole 2024-01-31"}));
    const std::string cole = Rows("select ADDRESS_ID from TBL_ADDRESS where NAME_LAST = 'Cole'").at(0);
    EXPECT_TRUE(Logged("Subscriber " + cole + " has a misconfigured Autopay rate."));
    EXPECT_TRUE(Logged("Autopay payments posted count: 1"));
    EXPECT_NE(QGuiApplication::clipboard()->text().toStdString().find("has a misconfigured Autopay rate."), std::string::npos);
}

// Every subscriber due whose Autopay payment the close does not post is
// named with the reason, in the log and the error text: no rate, a removed
// rate, a rate without a term of the frequency, a payment the posting
// refuses. Each keeps its Autopay date; the one posted moves on.
TEST_F(CloseSubscriberStepsTest, AutopayNamesEverySubscriberItDoesNotPostWithTheReason)
{
    SetKey("List.Autopay.Autopost", true);
    Sql({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check')",
         "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) values (1, 'Monthly', 1, 1, 12.5)",
         "insert into TBL_ADDRESS (NAME_LAST) values ('Dunn')", "insert into TBL_ADDRESS (NAME_LAST) values ('Eady')",
         "update TBL_ADDRESS set NP_STATUS_ID = 1, NP_PAY_TYPE_ID = 1, RENEWAL_DATE = '2026-07-31', RATE_ID = 1, "
         "AUTOPAY = 'T', AUTOPAY_PAYMENT_CODE_ID = 2, AUTOPAY_FREQUENCY_ID = 1, AUTOPAY_PAYMENT_DATE = '2026-07-05'"});
    const struct {
        const char* name;
        const char* change;
        const char* reason;  // after "Subscriber <id>"
    } cases[] = {
        {"Able", "", ""},
        {"Baker", "RATE_ID = null", " has no rate; the Autopay payment was not posted."},
        {"Cole", "RATE_ID = 3", "'s rate 3 was removed; the Autopay payment was not posted."},
        {"Dunn", "AUTOPAY_FREQUENCY_ID = 2", " has a misconfigured Autopay rate."},
        {"Eady", "AUTOPAY_PAYMENT_CODE_ID = 1", ": the Autopay payment was not posted. "},
    };
    for (const auto& c : cases)
        if (*c.change) Sql({std::string("update TBL_ADDRESS set ") + c.change + " where NAME_LAST = '" + c.name + "'"});
    list.ibtList.Commit();
    list.ibtList.StartTransaction();

    EXPECT_EQ(closeissue::PostAutopayPayments(dialog->Run()), 1);
    Commit();
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = Rows(std::string("select ADDRESS_ID from TBL_ADDRESS where NAME_LAST = '") + c.name + "'").at(0);
        EXPECT_EQ(Rows(std::string("select cast(AUTOPAY_PAYMENT_DATE as varchar(10)) from TBL_ADDRESS where NAME_LAST = '") +
                       c.name + "'"),
                  std::vector<std::string> {*c.reason ? "2026-07-05" : "2026-08-05"});
        if (!*c.reason) continue;
        EXPECT_TRUE(Logged("Subscriber " + id + c.reason)) << ::testing::PrintToString(log);
        EXPECT_NE(text.find("Subscriber " + id + c.reason), std::string::npos) << text;
    }
    EXPECT_EQ(Payments(), std::vector<std::string> {"Able 2 Check"});
}

TEST_F(CloseSubscriberStepsTest, AutopayOffSelectsNobody)
{
    SetKey("List.Autopay.Autopost", false);
    Sql({"update TBL_ADDRESS set NP_STATUS_ID = 1, AUTOPAY = 'T', AUTOPAY_PAYMENT_DATE = '2024-01-31'"});
    EXPECT_EQ(closeissue::PostAutopayPayments(dialog->Run()), 0);
    SetKey("List.Autopay.Autopost", true);
    // Nobody due with a usable rate: nothing posted, no error, result 1.
    Sql({"update TBL_ADDRESS set AUTOPAY_PAYMENT_DATE = '2026-08-01'"});
    EXPECT_EQ(closeissue::PostAutopayPayments(dialog->Run()), 1);
    Commit();
    EXPECT_TRUE(Payments().empty());
}

// ---- renewals and expirations ----

TEST_F(CloseSubscriberStepsTest, RenewalsExpireWithVacationStopRowsAndSpareAutopayAndExtendedStops)
{
    SetKey("List.Renewal.NotifyFrequency", 2);
    SetKey("List.Renewal.UseAutomaticExpiration", true);
    SetKey("List.Renewal.CurrentSubExpireDays", 7);
    dialog->Run().Cache().notifyFrequency = 2;
    dialog->Run().Cache().useAutomaticExpiration = true;
    dialog->Run().Cache().lastProcessRenewalsDate = {EncodeDate(2026, 7, 1), EncodeDate(2026, 7, 1)};
    dialog->Run().Cache().lastProcessNewSubsDate = {EncodeDate(2026, 7, 1), EncodeDate(2026, 7, 1)};
    dialog->Run().Cache().loaded = true;
    Sql({"insert into TBL_MSG (MSG_ID, MSG_TYPE_ID, MSG_NO, MSG) values (1, 1, 1, 'Please renew')",
         "update TBL_ADDRESS set NP_STATUS_ID = 1, NP_PAY_TYPE_ID = 1, NOTICE_TYPE_ID = 1, RENEWAL_DATE = '2026-06-01', "
         "STOP_FLAG = 'F', AUTOPAY = 'F'",
         "update TBL_ADDRESS set AUTOPAY = 'T' where NAME_LAST = 'Baker'",
         "update TBL_ADDRESS set STOP_FLAG = 'T', EXTEND = 'T' where NAME_LAST = 'Cole'",
         "insert into TBL_ADDRESS (NAME_LAST, NP_STATUS_ID, NP_PAY_TYPE_ID, NOTICE_TYPE_ID, RENEWAL_DATE, STOP_FLAG) "
         "values ('Dunn', 1, 4, 1, '2026-06-01', 'T')",  // a stopped sample without an extension
         "insert into TBL_ADDRESS (NAME_LAST, NP_STATUS_ID, NP_PAY_TYPE_ID, NOTICE_TYPE_ID, RENEWAL_DATE) "
         "values ('Eady', 1, 1, 1, '2026-07-05')"});  // after the threshold 07/01
    dialog->cbSSExp->setChecked(true);
    dialog->ed_SSED->setDate(QDate(2026, 6, 30));
    dialog->ReadRunChoices();

    EXPECT_EQ(closeissue::DoRenewals(dialog->Run()), 1);
    EXPECT_EQ(closeissue::ExpirationDates[closeissue::kExpireCurrent], EncodeDate(2026, 7, 1));
    EXPECT_EQ(closeissue::RenewalWindows.renewal.first.start, EncodeDate(2026, 7, 27));
    EXPECT_EQ(dialog->Run().Cache().lastProcessRenewalsDate.value, EncodeDate(2026, 7, 8));
    Commit();
    EXPECT_EQ(Payments(), (std::vector<std::string> {"Eady 46 RN Exp Dt", "Eady 50 New Exp Dt", "Able 37 Renewal Expire",
                                                     "Dunn 37 Sample Expire", "Able 39 Renewal Vac Stop",
                                                     "Dunn 39 Sample Vac Stop"}));
    EXPECT_EQ(Rows("select NAME_LAST || ' ' || NP_STATUS_ID from TBL_ADDRESS order by NAME_LAST"),
              (std::vector<std::string> {"Able 2", "Baker 1", "Cole 1", "Dunn 2", "Eady 1"}));
    EXPECT_EQ(Rows("select SET_DATE from TBL_PAYMENT where PAYMENT_CODE_ID in (46, 50) order by PAYMENT_CODE_ID"),
              (std::vector<std::string> {"07/01/2026", "07/08/2026"}));
    // No report engine in this build: the sets are named and the close goes on.
    EXPECT_TRUE(Logged("\"Expiration List\" (SR_RT 0)"));
    EXPECT_TRUE(Logged("\"Renewal Log\" (SR_RT 7)"));
}

// ---- smart samples and shopper status ----

TEST_F(CloseSubscriberStepsTest, SmartSamplesServeEachDeliveryPointOnceAfterItsActiveSubscriber)
{
    SetKey("List.Newspaper.Sampling.Smart.Enabled", true);
    Sql({"delete from TBL_ADDRESS",
         "insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, CARRT, SAMPLING, LABELED, AUTO_ADDED) "
         "values (1, '12180', 'C001', 'T', 'T', 'T')",
         "insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, CARRT, SAMPLING, LABELED, AUTO_ADDED) "
         "values (2, '12180', '', 'T', 'T', 'T')",
         // Last issue's sample becomes inactive and a previous sample.
         "insert into TBL_ADDRESS (NAME_LAST, ZIP, CARRT, CASS_ID, CASS_STATUS, NP_STATUS_ID, NP_DELIVERED_BY_ID, "
         "NP_PAY_TYPE_ID, SMART_SAMPLE) values ('Old', '12180-1111', 'C009', 9, 5000, 1, 1, 4, 'T')",
         // Point 1: an active subscriber and an inactive neighbour: no sample.
         "insert into TBL_ADDRESS (NAME_LAST, ZIP, CARRT, CASS_ID, CASS_STATUS, NP_STATUS_ID, NP_DELIVERED_BY_ID, "
         "NP_PAY_TYPE_ID) values ('Active', '12180-1111', 'C001', 1, 5000, 1, 1, 1)",
         "insert into TBL_ADDRESS (NAME_LAST, ZIP, CARRT, CASS_ID, CASS_STATUS, NP_STATUS_ID, NP_DELIVERED_BY_ID, "
         "NP_PAY_TYPE_ID) values ('Neighbour', '12180-1111', 'C001', 1, 5000, 2, 1, 1)",
         // Point 2: two inactive addresses, the first is sampled.
         "insert into TBL_ADDRESS (NAME_LAST, ZIP, CARRT, CASS_ID, CASS_STATUS, NP_STATUS_ID, NP_DELIVERED_BY_ID, "
         "NP_PAY_TYPE_ID) values ('First', '12180-2222', 'C001', 2, 2000, 2, 1, 1)",
         "insert into TBL_ADDRESS (NAME_LAST, ZIP, CARRT, CASS_ID, CASS_STATUS, NP_STATUS_ID, NP_DELIVERED_BY_ID, "
         "NP_PAY_TYPE_ID) values ('Second', '12180-2222', 'C001', 2, 2000, 2, 1, 1)",
         // No delivery point: never sampled.
         "insert into TBL_ADDRESS (NAME_LAST, ZIP, CARRT, CASS_STATUS, NP_STATUS_ID, NP_DELIVERED_BY_ID, NP_PAY_TYPE_ID) "
         "values ('Nowhere', '12180-3333', 'C001', 5000, 2, 1, 1)"});

    EXPECT_EQ(closeissue::SetSmartSamples(dialog->Run()), 1);
    Commit();
    EXPECT_EQ(Rows("select NAME_LAST || ' ' || NP_STATUS_ID || ' ' || NP_PAY_TYPE_ID || ' ' || coalesce(SMART_SAMPLE, 'F') || "
                   "' ' || coalesce(PREVIOUS_SMART_SAMPLE, 'F') from TBL_ADDRESS order by ADDRESS_ID"),
              (std::vector<std::string> {"Old 2 4 F T", "Active 1 1 F F", "Neighbour 2 1 F F", "First 1 4 T F",
                                         "Second 2 1 F F", "Nowhere 2 1 F F"}));
    EXPECT_EQ(Rows("select SMART_SAMPLING_ID || ' ' || coalesce(cast(LAST_SAMPLED as varchar(10)), 'never') "
                   "from TBL_SMART_SAMPLING order by 1"),
              (std::vector<std::string> {"1 2026-07-08", "2 never"}));
}

TEST_F(CloseSubscriberStepsTest, ShopperStatusServesADeliveryPointOnceUnlessTheExtraFieldMatches)
{
    dialog->Run().Cache().shopperType = 2;
    SetKey("List.Shopper.Automation", 2);
    SetKey("List.Shopper.ExtraField", std::string("name_last"));
    SetKey("List.Shopper.ExtraValue", std::string("Cole"));
    Sql({"update TBL_ADDRESS set CASS_ID = 7, SHOPPER_STATUS_ID = 1, SHOPPER_DELIVERED_BY_ID = 1, NP_STATUS_ID = 2",
         "update TBL_ADDRESS set SHOPPER_DELIVERED_BY_ID = 3 where NAME_LAST = 'Baker'"});
    // Able is first at point 7, Baker has no shopper delivery, Cole matches the extra field.
    EXPECT_EQ(closeissue::SetShopperStatus(dialog->Run()), 2);

    // Cole without the extra field is the point's second address.
    SetKey("List.Shopper.ExtraField", std::string(""));
    EXPECT_EQ(closeissue::SetShopperStatus(dialog->Run()), 1);
    Commit();
    EXPECT_EQ(Rows("select NAME_LAST || ' ' || SHOPPER_STATUS_ID from TBL_ADDRESS order by NAME_LAST"),
              (std::vector<std::string> {"Able 1", "Baker 2", "Cole 2"}));
}

TEST_F(CloseSubscriberStepsTest, ShopperStatusRefusesAnUnknownExtraFieldAndReadsOtherListsAndCoverage)
{
    dialog->Run().Cache().shopperType = 2;
    SetKey("List.Shopper.Automation", 2);
    SetKey("List.Shopper.ExtraField", std::string("NO_SUCH_COLUMN; drop table TBL_ADDRESS"));
    EXPECT_THROW(closeissue::SetShopperStatus(dialog->Run()), EVxException);
    SetKey("List.Shopper.ExtraField", std::string(""));

    // Another list of the folder has an active subscriber at point 5.
    const std::string other = home / "lists/Other.zcl";
    {
        TPdmList second;
        ASSERT_EQ(sessiontest::NewTestList(second, other), other);
        second.OpenList(other);
        TVxFBTransaction tr(second.dbcList);
        TVxFBQuery q(second.dbcList, tr);
        q.SetSQL("insert into TBL_ADDRESS (NAME_LAST, CASS_ID, NP_STATUS_ID) values ('Elsewhere', 5, 1)");
        q.ExecQuery();
        tr.Commit();
        second.CloseList();
    }
    // The second list's closing let go of the list keys: the close's list is opened again.
    list.ibtList.Rollback();
    list.CloseList();
    list.OpenList(path);
    list.ibtList.StartTransaction();
    SetKey("List.Shopper.DedupeAgainst", std::string(" Other , "));
    SetKey("List.Shopper.LimitedCoverage", true);
    Sql({"insert into TBL_SHOPPER_COVERAGE (SHOPPER_COVERAGE_ID, ZIP5, CARRT) values (1, '12180', 'C001')",
         "insert into TBL_SHOPPER_COVERAGE (SHOPPER_COVERAGE_ID, ZIP5) values (2, '12181')",
         "update TBL_ADDRESS set SHOPPER_DELIVERED_BY_ID = 1, ZIP = '12180-0001', CARRT = 'C001'",
         "update TBL_ADDRESS set CASS_ID = 5 where NAME_LAST = 'Able'",
         "update TBL_ADDRESS set ZIP = '12181', CARRT = 'R777' where NAME_LAST = 'Baker'",
         "update TBL_ADDRESS set CARRT = 'C002' where NAME_LAST = 'Cole'"});
    EXPECT_TRUE(closeissue::IsInShopperCoverage(list, "12181-4444", "H001"));
    EXPECT_FALSE(closeissue::IsInShopperCoverage(list, "", "C001"));
    EXPECT_EQ(closeissue::SetShopperStatus(dialog->Run()), 1);
    Commit();
    EXPECT_EQ(Rows("select NAME_LAST || ' ' || SHOPPER_STATUS_ID from TBL_ADDRESS order by NAME_LAST"),
              (std::vector<std::string> {"Able 2", "Baker 1", "Cole 2"}));
}
