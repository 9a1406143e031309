// ZoneExceptionIndex: the lines of zexception.txt made ready for lookups.
// A line gives an origin ZIP range (columns 1-5 to 6-10), a destination ZIP
// range (11-15 to 16-20) and a zone (21-22); a lookup takes the first line,
// in file order, whose ranges hold both ZIPs, the ranges compared as texts.
// Lines of five-digit ZIPs are indexed once, as numbers: the origin ZIPs
// are cut into slices at every range end, and each origin slice keeps its
// destination slices with the first line over each. Other lines, and ZIPs
// that are not five digits, are compared as texts, as the file's ranges are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class ZoneExceptionIndex {
public:
    ZoneExceptionIndex() = default;
    explicit ZoneExceptionIndex(const std::vector<std::string>& lines);

    // The index in `lines` (the lines the index was made of) of the first
    // line whose ranges hold both ZIPs; -1 when none does.
    std::int64_t FirstMatch(const std::vector<std::string>& lines, std::string_view origin,
                            std::string_view destination) const;

private:
    // Where each origin slice begins, and one past the last slice's end;
    // where each origin slice's destination slices begin in the two lists
    // below, and one past the last.
    std::vector<std::int32_t> originCuts_;
    std::vector<std::uint32_t> originSlices_;
    std::vector<std::int32_t> destinationCuts_;
    std::vector<std::int32_t> destinationLine_;  // per destination slice: the first line over it, -1 none
    std::vector<std::uint32_t> textLines_;       // lines that are not of five-digit ZIPs, in file order
    std::size_t lineCount_ = 0;                  // other lines than these are compared as texts

    std::int64_t IndexedMatch(std::int32_t origin, std::int32_t destination) const;
};

// Whether the line's ranges, compared as texts, hold both ZIPs.
bool ZoneExceptionLineHolds(std::string_view line, std::string_view origin, std::string_view destination);
