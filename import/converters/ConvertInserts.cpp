// The insert conversion: the advertising inserts of qpisrt<code>.dat, one
// TBL_INSERT row per insert with its weight, and one TBL_INSERT_ROUTE row per
// carrier route that receives it.
#include "import/driver/TQP2Import.h"

#include "import/converters/DataFileRules.h"
#include "import/converters/ImportFieldRules.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "session/seams/VxStatusProgress.h"

#include <filesystem>

namespace {

// Posts an insert row, then walks the record's fixed table of route entries and posts a row for
// each filled one, tied to the insert by its INSERT_ID. Conversion starts with the first record,
// as the file has no leading record to pass over. The route entries are counted from 0. The totals
// are logged on every way out once the file is open.
constexpr std::size_t kNameMax = 15;
constexpr std::size_t kActiveOffset = 16;
constexpr std::size_t kRoutesOffset = 17;
// A 5-character route code and a 4-character CARRT, each with a length byte: 6 + 5 = 11.
constexpr std::size_t kRouteEntrySize = 11;
// The entries run from 17 to 2591, and the weight is read far beyond them.
constexpr int kRouteEntries = 234;
constexpr std::size_t kWeightOffset = 11006;

std::size_t RouteEntry(int i) { return kRoutesOffset + kRouteEntrySize * static_cast<std::size_t>(i); }

}  // namespace

void TQP2Import::ConvertInserts()
{
    ImportStatusDialog->AddProgress("Doing Insert File");
    const std::string fileName = qp2::FileName(State.ImportDataFolder, "isrt", State.ImportListCode);
    if (!std::filesystem::exists(fileName)) return;
    TQP2RecordFile file(fileName, qp2::kInsertSize);

    std::int64_t read = 0, inserts = 0, routes = 0;
    struct TCountsLine {
        TQP2Import& import;
        std::int64_t& inserts;
        std::int64_t& routes;
        ~TCountsLine()
        {
            import.ConversionLog.WriteLine("Insert records: " + std::to_string(inserts) +
                                           "    Insert Route records: " + std::to_string(routes));
        }
    } countsLine {*this, inserts, routes};

    TImportDataSet& insert = dmImport().DataSet("idsInsert");
    TImportDataSet& insertRoute = dmImport().DataSet("idsInsertRoute");
    TQP2Record record;
    while (!CancelRequested() && file.ReadNext(record)) {
        CountLine("Insert File count: ", ++read);
        // A record with an empty first route entry, or a name length byte above 15, is left out
        // without a log line.
        if (ShortStringLength(record, RouteEntry(0)) == 0 || ShortStringLength(record, 0) > kNameMax) continue;
        insert.Append();
        SetPrintableText(insert, "NAME", ReadShortString(record, 0, kNameMax));
        // When no weight can be made from the text, the column is left unset and the insert is
        // still converted.
        if (const auto weight = InsertWeight(ReadShortString(record, kWeightOffset, 6)))
            insert.SetDouble("WEIGHT", *weight);
        // The record has one active byte, so both flags get the same value.
        const bool active = ReadByte(record, kActiveOffset) != 0;
        insert.SetFlag("NP_ACTIVE_FLAG", active);
        insert.SetFlag("SHOPPER_ACTIVE_FLAG", active);
        // Taken from the pending row and kept, since every route row below has to point to it.
        const TVxFBValue insertId = insert.Value("INSERT_ID");
        insert.Post();
        ++inserts;
        for (int i = 0; i < kRouteEntries; ++i) {
            const std::string routeCode = ReadShortString(record, RouteEntry(i), 5);
            // Gaps are allowed: an empty entry is passed over and the remaining ones are still
            // read.
            if (routeCode.empty()) continue;
            insertRoute.Append();
            insertRoute.SetString("ROUTE_CODE", routeCode);
            insertRoute.SetString("CARRT", ReadShortString(record, RouteEntry(i) + 6, 4));
            insertRoute.Set("INSERT_ID", insertId);
            insertRoute.Post();
            ++routes;
        }
    }
}
