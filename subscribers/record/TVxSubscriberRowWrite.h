// TVxSubscriberRowWrite: the one read-modify-write of a subscriber's row
// (TBL_ADDRESS) and of the payment records filed with it. Every road that
// changes a subscriber outside the screen's own row writes through it (the
// screen's row posts through the same guarded update, see TPdmEditAddress):
// a payment, refund, adjustment or extension, the web posting, a payment
// history change, the renewal date recalculation, the earned income run,
// a subscriber's deletion.
//
// The subscriber's row is locked in the writing transaction before it is
// read again (Lock, Read), so no other user's change can come between that
// read and the write: a road whose change is arithmetic (a payment's new
// expiration) reads the row through Read and recomputes from it. Only the
// columns the road changed are written, and only while the row still holds
// what the road read (a value it read earlier, when the dialog opened, is
// checked, never taken as right because the row happens to hold the
// result). Another user's transaction holding the subscriber is waited for
// a while (VxFBExecuteWaiting), then EVxSubscriberBusy; a change the road cannot
// merge raises EVxFBRowChanged. Either way nothing was written, and the
// exception carries the text the user is shown.
//
// A write that gives the subscriber a rate (either of its rate columns,
// kSubscriberRateColumns) holds the rate's row in its transaction until it
// ends (HoldRate), so nobody is ever left on a removed rate: a rate already
// removed is refused in words (ERateRemoved), and a
// rate another user is removing (its deletion not yet saved) is waited for,
// then refused once it is gone; a rate the write holds cannot be removed
// before the write commits, so the removal finds the subscriber and moves
// it. The screen's row, written by its data set, holds the rate it gives
// at its commit (HoldGivenRate).
//
//   const auto now = TVxSubscriberRowWrite::Read(db, tr, 7, {"RENEWAL_DATE"});   // locked
//   TVxSubscriberRowWrite w(db, tr, 7);
//   w.Change("RENEWAL_DATE", now[0], TVxFBValue::FromDate(now[0].AsDateTime() + 365));
//   w.Write();
#pragma once

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBGuardedUpdate.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TVxFBDatabase;
class TVxFBQuery;
class TVxFBTransaction;

// The columns of a subscriber that name a rate of TBL_RATE: the rate it is
// billed on and the one its alternate address takes with a move. A rate id
// of 0 or below names no rate.
inline constexpr const char* kSubscriberRateColumns[] = {"RATE_ID", "ALT_RATE_ID"};
bool IsSubscriberRateColumn(const std::string& column);
// SQL true where the rate column `column` (qualified by its table or alias)
// names a rate id above 0 that TBL_RATE does not hold: a removed rate.
std::string NamesRemovedRateSql(const std::string& column);

// A subscriber another user's transaction still held after the row lock
// wait: "Subscriber 3 is being changed by another user; " and what became
// of this user's work.
class EVxSubscriberBusy : public EVxFBRowBusy {
public:
    explicit EVxSubscriberBusy(int addressId,
                               const std::string& outcome = "the change was not saved. Save it again.");
    int AddressID() const { return addressId_; }
    // The same refusal, told with the road's own outcome ("the payment was
    // not posted. Post it again.").
    EVxSubscriberBusy Telling(const std::string& outcome) const { return EVxSubscriberBusy(addressId_, outcome); }

private:
    int addressId_;
};

// A rate a road would give a subscriber that is gone: "The rate Senior was
// removed by another user; choose another rate." Nothing was written.
class ERateRemoved : public EVxFBRowChanged {
public:
    // `name` empty when nothing tells it any more: the rate is named by its id.
    ERateRemoved(int rateId, const std::string& name);
    int RateID() const { return rateId_; }
    const std::string& Name() const { return name_; }

private:
    int rateId_;
    std::string name_;
};

// A rate a road would give a subscriber that another user's transaction
// still held after the row lock wait (a removal or change of the rate not
// yet saved): "Rate Senior is being changed by another user; " and what
// became of this user's work.
class ERateBusy : public EVxFBRowBusy {
public:
    ERateBusy(int rateId, const std::string& name, const std::string& outcome = "the change was not saved. Save it again.");
    int RateID() const { return rateId_; }
    ERateBusy Telling(const std::string& outcome) const { return ERateBusy(rateId_, name_, outcome); }

private:
    int rateId_;
    std::string name_;
};

// Columns of a payment record and their values, in the order written.
using TPaymentRecordValues = std::vector<std::pair<std::string, TVxFBValue>>;

class TVxSubscriberRowWrite {
public:
    TVxSubscriberRowWrite(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId);

    // A column the road changes from the value it read to the wanted one.
    void Change(const std::string& column, const TVxFBValue& read, const TVxFBValue& wanted);
    bool Empty() const { return update_.Empty(); }
    // Writes the changed columns; raises EVxFBRowChanged when another user
    // changed one of them (or deleted the subscriber) since it was read. A
    // rate it gives (a changed rate column) is held first (HoldRate).
    void Write();

    // Locks subscriber `addressId` in `tr` until `tr` ends (waiting a while
    // for another user's transaction); raises EVxSubscriberBusy, or
    // EVxFBRowChanged when the subscriber is gone.
    static void Lock(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId);
    // The same with the statement kLockSql, kept prepared by the caller.
    static void Lock(TVxFBQuery& prepared, int addressId);
    static constexpr const char* kLockSql =
        "select ADDRESS_ID from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID with lock";
    // Locks in `tr`, with one statement prepared once, every subscriber of
    // TBL_ADDRESS a for whom `where` holds (its parameters set by `bind`),
    // in key order: a subscriber another user's transaction holds is waited
    // for as Lock waits, the statement run again from it; one still held
    // after the wait raises EVxSubscriberBusy naming it. A subscriber
    // deleted meanwhile is not locked.
    static void LockWhere(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& where,
                          const std::function<void(TVxFBQuery&)>& bind);
    // Locks the subscriber, then gives `columns` as they now stand in `tr`.
    static std::vector<TVxFBValue> Read(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId,
                                        const std::vector<std::string>& columns);

    // Moves the expiration (RENEWAL_DATE) of subscriber `addressId` by
    // `days` from where it stands once locked; gives the new expiration,
    // none when the subscriber has none (it keeps none).
    static std::optional<TDateTime> MoveExpiration(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId, int days);

    // Files a record in TBL_PAYMENT for subscriber `addressId` (ADDRESS_ID
    // is set here) with the subscriber locked in `tr`: the record of a change
    // is written under the same lock as the change.
    static void FileRecord(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId, const TPaymentRecordValues& values);

    // Deletes subscriber `addressId` once no other user's transaction holds it.
    static void Delete(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId);

    // Holds rate `rateId` (TBL_RATE), which `tr` gives a subscriber, until
    // `tr` ends: its row is locked in `tr`, waiting a while for another
    // user's transaction (a removal or change of the rate not yet saved).
    // Raises ERateRemoved when the rate is gone, ERateBusy after the wait.
    // An id of 0 or below (no rate) holds nothing.
    static void HoldRate(TVxFBDatabase& db, TVxFBTransaction& tr, int rateId);
    // Holds in `tr`, as one set, every rate of TBL_RATE r for whom `where`
    // holds (its parameters set by `bind`), in key order, as LockWhere
    // locks subscribers; one still held after the wait raises ERateBusy.
    static void HoldRatesWhere(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& where,
                               const std::function<void(TVxFBQuery&)>& bind);
    // Before `tr` commits subscriber `addressId` that it wrote through a data
    // set (the screen's row): holds each rate the row has in `tr` that `tr`
    // gives it (a new subscriber, or a rate other than the saved one in
    // either rate column).
    static void HoldGivenRate(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId);

private:
    // The changed columns the stored row no longer holds as read.
    std::vector<std::string> ChangedSinceRead();

    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
    int addressId_;
    TVxFBGuardedUpdate update_;
    std::vector<std::string> columns_;
    std::vector<TVxFBValue> read_;
    std::vector<TVxFBValue> givenRates_;
};

// The text of a refused write: `changed` holds the columns the other user
// changed (empty when the subscriber was deleted), named in the text by the
// subscriber screen's labels ("The other user changed: Expires.").
std::string SubscriberWriteRefusedText(const std::vector<std::string>& changed);
// "Subscriber 3 is being changed by another user; " + `outcome`.
std::string SubscriberBusyText(int addressId, const std::string& outcome);
// "Rate Senior is being changed by another user; " + `outcome`.
std::string RateBusyText(const std::string& name, const std::string& outcome);
