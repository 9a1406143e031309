// The renewal notice gatherer (see RenewalNotices.h).
#include "reports/gather/renewals/RenewalNotices.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/gather/keys/SortKeys.h"
#include "reports/gather/renewals/RenewalNoticeRun.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"

#include <array>
#include <memory>
#include <vector>

namespace {

// The windows by their parameter-row labels.
enum TWindow { RM1, RM2, REM, GM1, NM1, NM2, NEM, SM1, SM2, SEM, RQM1, RQM2, RQEM, kWindowCount };

const TReportExecute::TNoticeWindow& Window(const TReportExecute& exec, TWindow w)
{
    static const std::array<std::pair<int, int>, kWindowCount> kSlots = {{
        {nkRenewals, 0}, {nkRenewals, 1}, {nkRenewals, 2}, {nkGifts, 0}, {nkNewSubscribers, 0},
        {nkNewSubscribers, 1}, {nkNewSubscribers, 2}, {nkSamples, 0}, {nkSamples, 1}, {nkSamples, 2},
        {nkRequesters, 0}, {nkRequesters, 1}, {nkRequesters, 2},
    }};
    return exec.NoticeWindows[kSlots[w].first][kSlots[w].second];
}

std::string Quoted(TDateTime date)
{
    return "'" + PadDateText(DateToStrUS(date)) + "'";
}

std::string InWindow(const TReportExecute& exec, TWindow w, const char* column)
{
    const auto& window = Window(exec, w);
    return "(" + std::string(column) + " >= " + Quoted(window.Begin) + ") and (" + column + " <= " +
           Quoted(window.End) + ")";
}

std::string OnOrBefore(const TReportExecute& exec, TWindow w, const char* column)
{
    return "(" + std::string(column) + " <= " + Quoted(Window(exec, w).Begin) + ")";
}

const char* const kCommon = "((STOP_FLAG <> 'T') or ((STOP_FLAG = 'T') and (EXTEND <> 'T')))";
const char* const kNotAutopay = "((AUTOPAY is null) or (AUTOPAY = 'F'))";

bool IsOneOf(const std::string& id, std::initializer_list<const char*> ids)
{
    for (const char* one : ids)
        if (id == one)
            return true;
    return false;
}

std::string LeftZeros(const std::string& digits, std::size_t width)
{
    return digits.size() >= width ? digits : std::string(width - digits.size(), '0') + digits;
}

std::string Fixed(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

std::string Text(TVxFBQuery& q, const char* column)
{
    const TVxFBField field = q.FieldByName(column);
    return field.IsNull() ? std::string() : Trim(field.AsString());
}

std::string Number(TVxFBQuery& q, const char* column)
{
    const TVxFBField field = q.FieldByName(column);
    return field.IsNull() ? std::string() : std::to_string(field.AsInteger());
}

TDeliveryPoint PointOf(TVxFBQuery& q)
{
    return {Text(q, "ZIP"),      Text(q, "CARRT"),          Number(q, "CARRT_SEQ"),     Text(q, "BILL_ZIP"),
            Text(q, "BILL_CARRT"), Number(q, "BILL_CARRT_SEQ"), Number(q, "NP_CARRIER_ID"), Number(q, "NP_CARRIER_SEQ")};
}

bool DateIn(TVxFBQuery& q, const char* column, const TReportExecute::TNoticeWindow& window)
{
    const TVxFBField field = q.FieldByName(column);
    if (field.IsNull())
        return false;
    const double date = field.AsDateTime();
    return date >= window.Begin && date <= window.End;
}

// The subscriber's kind and message in an ordinary run; the gift pair is
// "3"/"1" when the renewal date is in the gift window of a gift.
struct TNotice {
    std::string Kind, Message, GiftKind = " ", GiftMessage = " ";
};

TNotice OrdinaryNotice(const TReportExecute& exec, TVxFBQuery& q)
{
    TNotice notice;
    notice.Message = " ";
    const bool renewalType = !q.FieldByName("NOTICE_TYPE_ID").IsNull() && q.FieldByName("NOTICE_TYPE_ID").AsInteger() == 1;
    const bool requester = !q.FieldByName("NP_PAY_TYPE_ID").IsNull() && q.FieldByName("NP_PAY_TYPE_ID").AsInteger() == 5;
    const char* column = renewalType ? "RENEWAL_DATE" : "INITIAL_START_DATE";
    const TWindow first = !renewalType ? NM1 : requester ? RQM1 : RM1;
    notice.Kind = !renewalType ? "2" : requester ? "6" : "1";
    if (DateIn(q, column, Window(exec, first)))
        notice.Message = "1";
    if (DateIn(q, column, Window(exec, static_cast<TWindow>(first + 1))))
        notice.Message = "2";
    if (notice.Message == " ")
        notice.Message = "3";
    const TVxFBField gift = q.FieldByName("GIFT_FROM");
    if (notice.Kind == "1" && DateIn(q, "RENEWAL_DATE", Window(exec, GM1)) && !gift.IsNull() && gift.AsInteger() != 0) {
        notice.GiftKind = "3";
        notice.GiftMessage = "1";
    }
    return notice;
}

TNotice ScheduledNotice(const TReportSort& sort)
{
    TNotice notice;
    const std::pair<bool, const char*> kinds[] = {{sort.NoticeRenewals, "1"}, {sort.NoticeNewSubscribers, "2"},
                                                  {sort.NoticeComps, "4"},    {sort.NoticeSamples, "5"},
                                                  {sort.NoticeRequesters, "6"}};
    for (const auto& [asked, digit] : kinds)
        if (asked) {
            notice.Kind = digit;
            notice.Message = std::to_string(ScheduledMessageNumber);
        }
    return notice;
}

// The payment rows of one run, through one prepared insert.
class TPaymentRows {
public:
    TPaymentRows(TPdmList& list, TDateTime runDate) : insert_(list.dbcList, list.ibtList), runDate_(runDate)
    {
        insert_.SetSQL("insert into TBL_PAYMENT (DATE_FILED, TRANSACTION_DATE, ADDRESS_ID, PAYMENT_CODE_ID, "
                       "DESCRIPTION, PAYMENT_TERM, SET_DATE, RESTART_DATE) values (:DATE_FILED, :TRANSACTION_DATE, "
                       ":ADDRESS_ID, :PAYMENT_CODE_ID, :DESCRIPTION, :PAYMENT_TERM, :SET_DATE, :RESTART_DATE)");
    }
    void Write(int addressID, int code, const std::string& description, int term = -1, TDateTime set = -1,
               TDateTime restart = -1)
    {
        for (int i = 0; i < insert_.ParamCount(); ++i)
            insert_.Params(i).SetValue(TVxFBValue::Null());
        insert_.ParamByName("DATE_FILED").SetAsDateTime(WorkingToday());
        insert_.ParamByName("TRANSACTION_DATE").SetAsDateTime(runDate_);
        insert_.ParamByName("ADDRESS_ID").SetAsInteger(addressID);
        insert_.ParamByName("PAYMENT_CODE_ID").SetAsInteger(code);
        if (!description.empty())
            insert_.ParamByName("DESCRIPTION").SetAsString(description);
        if (term >= 0)
            insert_.ParamByName("PAYMENT_TERM").SetAsInteger(term);
        if (set >= 0)
            insert_.ParamByName("SET_DATE").SetAsDateTime(set);
        if (restart >= 0)
            insert_.ParamByName("RESTART_DATE").SetAsDateTime(restart);
        insert_.ExecQuery();
    }

private:
    TVxFBQuery insert_;
    TDateTime runDate_;
};

void WriteParameterRows(const TReportExecute& exec, TPaymentRows& rows, int anchor, bool scheduled)
{
    struct TParameter {
        TWindow W;
        const char* Description;
        int Code, Term;
        bool Ordinary;  // written in ordinary mode
        bool ExpireDate;  // RESTART_DATE only in scheduled mode
    };
    const TParameter parameters[] = {
        {RM1, "RM1 Dt Rg", 42, 1, true, false},   {RM2, "RM2 Dt Rg", 42, 2, true, false},
        {REM, "REM Dt ", 42, 3, true, true},      {GM1, "GM1 Dt Rg", 43, 1, true, false},
        {NM1, "NM1 Dt Rg", 44, 1, true, false},   {NM2, "NM2 Dt Rg", 44, 2, true, false},
        {NEM, "NEM Dt", 44, 3, true, true},       {SM1, "SM1 Dt Rg", 45, 1, false, false},
        {SM2, "SM2 Dt Rg", 45, 2, false, false},  {SEM, "SEM Dt", 44, 3, false, false},
        {RQM1, "RQM1 Dt Rg", 45, 1, true, false}, {RQM2, "RQM2 Dt Rg", 45, 2, true, false},
        {RQEM, "RQEM Dt", 44, 3, true, false},
    };
    for (const TParameter& p : parameters) {
        const auto& window = Window(exec, p.W);
        // A window the run did not set (a year up to 1980) is no parameter
        // of a scheduled run.
        const bool written = scheduled ? DateToStrUS(window.Begin).substr(6, 4) > "1980" : p.Ordinary;
        if (written)
            rows.Write(anchor, p.Code, p.Description, p.Term, window.Begin,
                       p.ExpireDate && !scheduled ? -1 : window.End);
    }
    static const char* const kFrequencies[] = {"", "Process Manually", "Process Weekly", "Process Bi-Weekly",
                                               "Process Monthly"};
    const int frequency = ReadListNumber([] { return ConfigTree->List.Renewal.NotifyFrequency.GetAsInt32(); });
    rows.Write(anchor, 51, frequency >= 1 && frequency <= 4 ? kFrequencies[frequency] : "");
    if (scheduled)
        return;
    const bool automatic = ReadListFlag([] { return ConfigTree->List.Renewal.UseAutomaticExpiration.GetAsBoolean(); });
    rows.Write(anchor, 52, automatic ? "Auto Expire" : "Manual Expire");
    const int renewalDays = ReadListNumber([] { return ConfigTree->List.Renewal.CurrentSubExpireDays.GetAsInt32(); });
    const int newDays = ReadListNumber([] { return ConfigTree->List.Renewal.NewSubExpireDays.GetAsInt32(); });
    rows.Write(anchor, 53, automatic ? "Renewal Expire Days" : " ", automatic ? renewalDays : 0);
    rows.Write(anchor, 54, automatic ? "New Expire Days" : " ", automatic ? newDays : 0);
}

}  // namespace

std::string NoticeMessageKey(const std::string& kind, const std::string& message)
{
    static const char* const kFamilies[] = {"", "Rnwl", "New", "Gift", "Comp", "Smpl", "Rqstr"};
    if (kind.size() != 1 || kind[0] < '1' || kind[0] > '6' || message.size() != 1 || message[0] < '1' ||
        message[0] > '6')
        return {};
    if (kind == "3" && message != "1")
        return {};
    const std::string family = kFamilies[kind[0] - '0'];
    return family + (message == "3" ? " Exp MSg" : " MSg " + message);
}

TDeliverySegments DeliverySegments(int deliveryType, const TDeliveryPoint& point, bool donor)
{
    if (deliveryType == 1) {
        const bool billing = !Trim(point.BillZip).empty();
        return {" ", Fixed((billing ? point.BillZip : point.Zip).substr(0, 5), 5),
                Fixed(billing ? point.BillCarrt : point.Carrt, 4), LeftZeros(billing ? point.BillCarrtSeq : point.CarrtSeq, 4)};
    }
    if (deliveryType == 2)
        return {"1", LeftZeros(point.CarrierID, 3), LeftZeros(point.CarrierSeq, donor ? 4 : 5),
                std::string(donor ? 6 : 5, ' ')};
    return BlankSegments();
}

TDeliverySegments BlankSegments() { return {" ", std::string(13, ' '), "", ""}; }

std::string RenewalNoticeKey(const TDeliverySegments& s, const std::string& kind, const std::string& message, bool srpf)
{
    const std::string point = s.Mark + s.Second + s.Third + s.Fourth;
    return srpf ? kind + message + point : point + kind + message;
}

std::string RenewalSelectWhere(const TReportExecute& exec, bool scheduled)
{
    const std::string common = kCommon;
    const auto group = [&](const std::string& conditions) { return "(" + conditions + ")"; };
    std::vector<std::string> groups;
    const auto windowed = [&](const char* type, TWindow w, const char* column, const std::string& rest) {
        return group(std::string(type) + " and " + InWindow(exec, w, column) + rest);
    };
    const std::string newTail = " and (NP_STATUS_ID < 3) and (NP_PAY_TYPE_ID = 1)";
    const char* newType = "(NOTICE_TYPE_ID = 2) and (INITIAL_START_DATE is not null)";
    groups.push_back(windowed(newType, NM1, "INITIAL_START_DATE", newTail));
    groups.push_back(windowed(newType, NM2, "INITIAL_START_DATE", newTail));
    groups.push_back(scheduled ? windowed(newType, NEM, "INITIAL_START_DATE", newTail)
                               : group(std::string(newType) + " and " + OnOrBefore(exec, NEM, "INITIAL_START_DATE") +
                                       " and (NP_STATUS_ID < 2) and (NP_PAY_TYPE_ID = 1)"));
    const std::string renewalTail = " and (NP_STATUS_ID < 3) and (NP_PAY_TYPE_ID = 1) and " + std::string(kNotAutopay);
    groups.push_back(windowed("(NOTICE_TYPE_ID = 1)", RM1, "RENEWAL_DATE", renewalTail));
    groups.push_back(windowed("(NOTICE_TYPE_ID = 1)", RM2, "RENEWAL_DATE", renewalTail));
    groups.push_back(scheduled ? windowed("(NOTICE_TYPE_ID = 1)", REM, "RENEWAL_DATE", renewalTail)
                               : group("(NOTICE_TYPE_ID = 1) and " + common + " and " +
                                       OnOrBefore(exec, REM, "RENEWAL_DATE") +
                                       " and (NP_STATUS_ID < 2) and (NP_PAY_TYPE_ID = 1) and " + kNotAutopay));
    const std::string requesterTail = " and (NP_STATUS_ID < 3) and (NP_PAY_TYPE_ID = 5)";
    groups.push_back(windowed("(NOTICE_TYPE_ID = 1)", RQM1, "RENEWAL_DATE", requesterTail));
    groups.push_back(windowed("(NOTICE_TYPE_ID = 1)", RQM2, "RENEWAL_DATE", requesterTail));
    groups.push_back(scheduled ? windowed("(NOTICE_TYPE_ID = 1)", RQEM, "RENEWAL_DATE", requesterTail)
                               : group("(NOTICE_TYPE_ID = 1) and " + common + " and " +
                                       OnOrBefore(exec, RQEM, "RENEWAL_DATE") +
                                       " and (NP_STATUS_ID < 2) and (NP_PAY_TYPE_ID = 5)"));
    const std::string sampleTail = " and (NP_STATUS_ID < 3) and (NP_PAY_TYPE_ID = 4)";
    for (TWindow w : {SM1, SM2, SEM})
        groups.push_back(windowed("(NOTICE_TYPE_ID < 3)", w, "RENEWAL_DATE", sampleTail));
    groups.push_back(windowed("(NOTICE_TYPE_ID = 1)", GM1, "RENEWAL_DATE",
                              " and (NP_STATUS_ID < 3) and (NP_PAY_TYPE_ID = 1) and ((GIFT_FROM > 0) or "
                              "(GIFT_FROM is not null))"));
    std::string where = "Where " + common + " and (";
    for (std::size_t i = 0; i < groups.size(); ++i)
        where += (i ? " or " : "") + groups[i];
    return where + ") ";
}

void GatherRenewalNotices(std::uint8_t& result)
{
    TReportExecute& exec = *GatherRun.Engine;
    TReportSort& sort = *GatherRun.State;
    TPdmList& list = GatherList();
    const bool scheduled = sort.ScheduledNotices;
    GatherRun.RecordSource = 17;
    // 1.
    TSortKeyWriter::EmptySortTable();
    // 2. and 3.
    const TVxLines select = {"Select * From TBL_ADDRESS ", RenewalSelectWhere(exec, scheduled), "Order by ADDRESS_ID "};
    // 4.
    WriteGatherDebugFile("sqlselect.txt", select);
    // 5.
    TVxFBQuery subscribers(list.dbcList, list.ibtList);
    subscribers.SetSQL(JoinSelectLines(select));
    subscribers.ExecQuery();
    if (subscribers.Eof()) {
        subscribers.Close();
        if (!(sort.Silent || sort.NoMessages) || sort.ScheduledNoticeRun)
            vxui::MessageDlg("No data for this renewal report. \r\n\r\nReport canceled.",
                             vxui::MsgDlgType::mtInformation, vxui::mbOK);
        result = sort.ScheduledNoticeRun ? kGatherCancelled : kGatherNothing;
        return;
    }
    const std::string id = CurrentAlphaReportID();
    const bool segmented = IsOneOf(id, {"0C", "0O", "2C", "0P"});
    const bool donorSegments = IsOneOf(id, {"0C", "0O", "0P"});
    const bool srpf = CurrentReport && Trim(CurrentReport->ArchiveFileName) == "SRPF";
    TVxFBQuery donors(list.dbcList, list.ibtList);
    donors.SetSQL("Select * From TBL_ADDRESS Where ADDRESS_ID = :ADDRESS_ID");
    TSortKeyWriter keys;
    TPaymentRows payments(list, exec.ArchiveCloseDate);
    const TNotice scheduledNotice = scheduled ? ScheduledNotice(sort) : TNotice {};
    int count = 0, sortID = 0;
    // 6.
    for (; !subscribers.Eof(); subscribers.Next()) {
        if (++count % 25 == 0)
            AddGatherProgress("Renewal Sort " + std::to_string(count));
        const int addressID = subscribers.FieldByName("ADDRESS_ID").AsInteger();
        const TVxFBField deliveryField = subscribers.FieldByName("NOTICE_DELIVERY_TYPE_ID");
        const int delivery = deliveryField.IsNull() ? 0 : deliveryField.AsInteger();
        // Each subscriber's own segments: nothing carries over from the one
        // before. Blank ones still fill their 14 characters: the report reads
        // the kind and the message at their places in the key.
        const TDeliverySegments own =
            segmented ? DeliverySegments(delivery, PointOf(subscribers), false) : BlankSegments();
        const TNotice notice = scheduled ? scheduledNotice : OrdinaryNotice(exec, subscribers);
        payments.Write(addressID, 36, NoticeMessageKey(notice.Kind, notice.Message));
        if (notice.GiftKind == "3")
            payments.Write(addressID, 36, NoticeMessageKey(notice.GiftKind, notice.GiftMessage));
        TDeliverySegments keyed = own;
        const TVxFBField gift = subscribers.FieldByName("GIFT_FROM");
        if (!gift.IsNull() && gift.AsInteger() > 0) {
            // The donor's delivery point; a donor no longer on the list
            // gives blank segments behind the subscriber's mark.
            keyed = {own.Mark, std::string(13, ' '), "", ""};
            if (donorSegments) {
                donors.ParamByName("ADDRESS_ID").SetAsInteger(gift.AsInteger());
                donors.ExecQuery();
                if (!donors.Eof())
                    keyed = DeliverySegments(delivery, PointOf(donors), true);
                else
                    LogGather("Renewal Sort: the donor " + std::to_string(gift.AsInteger()) + " of subscriber " +
                              std::to_string(addressID) + " was not found");
                donors.Close();
            }
        }
        keys.Write({++sortID, 0, RenewalNoticeKey(keyed, notice.Kind, notice.Message, srpf),
                    {{"AGENT_REC_ID", TVxFBValue::FromInt(addressID)}}});
        if (notice.GiftKind == "3")
            keys.Write({++sortID, 0, RenewalNoticeKey(own, notice.GiftKind, notice.GiftMessage, srpf),
                        {{"AGENT_REC_ID", TVxFBValue::FromInt(addressID)}}});
    }
    keys.Flush();
    subscribers.Close();
    // 7. The anchor of the parameter rows: the lowest ADDRESS_ID, so that a
    // run repeated on the same list writes the same rows.
    TVxFBQuery anchor(list.dbcList, list.ibtList);
    anchor.SetSQL("Select min(ADDRESS_ID) From TBL_ADDRESS");
    anchor.ExecQuery();
    const int anchorID = anchor.Eof() || anchor.Fields(0).IsNull() ? 0 : anchor.Fields(0).AsInteger();
    anchor.Close();
    // 8.
    WriteParameterRows(exec, payments, anchorID, scheduled);
    // 9.
    TVxFBQuery& report = SetSelectText("ibq_RFile1", {"Select * From TBL_SORT ", "ORDER BY SORT_KEY "});
    if (result != kGatherCancelled && result != kGatherNothing)
        OpenAndCheckRecords(result, report);
}
