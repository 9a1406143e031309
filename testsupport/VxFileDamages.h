// The damages a record file from outside may come with, made from a whole
// file's bytes: the columns of the table tests that show every reader of
// such files refuses them with their reason (or reads them whole). Each
// reader's test names its file kinds; a damage a kind has no shape for
// (a record of the wrong length in XML) is made by the kind itself.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vxtest {

enum class TFileDamage {
    CutLastLine,      // the last record cut in its middle, no line end after it
    CutMiddleLine,    // a middle record cut in its middle, its line end kept
    ByteOrderMark,    // the UTF-8 byte-order mark before the first byte
    Utf16LE,          // every byte as a UTF-16 unit, little-endian, no mark
    Utf16BE,          // the same, big-endian
    StrayByte,        // one byte ("x") before the first record
    Empty,            // no byte at all
    WrongLength,      // a middle record one column (byte) longer: an "x" after it
    NotANumber,       // a number field of a middle record with a letter in it
};

struct TDamageCase {
    TFileDamage Damage;
    const char* Name;
    // One of these is in the reason a reader gives for the damage (none:
    // the reason is the kind's own, a column count or a value).
    std::vector<std::string> Reasons;
};
// True when `reason` holds one of the case's reasons (or it has none).
bool NamesTheDamage(const TDamageCase& damage, const std::string& reason);
// Every damage, in the order above.
const std::vector<TDamageCase>& FileDamages();
// The bytes of a file ("" when it cannot be read).
std::string FileBytes(const std::string& path);

// Text files: lines ended by CR LF or LF. `line` chooses the middle line a
// damage takes (1-based; 0: the line in the middle of the file).
std::string CutLastLine(const std::string& text);
std::string CutLine(const std::string& text, std::size_t line = 0);
std::string WidenLine(const std::string& text, std::size_t line = 0);
// The line's character at `column` (1-based) replaced by `letter`.
std::string PutLetter(const std::string& text, std::size_t line, std::size_t column, char letter = 'x');
// Binary record files of `recordSize` bytes: the last record cut to half,
// a middle record's second half taken out, every record one byte longer.
std::string CutLastRecord(const std::string& bytes, std::size_t recordSize);
std::string CutMiddleRecord(const std::string& bytes, std::size_t recordSize);
std::string WidenRecords(const std::string& bytes, std::size_t recordSize);

// The damages every kind makes alike: the mark, UTF-16, the stray byte and
// the empty file.
std::string ByteOrderMarked(const std::string& bytes);
std::string Utf16(const std::string& bytes, bool bigEndian);
std::string StrayByte(const std::string& bytes);

// A text file's damage by the generic rules above (`numberLine`,
// `numberColumn`: where NotANumber puts its letter).
std::string DamagedText(const std::string& text, TFileDamage damage, std::size_t numberLine, std::size_t numberColumn);
// A binary file's damage; NotANumber has no generic shape there (the kind's
// test makes it).
std::string DamagedRecords(const std::string& bytes, TFileDamage damage, std::size_t recordSize);

}  // namespace vxtest
