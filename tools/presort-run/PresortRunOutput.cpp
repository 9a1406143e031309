// Output files of presort-run.
#include "tools/presort-run/PresortRunOutput.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortTable.h"

namespace {

std::string OrDash(std::string_view text) {
    const std::string trimmed = vxrt::Trim(text);
    return trimmed.empty() ? "-" : trimmed;
}

std::string LevelText(std::uint8_t level) {
    std::string text = level < PackageLevelTexts.size() ? PackageLevelTexts[level] : "?";
    std::erase(text, ' ');
    return text;
}

bool WriteFile(const std::filesystem::path& path, const std::function<void(std::ostream&)>& body, std::string& error) {
    std::filesystem::path partial = path;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::trunc);
        if (out) body(out);
        out.flush();
        if (!out) {
            error = "cannot write " + path.string();
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return false;
        }
    }
    std::error_code failure;
    std::filesystem::rename(partial, path, failure);
    if (failure) error = "cannot write " + path.string() + ": " + failure.message();
    return !failure;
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
        while (end < table.size() && !IsEndMarker(*table[end]) && table[end]->PackageNumber == first.PackageNumber)
            pieces += PieceCount(*table[end++]);
        if (first.PackageNumber != 0)
            out << first.PackageNumber << ' ' << LevelText(first.PackageLevel) << ' ' << first.ListNumber << ' '
                << OrDash(first.Zip.View()) << ' ' << OrDash(first.CarrierRoute.View()) << ' ' << pieces << ' '
                << end - i << ' ' << (first.ShortPackageOk ? 'Y' : 'N') << '\n';
        i = end;
    }
}

bool WritePresortRunOutputs(TVxPostalSort& engine, int result, const std::string& folder, std::string& error) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        error = "cannot create " + folder + ": " + failure.message();
        return false;
    }
    const std::filesystem::path dir(folder);
    return WriteFile(dir / "sorttable.txt", [&](std::ostream& out) { WriteSortTableFile(engine, result, out); }, error) &&
           WriteFile(dir / "bundles.txt", [&](std::ostream& out) { WriteBundlesFile(engine, out); }, error);
}
