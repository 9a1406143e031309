// The datasets of each transaction, kept while they live.
#include "foundation/TVxTransactionDataSet.h"

#include "foundation/TVxDataSource.h"
#include "platform/fb/TVxFBTransaction.h"

#include <algorithm>
#include <mutex>

namespace {

// Every living transaction dataset in the order it was made; a worker's
// data module may make or free its datasets on its own thread.
std::vector<TVxFBDataSet*>& Living()
{
    static std::vector<TVxFBDataSet*> list;
    return list;
}

std::mutex& LivingLock()
{
    static std::mutex lock;
    return lock;
}

}  // namespace

TVxTransactionDataSet::TVxTransactionDataSet(TVxFBDatabase& db, TVxFBTransaction& tr) : TVxFBDataSet(db, tr)
{
    std::lock_guard<std::mutex> hold(LivingLock());
    Living().push_back(this);
}

TVxTransactionDataSet::~TVxTransactionDataSet()
{
    {
        std::lock_guard<std::mutex> hold(LivingLock());
        auto& list = Living();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    VxDataSetGone(*this);
}

std::vector<TVxFBDataSet*> TVxTransactionDataSet::DataSetsOf(const TVxFBTransaction& tr)
{
    std::vector<TVxFBDataSet*> result;
    std::lock_guard<std::mutex> hold(LivingLock());
    for (TVxFBDataSet* ds : Living()) {
        if (&ds->Transaction() == &tr) result.push_back(ds);
    }
    return result;
}

std::vector<TVxFBDatabase*> TVxTransactionDataSet::DatabasesOf(TVxFBTransaction& tr) { return {&tr.Database()}; }
