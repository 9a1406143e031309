// The list set-up sections of the "list info files" step: start and stop
// reasons, address codes, pay codes, the audit reporting descriptions, the
// carrier charge defaults, the subscription schedule and the user-defined
// fields.
#include "import/driver/TQP2Import.h"

#include "foundation/text/VxStrUtil.h"
#include "import/converters/ImportFieldRules.h"
#include "import/converters/ListInfoSections.h"
#include "import/data/TPdmImport.h"
#include "session/seams/VxStatusProgress.h"

#include <cstdio>

namespace {

using listinfo::EditFirstRow;
using listinfo::WriteDoneLine;

// Both reason tables use sixteen-byte slots, one length byte and up to 15 characters, so slot n
// starts at the table offset plus 16 * (n - 1).
constexpr std::size_t kStartReasonOffset = 21363;
constexpr std::size_t kStopReasonOffset = 20163;
constexpr std::size_t kReasonSize = 16;
// The address codes run straight into the pay codes: 30 slots of 21 bytes from 11040 end at 11670.
// Both tables share kCodeSize, one length byte plus 20 characters.
constexpr std::size_t kAddressCodeOffset = 11040;
constexpr std::size_t kPayCodeOffset = 11670;
constexpr std::size_t kCodeSize = 21;
// These three tables also lie end to end: 5 zone texts of 21 bytes lead to 19717, and 19 category
// texts from there lead to 20116, where the one-byte category numbers start.
constexpr std::size_t kZoneDescOffset = 19612;
constexpr std::size_t kCategoryDescOffset = 19717;
constexpr std::size_t kCategoryNumberOffset = 20116;
constexpr std::size_t kChargeDefaultOffset = 902;
constexpr std::size_t kChargeDescOffset = 1112;
constexpr std::size_t kUserFieldNameOffset = 764;
constexpr std::size_t kUserFieldTypeOffset = 892;
constexpr std::size_t kNoticeFrequencyOffset = 1469;

// The order is that of the bytes at kCategoryNumberOffset: entry k names the column that takes
// byte k, so reordering this list would swap categories between columns.
constexpr const char* kCategoryColumns[] = {
    "CARRIER_EXTRA_CATEGORY",  "CARRIER_SAMPLE_CATEGORY", "CARRIER_OFFICE_PAY_CATEGORY", "CARRIER_COMP_CATEGORY",
    "CARRIER_COLLECT_CATEGORY", "MAIL_SAMPLE_CATEGORY",   "MAIL_OFFICE_PAY_CATEGORY",    "MAIL_COMP_CATEGORY",
    "MAIL_COLLECT_CATEGORY",   "RACK_RETURNS_CATEGORY",   "AGENT_RETURNS_CATEGORY",      "SHOPPER_COUNT_CATEGORY",
};
// Groups and days together follow the order of the amounts in the record, group first and then
// Monday to Sunday. ConvertCarrierDefaults only steps forward through the bytes, so the order here
// decides which column gets which amount.
constexpr const char* kChargeGroups[] = {"D_NP_U_CHARGE_", "D_NP_U_CREDIT_", "D_SHOPPER_U_CREDIT_", "R_U_CHARGE_",
                                         "A_U_CHARGE_"};
constexpr const char* kDays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};

// Pads the number to two digits, as the column names need: category 3 gives ABC_CATEGORY_DESC_03.
// The ABC_ZONE_DESC_ columns have no padding and are built without it.
std::string Numbered(const char* prefix, int n)
{
    char name[40];
    std::snprintf(name, sizeof name, "%s%02d", prefix, n);
    return name;
}

// Serves both reason tables, which differ only in offset, data set and texts. The row key is the
// slot number, so blank slots leave gaps in the numbering. The done line is written after a cancel
// too; the caller checks for that before the next table.
void ConvertReasons(TQP2Import& import, const TQP2Record& general, std::size_t offset, const char* progress,
                    const char* dataSet, const char* key, const char* column, const char* done)
{
    import.ImportStatusDialog->AddProgress(progress);
    TImportDataSet& ds = import.dmImport().DataSet(dataSet);
    // Slots 1 and 2 are not imported. The first one read is slot 3, 32 bytes into the table.
    for (int n = 3; n <= 15; ++n) {
        if (import.CancelRequested()) break;
        const std::string text = ReadShortString(general, offset + kReasonSize * static_cast<std::size_t>(n - 1), 15);
        if (TrimBlanks(text).empty()) continue;
        ds.Append();
        ds.SetInteger(key, n);
        ds.SetString(column, text);
        ds.Post();
    }
    WriteDoneLine(import, done);
}

void ConvertAddressCodes(TQP2Import& import, const TQP2Record& general)
{
    import.ImportStatusDialog->AddProgress("Doing Address Code File");
    std::string codes[30];
    for (std::size_t i = 0; i < 30; ++i) codes[i] = ReadShortString(general, kAddressCodeOffset + kCodeSize * i, 20);
    // The codes are made unique as a whole table before the first row is saved, because a clash
    // may rename a slot before or after the one being checked.
    listinfo::MakeAddressCodesUnique(codes);
    TImportDataSet& ds = import.dmImport().DataSet("idsAddressCode");
    for (int n = 1; n <= 30; ++n) {
        if (import.CancelRequested()) break;
        const std::string& code = codes[n - 1];
        if (code.empty()) continue;
        // A number the list already holds gets its text replaced, whereas ConvertPayCodes leaves
        // such a row as it is.
        if (ds.HasKey(TVxFBValue::FromInt(n))) {
            ds.EditKey(TVxFBValue::FromInt(n));
            ds.SetString("ADDRESS_CODE", code);
            ds.Post();
            continue;
        }
        // When adding a row fails, the row is dropped and logged and the loop goes on with the
        // next code. The edit path above has no handler, so an exception there ends the conversion
        // of the codes.
        try {
            ds.Append();
            ds.SetInteger("ADDRESS_CODE_ID", n);
            ds.SetString("ADDRESS_CODE", code);
            ds.Post();
        } catch (const std::exception&) {
            ds.Cancel();
            import.ConversionLog.WriteLine("Address Code: " + std::to_string(n) + " is Bad.");
        }
    }
    WriteDoneLine(import, "Done with Address Codes");
}

void ConvertPayCodes(TQP2Import& import, const TQP2Record& general)
{
    import.ImportStatusDialog->AddProgress("Doing Pay Code Description File");
    TImportDataSet& ds = import.dmImport().DataSet("idsPayCode");
    // Slot 1 is not read, so the import neither adds nor changes pay code 1.
    for (int n = 2; n <= 30; ++n) {
        if (import.CancelRequested()) break;
        const std::string text =
            ReadShortString(general, kPayCodeOffset + kCodeSize * static_cast<std::size_t>(n - 1), 20);
        if (TrimBlanks(text).empty() || ds.HasKey(TVxFBValue::FromInt(n))) continue;
        ds.Append();
        ds.SetInteger("PAYMENT_CODE_ID", n);
        // The list's own "Refund" code is the program's: the imported one is told apart.
        ds.SetString("PAYMENT_CODE", text == "Refund" ? "RefundAlt" : text);
        ds.Post();
    }
    WriteDoneLine(import, "Done with Pay Codes");
}

}  // namespace

namespace listinfo {

void WriteDoneLine(TQP2Import& import, const std::string& line)
{
    import.ConversionLog.WriteLine(line);
    import.ConversionLog.WriteLine();
}

// Leaves the data set in edit or append state on its single settings row, so the caller has to set
// its columns and then call Post. An empty table has a null first key and gets a new row.
void EditFirstRow(TImportDataSet& ds)
{
    const TVxFBValue key = ds.FirstKey();
    if (key.IsNull()) ds.Append();
    else ds.EditKey(key);
}

// Each slot is trimmed on its own turn and then compared with the other 29; a slot that matches it
// gets its own number added. With PORCH in slots 2 and 5, slot 5 becomes "PORCH 5".
void MakeAddressCodesUnique(std::string (&codes)[30])
{
    for (int i = 0; i < 30; ++i) {
        codes[i] = TrimBlanks(codes[i]).substr(0, 20);
        // Blank slots must be skipped, or they would match one another and turn into numbered
        // codes.
        if (codes[i].empty()) continue;
        // The scan starts at 0 because a later slot may equal an earlier one only once it is
        // trimmed; then the earlier slot is renamed. Cutting to 17 characters leaves room for a
        // blank and two digits within the limit of 20.
        for (int j = 0; j < 30; ++j)
            if (j != i && codes[j] == codes[i]) codes[j] = (codes[j].substr(0, 17) + " " + std::to_string(j + 1)).substr(0, 20);
    }
}

// Codes 1 to 3 give a frequency one higher than the code, so 2 becomes 3. Codes 0 and 4 are the
// ones that turn automatic expiry off, and an unknown code falls back to frequency 1 with expiry
// on.
TNotifySchedule NotifyScheduleOf(int code)
{
    switch (code) {
    case 1: return {2, true};
    case 2: return {3, true};
    case 3: return {4, true};
    case 0:
    case 4: return {1, false};
    default: return {1, true};
    }
}

void ConvertCodeTables(TQP2Import& import, const TListInfoRecords& records)
{
    ConvertReasons(import, records.General, kStartReasonOffset, "Doing Start Reason File", "idsStartReason",
                   "START_REASON_ID", "START_REASON", "Done with Start Reasons");
    // A cancelled converter returns normally after its done line, so these checks are what keeps
    // the next table from starting.
    if (import.Cancelled()) return;
    ConvertReasons(import, records.General, kStopReasonOffset, "Doing Stop Reason File", "idsStopReason",
                   "STOP_REASON_ID", "STOP_REASON", "Done with Stop Reasons");
    if (import.Cancelled()) return;
    ConvertAddressCodes(import, records.General);
    if (import.Cancelled()) return;
    ConvertPayCodes(import, records.General);
}

void ConvertAuditReporting(TQP2Import& import, const TListInfoRecords& records)
{
    import.ImportStatusDialog->AddProgress("Doing Audit Reporting File");
    TImportDataSet& ds = import.dmImport().DataSet("idsAuditReprt");
    EditFirstRow(ds);
    // A blank text is stored as one space, so these columns are not set to an empty string.
    auto description = [&](std::size_t offset) {
        const std::string text = ReadShortString(records.General, offset, 20);
        return TrimBlanks(text).empty() ? std::string(" ") : text;
    };
    for (std::size_t k = 0; k < 5; ++k)
        ds.SetString("ABC_ZONE_DESC_" + std::to_string(k + 1), description(kZoneDescOffset + kCodeSize * k));
    for (std::size_t k = 0; k < 19; ++k)
        ds.SetString(Numbered("ABC_CATEGORY_DESC_", static_cast<int>(k + 1)),
                     description(kCategoryDescOffset + kCodeSize * k));
    for (std::size_t k = 0; k < 12; ++k) {
        const int category = ReadByte(records.General, kCategoryNumberOffset + k);
        // The number must point at one of the 19 category descriptions; 0 or 20, for example, is
        // stored as 1.
        ds.SetInteger(kCategoryColumns[k], category >= 1 && category <= 19 ? category : 1);
    }
    ds.Post();
    WriteDoneLine(import, "Done with Audit Reporting Table");
}

void ConvertCarrierDefaults(TQP2Import& import, const TListInfoRecords& records)
{
    import.ImportStatusDialog->AddProgress("Doing CDRA Defaults File");
    TImportDataSet& ds = import.dmImport().DataSet("idsCDRADeflts");
    EditFirstRow(ds);
    // The position runs on through all 35 six-byte amounts. D_NP_U_CREDIT_TUE is the ninth, at 902
    // + 8 * 6 = 950, and the last one ends at 1112, where the charge descriptions begin.
    std::size_t at = kChargeDefaultOffset;
    for (const char* group : kChargeGroups)
        for (const char* day : kDays) {
            ds.SetCurrency(std::string(group) + day, Real48Amount(records.ListConfig, at));
            at += 6;
        }
    for (int n = 1; n <= 20; ++n)
        ds.SetString(Numbered("CHARGE_DESC_", n),
                     ReadShortString(records.ListConfig, kChargeDescOffset + 16 * static_cast<std::size_t>(n - 1), 15));
    ds.Post();
    WriteDoneLine(import, "Done with CDRA Defaults Table");
}

void ConvertSubSchedule(TQP2Import& import, const TListInfoRecords& records)
{
    import.ImportStatusDialog->AddProgress("Doing Sub Schedule File");
    TImportDataSet& ds = import.dmImport().DataSet("idsSubSched");
    EditFirstRow(ds);
    ds.SetInteger("SUB_SCHEDULE_ID", 1);
    const TNotifySchedule schedule = NotifyScheduleOf(ReadByte(records.ListConfig, kNoticeFrequencyOffset));
    ds.SetInteger("NOTIFY_FREQUENCY", schedule.Frequency);
    ds.SetFlag("AUTOMATICALLY_EXPIRE", schedule.AutomaticallyExpire);
    // ConvertMessages sets this switch and the notice count below from the renewal messages, so it
    // must run first for the row to carry their values.
    ds.SetFlag("SEND_EXPIRATION_NOTICE", import.State.ExpirationNoticeSwitch);
    ds.SetInteger("NOTIFY_COUNT", import.State.RenewalNoticeCount);
    ds.Post();
    WriteDoneLine(import, "Done with Sub Schedule Table");
}

void ConvertUserFields(TQP2Import& import, const TListInfoRecords& records)
{
    import.ImportStatusDialog->AddProgress("Doing User Defined Fields File");
    TImportDataSet& ds = import.dmImport().DataSet("idsUDF");
    int count = 0;
    for (int n = 1; n <= 8; ++n) {
        if (import.CancelRequested()) break;
        // Names and types are parallel tables: field 3 has its name at 764 + 32 = 796 and its type
        // byte at 892 + 2 = 894.
        const std::size_t at = kUserFieldNameOffset + 16 * static_cast<std::size_t>(n - 1);
        // Only a zero length byte marks a field as unused, so a name made of blanks still gets a
        // row and is counted.
        if (ShortStringLength(records.ListConfig, at) == 0) continue;
        ds.Append();
        ds.SetInteger("UDF_ID", n);
        SetPrintableText(ds, "NAME", ReadShortString(records.ListConfig, at, 15));
        ds.SetInteger("UDF_TYPE_ID", ReadByte(records.ListConfig, kUserFieldTypeOffset + static_cast<std::size_t>(n - 1)));
        ds.Post();
        ++count;
    }
    WriteDoneLine(import, "Done with User Define Fields Table   Record Count: " + std::to_string(count));
}

}  // namespace listinfo
