// TVxWebSubscriberUpdates: what a web payment changes on its subscriber,
// written in the web posting's own transaction with statements prepared
// once for the run, so each payment, its staging row and its subscriber's
// changes are committed together:
//   FindByWebID      the payment's ADDRESS_ID from its web id
//   ApplyWebChanges  the payment's rate and the Autopay choice it brings
//   ApplyWebAutopay  the next Autopay date of an Autopay subscriber, one
//                    month on (the day clamped to the month's length)
// A payment whose ADDRESS_ID names no subscriber changes nothing. The
// changes go through the subscriber's guarded write (TVxSubscriberRowWrite):
// only what changed, over the values read.
#pragma once

#include "platform/fb/TVxFBQuery.h"
#include "subscribers/web/VxWebInfo.h"

class TVxFBDatabase;
class TVxFBTransaction;

class TVxWebSubscriberUpdates {
public:
    TVxWebSubscriberUpdates(TVxFBDatabase& db, TVxFBTransaction& tr);

    // Fills the payment's ADDRESS_ID from its web id; false when no
    // subscriber carries it.
    bool FindByWebID(TVxWebPaymentInfo& info);
    void ApplyWebChanges(const TVxWebPaymentInfo& info);
    void ApplyWebAutopay(const TVxWebPaymentInfo& info);

private:
    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
    TVxFBQuery findWebId_, readRate_, readAutopay_;
};
