// The undo of closes and the special income check: the keys taken back from
// the close-issue history, the rows cut back to the reset date, and what a
// bad date, a cancel or an error leave behind.
#include "closeissue/tests/CloseIssueFixture.h"
#include "closeissue/tests/ListRows.h"

#include "closeissue/run/CloseAddressSteps.h"
#include "closeissue/run/CloseSubscriberSteps.h"
#include "closeissue/run/CloseUndoRules.h"
#include "closeissue/run/CloseWriteGroups.h"
#include "foundation/text/VxDateTime.h"
#include "platform/ui/MessageBox.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/payments/TPdmAddPayment.h"
#include "subscribers/payments/VxPaymentEntry.h"

#include <QLineEdit>

#include <functional>
#include <map>

using closeissuetest::CloseIssueFixture;
using closeissue::KeysFromHistory;

namespace {

TDateTime D(const char* us) { return StrToDateTimeUS(us); }
using TKeys = std::vector<std::pair<std::string, std::string>>;

std::string Document(const std::string& newspaper, const std::string& income, const std::string& renewals)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CloseIssue>\r\n  <LastNewspaperCloseIssueDate>" + newspaper +
           "</LastNewspaperCloseIssueDate>\r\n  <LastShopperCloseIssueDate></LastShopperCloseIssueDate>\r\n"
           "  <EarnedIncome>\r\n    <LastIncomeDate>" + income + "</LastIncomeDate>\r\n  </EarnedIncome>\r\n"
           "  <Renewals>\r\n    <LastProcessRenewalsDate>" + renewals + "</LastProcessRenewalsDate>\r\n  </Renewals>\r\n"
           "</CloseIssue>\r\n";
}

}  // namespace

TEST(CloseUndoRules, MonthStartsAfterTheResetDate)
{
    EXPECT_EQ(closeissue::MonthStartAfter(D("01/31/2024"), 1), D("02/01/2024"));
    EXPECT_EQ(closeissue::MonthStartAfter(D("01/31/2024"), 2), D("03/01/2024"));
    EXPECT_EQ(closeissue::MonthStartAfter(D("12/15/2024"), 1), D("01/01/2025"));
}

TEST(CloseUndoRules, KeysComeFromTheFirstDocumentsTenCharacterDatesAfter1980)
{
    // The first document of the row counts; ISO content and 1980 are passed over.
    const std::string history = Document("01/12/2024", "01/15/2024", "2024-01-08") + Document("01/19/2024", "", "01/19/2024");
    EXPECT_EQ(KeysFromHistory(history), (TKeys {{"List.LastNPCloseIssueDate", "2024-01-12"},
                                                {"List.Accounting.EarnedIncome.LastIncomeDate", "01-15-2024"}}));
    EXPECT_EQ(KeysFromHistory("<closeissue><LastProcessNewSubsDate>01/01/1980</LastProcessNewSubsDate>"
                              "<LastProcessRenewalsDate>1/5/2024</LastProcessRenewalsDate>"
                              "<LastCalculatedDate>01/05/2024 </LastCalculatedDate></closeissue>"),
              TKeys {});
    // Without the end tag there is nothing to restore.
    EXPECT_EQ(KeysFromHistory("<CloseIssue><LastNewspaperCloseIssueDate>01/12/2024</LastNewspaperCloseIssueDate>"), TKeys {});
}

// A term in months is bought again as months from the expiration the undo
// moves (its whole months and the days a proration added beyond them), each
// term from where the one before left it; a term in days stays.
TEST(CloseUndoRules, TermsInMonthsAreBoughtAgainFromTheExpirationGivenBack)
{
    using closeissue::TLaterTerm;
    const struct {
        const char* name;
        const char* expiration;
        int days;  // taken off by the undo
        std::vector<TLaterTerm> later;
        std::vector<int> bought;
    } cases[] = {
        {"six months from 12/22 bought again from 03/01", "06/22/2027", -69, {{1, 182, true}}, {184}},
        {"a month from 01/31 bought again from 03/31", "02/28/2027", -59, {{1, 28, true}}, {30}},
        {"six months and a prorated three days", "06/25/2027", -69, {{1, 185, true}}, {187}},
        {"a term in days stays", "01/01/2027", -69, {{1, 10, false}}, {10}},
        {"days, then months from where the days left it", "07/01/2027", -69, {{1, 10, false}, {2, 181, true}}, {10, 184}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(closeissue::TermsInMonthsGivenBack(D(c.expiration), c.days, c.later), c.bought) << c.name;
}

namespace {

class CloseUndoTest : public CloseIssueFixture {
protected:
    void SetUp() override
    {
        CloseIssueFixture::SetUp();
        dialog->SkipPrompts = true;
        SetKey("List.LastCloseIssueDate", std::string("2024-01-19"));
        SetKey("List.LastNPCloseIssueDate", std::string("2024-01-19"));
        SetKey("List.Renewal.LastProcessRenewalsDate", std::string("2024-01-19"));
        const std::string able = Rows("select ADDRESS_ID from TBL_ADDRESS where NAME_LAST = 'Able'").at(0);
        Sql({"insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_HISTORY_ID, CLOSE_ISSUE_DATE, HISTORY) values (1, '2024-01-05', '" +
                 Document("12/29/2023", "", "12/29/2023") + "')",
             "insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_HISTORY_ID, CLOSE_ISSUE_DATE, HISTORY) values (2, '2024-01-12', '" +
                 Document("01/05/2024", "", "01/05/2024") + "')",
             "insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_HISTORY_ID, CLOSE_ISSUE_DATE, HISTORY) values (3, '2024-01-19', '" +
                 Document("01/12/2024", "01/15/2024", "01/12/2024") + Document("01/19/2024", "", "01/19/2024") + "')",
             "insert into TBL_AUDIT_STATS (CLOSE_ISSUE_DATE, ZONE_ID, AUDIT_COUNT) values ('2024-01-12', 1, 5)",
             "insert into TBL_AUDIT_STATS (CLOSE_ISSUE_DATE, ZONE_ID, AUDIT_COUNT) values ('2024-01-19', 1, 6)",
             "insert into TBL_MEMO (ADDRESS_ID, MEMO_DATE, RECORD_PART, MEMO_TYPE, LINE1) values (" + able +
                 ", '2024-01-19', 1, 1, 'carrier start')",
             "insert into TBL_MEMO (ADDRESS_ID, MEMO_DATE, RECORD_PART, MEMO_TYPE, LINE1) values (" + able +
                 ", '2024-01-19', 0, 1, 'pay type')",
             "insert into TBL_MEMO (ADDRESS_ID, MEMO_DATE, RECORD_PART, MEMO_TYPE, LINE1) values (" + able +
                 ", '2024-01-19', 1, 2, 'note')",
             // The close of 01/19 ended Able's stop (01/10 to 01/17).
             "update TBL_ADDRESS set START_DATE = null, STOP_DATE = null where ADDRESS_ID = " + able,
             "insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, RESTART_DATE) values (" + able +
                 ", 31, '2024-01-10', '2024-01-17')",
             "insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, INCOME_DATE) values (" + able +
                 ", 2, '2024-01-18', '2024-03-01')",
             "insert into TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, EARNED, UNEARNED, NOTES) values (" + able +
                 ", '2024-02-01', 4, 7, 'x')",
             "insert into TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, EARNED, UNEARNED) values (" + able +
                 ", '2024-03-01', 4, 7)"});
    }

    void Undo(const std::string& text)
    {
        dialog->ed_rcid->setText(QString::fromStdString(text));
        dialog->UndoCloseIssue();
    }
};

}  // namespace

TEST_F(CloseUndoTest, UndoCutsTheListBackToTheResetDateAndTakesTheKeysFromTheNextClose)
{
    Undo("01/12/2024");
    EXPECT_EQ(dialog->RunState(), 1);
    EXPECT_EQ(Rows("select CLOSE_ISSUE_DATE from TBL_CLOSE_ISSUE_HISTORY order by 1"),
              (std::vector<std::string> {"01/05/2024", "01/12/2024"}));
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2024-01-12");
    EXPECT_EQ(Key("List.LastNPCloseIssueDate"), "2024-01-12");
    EXPECT_EQ(Key("List.Renewal.LastProcessRenewalsDate"), "2024-01-12");
    EXPECT_EQ(Key("List.Accounting.EarnedIncome.LastIncomeDate"), "01-15-2024");
    EXPECT_EQ(Rows("select CLOSE_ISSUE_DATE from TBL_AUDIT_STATS"), std::vector<std::string> {"01/12/2024"});
    EXPECT_EQ(Rows("select LINE1 from TBL_MEMO order by LINE1"), (std::vector<std::string> {"note", "pay type"}));
    // The restart payment gave Able's stop back and went.
    EXPECT_EQ(Rows("select START_DATE || ' ' || STOP_DATE from TBL_ADDRESS where NAME_LAST = 'Able'"),
              std::vector<std::string> {"2024-01-17 2024-01-10"});
    EXPECT_EQ(Rows("select PAYMENT_CODE_ID || ' ' || INCOME_DATE from TBL_PAYMENT"), std::vector<std::string> {"2 2024-02-01"});
    // March goes, February is reset but keeps its unearned amount.
    EXPECT_EQ(Rows("select TRANSACTION_DATE || ' ' || EARNED || ' ' || UNEARNED || ' [' || NOTES || ']' "
                   "from TBL_INCOME_TRANSACTION"),
              std::vector<std::string> {"2024-02-01 0.0000 7.0000 []"});
}

// The undo goes back only to the day of a close: a date between two
// closes, after the last or before the first is refused in words, and
// nothing of the list changes.
TEST_F(CloseUndoTest, ADateOnWhichNoCloseWasMadeIsRefusedAndNothingChanges)
{
    const struct {
        const char* date;
        const char* nearest;
    } kDates[] = {
        {"01/15/2024", "the closes nearest to 01/15/2024 were made on 01/12/2024 and 01/19/2024."},
        {"12/31/2024", "the last close was made on 01/19/2024."},
        {"01/01/2024", "the first close the list's history holds was made on 01/05/2024."},
    };
    dialog->SkipPrompts = false;
    const closeissuetest::TListRows before = closeissuetest::ListRows(path, {});
    for (const auto& d : kDates) {
        SCOPED_TRACE(d.date);
        const std::size_t shown = boxes.Shown().size();
        Undo(d.date);
        ASSERT_EQ(boxes.Shown().size(), shown + 1);
        EXPECT_EQ(boxes.Shown().back().text, std::string("No issue was closed on ") + d.date +
                                                 ", so Undo Close Issue did not run: nothing was changed.\r\n\nUndo Close "
                                                 "Issue sets the list back to the day of a close: " + d.nearest);
        EXPECT_EQ(dialog->RunState(), 0);
        EXPECT_EQ(closeissuetest::RowDifferences(closeissuetest::ListRows(path, {}), before), "");
    }
}

// A subscriber another user holds past the row lock wait stops the undo
// before it changes anything, in words that name the subscriber; once the
// other user is done the undo goes through.
TEST_F(CloseUndoTest, ASubscriberAnotherUserHoldsIsWaitedForThenNamed)
{
    const std::string able = Rows("select ADDRESS_ID from TBL_ADDRESS where NAME_LAST = 'Able'").at(0);
    dialog->SkipPrompts = false;
    {
        const closeissuetest::THeldSubscriber held(path, DefaultDatabaseLogin(), able);
        const closeissuetest::TListRows before = closeissuetest::ListRows(path, {});
        Undo("01/12/2024");
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().text, "Subscriber " + able + " is being changed by another user; Undo Close Issue "
                                             "did not run: nothing was changed. Try again when that user is done.");
        EXPECT_EQ(dialog->RunState(), 0);
        EXPECT_EQ(closeissuetest::RowDifferences(closeissuetest::ListRows(path, {}), before), "");
    }
    Undo("01/12/2024");
    EXPECT_EQ(dialog->RunState(), 1);
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2024-01-12");
}

TEST_F(CloseUndoTest, AnUnreadableDateChangesNothing)
{
    dialog->SkipPrompts = false;
    Undo("mm/dd/yyyy");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Invalid date to reset the close issue date to.\r\n\nTask cancelled.");
    EXPECT_EQ(dialog->RunState(), 0);
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2024-01-19");
    EXPECT_EQ(Rows("select count(*) from TBL_CLOSE_ISSUE_HISTORY"), std::vector<std::string> {"3"});
}

TEST_F(CloseUndoTest, AFailingStepRollsTheWholeUndoBack)
{
    // The last table the undo cuts refuses the delete: the earlier steps' deletes are not kept.
    Sql({"create exception UNDO_REFUSED 'refused'",
         "create trigger TEST_REFUSE for TBL_FORM_3526_STATS before delete as begin exception UNDO_REFUSED; end",
         "insert into TBL_FORM_3526_STATS (CLOSE_ISSUE_DATE, AUDIT_COUNT) values ('2024-01-19', 1)"});
    Undo("01/12/2024");
    EXPECT_EQ(dialog->RunState(), 2);
    EXPECT_TRUE(Logged("Undo Close Issue failed"));
    EXPECT_EQ(Rows("select count(*) from TBL_AUDIT_STATS"), std::vector<std::string> {"2"});
    EXPECT_EQ(Rows("select count(*) from TBL_CLOSE_ISSUE_HISTORY"), std::vector<std::string> {"3"});
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2024-01-19");
}

TEST_F(CloseUndoTest, SpecialFixReportsMismatchesAndChangesNothing)
{
    Sql({"insert into TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNEDNM) values (1, '2013-10-01', 5)",
         "insert into TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED) values (1, '2013-11-01', 5)",
         "insert into TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNEDNM) values (2, '2013-10-01', 3)",
         "insert into TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED) values (2, '2013-11-01', 4)",
         "insert into TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNEDNM) values (3, '2013-10-01', 0)",
         "insert into TBL_INCOME_TRANSACTION (ADDRESS_ID, TRANSACTION_DATE, UNEARNED) values (4, '2013-11-01', 9)"});
    dialog->actSpecialFixExecute();
    EXPECT_TRUE(Logged("Address Id: 2 unm <> u"));
    EXPECT_FALSE(Logged("Address Id: 3"));
    // The October rows ran out first: November's address 4 is not compared.
    EXPECT_FALSE(Logged("Address Id: 4"));
}

TEST_F(CloseUndoTest, UndoGivesTheSubscribersTheLastCloseValuesOfTheFirstUndoneCloseAndDropsItsSnapshots)
{
    const std::string able = Rows("select ADDRESS_ID from TBL_ADDRESS where NAME_LAST = 'Able'").at(0);
    auto snapshot = [&](const char* date, const char* addr, int status, int payType) {
        return "insert into TBL_LCI_ADDRESS (ADDRESS_ID, CLOSE_ISSUE_DATE, LCI_NP_ADDR1, LCI_NP_STATUS_ID, LCI_NP_PAY_TYPE) "
               "values (" + able + ", '" + date + "', '" + addr + "', " + std::to_string(status) + ", " +
               std::to_string(payType) + ")";
    };
    // The close of 01/12 (kept), the close of 01/19 and its re-close (both undone).
    Sql({snapshot("2024-01-12", "1 Elm", 1, 1), snapshot("2024-01-19", "2 Oak", 1, 2), snapshot("2024-01-19", "3 Ash", 2, 2),
         "update TBL_ADDRESS set LCI_NP_ADDR1 = '4 Fir', LCI_NP_STATUS_ID = 2, LCI_NP_PAY_TYPE_ID = 1 where ADDRESS_ID = " + able});
    Undo("01/12/2024");
    EXPECT_EQ(dialog->RunState(), 1);
    EXPECT_EQ(Rows("select LCI_NP_ADDR1 || ' ' || LCI_NP_STATUS_ID || ' ' || LCI_NP_PAY_TYPE_ID from TBL_ADDRESS "
                   "where ADDRESS_ID = " + able),
              std::vector<std::string> {"2 Oak 1 2"});
    EXPECT_EQ(Rows("select CLOSE_ISSUE_DATE from TBL_LCI_ADDRESS"), std::vector<std::string> {"01/12/2024"});
    // A subscriber without an undone snapshot keeps its values.
    EXPECT_EQ(Rows("select count(*) from TBL_ADDRESS where LCI_NP_ADDR1 is not null"), std::vector<std::string> {"1"});
}

// The undone close's own payments go: its Autopay payment ("@@" at the
// Autopay date its snapshot kept) and its expiration records (no amount, no
// initials, at its issue date). The payments a user entered, and those of
// the close kept, stay.
TEST_F(CloseUndoTest, UndoTakesBackThePaymentsTheUndoneCloseFiledAndNoOther)
{
    const std::string able = Rows("select ADDRESS_ID from TBL_ADDRESS where NAME_LAST = 'Able'").at(0);
    auto payment = [&](const std::string& code, const char* date, const char* amount, const char* initials, const char* what) {
        return "insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INITIALS, DESCRIPTION) "
               "values (" + able + ", " + code + ", '" + date + "', " + amount + ", " + initials + ", '" + what + "')";
    };
    Sql({"delete from TBL_PAYMENT",
         // The close of 01/19 kept Able's Autopay date (01/15) and stop in its snapshot.
         "insert into TBL_LCI_ADDRESS (ADDRESS_ID, CLOSE_ISSUE_DATE, LCI_SUBSCRIBER_KEPT, LCI_AUTOPAY_PAYMENT_DATE, "
         "LCI_START_DATE, LCI_STOP_DATE) values (" + able + ", '2024-01-19', 'T', '2024-01-15', '2024-01-25', '2024-01-16')",
         // It kept no shopper status nor previous sample: those stay.
         "update TBL_ADDRESS set AUTOPAY_PAYMENT_DATE = '2024-02-15', START_DATE = null, STOP_DATE = null, "
         "SHOPPER_STATUS_ID = 2, PREVIOUS_SMART_SAMPLE = 'T' where ADDRESS_ID = " + able,
         payment("5", "2024-01-15", "12", "'@@'", "undone autopay"),
         payment("5", "2023-12-15", "12", "'@@'", "kept autopay"),
         payment("46", "2024-01-19", "null", "null", "undone threshold"),
         payment("50", "2024-01-19", "null", "null", "undone threshold"),
         payment("37", "2024-01-19", "null", "null", "undone expiration"),
         payment("39", "2024-01-19", "null", "null", "undone vac stop"),
         payment("46", "2024-01-12", "null", "null", "kept threshold"),
         payment("37", "2024-01-12", "null", "null", "kept expiration"),
         payment("37", "2024-01-19", "0", "'JS'", "entered restart"),
         payment("37", "2024-01-19", "0", "null", "entered no initials"),
         payment("2", "2024-01-19", "null", "null", "entered no amount")});
    Undo("01/12/2024");
    EXPECT_EQ(dialog->RunState(), 1);
    EXPECT_EQ(Rows("select DESCRIPTION from TBL_PAYMENT order by DESCRIPTION"),
              (std::vector<std::string> {"entered no amount", "entered no initials", "entered restart", "kept autopay",
                                         "kept expiration", "kept threshold"}));
    EXPECT_EQ(Rows("select AUTOPAY_PAYMENT_DATE || ' ' || START_DATE || ' ' || STOP_DATE || ' ' || SHOPPER_STATUS_ID || "
                   "' ' || PREVIOUS_SMART_SAMPLE from TBL_ADDRESS where ADDRESS_ID = " + able),
              std::vector<std::string> {"2024-01-15 2024-01-25 2024-01-16 2 T"});
}

// A snapshot taken before the list kept the subscribers' own columns gives
// back the last-close values only: its empty columns wipe nothing.
TEST_F(CloseUndoTest, AnOlderSnapshotLeavesTheSubscribersOwnColumns)
{
    const std::string able = Rows("select ADDRESS_ID from TBL_ADDRESS where NAME_LAST = 'Able'").at(0);
    Sql({"insert into TBL_LCI_ADDRESS (ADDRESS_ID, CLOSE_ISSUE_DATE, LCI_NP_ADDR1) values (" + able + ", '2024-01-19', '2 Oak')",
         "update TBL_ADDRESS set ADDR1 = '9 Pine', RENEWAL_DATE = '2024-06-30' where ADDRESS_ID = " + able});
    Undo("01/12/2024");
    EXPECT_EQ(dialog->RunState(), 1);
    EXPECT_EQ(Rows("select LCI_NP_ADDR1 || ' ' || ADDR1 || ' ' || RENEWAL_DATE from TBL_ADDRESS where ADDRESS_ID = " + able),
              std::vector<std::string> {"2 Oak 9 Pine 2024-06-30"});
}

// Every statistics table keeps the rows of the reset date itself: only the
// closes after it are cut.
TEST_F(CloseUndoTest, TheStatisticsOfTheResetDateStayAndThoseAfterItGo)
{
    const struct {
        const char* table;
        const char* date;
    } kTables[] = {{"TBL_RACK_STATS", "CLOSE_ISSUE_DATE"},          {"TBL_AGENT_STATS", "CLOSE_ISSUE_DATE"},
                   {"TBL_DELIVERY_ROUTE_STATS", "CLOSE_ISSUE_DATE"}, {"TBL_CONTRACTOR_STATS", "CLOSE_DATE"},
                   {"TBL_AUDIT_STATS", "CLOSE_ISSUE_DATE"},          {"TBL_FORM_3526_STATS", "CLOSE_ISSUE_DATE"}};
    for (const auto& t : kTables)
        Sql({std::string("delete from ") + t.table,
             std::string("insert into ") + t.table + " (" + t.date + ") values ('2024-01-05')",
             std::string("insert into ") + t.table + " (" + t.date + ") values ('2024-01-12')",
             std::string("insert into ") + t.table + " (" + t.date + ") values ('2024-01-19')"});
    Undo("01/12/2024");
    EXPECT_EQ(dialog->RunState(), 1);
    for (const auto& t : kTables)
        EXPECT_EQ(Rows(std::string("select ") + t.date + " from " + t.table + " order by 1"),
                  (std::vector<std::string> {"01/05/2024", "01/12/2024"}))
            << t.table;
}

namespace {

// A route's last sampling date as the first close document after the reset
// date kept it, in a history text of its own.
std::string DocumentWithRoutes(const std::string& routes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CloseIssue>\r\n"
           "  <LastNewspaperCloseIssueDate>01/12/2024</LastNewspaperCloseIssueDate>\r\n"
           "  <LastSampled>\r\n" + routes + "  </LastSampled>\r\n</CloseIssue>\r\n";
}

}  // namespace

TEST(CloseUndoRules, TheRoutesLastSamplingDatesComeFromTheFirstDocument)
{
    const std::string history = DocumentWithRoutes("    <Route ID=\"1\" Date=\"01/05/2024\"/>\r\n"
                                                   "    <Route ID=\"2\" Date=\"\"/>\r\n") +
                                DocumentWithRoutes("    <Route ID=\"1\" Date=\"01/19/2024\"/>\r\n");
    const auto routes = closeissue::LastSampledFromHistory(history);
    ASSERT_TRUE(routes);
    EXPECT_EQ(*routes, (std::map<int, TDateTime> {{1, D("01/05/2024")}, {2, 0}}));
    // A document of a close that kept no routes gives none; one that had none, an empty list.
    EXPECT_FALSE(closeissue::LastSampledFromHistory(Document("01/12/2024", "", "01/12/2024")));
    EXPECT_EQ(closeissue::LastSampledFromHistory(DocumentWithRoutes("")), (std::map<int, TDateTime> {}));
}

// The routes the undone closes sampled get the dates the first of them
// found; a route added since was not sampled then; an earlier date stays.
TEST_F(CloseUndoTest, UndoGivesTheRoutesTheLastSamplingDatesTheFirstUndoneCloseFound)
{
    Sql({"update TBL_CLOSE_ISSUE_HISTORY set HISTORY = '" +
             DocumentWithRoutes("<Route ID=\"1\" Date=\"01/05/2024\"/><Route ID=\"2\" Date=\"01/12/2024\"/>"
                                "<Route ID=\"4\" Date=\"\"/>") +
             "' where CLOSE_ISSUE_DATE = '2024-01-19'",
         "insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, CARRT, LAST_SAMPLED) values (1, 'C001', '2024-01-19')",
         "insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, CARRT, LAST_SAMPLED) values (2, 'C002', '2024-01-12')",
         "insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, CARRT, LAST_SAMPLED) values (3, 'C003', '2024-01-19')",
         "insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, CARRT, LAST_SAMPLED) values (4, 'C004', '2024-01-19')"});
    Undo("01/12/2024");
    EXPECT_EQ(dialog->RunState(), 1);
    EXPECT_EQ(Rows("select SMART_SAMPLING_ID || ' ' || coalesce(LAST_SAMPLED, 'never') from TBL_SMART_SAMPLING order by 1"),
              (std::vector<std::string> {"1 2024-01-05", "2 2024-01-12", "3 never", "4 never"}));
}

TEST_F(CloseUndoTest, ACloseThatKeptNoRoutesLeavesTheirDatesAndSaysSo)
{
    Sql({"insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, CARRT, LAST_SAMPLED) values (1, 'C001', '2024-01-19')"});
    Undo("01/12/2024");
    EXPECT_EQ(dialog->RunState(), 1);
    EXPECT_EQ(Rows("select LAST_SAMPLED from TBL_SMART_SAMPLING"), std::vector<std::string> {"01/19/2024"});
    EXPECT_TRUE(Logged("The routes' last sampling dates after 01/12/2024 stay: the close of 01/19/2024 kept none."));
}

namespace {

// Closes of the three-subscriber list whose own steps are doubles: what a
// close changes on its subscribers is given to it as statements it runs in
// its transaction; the snapshot and what it keeps of its writes are the
// close's own. The work of other users between closes is committed apart.
class UndoOfClosesKeepsLaterWork : public CloseIssueFixture {
protected:
    void SetUp() override
    {
        CloseIssueFixture::SetUp();
        Sql({"update TBL_ADDRESS set RENEWAL_DATE = '2026-07-23', NP_STATUS_ID = 1, PHONE = '5551111', ADDR1 = '1 Elm'",
             // The close of 07/01, the list's last.
             "insert into TBL_CLOSE_ISSUE_HISTORY (CLOSE_ISSUE_DATE, HISTORY) values ('2026-07-01', '<CloseIssue/>')"});
    }

    // Closes the next issue; `writes` are its changes of the subscribers.
    void Close(const std::vector<std::string>& writes)
    {
        CloseWith([&writes](TCloseRunSteps& steps) {
            steps.CloseAddresses = [writes, addresses = steps.CloseAddresses](TCloseRun& run) {
                TVxFBQuery q(run.List->dbcList, run.List->ibtList);
                for (const std::string& sql : writes) {
                    q.SetSQL(sql);
                    q.ExecQuery();
                    q.Close();
                }
                return addresses(run);
            };
        });
    }

    // Closes the next issue with the doubles' steps but those `own` sets.
    void CloseWith(const std::function<void(TCloseRunSteps&)>& own)
    {
        FillSteps(0);
        own(CloseRunSteps());
        // Each run asks its questions again unless told not to.
        dialog->SkipPrompts = true;
        dialog->RunCloseIssue();
        ASSERT_TRUE(dialog->IssueClosed()) << ::testing::PrintToString(log);
    }

    void Undo(const std::string& date)
    {
        dialog->SkipPrompts = true;
        dialog->ed_rcid->setText(QString::fromStdString(date));
        dialog->UndoCloseIssue();
        ASSERT_EQ(dialog->RunState(), 1) << ::testing::PrintToString(log);
    }

    // One column of each subscriber, in name order.
    std::vector<std::string> Column(const std::string& column)
    {
        return Rows("select coalesce(cast(" + column + " as varchar(40)), '<null>') from TBL_ADDRESS order by NAME_LAST");
    }
    std::string Id(const char* name) { return Rows(std::string("select ADDRESS_ID from TBL_ADDRESS where NAME_LAST = '") + name + "'").at(0); }
    std::vector<std::string> Kept() const { return Said("changed after the close: kept"); }
    std::vector<std::string> Said(const std::string& part) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : log)
            if (line.find(part) != std::string::npos) lines.push_back(line);
        return lines;
    }
};

}  // namespace

TEST_F(UndoOfClosesKeepsLaterWork, TheCloseKeepsWhatItWroteOnTheSubscribersItChanged)
{
    Close({"update TBL_ADDRESS set RENEWAL_DATE = '2026-08-23' where NAME_LAST = 'Able'"});
    EXPECT_EQ(Rows("select coalesce(l.LCI_WRITTEN_KEPT, '-') || ' ' || coalesce(l.LCW_SUB_RENEWAL_DATE, '-') || ' ' || "
                   "coalesce(l.LCI_SUB_RENEWAL_DATE, '-') from TBL_LCI_ADDRESS l join TBL_ADDRESS a on a.ADDRESS_ID = "
                   "l.ADDRESS_ID order by a.NAME_LAST"),
              (std::vector<std::string> {"T 2026-08-23 2026-07-23", "F - 2026-07-23", "F - 2026-07-23"}));
}

// Later work after the close: a payment on a column the close also
// changed, address and phone edits, a status change on a subscriber the
// close changed elsewhere, a subscriber the close did not change at all.
TEST_F(UndoOfClosesKeepsLaterWork, TheUndoTakesBackOnlyWhatStillStandsAsTheCloseLeftIt)
{
    Close({"update TBL_ADDRESS set RENEWAL_DATE = '2026-08-23', NP_STATUS_ID = 2 where NAME_LAST = 'Able'",
           "update TBL_ADDRESS set RENEWAL_DATE = '2026-08-23' where NAME_LAST = 'Baker'"});
    Sql({"update TBL_ADDRESS set ADDR1 = '9 Oak', PHONE = '5559999' where NAME_LAST = 'Able'",
         "update TBL_ADDRESS set RENEWAL_DATE = '2027-01-23' where NAME_LAST = 'Baker'",
         "update TBL_ADDRESS set PHONE = '5552222', NP_STATUS_ID = 3 where NAME_LAST = 'Cole'"});
    Undo("07/01/2026");
    EXPECT_EQ(Column("RENEWAL_DATE"), (std::vector<std::string> {"2026-07-23", "2027-01-23", "2026-07-23"}));
    EXPECT_EQ(Column("NP_STATUS_ID"), (std::vector<std::string> {"1", "1", "3"}));
    EXPECT_EQ(Column("ADDR1"), (std::vector<std::string> {"9 Oak", "1 Elm", "1 Elm"}));
    EXPECT_EQ(Column("PHONE"), (std::vector<std::string> {"5559999", "5551111", "5552222"}));
    EXPECT_EQ(Kept(), std::vector<std::string> {"dgCloseIssue: Close of 07/08/2026: subscriber #" + Id("Baker") +
                                                " RENEWAL_DATE changed after the close: kept"});
    EXPECT_TRUE(Rows("select LCI_ADDRESS_ID from TBL_LCI_ADDRESS where CLOSE_ISSUE_DATE > '2026-07-01'").empty());
}

// A stop the close ended comes back; a stop entered after the close stays.
TEST_F(UndoOfClosesKeepsLaterWork, AStopEnteredAfterTheCloseStays)
{
    Sql({"update TBL_ADDRESS set STOP_DATE = '2026-07-01', START_DATE = '2026-07-06' where NAME_LAST in ('Able', 'Baker')"});
    // The close ends both stops and files their restart payments.
    std::vector<std::string> ends = {"update TBL_ADDRESS set STOP_DATE = null, START_DATE = null where NAME_LAST in ('Able', 'Baker')"};
    for (const char* name : {"Able", "Baker"})
        ends.push_back("insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, RESTART_DATE, INITIALS) values (" +
                       Id(name) + ", 31, '2026-07-01', '2026-07-06', '@@')");
    Close(ends);
    Sql({"update TBL_ADDRESS set STOP_DATE = '2026-07-20', START_DATE = '2026-08-03' where NAME_LAST = 'Baker'"});
    Undo("07/01/2026");
    EXPECT_EQ(Column("STOP_DATE || ' ' || START_DATE"),
              (std::vector<std::string> {"2026-07-01 2026-07-06", "2026-07-20 2026-08-03", "<null>"}));
    EXPECT_EQ(Kept(), (std::vector<std::string> {
                          "dgCloseIssue: Close of 07/08/2026: subscriber #" + Id("Baker") + " START_DATE changed after the close: kept",
                          "dgCloseIssue: Close of 07/08/2026: subscriber #" + Id("Baker") + " STOP_DATE changed after the close: kept"}));
    // The stop that stays ended keeps the record of its ending.
    EXPECT_EQ(Rows("select ADDRESS_ID from TBL_PAYMENT where PAYMENT_CODE_ID = 31"), std::vector<std::string> {Id("Baker")});
}

namespace {

// The close's own address close ends Able's extended stop (06/24 to
// 07/06): 12 days on the expiration and a restart payment; then later
// work, the undo and the close of the same issue again.
struct TEndedStopCase {
    const char* name;
    std::vector<std::string> later;
    std::string afterUndo;  // Able as UndoOfAnEndedStop::Able gives it
    std::vector<std::string> logged;
};

const std::string kAble = " where NAME_LAST = 'Able'";
const TEndedStopCase kEndedStopCases[] = {
    // The undo gives the stop back with its days off; the close gives them again, once.
    {"APaymentAfterTheClose",
     {"update TBL_ADDRESS set RENEWAL_DATE = RENEWAL_DATE + 61" + kAble,
      "insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INITIALS, PAYMENT_TERM) "
      "select ADDRESS_ID, 2, '2026-07-09', 9.50, 'AB', 61 from TBL_ADDRESS" + kAble},
     "2026-09-22 2026-06-24 2026-07-06 T T restarts 0 memos -",
     {"RENEWAL_DATE changed after the close: kept, less the 12 days of the stop it ended"}},
    // A new stop keeps the ended one ended, with its days, its restart payment and its carrier memo.
    {"AStopEnteredAfterTheClose",
     {"update TBL_ADDRESS set STOP_DATE = '2026-07-20', START_DATE = '2026-08-03', EXTEND = 'T'" + kAble},
     "2026-08-04 2026-07-20 2026-08-03 T F restarts 1 memos 1 RESTART this customer 2026-07-08",
     {"START_DATE changed after the close: kept", "STOP_DATE changed after the close: kept",
      "cannot be given back the stop the close ended whole (START_DATE, STOP_DATE changed after the close): it stays "
      "ended, with its restart payment, its carrier memo and the 12 days it added to the expiration"}},
};

void PrintTo(const TEndedStopCase& c, std::ostream* out) { *out << c.name; }

class UndoOfAnEndedStop : public UndoOfClosesKeepsLaterWork, public ::testing::WithParamInterface<TEndedStopCase> {
protected:
    // Able's expiration, stop, extension and last-close stop flag, and its restart payments.
    std::string Able()
    {
        return Rows("select RENEWAL_DATE || ' ' || coalesce(STOP_DATE, '-') || ' ' || coalesce(START_DATE, '-') || ' ' || "
                    "coalesce(EXTEND, '-') || ' ' || coalesce(LCI_NP_STOP_FLAG, '-') || ' restarts ' || (select count(*) "
                    "from TBL_PAYMENT p where p.ADDRESS_ID = a.ADDRESS_ID and p.PAYMENT_CODE_ID = 31) || ' memos ' || "
                    "coalesce((select list(m.RECORD_PART || ' ' || m.LINE1 || ' ' || m.MEMO_DATE, ', ') from TBL_MEMO m "
                    "where m.ADDRESS_ID = a.ADDRESS_ID and m.MEMO_TYPE = 1), '-') from TBL_ADDRESS a" + kAble).at(0);
    }
    void CloseTheAddresses()
    {
        CloseWith([](TCloseRunSteps& steps) { steps.CloseAddresses = closeissue::CloseAddresses; });
    }
};

}  // namespace

// The days of an ended extended stop are given once: the undo and a second
// close of the issue leave Able as the one close and the later work did.
TEST_P(UndoOfAnEndedStop, GivesItsDaysOnce)
{
    const TEndedStopCase& c = GetParam();
    // A carrier's subscriber: the stop's end is the carrier's restart memo.
    Sql({"update TBL_ADDRESS set STOP_DATE = '2026-06-24', START_DATE = '2026-07-06', EXTEND = 'T', STOP_FLAG = 'T', "
         "LCI_NP_STOP_FLAG = 'T', NP_DELIVERED_BY_ID = 2, LCI_NP_DELIVERED_BY_ID = 2, LCI_NP_STATUS_ID = 1, "
         "LCI_NP_ADDR1 = '1 Elm'" + kAble});
    ASSERT_NO_FATAL_FAILURE(CloseTheAddresses());
    ASSERT_EQ(Able().substr(0, 10), "2026-08-04");
    Sql(c.later);
    const std::string once = Able();
    Undo("07/01/2026");
    EXPECT_EQ(Able(), c.afterUndo);
    std::vector<std::string> logged;
    for (const std::string& line : c.logged) logged.push_back("dgCloseIssue: Close of 07/08/2026: subscriber #" + Id("Able") + " " + line);
    EXPECT_EQ(Said(": subscriber #"), logged);
    ASSERT_NO_FATAL_FAILURE(CloseTheAddresses());
    EXPECT_EQ(Able(), once);
}

INSTANTIATE_TEST_SUITE_P(LaterWork, UndoOfAnEndedStop, ::testing::ValuesIn(kEndedStopCases),
                         [](const ::testing::TestParamInfo<TEndedStopCase>& info) { return std::string(info.param.name); });

// The close posts Able's Autopay payment and the office refunds it: the
// refund depends on the payment, so the undo keeps both, with the term, the
// Autopay date and the expiration as they stand, and names the payment in
// its log; no refund is left against no payment.
TEST_F(UndoOfClosesKeepsLaterWork, ARefundOfTheClosesAutopayPaymentKeepsThePaymentWithTheRefund)
{
    struct TWorkingDate {
        TWorkingDate() { SetWorkingDate(true, StrToDateTimeUS("07/08/2026")); }
        ~TWorkingDate() { SetWorkingDate(false, 0); }
    } today;
    SetKey("List.Autopay.Autopost", true);
    Sql({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check')",
         "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_LENGTH_1, TERM_RATE_1) values (1, 'Monthly', 1, 1, 4.75)",
         "update TBL_ADDRESS set NP_PAY_TYPE_ID = 1, NOTICE_TYPE_ID = 1, FIRM_COUNT = 1, RATE_ID = 1, AUTOPAY = 'T', "
         "AUTOPAY_PAYMENT_CODE_ID = 2, AUTOPAY_FREQUENCY_ID = 1, INITIAL_START_DATE = '2025-07-05', "
         "AUTOPAY_PAYMENT_DATE = '2026-07-05' where NAME_LAST = 'Able'"});
    ASSERT_NO_FATAL_FAILURE(CloseWith([](TCloseRunSteps& steps) { steps.PostAutopayPayments = closeissue::PostAutopayPayments; }));
    const std::string able = Id("Able");
    const std::string money = "select RENEWAL_DATE || ' ' || AUTOPAY_PAYMENT_DATE || ' ' || NP_STATUS_ID || ' | ' || "
                              "coalesce((select list(p.PAYMENT_CODE_ID || ' ' || p.AMOUNT || ' ' || p.PAYMENT_TERM, ', ') from "
                              "(select * from TBL_PAYMENT where ADDRESS_ID = a.ADDRESS_ID and coalesce(DELETED, 'F') = 'F' "
                              "order by PAYMENT_ID) p), '') from TBL_ADDRESS a where a.ADDRESS_ID = " + able;
    ASSERT_EQ(Rows("select count(*) from TBL_PAYMENT where INITIALS = '@@' and ADDRESS_ID = " + able),
              std::vector<std::string> {"1"});
    {
        // The office refunds the payment as the payment dialog posts a refund.
        TPdmUEIncm income(list);
        TPdmAddPayment payments(&list);
        TPaymentEntry refund(payments);
        refund.TransactionType = TTransactionTypes::RefundTransaction;
        refund.SetupTransaction(std::stoi(able), Currency::FromString("4.75"));
        ASSERT_TRUE(refund.FinalizePayment());
        refund.Store();
        payments.Transaction().Commit();
    }
    const std::vector<std::string> refunded = Rows(money);
    ASSERT_EQ(Rows("select count(*) from TBL_PAYMENT where PAYMENT_CODE_ID = 35 and ADDRESS_ID = " + able),
              std::vector<std::string> {"1"});
    Undo("07/01/2026");
    EXPECT_EQ(Rows(money), refunded);
    EXPECT_EQ(Said("cannot be given back"), std::vector<std::string> {
                                           "dgCloseIssue: Close of 07/08/2026: subscriber #" + able + " cannot be given back "
                                           "the Autopay payment whole (a refund was posted after it): the payment, its term "
                                           "and the Autopay date stay as they stand"});
}

// Two closes with work between them: each close's own changes go, the last
// close's first, whether the undo takes them in turn or both at once; the
// work between them stands, being later than the first.
class UndoOfTwoCloses : public UndoOfClosesKeepsLaterWork, public ::testing::WithParamInterface<bool> {};

TEST_P(UndoOfTwoCloses, GivesBackEachClosesOwnChangesAndKeepsTheWorkBetween)
{
    const bool inTurn = GetParam();
    Close({"update TBL_ADDRESS set RENEWAL_DATE = '2026-08-23' where NAME_LAST = 'Able'"});
    Sql({"update TBL_ADDRESS set PHONE = '5550001' where NAME_LAST = 'Able'",
         "update TBL_ADDRESS set RENEWAL_DATE = '2026-12-23' where NAME_LAST = 'Cole'"});
    Close({"update TBL_ADDRESS set NP_STATUS_ID = 2, RENEWAL_DATE = '2026-09-23' where NAME_LAST = 'Able'",
           "update TBL_ADDRESS set RENEWAL_DATE = '2026-09-23' where NAME_LAST = 'Baker'",
           "update TBL_ADDRESS set RENEWAL_DATE = '2027-01-23' where NAME_LAST = 'Cole'"});
    Sql({"update TBL_ADDRESS set NP_STATUS_ID = 3 where NAME_LAST = 'Baker'"});
    if (inTurn) {
        Undo("07/08/2026");
        EXPECT_EQ(Column("RENEWAL_DATE"), (std::vector<std::string> {"2026-08-23", "2026-07-23", "2026-12-23"}));
        EXPECT_EQ(Column("NP_STATUS_ID"), (std::vector<std::string> {"1", "3", "1"}));
    }
    Undo("07/01/2026");
    EXPECT_EQ(Column("RENEWAL_DATE"), (std::vector<std::string> {"2026-07-23", "2026-07-23", "2026-12-23"}));
    EXPECT_EQ(Column("NP_STATUS_ID"), (std::vector<std::string> {"1", "3", "1"}));
    EXPECT_EQ(Column("PHONE"), (std::vector<std::string> {"5550001", "5551111", "5551111"}));
    EXPECT_TRUE(Kept().empty()) << ::testing::PrintToString(Kept());
}

INSTANTIATE_TEST_SUITE_P(InTurnOrAtOnce, UndoOfTwoCloses, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "InTurn" : "AtOnce"; });

namespace {

// What a close writes on Able as one act, later work on it, and what the
// undo leaves: Able's columns, Able's payments and the log's lines of it.
struct TGroupCase {
    const char* name;
    std::vector<std::string> before, close, later;
    std::vector<std::pair<std::string, std::string>> columns;  // column -> value after the undo
    std::vector<std::string> payments;                         // "initials term deleted", by term
    std::vector<std::string> logged;                           // after "subscriber #<Able> "
};

const std::string kMoveDue = "update TBL_ADDRESS set ALT_ADDR1 = '2 Oak', ALT_CITY = 'ELMTON', ALT_PHONE = null, "
                             "PA_FLAG_ID = 1, PA_ADDR_CHANGE_DATE = '2026-07-08'" + kAble;
// The close's Autopay posting: a month of 31 days, the Autopay date a month on.
const std::vector<std::string> kAutopay = {
    "update TBL_ADDRESS set AUTOPAY = 'T', AUTOPAY_PAYMENT_DATE = '2026-08-05', RENEWAL_DATE = RENEWAL_DATE + 31" + kAble,
    "insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INITIALS, PAYMENT_TERM) "
    "select ADDRESS_ID, 2, '2026-07-05', 4.75, '@@', 31 from TBL_ADDRESS" + kAble};
const std::string kDueAutopay = "update TBL_ADDRESS set AUTOPAY = 'T', AUTOPAY_PAYMENT_DATE = '2026-07-05'" + kAble;

const TGroupCase kGroupCases[] = {
    {"MoveSwappedBackByHand", {kMoveDue}, {"update TBL_ADDRESS set " + closeissue::MoveAssignments() + kAble},
     {"update TBL_ADDRESS set " + closeissue::MoveAssignments() + kAble},
     {{"ADDR1", "1 Elm"}, {"ALT_ADDR1", "2 Oak"}, {"PHONE", "5551111"}, {"PA_FLAG_ID", "1"}, {"PA_ADDR_CHANGE_DATE", "<null>"}},
     {},
     {"cannot be given back the planned move whole (PA_FLAG_ID changed after the close): both addresses stay as they "
      "stand"}},
    {"ANewMovePlannedAfterTheClose", {kMoveDue}, {"update TBL_ADDRESS set " + closeissue::MoveAssignments() + kAble},
     {"update TBL_ADDRESS set ALT_ADDR1 = '3 Ash', PA_ADDR_CHANGE_DATE = '2026-08-01'" + kAble},
     {{"ADDR1", "2 Oak"}, {"ALT_ADDR1", "3 Ash"}, {"PHONE", "<null>"}, {"ALT_PHONE", "5551111"}, {"PA_FLAG_ID", "2"},
      {"PA_ADDR_CHANGE_DATE", "2026-08-01"}},
     {},
     {"cannot be given back the planned move whole (PA_ADDR_CHANGE_DATE changed after the close): both addresses stay "
      "as they stand"}},
    {"MoveWithEditsOnBothAddresses", {kMoveDue}, {"update TBL_ADDRESS set " + closeissue::MoveAssignments() + kAble},
     {"update TBL_ADDRESS set ADDR1 = '2 Oak Apt 4', ALT_PHONE = '5559999'" + kAble},
     {{"ADDR1", "1 Elm"}, {"PHONE", "5559999"}, {"CITY", "<null>"}, {"ALT_ADDR1", "2 Oak Apt 4"}, {"ALT_PHONE", "<null>"},
      {"ALT_CITY", "ELMTON"}, {"PA_FLAG_ID", "1"}, {"PA_ADDR_CHANGE_DATE", "2026-07-08"}},
     {},
     {"ADDR1 changed after the close: kept on the address moved to, now ALT_ADDR1",
      "ALT_PHONE changed after the close: kept on the former address, now PHONE"}},
    {"AutopayThenALaterPayment", {kDueAutopay}, kAutopay,
     {"update TBL_ADDRESS set RENEWAL_DATE = RENEWAL_DATE + 190" + kAble,
      "insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INITIALS, PAYMENT_TERM) "
      "select ADDRESS_ID, 2, '2026-07-09', 28.50, 'AB', 190 from TBL_ADDRESS" + kAble},
     {{"RENEWAL_DATE", "2027-01-29"}, {"AUTOPAY_PAYMENT_DATE", "2026-07-05"}},
     {"AB 190 <null>"},
     {"RENEWAL_DATE changed after the close: kept, less the 31 days of the close's Autopay payment"}},
    {"AutopayPaymentDeletedInPaymentHistory", {kDueAutopay}, kAutopay,
     {"update TBL_PAYMENT set DELETED = 'T' where INITIALS = '@@'",
      "update TBL_ADDRESS set RENEWAL_DATE = RENEWAL_DATE - 31" + kAble},
     {{"RENEWAL_DATE", "2026-07-23"}, {"AUTOPAY_PAYMENT_DATE", "2026-07-05"}},
     {},
     {}},
    {"AutopayDateChangedAfterTheClose", {kDueAutopay}, kAutopay,
     {"update TBL_ADDRESS set AUTOPAY_PAYMENT_DATE = '2026-09-01'" + kAble},
     {{"RENEWAL_DATE", "2026-08-23"}, {"AUTOPAY_PAYMENT_DATE", "2026-09-01"}},
     {"@@ 31 <null>"},
     {"cannot be given back the Autopay payment whole (AUTOPAY_PAYMENT_DATE changed after the close): the payment, its "
      "term and the Autopay date stay as they stand"}},
    // The close's sampling and shopper status: given back, or kept where changed since.
    {"SamplesAndShopperStatus", {"update TBL_ADDRESS set PREVIOUS_SMART_SAMPLE = 'T', SHOPPER_STATUS_ID = 1" + kAble},
     {"update TBL_ADDRESS set PREVIOUS_SMART_SAMPLE = 'F', SHOPPER_STATUS_ID = 2" + kAble},
     {"update TBL_ADDRESS set PHONE = '5559999'" + kAble},
     {{"PREVIOUS_SMART_SAMPLE", "T"}, {"SHOPPER_STATUS_ID", "1"}, {"PHONE", "5559999"}},
     {},
     {}},
    {"AShopperStatusChangedAfterTheClose", {"update TBL_ADDRESS set PREVIOUS_SMART_SAMPLE = 'T', SHOPPER_STATUS_ID = 1" + kAble},
     {"update TBL_ADDRESS set PREVIOUS_SMART_SAMPLE = 'F', SHOPPER_STATUS_ID = 2" + kAble},
     {"update TBL_ADDRESS set SHOPPER_STATUS_ID = 3" + kAble},
     {{"PREVIOUS_SMART_SAMPLE", "T"}, {"SHOPPER_STATUS_ID", "3"}},
     {},
     {"SHOPPER_STATUS_ID changed after the close: kept"}},
    // The close ended the stop; a new stop entered after it keeps the stop as it stands, whole.
    {"AStopOfWhichOnlyTheStopDateChanged",
     {"update TBL_ADDRESS set STOP_DATE = '2026-07-01', START_DATE = '2026-07-06', EXTEND = 'T'" + kAble},
     {"update TBL_ADDRESS set STOP_DATE = null, START_DATE = null, EXTEND = 'F'" + kAble},
     {"update TBL_ADDRESS set STOP_DATE = '2026-07-20'" + kAble},
     {{"STOP_DATE", "2026-07-20"}, {"START_DATE", "<null>"}, {"EXTEND", "F"}},
     {},
     {"STOP_DATE changed after the close: kept",
      "cannot be given back the stop the close ended whole (STOP_DATE changed after the close): it stays as it stands"}},
};

void PrintTo(const TGroupCase& c, std::ostream* out) { *out << c.name; }

class UndoOfAGroup : public UndoOfClosesKeepsLaterWork, public ::testing::WithParamInterface<TGroupCase> {};

}  // namespace

// What the close wrote as one act comes back whole, each later edit on the
// address it was made on and a term with its payment, or, where a later
// change keeps it from coming back whole, stays as it stands, named in the
// log. The other subscribers are not touched.
TEST_P(UndoOfAGroup, ComesBackWholeOrStaysAsItStands)
{
    const TGroupCase& c = GetParam();
    Sql(c.before);
    Close(c.close);
    Sql(c.later);
    Undo("07/01/2026");
    const std::string able = Id("Able");
    for (const auto& [column, value] : c.columns)
        EXPECT_EQ(Rows("select coalesce(cast(" + column + " as varchar(40)), '<null>') from TBL_ADDRESS" + kAble).at(0), value)
            << column;
    EXPECT_EQ(Rows("select INITIALS || ' ' || PAYMENT_TERM || ' ' || coalesce(DELETED, '<null>') from TBL_PAYMENT "
                   "where ADDRESS_ID = " + able + " order by PAYMENT_TERM"),
              c.payments);
    std::vector<std::string> logged;
    for (const std::string& line : c.logged) logged.push_back("dgCloseIssue: Close of 07/08/2026: subscriber #" + able + " " + line);
    std::vector<std::string> said;
    for (const std::string& line : log)
        if (line.find("changed after the close") != std::string::npos) said.push_back(line);
    EXPECT_EQ(said, logged);
    EXPECT_EQ(Rows("select ADDR1 || ' ' || RENEWAL_DATE || ' ' || coalesce(AUTOPAY_PAYMENT_DATE, '-') from TBL_ADDRESS "
                   "where NAME_LAST <> 'Able' order by NAME_LAST"),
              (std::vector<std::string> {"1 Elm 2026-07-23 -", "1 Elm 2026-07-23 -"}));
}

INSTANTIATE_TEST_SUITE_P(Groups, UndoOfAGroup, ::testing::ValuesIn(kGroupCases),
                         [](const ::testing::TestParamInfo<TGroupCase>& info) { return std::string(info.param.name); });

// Closes made before the list kept what a close wrote: the undo says that
// their later work cannot be told apart and goes on only when the user, or
// the verb's go-on, says so; refused, it changes nothing. The log says the
// same either way.
struct TOlderCloseCase {
    const char* name;
    bool told;   // the verb's go-on
    int answer;  // the box's
    bool asked, undone;
};

void PrintTo(const TOlderCloseCase& c, std::ostream* out) { *out << c.name; }

class UndoOverOlderCloses : public CloseUndoTest, public ::testing::WithParamInterface<TOlderCloseCase> {};

TEST_P(UndoOverOlderCloses, TellsThatTheirLaterWorkIsLostAndGoesOnOnlyWhenTold)
{
    const TOlderCloseCase& c = GetParam();
    Sql({"insert into TBL_LCI_ADDRESS (ADDRESS_ID, CLOSE_ISSUE_DATE, LCI_NP_ADDR1) select ADDRESS_ID, '2024-01-19', "
         "'2 Oak' from TBL_ADDRESS"});
    const std::string text = "The close of 01/19/2024 was made before this list kept what each close wrote, so Undo "
                             "Close Issue cannot tell the work done on its subscribers after it (payments, address and "
                             "phone edits, stops) from what that close changed: it gives those subscribers back what "
                             "that close found, and that later work is lost.";
    dialog->Driver().UndoOlderCloses = c.told;
    boxes.answer = [&c](const vxui::MessageBoxRequest&) { return c.answer; };
    Undo("01/12/2024");
    const std::vector<vxui::MessageBoxRequest> shown = boxes.Shown();
    ASSERT_EQ(shown.size(), c.asked ? 1u : 0u);
    if (c.asked) {
        EXPECT_EQ(shown[0].text, text + "\r\n\nDo you want to undo it all the same?");
        EXPECT_EQ(shown[0].defaultResult, vxui::mrNo);
    }
    EXPECT_TRUE(Logged(text));
    EXPECT_EQ(dialog->RunState(), c.undone ? 1 : 0);
    EXPECT_EQ(Rows("select count(*) from TBL_CLOSE_ISSUE_HISTORY"), std::vector<std::string> {c.undone ? "2" : "3"});
    EXPECT_EQ(Rows("select count(*) from TBL_LCI_ADDRESS"), std::vector<std::string> {c.undone ? "0" : "3"});
    EXPECT_EQ(Logged("Undo Close Issue did not run: nothing was changed."), !c.undone);
}

INSTANTIATE_TEST_SUITE_P(Answers, UndoOverOlderCloses,
                         ::testing::Values(TOlderCloseCase {"TheUserSaysNo", false, vxui::mrNo, true, false},
                                           TOlderCloseCase {"TheUserGoesOn", false, vxui::mrYes, true, true},
                                           TOlderCloseCase {"ToldToGoOn", true, vxui::mrNo, false, true}),
                         [](const ::testing::TestParamInfo<TOlderCloseCase>& info) { return std::string(info.param.name); });

namespace {

// The income groups of Able's close: a rate recalculation (Able's rate
// changed since the last close, 07/01) with or without a stop the close
// ends, and the income run's special value, filed by a double after the
// address close; then a payment of 61 days, the undo and the close again.
struct TIncomeGroupCase {
    const char* name;
    bool recalculate, stop, special;
    std::string logged;  // after "RENEWAL_DATE changed after the close: kept, "
};

const TIncomeGroupCase kIncomeGroupCases[] = {
    {"ARateRecalculation", true, false, false, "less the close's move for the changed rate (-53 days)"},
    {"ARateRecalculationAndAStopsDays", true, true, false, "less the close's move for the changed rate (-60 days)"},
    {"ARateRecalculationAndASpecialValue", true, false, true, "less the close's move for the changed rate (-58 days)"},
    {"ASpecialValue", false, false, true, "plus the 5 days the close's special value took off"},
};

void PrintTo(const TIncomeGroupCase& c, std::ostream* out) { *out << c.name; }

class UndoOfIncomeGroups : public UndoOfClosesKeepsLaterWork, public ::testing::WithParamInterface<TIncomeGroupCase> {
protected:
    // Able's expiration and records, by code and term.
    std::string Able()
    {
        return Rows("select RENEWAL_DATE || ' |' || coalesce((select list(' ' || p.PAYMENT_CODE_ID || ' ' || "
                    "coalesce(p.INITIALS, '-') || ' ' || p.PAYMENT_TERM, ',') from (select * from TBL_PAYMENT where "
                    "ADDRESS_ID = a.ADDRESS_ID and PAYMENT_CODE_ID <> 31 order by PAYMENT_CODE_ID, PAYMENT_TERM) p), '') from TBL_ADDRESS a" +
                    kAble).at(0);
    }
    void CloseWithTheIncomeGroups(bool special)
    {
        CloseWith([special](TCloseRunSteps& steps) {
            steps.CloseAddresses = [special](TCloseRun& run) {
                const int count = closeissue::CloseAddresses(run);
                if (!special) return count;
                TVxFBQuery q(run.List->dbcList, run.List->ibtList);
                for (const std::string& sql :
                     {"insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, "
                      "PAYMENT_TERM, INITIALS, DESCRIPTION, DELETED) select ADDRESS_ID, 96, '2026-07-01', 1.00, 1.00, -5, "
                      "'@S', 'Special EI Value', 'F' from TBL_ADDRESS" + kAble,
                      "update TBL_ADDRESS set RENEWAL_DATE = RENEWAL_DATE - 5" + kAble}) {
                    q.SetSQL(sql);
                    q.ExecQuery();
                    q.Close();
                }
                return count;
            };
        });
    }
};

}  // namespace

// The undo takes each record off with the close's move of the expiration
// and keeps the later payment's days; the close again files each record once.
TEST_P(UndoOfIncomeGroups, TakeTheirRecordsAndDaysOffOnce)
{
    const TIncomeGroupCase& c = GetParam();
    SetKey("List.Rate.Moved.RecalculateExpirationDate", c.recalculate);
    Sql({"insert into TBL_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1, TERM_LENGTH_2, TERM_RATE_2) values "
         "(1, 'Monthly', 6, 30, 12, 54)",
         "insert into TBL_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1) values (2, 'Yearly', 12, 72)",
         "update TBL_ADDRESS set NP_PAY_TYPE_ID = 1, RATE_ID = 2, LCI_RATE_ID = 1, LCI_NP_STATUS_ID = 1, "
         "RENEWAL_DATE = '2027-01-01'" + kAble,
         "insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, PAYMENT_TERM, DELETED) "
         "select ADDRESS_ID, 2, '2026-01-01', 52.00, 52.00, 364, 'F' from TBL_ADDRESS" + kAble});
    if (c.stop)
        Sql({"update TBL_ADDRESS set STOP_DATE = '2026-06-24', START_DATE = '2026-07-06', EXTEND = 'T', STOP_FLAG = 'T', "
             "LCI_NP_STOP_FLAG = 'T'" + kAble});
    ASSERT_NO_FATAL_FAILURE(CloseWithTheIncomeGroups(c.special));
    const std::string closed = Able();
    ASSERT_EQ(closed.find(" 97 @C ") != std::string::npos, c.recalculate) << closed;
    Sql({"update TBL_ADDRESS set RENEWAL_DATE = RENEWAL_DATE + 61" + kAble,
         "insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, PAYMENT_TERM, INITIALS) "
         "select ADDRESS_ID, 2, '2026-07-09', 9.50, 9.50, 61, 'AB' from TBL_ADDRESS" + kAble});
    const std::string once = Able();
    Undo("07/01/2026");
    EXPECT_EQ(Able(), "2027-03-03 | 2 AB 61, 2 - 364") << "closed: " << closed;
    EXPECT_EQ(Said("RENEWAL_DATE changed after the close"),
              std::vector<std::string> {"dgCloseIssue: Close of 07/08/2026: subscriber #" + Id("Able") +
                                        " RENEWAL_DATE changed after the close: kept, " + c.logged});
    ASSERT_NO_FATAL_FAILURE(CloseWithTheIncomeGroups(c.special));
    const std::string again = Able();
    EXPECT_EQ(again.find(" 97 @C "), again.rfind(" 97 @C ")) << again;
    EXPECT_EQ(again.find(" 96 @S "), again.rfind(" 96 @S ")) << again;
    // Without a recalculation (which prices the balance the later payment
    // changed), the close again leaves what the one close did.
    if (!c.recalculate) {
        EXPECT_EQ(again, once);
    }
}

INSTANTIATE_TEST_SUITE_P(Closes, UndoOfIncomeGroups, ::testing::ValuesIn(kIncomeGroupCases),
                         [](const ::testing::TestParamInfo<TIncomeGroupCase>& info) { return std::string(info.param.name); });

// A rate the close moved a subscriber off (a planned move swaps the
// rates) is never given back once removed: the undo is refused in words
// while another user removes it and once it is gone, nothing changed; with
// the rate there again it runs.
TEST_F(UndoOfClosesKeepsLaterWork, ARateRemovedSinceTheCloseIsNeverGivenBack)
{
    const std::string monthly = "insert into TBL_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1) values (1, 'Monthly', 1, 5)";
    Sql({monthly, "insert into TBL_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1) values (2, 'Yearly', 12, 72)",
         "update TBL_ADDRESS set RATE_ID = 1, ALT_RATE_ID = 2" + kAble, kMoveDue});
    Close({"update TBL_ADDRESS set " + closeissue::MoveAssignments() + kAble});
    const std::string rates = "select RATE_ID || ' ' || ALT_RATE_ID from TBL_ADDRESS" + kAble;
    ASSERT_EQ(Rows(rates), std::vector<std::string> {"2 1"});
    dialog->SkipPrompts = false;
    const closeissuetest::TListRows before = closeissuetest::ListRows(path, {});
    const auto undoRefused = [&](const std::string& text) {
        dialog->ed_rcid->setText("07/01/2026");
        dialog->UndoCloseIssue();
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().text, text);
    };
    {
        const closeissuetest::THeldRow removing(path, DefaultDatabaseLogin(), "delete from TBL_RATE where RATE_ID = 1");
        undoRefused("Rate Monthly is being changed by another user; Undo Close Issue did not run: nothing was changed. "
                    "Try again when that user is done.");
    }
    EXPECT_EQ(closeissuetest::RowDifferences(closeissuetest::ListRows(path, {}), before), "");
    Sql({"delete from TBL_RATE where RATE_ID = 1"});
    const closeissuetest::TListRows removed = closeissuetest::ListRows(path, {});
    undoRefused("Undo Close Issue would give subscriber " + Id("Able") +
                " back rate 1, which was removed after the close; Undo Close Issue did not run: nothing was changed.");
    EXPECT_EQ(closeissuetest::RowDifferences(closeissuetest::ListRows(path, {}), removed), "");
    Sql({monthly});
    Undo("07/01/2026");
    EXPECT_EQ(Rows(rates), std::vector<std::string> {"1 2"});
}

// A record the close filed is the undo's write of its subscriber too, even
// where the close changed nothing else on it: another user holding that
// subscriber stops the undo, in words, with nothing changed.
TEST_F(UndoOfClosesKeepsLaterWork, ASubscriberHeldByAnotherUserWhoseCloseFiledOnlyARecordStopsTheUndo)
{
    Close({"insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, INCOME_DATE, AMOUNT, INCOME, "
           "PAYMENT_TERM, INITIALS, DESCRIPTION, DELETED) select ADDRESS_ID, 96, '2026-06-01', '2026-07-01', 0.40, 0.40, 0, "
           "'@S', 'Special EI Value', 'F' from TBL_ADDRESS where NAME_LAST = 'Baker'"});
    const std::string baker = Id("Baker");
    dialog->SkipPrompts = false;
    {
        const closeissuetest::THeldSubscriber held(path, DefaultDatabaseLogin(), baker);
        const closeissuetest::TListRows before = closeissuetest::ListRows(path, {});
        dialog->ed_rcid->setText("07/01/2026");
        dialog->UndoCloseIssue();
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().text, "Subscriber " + baker + " is being changed by another user; Undo Close Issue "
                                             "did not run: nothing was changed. Try again when that user is done.");
        EXPECT_EQ(closeissuetest::RowDifferences(closeissuetest::ListRows(path, {}), before), "");
    }
    Undo("07/01/2026");
    EXPECT_TRUE(Rows("select PAYMENT_ID from TBL_PAYMENT where PAYMENT_CODE_ID = 96").empty());
}

// A list's first close in the history found the list's last close, 07/01,
// which the history does not hold (a new or imported list): that date is a
// close's day, and the undo to it gives back the first close and its keys.
TEST_F(UndoOfClosesKeepsLaterWork, TheListsFirstCloseIsUndone)
{
    Sql({"delete from TBL_CLOSE_ISSUE_HISTORY"});
    Close({"update TBL_ADDRESS set RENEWAL_DATE = '2026-08-23' where NAME_LAST = 'Able'"});
    ASSERT_EQ(Rows("select CLOSE_ISSUE_DATE || '' from TBL_CLOSE_ISSUE_HISTORY"), std::vector<std::string> {"2026-07-08"});
    ASSERT_NE(Rows("select HISTORY from TBL_CLOSE_ISSUE_HISTORY").at(0).find("<LastCloseIssueDate>07/01/2026<"),
              std::string::npos);
    Undo("07/01/2026");
    EXPECT_EQ(Column("RENEWAL_DATE"), (std::vector<std::string> {"2026-07-23", "2026-07-23", "2026-07-23"}));
    EXPECT_TRUE(Rows("select CLOSE_ISSUE_DATE from TBL_CLOSE_ISSUE_HISTORY").empty());
    EXPECT_TRUE(Rows("select LCI_ADDRESS_ID from TBL_LCI_ADDRESS").empty());
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2026-07-01");
}

// The close moves the MailXML close dates (the serials' last issue) on; the
// undo gives back what the close found, an empty one too.
TEST_F(UndoOfClosesKeepsLaterWork, TheMailXMLCloseDatesComeBack)
{
    SetKey("List.MailXML.Periodical.LastCloseIssueDate", std::string("2026-07-01"));
    SetKey("List.MailXML.Standard.LastCloseIssueDate", std::string(""));
    Close({});
    ASSERT_EQ(Key("List.MailXML.Periodical.LastCloseIssueDate"), "2026-07-08");
    ASSERT_EQ(Key("List.MailXML.Standard.LastCloseIssueDate"), "2026-07-08");
    Undo("07/01/2026");
    EXPECT_EQ(Key("List.MailXML.Periodical.LastCloseIssueDate"), "2026-07-01");
    EXPECT_EQ(Key("List.MailXML.Standard.LastCloseIssueDate"), "");
}

namespace {

// Able and Baker on a rate changed since the last close: the close
// recalculates their expirations and files a "Rate Code Change" record each.
class UndoOfRecalculations : public UndoOfClosesKeepsLaterWork {
protected:
    void SetUp() override
    {
        UndoOfClosesKeepsLaterWork::SetUp();
        SetKey("List.Rate.Moved.RecalculateExpirationDate", true);
        Sql({"insert into TBL_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1, TERM_LENGTH_2, TERM_RATE_2) values "
             "(1, 'Monthly', 6, 30, 12, 54)",
             "insert into TBL_RATE (RATE_ID, RATE_NAME, TERM_LENGTH_1, TERM_RATE_1, TERM_LENGTH_2, TERM_RATE_2) values "
             "(2, 'Yearly', 6, 36, 12, 72)",
             "update TBL_ADDRESS set NP_PAY_TYPE_ID = 1, RATE_ID = 2, LCI_RATE_ID = 1, LCI_NP_STATUS_ID = 1, "
             "RENEWAL_DATE = '2027-03-01', FIRM_COUNT = 1 where NAME_LAST in ('Able', 'Baker')",
             "insert into TBL_PAYMENT (ADDRESS_ID, PAYMENT_CODE_ID, TRANSACTION_DATE, AMOUNT, INCOME, PAYMENT_TERM, "
             "DELETED) select ADDRESS_ID, 2, '2026-01-01', 52.00, 52.00, 364, 'F' from TBL_ADDRESS where NAME_LAST in "
             "('Able', 'Baker')"});
    }
    void CloseTheAddresses()
    {
        CloseWith([](TCloseRunSteps& steps) { steps.CloseAddresses = closeissue::CloseAddresses; });
    }
    // Each subscriber's expiration and records, by code.
    std::vector<std::string> Money()
    {
        return Rows("select NAME_LAST || ' ' || RENEWAL_DATE || ' |' || coalesce((select list(' ' || p.PAYMENT_CODE_ID "
                    "|| ' ' || coalesce(p.INITIALS, '-') || ' ' || p.AMOUNT || ' ' || p.PAYMENT_TERM, ',') from (select * "
                    "from TBL_PAYMENT where ADDRESS_ID = a.ADDRESS_ID and coalesce(DELETED, 'F') = 'F' order by "
                    "PAYMENT_CODE_ID, TRANSACTION_DATE, PAYMENT_ID) p), '') from TBL_ADDRESS a order by NAME_LAST");
    }
};

// A close made before the list kept the payment keys of the records a close
// files, as the schema update leaves it (and, older still, one that kept
// nothing it wrote): what the undo cannot tell apart.
struct TOlderCloseRecordsCase {
    const char* name;
    bool recalculated;  // the close filed "Rate Code Change" records
    bool keptNothing;   // made before the list kept what a close wrote
    bool refused;
};

const TOlderCloseRecordsCase kOlderCloseRecordsCases[] = {
    {"RecalculatedBeforeThePaymentKeys", true, false, true},
    {"RecalculatedBeforeTheWrittenValues", true, true, true},
    {"NothingFiledBeforeThePaymentKeys", false, false, false},
};

void PrintTo(const TOlderCloseRecordsCase& c, std::ostream* out) { *out << c.name; }

class UndoOfOlderCloseRecords : public UndoOfRecalculations,
                                public ::testing::WithParamInterface<TOlderCloseRecordsCase> {};

}  // namespace

// Refused in words that name the records, nothing changed, even when told to
// go on over older closes: the close after the undo would file each again.
// A close that filed none is undone.
TEST_P(UndoOfOlderCloseRecords, AreRefusedByNameOrUndone)
{
    const TOlderCloseRecordsCase& c = GetParam();
    SetKey("List.Rate.Moved.RecalculateExpirationDate", c.recalculated);
    ASSERT_NO_FATAL_FAILURE(CloseTheAddresses());
    const std::vector<std::string> records =
        Rows("select ADDRESS_ID || ' payment ' || PAYMENT_ID from TBL_PAYMENT where PAYMENT_CODE_ID = 97 order by 1");
    ASSERT_EQ(records.size(), c.recalculated ? 2u : 0u);
    Sql({"update TBL_LCI_ADDRESS set LCI_PAYMENTS_AFTER = null, LCI_PAYMENTS_THROUGH = null, LCI_RECALCULATED = null, "
         "LCI_SUB_SHOPPER_STATUS_ID = null, LCI_PREVIOUS_SMART_SAMPLE = null, LCW_SUB_SHOPPER_STATUS_ID = null, "
         "LCW_PREVIOUS_SMART_SAMPLE = null"});
    if (c.keptNothing) Sql({"update TBL_LCI_ADDRESS set LCI_WRITTEN_KEPT = null"});
    dialog->Driver().UndoOlderCloses = true;
    const closeissuetest::TListRows before = closeissuetest::ListRows(path, {});
    dialog->SkipPrompts = true;
    dialog->ed_rcid->setText("07/01/2026");
    dialog->UndoCloseIssue();
    if (!c.refused) {
        EXPECT_EQ(dialog->RunState(), 1) << ::testing::PrintToString(log);
        EXPECT_TRUE(Rows("select LCI_ADDRESS_ID from TBL_LCI_ADDRESS").empty());
        return;
    }
    EXPECT_EQ(dialog->RunState(), 0);
    const std::string text = "The close of 07/08/2026 was made before this list kept which records a close files, so "
                             "Undo Close Issue cannot tell the \"Rate Code Change\" and \"Special EI Value\" records that "
                             "close filed from others of its subscribers (subscriber " + records[0] +
                             " \"Rate Code Change\" and subscriber " + records[1] + " \"Rate Code Change\"), and the close "
                             "after the undo would file them again. Undo Close Issue did not run: nothing was changed.";
    EXPECT_TRUE(Logged(text)) << ::testing::PrintToString(log);
    EXPECT_EQ(closeissuetest::RowDifferences(closeissuetest::ListRows(path, {}), before), "");
}

INSTANTIATE_TEST_SUITE_P(Closes, UndoOfOlderCloseRecords, ::testing::ValuesIn(kOlderCloseRecordsCases),
                         [](const ::testing::TestParamInfo<TOlderCloseRecordsCase>& info) { return std::string(info.param.name); });

// A payment after the close buys six months on the expiration the close
// recalculated; the undo gives its months back as months, so the undo and
// the close again leave Able as the payment then one close do, on a copy of
// the list taken before the close.
TEST_F(UndoOfRecalculations, APaymentsMonthsAfterTheCloseComeBackAsMonths)
{
    struct TWorkingDate {
        TWorkingDate() { SetWorkingDate(true, StrToDateTimeUS("07/08/2026")); }
        ~TWorkingDate() { SetWorkingDate(false, 0); }
    } today;
    Sql({"update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check')"});
    const std::string able = Id("Able");
    const auto pay = [&] {
        TPdmAddPayment payments(&list);
        TPaymentEntry entry(payments);
        const TPostPaymentResult paid =
            entry.PostPayment(std::stoi(able), 2, Currency::FromString("36.00"), "AB", WorkingNow(), false, 0);
        ASSERT_TRUE(paid.Posted) << paid.Reason;
        list.ibtList.Commit();
    };
    const std::string oracle = home / "lists/Oracle.zcl";
    list.CloseList();
    std::filesystem::copy_file(path, oracle);
    list.OpenList(path);

    ASSERT_NO_FATAL_FAILURE(CloseTheAddresses());
    ASSERT_NO_FATAL_FAILURE(pay());
    Undo("07/01/2026");
    ASSERT_NO_FATAL_FAILURE(CloseTheAddresses());
    const std::vector<std::string> undoneAndClosedAgain = Money();

    list.CloseList();
    list.OpenList(oracle);
    ASSERT_NO_FATAL_FAILURE(pay());
    ASSERT_NO_FATAL_FAILURE(CloseTheAddresses());
    EXPECT_EQ(undoneAndClosedAgain, Money());
}
