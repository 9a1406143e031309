// Output files of presort-run.
#include "tools/presort-run/PresortRunOutput.h"

#include <array>
#include <functional>
#include <iostream>
#include <set>
#include <cstring>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxAddressList.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "platform/os/StagedOutput.h"
#include "tools/presort-run/RunOutputFiles.h"

namespace {

// Turns a finished sort into text along two paths: some writers walk the sort table's records up
// to the end marker and treat neighbours with the same package or container number as one group,
// others drain a line iterator of the engine until "[Done]". WritePresortRunOutputs runs them one
// after another into a RunOutputFiles folder: an output that raises is dropped and the rest go on,
// while a file that cannot be made ends the run with false. Nothing here commits that folder, so
// the caller must do it. WriteOutputFile stands apart and stages and commits a single file of its
// own.
std::string OrDash(std::string_view text) {
    const std::string trimmed = vxrt::Trim(text);
    return trimmed.empty() ? "-" : trimmed;
}

// A level's printed text without blanks.
template <std::size_t N>
std::string LevelText(const std::array<const char*, N>& texts, std::uint8_t level) {
    // A level past the end of the table gives "?" instead of a read beyond the array. Blanks are
    // then removed so that the text stays one column in the blank-separated files.
    std::string text = level < texts.size() ? texts[level] : "?";
    std::erase(text, ' ');
    return text;
}

// The copies a record holds: every copy for Periodicals, Pieces otherwise.
std::int64_t Copies(TVxPostalSort& engine, const TVxPostalSortTableRec& r) {
    return engine.Context().SortRules->MailClass == 1 ? PieceCount(r) : r.Pieces;
}

}  // namespace

bool WriteOutputFile(const std::string& file, const std::function<void(std::ostream&)>& body, std::string& error) {
    try {
        vxos::StagedOutput out(file);
        body(out.Stream());
        // Reached only when body returns normally; an exception skips the commit and its text
        // becomes the caller's error.
        out.Commit();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

namespace {

// The lines of one iterator pass, up to "[Done]".
void WriteIteratorLines(const std::function<const char*()>& next, std::ostream& out) {
    std::string chunk;
    // Each line is copied into chunk before next() is called again, so the iterator may reuse its
    // buffer. The end line is tested before the append and is never written.
    for (const char* line = next(); std::strcmp(line, "[Done]") != 0; line = next()) {
        chunk += line;
        chunk += '\n';
        // Output is gathered to about 1 MiB (1,048,576 bytes) per write; the test follows a whole
        // line, so a chunk can run over by part of one line but never splits it.
        if (chunk.size() >= (1 << 20)) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
        }
    }
    // Writes what is left below the limit; without this the tail, or the whole of a short output,
    // would be lost.
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

}  // namespace

void WriteSortTableFile(TVxPostalSort& engine, int result, std::ostream& out) {
    out << "Sort: " << result << " " << engine.ResultText() << "\n";
    engine.Context().SortTable->Dump(out);
}

void WriteBundlesFile(TVxPostalSort& engine, std::ostream& out) {
    out << "package level list zip route pieces records short\n";
    const TVxRecordList& table = engine.Context().SortTable->Records;
    std::size_t i = 0;
    while (i < table.size() && !IsEndMarker(*table[i])) {
        const TVxPostalSortTableRec& first = *table[i];
        std::size_t end = i;
        std::int64_t pieces = 0;
        // Takes the run of neighbours with the first record's package number: numbers 7, 7, 8 from
        // i = 0 stop at end = 2, so package 7 prints 2 records and the next group starts at 2. The
        // other columns come from the run's first record alone.
        while (end < table.size() && !IsEndMarker(*table[end]) && table[end]->PackageNumber == first.PackageNumber)
            pieces += PieceCount(*table[end++]);
        // Number 0 means no package: the run prints no line, but i must still move past it.
        if (first.PackageNumber != 0)
            out << first.PackageNumber << ' ' << LevelText(PackageLevelTexts, first.PackageLevel) << ' ' << first.ListNumber << ' '
                << OrDash(first.Zip.View()) << ' ' << OrDash(first.CarrierRoute.View()) << ' ' << pieces << ' '
                << end - i << ' ' << (first.ShortPackageOk ? 'Y' : 'N') << '\n';
        i = end;
    }
}

void WriteContainersFile(TVxPostalSort& engine, std::ostream& out) {
    out << "container label level type zip pieces packages pallet\n";
    const TVxRecordList& table = engine.Context().SortTable->Records;
    std::int64_t loose = 0;
    std::size_t i = 0;
    while (i < table.size() && !IsEndMarker(*table[i])) {
        const TVxPostalSortTableRec& first = *table[i];
        // Records outside a container are only summed, wherever they stand in the table, and come
        // out as one closing line.
        if (first.ContainerLevel == 0) {
            loose += Copies(engine, first);
            ++i;
            continue;
        }
        std::size_t end = i;
        std::int64_t pieces = 0, packages = 0;
        // The level is tested as well as the number, so a loose record ends the container even if
        // it carries the same number.
        while (end < table.size() && !IsEndMarker(*table[end]) && table[end]->ContainerLevel != 0 &&
               table[end]->ContainerNumber == first.ContainerNumber) {
            // Counts changes of package number: 4, 4, 5 gives 2 packages. The test end == i comes
            // first, so the container's first record always counts and is not compared with the
            // record before the container.
            if (end == i || table[end]->PackageNumber != table[end - 1]->PackageNumber) ++packages;
            pieces += Copies(engine, *table[end++]);
        }
        out << first.ContainerNumber << ' ' << first.ContainerLabelNumber << ' '
            << LevelText(ContainerLevelTexts, first.ContainerLevel) << ' ' << static_cast<int>(first.ContainerType) << ' '
            << OrDash(first.Zip.View()) << ' ' << pieces << ' ' << packages << ' ' << first.PalletNumber << '\n';
        i = end;
    }
    if (loose > 0) out << "none " << loose << '\n';
}

void WriteLabelsFile(TVxPostalSort& engine, std::ostream& out) {
    const TVxRecordList& table = engine.Context().SortTable->Records;
    // Only trailing blanks go. An empty field needs no dash here, because the tabs still keep its
    // column.
    auto field = [](std::string_view text) { return vxrt::TrimRight(text); };
    for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
        const TVxPostalSortTableRec& r = *table[i];
        // Only the first record of a run with one container number prints, so a container gives
        // one label however many records it holds; i > 0 guards the look back.
        if (r.ContainerLabelNumber <= 0 || (i > 0 && table[i - 1]->ContainerNumber == r.ContainerNumber)) continue;
        out << r.ContainerLabelNumber << '\t' << LevelText(ContainerLevelTexts, r.ContainerLevel) << '\t'
            << field(r.LabelZip.View()) << '\t' << field(r.LabelCode.View()) << '\t' << field(r.TrayBarcode.View()) << '\t'
            << field(r.LabelDestination.View()) << '\t' << field(r.LabelContent.View()) << '\n';
    }
    // Unlike containers, pallets are remembered in a set, so their records need not be neighbours:
    // pallet numbers 2, 2, 3, 2 print P2 and P3 once each, in order of first appearance.
    std::set<std::int32_t> pallets;
    for (std::size_t i = 0; i < table.size() && !IsEndMarker(*table[i]); ++i) {
        const TVxPostalSortTableRec& r = *table[i];
        if (r.PalletNumber == 0 || !pallets.insert(r.PalletNumber).second) continue;
        out << 'P' << r.PalletNumber << '\t' << LevelText(ContainerLevelTexts, r.PalletLevel) << '\t'
            << field(r.PalletZip.View()) << '\t' << field(r.PalletBarcode.View()) << '\t'
            << field(r.PalletDestination.View()) << '\t' << field(r.PalletContent.View()) << '\n';
    }
}

void WriteAddressLabelsFile(TVxPostalSort& engine, std::ostream& out) {
    WriteIteratorLines([&] { return engine.GetAddressLabelLine(); }, out);
}

void WriteStatsFile(TVxPostalSort& engine, std::ostream& out) {
    WriteIteratorLines([&] { return engine.GetStatsFileLine(); }, out);
}

void WriteQualificationFile(TVxPostalSort& engine, std::ostream& out) {
    WriteIteratorLines([&] { return engine.GetQualificationReportLine(); }, out);
}

namespace {

// The lines of a document iterator that are no marker lines ("[...]").
std::string DocumentText(const std::function<const char*()>& next) {
    std::string text;
    for (const char* line = next(); std::strcmp(line, "[Done]") != 0; line = next()) {
        // Judged by the first character alone; an empty line has the terminator there and is kept.
        if (line[0] == '[') continue;
        text += line;
        text += '\n';
    }
    return text;
}

// Writes one output into the folder. An output that raises is reported on
// stderr and leaves no file, as the close of issue ends it; false only when
// the file cannot be made (what fails to be written fails the commit).
bool WriteOutput(RunOutputFiles& folder, const char* name, const std::function<void(std::ostream&)>& body,
                 std::string& error) {
    std::ostream* out = nullptr;
    try {
        // A pointer carries the stream out of this try block, so that failing to make the file
        // (false, the run ends) stays apart from failing to fill it (dropped, the run goes on).
        out = &folder.File(name);
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    try {
        body(*out);
    } catch (const std::exception& e) {
        // Takes the output back out of the folder, so that the lines written before the exception
        // are not committed as a complete file.
        folder.Drop(name);
        std::cerr << name << " not written: " << e.what() << '\n';
    }
    return true;
}

// A tag document, made whole before it is written: one without lines (a
// pre-sorted mailing has no tags) writes no file.
bool WriteTagDocument(RunOutputFiles& folder, const char* name, const std::function<const char*()>& next,
                      std::string& error) {
    std::string text;
    try {
        // The iterator is drained before the folder is asked for a file, so an exception here
        // leaves nothing to drop; returning true lets the next document be tried.
        text = DocumentText(next);
    } catch (const std::exception& e) {
        std::cerr << name << " not written: " << e.what() << '\n';
        return true;
    }
    if (text.empty()) return true;
    return WriteOutput(folder, name, [&](std::ostream& out) { out << text; }, error);
}

}  // namespace

bool WriteTagFiles(TVxPostalSort& engine, RunOutputFiles& folder, std::string& error) {
    // The placards are skipped only when traytags.xml cannot be made; a tray tag document that
    // raised or was empty counts as true.
    return WriteTagDocument(folder, "traytags.xml", [&] { return engine.GetSackLabelLine(); }, error) &&
           WriteTagDocument(folder, "placards.xml", [&] { return engine.GetPalletPlacardLine(); }, error);
}

void WriteSortKeysFile(TVxPostalSort& engine, std::ostream& out) {
    std::string chunk;
    for (const TVxAddress& a : engine.Context().AddressList->Items) {
        chunk += a.SortKey.View();
        // Fills up to the field's capacity, so every line has the same length: a key of 9
        // characters in a field of 70 gets 61 blanks.
        chunk.append(a.SortKey.Capacity() - a.SortKey.Length(), ' ');
        chunk += '\n';
        if (chunk.size() >= (1 << 20)) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            chunk.clear();
        }
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

bool WritePresortRunOutputs(TVxPostalSort& engine, int result, RunOutputFiles& folder, std::string& error) {
    // A failed sort has nothing to show but its result line: no table,
    // bundles or containers that could pass for a sort's.
    if (result <= 0)
        return WriteOutput(folder, "sorttable.txt",
                           [&](std::ostream& out) { out << "Sort: " << result << " " << engine.ResultText() << "\n"; },
                           error);
    // Adapts a writer to the one-argument body of WriteOutput. The function pointer is captured by
    // value because the parameter is gone once the lambda returns; the engine outlives the calls.
    auto with = [&](void (*write)(TVxPostalSort&, std::ostream&)) {
        return [&engine, write](std::ostream& out) { write(engine, out); };
    };
    // The array order is the writing order. Keep stats.txt before qualification.txt, since both
    // draw on the same engine in turn.
    const std::pair<const char*, std::function<void(std::ostream&)>> outputs[] = {
        {"sorttable.txt", [&](std::ostream& out) { WriteSortTableFile(engine, result, out); }},
        {"bundles.txt", with(WriteBundlesFile)},
        {"containers.txt", with(WriteContainersFile)},
        {"labels.txt", with(WriteLabelsFile)},
        {"address-labels.txt", with(WriteAddressLabelsFile)},
        {"stats.txt", with(WriteStatsFile)},
        {"qualification.txt", with(WriteQualificationFile)},
        {"mailroom.txt", [&](std::ostream& out) { WriteIteratorLines([&] { return engine.GetStatsReportLine(); }, out); }},
    };
    for (const auto& [name, body] : outputs)
        if (!WriteOutput(folder, name, body, error)) return false;
    return WriteTagFiles(engine, folder, error);
}
