// TPdmUEIncm: the income routines' datasets by name (see TPdmUEIncm.h).
#include "subscribers/income/TPdmUEIncm.h"

#include "session/list/TPdmList.h"
#include "session/list/VxNamedDataSets.h"

// Supplies the income routines with a table of named datasets and two free queries, which share
// one transaction apart from the list's own. The constructor hands the table to TVxNamedDataSets,
// and DataSet looks a name up there. The newest object publishes itself through the global pointer
// below, which its destructor clears again.
TPdmUEIncm* PdmUEIncm = nullptr;

namespace {

// The subscribers and payments are only read here: the income routines
// write them through TVxSubscriberRowWrite.
constexpr TVxDataSetDef kIncomeDataSets[] = {
    {"fdsAddress", "Select * From TBL_ADDRESS ", nullptr, nullptr, 0},
    {"fdsIncomeTran", "Select * From TBL_INCOME_TRANSACTION ", "TBL_INCOME_TRANSACTION", nullptr, 0},
    {"fdsIncomeTranII", "Select max(TRANSACTION_DATE) as TRANSACTION_DATE From TBL_INCOME_TRANSACTION", nullptr,
     nullptr, 0},
    {"fdsIncomeTranIII", "Select * From TBL_INCOME_TRANSACTION ", "TBL_INCOME_TRANSACTION", nullptr, 0},
    {"fdsIncomeTranIIII", "Select * From TBL_INCOME_TRANSACTION ", "TBL_INCOME_TRANSACTION", nullptr, 0},
    {"fdsPayments", "Select * From TBL_PAYMENT ", nullptr, nullptr, 0},
    {"fdsRates", "Select * From TBL_RATE ", "TBL_RATE", nullptr, 0},
    {"fdsWrk1", "Select * From TBL_ADDRESS ", nullptr, nullptr, 0},
};

}  // namespace

// ibtUEIncm is declared before the queries and datasets bound to it, so it is built first and
// destroyed last.
TPdmUEIncm::TPdmUEIncm(TPdmList& list)
    : ibtUEIncm(list.dbcList, TVxFBTransaction::Mode::ReadWrite),
      jgQ2(list.dbcList, ibtUEIncm),
      jgQ3(list.dbcList, ibtUEIncm),
      list_(list),
      dataSets_(std::make_unique<TVxNamedDataSets>(list.dbcList, std::vector<TVxFBTransaction*> {&ibtUEIncm},
                                                   kIncomeDataSets))
{
    PdmUEIncm = this;
}

TPdmUEIncm::~TPdmUEIncm()
{
    // An older object destroyed while a newer one is published must leave the newer one's pointer
    // in place.
    if (PdmUEIncm == this) PdmUEIncm = nullptr;
}

TVxFBDataSet& TPdmUEIncm::DataSet(const std::string& name) { return dataSets_->Get(name); }
