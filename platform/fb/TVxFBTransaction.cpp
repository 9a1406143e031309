// Start, commit and rollback of a transaction with the data modules'
// parameters (read committed, record versions, no wait).
#include "platform/fb/TVxFBTransaction.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransactionHold.h"
#include "platform/fb/VxFBEngineCall.h"

#include <ibase.h>

#include <algorithm>
#include <string>

namespace {

// A held transaction belongs to its run until the run's own end (see
// TVxFBTransactionHold.h): nothing the run calls may end it.
void RefuseWhenHeld(const TVxFBTransaction& tr, const char* what)
{
    // Commit, Rollback and RollbackRetaining ask this before they touch any cursor, so a refused
    // call changes nothing. The holder's own commit passes because TVxFBTransactionHold removes
    // its entry before it calls in here.
    if (IsHeld(tr))
        throw EVxException(std::string(what) + " refused: the transaction is held by a run that commits it once, at its end");
}

}  // namespace

TVxFBTransaction::TVxFBTransaction(TVxFBDatabase& db, Mode mode) : db_(&db), mode_(mode)
{
    // Lets the database reach this object through DatabaseGone when it goes first.
    db_->Register(this);
}

TVxFBDatabase& TVxFBTransaction::NoDatabase()
{
    throw EVxException("Database not connected");
}

TVxFBTransaction::~TVxFBTransaction()
{
    // A transaction that is still held, or whose database has gone, makes Rollback raise. The
    // catch keeps that from leaving the destructor.
    try {
        if (InTransaction()) Rollback();
    } catch (...) {
        // Nothing to report to at destruction; the engine drops it on detach.
    }
    // The loops run over copies, so a dataset or query that unregisters itself during the call
    // does not invalidate the iteration.
    for (TVxFBDataSet* ds : std::vector<TVxFBDataSet*>(dataSets_)) ds->TransactionGone();
    for (TVxFBQuery* q : std::vector<TVxFBQuery*>(queries_)) q->TransactionGone();
    if (db_) db_->Unregister(this);
}

void TVxFBTransaction::StartTransaction()
{
    Database().CheckOwner();
    if (InTransaction()) throw EVxException("Transaction is already active");
    if (!Database().Connected()) throw EVxException("Database not connected");
    // The version item has to come first in the block. The mode is read here and nowhere later,
    // which is why SetMode only affects the next start.
    const char tpb[] = {
        isc_tpb_version3,
        static_cast<char>(mode_ == Mode::ReadOnly ? isc_tpb_read : isc_tpb_write),
        isc_tpb_read_committed,
        isc_tpb_rec_version,
        isc_tpb_nowait,
    };
    ISC_STATUS_ARRAY status;
    VxFBEngineCall(isc_start_transaction(status, &handle_, 1, Database().Handle(),
                                         static_cast<unsigned short>(sizeof tpb), tpb));
    // Clears the handle on an error status before the check below raises, so InTransaction stays
    // false after a failed start.
    if (status[0] == 1 && status[1]) handle_ = 0;
    VxFBCheckStatus(status);
}

void TVxFBTransaction::CloseCursors()
{
    for (TVxFBQuery* q : std::vector<TVxFBQuery*>(queries_)) q->TransactionEnding();
}

void TVxFBTransaction::Commit()
{
    Database().CheckOwner();
    RefuseWhenHeld(*this, "Commit");
    if (!InTransaction()) throw EVxException("Transaction is not active");
    // Cursors are closed while the transaction still lives, because open datasets fetch their
    // remaining rows through it.
    CloseCursors();
    ISC_STATUS_ARRAY status;
    VxFBEngineCall(isc_commit_transaction(status, &handle_));
    // A failed commit raises before the handle is cleared, so the transaction stays active and can
    // still be rolled back. Its cursors are closed by then.
    VxFBCheckStatus(status);
    handle_ = 0;
}

void TVxFBTransaction::CommitRetaining()
{
    Database().CheckOwner();
    if (!InTransaction()) throw EVxException("Transaction is not active");
    if (IsHeld(*this)) return;  // the holder's one commit keeps this work with the rest
    ISC_STATUS_ARRAY status;
    VxFBEngineCall(isc_commit_retaining(status, &handle_));
    VxFBCheckStatus(status);
}

void TVxFBTransaction::Rollback()
{
    Database().CheckOwner();
    RefuseWhenHeld(*this, "Rollback");
    if (!InTransaction()) throw EVxException("Transaction is not active");
    CloseCursors();
    ISC_STATUS_ARRAY status;
    VxFBEngineCall(isc_rollback_transaction(status, &handle_));
    // A rollback that fails (a lost connection) still ends our use of it.
    handle_ = 0;
    VxFBCheckStatus(status);
}

void TVxFBTransaction::RollbackRetaining()
{
    Database().CheckOwner();
    // Unlike CommitRetaining, this raises under a hold: skipping it silently would keep work that
    // the caller meant to discard.
    RefuseWhenHeld(*this, "RollbackRetaining");
    if (!InTransaction()) throw EVxException("Transaction is not active");
    ISC_STATUS_ARRAY status;
    VxFBEngineCall(isc_rollback_retaining(status, &handle_));
    VxFBCheckStatus(status);
}

void TVxFBTransaction::Register(TVxFBQuery* q) { queries_.push_back(q); }
void TVxFBTransaction::Unregister(TVxFBQuery* q) { std::erase(queries_, q); }

void TVxFBTransaction::Register(TVxFBDataSet* ds) { dataSets_.push_back(ds); }
void TVxFBTransaction::Unregister(TVxFBDataSet* ds) { std::erase(dataSets_, ds); }

std::vector<TVxFBDatabase*> TVxFBTransaction::Databases() const
{
    // The list keeps first-seen order without duplicates; a database that has gone is left out.
    std::vector<TVxFBDatabase*> result;
    if (db_) result.push_back(db_);
    for (TVxFBDataSet* ds : dataSets_) {
        if (std::find(result.begin(), result.end(), &ds->Database()) == result.end()) result.push_back(&ds->Database());
    }
    return result;
}
