// Statement rate files: the July 2026 prices of the PS 3541 and PS 3602 are
// read from plain-text files installed with the facsimile forms, and kept
// per form line beside the quantities the totals count for that line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Currency.h"
#include "base/VxException.h"

// One form line: Values[0] and Values[1] the two amounts of its rate-file
// line, Values[2] to Values[9] the quantities of the totals. Rated: the rate
// file last loaded gave the line (its amounts are read through
// TVxStatementLineTable::Rate, which refuses a line the file lacks).
struct TVxStatementLine {
    std::array<Currency, 10> Values{};
    bool Rated = false;
};

// The form lines of parts A to G and P, each numbered from 1.
class TVxStatementLineTable {
public:
    TVxStatementLineTable();
    // Lines of a part: A 25, B 20, C 70, D 20, E 20, F 70, G 20, P 2; 0 for any other letter.
    static int PartSize(char letter);
    // Raises EVxException for a letter or line outside the table.
    TVxStatementLine& At(char letter, int line);
    const TVxStatementLine& At(char letter, int line) const;
    // Every value of every line to zero.
    void Clear();
    // A price: amount 0 or 1 of the line's rate-file line. Raises
    // EVxException naming the line and RateFile when the file did not give
    // the line: a statement is never priced at zero for a line it lacks.
    Currency Rate(char letter, int line, int amount) const;
    // The rate file last loaded into the table.
    std::string RateFile;

private:
    std::array<std::vector<TVxStatementLine>, 8> parts_;
};

// A rate file a statement needs is not in the rate-file folder. USPS
// publishes the prices; the program ships none, so the user places the
// file there.
class EVxMissingRateFile : public EVxException {
public:
    EVxMissingRateFile(const std::string& message, std::string fileName, std::string folder)
        : EVxException(message), FileName(std::move(fileName)), Folder(std::move(folder))
    {
    }
    const std::string FileName;
    const std::string Folder;
};

// The statement rate file names, relative to the rate-file folder.
inline constexpr const char* Rate3541File = "ps-3541-0712026-B.txt";
inline constexpr const char* Rate3602RFile = "ps-3602R-0712026-B.txt";
inline constexpr const char* Rate3602NFile = "ps-3602N-0712026-B.txt";

// Reads the rate file `path` into Values[0] and Values[1] of the lines of
// the parts in `partLetters`; lines of other letters are checked and passed
// over. The file is read whole or refused (VxRecordFile): plain 8-bit text;
// its last line may lack its end only when it reaches column 25. Line numbers are strict integers unless `lenientNumbers` (then the
// leading digits count). Amounts are read with "." as the decimal point and
// rounded to four decimals. Raises EVxException naming the file (and the
// line) when the file cannot be read or a line is malformed; the table is
// then left as the lines before the fault made it. The lines of the parts
// taken are Rated only when this file gives them.
void LoadRateFile(const std::string& path, std::string_view partLetters, bool lenientNumbers,
                  TVxStatementLineTable& lines);

// A rate amount: [sign] digits [. digits], rounded to four decimals.
// Raises EConvertError "'text' is not a valid floating point value".
Currency ReadRateAmount(std::string_view text);
