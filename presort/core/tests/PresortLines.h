// Builders of the option and address lines the close of issue writes, for
// tests: every column starts as the close writes it and a test puts only
// the values it is about.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

class FixedLine {
public:
    explicit FixedLine(std::size_t width) : text_(width, ' ') {}
    // Places `value` at the 1-based column, overwriting what was there.
    FixedLine& Put(int column, std::string_view value) {
        if (text_.size() < column - 1 + value.size()) text_.resize(column - 1 + value.size(), ' ');
        text_.replace(column - 1, value.size(), value);
        return *this;
    }
    const std::string& Str() const { return text_; }
    operator const std::string&() const { return text_; }
    const char* c_str() const { return text_.c_str(); }

private:
    std::string text_;
};

// A "[Sorting Flags]" line: Periodicals flats entered at `entryZip`, list 1,
// switches "N", numbers zero-filled, maximum sack weight 70.
inline FixedLine SortingFlagsLine(std::string_view entryZip, char mailClass = 'P', char shape = 'F') {
    FixedLine l(499);
    for (int c = 15; c <= 499; c += 2) l.Put(c, "N");
    l.Put(1, "010").Put(5, entryZip).Put(11, std::string(1, mailClass)).Put(13, std::string(1, shape));
    l.Put(17, " ").Put(25, "0000").Put(30, "0.2500").Put(37, "00000").Put(43, "00000").Put(49, "D");
    l.Put(57, "001").Put(65, "0.0000").Put(74, "No   ").Put(92, std::string(30, ' ')).Put(123, "0000");
    l.Put(128, "00").Put(137, "          ").Put(148, "          ").Put(167, "0000").Put(176, "0000");
    l.Put(185, std::string(20, ' ')).Put(228, "0000000").Put(236, "0000000").Put(244, "0000000");
    l.Put(252, "0000000").Put(260, "0000000").Put(268, "0000000").Put(296, "0000000001").Put(311, "070");
    l.Put(327, "     ").Put(337, "         ").Put(347, "000000000000").Put(360, "00000000").Put(369, "000000000");
    l.Put(405, "06/01/2026").Put(422, "0").Put(424, "03").Put(431, "0").Put(439, "000").Put(449, "0000000");
    l.Put(461, "00").Put(464, "0").Put(474, "0000000001").Put(485, "000").Put(493, "000");
    return l;
}

// A presort address record of one piece at `zip`, 327 columns.
inline FixedLine AddressLine(int id, std::string_view zip) {
    FixedLine l(327);
    char idText[8];
    std::snprintf(idText, sizeof idText, "%06d", id);
    l.Put(1, idText).Put(8, "JANE DOE").Put(44, "12 MAIN ST").Put(90, zip).Put(109, "00000").Put(123, "0001");
    l.Put(128, "N").Put(161, "S").Put(295, "000000").Put(302, "000").Put(306, "000").Put(316, "Y");
    l.Put(318, "0000000001");
    return l;
}
