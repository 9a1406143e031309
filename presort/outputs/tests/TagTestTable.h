// A small engine for the tag documents: a laid-out sort table with the
// statement record of its mail class and entry records, whose tray tags,
// placards and container tags a test builds directly.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "presort/bundles/tests/BundleTestTable.h"
#include "presort/core/VxOptionTables.h"
#include "presort/outputs/VxPalletPlacards.h"
#include "presort/outputs/VxTrayTags.h"

// Builds tag documents from hand-made records instead of a full sort. The constructor files the
// statement record that fits the mail class, a test adds containers with Put and entry records
// with Entry, and TrayTags, Placards or ContainerTags then closes the table, prepares the options
// and returns the lines built. Flags and records must therefore be set before one of these three
// is called. The free functions search the returned lines.
struct TagTestTable : BundleTestTable {
    explicit TagTestTable(char mailClass = 'P', char shape = 'F') : BundleTestTable(mailClass, shape) {
        if (mailClass == 'P') {
            auto s = std::make_unique<TVxUSPS3541Data>();
            s->PublicationTitle = "WEEKLY NEWS";
            s->IssueDate = "07/09/2026";
            s->EntryPostOffice = "SPRINGFIELD IL";
            s->ContactName = "PAT DOE";
            s->ContactPhone = "555-0100";
            s->RecordType = otUsps3541;
            Ctx.OptionsList->FillRecord(otUsps3541, std::move(s));
        } else {
            // The same structure serves both remaining statement types; only the record type
            // differs, 3600 for class 'F' and 3602 for the others.
            auto s = std::make_unique<TVxUSPS3602Data>();
            s->UnnamedText751 = "WEEKLY NEWS";
            s->MailingDate = "07/09/2026";
            s->UnnamedText45 = "SPRINGFIELD IL";
            s->SignerName = "PAT DOE";
            s->SignerPhone = "555-0100";
            const std::uint8_t type = mailClass == 'F' ? otUsps3600 : otUsps3602;
            s->RecordType = type;
            Ctx.OptionsList->FillRecord(type, std::move(s));
        }
        Flags().EntryPlus4 = "";
    }

    // A record of container `container` (label `label`, kind `type`) in bundle `bundle`.
    TVxPostalSortTableRec& Put(int container, int label, int type, int pieces = 2, int bundle = 1) {
        TVxPostalSortTableRec& r = Add(SharedTables::Zip(1), "C001", pieces);
        r.ContainerNumber = container;
        r.ContainerLabelNumber = label;
        r.ContainerType = static_cast<std::uint8_t>(type);
        r.PackageNumber = r.OriginalPackageNumber = bundle;
        // Defaults for a plain container. The record is returned by reference so that a test can
        // override single fields, as with level 3 for a route line.
        r.ContainerLevel = 11;
        r.LabelDestination = "SPRINGFIELD IL 627";
        r.LabelZip = "627";
        r.LabelContent = "PER FLTS 5D";
        return r;
    }

    // An entry record filed in the options, found by its number.
    TVxEPOSWeights& Entry(int number) {
        auto a = std::make_unique<TVxEPOSWeights>();
        a->EntryNumber = number;
        // Copied at the time of the call, so a test that changes the list number must do so before
        // calling Entry.
        a->ListNumber = Flags().ListNumber;
        a->RecordType = otApoeRecord;
        // Taken before the move empties the pointer; tests go on filling in the record through it
        // after it is filed.
        TVxEPOSWeights& ref = *a;
        Ctx.OptionsList->FillRecord(otApoeRecord, std::move(a));
        return ref;
    }

    // The order matters: the table is ended and the options are prepared before the builder reads
    // them.
    std::vector<std::string> TrayTags() {
        End();
        Ctx.OptionsList->PrepareIfNeeded();
        std::vector<std::string> lines;
        BuildTrayTags(Ctx, lines);
        return lines;
    }
    std::vector<std::string> Placards() {
        End();
        Ctx.OptionsList->PrepareIfNeeded();
        std::vector<std::string> lines;
        BuildPalletPlacards(Ctx, lines);
        return lines;
    }
    std::vector<std::string> ContainerTags() {
        End();
        Ctx.OptionsList->PrepareIfNeeded();
        std::vector<std::string> lines;
        BuildContainerTags(Ctx, lines);
        return lines;
    }
};

// Compares whole lines, tags included, so a partial text does not match.
inline bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
// A missing line gives lines.size(), not -1; check with Holds first where absence could pass for a
// position.
inline std::ptrdiff_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
}
// The lines of the document that begin with `start`.
inline std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& start) {
    // Searching backwards from position 0 can match only at the very start of a line.
    std::vector<std::string> found;
    for (const auto& l : lines)
        if (l.rfind(start, 0) == 0) found.push_back(l);
    return found;
}
