// The data modules of a subscriber's extras: TPdmExtraEmail holds the
// subscriber's further e-mail addresses (TBL_EMAIL), TPdmUserDefined the
// list's definitions of the eight user-defined fields (TBL_UDF: which slot
// is in use, under what name and of what type). Each writes through a
// transaction of its own, apart from the subscriber's pending changes.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TPdmList;

// The row being edited or inserted is posted (or cancelled), and the
// dataset's followers told; a row in browse state is left alone.
void PostRowIfEditing(TVxFBDataSet& ds);
void CancelRowIfEditing(TVxFBDataSet& ds);

class TPdmExtraEmail {
public:
    explicit TPdmExtraEmail(TPdmList* list = nullptr);
    ~TPdmExtraEmail();
    TPdmExtraEmail(const TPdmExtraEmail&) = delete;
    TPdmExtraEmail& operator=(const TPdmExtraEmail&) = delete;

    TVxFBTransaction& ibtTransaction();
    // The addresses of the parameter ADDRESS_ID, by address; a new row
    // takes its EMAIL_ID from GEN_TBL_EMAIL_ID.
    TVxFBDataSet& fdsExtraEmail();
    void Clear();

private:
    TPdmList* list_;
    std::unique_ptr<TVxFBTransaction> transaction_;
    std::unique_ptr<TVxFBDataSet> emails_;
};

// One user-defined field's definition.
struct TUDFDefinition {
    int Slot = 0;  // 1..8: USER_DEFINED_<Slot>
    std::string Name;
    int TypeID = 0;
};

class TPdmUserDefined {
public:
    explicit TPdmUserDefined(TPdmList* list = nullptr);
    ~TPdmUserDefined();
    TPdmUserDefined(const TPdmUserDefined&) = delete;
    TPdmUserDefined& operator=(const TPdmUserDefined&) = delete;

    TVxFBTransaction& ibtUDF();
    // UDF_ID, NAME, UDF_TYPE_ID of every definition, by UDF_ID.
    TVxFBDataSet& fdsUDF();
    // Definitions the transaction sees, posted ones included.
    int DefinitionCount();
    void Clear();

    // The program database's field types (TLKP_UDF_TYPE): id and name.
    static std::map<int, std::string> TypeNames();
    // The definitions as `tr` sees them.
    static std::vector<TUDFDefinition> ReadDefinitions(TPdmList& list, TVxFBTransaction& tr);

private:
    TPdmList* list_;
    std::unique_ptr<TVxFBTransaction> transaction_;
    std::unique_ptr<TVxFBDataSet> udf_;
};
