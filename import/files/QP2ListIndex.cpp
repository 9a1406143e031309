// The older product's list index (see QP2ListIndex.h).
#include "import/files/QP2ListIndex.h"

#include "foundation/text/VxStrUtil.h"
#include "import/files/QP2RecordFile.h"

#include <filesystem>

std::string ListIndexFileName(const std::string& folder)
{
    return (std::filesystem::path(folder) / "QPDATA" / "QPLIST.SYS").string();
}

std::vector<TQP2ListEntry> ReadListIndex(const std::string& indexFile)
{
    // Names and codes are blank-padded text: a NUL is UTF-16's mark.
    const std::string damage = RecordFileDamage(indexFile, kQP2ListIndexRecordSize, [](std::string_view record, std::int64_t) {
        return record.find('\0') == std::string_view::npos ? "" : "it holds NUL bytes, as text saved in UTF-16 does";
    });
    if (!damage.empty()) throw EInOutError(damage);
    TQP2RecordFile file(indexFile, kQP2ListIndexRecordSize);
    std::vector<TQP2ListEntry> entries;
    TQP2Record record;
    while (file.ReadNext(record)) entries.push_back({record.substr(0, 30), record.substr(30, 2)});
    return entries;
}

std::string ListLine(const TQP2ListEntry& entry) { return entry.StoredName + "  " + entry.Code; }

std::string ListLineName(const std::string& line) { return Trim(line.substr(0, 30)); }

std::string ListLineCode(const std::string& line) { return line.size() > 32 ? line.substr(32, 2) : ""; }

std::string ImportFileBaseName(const std::string& listName)
{
    return Trim(ReplaceAnyChar(listName, "/\\.,;:*<>?'\"|", " "));
}
