// Trays 300,000 Marketing Mail automation letters (one sort-table record a
// letter, unevenly spread over the ZIPs of the synthetic tables so that
// 5-digit, AADC and mixed AADC trays are all made) and reports the time of
// the traying, the trays made and the peak resident memory.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "bench/reports/BenchClock.h"
#include "presort/bundles/VxListSections.h"
#include "presort/bundles/VxRecordSplits.h"
#include "presort/containers/VxAutomationTrays.h"
#include "presort/core/VxPSCommon.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "tools/make-postal-tables/SyntheticMailing.h"
#include "tools/make-postal-tables/SyntheticPostalTables.h"

// Builds a one-record-a-letter sort table in memory and times only the MakeAutomationTrays call on
// it. The engine gets its sorting flags first, then the rules and the current section, then the
// records closed by an end marker. The trays are counted afterwards from the container numbers
// left in the same table.
int main(int argc, char** argv) {
    const long letters = argc > 1 ? std::atol(argv[1]) : 300000;
    std::string pattern = (std::filesystem::temp_directory_path() / "vxtrays-XXXXXX").string();
    const std::string folder = mkdtemp(pattern.data());
    SyntheticPostalOptions options;
    options.ZipCount = 42000;
    const SyntheticPostalTables tables = WriteSyntheticPostalTables(folder, options);

    TVxPostalSort engine(folder);
    std::istringstream lines(SyntheticOptionLines(tables, 'S', 'L'));
    // The empty loop reads up to and including the heading, so the next getline gives the flags
    // line itself. Only these two lines are passed on to the engine.
    for (std::string line; std::getline(lines, line) && line.rfind("[Sorting Flags]", 0) != 0;) {
    }
    std::string flagsLine;
    std::getline(lines, flagsLine);
    engine.AddOptionLine("[Sorting Flags]");
    engine.AddOptionLine(flagsLine.c_str());
    TVxPresortContext& ctx = engine.Context();
    TVxSortFlags& flags = *ctx.OptionsList->CurrentSortFlags();
    flags.MaxPiecesPerShortTray = 250;
    flags.MaxPiecesPerTray = 500;
    flags.MaxPiecesPerPackage = 150;
    flags.UseEmmTrays = false;
    ctx.SortRules->MailClass = 2;
    ctx.SortRules->Shape = 1;
    ctx.SortRules->TrayFillFactor = 0.85;
    ctx.SortRules->PackageMinimum = 9;
    ctx.SectionList->Current = &ctx.SectionList->Ensure(1);
    ctx.SectionList->Current->AutoSection = true;

    // ZIPs take 2 to 700 letters in turn: a few large 5-digit groups, many small ones.
    static const long perZip[] = {2, 5, 12, 40, 160, 700, 3, 8};
    auto& table = ctx.SortTable->Records;
    const std::size_t zipCount = tables.Zips.size();
    // zip counts groups, not table entries, and wraps round the table by the modulo below. Eight
    // groups hold 930 letters, so 300000 letters make 322 full rounds (299460 letters) and end 321
    // letters into a group of 700.
    for (long i = 0, zip = 0, inZip = 0; i < letters; ++i) {
        auto r = std::make_unique<TVxPostalSortTableRec>();
        r->ListNumber = r->CombinedListNumber = 1;
        r->Zip = tables.Zips[static_cast<std::size_t>(zip) % zipCount];
        r->EntryZip = r->ListEntryZip = tables.Zips[0];
        r->Pieces = 1;
        r->AutomationFlag = true;
        // Gives numbers 1 to 7 in turn: group 0 gets 1, group 6 gets 7, group 7 gets 1 again. As 7
        // and 8 share no factor, each number meets every group size within 56 groups.
        r->AdcNumber = 1 + static_cast<std::int32_t>(zip % 7);
        r->RecordNumber = static_cast<std::int32_t>(i + 1);
        table.push_back(std::move(r));
        if (++inZip == perZip[zip % 8]) {
            ++zip;
            inZip = 0;
        }
    }
    table.push_back(std::make_unique<TVxPostalSortTableRec>(TVxPostalSortTable::EndMarker()));

    // The peak of a process never falls, so it must be read before the traying to show what was
    // already used by the tables and records.
    const long peakBefore = benchclock::PeakKilobytes();
    const auto start = benchclock::Clock::now();
    std::int32_t number = 1;
    MakeAutomationTrays(ctx, 0, 1, number);
    const double seconds = benchclock::Seconds(start);

    // Several records can carry one container number, so the set counts each tray once; number 0
    // means the letter is in no tray.
    std::set<std::int32_t> trays;
    long trayed = 0;
    for (const auto& r : table)
        if (!IsEndMarker(*r) && r->ContainerNumber != 0) {
            trays.insert(r->ContainerNumber);
            trayed += r->Pieces;
        }
    std::printf("letters %ld, trayed %ld in %zu trays, records %zu\n", letters, trayed, trays.size(), table.size() - 1);
    std::printf("traying %.3f s, peak %.1f MB (%.1f MB before the traying)\n", seconds, benchclock::PeakKilobytes() / 1024.0,
                peakBefore / 1024.0);
    std::filesystem::remove_all(folder);
    return 0;
}
