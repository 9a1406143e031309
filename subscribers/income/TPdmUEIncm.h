// TPdmUEIncm: the datasets of the per-subscriber income routines, on the
// list's connection and a transaction of their own (ibtUEIncm: read-write,
// read committed, record versions, no waiting). The routines set each
// dataset's select text before they use it.
//
//   TPdmUEIncm incomeData(*dmList);        // publishes PdmUEIncm while it lives
//   Currency balance = GetServiceBalance(TheIncomeContext(), addressId);
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <memory>
#include <string>

class TPdmList;
class TVxNamedDataSets;

class TPdmUEIncm {
public:
    explicit TPdmUEIncm(TPdmList& list);
    ~TPdmUEIncm();
    TPdmUEIncm(const TPdmUEIncm&) = delete;
    TPdmUEIncm& operator=(const TPdmUEIncm&) = delete;

    TPdmList& List() { return list_; }

    TVxFBTransaction ibtUEIncm;
    // fdsAddress, fdsIncomeTran, fdsIncomeTranII (the newest income date),
    // fdsIncomeTranIII, fdsIncomeTranIIII, fdsPayments, fdsRates, fdsWrk1.
    TVxFBDataSet& DataSet(const std::string& name);
    // The free queries.
    TVxFBQuery jgQ2;
    TVxFBQuery jgQ3;

private:
    TPdmList& list_;
    std::unique_ptr<TVxNamedDataSets> dataSets_;
};

// The module of the running program (set while one exists).
extern TPdmUEIncm* PdmUEIncm;
