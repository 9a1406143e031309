/*
 * Reads the descriptions of the exception tables from a lookup set owned elsewhere and edits the
 * entries of one table at a time in its own transaction. SelectTable comes first: it sets
 * current_, which then decides the parent id of new rows and the rules SetDatum checks against.
 */
#include "listconfig/tables/TPdmExceptionTables.h"

#include "base/VxException.h"

namespace {

// A column the lookup set lacks counts as a flag that is off.
bool Flag(TVxFBDataSet& rows, const char* field)
{
    const int index = rows.FieldIndex(field);
    return index >= 0 && rows.Fields(index).AsString() == "T";
}

}  // namespace

TPdmExceptionTables::TPdmExceptionTables(TVxFBDatabase& db, TVxFBDataSet& lookup)
    : ibtPET(db, TVxFBTransaction::Mode::ReadWrite),
      fdsPostalExceptions(db, ibtPET),
      fdsMailEntryPoints(db, ibtPET),
      lookup_(lookup)
{
    fdsPostalExceptions.Name = "fdsPostalExceptions";
    fdsPostalExceptions.SelectSQL =
        "select POSTAL_EXCEPTION_DATA_ID, DATUM, DATUM2, POSTAL_EXCEPTION_ID, MAIL_ENTRY_ID "
        "from TBL_POSTAL_EXCEPTION_DATA where POSTAL_EXCEPTION_ID = :POSTAL_EXCEPTION_ID order by DATUM2, DATUM";
    fdsPostalExceptions.InsertSQL =
        "insert into TBL_POSTAL_EXCEPTION_DATA (POSTAL_EXCEPTION_DATA_ID, DATUM, DATUM2, POSTAL_EXCEPTION_ID, "
        "MAIL_ENTRY_ID) values (:POSTAL_EXCEPTION_DATA_ID, :DATUM, :DATUM2, :POSTAL_EXCEPTION_ID, :MAIL_ENTRY_ID)";
    fdsPostalExceptions.UpdateSQL =
        "update TBL_POSTAL_EXCEPTION_DATA set DATUM = :DATUM, DATUM2 = :DATUM2, "
        "POSTAL_EXCEPTION_ID = :POSTAL_EXCEPTION_ID, MAIL_ENTRY_ID = :MAIL_ENTRY_ID "
        "where POSTAL_EXCEPTION_DATA_ID = :OLD_POSTAL_EXCEPTION_DATA_ID";
    fdsPostalExceptions.DeleteSQL =
        "delete from TBL_POSTAL_EXCEPTION_DATA where POSTAL_EXCEPTION_DATA_ID = :OLD_POSTAL_EXCEPTION_DATA_ID";
    fdsPostalExceptions.KeyField = "POSTAL_EXCEPTION_DATA_ID";
    fdsPostalExceptions.GeneratorName = "GEN_TBL_POSTAL_EX_DATA_ID";
    fdsPostalExceptions.ParamByName("POSTAL_EXCEPTION_ID").SetAsInteger(0);
    // Reads current_ when a row is created, so new rows follow the latest SelectTable. The handler
    // keeps this object's address, so the object must stay in place.
    fdsPostalExceptions.OnNewRecord = [this](TVxFBDataSet& rows) {
        rows.FieldByName("POSTAL_EXCEPTION_ID").SetAsInteger(current_.id);
    };

    fdsMailEntryPoints.Name = "fdsMailEntryPoints";
    // Form 1's entry points are listed for every choice; those of the form in PARAM1 join them
    // only with CREATE_FORM_8125 set.
    fdsMailEntryPoints.SelectSQL =
        "select MAIL_ENTRY_ID, NAME from TBL_MAIL_ENTRY where MAILING_FORM_ID = 1 "
        "or (MAILING_FORM_ID = :PARAM1 and CREATE_FORM_8125 = 'T') order by NAME";
    fdsMailEntryPoints.ParamByName("PARAM1").SetAsInteger(0);
}

// Walks the shared lookup set from first row to last and leaves it at its end, so a caller cannot
// count on its position afterwards. A null name becomes empty text and a null type 0.
std::vector<TExceptionTable> TPdmExceptionTables::Tables()
{
    std::vector<TExceptionTable> tables;
    if (!lookup_.Active()) lookup_.Open();
    for (lookup_.First(); !lookup_.Eof(); lookup_.Next()) {
        TExceptionTable table;
        table.id = lookup_.FieldByName("POSTAL_EXCEPTION_ID").AsInteger();
        table.name = lookup_.FieldByName("NAME").IsNull() ? std::string() : lookup_.FieldByName("NAME").AsString();
        table.type = lookup_.FieldByName("EXCEPTION_TYPE").IsNull() ? 0 : lookup_.FieldByName("EXCEPTION_TYPE").AsInteger();
        auto name = lookup_.FieldByName("DATUM_NAME");
        table.flags.datumName = name.IsNull() ? std::string() : name.AsString();
        table.flags.zip3 = Flag(lookup_, "USES_ZIP3");
        table.flags.zip5 = Flag(lookup_, "USES_ZIP5");
        table.flags.zip5RouteType = Flag(lookup_, "USES_ZIP5_ROUTE_TYPE");
        table.flags.other = Flag(lookup_, "USES_OTHER");
        table.flags.prefix = Flag(lookup_, "USES_A_PREFIX");
        table.flags.mailEntry = Flag(lookup_, "USES_MAIL_ENTRY");
        tables.push_back(table);
    }
    return tables;
}

void TPdmExceptionTables::SelectTable(const TExceptionTable& table)
{
    current_ = table;
    fdsPostalExceptions.Close();
    fdsPostalExceptions.ParamByName("POSTAL_EXCEPTION_ID").SetAsInteger(table.id);
    fdsPostalExceptions.Open();
    // For a table that is not ordered, the entry points stay as the previous selection left them.
    if (table.Ordered()) {
        fdsMailEntryPoints.Close();
        fdsMailEntryPoints.ParamByName("PARAM1").SetAsInteger(table.MailingForm());
        fdsMailEntryPoints.Open();
    }
}

// The text is checked before the field is touched, so a fault reaches the caller as an exception
// and the row keeps its old value. The caller puts the row into edit state and posts it.
void TPdmExceptionTables::SetDatum(const std::string& text)
{
    const std::string fault = ExceptionDatumFault(current_.flags, text);
    if (!fault.empty()) throw EVxException(fault);
    fdsPostalExceptions.FieldByName("DATUM").SetAsString(text);
}

// For display only: the group break marker is shown in words, while any other datum comes back
// unchanged.
std::string TPdmExceptionTables::DatumText(const std::string& datum)
{
    return datum == GroupBreakDatum ? std::string("Group Break") : datum;
}
