// The destination key of a pallet group (see VxPalletLevelKey.h).
#include "presort/containers/VxPalletLevelKey.h"

#include "presort/bundles/VxDestinations.h"
#include "presort/core/VxPostalTables.h"

std::string PalletLevelKey(const TVxPresortContext& ctx, const TVxPostalSortTableRec& r, std::uint8_t level) {
    const TVxPostalTables& tables = *ctx.PostalTables;
    // Trimmed so that padding around the table's text cannot end up in the key.
    auto dest = [&](std::int32_t n) { return vxrt::Trim(tables.GetDestinationPart2(n)); };
    switch (level) {
        case 7: case 11: case 22: case 23: return "D" + r.Zip.Str();
        // For ZIP 12345 this gives "3123", where the 5-digit levels above give "D12345".
        case 12: return "3" + std::string(vxrt::Copy(r.Zip.View(), 1, 3));
        case 13: return "S" + dest(r.ScfNumber);
        case 15: return "A" + dest(r.AdcNumber);
        case 16: return "O" + dest(r.OmxNumber);
        case 17: {
            const std::string notes = r.DmmNotes.Str();
            // Either the record's flag or one of the two notes is enough to look up the
            // destination as automation.
            const bool automation = r.AutomationFlag || notes.find("DMM705.10") != std::string::npos ||
                                    notes.find("DMM705.9") != std::string::npos;
            std::string name, zipLine;
            GetMixedAdcDestination(ctx, r.EntryZip.View(), automation, 0, name, zipLine);
            // Only the ZIP line enters the key; the name is filled by the same call and dropped.
            return "M" + vxrt::Trim(zipLine);
        }
        default: return {};
    }
}
