// The address close's memo and restart payment rows (see CloseNoticeRows.h).
#include "closeissue/run/CloseNoticeRows.h"

#include "closeissue/run/CloseWriteGroups.h"
#include "closeissue/run/TCloseRun.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBDataSet.h"
#include "session/list/TPdmList.h"

namespace closeissue {

TAddressFields FieldsOf(TVxFBQuery& row)
{
    return [&row](const std::string& name) { return row.FieldByName(name); };
}

TAddressFields FieldsOf(TVxFBDataSet& row)
{
    return [&row](const std::string& name) { return row.FieldByName(name); };
}

TCloseNoticeRows::TCloseNoticeRows(TCloseRun& run)
    : run_(run), memo_(run.List->dbcList, run.List->ibtList), payment_(run.List->dbcList, run.List->ibtList)
{
    memo_.SetSQL("insert into TBL_MEMO (ADDRESS_ID, RECORD_PART, USE_ALT_ADDRESS, DELIVERY_TYPE_ID, STATUS, DELIVERY_ROUTE, "
                 "MEMO_TYPE, MEMO_DATE, LINE1, LINE2, LINE3, CITY_STATE_ZIP, START_STOP_REASON) values (:ADDRESS_ID, "
                 ":RECORD_PART, :USE_ALT_ADDRESS, :DELIVERY_TYPE_ID, :STATUS, :DELIVERY_ROUTE, 1, :MEMO_DATE, :LINE1, "
                 ":LINE2, :LINE3, :CITY_STATE_ZIP, :START_STOP_REASON)");
    // The code and initials by which the undo knows the payment as the stop's.
    const TStopGroup& stop = CloseWriteGroups().stop;
    payment_.SetSQL("insert into TBL_PAYMENT (ADDRESS_ID, DATE_FILED, TRANSACTION_DATE, PAYMENT_CODE_ID, PAYMENT_TERM, "
                    "INITIALS, DESCRIPTION, RESTART_DATE, DELETED, EXTEND_TYPE, INCOME_DATE) values (:ADDRESS_ID, "
                    ":DATE_FILED, :TRANSACTION_DATE, " + std::to_string(stop.restartCode) + ", :PAYMENT_TERM, '" +
                    stop.initials + "', :DESCRIPTION, :RESTART_DATE, 'F', :EXTEND_TYPE, :INCOME_DATE)");
}

void TCloseNoticeRows::AddStartStopMemo(const TAddressFields& a, const std::string& memoText, int recordPart, int route,
                                        bool useAltAddress, bool useIssueDate)
{
    auto text = [&a](const std::string& field) { return a(field).AsString(); };
    auto number = [&a](const std::string& field) { return a(field).IsNull() ? 0 : a(field).AsInteger(); };
    if (text("SMART_SAMPLE") == "T") return;
    if (text("PREVIOUS_SMART_SAMPLE") == "T" && number("NP_PAY_TYPE_ID") == 4) return;

    TVxFBQuery& memo = memo_;
    memo.ParamByName("ADDRESS_ID").SetValue(a("ADDRESS_ID").Value());
    memo.ParamByName("RECORD_PART").SetAsInteger(recordPart);
    memo.ParamByName("USE_ALT_ADDRESS").SetAsString(useAltAddress ? "T" : "F");
    const bool newspaper = recordPart < 10;
    const char* deliveredBy = newspaper ? (recordPart == 1 ? "NP_DELIVERED_BY_ID" : "LCI_NP_DELIVERED_BY_ID")
                                        : (recordPart == 11 ? "SHOPPER_DELIVERED_BY_ID" : "LCI_SHOPPER_DELIVERED_BY_ID");
    memo.ParamByName("DELIVERY_TYPE_ID").SetValue(a(deliveredBy).Value());
    const int status = number(newspaper ? "NP_STATUS_ID" : "SHOPPER_STATUS_ID");
    const int lastStatus = number(newspaper ? "LCI_NP_STATUS_ID" : "LCI_SHOPPER_STATUS_ID");
    memo.ParamByName("STATUS").SetAsString(status != lastStatus && (status == 1 || lastStatus == 1) ? "S" : "C");
    memo.ParamByName("DELIVERY_ROUTE").SetAsInteger(recordPart != 0 ? route : 0);
    TDateTime memoDate = WorkingToday();
    if (memoDate < DateOf(CurrentIssueDate)) memoDate = DateOf(CurrentIssueDate) + 1;
    if (useIssueDate) memoDate = DateOf(CurrentIssueDate);
    memo.ParamByName("MEMO_DATE").SetAsDate(memoDate);
    memo.ParamByName("LINE1").SetAsString(memoText.substr(0, 30));
    auto addressLines = [&](const std::string& l2, const std::string& l3, const std::string& csz) {
        memo.ParamByName("LINE2").SetAsString(l2);
        memo.ParamByName("LINE3").SetAsString(l3);
        memo.ParamByName("CITY_STATE_ZIP").SetAsString(csz);
    };
    if (useAltAddress)
        addressLines(text("ALT_ADDR1"), text("ALT_ADDR2"), text("ALT_CITY") + "  " + text("ALT_STATE") + "   " + text("ALT_ZIP"));
    else
        addressLines(text("ADDR1"), text("ADDR2"), text("CITY") + "  " + text("STATE") + "   " + text("ZIP"));
    int reason = 1;
    const int npStatus = number("NP_STATUS_ID");
    for (int part : {2, 5, 7, 12, 15, 17})
        if (npStatus == 2 && recordPart == part) reason = 2;
    for (int part : {1, 4, 6, 11, 14, 16})
        if (recordPart == part) reason = 2;
    memo.ParamByName("START_STOP_REASON").SetAsInteger(reason);
    // A stop names the address the carrier delivered to at the last close.
    auto previous = [&](const std::string& prefix) {
        addressLines(text(prefix + "ADDR1"), text(prefix + "ADDR2"), text(prefix + "CITY_STATE_ZIP"));
        memo.ParamByName("USE_ALT_ADDRESS").SetAsString("F");
    };
    if (recordPart == 2) previous("LCI_NP_");
    if (recordPart == 12) previous("LCI_SHOPPER_");
    if (recordPart == 3 || recordPart == 13) {
        memo.ParamByName("RECORD_PART").SetAsInteger(recordPart - 1);
        memo.ParamByName("LINE1").SetAsString(CloseWriteGroups().stop.movedStop);
        previous(recordPart == 3 ? "LCI_NP_" : "LCI_SHOPPER_");
    }
    memo.ExecQuery();
    memo.Close();
}

std::optional<TDateTime> TCloseNoticeRows::PostStopRestartPayment(const TAddressFields& a)
{
    if (a("START_DATE").IsNull() || a("STOP_DATE").IsNull() || a("RENEWAL_DATE").IsNull()) return std::nullopt;
    const TDateTime start = DateOf(a("START_DATE").AsDateTime());
    const TDateTime stop = DateOf(a("STOP_DATE").AsDateTime());
    const int days = static_cast<int>(start - stop);
    TVxFBQuery& payment = payment_;
    payment.ParamByName("ADDRESS_ID").SetValue(a("ADDRESS_ID").Value());
    payment.ParamByName("DATE_FILED").SetAsDate(WorkingToday());
    payment.ParamByName("TRANSACTION_DATE").SetAsDate(stop);
    payment.ParamByName("RESTART_DATE").SetAsDate(start);
    std::optional<TDateTime> renewal;
    if (a("EXTEND").AsString() != "T") {
        payment.ParamByName("PAYMENT_TERM").SetAsInteger(days);
        payment.ParamByName("DESCRIPTION").SetAsString("Stopped & Restart");
        payment.ParamByName("EXTEND_TYPE").SetValue(a("EXTEND_TYPE_ID").Value());
    } else {
        payment.ParamByName("PAYMENT_TERM").SetAsInteger(0);
        payment.ParamByName("DESCRIPTION").SetAsString("Extend Expiration");
        payment.ParamByName("EXTEND_TYPE").Clear();
        renewal = DateOf(a("RENEWAL_DATE").AsDateTime()) + days;
    }
    const TDateTime incomeDate = LastIncomeDate;
    if (run_.Cache().earnedIncomeEnabled && DateOf(incomeDate) != EncodeDate(1900, 1, 1) && incomeDate > 0)
        payment.ParamByName("INCOME_DATE").SetAsDate(incomeDate);
    else
        payment.ParamByName("INCOME_DATE").Clear();
    payment.ExecQuery();
    payment.Close();
    return renewal;
}

}  // namespace closeissue
