// Option and address files into an engine.
#include "presort/core/VxPresortInput.h"

#include <memory>

#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"

using vxrecord::Columns;

namespace {

// Every line of an address record is written whole, 327 columns: a shorter
// one is a file cut off, whose pieces would be sorted with blank fields, a
// longer one a record its fields do not fit.
constexpr std::size_t AddressRecordLength = 327;

// The width the close of issue writes a line of each section at (the last
// column of the record's last field); the engine reads a shorter line with
// blanks, so a line cut short would be sorted as if its tail were blank.
struct SectionWidth {
    std::uint8_t Type;
    std::size_t Width;
    const char* Record;
};
const SectionWidth SectionWidths[] = {
    {otSortingFlags, 499, "sorting-flags line"},
    {otUsps3541, 637, "3541 statement line"},
    {otUsps3602, 787, "3602 statement line"},
    {otUsps3600, 785, "3600 statement line"},
    {otException, 6, "exception line"},
    {otSackOrder, 15, "sack-order line"},
    {otPostalSaturation, 15, "saturation line"},
    {otApoeRecord, 360, "entry record line"},
    {otInsertName, 34, "insert-name line"},
    {otInsertTable, 14, "insert-table line"},
};

// Sections whose line is one ZIP code or 3-digit prefix.
bool ZipSection(std::uint8_t type) {
    switch (type) {
        case otAdditionalPOs: case otComingle: case otSkipSackLabel: case otScfException: case otB001Exception:
        case otExtraInCountyZip: case otScfStandard: return true;
        default: return false;
    }
}

std::uint8_t SectionOfHeader(std::string_view line) {
    for (std::uint8_t type = 0; type < OptionTypeCount; ++type)
        if (!TVxPostalSortOptionsList::SectionHeader(type).empty() && TVxPostalSortOptionsList::SectionHeader(type) == line)
            return type;
    return OptionsHeaderNone;
}

bool IsRoute(std::string_view route) {
    return route.size() == 4 && route[0] >= 'A' && route[0] <= 'Z' && vxrecord::Digits(route.substr(1), 3);
}

// What is wrong with a record line of section `type`; "" when it is whole.
std::string OptionLineDamage(std::uint8_t type, std::string_view line, bool usesInserts) {
    for (const SectionWidth& s : SectionWidths)
        if (s.Type == type && line.size() < s.Width) return vxrecord::ShortLine(s.Record, line.size(), s.Width);
    if (ZipSection(type)) {
        const std::string_view zip = vxrt::TrimView(Columns(line, 1, 5));
        if (!vxrecord::Digits(zip, 5) && !vxrecord::Digits(zip, 3))
            return vxrecord::Quoted(line) + " is no ZIP code or 3-digit prefix";
    }
    if ((type == otPalletException || type == otStPalletException) && vxrt::TrimView(line).empty())
        return "the pallet exception line is blank";
    if (type == otSampleBundle) {
        const std::size_t width = usesInserts ? 16 : 10;
        if (line.size() < width) return vxrecord::ShortLine("sample route line", line.size(), width);
        if (!vxrecord::Digits(Columns(line, 1, 5), 5) || !IsRoute(Columns(line, 7, 10)))
            return "\"" + std::string(Columns(line, 1, 10)) + "\" is no ZIP code and carrier route";
    }
    return {};
}

template <class Feed>
long FeedFile(const std::string& path, const TVxTextRecordRule& rule, std::string& error, Feed feed) {
    long count = 0;
    try {
        ReadTextRecords(path, rule, [&](std::string_view line, std::int64_t number) {
            count = static_cast<long>(number);
            if (line.empty()) return;
            if (const char* failure = feed(std::string(line)))
                throw EVxDamagedFile(path, EVxDamagedFile::Place::Line, number, failure);
        });
    } catch (const EVxException& e) {
        error = e.what();
        return -1;
    }
    return count;
}

const char* OptionLine(TVxPostalSort& engine, const std::string& line) {
    return engine.AddOptionLine(line.c_str()) > 0 ? nullptr : engine.ResultText();
}

}  // namespace

TVxTextRecordRule OptionFileRule(TVxPostalSort& engine) {
    auto section = std::make_shared<std::uint8_t>(OptionsHeaderNone);
    TVxTextRecordRule rule;
    // An empty file is whole: the sort then says what it lacks.
    rule.MayBeEmpty = true;
    rule.Line = [section, &engine](std::string_view line, std::int64_t) -> std::string {
        if (line.empty()) return {};
        if (line[0] == '[') {
            // "[ADDRESS RECORDS]", before the address records, ends no
            // section; any other header is a section's (a cut one is none).
            if (const std::uint8_t type = SectionOfHeader(line); type != OptionsHeaderNone) *section = type;
            else if (line != "[ADDRESS RECORDS]") return vxrecord::Quoted(line) + " is no section header";
            return {};
        }
        if (*section == OptionsHeaderNone) return "a record line stands before any section header";
        const TVxSortFlags* flags = engine.Context().OptionsList->CurrentSortFlags();
        return OptionLineDamage(*section, line, flags && flags->UsesInserts);
    };
    return rule;
}

TVxTextRecordRule AddressFileRule(TVxPostalSort& engine) {
    TVxTextRecordRule options = OptionFileRule(engine);
    TVxTextRecordRule rule;
    rule.MayBeEmpty = true;
    rule.Line = [options](std::string_view line, std::int64_t number) -> std::string {
        if (line.empty()) return {};
        if (line[0] == '[') return options.Line(line, number);
        if (line.size() != AddressRecordLength)
            return vxrecord::ShortLine("address record", line.size(), AddressRecordLength);
        return {};
    };
    return rule;
}

long FeedOptionFile(TVxPostalSort& engine, const std::string& path, std::string& error) {
    return FeedFile(path, OptionFileRule(engine), error, [&](const std::string& line) { return OptionLine(engine, line); });
}

long FeedAddressFile(TVxPostalSort& engine, const std::string& path, std::string& error) {
    return FeedFile(path, AddressFileRule(engine), error, [&](const std::string& line) -> const char* {
        if (line[0] == '[') return OptionLine(engine, line);
        return engine.AddAddressLine(line.c_str()) > 0 ? nullptr : engine.ResultText();
    });
}
