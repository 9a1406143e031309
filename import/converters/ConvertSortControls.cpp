// The last sections of the "list info files" step: the periodical and
// standard mail sort controls with their presort limits, the publication
// information and the version dates. Table rows go through the import data
// module, configuration values through the import's own tree bound to the
// new list, the version dates through the program's tree.
#include "import/driver/TQP2Import.h"

#include "foundation/config/utListConfig.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "import/converters/ImportFieldRules.h"
#include "import/converters/ListInfoSections.h"
#include "import/data/TPdmImport.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxStatusProgress.h"

#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

using listinfo::EditFirstRow;
using listinfo::WriteDoneLine;

// General record.
constexpr std::size_t kPublicationNameOffset = 18962;
// This switch and the ones below are single bytes of the general record, where any value but 0
// means on.
constexpr std::size_t kIncomeSwitchOffset = 20410;
constexpr std::size_t kNewspaperSwitchOffset = 20480;
constexpr std::size_t kShopperSwitchOffset = 20481;
constexpr std::size_t kFrequencyOffset = 20482;
constexpr std::size_t kUseAdcDiscountOffset = 20412;
constexpr std::size_t kListNameOffset = 20128;
// System configuration record.
constexpr std::size_t kShopperTypeOffset = 2242;

// Ties a table column to one byte of a sort control record. SetFlags stores true for any value but
// 0.
struct TFlagColumn {
    const char* column;
    std::size_t offset;
};
// A text as stored, with its non-printable characters blanked, or a date
// text (mm/dd/yyyy) for a date column.
enum TTextKind { tkPlain, tkCleaned, tkDate };
// The offset is that of the length byte, with up to maxLength characters after it. EDITION, at 55
// with 10 characters, therefore fills bytes 55 to 65 and ISSUE_DATE starts at 66.
struct TTextColumn {
    const char* column;
    std::size_t offset;
    std::size_t maxLength;
    TTextKind kind;
};

const TFlagColumn kFlags2c[] = {
    {"USE_SKIP_SACK_TAG_TABLE", 16}, {"USE_FIRM_NAME", 40},    {"AUTOMATED_MAILING", 12}, {"USE_SAMPLE_TABLE", 9},
    {"ASFM100_MACHINABLE", 38},      {"USE_DMM950_RULES", 41}, {"USE_DMM910_RULES", 12},  {"USE_DMM920_RULES", 46},
    {"WS_ASCENDING", 2},             {"PRINT_CARRT", 3},       {"NON_INSERTED_LAST", 17}, {"SACK_TABLE_OVERRIDE", 18},
    {"NONSUB_10PC_RULE", 37},        {"ALL_TUBS", 22},         {"USE_TUBS", 291},         {"TUBS_PRINT_LAST", 96},
};
const TTextColumn kTexts2c[] = {
    {"PUBLICATION_NUMBER", 48, 6, tkCleaned}, {"EDITION", 55, 10, tkCleaned},   {"ISSUE_DATE", 66, 8, tkDate},
    {"FREQUENCY", 75, 10, tkPlain},        {"POSTAL_FINANCE_NUMBER", 86, 10, tkCleaned}, {"MAIL_DATE", 97, 19, tkDate},
    {"POE_CITY_STATE", 117, 30, tkCleaned},   {"CONTACT_PERSON", 243, 30, tkPlain}, {"CONTACT_PHONE", 274, 16, tkPlain},
};
// The standard mail record has its own layout, so a column found in both tables can have a
// different offset here: SACK_TABLE_OVERRIDE is byte 50, against 18 in the periodical record.
const TFlagColumn kFlags3c[] = {
    {"USE_SKIP_SACK_TAG_TABLE", 17}, {"AUTOMATED_MAILING", 13}, {"USE_BUNDLE_ROUTE_TABLE", 8},
    {"ASFM100_MACHINABLE", 65},      {"USE_DMM950_RULES", 70},  {"USE_DMM910_RULES", 72},
    {"USE_DMM920_RULES", 73},        {"WS_ASCENDING", 2},       {"PRINT_CARRT", 3},
    {"NON_INSERTED_LAST", 49},       {"SACK_TABLE_OVERRIDE", 50}, {"USE_CURRENT_RESIDENT", 9},
};
const TTextColumn kTexts3c[] = {
    {"MAILING_DATE", 75, 10, tkDate},         {"PERMIT_NO", 86, 14, tkPlain},
    {"PHONE", 101, 12, tkPlain},               {"POE_CITY_STATE", 18, 30, tkCleaned},
    {"RECEIPT_NO", 114, 14, tkPlain},          {"PERMIT_HOLDER_LINE1", 131, 30, tkCleaned},
    {"PERMIT_HOLDER_LINE2", 162, 30, tkCleaned},  {"PERMIT_HOLDER_LINE3", 193, 30, tkCleaned},
    {"PERMIT_HOLDER_LINE4", 224, 30, tkCleaned},  {"LIST_OWNER_LINE1", 255, 30, tkCleaned},
    {"LIST_OWNER_LINE2", 286, 30, tkCleaned},     {"LIST_OWNER_LINE3", 317, 30, tkCleaned},
    {"LIST_OWNER_LINE4", 348, 30, tkCleaned},     {"MAILING_AGENT_LINE1", 379, 30, tkCleaned},
    {"MAILING_AGENT_LINE2", 410, 30, tkCleaned},  {"MAILING_AGENT_LINE3", 441, 30, tkCleaned},
    {"MAILING_AGENT_LINE4", 472, 30, tkCleaned},  {"PERMIT_HOLDER_PHONE", 503, 15, tkPlain},
    {"MAILING_AGENT_PHONE", 519, 15, tkPlain}, {"SIGNED_BY", 535, 30, tkCleaned},
    {"SIGNED_BY_PHONE", 566, 15, tkPlain},
};

// Guards choice columns against unset or damaged bytes. With a highest value of 2, a stored 2
// stays 2, while 0 and 7 both become 1.
int InRangeOrOne(int value, int highest) { return value >= 1 && value <= highest ? value : 1; }

// "1" to "3" (text comparison) and "9" are kept; anything else is `otherwise`.
std::string AddressSelectOption(const TQP2Record& r, const char* otherwise)
{
    // An empty text sorts before "1" and so falls to the caller's default.
    const std::string option = ReadShortString(r, 0, 255);
    return (option >= "1" && option <= "3") || option == "9" ? option : otherwise;
}

// The count must be that of the table passed in, as the array arrives here as a bare pointer.
// Callers use std::size.
void SetFlags(TImportDataSet& ds, const TQP2Record& r, const TFlagColumn* flags, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) ds.SetFlag(flags[k].column, ReadByte(r, flags[k].offset) != 0);
}

// A date text that is empty or no date leaves its column empty (null).
void SetTexts(TImportDataSet& ds, const TQP2Record& r, const TTextColumn* texts, std::size_t count)
{
    for (std::size_t k = 0; k < count; ++k) {
        const std::string text = ReadShortString(r, texts[k].offset, texts[k].maxLength);
        if (texts[k].kind == tkDate) {
            // 0 stands for "no date" here, both for a blank text and for one the lenient reader
            // can't read.
            const TDateTime date = Trim(text).empty() ? 0 : StrToDateLenient(Trim(text));
            if (date != 0) ds.SetDate(texts[k].column, date);
        } else {
            // Cleaned texts go through SetPrintableText, which also reports accented letters that
            // were in the text. Plain texts are stored as read.
            if (texts[k].kind == tkCleaned) SetPrintableText(ds, texts[k].column, text);
            else ds.SetString(texts[k].column, text);
        }
    }
}

// A limit of the older product: 0 means "automatic", anything else the
// manual number of papers.
template <class TNode>
void SetLimit(TNode& node, int value)
{
    // Both values are written every time, so an earlier setting can't linger: 0 gives automatic
    // with a manual number of 0, and 24 gives manual with 24 papers.
    node.MaxPapersAuto.SetAsBoolean(value == 0);
    node.MaxPapersManual.SetAsInteger(value);
}

// The counterpart of SetPrintableText for configuration values. It blanks the same characters but
// has no data set to report accented letters to.
std::string Cleaned(const TQP2Record& r, std::size_t offset, std::size_t maxLength)
{
    return BlankNonPrintable(ReadShortString(r, offset, maxLength));
}

template <class TDays>
void SetDays(TDays& days, const TQP2Record& general, std::size_t sunday, std::size_t monday)
{
    // Sunday has an offset of its own because it is stored after Saturday, while Monday to
    // Saturday are six bytes in a row. For the newspaper, Monday is 19119, Saturday 19124 and
    // Sunday 19125.
    days.Sunday.SetAsBoolean(ReadByte(general, sunday) != 0);
    days.Monday.SetAsBoolean(ReadByte(general, monday) != 0);
    days.Tuesday.SetAsBoolean(ReadByte(general, monday + 1) != 0);
    days.Wednesday.SetAsBoolean(ReadByte(general, monday + 2) != 0);
    days.Thursday.SetAsBoolean(ReadByte(general, monday + 3) != 0);
    days.Friday.SetAsBoolean(ReadByte(general, monday + 4) != 0);
    days.Saturday.SetAsBoolean(ReadByte(general, monday + 5) != 0);
}

// Columns of the first row of a sort control table, read on the import
// transaction; empty when the table has no row.
std::vector<TVxFBValue> FirstSortControlRow(TQP2Import& import, const std::string& table, const std::string& columns)
{
    // Reads through the import's transaction, so it sees the rows the sort control converters have
    // posted but not yet committed.
    TVxFBQuery q(dmList->dbcList, import.dmImport().ibtImport);
    // The names are joined into the SQL as they are, so callers must pass fixed text. "order by 1"
    // sorts by the first column listed, and the values come back in the order of the list, which
    // callers index by position.
    q.SetSQL("select first 1 " + columns + " from " + table + " order by 1");
    q.ExecQuery();
    std::vector<TVxFBValue> row;
    if (!q.Eof())
        for (int i = 0; i < q.FieldCount(); ++i) row.push_back(q.Fields(i).Value());
    q.Close();
    return row;
}

// Changes a row that has already been posted by opening it again, setting the one column and
// posting it. The caller writes the reason to the conversion log first.
void ForceAddressSelectOption(TQP2Import& import, const char* dataSet, const char* option)
{
    TImportDataSet& ds = import.dmImport().DataSet(dataSet);
    EditFirstRow(ds);
    ds.SetString("ADDRESS_SELECT_OPTION", option);
    ds.Post();
}

}  // namespace

namespace listinfo {

// Fills the periodical row from the record and puts the presort limits into the new list's
// configuration. It has to run before ConvertPublicationInfo, which reads this row back to settle
// the newspaper type.
void ConvertSortControl2c(TQP2Import& import, const TListInfoRecords& records)
{
    import.ImportStatusDialog->AddProgress("Doing 2c Sort Control File");
    // Without the record the row and the configuration stay untouched, and no "Done" line is
    // written.
    if (!records.SortControl2c) return;
    const TQP2Record& r = *records.SortControl2c;
    TImportDataSet& ds = import.dmImport().DataSet("idsSortCtrl2c");
    EditFirstRow(ds);
    ds.SetInteger("FORM", InRangeOrOne(ReadByte(r, 13), 2));
    // "2" is the periodical choice and so the default here. The standard mail converter falls back
    // to "1".
    ds.SetString("ADDRESS_SELECT_OPTION", AddressSelectOption(r, "2"));
    ds.SetInteger("SACK_TAG_PRINTER", InRangeOrOne(ReadByte(r, 8), 3));
    // Has no counterpart in the record: it is switched on for every import.
    ds.SetFlag("DO_SPECIAL_FIRM", true);
    SetFlags(ds, r, kFlags2c, std::size(kFlags2c));
    // The one flag of this table that is taken from the general record instead of the sort control
    // record.
    ds.SetFlag("USE_ADC_DISCOUNT", ReadByte(records.General, kUseAdcDiscountOffset) != 0);
    SetTexts(ds, r, kTexts2c, std::size(kTexts2c));
    ds.SetInteger("NEWS_OR_PERIODICAL_ID", ReadByte(r, 211));

    auto& periodical = import.ImportListConfigRoot().List.PostalSort.Periodical;
    // The bundle and tub limits are signed and only their size counts, so a stored -24 becomes a
    // manual limit of 24. The sack limit is read as unsigned and needs no such step.
    SetLimit(periodical.Bundle, std::abs(ReadInt16(r, 4)));
    SetLimit(periodical.Sack, ReadUInt16(r, 10));
    SetLimit(periodical.Tub, std::abs(ReadInt16(r, 20)));
    import.ImportListConfigRoot().List.Publication.Name.SetAsString(
        Cleaned(records.General, kPublicationNameOffset, 30));
    ds.Post();
    WriteDoneLine(import, "Done with 2c Sort Control Table");
}

// Works like the periodical converter but sets the row's key itself and has no tub limit. It too
// must come before ConvertPublicationInfo, which may correct the row's address select option.
void ConvertSortControl3c(TQP2Import& import, const TListInfoRecords& records)
{
    import.ImportStatusDialog->AddProgress("Doing 3c Sort Control File");
    if (!records.SortControl3c) return;
    const TQP2Record& r = *records.SortControl3c;
    TImportDataSet& ds = import.dmImport().DataSet("idsSortCtrl3c");
    // Looked up before EditFirstRow opens a row, so that the key 1 is assigned only when no row
    // has it yet.
    const bool found = ds.HasKey(TVxFBValue::FromInt(1));
    EditFirstRow(ds);
    if (!found) ds.SetInteger("SORT_CONTROL_3C_ID", 1);
    ds.SetInteger("FORM", InRangeOrOne(ReadByte(r, 14), 2));
    ds.SetInteger("SORT_TYPE_3C", InRangeOrOne(ReadByte(r, 15), 2));
    ds.SetInteger("MAIL_ENTRY_POINT", InRangeOrOne(ReadByte(r, 16), 3));
    ds.SetString("ADDRESS_SELECT_OPTION", AddressSelectOption(r, "1"));
    ds.SetInteger("SACK_TAG_PRINTER", InRangeOrOne(ReadByte(r, 129), 3));
    SetFlags(ds, r, kFlags3c, std::size(kFlags3c));
    ds.SetInteger("PACKAGE_5DIGIT_MIN", ReadInt16(r, 66));
    SetTexts(ds, r, kTexts3c, std::size(kTexts3c));
    // Switched on for every import, whatever the record holds.
    ds.SetFlag("PN_ON_ECR", true);

    auto& standard = import.ImportListConfigRoot().List.PostalSort.Standard;
    SetLimit(standard.Bundle, std::abs(ReadInt16(r, 4)));
    SetLimit(standard.Sack, ReadUInt16(r, 11));
    // Unlike the other switches of this record, this one goes to the configuration and not to a
    // table column.
    standard.UseECR.SetAsBoolean(ReadByte(r, 130) != 0);
    import.ImportListConfigRoot().List.Publication.Name.SetAsString(
        Cleaned(records.General, kPublicationNameOffset, 30));
    ds.Post();
    WriteDoneLine(import, "Done with 3c Sort Control Table");
}

// Copies names, addresses and schedules from the general record to the new list's configuration,
// then settles the newspaper and shopper types. Those types are checked against the sort control
// rows, so both rows must have been posted before.
void ConvertPublicationInfo(TQP2Import& import, const TListInfoRecords& records)
{
    import.ImportStatusDialog->AddProgress("Doing Publication Information");
    const TQP2Record& g = records.General;
    auto& list = import.ImportListConfigRoot().List;
    // The sort control converters write the same value, but only when their records exist. This
    // line sets it in every case.
    list.Publication.Name.SetAsString(Cleaned(g, kPublicationNameOffset, 30));
    list.Publication.Publisher.Name.SetAsString(Cleaned(g, 18993, 30));
    list.Publication.Publisher.Address.Line1.SetAsString(Cleaned(g, 19024, 25));
    list.Publication.Publisher.Address.Line2.SetAsString(Cleaned(g, 19050, 25));
    list.Publication.Publisher.Address.City.SetAsString(Cleaned(g, 19076, 20));
    list.Publication.Publisher.Address.State.SetAsString(Cleaned(g, 19097, 2));
    list.Publication.Publisher.Address.ZIP.SetAsString(Cleaned(g, 19100, 10));
    // The phone number is stored as a six-byte real and has to be turned into text through a
    // ten-digit picture.
    list.Publication.Publisher.Phone.SetAsString(PhonePicture(ReadReal48(g, 19111)));
    list.PostalSort.POE.ZIP.SetAsString(ReadShortString(g, 19126, 5));
    list.Accounting.EarnedIncome.Enabled.SetAsBoolean(true);
    // Earned income is enabled in every new list. Where the older product had it off, this mark
    // records that it still has to be set up after the import. It is only raised here, never
    // cleared.
    if (ReadByte(g, kIncomeSwitchOffset) == 0) import.State.SetUpIncomeAfterImport = true;
    list.Tax.UseDistricts.SetAsBoolean(ReadByte(g, 20445) != 0);

    const int frequency = ReadByte(g, kFrequencyOffset);
    static const char* const kFrequencies[] = {"D", "W", "M", "O"};
    // The stored byte counts from 1, so 2 picks "W" from index 1. A value outside 1 to 4 leaves
    // the setting as it was.
    if (frequency >= 1 && frequency <= 4) list.Newspaper.Schedule.Frequency.SetAsString(kFrequencies[frequency - 1]);
    bool shopper = ReadByte(g, kShopperSwitchOffset) != 0;
    const bool newspaper = ReadByte(g, kNewspaperSwitchOffset) != 0;
    // Holds for monthly (3), other (4) and any higher value, and only if there is a newspaper. It
    // must come before Shopper.Type is set, because the type is derived from the corrected switch.
    if (frequency > 2 && newspaper) {
        if (shopper) {
            import.ConversionLog.WriteLine(
                "NP is Monthly or Other and there is a Shopper. Not allowed in the new system. Shopper disabled.");
            import.ConversionLog.WriteLine();
        }
        shopper = false;
    }
    SetDays(list.Newspaper.Schedule.Days, g, 19125, 19119);
    // Gives 0 without a shopper, 2 when the system configuration byte is 1, and 1 for any other
    // value of that byte.
    list.Shopper.Type.SetAsInteger(!shopper ? 0 : ReadByte(records.SystemConfig, kShopperTypeOffset) == 1 ? 2 : 1);
    list.Shopper.Automation.SetAsInteger(ReadByte(g, 20411) != 0 ? 1 : 0);
    SetDays(list.Shopper.Schedule.Days, g, 20409, 20403);
    list.PostalSort.POE.Plus4.SetAsString(ReadShortString(g, 20413, 4));
    // The owner's name is kept in the periodical sort control record, so without that record the
    // setting isn't touched.
    if (records.SortControl2c)
        list.Publication.OwnerOrNewsAgent.Name.SetAsString(Cleaned(*records.SortControl2c, 212, 30));
    list.Name.SetAsString(ReadShortString(g, kListNameOffset, 34));

    // The newspaper type follows a periodical sort control that was set up.
    const std::vector<TVxFBValue> row2c =
        FirstSortControlRow(import, "TBL_SORT_CONTROL_2C", "FORM, MAIL_DATE, ISSUE_DATE, ADDRESS_SELECT_OPTION");
    // The row counts as set up once its form, mail date or issue date has a value. The test for an
    // empty row comes first because the indexes after it would otherwise reach past the end.
    const bool periodical =
        newspaper && !row2c.empty() && !(row2c[0].IsNull() && row2c[1].IsNull() && row2c[2].IsNull());
    list.Newspaper.Type.SetAsInteger(periodical ? 1 : 0);
    // row2c[3] is ADDRESS_SELECT_OPTION, the fourth column selected above. "1" means standard
    // mail, which contradicts the periodical type just set, so the row is changed to "2".
    if (periodical && !row2c[3].IsNull() && row2c[3].AsString() == "1") {
        import.ConversionLog.WriteLine(
            "The newspaper type is set to periodical mail, but the 2C sort control address\r\nselect option was set "
            "to standard mail and has been forced to periodical mail.\r\n");
        ForceAddressSelectOption(import, "idsSortCtrl2c", "2");
    }
    // Reads the type set above, so a shopper disabled for its frequency skips this check.
    if (list.Shopper.Type.GetAsInteger() > 0) {
        const std::vector<TVxFBValue> row3c =
            FirstSortControlRow(import, "TBL_SORT_CONTROL_3C", "ADDRESS_SELECT_OPTION");
        // The reverse of the periodical check: a shopper goes by standard mail, so "2" is changed
        // to "1" in the 3C row.
        if (!row3c.empty() && !row3c[0].IsNull() && row3c[0].AsString() == "2") {
            import.ConversionLog.WriteLine(
                "Shopper is enabled, but the 3C sort control address select option was set to\r\nperiodical mail and "
                "has been forced to standard mail.\r\n");
            ForceAddressSelectOption(import, "idsSortCtrl3c", "1");
        }
    }
    import.ConversionLog.WriteLine("Done with List Info Table");
    import.ConversionLog.WriteLine();
}

// Unpacks four dates from the list configuration record. Each one is handled by itself, so a bad
// date is logged and the others are still converted.
void ConvertVersionInfo(TQP2Import& import, const TListInfoRecords& records)
{
    import.ImportStatusDialog->AddProgress("Doing Version Info File");
    import.ImportListConfigRoot().List.Name.SetAsString(ReadShortString(records.General, kListNameOffset, 34));
    // Each entry pairs the full configuration key with the offset of the packed date and the log
    // text used when it can't be read.
    const struct {
        const char* key;
        std::size_t offset;
        const char* errorLine;
    } dates[] = {
        {"List.LastCloseIssueDate", 1432, "Last Close Issue Date Error: "},
        {"List.Contractor.Billing.LastBillDate", 1436, "Last Contractor Bill Date Error: "},
        {"List.Renewal.LastProcessRenewalsDate", 1444, "Last Process Renewals Date Error: "},
        {"List.Renewal.LastProcessNewSubsDate", 1470, "Last New Process Date Error: "},
    };
    for (const auto& d : dates) {
        // The day is in the lowest 5 bits, the month in the next 4 and the year above them. For
        // example, 1024111 gives day 15, month 3 and year 2000, hence "3/15/2000".
        const std::int32_t packed = ReadInt32(records.ListConfig, d.offset);
        // 0 means that no date was stored. It is skipped without a log line, so the key keeps its
        // value.
        if (packed == 0) continue;
        const std::string text = std::to_string(packed / 32 % 16) + "/" + std::to_string(packed % 32) + "/" +
                                 std::to_string(packed / 512);
        // The lenient reader gives 0 for a text that is no date.
        const TDateTime date = StrToDateLenient(text);
        // A bad date is logged as unpacked text and its key isn't written.
        if (date == 0) import.ConversionLog.WriteLine(d.errorLine + text);
        else SetConfigString(d.key, DateToISO(date));
    }
    WriteDoneLine(import, "Done with Version Info Table");
}

}  // namespace listinfo
