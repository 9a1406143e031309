// Writer of synthetic mailings (see SyntheticMailing.h).
#include "tools/make-postal-tables/SyntheticMailing.h"

#include <cstdio>
#include <cstdint>

namespace {

// Columns count from 1. A short line grows with blanks: text "ABC" at column 8 of an empty line
// gives seven blanks and ABC. Just the characters under the text are replaced, so the caller must
// supply the field's full width.
void Put(std::string& line, std::size_t column, const std::string& text) {
    if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
    line.replace(column - 1, text.size(), text);
}

// A small deterministic generator (xorshift), so every run writes the same mailing.
struct Random {
    // The state must not start at zero, since shifts and xors would keep it there.
    std::uint64_t state = 88172645463325252ULL;
    // Returns 0 to bound - 1; bound must not be zero.
    std::uint32_t Next(std::uint32_t bound) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        return static_cast<std::uint32_t>(state % bound);
    }
};

// Pads with zeros to at least the width but never cuts: 12 at width 5 gives "00012", while a
// longer number would run into the next column.
std::string Digits(long value, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*ld", width, value);
    return text;
}

// Every 500th carrier route is a sample route of 3 pieces: with about eight
// addresses on a route, the sample step turns 3 of them into unaddressed
// pieces and takes the others out of the sort.
std::string SampleRouteLines(const SyntheticPostalTables& tables) {
    std::string samples = "[Sample/Bundle Routes]\n", saturation = "[Postal Saturation Table]\n";
    // Tables of 250 lines or fewer yield the two headings alone; 800 lines yield the routes at
    // indexes 250 and 750.
    for (std::size_t i = 250; i < tables.DelStatLines.size(); i += 500) {
        // A statistics line opens with ZIP and route unseparated: "10001C001" becomes "10001
        // C001".
        const std::string route = tables.DelStatLines[i].substr(0, 5) + " " + tables.DelStatLines[i].substr(5, 4);
        samples += route + " 00000\n";
        saturation += route + " 0003\n";
    }
    return samples + saturation;
}

// Letters weigh what Marketing Mail letters may (at most 0.2063 lb), so
// their sorts make letter trays, letter labels and letter reports.
const char* const LetterWeight = "0.2000";

}  // namespace

// The tables must hold at least one ZIP, because the first one is used below.
std::string SyntheticOptionLines(const SyntheticPostalTables& tables, char mailClass, char shape) {
    std::string f(499, ' ');
    // The odd columns from 15 on start as "N", and the fields below then overwrite theirs. "0000"
    // at column 25 replaces the N of 25 and 27 and leaves that of 29.
    for (std::size_t c = 15; c <= 499; c += 2) f[c - 1] = 'N';
    const std::pair<std::size_t, std::string> columns[] = {
        {1, "010"}, {5, tables.Zips.front()}, {11, std::string(1, mailClass)}, {13, std::string(1, shape)},
        {17, mailClass == 'P' ? " " : "M"}, {19, "Y"}, {25, "0000"}, {30, shape == 'L' ? LetterWeight : "0.2500"}, {37, "00000"}, {43, "00000"},
        {49, "D"}, {51, "Y"}, {55, "Y"}, {57, "001"}, {65, "0.0000"}, {74, "No   "},
        {92, "SYNTHETIC MAILING             "}, {123, "0000"}, {128, "00"}, {137, "          "},
        {148, "          "}, {167, "0000"}, {176, "0000"}, {185, "                    "}, {228, "0000000"},
        {236, "0000000"}, {244, "0000000"}, {252, "0000000"}, {260, "0000000"}, {268, "0000000"}, {276, "Y"},
        {280, "Y"}, {296, "0000000001"}, {311, "070"}, {327, "     "}, {337, "         "}, {347, "000000000000"},
        {360, "00000000"}, {369, "000000000"}, {405, "06/01/2026"}, {422, " "}, {424, "03"}, {431, "3"},
        {439, "000"}, {449, "0000000"}, {461, "00"}, {464, "0"}, {474, "0000000001"}, {485, "000"}, {493, "000"}};
    for (const auto& [column, text] : columns) Put(f, column, text);
    // The statement line at the width the close of issue writes it.
    std::string statement = mailClass == 'P' ? "[3541 Postage Statement Information]\n" + std::string(78, ' ') + "07/15/2026" +
                                                   std::string(800 - 88, ' ')
                                             : std::string(mailClass == 'S' ? "[3602 Postage Statement Information]\n"
                                                                            : "[3600 FCM Postage Statement Information]\n") +
                                                   std::string(80, ' ') + "07/15/2026" + std::string(1000 - 90, ' ');
    // The first ZIP is a fitting B001 exception: WriteSyntheticPostalTables gives the first ZIP of
    // a prefix a B001 route.
    return "[Sorting Flags]\n" + f + "\n" + statement + "\n[B001 Exceptions]\n" + tables.Zips.front() + "\n" +
           SampleRouteLines(tables);
}

// One buffer serves all records, so a receiver must copy what it wants to keep. The generator
// restarts with each call, and equal arguments give equal records. Adding or moving a draw changes
// the records after it. With a count above zero, DelStatLines must not be empty.
void SyntheticAddressLines(const SyntheticPostalTables& tables, long count,
                           const std::function<void(const std::string&)>& emit) {
    Random random;
    const std::size_t routes = tables.DelStatLines.size();
    std::string line;
    for (long i = 0; i < count; ++i) {
        // The last field, ten characters from column 318, ends at 327.
        line.assign(327, ' ');
        const std::string& route = tables.DelStatLines[random.Next(static_cast<std::uint32_t>(routes))];
        const std::string zip = route.substr(0, 5), carrier = route.substr(5, 4);
        // The remainder keeps the number within its six columns; it repeats after a million
        // records, while the name below carries seven digits.
        Put(line, 1, Digits(i % 1000000, 6));
        Put(line, 8, "RESIDENT " + Digits(i, 7));
        const bool box = carrier[0] == 'B';
        Put(line, 44, box ? "PO BOX " + std::to_string(1 + random.Next(900)) : std::to_string(1 + random.Next(9999)) + " MAIN ST");
        // Records 3999, 7999 and so on are the foreign ones; their five characters fill the ZIP
        // field exactly.
        Put(line, 90, i % 4000 == 3999 ? "K1A 0" : zip);
        // One record in twenty leaves these three fields blank.
        if (random.Next(20) != 0) {
            Put(line, 96, Digits(1000 + random.Next(8999), 4));
            Put(line, 101, Digits(random.Next(99), 2));
            Put(line, 104, carrier);
        }
        // Of ten values, 0 to 6 give a walk sequence, 7 and 8 a line of travel number with its
        // direction letter, and 9 neither.
        const std::uint32_t sequence = random.Next(10);
        Put(line, 109, sequence < 7 ? Digits(1 + random.Next(900), 5) : "00000");
        if (sequence >= 7 && sequence < 9) {
            Put(line, 115, Digits(1 + random.Next(400), 4));
            Put(line, 121, random.Next(2) ? "A" : "D");
        }
        Put(line, 123, random.Next(200) == 0 ? "0004" : "0001");
        Put(line, 128, random.Next(3) == 0 ? "Y" : "N");
        if (i % 4000 == 3999) Put(line, 130, "CANADA");
        Put(line, 161, random.Next(10) == 0 ? "N" : "S");
        Put(line, 295, "000000");
        Put(line, 302, "000");
        Put(line, 306, "000");
        Put(line, 316, random.Next(5) ? "Y" : "N");
        Put(line, 318, "0000000001");
        emit(line);
    }
}
