// The bundle route conversion: the drivers' routes of qprout<code>.dat with
// their drops in delivery order into route sets, routes and drops. A route
// numbered 1 begins a new set; the first set is the list's own set 1.
#include "import/driver/TQP2Import.h"

#include "import/converters/DataFileRules.h"
#include "import/converters/ImportFieldRules.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "session/seams/VxStatusProgress.h"

#include <filesystem>

namespace {

std::size_t DropEntry(int i) { return qp2::kRouteDropOffset + qp2::kRouteDropSize * static_cast<std::size_t>(i - 1); }

// Set 1 belongs to every list; a list made without it gets it here, so the
// routes of the first set are not left without their set.
void EnsureFirstSet(TImportDataSet& sets)
{
    sets.Append();
    sets.SetInteger("BDR_SET_ID", 1);
    try {
        sets.Post();
    } catch (const std::exception&) {
        sets.Cancel();  // the list holds it already
    }
}

}  // namespace

void TQP2Import::ConvertBundleRoutes()
{
    ImportStatusDialog->AddProgress("Doing Bundle Route File");
    const std::string fileName = qp2::FileName(State.ImportDataFolder, "rout", State.ImportListCode);
    if (!std::filesystem::exists(fileName)) return;
    TQP2RecordFile file(fileName, qp2::kRouteSize);

    std::int64_t read = 0, set = 0, routes = 0, drops = 0;
    struct TCountsLine {
        TQP2Import& import;
        std::int64_t &set, &routes, &drops;
        ~TCountsLine()
        {
            import.ConversionLog.WriteLine("Bundle Route Set records: " + std::to_string(set) +
                                           "    Bundle Route Route records: " + std::to_string(routes) +
                                           "     Bundle Route Drop records: " + std::to_string(drops));
        }
    } countsLine {*this, set, routes, drops};

    TImportDataSet& sets = dmImport().DataSet("idsBDRSet");
    TImportDataSet& route = dmImport().DataSet("idsBDRRoute");
    TImportDataSet& drop = dmImport().DataSet("idsBDRDrop");
    TQP2Record record;
    while (!CancelRequested() && file.ReadNext(record)) {
        CountLine("Bundle Route File count: ", ++read);
        const int routeNumber = ReadByte(record, 0);
        if (routeNumber == 1) {
            if (++set == 1) {
                EnsureFirstSet(sets);
            } else {
                sets.Append();
                sets.SetInteger("BDR_SET_ID", set);
                sets.Post();
            }
        }
        if (ShortStringLength(record, DropEntry(1)) == 0) continue;

        route.Append();
        const TVxFBValue routeId = route.Value("BDR_ROUTE_ID");
        route.SetInteger("BDR_ROUTE_NO", routeNumber);
        SetPrintableText(route, "DRIVER_NAME", ReadShortString(record, qp2::kRouteNameOffset, qp2::kRouteNameMax));
        route.SetInteger("BDR_SET_ID", set);
        route.Post();
        ++routes;

        for (int i = 1; i <= qp2::kRouteDrops; ++i) {
            const std::string stored = ReadShortString(record, DropEntry(i), qp2::kRouteDropSize - 1);
            if (stored.empty()) continue;
            const TDropCode code = ConvertDropCode(stored);
            drop.Append();
            drop.Set("BDR_ROUTE_ID", routeId);
            drop.SetInteger("BDR_ORDER", i * 100);
            SetDropColumns(drop, "BDR_", code);
            try {
                drop.Post();
            } catch (const std::exception& e) {
                drop.Cancel();
                ConversionLog.WriteLine("Bundle Route Drop record " + code.code + ": " + e.what());
            }
            ++drops;
        }
    }
}
