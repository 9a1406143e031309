// The guarded write of a subscriber row (see TVxSubscriberRowWrite.h).
#include "subscribers/record/TVxSubscriberRowWrite.h"
#include "subscribers/record/VxSubscriberFieldLabels.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/VxFBLockWait.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Runs a step that locks the subscriber's row, telling a busy row as the
// subscriber's.
template <typename Step>
auto AsSubscriber(int addressId, Step step)
{
    // EVxSubscriberBusy is itself an EVxFBRowBusy, so it has to be caught first and passed on;
    // otherwise its own outcome text would be lost in the conversion below.
    try {
        return step();
    } catch (const EVxSubscriberBusy&) {
        throw;
    } catch (const EVxFBRowBusy&) {
        throw EVxSubscriberBusy(addressId);
    }
}

// A rate as the user knows it: by its name, or its id when nothing tells the name.
std::string RateLabel(int rateId, const std::string& name) { return name.empty() ? std::to_string(rateId) : name; }

// The name of rate `rateId` as `tr` reads it (a removal not yet saved still
// shows it); none when the rate is gone.
std::optional<std::string> RateName(TVxFBDatabase& db, TVxFBTransaction& tr, int rateId)
{
    TVxFBQuery q(db, tr);
    q.SetSQL("select RATE_NAME from TBL_RATE where RATE_ID = :RATE_ID");
    q.ParamByName("RATE_ID").SetAsInteger(rateId);
    q.ExecQuery();
    std::optional<std::string> name;
    // There are three results: no value when the rate is gone, an empty string when its name is
    // null, and the name itself. HoldRate takes only the first as a removal, so the two empty
    // cases must stay distinct.
    if (!q.Eof()) name = q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
    q.Close();
    return name;
}

// The subscriber's rates (kSubscriberRateColumns) as `tr` reads them; none
// where the row or a rate is missing.
std::vector<std::optional<int>> RatesOf(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId)
{
    std::string columns;
    for (const char* column : kSubscriberRateColumns) columns += (columns.empty() ? "" : ", ") + std::string(column);
    TVxFBQuery q(db, tr);
    q.SetSQL("select " + columns + " from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    q.ExecQuery();
    // Sized and ordered as kSubscriberRateColumns, so index i means the same column in any two
    // results; HoldGivenRate relies on this when it compares them.
    std::vector<std::optional<int>> rates(std::size(kSubscriberRateColumns));
    for (std::size_t i = 0; !q.Eof() && i < rates.size(); ++i)
        if (!q.Fields(static_cast<int>(i)).IsNull()) rates[i] = q.Fields(static_cast<int>(i)).AsInteger();
    q.Close();
    return rates;
}

}  // namespace

// A removed rate is raised as a changed row and a held one as a busy row, so code that catches
// only the platform's errors still tells "choose again" from "try again".
ERateRemoved::ERateRemoved(int rateId, const std::string& name)
    : EVxFBRowChanged("The rate " + RateLabel(rateId, name) + " was removed by another user; choose another rate."),
      rateId_(rateId), name_(name)
{
}

ERateBusy::ERateBusy(int rateId, const std::string& name, const std::string& outcome)
    : EVxFBRowBusy(RateBusyText(RateLabel(rateId, name), outcome)), rateId_(rateId), name_(name)
{
}

EVxSubscriberBusy::EVxSubscriberBusy(int addressId, const std::string& outcome)
    : EVxFBRowBusy(SubscriberBusyText(addressId, outcome)), addressId_(addressId)
{
}

TVxSubscriberRowWrite::TVxSubscriberRowWrite(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId)
    : db_(db), tr_(tr), addressId_(addressId), update_("TBL_ADDRESS", "ADDRESS_ID", TVxFBValue::FromInt(addressId))
{
}

void TVxSubscriberRowWrite::Change(const std::string& column, const TVxFBValue& read, const TVxFBValue& wanted)
{
    update_.Change(column, read, wanted);
    // Only real differences are kept below. columns_ and read_ grow together, because
    // ChangedSinceRead pairs them by index.
    if (read == wanted) return;
    if (IsSubscriberRateColumn(column)) givenRates_.push_back(wanted);
    columns_.push_back(column);
    read_.push_back(read);
}

void TVxSubscriberRowWrite::Write()
{
    // New rates are locked before the subscriber is updated, so none can be removed between this
    // check and the end of the transaction. A null takes the rate away and leaves nothing to hold.
    for (const TVxFBValue& rate : givenRates_)
        if (!rate.IsNull()) HoldRate(db_, tr_, rate.AsInteger());
    if (AsSubscriber(addressId_, [this] { return update_.Execute(db_, tr_); })) return;
    // The update has already been refused here; the extra read only finds out which columns to
    // name in the message.
    throw EVxFBRowChanged(SubscriberWriteRefusedText(ChangedSinceRead()));
}

std::vector<std::string> TVxSubscriberRowWrite::ChangedSinceRead()
{
    // Compared by the engine, which knows each column's type.
    std::string tests;
    // Each column yields 0 for unchanged or 1 for changed, and "is not distinct from" counts two
    // nulls as equal, which "=" would not. With CITY as :R0 and ZIP as :R1, a result of 0, 1 names
    // ZIP.
    for (std::size_t i = 0; i < columns_.size(); ++i)
        tests += (i ? ", " : "") + std::string("iif(") + columns_[i] + " is not distinct from :R" + std::to_string(i) +
                 ", 0, 1)";
    TVxFBQuery q(db_, tr_);
    q.SetSQL("select " + tests + " from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    for (std::size_t i = 0; i < columns_.size(); ++i) q.ParamByName("R" + std::to_string(i)).SetValue(read_[i]);
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId_);
    q.ExecQuery();
    std::vector<std::string> changed;
    // If the row is gone the list stays empty, which SubscriberWriteRefusedText words as deleted
    // or changed.
    for (std::size_t i = 0; !q.Eof() && i < columns_.size(); ++i)
        if (q.Fields(static_cast<int>(i)).AsInteger() != 0) changed.push_back(columns_[i]);
    q.Close();
    return changed;
}

void TVxSubscriberRowWrite::Lock(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId)
{
    TVxFBQuery q(db, tr);
    q.SetSQL(kLockSql);
    Lock(q, addressId);
}

// The query must take :ADDRESS_ID and return a row when it has locked one. It is closed again
// here, so the caller can run it for the next subscriber; the lock itself lasts until the
// transaction ends.
void TVxSubscriberRowWrite::Lock(TVxFBQuery& prepared, int addressId)
{
    prepared.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    AsSubscriber(addressId, [&] { VxFBExecuteWaiting(prepared, SubscriberBusyText(addressId, "")); });
    const bool found = !prepared.Eof();
    prepared.Close();
    // No row means the subscriber was deleted, which is raised as changed and not as busy because
    // waiting longer would not help.
    if (!found) throw EVxFBRowChanged(SubscriberWriteRefusedText({}));
}

namespace {

// Locks in `tr`, with one statement, the rows of `table` (with its alias)
// for whom `where` holds, in the order of `key`; a row another transaction
// holds is waited for as the other roads wait, the statement run again from
// it. Gives the key of the row still held after the wait, none once all are
// locked. A row deleted meanwhile is not locked.
std::optional<int> LockInKeyOrder(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& table,
                                  const std::string& key, const std::string& where,
                                  const std::function<void(TVxFBQuery&)>& bind)
{
    // The rows after :LOCKED_THROUGH: a try goes on from the last row the
    // one before locked, so the wait begins again at each held row.
    const std::string rows = "from " + table + " where " + key + " > cast(:LOCKED_THROUGH as integer) and (" + where + ") order by " + key;
    TVxFBQuery lock(db, tr);
    lock.SetSQL("select " + key + " " + rows + " with lock");
    // Keys are compared with ">", so starting from the lowest integer lets the first try take in
    // the whole set.
    int lockedThrough = std::numeric_limits<int>::min();
    TVxFBLockWait wait;
    for (;;) {
        const int before = lockedThrough;
        // Runs again on each try, and for the query that finds the held row, so it must give the
        // same values each time and leave :LOCKED_THROUGH alone.
        bind(lock);
        lock.ParamByName("LOCKED_THROUGH").SetAsInteger(lockedThrough);
        try {
            // Rows are locked one by one as they are fetched, so this holds the last locked key
            // even when the next fetch throws. With keys 3, 5 and 9 and row 5 held elsewhere, the
            // first try locks 3 and fails, and the next asks only for keys above 3.
            for (lock.ExecQuery(); !lock.Eof(); lock.Next()) lockedThrough = lock.Fields(0).AsInteger();
            lock.Close();
            return std::nullopt;
        } catch (const EVxFBError& e) {
            lock.Close();
            // Only a lock conflict is worth waiting for; any other error goes to the caller. Rows
            // locked so far stay locked in the transaction.
            if (!VxFBIsLockConflict(e)) throw;
        }
        // A try that locked at least one more row starts the wait afresh, so the limit applies to
        // each held row and not to the whole set.
        if (lockedThrough != before) wait.Restart();
        if (wait.Passed()) {
            // The held row is the next of the set.
            TVxFBQuery held(db, tr);
            // Read without "with lock", so that it finds the key for the message instead of
            // running into the same conflict.
            held.SetSQL("select first 1 " + key + " " + rows);
            bind(held);
            held.ParamByName("LOCKED_THROUGH").SetAsInteger(lockedThrough);
            held.ExecQuery();
            const std::optional<int> id = held.Eof() ? std::nullopt : std::optional<int>(held.Fields(0).AsInteger());
            held.Close();
            // Gone meanwhile: the next try passes it.
            if (id) return id;
        }
        wait.Pause();
    }
}

}  // namespace

void TVxSubscriberRowWrite::LockWhere(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& where,
                                      const std::function<void(TVxFBQuery&)>& bind)
{
    // The fixed key order makes two transactions with overlapping sets meet at the same row,
    // instead of each holding a row the other needs. The condition may refer to the table by its
    // alias a.
    if (const std::optional<int> held = LockInKeyOrder(db, tr, "TBL_ADDRESS a", "a.ADDRESS_ID", where, bind))
        throw EVxSubscriberBusy(*held);
}

void TVxSubscriberRowWrite::HoldRatesWhere(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& where,
                                           const std::function<void(TVxFBQuery&)>& bind)
{
    // The condition uses the alias r here. A rate that is gone by the time its name is read is
    // shown by its id, since RateLabel falls back to that for an empty name.
    if (const std::optional<int> held = LockInKeyOrder(db, tr, "TBL_RATE r", "r.RATE_ID", where, bind))
        throw ERateBusy(*held, RateName(db, tr, *held).value_or(""));
}

std::vector<TVxFBValue> TVxSubscriberRowWrite::Read(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId,
                                                    const std::vector<std::string>& columns)
{
    // Locking first means no other user can change the row between this read and a write that
    // follows in the same transaction.
    Lock(db, tr, addressId);
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + column;
    TVxFBQuery q(db, tr);
    // With no columns asked for, ADDRESS_ID keeps the statement valid, and the result is an empty
    // list.
    q.SetSQL("select " + (list.empty() ? std::string("ADDRESS_ID") : list) +
             " from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    q.ExecQuery();
    if (q.Eof()) {
        q.Close();
        throw EVxFBRowChanged(SubscriberWriteRefusedText({}));
    }
    std::vector<TVxFBValue> values;
    for (std::size_t i = 0; i < columns.size(); ++i) values.push_back(q.Fields(static_cast<int>(i)).Value());
    q.Close();
    return values;
}

std::optional<TDateTime> TVxSubscriberRowWrite::MoveExpiration(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId,
                                                               int days)
{
    const TVxFBValue now = Read(db, tr, addressId, {"RENEWAL_DATE"}).front();
    // Without a date there is nothing to move, and the empty result tells the caller so.
    if (now.IsNull()) return std::nullopt;
    const TDateTime moved = now.AsDateTime() + days;
    // Zero days returns the date as it stands without a write, though the row has been locked by
    // the read.
    if (days == 0) return moved;
    TVxSubscriberRowWrite write(db, tr, addressId);
    write.Change("RENEWAL_DATE", now, TVxFBValue::FromDate(moved));
    write.Write();
    return moved;
}

void TVxSubscriberRowWrite::FileRecord(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId,
                                       const TPaymentRecordValues& values)
{
    // The lock keeps the subscriber from being deleted while the payment is filed, and raises
    // before the insert if the row is already gone.
    Lock(db, tr, addressId);
    std::string columns = "ADDRESS_ID", markers = ":ADDRESS_ID";
    // Column list and markers grow in step, and each value is bound under its column's name. The
    // names go into the SQL as they are, so they must be real columns, each given once, and
    // ADDRESS_ID must not be among them.
    for (const auto& [column, value] : values) {
        columns += ", " + column;
        markers += ", :" + column;
    }
    TVxFBQuery q(db, tr);
    q.SetSQL("insert into TBL_PAYMENT (" + columns + ") values (" + markers + ")");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    for (const auto& [column, value] : values) q.ParamByName(column).SetValue(value);
    q.ExecQuery();
    q.Close();
}

void TVxSubscriberRowWrite::Delete(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId)
{
    // Raises when the subscriber is already gone or stays busy, so the delete below does not pass
    // unnoticed over a missing row.
    Lock(db, tr, addressId);
    TVxFBQuery q(db, tr);
    q.SetSQL("delete from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    q.ExecQuery();
    q.Close();
}

void TVxSubscriberRowWrite::HoldRate(TVxFBDatabase& db, TVxFBTransaction& tr, int rateId)
{
    // Ids of zero or below stand for no rate, in line with the "> 0" test in NamesRemovedRateSql.
    if (rateId <= 0) return;
    // Read before the wait, so that the message can still name a rate that is removed while this
    // user waits.
    const std::optional<std::string> name = RateName(db, tr, rateId);
    if (!name) throw ERateRemoved(rateId, "");
    TVxFBQuery q(db, tr);
    q.SetSQL("select RATE_ID from TBL_RATE where RATE_ID = :RATE_ID with lock");
    q.ParamByName("RATE_ID").SetAsInteger(rateId);
    try {
        VxFBExecuteWaiting(q, RateBusyText(RateLabel(rateId, *name), ""));
    } catch (const EVxFBRowBusy&) {
        throw ERateBusy(rateId, *name);
    }
    const bool held = !q.Eof();
    q.Close();
    // Removed while this user waited.
    if (!held) throw ERateRemoved(rateId, *name);
}

void TVxSubscriberRowWrite::HoldGivenRate(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId)
{
    const std::vector<std::optional<int>> given = RatesOf(db, tr, addressId);
    // A subscriber without any rate needs no second transaction.
    if (std::none_of(given.begin(), given.end(), [](const std::optional<int>& rate) { return rate.has_value(); })) return;
    // A separate transaction sees only committed data, so the difference between the two reads is
    // what this save changes. If tr reads rate 7 where 4 is committed, 7 is held; an unchanged
    // rate is not. For a new subscriber nothing is committed yet, so each given rate counts as
    // new.
    TVxFBTransaction saved(db, TVxFBTransaction::Mode::ReadOnly);
    const std::vector<std::optional<int>> before = RatesOf(db, saved, addressId);
    saved.Commit();
    for (std::size_t i = 0; i < given.size(); ++i)
        if (given[i] && before[i] != given[i]) HoldRate(db, tr, *given[i]);
}

bool IsSubscriberRateColumn(const std::string& column)
{
    for (const char* rate : kSubscriberRateColumns)
        if (column == rate) return true;
    return false;
}

// A null column fails the "> 0" test, so an unset rate is not reported as removed. The inner query
// uses the alias r, so a column whose name also exists in TBL_RATE must come qualified with
// another alias.
std::string NamesRemovedRateSql(const std::string& column)
{
    return "(" + column + " > 0 and not exists (select 1 from TBL_RATE r where r.RATE_ID = " + column + "))";
}

std::string SubscriberWriteRefusedText(const std::vector<std::string>& changed)
{
    // Worded as the subscriber screen's box.
    if (changed.empty())
        return "This subscriber was deleted or changed by another user while you had it open, so this change was "
               "not saved.";
    std::string text = "This subscriber was changed by another user while you had it open, so this change was not "
                       "saved.\r\n\nThe other user changed:";
    // Each field named as the screen labels it.
    for (std::size_t i = 0; i < changed.size(); ++i) text += (i ? ", " : " ") + SubscriberFieldName(changed[i]);
    return text + ".\r\n\nThe subscriber is shown as it now stands; check it and enter the change again.";
}

// The outcome completes the sentence after the semicolon: 12 with "try again later." gives
// "Subscriber 12 is being changed by another user; try again later."
std::string SubscriberBusyText(int addressId, const std::string& outcome)
{
    return "Subscriber " + std::to_string(addressId) + " is being changed by another user; " + outcome;
}

std::string RateBusyText(const std::string& name, const std::string& outcome)
{
    return "Rate " + name + " is being changed by another user; " + outcome;
}
