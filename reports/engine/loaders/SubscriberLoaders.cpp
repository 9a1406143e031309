// The subscriber side: the subscriber (Address), its rate (element 1 of the
// rate group of General_infor) and the four sub-records of Aux-address.
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/loaders/RecordLoaders.h"

#include "platform/fb/TVxFBDataSet.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/list/TPdmList.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Turns the current database row into the legacy record areas for a subscriber, its rate and the
// auxiliary records. A loader clears its area, lets the column tables below place the plain
// columns by field number, and writes the values that need a form of their own (name, tax, code
// mask, phone) in separate steps. LoadAddressRecord also brings in the rate, through
// LoadRateRecord or ClearRateRecord, so that both areas describe the same subscriber. The four
// auxiliary loaders share one area, so a call replaces what the previous one left there.
constexpr int kAddress = 7, kGeneral = 3, kAux = 4;
constexpr int kRateGroup = 25, kRateName = 26, kTermGroup = 27, kRateDays = 93;
constexpr int kAuxRecordPart = 2, kAuxTableSelect = 3;
constexpr std::size_t kMaxName = 30;

// The address columns are split into four tables because the rate, the tax text and the code mask
// are stored between them. The second member is the field number in the Address area.
const TColumnSpec kAddressColumns[] = {
    {"ADDR1", 4}, {"ADDR2", 5}, {"CITY", 6}, {"STATE", 7}, {"ZIP", 8}, {"COUNTRY", 10}, {"CARRT", 11},
    {"CARRT_SEQ", 12}, {"INCOUNTY_FLAG", 13}, {"PHONE", 14}, {"NP_STATUS_ID", 15}, {"NP_PAY_TYPE_ID", 16},
    {"NP_DELIVERED_BY_ID", 17}, {"ABC_ZONE_CODE", 18},
};
const TColumnSpec kAddressColumnsAfterRate[] = {
    {"NP_CARRIER_ID", 20}, {"NP_CARRIER_SEQ", 21}, {"SHOPPER_STATUS_ID", 22}, {"SHOPPER_DELIVERED_BY_ID", 23},
    {"SHOPPER_CARRIER_ID", 24}, {"SHOPPER_CARRIER_SEQ", 25}, {"DP_CODE", 55}, {"LOT_NO", 56}, {"LOT_CODE", 57},
    {"TAX_DISTRICT", 62},
};
const TColumnSpec kAddressColumnsAfterTax[] = {
    {"COUNTY_CODE", 66}, {"PA_FLAG_ID", 26}, {"RENEWAL_DATE", 27}, {"START_DATE", 28}, {"STOP_DATE", 29},
};
const TColumnSpec kAddressColumnsAfterCodes[] = {
    {"FIRM_COUNT", 31}, {"GIFT_FROM", 32}, {"EXTEND_TYPE_ID", 59}, {"INITIAL_START_DATE", 58},
    {"NOTICE_TYPE_ID", 41}, {"NOTICE_COUNT", 42}, {"STOP_FLAG", 43}, {"EXTEND", 44}, {"AUTOPAY", 64},
    {"EMAIL", 65}, {"DO_NOT_CALL", 67}, {"E_DELIVERY_TYPE_ID", 68}, {"USER_DEFINED_1", 45},
    {"USER_DEFINED_2", 46}, {"USER_DEFINED_3", 47}, {"USER_DEFINED_4", 48}, {"USER_DEFINED_5", 49},
    {"USER_DEFINED_6", 50}, {"USER_DEFINED_7", 51}, {"USER_DEFINED_8", 52},
};

// This and the next four tables all address the auxiliary area. Apart from ADDRESS_ID in field 1,
// the sub-records use separate field numbers. The numbers also differ from the Address area:
// DP_CODE is 55 there, but ALT_DP_CODE is 56 here, because 55 belongs to the payment's
// RESTART_DATE.
const TColumnSpec kAltColumns[] = {
    {"ADDRESS_ID", 1}, {"ALT_NAME2", 4}, {"ALT_ADDR1", 5}, {"ALT_ADDR2", 6}, {"ALT_CITY", 7}, {"ALT_STATE", 8},
    {"ALT_ZIP", 9}, {"ALT_COUNTRY", 10}, {"ALT_CARRT", 11}, {"ALT_CARRT_SEQ", 12}, {"ALT_INCOUNTY_FLAG", 13},
    {"ALT_PHONE", 14}, {"ALT_NP_PAY_TYPE_ID", 16}, {"ALT_NP_DELIVERED_BY_ID", 17}, {"ALT_ABC_ZONE_CODE", 18},
    {"ALT_RATE_ID", 19}, {"ALT_NP_CARRIER_ID", 20}, {"ALT_NP_CARRIER_SEQ", 21}, {"ALT_SHOPPER_STATUS_ID", 22},
    {"ALT_SHOPPER_DELIVERED_BY_ID", 23}, {"ALT_SHOPPER_CARRIER_ID", 24}, {"ALT_SHOPPER_CARRIER_SEQ", 25},
    {"ALT_DP_CODE", 56}, {"ALT_LOT_NO", 57}, {"ALT_LOT_CODE", 58},
};
const TColumnSpec kPaymentColumns[] = {
    {"ADDRESS_ID", 1}, {"DATE_FILED", 26}, {"TRANSACTION_DATE", 27}, {"PAYMENT_CODE_ID", 28},
    {"DESCRIPTION", 29}, {"CHECK_RECEIPT", 30}, {"AMOUNT", 31}, {"SET_DATE", 32}, {"INITIALS", 33},
    {"DISCOUNT", 34}, {"TAX", 35}, {"INCOME", 36}, {"TIP", 53}, {"PAYMENT_TERM", 54}, {"RESTART_DATE", 55},
    {"DELETED", 59}, {"INCOME_DATE", 60}, {"AGED_FLAG", 61}, {"CARRIER_CREDIT", 62}, {"TAX_DISTRICT", 64},
};
const TColumnSpec kPaymentColumnsAfterTax[] = {
    {"RATE_TYPE_ID", 69}, {"RATE_ID", 70}, {"RATE_NAME", 71}, {"TERM_NUMBER", 72}, {"TERM_NAME", 73},
    {"TERM_LENGTH", 74}, {"TERM_INCOME", 75}, {"TERM_TAX", 76},
};
// Of the four sub-records, only the memo fills the record part field from a column.
const TColumnSpec kMemoColumns[] = {
    {"ADDRESS_ID", 1}, {"RECORD_PART", kAuxRecordPart}, {"MEMO_TYPE", 38}, {"MEMO_DATE", 39}, {"LINE1", 40},
    {"LINE2", 41}, {"LINE3", 42}, {"START_STOP_REASON", 63}, {"DELIVERY_ROUTE", 37}, {"DELIVERY_TYPE_ID", 66},
    {"STATUS", 67}, {"CITY_STATE_ZIP", 68},
};
const TColumnSpec kBillColumns[] = {
    {"ADDRESS_ID", 1}, {"BILL_NAME2", 43}, {"BILL_ADDR1", 44}, {"BILL_ADDR2", 45}, {"BILL_CITY", 46},
    {"BILL_STATE", 47}, {"BILL_ZIP", 48}, {"BILL_COUNTRY", 49}, {"BILL_CARRT", 50}, {"BILL_CARRT_SEQ", 51},
};

// The flag separates null from empty text: LegacyNameText adds a part's separator even when the
// part is empty, but adds nothing when it is null.
std::string NullableText(const TReportRow& row, const char* column, bool& present)
{
    const TVxFBValue& value = row.Value(column);
    present = !value.IsNull();
    return present ? value.AsString() : std::string();
}

// Once the name holds 30 characters, later parts and their separators are dropped entirely.
void AppendCut(std::string& name, const std::string& part)
{
    name += part;
    if (name.size() > kMaxName)
        name.resize(kMaxName);
}

// NAME2 with its control characters made blanks, unless it holds nothing
// but blanks and control characters.
void CleanSecondName(std::uint8_t* field)
{
    // Byte 0 of the field is the text's length and the characters start at 1, so the blanks are
    // written in place without changing the length.
    const int length = field[0];
    bool printable = false;
    for (int i = 1; i <= length; ++i)
        printable = printable || (field[i] > 32 && field[i] != 127);
    if (!printable)
        return;
    for (int i = 1; i <= length; ++i)
        if (field[i] < 32 || field[i] > 126)
            field[i] = ' ';
}

// Five decimals of "%9.5f": 0.065 -> "06500".
std::string AddressTaxText(double amount)
{
    char text[64];
    std::snprintf(text, sizeof text, "%9.5f", amount);
    const char* point = std::strchr(text, '.');
    // The width of 9 only pads on the left, before the point, so it does not affect the digits
    // taken here.
    return point ? std::string(point + 1).substr(0, 5) : std::string();
}

// From the point of the shortest form, six characters, "0"-filled:
// 0.065 -> ".06500", 0 -> "000000".
std::string PaymentTaxText(double amount)
{
    std::string text = ShortestNumberText(amount);
    const std::size_t point = text.find('.');
    // Without a point the text is taken from its start, which is how 0 becomes "0" and is then
    // filled to six zeros.
    text = text.substr(point == std::string::npos ? 0 : point, 6);
    text.resize(6, '0');
    return text;
}

std::uint32_t AddressCodeMask(const TReportRow& row)
{
    std::uint32_t mask = 0;
    for (int n = 1; n <= 30; ++n) {
        const TVxFBValue& value = row.Value("ADDRESS_CODE_" + std::to_string(n));
        // Code n sets bit n - 1, so codes 1 and 3 alone give 1 + 4 = 5, and code 30 sets bit 29. A
        // null flag counts as not set.
        if (!value.IsNull() && value.AsString() == "T")
            mask |= 1u << (n - 1);
    }
    return mask;
}

// The selector tells which of the four sub-records the area holds: 1 alternate address, 2 payment,
// 3 memo, 4 billing address. It must be written after the clearing, which would wipe it.
void BeginAuxRecord(int select)
{
    ClearArea(kAux);
    KindField(kAux, kAuxTableSelect)[0] = static_cast<std::uint8_t>(select);
}

// The subscript stored in the entry counts from 0, so 0 selects element 1.
void SelectRateElement()
{
    ReportFieldEntry(kGeneral, kRateGroup)->Subscript = 0;
}

void StoreRateNumberFor0P(std::int64_t rateNumber)
{
    if (RunReportID() != "0P")
        return;
    // The target is a 16-bit field. A rate number such as 40000 is reported through ValueTooWide
    // rather than wrapped to a negative number.
    if (rateNumber < -32768 || rateNumber > 32767)
        ValueTooWide(kAddress, "RATE_ID", std::to_string(rateNumber));
    WriteInt16(SymbolField("Rmf4", 19), static_cast<std::int16_t>(rateNumber));
}

}  // namespace

std::uint8_t* SymbolField(const char* symbol, int subscript)
{
    const TSymbolCode code = FindReportSymbolCode(symbol);
    if (code == 0)
        throw EVxException(std::string("No report symbol ") + symbol);
    return MemoryFieldAddress(SymbolKind(code), SymbolNumber(code), subscript);
}

// For a person with prefix "Mr", first name "John", last name "Smith" and no suffix, the result is
// Mr 0x10 John 0xF9 Smith. The type is read first, so for types other than 1 and 2 the name
// columns are not looked up at all.
std::string LegacyNameText(const TReportRow& row, const TNameColumns& columns)
{
    const TVxFBValue& type = row.Value(columns.Type);
    const std::int64_t nameType = type.IsNull() ? 0 : type.AsInt64();
    std::string name;
    if (nameType != 1 && nameType != 2)
        return name;
    bool present = false;
    const std::string prefix = NullableText(row, columns.Prefix, present);
    if (present)
        AppendCut(name, prefix + '\x10');
    if (nameType == 2) {
        const std::string company = NullableText(row, columns.Company, present);
        if (present)
            AppendCut(name, company);
        return name;
    }
    const std::string first = NullableText(row, columns.First, present);
    if (present)
        AppendCut(name, first + '\xF9');
    const std::string last = NullableText(row, columns.Last, present);
    if (present)
        AppendCut(name, last + '\x11');
    const std::string suffix = NullableText(row, columns.Suffix, present);
    if (present)
        AppendCut(name, suffix);
    // The separator after the last name is written before the suffix is known, so it is taken off
    // again when nothing follows it.
    if (!name.empty() && name.back() == '\x11')
        name.pop_back();
    return name;
}

void LoadAddressRecord(const TReportRow& row)
{
    ClearArea(kAddress);
    const TVxFBValue& id = row.Value("ADDRESS_ID");
    std::int32_t recordID = 0;
    if (!id.IsNull()) {
        const std::int64_t value = id.AsInt64();
        // The control block holds 32 bits while the column may hold 64, so the range is checked
        // before narrowing. A null id is stored as record 0.
        if (value < INT32_MIN || value > INT32_MAX)
            ValueTooWide(kAddress, "ADDRESS_ID", id.AsString());
        recordID = static_cast<std::int32_t>(value);
    }
    WriteInt32(ControlField(ReportControlBlock::RecordID), recordID);
    LoadColumn(row, kAddress, {"NAME_TYPE_ID", 1});
    WriteAreaText(KindField(kAddress, 2), LegacyNameText(row), 30);
    LoadColumn(row, kAddress, {"NAME2", 3});
    // This works on the stored field, so it has to follow the load of NAME2.
    CleanSecondName(KindField(kAddress, 3));
    LoadColumns(row, kAddress, kAddressColumns);

    // The subscriber's rate always sits in element 1 of the rate group.
    const TVxFBValue& rate = row.Value("RATE_ID");
    if (rate.IsNull())
        ClearRateRecord();
    else
        LoadRateRecord(rate.AsInt64());
    // This field holds the element to look in, not the database's rate number, so it is 1 even
    // when the rate was null or unknown.
    KindField(kAddress, 19)[0] = 1;

    LoadColumns(row, kAddress, kAddressColumnsAfterRate);
    const TVxFBValue& tax = row.Value("TAX_AMOUNT");
    if (!tax.IsNull())
        WriteAreaText(KindField(kAddress, 63), AddressTaxText(tax.AsDouble()), 6);
    LoadColumns(row, kAddress, kAddressColumnsAfterTax);
    const std::uint32_t mask = AddressCodeMask(row);
    std::memcpy(KindField(kAddress, 30), &mask, sizeof mask);
    LoadColumns(row, kAddress, kAddressColumnsAfterCodes);
    // Has comes first because IsNull raises an exception for a column the statement did not
    // select.
    ReportExecute.HasBillAddress = row.Has("BILL_CITY") && !row.IsNull("BILL_CITY");
}

// The bytes zeroed are taken from the group's descriptor, so a change of its layout needs no
// change here. The weeks flag belongs to the same rate and is reset with it.
void ClearRateRecord()
{
    const FieldDescriptor* group = ReportFieldEntry(kGeneral, kRateGroup);
    SelectRateElement();
    std::memset(ReportArea(kGeneral).data() + group->Offset, 0,
                static_cast<std::size_t>(group->ElementSize) * group->ElementCount);
    ReportExecute.RateTermInWeeks = false;
}

void LoadRateRecord(std::int64_t rateNumber)
{
    // This precedes the lookup, so report 0P gets the number even when the rate is not found.
    StoreRateNumberFor0P(rateNumber);
    if (!dmList)
        throw EVxException("No list open");
    TVxFBDataSet& rates = dmList->DataSet("ridsRates");
    const bool opened = !rates.Active();
    if (opened)
        rates.Open();
    // Closes the dataset on every way out, including the early return and exceptions, but only if
    // this call opened it; a dataset that was already open stays open.
    struct Closer {
        TVxFBDataSet& Rates;
        bool Opened;
        ~Closer()
        {
            if (Opened)
                Rates.Close();
        }
    } closer {rates, opened};

    // An unknown rate shows no rate, never the previous subscriber's.
    ClearRateRecord();
    if (!rates.Locate("RATE_ID", TVxFBValue::FromInt(rateNumber)))
        return;

    const TReportRow row(rates);
    LoadColumn(row, kGeneral, {"RATE_NAME", kRateName});
    static const char* const kDays[] = {"DAY_MON", "DAY_TUE", "DAY_WED", "DAY_THU", "DAY_FRI", "DAY_SAT", "DAY_SUN"};
    // The days take consecutive fields, Monday in 93 to Sunday in 99.
    for (int day = 0; day < 7; ++day)
        StoreColumnValue(kGeneral, {kDays[day], kRateDays + day}, row.Value(kDays[day]));
    for (int term = 1; term <= 4; ++term) {
        const std::string n = std::to_string(term);
        const std::string name = "TERM_NAME_" + n, length = "TERM_LENGTH_" + n, price = "TERM_RATE_" + n,
                          tax = "TERM_TAX_" + n;
        // Each term is one element across four fields: TERM_TAX_3 goes to field 31, element 3. The
        // specs hold bare pointers, so the name strings must live until the call returns.
        LoadColumns(row, kGeneral,
                    {{name.c_str(), kTermGroup + 1, term},
                     {length.c_str(), kTermGroup + 2, term},
                     {price.c_str(), kTermGroup + 3, term},
                     {tax.c_str(), kTermGroup + 4, term}});
    }
    const TVxFBValue& unit = row.Value("TERM_UNIT_ID");
    // Only unit 2 means weeks; a null or different unit leaves the flag false.
    ReportExecute.RateTermInWeeks = !unit.IsNull() && unit.AsInt64() == 2;
}

void LoadAltAddressRecord(const TReportRow& row)
{
    // Clearing before the test leaves selector 0 when there is no alternate address, so the
    // previous sub-record cannot be read as this subscriber's.
    ClearArea(kAux);
    if (row.Value("ALT_RECORD").AsString() != "T")
        return;
    BeginAuxRecord(1);
    LoadColumns(row, kAux, kAltColumns);
}

void LoadPaymentRecord(const TReportRow& row)
{
    BeginAuxRecord(2);
    LoadColumns(row, kAux, kPaymentColumns);
    const TVxFBValue& tax = row.Value("TAX_AMOUNT");
    if (!tax.IsNull())
        WriteAreaText(KindField(kAux, 65), PaymentTaxText(tax.AsDouble()), 6);
    LoadColumns(row, kAux, kPaymentColumnsAfterTax);
}

void LoadMemoRecord(const TReportRow& row)
{
    BeginAuxRecord(3);
    LoadColumns(row, kAux, kMemoColumns);
}

// A null BILL_CITY means there is no billing address: the area is left cleared with selector 0.
// LoadAddressRecord uses the same column for HasBillAddress.
void LoadBillAddressRecord(const TReportRow& row)
{
    ClearArea(kAux);
    if (row.Value("BILL_CITY").IsNull())
        return;
    BeginAuxRecord(4);
    LoadColumns(row, kAux, kBillColumns);
    // The phone edit stores digits only; anything else reads as no number.
    const TVxFBValue& phone = row.Value("BILL_PHONE");
    if (!phone.IsNull()) {
        double number = 0;
        try {
            number = phone.AsDouble();
        } catch (const std::exception&) {
            number = 0;
        }
        StoreReal6(KindField(kAux, 52), number);
    }
}
