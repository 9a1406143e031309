// Loading of the postal reference files and the lookups over them.
#include "presort/core/VxPostalTables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <unistd.h>

#include "base/VxRecordFile.h"
#include "presort/core/VxRuntime.h"

namespace fs = std::filesystem;
using vxrt::Copy;

namespace vxpt {

// Sizes in bytes, indexed by block number; blocks count from 1, so entry 0 is a filler of size 0.
// The size tells the layout: 200000 bytes are 100000 two-byte numbers, 2000 bytes are 1000 of
// them, and 2000000 bytes are a 1000 by 1000 grid. The bounds checks of Int16At, FlagAt and TextAt
// rest on these figures, so a wrong size both shifts every later block and moves those limits.
const std::array<std::size_t, BlockCount + 1> BlockSizes = {
    0,
    200000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000, 2000,  // 1-10
    2000, 2000, 2000, 2000, 2000, 200000, 2000, 1000, 100000, 100000,  // 11-20
    2000000, 3200000, 600000, 2000000, 200000, 200000, 200000, 2000, 1000, 2000,  // 21-30
    3200000, 200000, 2000, 700000, 2000, 2000, 2000, 2000, 2000, 2000,  // 31-40
    2000};  // 41

// Byte offset of a block within the block area, taken from running sums built once on the first
// call. Block 1 starts at 0, block 2 at 200000, block 3 at 202000. The argument is not checked and
// must lie in 0..BlockCount + 1.
std::size_t BlockStart(int block) {
    static const std::array<std::size_t, BlockCount + 2> starts = [] {
        std::array<std::size_t, BlockCount + 2> s{};
        std::size_t at = 0;
        for (int b = 1; b <= BlockCount; ++b) {
            s[b] = at;
            at += BlockSizes[b];
        }
        // One entry past the last block holds the total size, so the end of block b can be read as
        // the start of b + 1.
        s[BlockCount + 1] = at;
        return s;
    }();
    return starts[block];
}

}  // namespace vxpt

// ---------------------------------------------------------------- loading

namespace {

// The file of `folder` whose name equals `name` without regard to case.
fs::path FindFileNoCase(const std::string& folder, const std::string& name) {
    // The exact name is tried first, which spares the directory scan in the usual case and settles
    // which file wins when names differ only in case.
    const fs::path exact = fs::path(folder) / name;
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact;
    const std::string wanted = vxrt::UpperCase(name);
    // The error_code forms do not throw: a folder that can't be read just ends the loop.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (vxrt::UpperCase(it->path().filename().string()) == wanted) return it->path();
    // With no match the exact path is handed back, so that the later open fails and its message
    // names the file that was asked for.
    return exact;
}

// The two text files come from USPS: whether their last line ends with a
// line end is theirs to say, so a cut one is found by its columns.
// The delivery statistics are never empty; a zone exception list may be.
TVxTextRecordRule PostalTextRule(TVxRecordCheck line, bool mayBeEmpty) {
    TVxTextRecordRule rule;
    rule.LastLineEndOptional = true;
    rule.MayBeEmpty = mayBeEmpty;
    rule.Line = std::move(line);
    return rule;
}

// An optional number column: blanks pass, but digits broken by other characters do not.
bool BlankOrDigits(std::string_view text) {
    const std::string_view trimmed = vxrt::TrimView(text);
    return trimmed.empty() || vxrecord::AllDigits(trimmed);
}

// xdelsts.dat: ZIP, route (a letter and three digits, "****" at the end of
// a ZIP's routes), the first count, the second count or blanks.
std::string DelStatLineDamage(std::string_view line, std::int64_t) {
    using vxrecord::Columns;
    // The length comes first because the column tests below, route[0] among them, need the
    // characters to be there. Fourteen columns reach the end of the first count; the second may be
    // missing. "12345C001  120" is a good line: ZIP 12345, route C001, count 120.
    if (line.size() < 14) return vxrecord::ShortLine("delivery statistics line", line.size(), 14);
    const std::string_view route = Columns(line, 6, 9);
    const bool endOfZip = route == "****";
    if (!vxrecord::Digits(Columns(line, 1, 5), 5)) return "the ZIP code \"" + std::string(Columns(line, 1, 5)) + "\" is no number";
    if (!endOfZip && !((route[0] >= 'A' && route[0] <= 'Z') && vxrecord::Digits(route.substr(1), 3)))
        return "the carrier route \"" + std::string(route) + "\" is no route";
    // An end-of-ZIP line may leave its first count blank, a route line may not. The second count
    // may be blank on both.
    const std::string_view first = vxrt::TrimView(Columns(line, 10, 14));
    if (!(endOfZip ? BlankOrDigits(first) : vxrecord::AllDigits(first)) || !BlankOrDigits(Columns(line, 15, 19)))
        return "a count of columns 10-19 is no number";
    // An empty text means the line is good; any other text is the description of the damage.
    return {};
}

// zexception.txt: four ZIP codes and a zone, 22 digits.
std::string ZoneExceptionLineDamage(std::string_view line, std::int64_t) {
    // Checked before substr, so that a short line is reported by its length and not as bad digits.
    // Text after column 22 is not looked at.
    if (line.size() < 22) return vxrecord::ShortLine("zone exception line", line.size(), 22);
    if (!vxrecord::AllDigits(line.substr(0, 22))) return "columns 1-22 are not the 22 digits of ZIP ranges and a zone";
    return {};
}

std::string CannotOpen(const EVxInputNotOpened& e) {
    return "Cannot open file \"" + e.FileName + "\". " + std::strerror(e.Error);
}

// Turns the reader's exceptions into a false result and a sentence in `error`. `lines` is assigned
// once the whole file has been read and accepted, so a failure leaves it as it was.
bool ReadLines(const fs::path& path, const TVxTextRecordRule& rule, std::vector<std::string>& lines, std::string& error) {
    try {
        lines = ReadTextRecordFile(path.string(), rule);
    } catch (const EVxInputNotOpened& e) {
        error = CannotOpen(e);
        return false;
    } catch (const EVxException& e) {
        error = e.what();
        return false;
    }
    return true;
}

// The header's three dates, "mm/dd/yyyy" each: a file of another encoding,
// or with a stray byte before it, has none there.
bool HeaderDates(const char* header) {
    // The dates stand at 0, 11 and 22: ten characters each and one between them that is not
    // tested. The caller must supply at least 32 readable bytes. Only digits and slashes are
    // checked, so "99/99/9999" passes as well.
    for (std::size_t at : {0, 11, 22}) {
        const std::string_view date(header + at, 10);
        if (!vxrecord::Digits(date.substr(0, 2), 2) || date[2] != '/' || !vxrecord::Digits(date.substr(3, 2), 2) ||
            date[5] != '/' || !vxrecord::Digits(date.substr(6, 4), 4))
            return false;
    }
    return true;
}

// A length-prefixed text of at most `capacity` characters.
std::string ShortText(const std::uint8_t* bytes, std::size_t capacity) {
    // The length byte is capped, so a value larger than the field can't draw in bytes of the next
    // field: a length of 40 in a 25-character field gives 25 characters.
    const std::size_t len = std::min<std::size_t>(bytes[0], capacity);
    return std::string(reinterpret_cast<const char*>(bytes + 1), len);
}

const char* const DelStatFailure = "del stat table can not be loaded.";
const char* const ModelTableFailure = "modl table info not the correct size.";

// Puts the general sentence first and the detail below it. With no detail the sentence stands
// alone, which is how a zone exception failure passes its own text through.
void Fail(TVxTablesLoadStatus& status, TVxTablesLoadResult result, const std::string& sentence, const std::string& error) {
    status.Result = result;
    status.Message = error.empty() ? sentence : sentence + "\r\n\n" + error;
}

// Fills the dates, the blocks and the destinations from one file image. Every check is made before
// the first write to `data`, so a refused file leaves it untouched.
bool LoadModelTables(const fs::path& path, TVxPostalTableData& data, std::string& error) {
    // Read whole, from whatever the name gives, then taken apart: the
    // tables are kept in memory anyway.
    std::string bytes;
    try {
        bytes = ReadInputBytes(path.string());
    } catch (const EVxInputNotOpened& e) {
        error = CannotOpen(e);
        return false;
    } catch (const EVxException& e) {
        error = e.what();
        return false;
    }
    const std::size_t size = bytes.size();
    const std::string name = "File \"" + path.string() + "\"";
    // The header first: its three dates show a file of another encoding, or
    // one with a stray byte before it, whatever its size.
    char header[vxpt::HeaderSize + 1] = {};
    // The buffer is one byte longer than the header, so that the dates can also be looked for one
    // place further on. A file shorter than that is copied as far as it goes and the rest stays
    // zero.
    const std::string_view start(bytes.data(), std::min(size, sizeof header));
    std::memcpy(header, start.data(), start.size());
    if (size == 0) {
        error = name + ": it is empty.";
        return false;
    }
    if (const std::string damage = TextEncodingDamage(start); !damage.empty()) {
        error = name + ": " + damage + ".";
        return false;
    }
    // The date test runs a second time from header + 1 to tell a file shifted by one stray byte
    // from one that is no table file. The size test stands before it, as that second look needs
    // the extra byte.
    if (start.size() < sizeof header || !HeaderDates(header)) {
        error = name + (start.size() == sizeof header && HeaderDates(header + 1)
                            ? ": a stray byte stands before its header."
                            : " has no three dates in its header: it is no postal table file.");
        return false;
    }
    // Headers and all 41 blocks, then whole 48-byte destination records only.
    if (size < vxpt::DestinationsOffset || (size - vxpt::DestinationsOffset) % vxpt::DestinationRecordSize != 0) {
        // The size is compared with DestinationsOffset before the subtraction: both are unsigned,
        // and a smaller file would wrap to a huge number. A file that ends right at the offset is
        // accepted and has no destinations.
        error = name + " holds " + std::to_string(size) + " bytes, not its headers, its blocks and whole " +
                std::to_string(vxpt::DestinationRecordSize) + "-byte destination records.";
        return false;
    }
    const auto* second = reinterpret_cast<const std::uint8_t*>(bytes.data() + vxpt::HeaderSize);
    data.LabelingListDate.assign(header, 10);
    data.CityStateDate.assign(header + 11, 10);
    data.ZoneTableDate.assign(header + 22, 10);
    data.HeaderNumber = 0;
    // The number counts only behind the letters "VI"; otherwise it stays 0. It is copied with
    // memcpy because its address need not be aligned, and it is taken in the byte order of the
    // host.
    if (second[0] == 'V' && second[1] == 'I') std::memcpy(&data.HeaderNumber, second + 2, 4);
    const auto blocks = bytes.begin() + static_cast<std::ptrdiff_t>(vxpt::BlocksOffset);
    data.Blocks.assign(blocks, blocks + static_cast<std::ptrdiff_t>(vxpt::BlocksSize));
    const std::size_t records = (size - vxpt::DestinationsOffset) / vxpt::DestinationRecordSize;
    data.Destinations.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        const auto* rec =
            reinterpret_cast<const std::uint8_t*>(bytes.data() + vxpt::DestinationsOffset + i * vxpt::DestinationRecordSize);
        // A record is three length-prefixed texts: 1 + 25, 1 + 5 and 1 + 15 bytes, which start at
        // 0, 26 and 32 and add up to 48.
        data.Destinations.push_back({ShortText(rec, 25), ShortText(rec + 26, 5), ShortText(rec + 32, 15)});
    }
    return true;
}

}  // namespace

// Reads the three files in a fixed order, and the first failure decides the status. Nothing half
// loaded gets out: the result is either complete or null, with the reason in `status`.
std::shared_ptr<const TVxPostalTableData> LoadPostalTableData(const std::string& folder, TVxTablesLoadStatus& status) {
    status = {};
    auto data = std::make_shared<TVxPostalTableData>();
    // DataFolder ends with a slash so that names can be appended directly. An empty folder stays
    // empty, since a lone "/" would mean the root.
    data->DataFolder = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    std::string error;
    if (!ReadLines(FindFileNoCase(folder, "xdelsts.dat"), PostalTextRule(DelStatLineDamage, false), data->DelStatLines, error)) {
        Fail(status, TVxTablesLoadResult::DelStatMissing, DelStatFailure, error);
        return nullptr;
    }
    // The step is doubled until it reaches the last index. From a step of 1, a file of 1000 lines
    // has the last index 999 and ends at 1024.
    const std::int64_t lastIndex = static_cast<std::int64_t>(data->DelStatLines.size()) - 1;
    while (lastIndex > data->SearchStep) data->SearchStep *= 2;
    if (!LoadModelTables(FindFileNoCase(folder, "PTDATA.FIL"), *data, error)) {
        Fail(status, TVxTablesLoadResult::ModelTableSize, ModelTableFailure, error);
        return nullptr;
    }
    if (!ReadLines(FindFileNoCase(folder, "zexception.txt"), PostalTextRule(ZoneExceptionLineDamage, true), data->ZoneExceptions,
                   error)) {
        // The reader's own text is the whole message here; no general sentence precedes it.
        Fail(status, TVxTablesLoadResult::ZoneExceptionMissing, error, {});
        return nullptr;
    }
    // Built last, because the index refers to positions in ZoneExceptions. The two must stay
    // together: GetZoneText passes the same lines back to FirstMatch.
    data->ZoneIndex = ZoneExceptionIndex(data->ZoneExceptions);
    return data;
}

namespace {
// Guards both the store and the configured folder. It is not recursive, so nothing called while it
// is held may call SharedPostalTableData, SetPostalDataFolder or PostalDataFolder.
std::mutex storeMutex;
// A function-local static is created on first use, so it is ready even for a view built during
// static initialisation. Callers must hold storeMutex.
std::map<std::string, std::shared_ptr<const TVxPostalTableData>>& Store() {
    static std::map<std::string, std::shared_ptr<const TVxPostalTableData>> store;
    return store;
}
std::string& ConfiguredFolder() {
    static std::string folder;
    return folder;
}
}  // namespace

// Hands out one shared, read-only copy of the tables per folder. Entries are not removed, so
// loaded tables stay in memory and later changes to the files are not picked up by the running
// process.
std::shared_ptr<const TVxPostalTableData> SharedPostalTableData(const std::string& folder, TVxTablesLoadStatus& status) {
    // Loading holds the lock: a second engine of the same folder waits for
    // the first load instead of reading the files a second time.
    std::lock_guard lock(storeMutex);
    auto& store = Store();
    // Folders are kept under their canonical path and under the text asked
    // for, so a repeated request costs no file-system call.
    if (auto it = store.find(folder); it != store.end()) {
        status = {};
        return it->second;
    }
    std::error_code ec;
    const fs::path canonical = fs::weakly_canonical(fs::path(folder.empty() ? "." : folder), ec);
    // If the path can't be resolved, the text as given serves as the key.
    const std::string key = ec ? folder : canonical.string();
    if (auto it = store.find(key); it != store.end()) {
        status = {};
        // Remembers this spelling too, so that the next request with it ends at the first lookup.
        store.emplace(folder, it->second);
        return it->second;
    }
    auto data = LoadPostalTableData(folder, status);
    // A failed load is not stored, so the next request tries the files again. When both keys are
    // the same text, the second emplace does nothing.
    if (data) store.emplace(key, data), store.emplace(folder, data);
    return data;
}

// Affects views constructed afterwards with an empty folder; existing views keep the tables they
// hold. An empty text drops the setting and brings back the search of PostalDataFolder.
void SetPostalDataFolder(const std::string& folder) {
    std::lock_guard lock(storeMutex);
    ConfiguredFolder() = folder;
}

// The first of these that is present wins: the configured folder, VX_POSTAL_DATA_DIR when not
// empty, the folder of the running program, and "." when that can't be found.
std::string PostalDataFolder() {
    {
        // The lock covers just this block, and the folder is returned as a copy, so no reference
        // to the shared string escapes it.
        std::lock_guard lock(storeMutex);
        if (!ConfiguredFolder().empty()) return ConfiguredFolder();
    }
    if (const char* env = std::getenv("VX_POSTAL_DATA_DIR"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

// ---------------------------------------------------------------- the view

TVxPostalTables::TVxPostalTables(const std::string& folder) {
    // PostalDataFolder has released the mutex before SharedPostalTableData takes it, since
    // arguments are evaluated before the call. A failed load does not throw: data_ stays null,
    // status_ holds the reason, and the lookups then give neutral answers.
    data_ = SharedPostalTableData(folder.empty() ? PostalDataFolder() : folder, status_);
}

// Without loaded tables these getters answer with empty texts, 0 and a search step of 1.
std::string TVxPostalTables::LabelingListDate() const { return data_ ? data_->LabelingListDate : std::string(); }
std::string TVxPostalTables::CityStateDate() const { return data_ ? data_->CityStateDate : std::string(); }
std::string TVxPostalTables::ZoneTableDate() const { return data_ ? data_->ZoneTableDate : std::string(); }
std::int32_t TVxPostalTables::HeaderNumber() const { return data_ ? data_->HeaderNumber : 0; }
std::int64_t TVxPostalTables::SearchStep() const { return data_ ? data_->SearchStep : 1; }

std::string TVxPostalTables::VersionText() const {
    return "ModL: " + LabelingListDate() + "    CityState/DelStat: " + CityStateDate() + "    Zone Tbl: " +
           ZoneTableDate() + "    Version: 07/01/2026";
}

// A ZIP's numeric value; outside 0..99999 the tables have no entry (-1).
std::int32_t TVxPostalTables::Zip5Index(std::string_view zip) const {
    // The -1 can be passed straight on: Int16At turns it into 0, FlagAt into false and TextAt into
    // an empty text.
    const std::int32_t v = vxrt::StrToInt(zip);
    return v >= 0 && v < vxpt::ZipCount ? v : -1;
}

std::int32_t TVxPostalTables::Zip3Index(std::string_view zip) const {
    // Uses the first three characters, so leading zeros must be present: "00501" gives 5, while
    // "501" gives 501.
    const std::int32_t v = vxrt::StrToInt(Copy(zip, 1, 3));
    return v >= 0 && v < vxpt::PrefixCount ? v : -1;
}

std::int32_t TVxPostalTables::Int16At(int block, std::int32_t index) const {
    // The sign is tested before the cast, as a negative index would become a huge unsigned one. In
    // a block of 2000 bytes index 999 ends at byte 2000 and passes, index 1000 would end at 2002
    // and gives 0. The block number itself is not checked.
    if (!data_ || index < 0 || static_cast<std::size_t>(index) * 2 + 2 > vxpt::BlockSizes[block]) return 0;
    std::int16_t v;
    // The numbers are signed, in the byte order of the host; memcpy avoids reading from an address
    // that may not be aligned.
    std::memcpy(&v, data_->Block(block) + static_cast<std::size_t>(index) * 2, 2);
    return v;
}

bool TVxPostalTables::FlagAt(int block, std::int32_t index) const {
    // Flags take one byte each, so the index is compared with the block size directly.
    if (!data_ || index < 0 || static_cast<std::size_t>(index) >= vxpt::BlockSizes[block]) return false;
    return data_->Block(block)[index] != 0;
}

// Compares text, not numbers. "" and "000" sort before "00000" and are outside; "ABCDE" and
// "99999-1234" sort after "99999" and are outside too. "123" lies between the limits and passes.
static bool OutsideZipRange(std::string_view zip) { return zip > "99999" || zip < "00000"; }

std::string TVxPostalTables::Zip5Number(int block, std::string_view zip, bool rangeTest) const {
    if (rangeTest && OutsideZipRange(zip)) return "0";
    return std::to_string(Int16At(block, Zip5Index(zip)));
}

// The range test changes the answer for texts whose first three characters are a good prefix:
// "99999-1234" gives "0" with the test, and the entry of prefix 999 without it.
std::string TVxPostalTables::Zip3Number(int block, std::string_view zip, bool rangeTest) const {
    if (rangeTest && OutsideZipRange(zip)) return "0";
    return std::to_string(Int16At(block, Zip3Index(zip)));
}

std::string TVxPostalTables::TextAt(int block, std::size_t recordSize, std::int32_t index) const {
    // The whole record must fit: with 6-byte records in a block of 600000 bytes, index 99999 is
    // the last. The first byte is the length, which leaves recordSize - 1 characters of text.
    if (!data_ || index < 0 || (static_cast<std::size_t>(index) + 1) * recordSize > vxpt::BlockSizes[block]) return {};
    return ShortText(data_->Block(block) + static_cast<std::size_t>(index) * recordSize, recordSize - 1);
}

static std::string BoolText(bool b) { return b ? "True" : "False"; }

// These lookups differ in their block and in whether the text range is tested first. The block
// must suit the helper: Zip5Number needs 200000 bytes and Zip3Number 2000, while the flag lookups
// need 100000 bytes by ZIP or 1000 by prefix.
std::string TVxPostalTables::GetZipGroup(std::string_view zip) const { return Zip5Number(1, zip, false); }
std::string TVxPostalTables::LookupZip5A(std::string_view zip) const { return Zip5Number(32, zip, true); }
std::string TVxPostalTables::LookupZip5B(std::string_view zip) const { return Zip5Number(16, zip, false); }
std::string TVxPostalTables::LookupZip5C(std::string_view zip) const { return Zip5Number(25, zip, false); }
std::string TVxPostalTables::LookupZip5D(std::string_view zip) const { return Zip5Number(26, zip, false); }
std::string TVxPostalTables::LookupZip5E(std::string_view zip) const { return Zip5Number(27, zip, false); }
std::string TVxPostalTables::LookupZip3A(std::string_view zip) const { return Zip3Number(8, zip, true); }
std::string TVxPostalTables::LookupZip3B(std::string_view zip) const { return Zip3Number(30, zip, true); }
std::string TVxPostalTables::LookupZip3C(std::string_view zip) const { return Zip3Number(3, zip, true); }
std::string TVxPostalTables::LookupZip3D(std::string_view zip) const { return Zip3Number(6, zip, true); }
std::string TVxPostalTables::LookupZip3E(std::string_view zip) const { return Zip3Number(33, zip, true); }
std::string TVxPostalTables::LookupZip3F(std::string_view zip) const { return Zip3Number(17, zip, false); }
std::string TVxPostalTables::LookupZip3G(std::string_view zip) const { return Zip3Number(28, zip, false); }
std::string TVxPostalTables::LookupZip3H(std::string_view zip) const { return Zip3Number(7, zip, false); }
std::string TVxPostalTables::LookupZip3I(std::string_view zip) const { return Zip3Number(38, zip, false); }
std::string TVxPostalTables::Zip5FlagA(std::string_view zip) const { return BoolText(FlagAt(19, Zip5Index(zip))); }
std::string TVxPostalTables::Zip5FlagB(std::string_view zip) const { return BoolText(FlagAt(20, Zip5Index(zip))); }
std::string TVxPostalTables::Zip3FlagA(std::string_view zip) const { return BoolText(FlagAt(18, Zip3Index(zip))); }
std::string TVxPostalTables::Zip3FlagB(std::string_view zip) const { return BoolText(FlagAt(29, Zip3Index(zip))); }

std::string TVxPostalTables::GetText32ByIndex(std::string_view zip) const { return TextAt(22, 32, Zip5Index(zip)); }

std::string TVxPostalTables::GetCode7ByZip(std::string_view zip) const {
    std::int32_t v = 0;
    // A text that is no number reads entry 0 here, whereas GetText6ByNumber answers with an empty
    // text.
    if (!vxrt::TryStrToInt(zip, v)) v = 0;
    return TextAt(34, 7, v);
}

std::string TVxPostalTables::GetText6ByNumber(std::string_view zip) const {
    std::int32_t v = 0;
    if (!vxrt::TryStrToInt(zip, v)) return {};
    return TextAt(23, 6, v);
}

std::string TVxPostalTables::GetZipRecord(std::string_view zip) const {
    // Two steps: block 5 gives the destination number of the prefix, then the tag of that
    // destination is returned. The number 0, also the answer for a prefix without an entry, gives
    // an empty text.
    return GetDestinationPart3(Int16At(5, Zip3Index(zip)));
}

void TVxPostalTables::LookupZip3Pair(std::string_view zip, std::string& text, bool flats) const {
    // The same choice between blocks 6 and 3 as GetZipProfile makes from the shape.
    text = flats ? LookupZip3D(zip) : LookupZip3C(zip);
}

std::string TVxPostalTables::GetZip3DestinationName(int prefix) const {
    const std::int32_t n = Int16At(2, prefix);
    // Number 0 names the first record here, while GetDestinationParts answers with empty texts for
    // it.
    if (!data_ || n < 0 || static_cast<std::size_t>(n) >= data_->Destinations.size()) return {};
    return data_->Destinations[n].Name;
}

// Binary search over 32-byte records whose text starts with the ZIP, followed by the name in
// characters 6 to 30. The records must be in ascending text order of their first five characters.
// `zip` is compared whole, so a ZIP+4 finds nothing.
std::string TVxPostalTables::GetCityName(std::string_view zip) const {
    if (!data_) return {};
    const std::uint8_t* block = data_->Block(31);
    std::int32_t lo = 0, hi = vxpt::CityRecordCount - 1;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        const std::string record = ShortText(block + static_cast<std::size_t>(mid) * 32, 31);
        // A view into `record`, so it must not be used after this pass of the loop.
        const std::string_view key = Copy(record, 1, 5);
        if (key == zip) return vxrt::Trim(Copy(record, 6, 25));
        if (key < zip) lo = mid + 1;
        else hi = mid - 1;
    }
    return {};
}

// Walks the ZIPs of one group, one per call, with the position kept by the caller in `cursor` and
// `group`. Start with group 0 to take it from `zip`, and with cursor -1 to include ZIP 0. If ZIPs
// 501 and 544 share a group, the calls return "501", then "544", then an empty text.
std::string TVxPostalTables::NextZipInGroup(std::string_view zip, std::int32_t& cursor, std::int32_t& group) const {
    if (group == 0) group = Int16At(1, Zip5Index(zip));
    if (group <= 0) return {};
    for (std::int32_t z = std::max(cursor + 1, 0); z < vxpt::ZipCount; ++z)
        if (Int16At(1, z) == group) {
            cursor = z;
            // Written without leading zeros: ZIP 00501 comes back as "501".
            return std::to_string(z);
        }
    // The cursor stays at the last hit, so a further call also ends with an empty text.
    return {};
}

// Tells whether a ZIP with this number in block 1 has its flag in block 19 set. It may read
// through all ZIPs, so calling it in a loop is costly.
bool TVxPostalTables::AnyFlagForValue(std::int32_t value) const {
    for (std::int32_t z = 0; z < vxpt::ZipCount; ++z)
        if (Int16At(1, z) == value && FlagAt(19, z)) return true;
    return false;
}

std::string TVxPostalTables::GetAdcIndex(std::string_view zip, char shape, char mailClass, std::string_view kind) const {
    // The class picks the table, then shape and kind refine it. 'F' is both a shape and a class
    // and is tested separately: shape 'L', class 'F', kind "A" reads block 36, while shape 'F'
    // with the same class and kind reads block 35.
    int block = 0;
    switch (mailClass) {
        case 'P': block = 4; break;
        case 'S':
            if (shape == 'F') block = kind == "M" ? 30 : 9;
            else block = kind == "A" ? 11 : 9;
            break;
        case 'F':
            if (shape == 'F') block = 35;
            else block = kind == "A" ? 36 : 35;
            break;
        default: return "0";  // no ADC table for other classes
    }
    return std::to_string(Int16At(block, Zip3Index(zip)));
}

std::string TVxPostalTables::GetMixedAdcIndex(std::string_view zip, char shape, char mailClass, std::string_view kind,
                                              bool flag) const {
    // For class 'F' the flag alone decides and the shape plays no part. For class 'S' the flag and
    // the kind matter just for shape 'F': with the flag, or with kind "NM", it is block 30,
    // otherwise 39.
    int block = 0;
    switch (mailClass) {
        case 'F': block = flag ? 35 : 37; break;
        case 'P': block = 39; break;
        case 'S':
            if (shape != 'F') block = 3;
            else if (flag) block = 30;
            else block = kind == "NM" ? 30 : 39;
            break;
        default: return "0";
    }
    return std::to_string(Int16At(block, Zip3Index(zip)));
}

std::string TVxPostalTables::GetOmxIndex(std::string_view origin, std::string_view destination) const {
    const std::int32_t row = Zip3Index(origin), col = Zip3Index(destination);
    // Needed before the cell number is formed: row 5 with column -1 would give 4999, a valid cell
    // of row 4.
    if (row < 0 || col < 0) return "0";
    // Rows are origins and columns destinations: from 100 to 902 is cell 100 * 1000 + 902 =
    // 100902.
    return std::to_string(Int16At(24, row * vxpt::PrefixCount + col));
}

bool TVxPostalTables::SameZip3Group(std::string_view zipA, std::string_view zipB, bool flag) const {
    const int block = flag ? 8 : 12;
    // Compares the table entries, not the prefixes, so two prefixes that both have entry 0 count
    // as the same group.
    return Int16At(block, Zip3Index(zipA)) == Int16At(block, Zip3Index(zipB));
}

bool TVxPostalTables::SameText6Group(std::string_view zipA, std::string_view zipB) const {
    std::int32_t a, b;
    if (!vxrt::TryStrToInt(zipA, a) || !vxrt::TryStrToInt(zipB, b)) return false;
    const std::string ta = TextAt(23, 6, a), tb = TextAt(23, 6, b);
    // Equal texts are not enough: when characters 3 to 5 are blank, as in "AB   ", the record
    // names no group and the answer is false.
    return ta == tb && Copy(ta, 3, 3) != "   ";
}

// Zone chart cell of an origin/destination pair; only mode 1 has a chart.
std::string TVxPostalTables::ZoneCell(std::string_view destination, std::string_view origin, int mode) const {
    const std::int32_t row = Zip3Index(origin), col = Zip3Index(destination);
    // Two NUL characters stand for "no cell", so callers can read both positions without testing
    // the length.
    if (mode != 1 || !data_ || row < 0 || col < 0) return std::string(2, '\0');
    const std::uint8_t* cell = data_->Block(21) + (static_cast<std::size_t>(row) * vxpt::PrefixCount + col) * 2;
    return std::string(reinterpret_cast<const char*>(cell), 2);
}

std::string TVxPostalTables::GetZoneEx(std::string_view destination, std::string_view origin, int mode) const {
    // A first character '0' in the cell gives "ICD"; any other, the NUL of a missing cell
    // included, gives "IC".
    return ZoneCell(destination, origin, mode)[0] == '0' ? "ICD" : "IC";
}

std::string TVxPostalTables::GetZoneText(std::string_view destination, std::string_view origin, int mode,
                                         bool /*flag*/) const {
    const std::string cell = ZoneCell(destination, origin, mode);
    std::string zone;
    // The first character is the zone: '0' to '2' become "1/2", '3' to '9' stand for themselves,
    // and anything else, a missing cell included, becomes "9".
    if (cell[0] >= '0' && cell[0] <= '2') zone = "1/2";
    else if (cell[0] >= '3' && cell[0] <= '9') zone = std::string(1, cell[0]);
    else zone = "9";
    // A second character 'b' or 'e' sends the pair to the exception list, whose zone then replaces
    // the one of the chart. With no matching line the chart's zone stays.
    if ((cell[1] == 'b' || cell[1] == 'e') && mode == 1) {
        const std::int64_t line = data_->ZoneIndex.FirstMatch(data_->ZoneExceptions, origin, destination);
        if (line >= 0) {
            std::string_view z = Copy(data_->ZoneExceptions[static_cast<std::size_t>(line)], 21, 2);
            // Columns 21-22 hold two digits, and one leading zero is dropped: "05" becomes "5",
            // "12" stays.
            if (!z.empty() && z[0] == '0') z.remove_prefix(1);
            return std::string(z);
        }
    }
    return zone;
}

std::int32_t TVxPostalTables::GetDeliveryCounts(std::string_view key, std::int32_t& second) const {
    if (!data_ || data_->DelStatLines.empty()) return 0;
    const auto& lines = data_->DelStatLines;
    // The key is the ZIP and the route together, columns 1-9 of a line, such as "12345C001".
    const std::string_view k = Copy(key, 1, 9);
    auto it = std::lower_bound(lines.begin(), lines.end(), k,
                               [](const std::string& line, std::string_view v) { return Copy(line, 1, 9) < v; });
    if (it == lines.end() || Copy(*it, 1, 9) != k) return 0;
    // Padded so that the columns of the second count exist even on a line that ends after the
    // first one.
    const std::string line = *it + std::string(32, ' ');
    const std::int32_t first = vxrt::StrToInt(vxrt::Trim(Copy(line, 10, 5)));
    const std::string secondText = vxrt::Trim(Copy(line, 15, 5));
    // `second` is written only when the line has that count; with a blank one, or when no line is
    // found, the caller's value remains. Set it before the call.
    if (!secondText.empty()) second = vxrt::StrToInt(secondText);
    return first;
}

std::vector<std::string> TVxPostalTables::GetCarrierRoutes(std::string_view zip) const {
    std::vector<std::string> routes;
    if (!data_) return routes;
    const auto& lines = data_->DelStatLines;
    // Just the ZIP is searched for, which leads to its first line; the lines must therefore be in
    // ascending ZIP order.
    const std::string_view z = Copy(zip, 1, 5);
    auto first = std::lower_bound(lines.begin(), lines.end(), z,
                                  [](const std::string& line, std::string_view v) { return Copy(line, 1, 5) < v; });
    for (auto it = first; it != lines.end() && Copy(*it, 1, 5) == z; ++it) {
        const std::string_view route = Copy(*it, 6, 4);
        // The "****" line closes the routes of a ZIP and is not a route itself.
        if (route == "****") break;
        routes.emplace_back(route);
    }
    return routes;
}

// Record 0 is counted too, so the numbers GetDestinationParts answers run from 1 to this count
// minus 1.
std::size_t TVxPostalTables::DestinationCount() const { return data_ ? data_->Destinations.size() : 0; }

void TVxPostalTables::GetDestinationParts(std::int32_t n, std::string& name, std::string& code, std::string& tag) const {
    // Cleared first, so that a refused number does not leave texts of an earlier call behind.
    name.clear(), code.clear(), tag.clear();
    // Numbers past the last record name no destination: empty texts.
    if (!data_ || n <= 0 || static_cast<std::size_t>(n) >= data_->Destinations.size()) return;
    const TVxDestinationRecord& r = data_->Destinations[n];
    name = r.Name;
    code = vxrt::Trim(r.Code);
    tag = r.Tag;
}

// The three part getters fetch all the texts and return one: the name, the trimmed code or the
// tag.
std::string TVxPostalTables::GetDestinationPart1(std::int32_t n) const {
    std::string a, b, c;
    GetDestinationParts(n, a, b, c);
    return a;
}
std::string TVxPostalTables::GetDestinationPart2(std::int32_t n) const {
    std::string a, b, c;
    GetDestinationParts(n, a, b, c);
    return b;
}
std::string TVxPostalTables::GetDestinationPart3(std::int32_t n) const {
    std::string a, b, c;
    GetDestinationParts(n, a, b, c);
    return c;
}

// Collects the answers of the single lookups for one ZIP in fixed positions of `out`. The
// positions are the contract with the reader of the profile, so a new value must not shift the
// others.
void TVxPostalTables::GetZipProfile(std::string_view zip, std::string_view origin, char shape, char mailClass,
                                    std::string_view kind, TVxZipProfile& out, int mode) const {
    out[0] = GetZipRecord(zip);
    out[1] = GetAdcIndex(zip, shape, mailClass, kind);
    out[2] = shape != 'F' ? LookupZip3C(zip) : LookupZip3D(zip);
    out[3] = GetZipGroup(zip);
    out[4] = Zip5FlagA(zip);
    out[5] = mailClass != 'F' ? LookupZip3H(zip) : LookupZip3I(zip);
    out[6] = GetZoneEx(zip, origin, mode);
    out[7] = GetZoneText(zip, origin, mode, mailClass == 'F');
    out[8] = Zip5FlagB(zip);
    // The order of these three tests matters, as a later one overwrites an earlier one. Shape 'L',
    // class 'F', kind "A" first gets block 16 and then block 26. Kind "M" with a class other than
    // 'P' or 'S' meets none of them, and out[9] keeps what the caller had there.
    if (kind != "M" || mailClass == 'P') out[9] = LookupZip5B(zip);
    if (kind == "M" && mailClass == 'S') out[9] = LookupZip5C(zip);
    if (shape == 'L' && ((mailClass == 'S' && kind != "M") || (mailClass == 'F' && kind == "A"))) out[9] = LookupZip5D(zip);
    out[10] = LookupZip3F(zip);
    out[11] = Zip3FlagA(zip);
    // Mind the argument order in the next entry: GetOmxIndex takes the origin first, GetZoneEx and
    // GetZoneText take it last.
    out[12] = GetOmxIndex(origin, zip);
    out[13] = Zip3FlagB(zip);
    out[14] = LookupZip5E(zip);
    out[15] = LookupZip3G(zip);
    out[16] = LookupZip5A(zip);
    out[17] = LookupZip3E(zip);
}

// ---------------------------------------------------------------- overrides

namespace {
// Position of a class in overrideSets_; -1 means the class has no overrides, and the callers stop
// there.
int OverrideSetIndex(std::string_view cls) { return cls == "P" ? 0 : cls == "S" ? 1 : cls == "O" ? 2 : -1; }
// Row of a level in OverrideSet::Prefix. 'D' is not among them, because it has its own array by
// full ZIP.
int PrefixLevelIndex(char level) {
    switch (level) {
        case '3': return 0;
        case 'S': return 1;
        case 'A': return 2;
        case 'O': return 3;
        case 'M': return 4;
        default: return -1;
    }
}
}  // namespace

// Starts an empty list. Record 0 is a placeholder, so real records count from 1, overrideCounter_
// equals the index of the newest record, and an entry of 0 in a set can mean "no override".
void TVxPostalTables::ClearOverrides() {
    for (auto& set : overrideSets_) set.reset();
    overrideRecords_.assign(1, TVxDestinationRecord{" ", " ", " "});
    hasOverrideList_ = true;
    lastOverrideKey_.clear();
    overrideCounter_ = 0;
}

void TVxPostalTables::ClearOverrideTables() {
    for (auto& set : overrideSets_) set.reset();
    overrideRecords_.clear();
    // With the flag down, the next AddOverride calls ClearOverrides, which puts back the
    // placeholder and resets the counter and the last key.
    hasOverrideList_ = false;
}

// Finds the cell for a level and index, or null when there is none. The set is created on first
// use; its cells must start at 0, as MarkOverride takes 0 for free. The pointer belongs to the set
// and ends with the next clear.
std::int16_t* TVxPostalTables::OverrideEntry(int set, char level, std::int32_t index) {
    if (set < 0 || index < 0) return nullptr;
    if (!overrideSets_[set]) overrideSets_[set] = std::make_unique<OverrideSet>();
    OverrideSet& s = *overrideSets_[set];
    if (level == 'D') return index < vxpt::ZipCount ? &s.FiveDigit[index] : nullptr;
    const int p = PrefixLevelIndex(level);
    return p >= 0 && index < vxpt::PrefixCount ? &s.Prefix[p][index] : nullptr;
}

// The first override of an entry wins.
void TVxPostalTables::MarkOverride(int set, char level, std::int32_t index) {
    // If record 1 has marked a prefix and record 2 names it again, the cell keeps 1.
    if (std::int16_t* entry = OverrideEntry(set, level, index); entry && *entry == 0) *entry = overrideCounter_;
}

void TVxPostalTables::AddOverride(std::string_view cls, std::string_view key, std::string_view zip,
                                  std::string_view nameA, std::string_view nameB, std::string_view level) {
    if (!hasOverrideList_) ClearOverrides();  // a view that was never cleared starts its list here
    const std::string trimmedKey = vxrt::Trim(key);
    // Calls in a row with the same key share one record, so the lines of one destination must come
    // together; a key that returns after another one gets a new record. A blank key straight after
    // a clear equals the cleared text and adds no record.
    if (trimmedKey != lastOverrideKey_) {
        ++overrideCounter_;
        // Cut to 25, 5 and 15 characters, the widths of the destination records in the file. The
        // std::string copies are made while the joined temporary still exists.
        overrideRecords_.push_back({std::string(Copy(vxrt::Trim(nameA) + " " + vxrt::Trim(nameB), 1, 25)),
                                    std::string(Copy(trimmedKey, 1, 5)), std::string(Copy(cls, 1, 15))});
        lastOverrideKey_ = trimmedKey;
    }
    const std::string lvl = vxrt::Trim(level);
    const int set = OverrideSetIndex(cls);
    // Tested after the record was added, so a line with a blank level or an unknown class still
    // uses up a number.
    if (lvl.empty() || set < 0) return;
    const char letter = lvl[0];
    // "USEPT" in place of a ZIP asks for the prefixes to be taken from the key or the loaded
    // tables instead of the line.
    const bool usePt = vxrt::UpperCase(zip) == "USEPT";
    auto prefixOfZip = [&] { return vxrt::StrToInt(Copy(zip, 1, 3)); };
    // The base records named by the key and kind ("SCF", "ADC", "OMX").
    auto baseRecord = [&](const char* kind) -> std::int32_t {
        // Linear search for the first record whose trimmed code equals the key and whose name
        // contains the kind; -1 when there is none or no tables are loaded. The name is put in
        // upper case, so `kind` must be given in upper case.
        if (!data_) return -1;
        for (std::size_t r = 0; r < data_->Destinations.size(); ++r) {
            const TVxDestinationRecord& d = data_->Destinations[r];
            if (vxrt::Trim(d.Code) == trimmedKey && vxrt::UpperCase(d.Name).find(kind) != std::string::npos)
                return static_cast<std::int32_t>(r);
        }
        return -1;
    };
    switch (letter) {
        case 'D': MarkOverride(set, 'D', vxrt::StrToInt(zip)); break;
        // With "USEPT" the key itself is the prefix: key "100" marks prefix 100.
        case '3': MarkOverride(set, '3', usePt ? vxrt::StrToInt(trimmedKey) : prefixOfZip()); break;
        case 'S':
        case 'A': {
            if (!usePt) {
                MarkOverride(set, letter, prefixOfZip());
                break;
            }
            // The level selects both the word looked for in the name and the block searched: "SCF"
            // goes with block 3, "ADC" with block 4. Each prefix from 1 whose entry is that record
            // number gets marked.
            const std::int32_t r = baseRecord(letter == 'S' ? "SCF" : "ADC");
            if (r < 0) break;
            for (std::int32_t p = 1; p < vxpt::PrefixCount; ++p)
                if (Int16At(letter == 'S' ? 3 : 4, p) == r) MarkOverride(set, letter, p);
            break;
        }
        case 'O': {
            if (!usePt) {
                MarkOverride(set, 'O', prefixOfZip());
                break;
            }
            // In the grid of block 24, k is the destination column and j the origin row. A
            // destination prefix is marked as soon as one origin leads to the record.
            const std::int32_t r = baseRecord("OMX");
            if (r < 0) break;
            for (std::int32_t k = 1; k < vxpt::PrefixCount; ++k)
                for (std::int32_t j = 1; j < vxpt::PrefixCount; ++j)
                    if (Int16At(24, j * vxpt::PrefixCount + k) == r) {
                        MarkOverride(set, 'O', k);
                        // Leaves the origin loop only; the search goes on with the next
                        // destination. One hit is enough, and stopping there spares much of up to
                        // 999 * 999 reads.
                        break;
                    }
            break;
        }
        case 'M':
            // A plain ZIP marks its own prefix, "USEPT" marks every prefix from 1 up that has no
            // override yet.
            if (!usePt) MarkOverride(set, 'M', prefixOfZip());
            else
                for (std::int32_t p = 1; p < vxpt::PrefixCount; ++p) MarkOverride(set, 'M', p);
            break;
        default: break;
    }
}

// The reading side of OverrideEntry. It creates no set: a class without one, an unknown level or
// an index out of range gives 0, which means no override. The limits must match those of
// OverrideEntry.
std::int32_t TVxPostalTables::OverrideValue(std::string_view cls, char level, std::int32_t index) const {
    const int set = OverrideSetIndex(cls);
    if (set < 0 || !overrideSets_[set] || index < 0) return 0;
    const OverrideSet& s = *overrideSets_[set];
    if (level == 'D') return index < vxpt::ZipCount ? s.FiveDigit[index] : 0;
    const int p = PrefixLevelIndex(level);
    return p >= 0 && index < vxpt::PrefixCount ? s.Prefix[p][index] : 0;
}

// A cheap first test on the second character alone; the size check guards the access. Texts such
// as "K1A" pass it and are then refused by TryStrToInt.
static bool SecondIsDigit(std::string_view zip) { return zip.size() >= 2 && zip[1] >= '0' && zip[1] <= '9'; }

// Returns the number of the override record, to be passed to GetSpecialDestination, or 0 for none.
// The level's first character counts: 'D' takes five characters of the ZIP, any other takes three.
std::int32_t TVxPostalTables::GetOverrideIndex(std::string_view zip, std::string_view level, std::string_view cls) const {
    if (!SecondIsDigit(zip) || level.empty()) return 0;
    std::int32_t number;
    if (!vxrt::TryStrToInt(Copy(zip, 1, level[0] == 'D' ? 5 : 3), number)) return 0;
    return OverrideValue(cls, level[0], number);
}

// As GetOverrideIndex, but reduced to yes or no. `needsFive` turns away texts shorter than five
// characters, even at levels that use just the first three.
bool TVxPostalTables::IsSpecial(std::string_view zip, std::string_view cls, char level, bool needsFive) const {
    if (!SecondIsDigit(zip) || (needsFive && zip.size() < 5)) return false;
    std::int32_t number;
    if (!vxrt::TryStrToInt(Copy(zip, 1, level == 'D' ? 5 : 3), number)) return false;
    return OverrideValue(cls, level, number) != 0;
}

// The 5-digit, 3-digit and SCF tests demand a full ZIP; the last three also accept a bare prefix
// such as "100".
bool TVxPostalTables::IsSpecial5Digit(std::string_view zip, std::string_view cls) const { return IsSpecial(zip, cls, 'D', true); }
bool TVxPostalTables::IsSpecial3Digit(std::string_view zip, std::string_view cls) const { return IsSpecial(zip, cls, '3', true); }
bool TVxPostalTables::IsSpecialScf(std::string_view zip, std::string_view cls) const { return IsSpecial(zip, cls, 'S', true); }
bool TVxPostalTables::IsSpecialAdc(std::string_view zip, std::string_view cls) const { return IsSpecial(zip, cls, 'A', false); }
bool TVxPostalTables::IsSpecialOmx(std::string_view zip, std::string_view cls) const { return IsSpecial(zip, cls, 'O', false); }
bool TVxPostalTables::IsSpecialMadc(std::string_view zip, std::string_view cls) const { return IsSpecial(zip, cls, 'M', false); }

void TVxPostalTables::GetSpecialDestination(std::int32_t n, std::string& name, std::string& code, std::string& tag) const {
    name.clear(), code.clear(), tag.clear();
    // Number 0 is refused because it means "no override", and record 0 is the placeholder set by
    // ClearOverrides.
    if (n <= 0 || static_cast<std::size_t>(n) >= overrideRecords_.size()) return;
    const TVxDestinationRecord& r = overrideRecords_[n];
    name = r.Name;
    code = vxrt::Trim(r.Code);
    tag = r.Tag;
}
