// The district statistics conversion: the statistics districts of
// qpdist<code>.dat (the bundle route record layout), one TBL_SD_ROUTE row per
// district keyed by its number and one TBL_SD_DROP row per member.
#include "import/driver/TQP2Import.h"

#include "import/converters/DataFileRules.h"
#include "import/converters/ImportFieldRules.h"
#include "import/data/TPdmImport.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "session/seams/VxStatusProgress.h"

#include <filesystem>

namespace {

// Writes a district row first and then a row for each filled member slot, all carrying the
// district's number. The file has no leading record to pass over, so conversion starts with the
// first one read. Slots are counted from 1, so slot 3 lies two entry sizes past the first; 0 must
// not be passed, as the unsigned sum would wrap.
std::size_t MemberEntry(int i) { return qp2::kRouteDropOffset + qp2::kRouteDropSize * static_cast<std::size_t>(i - 1); }

}  // namespace

void TQP2Import::ConvertDistrictStats()
{
    ImportStatusDialog->AddProgress("Doing District Stat File");
    const std::string fileName = qp2::FileName(State.ImportDataFolder, "dist", State.ImportListCode);
    // Without the file the step ends before countsLine exists, so no totals are logged.
    if (!std::filesystem::exists(fileName)) return;
    TQP2RecordFile file(fileName, qp2::kRouteSize);

    std::int64_t read = 0, districts = 0, members = 0;
    struct TCountsLine {
        TQP2Import& import;
        std::int64_t &districts, &members;
        ~TCountsLine()
        {
            import.ConversionLog.WriteLine("Stat District Route records: " + std::to_string(districts) +
                                           "     Stat District Route Drop records: " + std::to_string(members));
        }
    } countsLine {*this, districts, members};

    TImportDataSet& district = dmImport().DataSet("idsSDRoute");
    TImportDataSet& member = dmImport().DataSet("idsSDDrop");
    TQP2Record record;
    while (!CancelRequested() && file.ReadNext(record)) {
        CountLine("District Stat File count: ", ++read);
        // The first slot decides for the whole record: if it is empty, no district row is made,
        // even if later slots are filled.
        if (ShortStringLength(record, MemberEntry(1)) == 0) continue;
        // A single byte, so district numbers run from 0 to 255.
        const int number = ReadByte(record, 0);
        district.Append();
        district.SetInteger("SD_ROUTE_ID", number);
        SetPrintableText(district, "DISTRICT_NAME", ReadShortString(record, qp2::kRouteNameOffset, qp2::kRouteNameMax));
        district.Post();
        ++districts;

        for (int i = 1; i <= qp2::kRouteDrops; ++i) {
            const std::string stored = ReadShortString(record, MemberEntry(i), qp2::kRouteDropSize - 1);
            // An empty slot is stepped over and does not end the list.
            if (stored.empty()) continue;
            const TDropCode code = ConvertDropCode(stored);
            member.Append();
            member.SetInteger("SD_ROUTE_ID", number);
            // The order comes from the slot, not from a running count: slots 1 and 3 give 100 and
            // 300 when slot 2 is empty.
            member.SetInteger("SD_ORDER", i * 100);
            SetDropColumns(member, "SD_", code);
            // A failed post costs one member only: the pending row is cancelled, the drop code
            // logged, and the loop goes on. A failure of the district's own post is not caught
            // here and ends the step.
            try {
                member.Post();
            } catch (const std::exception&) {
                member.Cancel();
                ConversionLog.WriteLine("District Stat record -  Duplicate Drop: " + code.code);
            }
            ++members;
        }
    }
}
