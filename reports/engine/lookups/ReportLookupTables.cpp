// The list-wide record areas of a report run (see ReportLookupTables.h).
#include "reports/engine/lookups/ReportLookupTables.h"

#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/os/FileNames.h"
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/runner/RunSelectedReports.h"
#include "reports/engine/state/RunSettings.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <algorithm>

namespace {

// Fills the record areas that hold for the whole list rather than for one subscriber.
// LoadReportLookupTables is the entry: it checks that a list is open, clears the areas, then runs
// the loaders below. They read either configuration keys, through Flag, Number and Text, or small
// datasets, through TOpenDataSet, and store by area, field and element. Rows and settings that are
// absent mostly leave the cleared value, so the clearing has to come first. The list name and the
// type 8 exceptions are kept outside the areas, in statics that stay until the next load.
constexpr int kConfigure = 2, kGeneral = 3, kMessages = 14, kListConfig = 16, kPeriodical = 28, kStandard = 30;
constexpr int kReturnAddress = 74;  // Rmf93: 7 lines of 80
// A line takes one byte more than its text, for the length: 80 + 1 and 96 + 1. These are the
// strides from one line to the next.
constexpr std::size_t kReturnLineSize = 81, kMessageLineSize = 97;

std::string& ListName()
{
    static std::string name;
    return name;
}

// Type 8 exceptions have no field in the record areas and are kept here. The count must be at
// least the Last of type 8 in kExceptionTables, which is 150.
std::array<std::string, kTypeEightExceptionCount>& TypeEight()
{
    static std::array<std::string, kTypeEightExceptionCount> table;
    return table;
}

// Loaders get the list through this function, so a closed list gives a clear error instead of a
// null pointer access.
TPdmList& List()
{
    if (!dmList || !dmList->IsListOpen())
        throw EVxException("No list open");
    return *dmList;
}

// ---- configuration keys ----

bool Flag(const std::string& key)
{
    // The key is read inside ReadListFlag, which receives the read as a callable; Number and Text
    // work the same way.
    return ReadListFlag([&] { return GetConfigBool(key); });
}
int Number(const std::string& key)
{
    return ReadListNumber([&] { return GetConfigInt(key); });
}
std::string Text(const std::string& key)
{
    return ReadListText([&] { return GetConfigString(key); });
}

// Texts are cut to the given width (the field may be wider).
void PutText(int kind, int entry, const std::string& text, std::size_t width, int element = 1)
{
    SetFieldText(kind, entry, text.substr(0, width), element);
}
void PutNumber(int kind, int entry, double value, int element = 1) { SetFieldNumber(kind, entry, value, element); }
void PutFlag(int kind, int entry, bool value) { SetFieldNumber(kind, entry, value ? 1 : 0); }

// "yyyy-mm-dd" packed; empty gives 0, anything else that is not a number
// raises the conversion error.
TPackedDate PackedConfigDate(const std::string& text)
{
    if (text.empty())
        return 0;
    // The separators are skipped, not checked: "2024-03-15" gives 2024, 3 and 15 from positions 0,
    // 5 and 8. A part beyond the end becomes empty text, so a short date fails in the number
    // conversion and not in substr.
    const auto part = [&](std::size_t from, std::size_t count) {
        return StrictStrToInt(from < text.size() ? text.substr(from, count) : std::string());
    };
    return PackDate(part(0, 4), part(5, 2), part(8, 2));
}

// "mm/dd/yyyy" as "mm/dd/yy".
std::string ShortDate(const std::string& text)
{
    // "03/15/2024" gives "03/15/" and "24". The result has the eight characters that the date
    // fields of the presort areas take.
    return text.empty() ? text : text.substr(0, 6) + (text.size() > 8 ? text.substr(8, 2) : std::string());
}

// ---- datasets ----

class TOpenDataSet {
public:
    // Opens a list dataset on its first row for the length of a scope. One that is already active
    // is closed first, so the rows are fetched anew. It is closed at the end of the scope whatever
    // its state was before, so this must not be used for a dataset that has to stay open, such as
    // ridsRates.
    explicit TOpenDataSet(const char* name) : data_(List().DataSet(name))
    {
        if (data_.Active())
            data_.Close();
        data_.Open();
        data_.First();
    }
    ~TOpenDataSet() { data_.Close(); }
    // A copy would close the same dataset a second time.
    TOpenDataSet(const TOpenDataSet&) = delete;
    TOpenDataSet& operator=(const TOpenDataSet&) = delete;

    TVxFBDataSet& operator*() { return data_; }
    TVxFBDataSet* operator->() { return &data_; }

private:
    TVxFBDataSet& data_;
};

// Describes a dataset whose rows become elements of one General_infor field: the id is the element
// number, Entries the highest id accepted and Width the text length kept.
struct TCodeTable {
    const char* DataSet;
    const char* IdColumn;
    const char* TextColumn;
    int Entry;
    int Entries;
    std::size_t Width;
};

const TCodeTable kCodeTables[] = {
    {"ridsAddressCode", "ADDRESS_CODE_ID", "ADDRESS_CODE", 15, 30, 20},
    {"ridsPayCode", "PAYMENT_CODE_ID", "PAYMENT_CODE", 17, 32, 20},
    {"ridsStopReason", "STOP_REASON_ID", "STOP_REASON", 70, 15, 15},
    {"ridsStartReason", "START_REASON_ID", "START_REASON", 83, 15, 15},
};

// The id and not the row order chooses the element, so a gap in the ids leaves a cleared element
// and the numbers match the ids stored with subscribers and payments.
void LoadCodeTable(const TCodeTable& table)
{
    TOpenDataSet data(table.DataSet);
    for (; !data->Eof(); data->Next()) {
        const int id = data->FieldByName(table.IdColumn).AsInteger();
        TVxFBField text = data->FieldByName(table.TextColumn);
        // The range test keeps an unexpected id from writing outside the field's elements.
        if (id >= 1 && id <= table.Entries && !text.IsNull())
            PutText(kGeneral, table.Entry, text.AsString(), table.Width, id);
    }
}

// Column names number these series with two digits: 3 gives "03", 12 gives "12".
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

void LoadAuditSettings()
{
    TOpenDataSet data("ridsAuditReprt");
    // The settings are one row. Without it the descriptions and categories stay cleared.
    if (data->Eof())
        return;
    const TReportRow row(*data);
    // The temporary name string lives until the end of the full expression, which is long enough
    // for LoadColumn. The spec must not be kept beyond that, since it holds only the pointer.
    for (int zone = 1; zone <= 5; ++zone)
        LoadColumn(row, kGeneral, {("ABC_ZONE_DESC_" + std::to_string(zone)).c_str(), 52, zone});
    for (int category = 1; category <= 20; ++category)
        LoadColumn(row, kGeneral, {("ABC_CATEGORY_DESC_" + Two(category)).c_str(), 54, category});
    // The order is part of the layout: the position is added to 55, so CARRIER_EXTRA_CATEGORY goes
    // to field 55 and SHOPPER_COUNT_CATEGORY to 66. Inserting a name would shift those after it.
    static const char* const kCategories[] = {
        "CARRIER_EXTRA_CATEGORY",   "CARRIER_SAMPLE_CATEGORY", "CARRIER_OFFICE_PAY_CATEGORY",
        "CARRIER_COMP_CATEGORY",    "CARRIER_COLLECT_CATEGORY", "MAIL_SAMPLE_CATEGORY",
        "MAIL_OFFICE_PAY_CATEGORY", "MAIL_COMP_CATEGORY",      "MAIL_COLLECT_CATEGORY",
        "RACK_RETURNS_CATEGORY",    "AGENT_RETURNS_CATEGORY",  "SHOPPER_COUNT_CATEGORY"};
    for (int i = 0; i < 12; ++i)
        LoadColumn(row, kGeneral, {kCategories[i], 55 + i});
}

// ---- return address ----

void BuildReturnAddress()
{
    const std::span<std::uint8_t> area = ReportArea(kReturnAddress);
    // This area is not among those LoadReportLookupTables clears, so it is cleared here, before
    // the return that leaves it blank.
    std::fill(area.begin(), area.end(), std::uint8_t {0});
    // The address is wanted when printing it is switched on or when the notify report is number 1;
    // either is enough.
    if (!Flag("List.Renewal.Return.Print") && Number("List.Renewal.NotifyReport") != 1)
        return;
    const std::string prefix = "List.Renewal.Return.Address.";
    std::vector<std::string> lines;
    for (const char* key : {"Firm", "Line1", "Line2"})
        lines.push_back(Trim(Text(prefix + key)));
    // The outer Trim removes the blanks left by missing parts, so three empty settings give an
    // empty line that is skipped below.
    lines.push_back(Trim(Trim(Text(prefix + "City")) + " " + Trim(Text(prefix + "State")) + " " +
                         Trim(Text(prefix + "ZIP"))));
    int line = 0;
    for (const std::string& text : lines)
        if (!text.empty())
            WriteAreaText(area.data() + kReturnLineSize * static_cast<std::size_t>(line++), text, 80);
}

// ---- General_infor and Configure ----

int FrequencyCode(const std::string& frequency)
{
    const std::string text = Trim(frequency);
    if (text.empty())
        return 2;
    // Only the first letter counts, and only in upper case: "Daily" gives 1, "Monthly" 3. Blank
    // and unlisted values fall back to 2.
    switch (text[0]) {
    case 'D': return 1;
    case 'M': return 3;
    case 'O': return 4;
    default: return 2;
    }
}

std::string ListNameOf(const std::string& fileName)
{
    // The file name is cut to 30 before the extension is taken off, so the result fits the 30
    // characters of its field.
    return vxos::WithoutExtension(fileName.substr(0, 30));
}

std::string SiteText(int site)
{
    std::string text = std::to_string(site);
    // Site 7 becomes "0007"; four digits or more are left as they are, and a negative number is
    // not padded.
    if (site >= 0 && text.size() < 4)
        text.insert(0, 4 - text.size(), '0');
    return text;
}

void LoadPublicationValues()
{
    const std::string publisher = "List.Publication.Publisher.";
    PutText(kGeneral, 105, Text("List.PostalSort.Standard.PublicationTitle"), 30);
    PutText(kGeneral, 32, Text("List.Publication.Name"), 30);
    PutText(kGeneral, 33, Text(publisher + "Name"), 30);
    PutText(kGeneral, 34, Text(publisher + "Address.Line1"), 25);
    PutText(kGeneral, 35, Text(publisher + "Address.Line2"), 25);
    PutText(kGeneral, 36, Text(publisher + "Address.City"), 20);
    PutText(kGeneral, 37, Text(publisher + "Address.State"), 2);
    PutText(kGeneral, 38, Text(publisher + "Address.ZIP"), 10);
    const std::string phone = Trim(Text(publisher + "Phone"));
    // A blank phone leaves the cleared value instead of going through the strict conversion.
    if (!phone.empty())
        PutNumber(kGeneral, 39, StrictStrToFloat(phone));
    // The entry ZIP is element 1 of field 50. LoadExceptionTables fills elements 2 to 81 of the
    // same field, so its ranges must not reach down to 1.
    PutText(kGeneral, 50, Text("List.PostalSort.POE.ZIP"), 5, 1);
}

void LoadGeneralFlags()
{
    static const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    const bool newspaper = Number("List.Newspaper.Type") > 0;
    const bool shopper = Flag("List.Shopper.Enabled");
    PutFlag(kGeneral, 86, Flag("List.Accounting.EarnedIncome.Enabled"));
    PutFlag(kGeneral, 88, Flag("List.Tax.UseDistricts"));
    PutFlag(kGeneral, 87, Number("List.Shopper.Automation") > 0);
    PutFlag(kGeneral, 100, newspaper);
    PutFlag(kGeneral, 101, shopper);
    PutNumber(kGeneral, 102, FrequencyCode(Text("List.Newspaper.Schedule.Frequency")));
    // The days are stored only for a product the list has, so day settings left over from a
    // disabled product do not show. Newspaper days take fields 42 to 48 and shopper days 71 to 77,
    // Monday first.
    for (int day = 0; day < 7; ++day) {
        if (newspaper)
            PutFlag(kGeneral, 42 + day, Flag(std::string("List.Newspaper.Schedule.Days.") + kDays[day]));
        if (shopper)
            PutFlag(kGeneral, 71 + day, Flag(std::string("List.Shopper.Schedule.Days.") + kDays[day]));
    }
}

void LoadListIdentity()
{
    // A list without a shopper reports type 0 even if a type is still configured.
    PutNumber(kConfigure, 12, Flag("List.Shopper.Enabled") ? Number("List.Shopper.Type") : 0);
    PutText(kConfigure, 1, SiteText(Number("User.SiteID")), 5);
    // The name is set before it is copied to field 67, and ReportListName returns this same string
    // later.
    ListName() = ListNameOf(List().GetListFileName());
    PutText(kGeneral, 67, ListName(), 30);
}

// A process that has never left a date gives 0. A date that cannot be converted raises an
// exception and stops the whole load.
void LoadLastProcessDates()
{
    PutNumber(kListConfig, 89, PackedConfigDate(Text("List.LastCloseIssueDate")));
    PutNumber(kListConfig, 90, PackedConfigDate(Text("List.Contractor.Billing.LastBillDate")));
    PutNumber(kListConfig, 92, PackedConfigDate(Text("List.Renewal.LastProcessRenewalsDate")));
    PutNumber(kListConfig, 115, PackedConfigDate(Text("List.Renewal.LastProcessNewSubsDate")));
}

// ---- Messages ----

void LoadMessageTexts()
{
    TOpenDataSet data("ridsMssg");
    const std::span<std::uint8_t> area = ReportArea(kMessages);
    for (; !data->Eof(); data->Next()) {
        const int type = data->FieldByName("MSG_TYPE_ID").AsInteger();
        const int number = data->FieldByName("MSG_NO").AsInteger();
        // The area has places for 6 types of 6 messages with 10 lines each. A row outside that
        // would be written past its place, so it is skipped.
        if (type < 1 || type > 6 || number < 1 || number > 6)
            continue;
        const std::size_t first = static_cast<std::size_t>((type - 1) * 6 + (number - 1)) * 10;
        const std::array<std::string, 10> lines = MessageTextLines(data->FieldByName("MSG").AsString());
        // All ten lines are written, empty ones too, so a second row for the same message replaces
        // the first completely.
        for (std::size_t i = 0; i < lines.size(); ++i)
            WriteAreaText(area.data() + (first + i) * kMessageLineSize, lines[i], 96);
    }
}

// ---- presort control ----

void LoadPeriodicalControl(const TReportExecute& exec)
{
    const std::string p = "List.PostalSort.Periodical.";
    PutText(kPeriodical, 0, Text(p + "AddressSelectOption"), 1);
    PutFlag(kPeriodical, 1, Flag(p + "UseAscendingWalkSequence"));
    PutFlag(kPeriodical, 2, Flag(p + "PrintCarrierRoute"));
    PutNumber(kPeriodical, 3, Number(p + "Bundle.MaxPapers"));
    PutNumber(kPeriodical, 5, 1);
    PutNumber(kPeriodical, 6, 1);
    PutFlag(kPeriodical, 7, Flag("List.Newspaper.Sampling.Smart.Enabled"));
    PutNumber(kPeriodical, 8, Number(p + "Sack.MaxPapers"));
    // Kept as Marketing Mail keeps its own: report programs read it.
    PutFlag(kPeriodical, 9, Flag(p + "UseAutomation"));
    PutNumber(kPeriodical, 10, Number(p + "FormType"));
    PutFlag(kPeriodical, 12, Flag(p + "UseSkipContainerTagTable"));
    PutFlag(kPeriodical, 26, Flag(p + "PrintInsertedPapersFirst"));
    PutFlag(kPeriodical, 27, Flag(p + "UseContainerNumberOverride"));
    PutFlag(kPeriodical, 37, Flag(p + "Flats.Machinable"));
    PutFlag(kPeriodical, 36, false);
    PutFlag(kPeriodical, 35, Flag(p + "UseFirmName"));
    PutFlag(kPeriodical, 34, false);
    PutFlag(kPeriodical, 31, Flag(p + "UseDMM920Rules"));
    PutText(kPeriodical, 14, Text("List.Publication.Number"), 6);
    PutText(kPeriodical, 15, Text("List.Publication.Edition"), 10);
    // The issue date comes from the run's own settings, while MailDate below is a configuration
    // value stored as it stands.
    PutText(kPeriodical, 16, ShortDate(exec.NewspaperIssueDate), 8);
    PutText(kPeriodical, 17, Text("List.Publication.IssueFrequency"), 10);
    PutText(kPeriodical, 18, "", 0);
    PutText(kPeriodical, 19, Text(p + "MailDate"), 8);
    PutText(kPeriodical, 21, Text("List.PostalSort.POE.CityState"), 30);
    PutNumber(kPeriodical, 25, Number(p + "PublicationType"));
    // This flag belongs to General_infor although its setting is a periodical one, so that area
    // must already be cleared when this runs.
    PutFlag(kGeneral, 103, Flag(p + "ClaimADCDiscount"));
}

void LoadStandardControl(const TReportExecute& exec)
{
    const std::string s = "List.PostalSort.Standard.";
    PutText(kStandard, 0, Text(s + "AddressSelectOption"), 1);
    PutFlag(kStandard, 1, Flag(s + "UseAscendingWalkSequence"));
    PutFlag(kStandard, 2, Flag(s + "PrintCarrierRoute"));
    PutNumber(kStandard, 3, Number(s + "Bundle.MaxPapers"));
    PutNumber(kStandard, 5, 1);
    PutFlag(kStandard, 6, Flag(s + "UseBundleRouteTable"));
    PutFlag(kStandard, 7, false);
    PutNumber(kStandard, 9, Number(s + "Sack.MaxPapers"));
    PutFlag(kStandard, 10, Flag(s + "UseAutomation"));
    PutNumber(kStandard, 11, Number(s + "FormType"));
    PutNumber(kStandard, 12, Number(s + "SortType"));
    PutNumber(kStandard, 13, Number(s + "MailEntryPoint"));
    PutFlag(kStandard, 14, Flag(s + "UseSkipContainerTagTable"));
    PutText(kStandard, 15, Text("List.PostalSort.POE.CityState"), 30);
    PutText(kStandard, 17, ShortDate(exec.ShopperMailingDate), 8);
    PutText(kStandard, 18, Text(s + "PermitNumber"), 7);
    PutNumber(kStandard, 20, 0);
    PutText(kStandard, 21, "", 0);
    const char* const kBlocks[] = {"PermitHolder.Line", "ListOwner.Line", "MailingAgent.Line"};
    for (int block = 0; block < 3; ++block)
        for (int line = 1; line <= 4; ++line)
            PutText(kStandard, 24 + block * 4 + line, Text(s + kBlocks[block] + std::to_string(line)), 30);
    PutNumber(kStandard, 23, 1);
    PutFlag(kStandard, 24, Flag(s + "UseECR"));
    PutFlag(kStandard, 37, Flag(s + "PrintInsertedPapersFirst"));
    PutFlag(kStandard, 38, Flag(s + "UseContainerNumberOverride"));
    // One setting feeds two fields, 45 and 47; a change to one must be made to the other.
    PutFlag(kStandard, 45, Flag(s + "Pieces.Machinable"));
    PutFlag(kStandard, 47, Flag(s + "Pieces.Machinable"));
    for (int entry : {43, 44, 46, 40})
        PutNumber(kStandard, entry, 0);
    PutFlag(kStandard, 41, Flag(s + "UseDMM920Rules"));
}

// ---- List-config ----

void LoadUserFields()
{
    {
        TOpenDataSet data("ridsUDF");
        for (; !data->Eof(); data->Next()) {
            const int id = data->FieldByName("UDF_ID").AsInteger();
            // Eight user fields are laid out by id, names in 16 to 23 and types in 24 to 31.
            // Another id would overwrite neighbouring fields.
            if (id < 1 || id > 8)
                continue;
            const TReportRow row(*data);
            LoadColumn(row, kListConfig, {"NAME", 15 + id});
            LoadColumn(row, kListConfig, {"UDF_TYPE_ID", 23 + id});
        }
    }
    PutNumber(kListConfig, 114, 1);
}

void LoadCarrierDefaults()
{
    static const char* const kDays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    TOpenDataSet data("ridsCDRADeflts");
    // With no defaults row, the amounts and charge descriptions stay cleared.
    if (data->Eof())
        return;
    const TReportRow row(*data);
    // The dealer amounts day by day: charge, credit, shopper credit of
    // Monday in 34, 35, 36, then Tuesday, as the dictionary names them.
    static const char* const kDealerSeries[] = {"D_NP_U_CHARGE_", "D_NP_U_CREDIT_", "D_SHOPPER_U_CREDIT_"};
    // Wednesday's credit is 34 + 2 x 3 + 1 = field 41, and Sunday's shopper credit ends the series
    // at 54, just before the next one at 55.
    for (int day = 0; day < 7; ++day)
        for (int series = 0; series < 3; ++series)
            LoadColumn(row, kListConfig, {(std::string(kDealerSeries[series]) + kDays[day]).c_str(), 34 + day * 3 + series});
    // Two more weekly series follow, one field a day: the first in 55 to 61, the second in 62 to
    // 68.
    for (int day = 0; day < 7; ++day) {
        LoadColumn(row, kListConfig, {(std::string("R_U_CHARGE_") + kDays[day]).c_str(), 55 + day});
        LoadColumn(row, kListConfig, {(std::string("A_U_CHARGE_") + kDays[day]).c_str(), 62 + day});
    }
    // The twenty descriptions end at field 88. Field 89 holds the last close date, so the series
    // cannot grow without moving it.
    for (int charge = 1; charge <= 20; ++charge)
        LoadColumn(row, kListConfig, {("CHARGE_DESC_" + Two(charge)).c_str(), 68 + charge});
}

// ---- postal exception tables ----

struct TExceptionTable {
    int Entry;        // the DATUM field; 0 for the table of type 8
    int SecondEntry;  // the DATUM2 field, 0 for none
    int First;        // first element
    int Last;         // last element
    bool NeedsSecond; // rows without DATUM2 take no element
};

// By type 1..11. Types 10 and 11 share Gif38 after the entry ZIP, forty
// elements each.
const TExceptionTable kExceptionTables[] = {
    {3, 0, 1, 450, false},   {5, 0, 1, 450, false},   {1, 0, 1, 150, false},  {9, 10, 1, 210, true},
    {12, 13, 1, 210, true},  {90, 0, 1, 150, false},  {92, 0, 1, 150, false}, {0, 0, 1, 150, false},
    {80, 81, 1, 80, false},  {50, 0, 42, 81, false},  {50, 0, 2, 41, false},
};

// Rows are dealt out by type, and within a type they take elements in the order the dataset
// returns them. A row that is skipped uses no element, so the filled part of a table has no gaps.
void LoadExceptionTables()
{
    // Clearing the record areas does not touch this table, so the previous load's entries are
    // removed here.
    TypeEight().fill({});
    std::array<int, std::size(kExceptionTables)> next {};
    // Each type starts at its own First: type 10 counts from 42 and type 11 from 2, which keeps
    // them apart in field 50.
    for (std::size_t i = 0; i < next.size(); ++i)
        next[i] = kExceptionTables[i].First;
    TOpenDataSet data("ridsPSTLExcptData");
    // One row object serves the whole loop, since it reads whichever row the dataset stands on.
    const TReportRow row(*data);
    for (; !data->Eof(); data->Next()) {
        const int type = data->FieldByName("POSTAL_EXCEPTION_ID").AsInteger();
        if (type < 1 || type > static_cast<int>(std::size(kExceptionTables)) || row.IsNull("DATUM"))
            continue;
        const TExceptionTable& table = kExceptionTables[type - 1];
        int& element = next[static_cast<std::size_t>(type - 1)];
        const bool second = !row.IsNull("DATUM2");
        // A full table takes no further rows. Types 4 and 5 also require the second value, because
        // their entries are pairs.
        if (element > table.Last || (table.NeedsSecond && !second))
            continue;
        const std::string datum = row.Value("DATUM").AsString();
        // Entry 0 marks type 8, whose values go to the static table, where element 1 is index 0.
        if (table.Entry == 0)
            TypeEight()[static_cast<std::size_t>(element - 1)] = datum.substr(0, 5);
        else
            PutText(kGeneral, table.Entry, datum, 5, element);
        // For type 9 the second value is optional, but the element is used up either way, so DATUM
        // and DATUM2 of a row share one element number.
        if (table.SecondEntry != 0 && second)
            StoreColumnValue(kGeneral, {"DATUM2", table.SecondEntry, element}, row.Value("DATUM2"));
        ++element;
    }
}

}  // namespace

// Returns a reference to the static itself, so its text changes with the next load; a caller that
// needs the old name must copy it.
const std::string& ReportListName() { return ListName(); }

const std::array<std::string, kTypeEightExceptionCount>& TypeEightExceptions() { return TypeEight(); }

std::array<std::string, 10> MessageTextLines(const std::string& text)
{
    std::array<std::string, 10> lines;
    std::size_t line = 0, position = 0;
    // A line longer than 96 characters loses its end and is not wrapped, and text after the tenth
    // line is dropped.
    for (std::size_t feed = text.find('\n'); feed != std::string::npos && line < lines.size();
         feed = text.find('\n', position)) {
        lines[line++] = text.substr(position, feed - position).substr(0, 96);
        position = std::min(text.size(), feed + 2);
    }
    if (line < lines.size() && position < text.size())
        lines[line] = text.substr(position, 96);
    return lines;
}

void LoadReportLookupTables(TReportExecute& exec)
{
    // Called only for its check: without an open list it raises the error before any area has been
    // cleared.
    List();
    // Configure is not cleared, since only two of its fields are set here and the rest must keep
    // their values.
    for (int kind : {kGeneral, kListConfig, kMessages, kPeriodical, kStandard})
        ClearArea(kind);
    {
        TVxFBDataSet& rates = List().DataSet("ridsRates");
        // The rates are opened here and left open. LoadRateRecord then finds them active and
        // neither opens nor closes them for each subscriber.
        if (!rates.Active())
            rates.Open();
        rates.First();
    }
    for (const TCodeTable& table : kCodeTables)
        LoadCodeTable(table);
    LoadAuditSettings();
    BuildReturnAddress();
    LoadPublicationValues();
    LoadGeneralFlags();
    LoadListIdentity();
    LoadLastProcessDates();
    LoadMessageTexts();
    LoadPeriodicalControl(exec);
    LoadStandardControl(exec);
    LoadUserFields();
    LoadCarrierDefaults();
    LoadExceptionTables();
    AssignInsertsForRun(true, 0);
}
