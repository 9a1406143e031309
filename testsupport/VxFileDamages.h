// The damages a record file from outside may come with, made from a whole
// file's bytes: the columns of the table tests that show every reader of
// such files refuses them with their reason (or reads them whole). Each
// reader's test names its file kinds; a damage a kind has no shape for
// (a record of the wrong length in XML) is made by the kind itself. Some
// columns are the ways a whole file arrives (through a pipe; a folder or an
// unreadable input in its place) and the letters its text may be written in.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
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
    // The whole file, arriving in other ways (TPlacedFile puts it in place):
    Pipe,             // through a pipe (a FIFO in its place): read whole
    Folder,           // a folder in its place
    Unreadable,       // in its place an input that opens but cannot be read (an I/O error)
    // A letter beyond ASCII in a text field of the kind (its letter place):
    Windows1252Letter,  // "\xE9" (e acute) in Windows-1252: read whole
    Utf8Letter,         // the same letter in UTF-8: read whole, as the Windows-1252 file
    NoWindows1252Letter,  // "\xC5\x82" (l with stroke, UTF-8), which Windows-1252 lacks
    DecomposedLetter,     // "e" and a combining acute (UTF-8): read whole, as the Windows-1252 file
    // A UTF-8 letter, then bytes no UTF-8 holds (the characters after the
    // letter place, as many as the bytes' Windows-1252 characters, make way):
    StrayWindows1252Byte,  // "\xC3\xA9\xE9": e acute in UTF-8, then in Windows-1252
    CutUtf8Letter,         // "\xC3\xA9\xC3": e acute, then a letter cut in its middle
    EncodedSurrogate,      // "\xC3\xA9\xED\xA0\x80": e acute, then an encoded surrogate
};

struct TDamageCase {
    TFileDamage Damage;
    const char* Name;
    // No damage at all: every reader reads the file whole (a pipe, a letter
    // in either encoding), unless its kind says why it cannot.
    bool Whole;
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
// `numberColumn`: where NotANumber puts its letter; `letterLine`,
// `letterColumn`: the first character of a text field, where the letter
// damages put theirs). The damages of how a file arrives give its bytes.
std::string DamagedText(const std::string& text, TFileDamage damage, std::size_t numberLine, std::size_t numberColumn,
                        std::size_t letterLine = 0, std::size_t letterColumn = 0);
// True for the damages that need a letter place (a kind without a text field has none).
bool IsLetterDamage(TFileDamage damage);
// True for the damages of bytes no UTF-8 holds among UTF-8 letters: refused
// where a text must be exact (naming line, column and bytes), taken as
// Windows-1252 and named where the list takes the text.
bool IsStrayUtf8Damage(TFileDamage damage);
// The bytes no UTF-8 holds of such a damage ("0xE9", "0xED 0xA0 0x80"),
// and the Windows-1252 characters they come in as; they stand one column
// after the letter place.
std::string StrayBytesNamed(TFileDamage damage);
std::string StrayBytesTaken(TFileDamage damage);
// A binary file's damage; NotANumber has no generic shape there (the kind's
// test makes it).
std::string DamagedRecords(const std::string& bytes, TFileDamage damage, std::size_t recordSize);

// A damaged file put at `path`: its bytes written; for Pipe a FIFO whose
// writer (a thread of the test) gives them to the first reader that opens
// it, for Folder a folder, for Unreadable a link to an input that opens and
// fails to read (the reading process's own memory at offset 0). Kept until
// destroyed; the FIFO's writer gives up then, whether or not a reader came.
class TPlacedFile {
public:
    TPlacedFile(const std::string& path, TFileDamage damage, const std::string& bytes);
    ~TPlacedFile();
    TPlacedFile(const TPlacedFile&) = delete;
    TPlacedFile& operator=(const TPlacedFile&) = delete;

private:
    std::atomic<bool> stop_ {false};
    std::thread writer_;
};

}  // namespace vxtest
