// The undo of closes and the special income check: the keys taken back from
// the close-issue history, the rows cut back to the reset date, and what a
// bad date, a cancel or an error leave behind.
#include "closeissue/tests/CloseIssueFixture.h"

#include "closeissue/run/CloseUndoRules.h"
#include "foundation/text/VxDateTime.h"

#include <QLineEdit>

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

TEST_F(CloseUndoTest, AResetDateWithoutAHistoryRowRestoresNothingButCutsTheTables)
{
    Undo("01/15/2024");
    EXPECT_EQ(dialog->RunState(), 1);
    EXPECT_EQ(Rows("select count(*) from TBL_CLOSE_ISSUE_HISTORY"), std::vector<std::string> {"3"});
    EXPECT_EQ(Key("List.LastCloseIssueDate"), "2024-01-15");
    EXPECT_EQ(Key("List.LastNPCloseIssueDate"), "");
    EXPECT_EQ(Rows("select count(*) from TBL_AUDIT_STATS"), std::vector<std::string> {"1"});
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
         "update TBL_ADDRESS set AUTOPAY_PAYMENT_DATE = '2024-02-15', START_DATE = null, STOP_DATE = null where ADDRESS_ID = " + able,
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
    EXPECT_EQ(Rows("select AUTOPAY_PAYMENT_DATE || ' ' || START_DATE || ' ' || STOP_DATE from TBL_ADDRESS "
                   "where ADDRESS_ID = " + able),
              std::vector<std::string> {"2024-01-15 2024-01-25 2024-01-16"});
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
