// One run's hold on its transaction (see TVxFBTransactionHold.h). The holds
// are kept here, by transaction, for the transaction's own commit and
// rollback to ask; a worker thread of the run may ask too.
#include "platform/fb/TVxFBTransactionHold.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBTransaction.h"

#include <map>
#include <mutex>

namespace {

std::mutex holdsLock;
std::map<const TVxFBTransaction*, const TVxFBTransactionHold*> holds;

void SetHolder(const TVxFBTransaction& tr, const TVxFBTransactionHold* holder)
{
    std::lock_guard<std::mutex> lock(holdsLock);
    if (holder) holds[&tr] = holder;
    else holds.erase(&tr);
}

}  // namespace

bool IsHeld(const TVxFBTransaction& tr)
{
    std::lock_guard<std::mutex> lock(holdsLock);
    return holds.count(&tr) > 0;
}

TVxFBTransactionHold::TVxFBTransactionHold(TVxFBTransaction& tr) : tr_(tr)
{
    if (IsHeld(tr_)) throw EVxException("The transaction is already held by another run");
    if (!tr_.InTransaction()) tr_.StartTransaction();
    SetHolder(tr_, this);
}

TVxFBTransactionHold::~TVxFBTransactionHold() { SetHolder(tr_, nullptr); }

void TVxFBTransactionHold::Commit()
{
    SetHolder(tr_, nullptr);
    tr_.Commit();
}

void TVxFBTransactionHold::Rollback()
{
    SetHolder(tr_, nullptr);
    tr_.Rollback();
}

void TVxFBTransactionHold::CommitRetaining()
{
    SetHolder(tr_, nullptr);
    try {
        tr_.CommitRetaining();
    } catch (...) {
        SetHolder(tr_, this);
        throw;
    }
    SetHolder(tr_, this);
}
