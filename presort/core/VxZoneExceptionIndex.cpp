// The zone exception lines indexed for lookups.
#include "presort/core/VxZoneExceptionIndex.h"

#include <algorithm>
#include <utility>

#include "presort/core/VxRuntime.h"

namespace {

// Both ends of each range are inclusive. Line is the position in the file, which decides between
// overlapping lines: the lowest one wins.
struct NumberLine {
    std::int32_t OriginLow, OriginHigh, DestinationLow, DestinationHigh;
    std::uint32_t Line;
};

// The five-digit ZIP as a number; -1 when the text is not five digits.
std::int32_t ZipNumber(std::string_view text) {
    // Exactly five digits are asked for because only then do numbers and texts sort alike, so that
    // the index agrees with ZoneExceptionLineHolds. "00501" gives 501.
    if (text.size() != 5) return -1;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The four ranges of a line of five-digit ZIPs; false for any other line.
bool ReadNumberLine(std::string_view line, std::uint32_t index, NumberLine& out) {
    // Four ZIPs of five digits fill the first 20 characters; anything after them is ignored.
    if (line.size() < 20) return false;
    const std::int32_t values[] = {ZipNumber(line.substr(0, 5)), ZipNumber(line.substr(5, 5)), ZipNumber(line.substr(10, 5)),
                                   ZipNumber(line.substr(15, 5))};
    for (std::int32_t v : values)
        if (v < 0) return false;
    out = {values[0], values[1], values[2], values[3], index};
    return true;
}

// Sorted, distinct starts of the slices that the ranges [low, high] cut.
template <class Low, class High>
std::vector<std::int32_t> Cuts(const std::vector<const NumberLine*>& lines, Low low, High high) {
    std::vector<std::int32_t> cuts;
    cuts.reserve(lines.size() * 2);
    for (const NumberLine* l : lines) {
        if (low(*l) > high(*l)) continue;  // an empty range holds nothing
        cuts.push_back(low(*l));
        // Slices run from one cut up to, but not including, the next, hence the + 1. Ranges 10-20
        // and 15-30 give the cuts 10, 15, 21, 31 and so the slices 10-14, 15-20 and 21-30; each
        // range covers whole slices only.
        cuts.push_back(high(*l) + 1);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    return cuts;
}

// Exact only for a value that is itself a cut, meaning the low or high + 1 of a range that Cuts
// took in. Callers therefore skip the same empty ranges as Cuts does.
std::size_t SliceOf(const std::vector<std::int32_t>& cuts, std::int32_t value) {
    return static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), value) - cuts.begin());
}

// Each slice gets the first line (the lines come in file order) over it: a
// slice once given is skipped through `next`, so each is visited about once.
void GiveSlicesTheirFirstLine(const std::vector<const NumberLine*>& lines, const std::vector<std::int32_t>& cuts,
                              std::int32_t* line) {
    const std::size_t slices = cuts.empty() ? 0 : cuts.size() - 1;
    // The extra entry at the end always points to itself, so a search for an open slice stops
    // there.
    std::vector<std::uint32_t> next(slices + 1);
    for (std::size_t i = 0; i <= slices; ++i) next[i] = static_cast<std::uint32_t>(i);
    // Finds the first slice from i onwards without a line, then points the entries it passed
    // straight at it to shorten later searches.
    auto open = [&](std::size_t i) {
        std::size_t root = i;
        while (next[root] != root) root = next[root];
        while (next[i] != root) i = std::exchange(next[i], static_cast<std::uint32_t>(root));
        return root;
    };
    for (const NumberLine* l : lines) {
        if (l->DestinationLow > l->DestinationHigh) continue;
        const std::size_t end = SliceOf(cuts, l->DestinationHigh + 1);
        // With 10-20 first and 15-30 second, the first line takes slices 0 and 1; the second
        // starts at 1, is led on to 2 and takes only that.
        for (std::size_t s = open(SliceOf(cuts, l->DestinationLow)); s < end; s = open(s)) {
            line[s] = static_cast<std::int32_t>(l->Line);
            next[s] = static_cast<std::uint32_t>(s + 1);
        }
    }
}

}  // namespace

bool ZoneExceptionLineHolds(std::string_view line, std::string_view origin, std::string_view destination) {
    using vxrt::Copy;
    return origin >= Copy(line, 1, 5) && origin <= Copy(line, 6, 5) && destination >= Copy(line, 11, 5) &&
           destination <= Copy(line, 16, 5);
}

ZoneExceptionIndex::ZoneExceptionIndex(const std::vector<std::string>& lines) : lineCount_(lines.size()) {
    std::vector<NumberLine> numbers;
    numbers.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        NumberLine n;
        if (ReadNumberLine(lines[i], static_cast<std::uint32_t>(i), n)) numbers.push_back(n);
        else textLines_.push_back(static_cast<std::uint32_t>(i));
    }
    // The pointers stay valid because numbers does not grow from here on.
    std::vector<const NumberLine*> all;
    all.reserve(numbers.size());
    for (const NumberLine& n : numbers) all.push_back(&n);
    originCuts_ = Cuts(all, [](const NumberLine& l) { return l.OriginLow; }, [](const NumberLine& l) { return l.OriginHigh; });
    const std::size_t originSlices = originCuts_.empty() ? 0 : originCuts_.size() - 1;
    // The lines over each origin slice, in file order.
    std::vector<std::vector<const NumberLine*>> over(originSlices);
    for (const NumberLine& n : numbers) {
        if (n.OriginLow > n.OriginHigh) continue;
        // A line is entered under every origin slice it covers. The outer loop runs in file order,
        // so each slice's list does too, as GiveSlicesTheirFirstLine needs.
        for (std::size_t s = SliceOf(originCuts_, n.OriginLow), end = SliceOf(originCuts_, n.OriginHigh + 1); s < end; ++s)
            over[s].push_back(&n);
    }
    originSlices_.reserve(originSlices + 1);
    for (const std::vector<const NumberLine*>& slice : over) {
        originSlices_.push_back(static_cast<std::uint32_t>(destinationCuts_.size()));
        const std::vector<std::int32_t> cuts = Cuts(
            slice, [](const NumberLine& l) { return l.DestinationLow; }, [](const NumberLine& l) { return l.DestinationHigh; });
        const std::size_t first = destinationCuts_.size();
        destinationCuts_.insert(destinationCuts_.end(), cuts.begin(), cuts.end());
        // Runs parallel to destinationCuts_; -1 stays wherever no line covers a slice. The resize
        // must come before data() is taken below, since it may move the storage.
        destinationLine_.resize(destinationCuts_.size(), -1);
        GiveSlicesTheirFirstLine(slice, cuts, destinationLine_.data() + first);
    }
    // The closing offset lets slice s be read as the stretch from entry s to entry s + 1, the last
    // slice included.
    originSlices_.push_back(static_cast<std::uint32_t>(destinationCuts_.size()));
}

std::int64_t ZoneExceptionIndex::IndexedMatch(std::int32_t origin, std::int32_t destination) const {
    // The first cut above the origin ends its slice. With cuts 10, 15, 21, 31 an origin of 15
    // finds 21 and so slice 1; 9 finds the first cut and 31 finds none, both outside every range.
    const auto o = std::upper_bound(originCuts_.begin(), originCuts_.end(), origin);
    if (o == originCuts_.begin() || o == originCuts_.end()) return -1;
    const std::size_t slice = static_cast<std::size_t>(o - originCuts_.begin()) - 1;
    const auto first = destinationCuts_.begin() + originSlices_[slice], last = destinationCuts_.begin() + originSlices_[slice + 1];
    const auto d = std::upper_bound(first, last, destination);
    if (d == first || d == last) return -1;
    // May still be -1, when the destination falls in a gap between two ranges.
    return destinationLine_[static_cast<std::size_t>(d - destinationCuts_.begin()) - 1];
}

// The lines must be those the index was built from, as only their number is compared. A ZIP that
// is not five digits is compared as text with each line in turn.
std::int64_t ZoneExceptionIndex::FirstMatch(const std::vector<std::string>& lines, std::string_view origin,
                                            std::string_view destination) const {
    const std::int32_t o = ZipNumber(origin), d = ZipNumber(destination);
    if (o < 0 || d < 0 || lines.size() != lineCount_) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (ZoneExceptionLineHolds(lines[i], origin, destination)) return static_cast<std::int64_t>(i);
        return -1;
    }
    const std::int64_t indexed = IndexedMatch(o, d);
    // A line compared as text wins when it comes first in the file.
    for (std::uint32_t i : textLines_) {
        if (indexed >= 0 && i > indexed) break;
        if (ZoneExceptionLineHolds(lines[i], origin, destination)) return i;
    }
    return indexed;
}
