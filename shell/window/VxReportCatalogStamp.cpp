// The report catalog's stamp and the lists' recorded stamps (see
// VxReportCatalogStamp.h).
#include "shell/window/VxReportCatalogStamp.h"

#include "foundation/system/VxRegistry.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Fingerprints the report definition files and keeps, for each list path, the last such text under
// the current user's registry root. ReportCatalogStamp runs the sorted files through Mix, while
// ListReportStamp and SetListReportStamp reach the stored text through StampValue, so both use the
// same key. The two stamps are compared as plain text, so changing the hash or its layout makes
// the stamps already stored differ.
const char* const kStampKey = "\\Software\\Vextorial\\Roriravidev\\Report Catalog";

// FNV-1a: the same text gives the same number in every run and build.
void Mix(std::uint64_t& hash, const std::string& text)
{
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    hash ^= 0xff;  // ends each piece, so "ab"+"c" and "a"+"bc" differ
    hash *= 1099511628211ULL;
}

TVxRegString StampValue(const std::string& listPath, bool readOnly)
{
    return TVxRegString(vxreg::RootKey::CurrentUser, readOnly, std::string(), listPath, kStampKey);
}

}  // namespace

std::string ReportCatalogStamp(const std::string& programVersion, const std::string& reportsFolder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    // A missing folder sets ec, the body does not run, and the stamp carries the starting hash.
    for (fs::directory_iterator it(reportsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("qprprt", 0) == 0 && it->path().extension() == ".xml") files.push_back(it->path());
    }
    // Directory order is unspecified and Mix depends on order, so without the sort an unchanged
    // folder could give another hash.
    std::sort(files.begin(), files.end());
    std::uint64_t hash = 14695981039346656037ULL;
    for (const fs::path& file : files) {
        // The error_code overloads return fallback values instead of throwing, so an unreadable
        // file still enters the hash by name.
        std::error_code unreadable;
        const auto size = fs::file_size(file, unreadable);
        const auto time = fs::last_write_time(file, unreadable).time_since_epoch().count();
        Mix(hash, file.filename().string());
        Mix(hash, std::to_string(size) + "/" + std::to_string(time));
    }
    // Sixteen hex digits and the closing null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return programVersion + "|" + text;
}

std::string ListFileIdentity(const std::string& listPath)
{
    struct stat st {};
    if (::stat(listPath.c_str(), &st) != 0) return {};
    return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
           std::to_string(static_cast<unsigned long long>(st.st_ino));
}

std::string ListReportStamp(const std::string& listPath)
{
    return StampValue(listPath, true).GetValue();
}

void SetListReportStamp(const std::string& listPath, const std::string& stamp)
{
    StampValue(listPath, false).SetValue(stamp);
}
