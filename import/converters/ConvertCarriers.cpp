// The carrier conversion: racks, agents (dealers), contractors and home
// delivery routes of qpcdra<code>.dat into their four tables, keyed by the
// older product's carrier number, and the carrier marks the later
// conversions test.
#include "import/driver/TQP2Import.h"

#include "foundation/text/VxStrUtil.h"
#include "import/converters/ImportFieldRules.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "session/seams/VxStatusProgress.h"

#include <cstdio>

namespace {

// Builds one carrier row per accepted record and marks its number, which ConvertCarrierStatistics
// later tests. ConvertCarriers filters the record, refuses numbers beyond the marks or already
// marked, then fills one row in two steps: SetCommon for the fields up to offset 178 and one of
// the four part functions for the bytes from 180 on. The kind byte at 179 chooses the table, the
// map, the counter and the part. A number is marked only after its row is posted, so a failed post
// leaves no mark.
enum TCarrierKind { ckRack = 1, ckAgent = 2, ckContractor = 3, ckRoute = 4 };

// Column name endings, in the order in which the daily blocks lie in the record; reordering them
// would put amounts under the wrong day.
constexpr const char* kDays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
// Inclusive: 1000 is converted, 1001 is logged and left out.
constexpr int kLargestMarkedNumber = 1000;

struct TKindInfo {
    const char* dataSet;
    const char* key;
    const char* label;
};

// The kind must be 1 to 4, which the filter in ConvertCarriers ensures; the entries follow the
// order of TCarrierKind.
const TKindInfo& KindInfo(int kind)
{
    static const TKindInfo kinds[] = {
        {"idsRack", "RACK_ID", "Rack no: "},
        {"idsAgent", "AGENT_ID", "Agent no: "},
        {"idsContractor", "CONTRACTOR_ID", "Contractor no: "},
        {"idsDelvRoute", "DELIVERY_ROUTE_ID", "Delivery Route no: "},
    };
    return kinds[kind - 1];
}

// A short string of at most n characters takes n + 1 bytes, its length byte first. The name at 13
// with 30 characters therefore ends before ADDR1 at 44, and ADDR2 follows at 75. Check this sum
// when changing an offset.
void SetCommon(TImportDataSet& ds, int kind, const TQP2Record& r)
{
    if (kind == ckRoute) ds.SetInteger("CONTRACTOR_ID", ReadUInt16(r, 6));
    if (kind == ckRack || kind == ckAgent) {
        const int category = ReadUInt16(r, 8);
        // A category outside 1 to 19 becomes 1: both 0 and 20 are stored as 1, while 19 is kept.
        ds.SetInteger("ABC_CATEGORY", category >= 1 && category <= 19 ? category : 1);
    }
    if (kind != ckContractor) ds.SetInteger("ABC_ZONE_CODE", ZoneOrOne(ReadByte(r, 10)));
    if (kind == ckAgent) ds.SetInteger("BILL_SET", ReadByte(r, 11));
    const std::string nameLine = ReadShortString(r, 13, 30);
    // A route has a single NAME column and gets no address; the other kinds have the line split by
    // name type.
    if (kind == ckRoute) {
        SetPrintableText(ds, "NAME", nameLine);
    } else {
        const int nameType = NameTypeOrOne(ReadByte(r, 12));
        ds.SetInteger("NAME_TYPE_ID", nameType);
        // The split depends on the name type, so it uses the corrected value that was also stored,
        // not the raw byte.
        SetNameParts(ds, nameType, nameLine);
        SetPrintableText(ds, "ADDR1", ReadShortString(r, 44, 30));
        SetPrintableText(ds, "ADDR2", ReadShortString(r, 75, 30));
        SetPrintableText(ds, "CITY", ReadShortString(r, 106, 20));
        SetPrintableText(ds, "STATE", ReadShortString(r, 127, 2));
        SetPrintableText(ds, "ZIP", ReadShortString(r, 130, 10));
    }
    if (kind == ckAgent || kind == ckContractor) {
        const double phone = ReadReal48(r, 141);
        // The phone is stored as a number. Zero or a negative value means the column is left
        // unset.
        if (phone > 0) ds.SetString("PHONE", PhonePicture(phone));
    }
    // One field, three treatments: contractors go through SetPrintableText, routes have their
    // whitespace collapsed, racks and agents keep the text as read.
    const std::string drop = ReadShortString(r, 147, 30);
    if (kind == ckContractor) SetPrintableText(ds, "DROP_LOCATION", drop);
    else if (kind == ckRoute) ds.SetString("DROP_LOCATION", CollapseWhitespace(drop));
    else ds.SetString("DROP_LOCATION", drop);
    if (kind == ckRack || kind == ckAgent) ds.SetFlag("ACTIVE_FLAG", ReadByte(r, 178) != 0);
}

void SetRackPart(TImportDataSet& ds, const TQP2Record& r)
{
    for (std::size_t d = 0; d < 7; ++d) {
        // Eight bytes a day, a 2-byte draw and a 6-byte Real48 cost: Wednesday, d = 2, starts at
        // 196 with its cost at 198.
        const std::size_t block = 180 + 8 * d;
        ds.SetInteger(std::string("NP_DRAW_") + kDays[d], ReadInt16(r, block));
        ds.SetCurrency(std::string("NP_UNIT_COST_") + kDays[d], Real48Amount(r, block + 2));
    }
}

void SetAgentPart(TImportDataSet& ds, const TQP2Record& r)
{
    for (std::size_t d = 0; d < 7; ++d) {
        // Ten bytes a day, the rack block plus a 2-byte shopper draw. Seven of them end at 250,
        // where the balances begin.
        const std::size_t block = 180 + 10 * d;
        ds.SetInteger(std::string("NP_DRAW_") + kDays[d], ReadInt16(r, block));
        ds.SetCurrency(std::string("NP_UNIT_COST_") + kDays[d], Real48Amount(r, block + 2));
        ds.SetInteger(std::string("SHOPPER_DRAW_") + kDays[d], ReadInt16(r, block + 8));
    }
    ds.SetCurrency("OVERNINETY_BALANCE", DoubleAmount(r, 250));
    ds.SetCurrency("NINETY_BALANCE", DoubleAmount(r, 258));
    ds.SetCurrency("SIXTY_BALANCE", DoubleAmount(r, 266));
    ds.SetCurrency("THIRTY_BALANCE", DoubleAmount(r, 274));
    ds.SetCurrency("CURRENT_BALANCE", DoubleAmount(r, 282));
    // These columns and the two below get fixed values; nothing is read from the record for them.
    for (const char* column : {"DP_CODE", "LOT_NO", "LOT_CODE", "CARRT"}) ds.SetString(column, "");
    ds.SetInteger("CARRT_SEQ", 0);
    ds.SetFlag("MAIL_FLAG", false);
}

// Pads to two digits, so 5 gives CODE_AMOUNT_05. The result needs 15 bytes with its terminator,
// which fits the buffer.
std::string CodeAmountColumn(int n)
{
    char name[20];
    std::snprintf(name, sizeof name, "CODE_AMOUNT_%02d", n);
    return name;
}

void SetContractorPart(TImportDataSet& ds, const TQP2Record& r)
{
    // The record supplies amounts for columns 05 to 19 only; the other five are set to zero so
    // that all twenty have a value. The loop below reads an 8-byte double every 9 bytes: k = 14
    // fills CODE_AMOUNT_19 from offset 307.
    for (int n : {1, 2, 3, 4, 20}) ds.SetCurrency(CodeAmountColumn(n), Currency());
    for (std::size_t k = 0; k < 15; ++k)
        ds.SetCurrency(CodeAmountColumn(static_cast<int>(k) + 5), DoubleAmount(r, 181 + 9 * k));
}

void SetRoutePart(TImportDataSet& ds, const TQP2Record& r)
{
    for (std::size_t d = 0; d < 7; ++d) {
        // Each day takes 22 bytes: 2 + 6 + 6 + 2 + 6. Sunday, d = 6, starts at 312 and its last
        // field ends at 334.
        const std::size_t block = 180 + 22 * d;
        ds.SetInteger(std::string("NP_DRAW_") + kDays[d], ReadInt16(r, block));
        ds.SetCurrency(std::string("NP_CHARGE_") + kDays[d], Real48Amount(r, block + 2));
        ds.SetCurrency(std::string("NP_CREDIT_") + kDays[d], Real48Amount(r, block + 8));
        ds.SetInteger(std::string("SHOPPER_DRAW_") + kDays[d], ReadInt16(r, block + 14));
        ds.SetCurrency(std::string("SHOPPER_CREDIT_") + kDays[d], Real48Amount(r, block + 16));
    }
}

}  // namespace

void TQP2Import::ConvertCarriers()
{
    ImportStatusDialog->AddProgress("Doing CDRA File");
    TQP2RecordFile file(qp2::FileName(State.ImportDataFolder, "cdra", State.ImportListCode), qp2::kCarrierSize);
    TQP2Record record;
    try {
        // The first record is passed over, not converted, and is not in the record count. Without
        // a readable first record the step ends with no marks set and no totals logged.
        if (!file.ReadNext(record)) return;
    } catch (const EInOutError&) {
        return;
    }

    std::int64_t records = 0;
    int counts[5] = {};
    TPresenceMap* maps[5] = {nullptr, &State.RackMap, &State.DealerMap, &State.ContractorMap, &State.RouteMap};
    // These numbers are marked without a row being posted for them. It has to happen before the
    // loop, which tests the same maps.
    for (int n = 995; n <= 999; ++n) State.RouteMap.Mark(n, 'x');
    State.ContractorMap.Mark(999, 'x');
    struct TCountsLine {
        TQP2Import& import;
        std::int64_t& records;
        int* counts;
        ~TCountsLine()
        {
            import.ConversionLog.WriteLine(
                "Agent counts: " + std::to_string(counts[ckAgent]) + "    Rack counts: " +
                std::to_string(counts[ckRack]) + "    Contractor counts: " + std::to_string(counts[ckContractor]) +
                "    Delivery Route counts: " + std::to_string(counts[ckRoute]) + "    Record Count: " +
                std::to_string(records) + "\r\n");
        }
    } countsLine {*this, records, counts};

    while (!CancelRequested() && file.ReadNext(record)) {
        ++records;
        CountLine("CDRA File count: ", records);
        const int number = ReadUInt16(record, 4);
        const int kind = ReadByte(record, 179);
        // Left out without a log line, though counted in records. Number 0 is refused for every
        // kind here.
        if (ReadInt32(record, 0) != 0 || number == 0 || kind < ckRack || kind > ckRoute) continue;
        const TKindInfo& info = KindInfo(kind);
        if (number > kLargestMarkedNumber) {
            // The marks end at 1,000: such a carrier could not be found again.
            ConversionLog.WriteLine(info.label + std::to_string(number) +
                                    "    Carrier number above 1000 -- not converted.");
            continue;
        }
        // The first record with a number wins; a later one of the same kind is only logged. Each
        // kind has its own map, so rack 12 and agent 12 can both be converted.
        if (maps[kind]->IsMarked(number)) {
            ConversionLog.WriteLine(info.label + std::to_string(number) +
                                    "    Already in the table -- not used again.");
            continue;
        }
        TImportDataSet& ds = dmImport().DataSet(info.dataSet);
        ds.Append();
        ds.SetInteger(info.key, number);
        SetCommon(ds, kind, record);
        switch (kind) {
        case ckRack: SetRackPart(ds, record); break;
        case ckAgent: SetAgentPart(ds, record); break;
        case ckContractor: SetContractorPart(ds, record); break;
        default: SetRoutePart(ds, record); break;
        }
        ds.Post();
        maps[kind]->Mark(number, 'X');
        ++counts[kind];
    }
}
