// TVxSubscriberRowWrite: the one guarded write of a subscriber's row
// (TBL_ADDRESS). Every road that changes a subscriber outside the screen's
// own row writes through it (the screen's row posts through the same
// guarded update, see TPdmEditAddress): a payment, refund, adjustment or
// extension, the web posting, a payment history change, the renewal date
// recalculation, the earned income run. Only the columns the road changed
// are set, and only while the row still holds what the road read; a road
// whose change is arithmetic (a payment's new expiration) reads the row
// again inside its transaction (Read) and recomputes first, so only a
// change it cannot merge is refused. A refusal writes nothing and raises
// EVxFBRowChanged with the text the user is shown.
//
//   TVxSubscriberRowWrite w(list.dbcList, tr, 7);
//   w.Change("RENEWAL_DATE", TVxFBValue::FromDate(read), TVxFBValue::FromDate(moved));
//   w.Write();
#pragma once

#include "platform/fb/TVxFBGuardedUpdate.h"

#include <string>
#include <vector>

class TVxFBDatabase;
class TVxFBTransaction;

class TVxSubscriberRowWrite {
public:
    TVxSubscriberRowWrite(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId);

    // A column the road changes from the value it read to the wanted one.
    void Change(const std::string& column, const TVxFBValue& read, const TVxFBValue& wanted);
    bool Empty() const { return update_.Empty(); }
    // Writes the changed columns; raises EVxFBRowChanged when another user
    // changed one of them (or deleted the subscriber) since it was read.
    void Write();

    // The columns of subscriber `addressId` as they stand now in `tr`;
    // raises EVxFBRowChanged when the subscriber is gone.
    static std::vector<TVxFBValue> Read(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId,
                                        const std::vector<std::string>& columns);

    // Moves the expiration (RENEWAL_DATE) of subscriber `addressId` by
    // `days` from where it now stands in `tr`; one without keeps none.
    static void MoveExpiration(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId, int days);

private:
    // The changed columns the stored row no longer holds as read.
    std::vector<std::string> ChangedSinceRead();

    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
    int addressId_;
    TVxFBGuardedUpdate update_;
    std::vector<std::string> columns_;
    std::vector<TVxFBValue> read_;
};

// The text of a refused write: `changed` names the columns the other user
// changed (empty when the subscriber was deleted).
std::string SubscriberWriteRefusedText(const std::vector<std::string>& changed);
