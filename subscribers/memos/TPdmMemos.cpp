// The memo data modules (see TPdmMemos.h).
#include "subscribers/memos/TPdmMemos.h"

#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"

#include <algorithm>

namespace {

// The memo rows with their reasons and delivery type; the condition follows.
constexpr const char* kMemosHead =
    "select m.MEMO_ID, m.ADDRESS_ID, m.RECORD_PART, m.DELIVERY_ROUTE, m.MEMO_TYPE, m.MEMO_DATE, m.LINE1, m.LINE2, "
    "m.LINE3, m.START_STOP_REASON, m.USE_ALT_ADDRESS, m.REPORT_SORT, m.STATUS, m.DELIVERY_TYPE_ID, "
    "(select r.START_REASON from TBL_START_REASON r where r.START_REASON_ID = m.START_STOP_REASON) START_REASON, "
    "(select s.STOP_REASON from TBL_STOP_REASON s where s.STOP_REASON_ID = m.START_STOP_REASON) STOP_REASON, "
    "(select t.DESCRIPTION from TBL_DELIVERY_TYPE t where t.DELIVERY_TYPE_ID = m.DELIVERY_TYPE_ID) DELIVERY_TYPE "
    "from TBL_MEMO m where ";

// Shared by the select and the refresh of the single memo, so a refreshed row has the same columns
// as an opened one. CTIME and MTIME are only read: neither the insert nor the update lists them.
constexpr const char* kMemoColumns =
    "MEMO_ID, CTIME, MTIME, ADDRESS_ID, RECORD_PART, DELIVERY_ROUTE, MEMO_TYPE, MEMO_DATE, LINE1, LINE2, LINE3, "
    "START_STOP_REASON, USE_ALT_ADDRESS, REPORT_SORT";

}  // namespace

// ---------------------------------------------------------------- memo list

TPdmMemos::TPdmMemos(TPdmList* list) : list_(list) {}

TPdmMemos::~TPdmMemos() { Clear(); }

// Without a list of its own the module falls back on dmList, which must then exist.
TPdmList& TPdmMemos::List() const { return list_ ? *list_ : *dmList; }

// The dataset goes first because it was built on the transaction. Work not committed is rolled
// back, and references handed out earlier by fdsMemos or ibtMemos are no longer valid; the next
// call builds new objects.
void TPdmMemos::Clear()
{
    memos_.reset();
    if (transaction_ && transaction_->InTransaction()) transaction_->Rollback();
    transaction_.reset();
}

TVxFBTransaction& TPdmMemos::ibtMemos()
{
    // Created at first use, so the module can be constructed before it is used with the list's
    // database.
    if (!transaction_) transaction_ = std::make_unique<TVxFBTransaction>(List().dbcList);
    return *transaction_;
}

TVxFBDataSet& TPdmMemos::fdsMemos()
{
    // Only builds the dataset. The caller sets ADDRESS_ID and opens it.
    if (!memos_) {
        memos_ = std::make_unique<TVxFBDataSet>(List().dbcList, ibtMemos());
        memos_->Name = "fdsMemos";
        // Newest memo first; the id settles the order of memos with the same date.
        memos_->SelectSQL =
            std::string(kMemosHead) + "m.ADDRESS_ID = :ADDRESS_ID order by m.MEMO_DATE desc, m.MEMO_ID desc";
        // Uses the same head as the select, so a refreshed row also gets its reason and delivery
        // type texts anew.
        memos_->RefreshSQL = std::string(kMemosHead) + "m.MEMO_ID = :OLD_MEMO_ID";
    }
    return *memos_;
}

const std::string& TPdmMemos::MemoTypeName(int type)
{
    // The types are read once and then kept, so later changes to the lookup are not seen. While
    // dmProgram is missing the flag stays false, and a later call tries again.
    if (!typesRead_ && dmProgram) {
        typesRead_ = true;
        TVxFBDataSet& types = dmProgram->DataSet("fdsLkMemoType");
        types.CloseOpen();
        for (types.First(); !types.Eof(); types.Next())
            typeNames_[types.FieldByName("MEMO_TYPE_ID").AsInteger()] = types.FieldByName("MEMO_TYPE").AsString();
    }
    // Static, because the method returns a reference, which must stay valid when the type is
    // unknown.
    static const std::string none;
    const auto it = typeNames_.find(type);
    return it == typeNames_.end() ? none : it->second;
}

bool TPdmMemos::IsStartPart(int part)
{
    // Each start part has its stop part one higher in IsStopPart, such as 1 and 2 or 14 and 15.
    // The two lists must not overlap, since CurrentText asks for a start first.
    static constexpr int kStarts[] = {1, 4, 6, 11, 14, 16};
    return std::find(std::begin(kStarts), std::end(kStarts), part) != std::end(kStarts);
}

bool TPdmMemos::IsStopPart(int part)
{
    static constexpr int kStops[] = {2, 5, 7, 12, 15, 17};
    return std::find(std::begin(kStops), std::end(kStops), part) != std::end(kStops);
}

std::string TPdmMemos::WhatText(const TVxFBValue& recordPart, const std::string& deliveryType)
{
    // No record part gives an empty text, while a part without a wording of its own, such as 4,
    // gives "Unknown". Part 11 with the delivery type "Mail" gives "Start Mail Shopper".
    if (recordPart.IsNull()) return {};
    const std::string d = deliveryType.empty() ? "Unknown Delivery Type" : deliveryType;
    switch (recordPart.AsInteger()) {
    case 0: return "General Memo";
    case 1: return "Start " + d + " Newspaper";
    case 2: return "Stop " + d + " Newspaper";
    case 11: return "Start " + d + " Shopper";
    case 12: return "Stop " + d + " Shopper";
    default: return "Unknown";
    }
}

std::string TPdmMemos::GeneralReason(const std::vector<TVxFBValue>& lines)
{
    std::string reason;
    // Null lines are skipped and the final Trim removes the last separator: "Gate", null and "Blue
    // door " give "Gate Blue door".
    for (const auto& line : lines)
        if (!line.IsNull()) reason += Trim(line.AsString()) + " ";
    return Trim(reason);
}

TMemoText TPdmMemos::CurrentText()
{
    TVxFBDataSet& m = fdsMemos();
    TMemoText text;
    // With the list closed or empty all texts keep their defaults, and no field is read.
    if (!m.Active() || m.IsEmpty()) return text;
    const TVxFBValue part = m.FieldByName("RECORD_PART").Value();
    const int p = part.AsInteger();
    text.TypeName = MemoTypeName(m.FieldByName("MEMO_TYPE").AsInteger());
    const std::string start = m.FieldByName("START_REASON").AsString();
    const std::string stop = m.FieldByName("STOP_REASON").AsString();
    // The null test keeps a memo without a record part from passing as part 0, the general memo
    // whose reason is its own lines.
    if (!part.IsNull() && p == 0)
        text.Reason = GeneralReason({m.FieldByName("LINE1").Value(), m.FieldByName("LINE2").Value(),
                                     m.FieldByName("LINE3").Value()});
    else if (IsStartPart(p))
        text.Reason = start;
    else if (IsStopPart(p))
        text.Reason = stop;
    // Unlike Reason, this stays empty for a general memo.
    text.SSReason = IsStartPart(p) ? start : IsStopPart(p) ? stop : std::string();
    // Only the exact text "T" reads as "Yes"; a null or any other value reads as "No".
    text.AltYesNo = m.FieldByName("USE_ALT_ADDRESS").AsString() == "T" ? "Yes" : "No";
    text.What = WhatText(part, m.FieldByName("DELIVERY_TYPE").AsString());
    return text;
}

// ---------------------------------------------------------------- one memo

TPdmEditMemo::TPdmEditMemo(TPdmList* list) : list_(list) {}

TPdmEditMemo::~TPdmEditMemo() { Clear(); }

TPdmList& TPdmEditMemo::List() const { return list_ ? *list_ : *dmList; }

// Same order as in TPdmMemos: the dataset before its transaction, and whatever was not committed
// is rolled back.
void TPdmEditMemo::Clear()
{
    memo_.reset();
    if (transaction_ && transaction_->InTransaction()) transaction_->Rollback();
    transaction_.reset();
}

TVxFBTransaction& TPdmEditMemo::ibtMemo()
{
    // Separate from the list's transaction, so a memo can be saved or dropped while the memo list
    // stays open on its own.
    if (!transaction_) transaction_ = std::make_unique<TVxFBTransaction>(List().dbcList);
    return *transaction_;
}

TVxFBDataSet& TPdmEditMemo::fdsMemo()
{
    if (!memo_) {
        memo_ = std::make_unique<TVxFBDataSet>(List().dbcList, ibtMemo());
        memo_->Name = "fdsMemo";
        // Holds at most one row; MEMO_ID must be set before each opening.
        memo_->SelectSQL = std::string("select ") + kMemoColumns + " from TBL_MEMO where MEMO_ID = :MEMO_ID";
        memo_->InsertSQL =
            "insert into TBL_MEMO (MEMO_ID, ADDRESS_ID, RECORD_PART, DELIVERY_ROUTE, MEMO_TYPE, MEMO_DATE, LINE1, LINE2, "
            "LINE3, START_STOP_REASON, USE_ALT_ADDRESS, REPORT_SORT) values (:MEMO_ID, :ADDRESS_ID, :RECORD_PART, "
            ":DELIVERY_ROUTE, :MEMO_TYPE, :MEMO_DATE, :LINE1, :LINE2, :LINE3, :START_STOP_REASON, :USE_ALT_ADDRESS, "
            ":REPORT_SORT)";
        // The row is found by OLD_MEMO_ID, the key as it was read, and the key itself is not among
        // the updated columns.
        memo_->UpdateSQL =
            "update TBL_MEMO set ADDRESS_ID = :ADDRESS_ID, RECORD_PART = :RECORD_PART, DELIVERY_ROUTE = :DELIVERY_ROUTE, "
            "MEMO_TYPE = :MEMO_TYPE, MEMO_DATE = :MEMO_DATE, LINE1 = :LINE1, LINE2 = :LINE2, LINE3 = :LINE3, "
            "START_STOP_REASON = :START_STOP_REASON, USE_ALT_ADDRESS = :USE_ALT_ADDRESS, REPORT_SORT = :REPORT_SORT "
            "where MEMO_ID = :OLD_MEMO_ID";
        memo_->DeleteSQL = "delete from TBL_MEMO where MEMO_ID = :OLD_MEMO_ID";
        memo_->RefreshSQL = std::string("select ") + kMemoColumns + " from TBL_MEMO where MEMO_ID = :OLD_MEMO_ID";
        // New rows get their MEMO_ID this way; NewMemo in the dialog does not set one.
        memo_->SetAutoKey("TBL_MEMO", "MEMO_ID");
    }
    return *memo_;
}

std::vector<std::pair<int, std::string>> TPdmEditMemo::DeliveryRoutes()
{
    TVxFBTransaction& tr = ibtMemo();
    // The dialog usually has this transaction open for the memo being edited. Only a transaction
    // started here is committed below, as otherwise reading the routes would also commit the
    // user's unfinished work.
    const bool started = !tr.InTransaction();
    if (started) tr.StartTransaction();
    TVxFBQuery q(List().dbcList, tr);
    // Routes with an id of 995 or more are not offered.
    q.SetSQL("select DELIVERY_ROUTE_ID, NAME from TBL_DELIVERY_ROUTE where DELIVERY_ROUTE_ID < 995 "
             "order by DELIVERY_ROUTE_ID");
    q.ExecQuery();
    std::vector<std::pair<int, std::string>> routes;
    for (; !q.Eof(); q.Next()) {
        std::string number = std::to_string(q.Fields(0).AsInteger());
        // Pads the number to three digits: 7 becomes "H007" and 42 "H042". The size test keeps the
        // unsigned subtraction from wrapping round for longer numbers.
        number.insert(0, number.size() < 3 ? 3 - number.size() : 0, '0');
        routes.emplace_back(q.Fields(0).AsInteger(), "H" + number + " " + q.Fields(1).AsString());
    }
    q.Close();
    if (started) tr.Commit();
    return routes;
}
