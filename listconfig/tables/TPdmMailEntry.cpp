/*
 * Builds the statements that edit mail entry points and turns the form and type numbers of the
 * current point into names. The name lookups are read once, at construction, into maps, so later
 * changes to the lookup tables do not show. SelectForms decides which points the dataset holds,
 * and the two name methods then follow its current row.
 */
#include "listconfig/tables/TPdmMailEntry.h"

namespace {

// The select, insert and update statements are all built from this list, so a column added here
// reaches all three. The key MAIL_ENTRY_ID is kept out and added by the constructor.
constexpr const char* kColumns[] = {
    "NAME", "MAILING_FORM_ID", "USE_DEFAULT_POE", "POE_CITY_STATE", "POE_ZIP", "POE_PLUS4", "MAIL_ENTRY_TYPE_ID",
    "USE_DEFAULT_VALUES", "PIECE_WEIGHT", "AUTO_SACK_COUNT", "SACK_COUNT", "AUTO_BUNDLE_COUNT", "BUNDLE_COUNT",
    "TRAY_COUNT", "AUTO_PALLET_COUNT", "PALLET_COUNT", "EDITION", "FACILITY_NAME", "FACILITY_ADDRESS", "LOCALE_CODE",
    "PERMIT", "FACILITY_NAME_8125", "FACILITY_ADDRESS_8125", "CITY_STATE_8125", "ZIP_8125", "PLUS4_8125",
    "LOCALE_CODE_8125", "CREATE_POSTAGE_FORM", "CREATE_FORM_8125", "USE_VERIFICATION_LOCATION", "USE_CUSTOM_EDITION"};

// Takes the key from the first column and the name from the second. The lookup is left open or
// closed as it was found, but an open one ends up past its last row.
std::map<int, std::string> ReadNames(TVxFBDataSet* lookup)
{
    std::map<int, std::string> names;
    if (!lookup) return names;
    const bool active = lookup->Active();
    if (!active) lookup->Open();
    for (lookup->First(); !lookup->Eof(); lookup->Next())
        names[lookup->Fields(0).AsInteger()] = lookup->Fields(1).IsNull() ? std::string() : lookup->Fields(1).AsString();
    if (!active) lookup->Close();
    return names;
}

// Empty text when there is no current row or the field is null. A key without a name shows as its
// number: key 7 missing from the map gives "7".
std::string NameOf(const std::map<int, std::string>& names, TVxFBDataSet& rows, const char* field)
{
    if (!rows.Active() || rows.IsEmpty() || rows.FieldByName(field).IsNull()) return {};
    const int key = rows.FieldByName(field).AsInteger();
    const auto found = names.find(key);
    return found == names.end() ? std::to_string(key) : found->second;
}

}  // namespace

TPdmMailEntry::TPdmMailEntry(TVxFBDatabase& db, TVxFBDataSet* forms, TVxFBDataSet* types)
    : ibtMailEntry(db, TVxFBTransaction::Mode::ReadWrite),
      fdsMailEntry(db, ibtMailEntry),
      MailingForms(ReadNames(forms)),
      MailEntryTypes(ReadNames(types))
{
    // `sets` starts empty while the other two start with the key, so an update never changes
    // MAIL_ENTRY_ID.
    std::string columns = "MAIL_ENTRY_ID", values = ":MAIL_ENTRY_ID", sets;
    for (const char* column : kColumns) {
        columns += std::string(", ") + column;
        values += std::string(", :") + column;
        sets += std::string(sets.empty() ? "" : ", ") + column + " = :" + column;
    }
    fdsMailEntry.Name = "fdsMailEntry";
    fdsMailEntry.SelectSQL = "select " + columns +
                             " from TBL_MAIL_ENTRY where MAILING_FORM_ID = :FORM_ONE or MAILING_FORM_ID = :FORM_TWO "
                             "order by MAIL_ENTRY_ID";
    fdsMailEntry.InsertSQL = "insert into TBL_MAIL_ENTRY (" + columns + ") values (" + values + ")";
    fdsMailEntry.UpdateSQL = "update TBL_MAIL_ENTRY set " + sets + " where MAIL_ENTRY_ID = :OLD_MAIL_ENTRY_ID";
    fdsMailEntry.DeleteSQL = "delete from TBL_MAIL_ENTRY where MAIL_ENTRY_ID = :OLD_MAIL_ENTRY_ID";
    fdsMailEntry.SetAutoKey("TBL_MAIL_ENTRY", "MAIL_ENTRY_ID");
    // Only binds the starting forms, as the dataset is not open yet.
    SelectForms(1, 2);
}

void TPdmMailEntry::SelectForms(int formOne, int formTwo)
{
    const bool active = fdsMailEntry.Active();
    if (active) fdsMailEntry.Close();
    fdsMailEntry.ParamByName("FORM_ONE").SetAsInteger(formOne);
    fdsMailEntry.ParamByName("FORM_TWO").SetAsInteger(formTwo);
    if (active) fdsMailEntry.Open();
}

std::string TPdmMailEntry::MailingFormName() { return NameOf(MailingForms, fdsMailEntry, "MAILING_FORM_ID"); }
std::string TPdmMailEntry::MailEntryTypeName() { return NameOf(MailEntryTypes, fdsMailEntry, "MAIL_ENTRY_TYPE_ID"); }
