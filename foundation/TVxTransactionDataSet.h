// TVxTransactionDataSet: the dataset of a data module that editing dialogs
// control. It is an ordinary Firebird dataset that makes itself known to
// its transaction's list while it lives, so an edit controller pointed at
// the transaction finds every dataset working in it, and it lets its data
// sources go when it is freed.
#pragma once

#include "platform/fb/TVxFBDataSet.h"

#include <string>
#include <vector>

class TVxTransactionDataSet : public TVxFBDataSet {
public:
    TVxTransactionDataSet(TVxFBDatabase& db, TVxFBTransaction& tr);
    ~TVxTransactionDataSet() override;

    // The name the data module gives it (in messages about the dataset).
    std::string Name;

    // The datasets of a transaction alive now, in the order they were made.
    static std::vector<TVxFBDataSet*> DataSetsOf(const TVxFBTransaction& tr);
    // The databases a transaction works on, in its order.
    static std::vector<TVxFBDatabase*> DatabasesOf(TVxFBTransaction& tr);
};
