/*
 * Reads a fixed-column rate file into a table of form lines and hands out the rates with a check
 * that the file really gave them. LoadRateFile takes in the whole file, marks the requested parts
 * as unrated, then parses each line after the heading and stores its two amounts. Rate later
 * refuses a line still unrated, so a missing price raises an exception instead of counting as
 * zero. Errors in a line are raised again with the path and line number added.
 */
#include "statements/VxStatementRateFile.h"

#include <cstring>

#include "base/VxException.h"
#include "base/VxRecordFile.h"

namespace {

// A letter's place here is also the index of its size in PartSizes and of its lines in parts_, so
// the three must stay in step: "C" is index 2 and has 70 lines.
constexpr std::string_view Letters = "ABCDEFGP";
constexpr std::array<int, 8> PartSizes = {25, 20, 70, 20, 20, 70, 20, 2};

// The cast keeps bytes above 127 from comparing as negative numbers and being trimmed as blanks.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view TrimmedView(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
    return text;
}

// Columns count from 1 and include both ends: 6 to 15 takes ten characters from offset 5. A line
// that ends early gives what it has, or empty text.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
    if (line.size() < first) return {};
    return TrimmedView(line.substr(first - 1, last - first + 1));
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

int StrictInteger(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    // Nine digits at most keep the value within an int. Empty text and a lone sign fail here as
    // well, so front() below has a character to read.
    if (!AllDigits(digits) || digits.size() > 9) throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    const int value = std::stoi(std::string(digits));
    return text.front() == '-' ? -value : value;
}

// The value of the leading digits, 0 without any.
int LeadingDigits(std::string_view text) {
    // "12a" gives 12 here, where StrictInteger would throw. Reading stops after nine digits so
    // that the value can't overflow.
    int value = 0;
    for (std::size_t i = 0; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

std::string Where(const std::string& path, std::size_t lineNumber) {
    return " (file \"" + path + "\", line " + std::to_string(lineNumber) + ")";
}

}  // namespace

TVxStatementLineTable::TVxStatementLineTable() {
    for (std::size_t i = 0; i < parts_.size(); ++i) parts_[i].resize(static_cast<std::size_t>(PartSizes[i]));
}

int TVxStatementLineTable::PartSize(char letter) {
    const std::size_t index = Letters.find(letter);
    return index == std::string_view::npos ? 0 : PartSizes[index];
}

TVxStatementLine& TVxStatementLineTable::At(char letter, int line) {
    const std::size_t index = Letters.find(letter);
    if (index == std::string_view::npos || line < 1 || line > PartSizes[index])
        throw EVxException("No statement line " + std::string(1, letter) + std::to_string(line));
    return parts_[index][static_cast<std::size_t>(line - 1)];
}

const TVxStatementLine& TVxStatementLineTable::At(char letter, int line) const {
    // Shares the checks of the other overload, which changes nothing, so casting const away does
    // no harm.
    return const_cast<TVxStatementLineTable*>(this)->At(letter, line);
}

void TVxStatementLineTable::Clear() {
    for (auto& part : parts_)
        for (auto& line : part) line = TVxStatementLine{};
}

Currency TVxStatementLineTable::Rate(char letter, int line, int amount) const {
    const TVxStatementLine& rated = At(letter, line);
    if (!rated.Rated)
        throw EVxException("The rate file gives no line " + std::string(1, letter) + " " + std::to_string(line) +
                           ", which the statement prices: the file may have been cut short (file \"" + RateFile + "\")");
    // Any `amount` other than 0 picks the second value.
    return rated.Values[amount == 0 ? 0 : 1];
}

// Builds the amount as a whole number of ten-thousandths, without going through floating point:
// "2.5" becomes 25000. Empty text throws, but either side of the point may be missing, as in ".5"
// or "5.".
Currency ReadRateAmount(std::string_view text) {
    const auto invalid = [&] { return EConvertError("'" + std::string(text) + "' is not a valid floating point value"); };
    std::string_view rest = text;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    const std::size_t point = rest.find('.');
    const std::string_view whole = rest.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
    if (whole.empty() && fraction.empty()) throw invalid();
    if ((!whole.empty() && !AllDigits(whole)) || (!fraction.empty() && !AllDigits(fraction))) throw invalid();
    // Fourteen digits and the four decimal places make eighteen, which fits a signed 64-bit
    // integer.
    if (whole.size() > 14) throw invalid();
    std::int64_t raw = 0;
    for (char c : whole) raw = raw * 10 + (c - '0');
    for (std::size_t i = 0; i < 4; ++i) raw = raw * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
    // Further places are rounded away, halves to even as Currency rounds.
    if (fraction.size() > 4) {
        const std::string_view dropped = fraction.substr(4);
        // Digits after the 5 decide: a dropped "50" is exactly half, a dropped "501" is above it.
        const bool aboveHalf = dropped.front() > '5' ||
                               (dropped.front() == '5' && dropped.find_first_not_of('0', 1) != std::string_view::npos);
        const bool half = dropped.front() == '5' && !aboveHalf;
        // "0.12345" stays at 1234 because that is even, while "0.12355" goes from 1235 to 1236.
        if (aboveHalf || (half && raw % 2 != 0)) ++raw;
    }
    // The sign is applied last, so negative amounts round just as positive ones do.
    return Currency::FromRaw(negative ? -raw : raw);
}

void LoadRateFile(const std::string& path, std::string_view partLetters, bool lenientNumbers,
                  TVxStatementLineTable& lines) {
    // Read afresh for every list's statement: a pipe would give nothing the second time.
    if (const std::string other = NotAFileDamage(path); !other.empty())
        throw EVxException(other + "; the statements read it for every list (file \"" + path + "\")");
    // Read whole or refused: a rate file of another encoding, with a stray
    // byte or cut short gives no prices. Its last line may lack its end, but
    // then reaches column 25: an amount cut short would lose its digits.
    TVxTextRecordRule rule;
    rule.LastLineEndOptional = true;
    rule.UnendedLastLineWidth = 25;
    std::vector<std::string> text;
    try {
        text = ReadTextRecordFile(path, rule);
    } catch (const EVxInputNotOpened& e) {
        throw EVxException("Cannot open file \"" + path + "\". " + std::strerror(e.Error));
    } catch (const EVxDamagedFile& e) {
        // A number of 0 or less means the damage has no single line, so the message names only the
        // file.
        throw EVxException(e.Reason + (e.Number > 0 ? Where(path, static_cast<std::size_t>(e.Number))
                                                    : " (file \"" + path + "\")"));
    }
    // The lines this file does not give stay unrated, whatever an earlier
    // file gave them.
    lines.RateFile = path;
    // Only the requested parts are reset; rates loaded earlier for other parts stay usable.
    for (char letter : partLetters)
        for (int n = 1; n <= TVxStatementLineTable::PartSize(letter); ++n) lines.At(letter, n).Rated = false;
    // The first line is the heading and is never read.
    for (std::size_t i = 1; i < text.size(); ++i) {
        const std::string& line = text[i];
        // Index 1 is the second line of the file, and messages count lines from 1.
        const std::size_t lineNumber = i + 1;
        try {
            // The first five columns hold the letter and the number together: "A  12" gives letter
            // A and number 12.
            const std::string_view key = Columns(line, 1, 5);
            if (key.empty()) throw EVxException("The line has no part letter");
            const char letter = key.front();
            const std::string_view numberText = TrimmedView(key.substr(1));
            const int number = lenientNumbers ? LeadingDigits(numberText) : StrictInteger(numberText);
            const Currency first = ReadRateAmount(Columns(line, 6, 15));
            const Currency second = ReadRateAmount(Columns(line, 16, 25));
            // This comes after the number and both amounts are parsed, so a malformed line stops
            // the load even when its part was not asked for.
            if (partLetters.find(letter) == std::string_view::npos) continue;
            const int size = TVxStatementLineTable::PartSize(letter);
            // Lenient reading gives 0 for a number without digits, and this check refuses it.
            if (number < 1 || number > size)
                throw EVxException("Line number " + std::to_string(number) + " lies outside part " +
                                   std::string(1, letter) + " (lines 1 to " + std::to_string(size) + ")");
            TVxStatementLine& target = lines.At(letter, number);
            // Both amounts are already parsed, so a bad line never leaves a table line half
            // changed. Lines stored before a failure do stay in the table.
            target.Values[0] = first;
            target.Values[1] = second;
            target.Rated = true;
        } catch (const EConvertError& e) {
            // Raised again as the same type, so that a caller can still tell a bad number from
            // other errors.
            throw EConvertError(e.what() + Where(path, lineNumber));
        } catch (const EVxException& e) {
            throw EVxException(e.what() + Where(path, lineNumber));
        }
    }
}
