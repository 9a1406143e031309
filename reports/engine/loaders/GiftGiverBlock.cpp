// The gift giver's address block (Rmf7) of the subscriber in the Address
// area: the giver is loaded, its lines taken, and the subscriber put back.
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/loaders/RecordLoaders.h"

#include "platform/fb/TVxFBDataSet.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/list/TPdmList.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kAddress = 7, kAux = 4, kGeneral = 3, kBlockKind = 67, kRateGroup = 25;
// A block line occupies 81 bytes, while the texts written to it are limited to 80 characters.
constexpr std::size_t kLineSize = 81;

// Reads whoever is in the area at that moment: the giver between LoadAddressRecord and the copy
// back, the subscriber before and after.
std::string AddressText(int entry) { return ReadAreaText(KindField(kAddress, entry)); }
std::string BillText(int entry) { return ReadAreaText(KindField(kAux, entry)); }

std::string Cut(std::string text, std::size_t length)
{
    if (text.size() > length)
        text.resize(length);
    return text;
}

// The limits apply to the whole line so far, not to the single parts. "Springfield", "IL" and
// "62701" give "Springfield IL 62701"; a 20-letter city still keeps its blank, and the full line
// ends at 34 characters.
std::string CityLine(const std::string& city, const std::string& state, const std::string& zip)
{
    std::string line = Cut(city + " ", 21);
    line = Cut(line + state, 23);
    line = Cut(line + " ", 24);
    return Cut(line + zip, 34);
}

std::uint8_t* BlockLine(int line) { return MemoryElement(kBlockKind, line, kLineSize); }

std::span<std::uint8_t> RateElement()
{
    const FieldDescriptor* group = ReportFieldEntry(kGeneral, kRateGroup);
    return ReportArea(kGeneral).subspan(group->Offset, group->ElementSize);
}

}  // namespace

// Empties the block first, so the early returns leave seven blank lines and the subscriber's area
// as it was. After that the order is fixed: save the subscriber, load the giver over it, take the
// texts, copy the subscriber back.
void BuildGiftFromAddressBlock()
{
    for (int line = 1; line <= 7; ++line)
        WriteAreaText(BlockLine(line), "", 80);
    const std::int32_t giver = ReadInt32(KindField(kAddress, 32));
    if (giver == 0)
        return;

    const std::string report = RunReportID();
    const bool carrierReport = report == "0P" || report == "0O";
    const std::int16_t rate0P = ReadInt16(SymbolField("Rmf4", 19));
    // Copied into a vector because the span looks at live memory, which may change while the giver
    // is loaded.
    const std::vector<std::uint8_t> rate(RateElement().begin(), RateElement().end());
    TVxFBDataSet& addresses = dmList->DataSet("ridsAddress");
    if (!addresses.Active())
        addresses.Open();
    if (!addresses.Locate("ADDRESS_ID", TVxFBValue::FromInt(giver)))
        return;
    const std::span<std::uint8_t> area = ReportArea(kAddress);
    const std::vector<std::uint8_t> recipient(area.begin(), area.end());
    const std::int32_t recordID = ReadInt32(ControlField(ReportControlBlock::RecordID));

    const TReportRow row(addresses);
    LoadAddressRecord(row);
    bool billing = false;
    // The bill address is loaded for any report when the giver has a billing city, but the block
    // uses it just for 0P, 0O, 0C and 2J.
    if (!row.Value("BILL_CITY").IsNull()) {
        LoadBillAddressRecord(row);
        billing = carrierReport || report == "0C" || report == "2J";
    }
    const auto pick = [&](int addressEntry, int billEntry) {
        return billing ? BillText(billEntry) : AddressText(addressEntry);
    };
    std::vector<std::string> lines {AddressText(2), pick(3, 43), pick(4, 44), pick(5, 45)};
    const std::string city = pick(6, 46), state = pick(7, 47), zip = pick(8, 48);
    if (!city.empty() || !state.empty() || !zip.empty())
        lines.push_back(CityLine(city, state, zip));
    int k = 1;
    for (const std::string& text : lines)
        if (!text.empty())
            WriteAreaText(BlockLine(k++), Cut(text, 80), 80);
    const std::string country = pick(10, 49);
    if (!country.empty() && k <= 6)
        WriteAreaText(BlockLine(k), Cut(country, 80), 80);
    const std::uint8_t* phoneField = billing ? KindField(kAux, 52) : KindField(kAddress, 14);
    if (Real6ToValue(phoneField) > 0)
        WriteAreaText(BlockLine(7), FormatReportFieldValue(fmtPhone | fmtBlankZero, phoneField, 12), 80);
    // Six characters hold the two asterisks and four of the route: "1234" becomes "**1234".
    // Without a current report the field is written as well.
    const std::string route = pick(11, 50);
    if (CurrentReport == nullptr || CurrentReport->OutputReportType != ortMailLabel)
        WriteAreaText(SymbolField("Rmf64"), route.empty() ? std::string() : Cut("**" + route, 6), 40);
    // Has to be read before the copy below puts the subscriber's own value back into this entry.
    const std::int16_t giverCarrier = ReadInt16(KindField(kAddress, 20));

    std::memcpy(area.data(), recipient.data(), recipient.size());
    std::memcpy(RateElement().data(), rate.data(), rate.size());
    // Set after the copy, which would otherwise overwrite it. The carrier reports then also keep
    // the giver's entry 20 and route in the subscriber's record.
    KindField(kAddress, 19)[0] = 1;
    if (carrierReport) {
        WriteInt16(KindField(kAddress, 20), giverCarrier);
        WriteAreaText(KindField(kAddress, 11), route, 4);
    }
    WriteInt32(ControlField(ReportControlBlock::RecordID), recordID);
    if (report == "0P")
        WriteInt16(SymbolField("Rmf4", 19), rate0P);
}
