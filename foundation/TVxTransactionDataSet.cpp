// The datasets of each transaction, kept while they live.
#include "foundation/TVxTransactionDataSet.h"

#include "foundation/TVxDataSource.h"
#include "platform/fb/TVxFBTransaction.h"

#include <algorithm>

namespace {

// Every living transaction dataset in the order it was made. Data modules
// make and free their datasets on the main thread.
std::vector<TVxFBDataSet*>& Living()
{
    static std::vector<TVxFBDataSet*> list;
    return list;
}

}  // namespace

TVxTransactionDataSet::TVxTransactionDataSet(TVxFBDatabase& db, TVxFBTransaction& tr) : TVxFBDataSet(db, tr)
{
    Living().push_back(this);
}

TVxTransactionDataSet::~TVxTransactionDataSet()
{
    auto& list = Living();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    VxDataSetGone(*this);
}

std::vector<TVxFBDataSet*> TVxTransactionDataSet::DataSetsOf(const TVxFBTransaction& tr)
{
    std::vector<TVxFBDataSet*> result;
    for (TVxFBDataSet* ds : Living()) {
        if (&ds->Transaction() == &tr) result.push_back(ds);
    }
    return result;
}

std::vector<TVxFBDatabase*> TVxTransactionDataSet::DatabasesOf(TVxFBTransaction& tr) { return {&tr.Database()}; }
