// Small Periodicals mailings (see PeriodicalFixture.h).
#include "PeriodicalFixture.h"

#include <cstdio>

namespace fixture {

// Builds fixed-column text lines for the eDoc tests and puts them together into small Periodicals
// mailings and label sets. Line is the base of it all: it takes 1-based columns, writes the fields
// in the order given and lets a later field overwrite an earlier one. PostageLines relies on that
// order when it adds a test's own fields after the defaults. The Marketing Mail fixture uses Line
// and Six too, so a change to either reaches both kinds of mailing.
std::string Line(char type, const TFields& fields, std::size_t length)
{
    std::string line(length, ' ');
    line[0] = type;
    for (const auto& [column, text] : fields) {
        const std::size_t at = static_cast<std::size_t>(column - 1);
        // A field that runs past the end lengthens the line instead of being cut, so `length` is
        // only a minimum.
        if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
        line.replace(at, text.size(), text);
    }
    return line;
}

// 42 becomes four blanks and "42". A value of more than six characters is not cut and would spill
// into the columns after its field.
std::string Six(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%6d", value);
    return text;
}

// Sets only the four keys; pieces, level, zone and the rest keep the defaults of TSortLine.
TSortLine At(int list, int combined, int container, int bundle)
{
    TSortLine line;
    line.List = list;
    line.Combined = combined;
    line.Container = container;
    line.Bundle = bundle;
    return line;
}

TEDocLines PostageLines(const TMailing& m)
{
    TFields flags = {{7, "10001"}, {87, "Y"}, {165, "06/01/2026"}, {176, "06/02/2026"}, {361, "06/03/2026"},
                     {462, "06/15/2026"}};
    flags.insert(flags.end(), m.Flags.begin(), m.Flags.end());
    TEDocLines lines = {"@ Version: VXE 1.4", Line('0', flags, m.FlagsLength)};
    // Cuts the line back to the wanted length. The default field at column 462 makes Line return
    // 471 characters even for a FlagsLength of 457, and tests depend on the exact length.
    lines[1].resize(m.FlagsLength, ' ');
    lines.push_back(Line('8', {{7, "R"}, {25, "07/10/2026"}, {52, "SPRING"}, {85, m.MailingDate},
                               {132, "Roriravidev Weekly"}, {645, "LK0001"}},
                         650));
    for (int list : m.Lists)
        lines.push_back(Line('>', {{10, Six(list)}, {24, "0.2500"}, {33, "0.0000"}, {54, "10.00"}, {72, "F"}}, 229));
    for (const TSortLine& s : m.Sort) {
        TFields fields = {{3, Six(s.List)},       {10, Six(s.Combined)},  {17, Six(s.Container)},
                          {24, s.Level},          {33, std::string(1, s.Kind)}, {40, Six(s.Bundle)},
                          {47, s.Level},          {52, "3DG"},            {144, "10001"},
                          {204, "   " + s.Zone},  {209, Six(s.Pieces)},   {216, Six(0)},
                          {237, "SD"},            {254, "Af"},            {264, "707.10"},
                          {382, "100"},           {503, "3D3D"},          {509, s.ContainerCode},
                          {568, Six(1)},          {704, "10001"},         {796, "Mchn"},
                          {818, std::string(1, s.FullService)}};
        // The in-county columns stay blank when there are no such pieces. Otherwise the same count
        // goes into columns 164 and 178.
        if (s.InCountyPieces > 0) {
            fields.insert(fields.end(), {{159, "ICD"}, {164, Six(s.InCountyPieces)}, {171, Six(0)}, {178, Six(s.InCountyPieces)},
                                         {185, Six(0)}, {192, "CR"}});
        }
        // Added last so that a test's fields replace the defaults at the same columns.
        fields.insert(fields.end(), s.Extra.begin(), s.Extra.end());
        lines.push_back(Line('?', fields, 820));
    }
    lines.push_back(Line('?', {{3, "999999"}, {10, "999999"}, {17, "999999"}, {24, "----"}, {40, "999999"},
                               {144, "LASTZ"}},
                         820));
    lines.push_back("XMLMAIL");
    return lines;
}

TEDocLines FullServiceLabels(int count, int perBundle)
{
    TEDocLines labels;
    for (int i = 0; i < count; ++i) {
        // With 5000 labels at 7 per bundle, the last label (index 4999) falls in bundle 715, which
        // holds only two. perBundle must not be 0.
        const int bundle = i / perBundle + 1;
        char serial[16];
        std::snprintf(serial, sizeof serial, "%09d", i + 1);
        labels.push_back(Line(' ', {{15, Six(bundle)}, {314, "00"}, {316, "270"}, {325, serial}, {334, "10001123401"},
                                    {346, Six(1)}, {401, Six(bundle)}, {408, "Y"}},
                              430));
    }
    return labels;
}

}  // namespace fixture
