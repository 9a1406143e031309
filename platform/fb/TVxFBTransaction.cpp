// Start, commit and rollback of a transaction with the data modules'
// parameters (read committed, record versions, no wait).
#include "platform/fb/TVxFBTransaction.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"

#include <ibase.h>

#include <algorithm>

TVxFBTransaction::TVxFBTransaction(TVxFBDatabase& db, Mode mode) : db_(db), mode_(mode)
{
    db_.Register(this);
}

TVxFBTransaction::~TVxFBTransaction()
{
    try {
        if (InTransaction()) Rollback();
    } catch (...) {
        // Nothing to report to at destruction; the engine drops it on detach.
    }
    for (TVxFBDataSet* ds : std::vector<TVxFBDataSet*>(dataSets_)) ds->TransactionGone();
    for (TVxFBQuery* q : std::vector<TVxFBQuery*>(queries_)) q->TransactionGone();
    db_.Unregister(this);
}

void TVxFBTransaction::StartTransaction()
{
    db_.CheckOwner();
    if (InTransaction()) throw EVxException("Transaction is already active");
    if (!db_.Connected()) throw EVxException("Database not connected");
    const char tpb[] = {
        isc_tpb_version3,
        static_cast<char>(mode_ == Mode::ReadOnly ? isc_tpb_read : isc_tpb_write),
        isc_tpb_read_committed,
        isc_tpb_rec_version,
        isc_tpb_nowait,
    };
    ISC_STATUS_ARRAY status;
    isc_start_transaction(status, &handle_, 1, db_.Handle(), static_cast<unsigned short>(sizeof tpb), tpb);
    if (status[0] == 1 && status[1]) handle_ = 0;
    VxFBCheckStatus(status);
}

void TVxFBTransaction::CloseCursors()
{
    for (TVxFBQuery* q : std::vector<TVxFBQuery*>(queries_)) q->TransactionEnding();
}

void TVxFBTransaction::Commit()
{
    db_.CheckOwner();
    if (!InTransaction()) throw EVxException("Transaction is not active");
    if (commitHolds_ > 0) throw EVxException("The transaction's commits are held by the run it belongs to");
    CloseCursors();
    ISC_STATUS_ARRAY status;
    isc_commit_transaction(status, &handle_);
    VxFBCheckStatus(status);
    handle_ = 0;
}

void TVxFBTransaction::CommitRetaining()
{
    db_.CheckOwner();
    if (!InTransaction()) throw EVxException("Transaction is not active");
    if (commitHolds_ > 0) return;  // kept for the holder's commit
    ISC_STATUS_ARRAY status;
    isc_commit_retaining(status, &handle_);
    VxFBCheckStatus(status);
}

void TVxFBTransaction::Rollback()
{
    db_.CheckOwner();
    if (!InTransaction()) throw EVxException("Transaction is not active");
    CloseCursors();
    ISC_STATUS_ARRAY status;
    isc_rollback_transaction(status, &handle_);
    // A rollback that fails (a lost connection) still ends our use of it.
    handle_ = 0;
    VxFBCheckStatus(status);
}

void TVxFBTransaction::RollbackRetaining()
{
    db_.CheckOwner();
    if (!InTransaction()) throw EVxException("Transaction is not active");
    ISC_STATUS_ARRAY status;
    isc_rollback_retaining(status, &handle_);
    VxFBCheckStatus(status);
}

void TVxFBTransaction::Register(TVxFBQuery* q) { queries_.push_back(q); }
void TVxFBTransaction::Unregister(TVxFBQuery* q) { std::erase(queries_, q); }

void TVxFBTransaction::Register(TVxFBDataSet* ds) { dataSets_.push_back(ds); }
void TVxFBTransaction::Unregister(TVxFBDataSet* ds) { std::erase(dataSets_, ds); }

std::vector<TVxFBDatabase*> TVxFBTransaction::Databases() const
{
    std::vector<TVxFBDatabase*> result{&db_};
    for (TVxFBDataSet* ds : dataSets_) {
        if (std::find(result.begin(), result.end(), &ds->Database()) == result.end()) result.push_back(&ds->Database());
    }
    return result;
}
