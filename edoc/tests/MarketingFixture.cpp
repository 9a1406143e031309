// Small Marketing Mail mailings (see MarketingFixture.h).
#include "MarketingFixture.h"

#include <cstdio>

namespace fixture {

// Builds the archived lines of a small Marketing Mail mailing and its address labels from default
// values that a test overrides where it needs to. A sort record starts from the struct's defaults
// and gets its three keys here; MarketingPostageLines then writes each record as a '?' line
// between the header lines and the closing LASTZ and XMLMAIL lines. Labels are made separately, so
// their bundle numbers match those of the sort records only if the caller chooses fitting counts.
TMarketingLine Group(int group, int container, int bundle)
{
    TMarketingLine line;
    line.Group = group;
    line.Container = container;
    line.Bundle = bundle;
    return line;
}

TEDocLines MarketingPostageLines(const TMarketingMailing& m)
{
    TFields flags = {{7, "10001"}, {17, "F"}, {87, "Y"}, {89, "Y"}, {165, "06/01/2026"}, {176, "06/02/2026"},
                     {361, "06/03/2026"}};
    // The test's flags go last because Line writes fields in order: at the same column the later
    // one wins.
    flags.insert(flags.end(), m.Flags.begin(), m.Flags.end());
    TEDocLines lines = {"@ Version: VXE 1.4", Line('0', flags, 567)};
    lines.push_back(Line('9', {{7, "r"}, {9, "777"}, {87, m.MailingDate}, {689, "LK0009"}, {700, "Y"}}, 810));
    for (int list : m.Weights)
        lines.push_back(Line('>', {{10, Six(list)}, {24, "0.1875"}, {54, "00.00"}, {72, "T"}}, 229));
    for (const TMarketingLine& s : m.Sort) {
        TFields fields = {{3, Six(s.Group)},      {17, Six(s.Container)},
                          {24, s.Level},          {33, std::string(1, s.Kind)}, {40, Six(s.Bundle)},
                          {47, s.Level},          {52, "5DG"},            {144, "10001"},
                          {164, Six(s.Pieces)},   {171, Six(0)},          {192, s.Rate},
                          {198, "DDU"},           {209, Six(0)},          {254, "Af"},
                          {264, "705.8.1"},       {382, "10001"},         {389, "10001"},
                          {547, "10001"},         {561, "   777"},        {568, Six(1)},
                          {704, "10001"},         {710, s.Barcode},       {796, "Mchn"}};
        // Extra also goes last, so {568, Six(0)} replaces the count of 1 set above.
        fields.insert(fields.end(), s.Extra.begin(), s.Extra.end());
        lines.push_back(Line('?', fields, 820));
    }
    lines.push_back(Line('?', {{3, m.LastKey}, {17, "999999"}, {24, "----"}, {40, "999999"}, {144, "LASTZ"}}, 820));
    lines.push_back("XMLMAIL");
    return lines;
}

TEDocLines MarketingLabels(int count, int perBundle)
{
    TEDocLines labels;
    for (int i = 0; i < count; ++i) {
        // Bundles count from 1: with 3 per bundle, labels 0 to 2 get bundle 1 and labels 3 to 5
        // bundle 2. perBundle must not be 0.
        const int bundle = i / perBundle + 1;
        char serial[16];
        std::snprintf(serial, sizeof serial, "%09d", i + 1);
        labels.push_back(Line(' ', {{15, Six(bundle)}, {22, "5D    "}, {314, "00"}, {316, "301"}, {325, serial},
                                    {334, "10001123401"}, {346, Six(1)}, {401, Six(bundle)}, {408, "Y"}},
                              430));
    }
    return labels;
}

}  // namespace fixture
