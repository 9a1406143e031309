// The support actions of the close: Undo Close Issue, which
// sets the list back to the state right after the closes of a reset date
// (the rows later closes wrote go, the subscribers' last-close values come
// back from their snapshots),
// and Special Fix, a check of the income rows of 10/01/2013 against those of
// 11/01/2013 that changes nothing (see TCloseIssueDriver.h).
#include "closeissue/run/TCloseIssueDriver.h"

#include "closeissue/run/CloseUndoRules.h"
#include "closeissue/sortinput/TRunKeyWriter.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"

#include <functional>
#include <optional>

using namespace closeissue;

namespace {

// Rows of the undo's statements: the reset date and the two month starts are bound.
struct TUndoDates {
    TDateTime reset = 0;
    TDateTime month1 = 0;
    TDateTime month2 = 0;
};

std::int64_t RunUndoStatement(TPdmList& list, const std::string& sql, const TUndoDates& d)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(sql);
    const std::pair<const char*, TDateTime> params[] = {{"reset", d.reset}, {"month1", d.month1}, {"month2", d.month2}};
    for (const auto& [name, date] : params)
        if (sql.find(std::string(":") + name) != std::string::npos) q.ParamByName(name).SetAsDate(date);
    q.ExecQuery();
    const std::int64_t rows = q.RowsAffected();
    q.Close();
    return rows;
}

// A stop that ended after the reset date is set back: the restart payment keeps its dates.
std::int64_t RestoreStops(TPdmList& list, const TUndoDates& d)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select ADDRESS_ID, RESTART_DATE, TRANSACTION_DATE from TBL_PAYMENT "
             "where PAYMENT_CODE_ID = 31 and RESTART_DATE > :reset order by PAYMENT_ID");
    q.ParamByName("reset").SetAsDate(d.reset);
    q.ExecQuery();
    struct TStop {
        int addressId;
        TVxFBValue start, stop;
    };
    std::vector<TStop> stops;
    for (; !q.Eof(); q.Next())
        if (!q.Fields(0).IsNull()) stops.push_back({q.Fields(0).AsInteger(), q.Fields(1).Value(), q.Fields(2).Value()});
    q.Close();
    q.SetSQL("update TBL_ADDRESS set START_DATE = :start_date, STOP_DATE = :stop_date where ADDRESS_ID = :address_id");
    for (const TStop& s : stops) {
        q.ParamByName("start_date").SetValue(s.start);
        q.ParamByName("stop_date").SetValue(s.stop);
        q.ParamByName("address_id").SetAsInteger(s.addressId);
        q.ExecQuery();
        q.Close();
    }
    return static_cast<std::int64_t>(stops.size());
}

struct TUndoStep {
    const char* progress;
    const char* count;
    std::function<std::int64_t(TPdmList&, const TUndoDates&)> run;
};

std::function<std::int64_t(TPdmList&, const TUndoDates&)> Statements(std::vector<std::string> sql)
{
    return [sql](TPdmList& list, const TUndoDates& d) {
        std::int64_t rows = 0;
        for (const std::string& s : sql) rows += RunUndoStatement(list, s, d);
        return rows;
    };
}

const std::vector<TUndoStep>& UndoSteps()
{
    static const std::vector<TUndoStep> steps = {
        {"Address Table", "Payment Record - count: ", RestoreStops},
        // The undone closes' snapshots take back their Autopay payments, give
        // the subscribers their columns back and go: the next close compares
        // with the close before.
        {"Last Close Address Table", "Last Close Address Record - count: ",
         Statements({DeleteUndoneAutopaySql(), RestoreSnapshotsSql(),
                     "delete from TBL_LCI_ADDRESS where CLOSE_ISSUE_DATE > :reset"})},
        {"Rack Statistics Table", "Rack Stats Record - count: ",
         Statements({"delete from TBL_RACK_STATS where CLOSE_ISSUE_DATE > :reset"})},
        {"Dealer Statistics Table", "Dealer Stats Record - count: ",
         Statements({"delete from TBL_AGENT_STATS where CLOSE_ISSUE_DATE > :reset"})},
        {"Home Delivery Route Statistics Table", "Home Delivery Route Stats Record - count: ",
         Statements({"delete from TBL_DELIVERY_ROUTE_STATS where CLOSE_ISSUE_DATE > :reset"})},
        {"Contractor Statistics Table", "Contractor Stats Record - count: ",
         Statements({"delete from TBL_CONTRACTOR_STATS where CLOSE_DATE > :reset"})},
        {"Memo Table", "Memo Record - count: ",
         Statements({"delete from TBL_MEMO where MEMO_DATE > :reset and RECORD_PART > 0 and MEMO_TYPE = 1"})},
        {"Payment Table", "Payment Record - count: ",
         Statements({"delete from TBL_PAYMENT where RESTART_DATE > :reset and PAYMENT_CODE_ID = 31",
                     DeleteUndoneExpirationRecordsSql(),
                     "update TBL_PAYMENT set INCOME_DATE = :month1 where INCOME_DATE > :month1"})},
        {"Income Transaction Table", "Income Tran Record - count: ",
         Statements({"delete from TBL_INCOME_TRANSACTION where TRANSACTION_DATE >= :month2",
                     "update TBL_INCOME_TRANSACTION set EARNED = 0, VACATION_PACK = 0, NIE_AMOUNT = 0, PAY_TM = 0, "
                     "UNEARNEDNM = 0, SERVICE_USED = 0, SERVICE_BALANCE = 0, REFUND = 0, DAILY_RATE = 0, NOTES = '' "
                     "where TRANSACTION_DATE >= :month1"})},
        {"Reports Table", "Report Record - count: ",
         Statements({"delete from TBL_POSTAL_REP_ARCHIVE where cast(CLOSE_DATE as date) > :reset"})},
        {"Audit Statistics Table", "Audit Stats Record - count: ",
         Statements({"delete from TBL_AUDIT_STATS where CLOSE_ISSUE_DATE > :reset"})},
        {"Form 3526 Statistics Table", "Form 3526 Stats Record - count: ",
         Statements({"delete from TBL_FORM_3526_STATS where CLOSE_ISSUE_DATE > :reset"})},
    };
    return steps;
}

// The history text of the first close after the reset date's own row;
// none when the reset date has no row or its row is the last.
std::optional<std::string> NextHistory(TPdmList& list, TDateTime reset)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select CLOSE_ISSUE_DATE, HISTORY from TBL_CLOSE_ISSUE_HISTORY order by CLOSE_ISSUE_HISTORY_ID");
    q.ExecQuery();
    bool found = false;
    std::optional<std::string> next;
    for (; !q.Eof(); q.Next()) {
        if (found) {
            next = q.Fields(1).IsNull() ? std::string() : q.Fields(1).AsString();
            break;
        }
        found = !q.Fields(0).IsNull() && DateOf(q.Fields(0).AsDateTime()) == reset;
    }
    q.Close();
    return found ? next.value_or(std::string()) : std::optional<std::string>();
}

}  // namespace

void TCloseIssueDriver::UndoCloseIssue(const std::string& resetDate)
{
    TPdmList* List = run_.List;
    TDateTime reset = 0;
    try {
        reset = StrToDateLenient(Trim(resetDate));
    } catch (const std::exception&) {
        reset = 0;
    }
    if (reset <= 0) {
        ShowBox("Invalid date to reset the close issue date to.\r\n\nTask cancelled.", int(vxui::MsgDlgType::mtInformation), vxui::mbOK);
        return;
    }
    const TUndoDates dates {DateOf(reset), MonthStartAfter(reset, 1), MonthStartAfter(reset, 2)};
    userCancelled_ = runCancelled_ = false;
    run_.SetRunState(0);
    ShowRunProgress("Undo Close Issue", static_cast<int>(UndoSteps().size()) + 1);
    run_.LogInfo("Undo Close Issue of " + List->GetListFileName() + " to " + UsDate(dates.reset) + ".");
    try {
        LoadCloseSettings(true);
        if (!List->ibtList.InTransaction()) List->ibtList.StartTransaction();
        for (const TUndoStep& step : UndoSteps()) {
            if (run_.RunState() == 2) break;
            ProgressStep(step.progress);
            run_.Information(step.count + std::to_string(step.run(*List, dates)));
        }
        if (run_.RunState() != 2) {
            ProgressStep("Update the Close Issue Date");
            TRunKeyWriter& keys = run_.RunKeys();
            // Every roll-back key the undo's start copied goes (the renewal
            // dates' too: left behind, the next opening would set the renewals
            // back to the undone close's date).
            ClearRollbackKeys();
            for (const char* key : {"List.PostalSort.Periodical.IssueDate", "List.PostalSort.Periodical.MailDate",
                                    "List.PostalSort.Standard.MailingDate", "List.LastNPCloseIssueDate",
                                    "List.LastShopperCloseIssueDate"})
                keys.WriteString(key, "");
            keys.WriteString("List.LastCloseIssueDate", DateToISO(dates.reset));
            if (const std::optional<std::string> history = NextHistory(*List, dates.reset)) {
                for (const auto& [key, value] : KeysFromHistory(*history)) keys.WriteString(key, value);
                RunUndoStatement(*List, "delete from TBL_CLOSE_ISSUE_HISTORY where CLOSE_ISSUE_DATE > :reset", dates);
            }
        }
    } catch (const std::exception& e) {
        // Nothing of a failed undo is kept.
        CancelRun();
        CloseRunDatasets();
        EndRunProgress();
        ShowBox(std::string("Undo Close Issue failed: ") + e.what() +
                    "\r\n \r\nNo data generated from this task will be saved.",
                int(vxui::MsgDlgType::mtError), vxui::mbOK);
        return;
    }
    if (run_.RunState() == 2) {
        if (userCancelled_)
            ShowBox("You cancelled the Undo Close Issue operation.\r\n \r\nNo data generated from this task will be saved.",
                    int(vxui::MsgDlgType::mtError), vxui::mbOK);
        ProgressStep("Task Cancelled - Rollback ALL the Changes");
        CancelRun();
    } else {
        ProgressStep("Commit ALL the Changes");
        List->ibtList.Commit();
        run_.DropRunKeys();
        List->ReregisterList();
        run_.SetRunState(1);
        run_.LogInfo("Undo Close Issue completed: the list is as after the close of " + UsDate(dates.reset) + ".");
    }
    CloseRunDatasets();
    EndRunProgress();
}

void TCloseIssueDriver::SpecialFixCheck()
{
    TPdmList* List = run_.List;
    TVxFBTransaction tr(List->dbcList, TVxFBTransaction::Mode::ReadOnly);
    auto open = [&](TVxFBQuery& q, const char* date) {
        q.SetSQL(std::string("select ADDRESS_ID, UNEARNEDNM, UNEARNED from TBL_INCOME_TRANSACTION "
                             "where TRANSACTION_DATE = '") + date + "' order by ADDRESS_ID");
        q.ExecQuery();
    };
    TVxFBQuery october(List->dbcList, tr);
    TVxFBQuery november(List->dbcList, tr);
    open(october, "2013-10-01");
    open(november, "2013-11-01");
    auto value = [](TVxFBQuery& q, int index) { return q.Fields(index).Value(); };
    auto isZero = [](const TVxFBValue& v) { return v.IsNull() || v.AsCurrency() == Currency(); };
    int messages = 0;
    auto say = [&](const std::string& text) {
        ++messages;
        ShowBox(text, int(vxui::MsgDlgType::mtError), vxui::mbOK);
    };
    while (!october.Eof() && !november.Eof()) {
        const TVxFBValue a = value(october, 0);
        const TVxFBValue b = value(november, 0);
        const bool sameAddress = a == b;
        if (sameAddress && value(october, 1) == value(november, 2)) {
            october.Next();
            november.Next();
        } else if (sameAddress) {
            say("Address Id: " + a.AsString() + " unm <> u");
            october.Next();
            november.Next();
        } else if (a.AsInteger() < b.AsInteger()) {
            if (!isZero(value(october, 1))) say("Address Id: " + a.AsString() + " unm <> 0");
            october.Next();
        } else {
            if (!isZero(value(november, 2))) say("Address Id: " + b.AsString() + " u <> 0");
            november.Next();
        }
    }
    october.Close();
    november.Close();
    tr.Commit();
    run_.LogInfo("Special Fix checked the income of 10/01/2013 against 11/01/2013: " + std::to_string(messages) + " mismatches.");
}
