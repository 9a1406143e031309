// The extra e-mail and user-defined field modules (see TPdmUserDefined.h).
#include "subscribers/userfields/TPdmUserDefined.h"

#include "foundation/data/TVxDataSource.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"

namespace {

// A null `list` means the global dmList, looked up again at each call and not at construction, so
// a module may be built before that list exists. One of the two must be set before the first
// transaction or dataset is asked for.
TPdmList& ListOf(TPdmList* list) { return list ? *list : *dmList; }

// Stores an empty text of `field` as null, before every post.
void EmptyAsNull(TVxFBDataSet& ds, const char* field)
{
    // The handler keeps the pointer and not a copy of the text, so `field` must outlive the
    // dataset; the callers here pass literals. Only a wholly empty text becomes null: a single
    // space is stored as it is.
    ds.BeforePost = [field](TVxFBDataSet& d) {
        if (!d.FieldByName(field).IsNull() && d.FieldByName(field).AsString().empty()) d.FieldByName(field).Clear();
    };
}

bool Editing(const TVxFBDataSet& ds)
{
    return ds.State() == TVxDataSetState::dsEdit || ds.State() == TVxDataSetState::dsInsert;
}

}  // namespace

void PostRowIfEditing(TVxFBDataSet& ds)
{
    if (Editing(ds)) ds.Post();
    // Runs in browse state too, so followers are told even when nothing was posted.
    VxDataSetChanged(ds);
}

void CancelRowIfEditing(TVxFBDataSet& ds)
{
    if (Editing(ds)) ds.Cancel();
    VxDataSetChanged(ds);
}

// ---------------------------------------------------------------- e-mail

TPdmExtraEmail::TPdmExtraEmail(TPdmList* list) : list_(list) {}

TPdmExtraEmail::~TPdmExtraEmail() { Clear(); }

void TPdmExtraEmail::Clear()
{
    // The dataset goes first because it was built on the transaction destroyed below. Rows posted
    // but not yet committed are lost in the rollback. The next accessor call builds a new pair.
    emails_.reset();
    if (transaction_ && transaction_->InTransaction()) transaction_->Rollback();
    transaction_.reset();
}

TVxFBTransaction& TPdmExtraEmail::ibtTransaction()
{
    if (!transaction_) transaction_ = std::make_unique<TVxFBTransaction>(ListOf(list_).dbcList);
    return *transaction_;
}

TVxFBDataSet& TPdmExtraEmail::fdsExtraEmail()
{
    if (!emails_) {
        emails_ = std::make_unique<TVxFBDataSet>(ListOf(list_).dbcList, ibtTransaction());
        emails_->Name = "fdsExtraEmail";
        emails_->SelectSQL =
            "select EMAIL_ID, ADDRESS_ID, EMAIL from TBL_EMAIL where ADDRESS_ID = :ADDRESS_ID order by EMAIL";
        emails_->InsertSQL = "insert into TBL_EMAIL (EMAIL_ID, ADDRESS_ID, EMAIL) values (:EMAIL_ID, :ADDRESS_ID, :EMAIL)";
        emails_->UpdateSQL = "update TBL_EMAIL set ADDRESS_ID = :ADDRESS_ID, EMAIL = :EMAIL where EMAIL_ID = :OLD_EMAIL_ID";
        emails_->DeleteSQL = "delete from TBL_EMAIL where EMAIL_ID = :OLD_EMAIL_ID";
        emails_->RefreshSQL = "select EMAIL_ID, ADDRESS_ID, EMAIL from TBL_EMAIL where EMAIL_ID = :OLD_EMAIL_ID";
        emails_->SetAutoKey("TBL_EMAIL", "EMAIL_ID");
        EmptyAsNull(*emails_, "EMAIL");
    }
    return *emails_;
}

// ---------------------------------------------------------------- definitions

TPdmUserDefined::TPdmUserDefined(TPdmList* list) : list_(list) {}

TPdmUserDefined::~TPdmUserDefined() { Clear(); }

void TPdmUserDefined::Clear()
{
    udf_.reset();
    if (transaction_ && transaction_->InTransaction()) transaction_->Rollback();
    transaction_.reset();
}

TVxFBTransaction& TPdmUserDefined::ibtUDF()
{
    if (!transaction_) transaction_ = std::make_unique<TVxFBTransaction>(ListOf(list_).dbcList);
    return *transaction_;
}

TVxFBDataSet& TPdmUserDefined::fdsUDF()
{
    if (!udf_) {
        udf_ = std::make_unique<TVxFBDataSet>(ListOf(list_).dbcList, ibtUDF());
        udf_->Name = "fdsUDF";
        udf_->SelectSQL = "select UDF_ID, NAME, UDF_TYPE_ID from TBL_UDF order by UDF_ID";
        // Unlike the e-mail set, this one has no SetAutoKey: UDF_ID is the slot number itself, so
        // the code that inserts a row must fill it before posting.
        udf_->InsertSQL = "insert into TBL_UDF (UDF_ID, NAME, UDF_TYPE_ID) values (:UDF_ID, :NAME, :UDF_TYPE_ID)";
        udf_->UpdateSQL = "update TBL_UDF set NAME = :NAME, UDF_TYPE_ID = :UDF_TYPE_ID where UDF_ID = :OLD_UDF_ID";
        udf_->DeleteSQL = "delete from TBL_UDF where UDF_ID = :OLD_UDF_ID";
        udf_->RefreshSQL = "select UDF_ID, NAME, UDF_TYPE_ID from TBL_UDF where UDF_ID = :OLD_UDF_ID";
        // Reads every row as soon as the set opens, so whoever walks or counts the definitions has
        // them all.
        udf_->AfterOpen = [](TVxFBDataSet& d) { d.FetchAll(); };
        EmptyAsNull(*udf_, "NAME");
    }
    return *udf_;
}

int TPdmUserDefined::DefinitionCount()
{
    // Counts inside the module's own transaction, so pending work is included: two committed
    // definitions and one posted make 3, while a row still being typed does not count. The
    // transaction is left running.
    TVxFBTransaction& tr = ibtUDF();
    if (!tr.InTransaction()) tr.StartTransaction();
    TVxFBQuery q(ListOf(list_).dbcList, tr);
    q.SetSQL("select count(*) from TBL_UDF");
    q.ExecQuery();
    const int count = q.Fields(0).AsInteger();
    q.Close();
    return count;
}

std::map<int, std::string> TPdmUserDefined::TypeNames()
{
    std::map<int, std::string> names;
    // Without the program module the map is empty, and callers must supply their own names for the
    // types.
    if (!dmProgram) return names;
    TVxFBDataSet& types = dmProgram->DataSet("fdsLkUDF");
    // Reopened on each call to read the types afresh. The dataset belongs to dmProgram, and the
    // loop leaves its cursor at the end.
    types.CloseOpen();
    for (types.First(); !types.Eof(); types.Next())
        names[types.FieldByName("UDF_TYPE_ID").AsInteger()] = types.FieldByName("UDF_TYPE").AsString();
    return names;
}

std::vector<TUDFDefinition> TPdmUserDefined::ReadDefinitions(TPdmList& list, TVxFBTransaction& tr)
{
    // Only a transaction started here is committed below; one the caller already had running stays
    // open with its pending changes.
    const bool started = !tr.InTransaction();
    if (started) tr.StartTransaction();
    TVxFBQuery q(list.dbcList, tr);
    q.SetSQL("select UDF_ID, NAME, UDF_TYPE_ID from TBL_UDF order by UDF_ID");
    q.ExecQuery();
    std::vector<TUDFDefinition> definitions;
    // Slots are passed on as stored, without a range check, so a caller that indexes by slot must
    // check for 1 to 8 itself.
    for (; !q.Eof(); q.Next())
        definitions.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).AsInteger()});
    q.Close();
    if (started) tr.Commit();
    return definitions;
}
