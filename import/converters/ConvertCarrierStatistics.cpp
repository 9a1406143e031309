// The carrier statistics conversion: the per-issue records of qptcdr<code>.dat
// (racks, agents, contractors' billing lines, home delivery routes) into the
// four statistics tables, for issues closed after 1 January 2000 up to the
// list's last close, and only for carriers the carrier conversion brought over.
#include "import/driver/TQP2Import.h"

#include "import/converters/ImportFieldRules.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "session/seams/VxStatusProgress.h"

namespace {

// Copies each accepted record into the statistics data set of its kind and logs the totals on
// leaving. A record passes a silent filter, then the mark test, then the date checks, and only
// then is a row appended, so a dropped record leaves no half-filled row behind. The kind byte, 1
// to 4, drives everything: it picks the column and log texts, the presence map, the counter and
// the function that fills the row. ConvertCarriers sets the marks tested here, so it has to run
// first.
enum TStatsKind { skRack = 1, skAgent = 2, skContractor = 3, skRoute = 4 };

// Numbers from this value up are left out before a map is asked: 999 can pass, 1000 cannot.
constexpr int kFirstUnmarkedNumber = 1000;

// What differs between the kinds outside the amounts: the target data set, its key and date
// columns, and the pieces of the two log lines, each built as label, number, text.
struct TStatsKindInfo {
    const char* dataSet;
    const char* carrierColumn;
    const char* dateColumn;
    const char* dropLabel;
    const char* dropText;
    const char* dateLabel;
    const char* dateErrorLabel;
};

// Expects a kind from 1 to 4 and does not check it; the caller's filter does. The entries must
// stay in the order of TStatsKind, as kind 3 reads kinds[2].
const TStatsKindInfo& StatsKindInfo(int kind)
{
    static const TStatsKindInfo kinds[] = {
        {"idsRackStats", "RACK_ID", "CLOSE_ISSUE_DATE", "Rack Number: ",
         "  This record dropped because there is no master rack record: ", "Rack Number: ",
         "    Rack Close Issue Date Error: "},
        {"idsAgentStats", "AGENT_ID", "CLOSE_ISSUE_DATE", "Agent Number: ",
         "    This record dropped because there is no master agent record: ", "Agent Number: ",
         "    Agent Close Issue Date Error: "},
        {"idsContractorStats", "CONTRACTOR_ID", "CLOSE_DATE", "Contractor Number: ",
         "    This record dropped because there is no master contractor record: ", "Contractor Number: ",
         "    Contractor Close Issue Date Error: "},
        {"idsDelvRouteStats", "DELIVERY_ROUTE_ID", "CLOSE_ISSUE_DATE", "Delviery Route Number: ",
         "    This record dropped because there is no master delivery route record: ", "Delivery Route Number: ",
         "    Delivery Route Close Issue Date Error: "},
    };
    return kinds[kind - 1];
}

// Racks and agents share one layout; only the column names differ.
void SetDrawPart(TImportDataSet& ds, int kind, const TQP2Record& r)
{
    const bool rack = kind == skRack;
    ds.SetInteger("NP_DRAW", ReadInt16(r, 11));
    ds.SetInteger("NP_RETURNS", ReadInt16(r, 13));
    // A Real48 takes 6 bytes and a double 8, so the unit cost at 15 ends where the charge starts
    // at 21, and the next amounts follow at 29 and 37.
    ds.SetCurrency(rack ? "NP_UNIT_COST" : "UNIT_COST", Real48Amount(r, 15));
    ds.SetCurrency(rack ? "NP_CHARGE" : "TOTAL_CHARGE", DoubleAmount(r, 21));
    ds.SetCurrency(rack ? "NP_PAYMENT" : "PAYMENT", DoubleAmount(r, 29));
    ds.SetCurrency(rack ? "NP_SHORTFALL" : "BALANCE", DoubleAmount(r, 37));
    ds.SetInteger(rack ? "NP_PILFERAGE" : "SHOPPER_DRAW", ReadInt16(r, 45));
}

// Routes read the same bytes under another layout: offset 21 starts a double for a rack but a
// 16-bit count here, so the kind must be known before anything after offset 10 is read.
void SetRoutePart(TImportDataSet& ds, const TQP2Record& r)
{
    ds.SetInteger("NP_EXTRAS", ReadInt16(r, 11));
    ds.SetInteger("NP_CARRIER_COLLECT", ReadInt16(r, 13));
    ds.SetCurrency("NP_CHARGE", Real48Amount(r, 15));
    ds.SetInteger("NP_COMP", ReadInt16(r, 21));
    ds.SetInteger("NP_OFFICE_PAY", ReadInt16(r, 23));
    ds.SetCurrency("NP_CREDIT", Real48Amount(r, 25));
    ds.SetInteger("NP_FREE", ReadInt16(r, 31));
    ds.SetInteger("SHOPPER_BULK", ReadInt16(r, 33));
    ds.SetCurrency("SHOPPER_CREDIT", Real48Amount(r, 35));
    // Stored as read, without a look at ContractorMap.
    ds.SetInteger("CONTRACTOR_ID", ReadUInt16(r, 41));
}

}  // namespace

void TQP2Import::ConvertCarrierStatistics()
{
    const TQP2Record listConfig = TQP2RecordFile::ReadFirstRecord(
        qp2::FileName(State.ImportDataFolder, "lcfg", State.ImportListCode), qp2::kListConfigSize);
    // Packed dates are compared as plain integers, which works because the year sits in the
    // highest bits, then the month, then the day.
    const std::int32_t lastClose = ReadInt32(listConfig, qp2::kLastCloseDateOffset);
    ImportStatusDialog->AddProgress("Doing CDRA Stats File");
    TQP2RecordFile file(qp2::FileName(State.ImportDataFolder, "tcdr", State.ImportListCode), qp2::kCarrierStatsSize);
    TQP2Record record;
    try {
        // The first record is read only to get past it; conversion starts with the second. An
        // empty file or a failed first read ends the step before countsLine exists, so no totals
        // are logged.
        if (!file.ReadNext(record)) return;
    } catch (const EInOutError&) {
        return;
    }

    std::int64_t records = 0;
    // Five slots with index 0 unused, so that the kind itself is the index here and in maps.
    int counts[5] = {};
    const TPresenceMap* maps[5] = {nullptr, &State.RackMap, &State.DealerMap, &State.ContractorMap, &State.RouteMap};
    struct TCountsLine {
        TQP2Import& import;
        int* counts;
        // Runs on every way out of the loop, a cancel or an exception included, so the totals
        // reached so far are logged.
        ~TCountsLine()
        {
            import.ConversionLog.WriteLine(
                "Agent stat counts: " + std::to_string(counts[skAgent]) + "    Rack stst counts: " +
                std::to_string(counts[skRack]) + "    Contractor stst counts: " + std::to_string(counts[skContractor]) +
                "    Delivery Route stat counts: " + std::to_string(counts[skRoute]) + "\r\n");
        }
    } countsLine {*this, counts};

    while (!CancelRequested() && file.ReadNext(record)) {
        ++records;
        CountLine("CDRA Stats File count: ", records);
        const int number = ReadUInt16(record, 4);
        const std::int32_t packed = ReadInt32(record, 6);
        const int kind = ReadByte(record, 10);
        // Skipped without a log line. Number 0 passes for contractors only; the kind test must
        // come before StatsKindInfo and maps are indexed with it.
        if (packed > lastClose || ReadInt32(record, 0) != 0 || (number == 0 && kind != skContractor) ||
            number >= kFirstUnmarkedNumber || packed <= kQP2CutOffDate || kind < skRack || kind > skRoute)
            continue;
        const TStatsKindInfo& info = StatsKindInfo(kind);
        const std::string numberText = std::to_string(number);
        // Number 0 has no carrier to look up, so it bypasses the marks.
        if (number != 0 && !maps[kind]->IsMarked(number)) {
            ConversionLog.WriteLine(info.dropLabel + numberText + info.dropText);
            continue;
        }

        std::string dateText;
        TDateTime issueDate = 0;
        if (!PackedDateToDate(packed, dateText, issueDate, false)) {
            SkipRecord(info.dateLabel + numberText + info.dateErrorLabel + dateText);
            continue;
        }
        TDateTime unknownDate = 0;
        // Only contractor records hold this second date. It is checked before Append, so a bad one
        // drops the whole record.
        if (kind == skContractor && !PackedDateToDate(ReadInt32(record, 36), dateText, unknownDate, true)) {
            SkipRecord("Contractor Number: " + numberText + "    Contractor DATE1 Date Error: " + dateText);
            continue;
        }

        TImportDataSet& ds = dmImport().DataSet(info.dataSet);
        ds.Append();
        // A contractor line with number 0 is still posted, with its CONTRACTOR_ID left unset.
        if (number != 0) ds.SetInteger(info.carrierColumn, number);
        ds.SetDate(info.dateColumn, issueDate);
        switch (kind) {
        case skContractor:
            ds.SetInteger("DESCRIPTION_CODE", ReadByte(record, 11));
            ds.SetString("DESCRIPTION", ReadShortString(record, 12, 15));
            ds.SetCurrency("AMOUNT", DoubleAmount(record, 28));
            // A date that comes back as 0 leaves the column unset instead of storing day 0.
            if (unknownDate != 0) ds.SetDate("UNKNOWN_DATE", unknownDate);
            break;
        case skRoute: SetRoutePart(ds, record); break;
        default: SetDrawPart(ds, kind, record); break;
        }
        ds.Post();
        ++counts[kind];
    }
}
