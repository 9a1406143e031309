// VxRecordFile: the one rule for the record files the program reads from
// outside (presort inputs and statistics, postal tables, QPv2 folders,
// statement rate files, web data): a file is read whole or refused.
//
// Read means read from whatever the name gives, front to back and never
// seeking back: a file, a pipe (`/dev/stdin`, `<(...)`, a FIFO), a device.
// (A file's rest may be read ahead, its place kept, to know its encoding;
// a pipe's rest is then kept in an unnamed work file of the reader's own in
// the temporary folder and read from there: a pipe takes no more memory
// than the same input as a file.)
// A folder is refused by name; a read that fails midway refuses the input
// (it is never taken for its end).
//
// Whole means: every record complete (a text file's last line ends with its
// line end; a binary file holds a whole number of records); the encoding
// known; and every record passing the check of its kind, which also finds
// a stray byte before the first record. A text is the program's 8-bit
// Windows-1252, or UTF-8 converted to it: the encoding is decided over the
// whole input (TVxTextDecision in VxWindows1252.h), before the first line
// beyond ASCII is handed out. A letter Windows-1252 lacks, or bytes no
// UTF-8 holds in a UTF-8 text (a stray byte, a letter cut in its middle),
// refuse the file naming its line, column and the letter or bytes; or,
// where the rule says so, come in (the letter replaced, the bytes taken as
// Windows-1252) and are handed to the reader for its log. UTF-16,
// NUL and the other control bytes are no text. A binary file holds no
// byte-order mark and is no UTF-16 rendering of itself. A refusal
// (EVxDamagedFile) names the file, the line or record and what is wrong; a
// reader that checks a file before it uses any record writes nothing from a
// damaged one.
//
//   TVxTextRecordRule rule;
//   rule.Line = [](std::string_view line, std::int64_t) { return line.size() < 22 ? "cut short" : ""; };
//   ReadTextRecords(path, rule, [&](std::string_view line, std::int64_t number) { ... });
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/VxException.h"
#include "base/VxWindows1252.h"

// A file refused by its reader. what(): "<file>:<line>: <reason>" for a
// line, "<file>: record <n>: <reason>" for a binary record, "<file>: <reason>"
// for the file as a whole.
class EVxDamagedFile : public EVxException {
public:
    enum class Place { File, Line, Record };
    EVxDamagedFile(const std::string& fileName, Place place, std::int64_t number, const std::string& reason);
    const std::string FileName;
    const Place Where;
    const std::int64_t Number;  // the line or record, from 1; 0 for the file
    const std::string Reason;
};

// An input that cannot be opened (missing, not to be read by this user):
// what() "cannot read <file>: <the system's reason>".
class EVxInputNotOpened : public EVxException {
public:
    EVxInputNotOpened(const std::string& fileName, int error);
    const std::string FileName;
    const int Error;  // errno of the open
};

// The bytes of an input, read whole from whatever it is, front to back.
// Raises EVxInputNotOpened when it cannot be opened, EVxDamagedFile for a
// folder ("it is a folder, not a file"), EVxException when a read fails.
std::string ReadInputBytes(const std::string& path);

// For a reader that must read its input more than once (a QPv2 folder's
// files, a statement rate file read for every list, web data checked before
// its job reads it): "it is a pipe, not a file" or "it is a device, not a
// file"; "" for a file, and for a folder or a name that cannot be looked at
// (the reading refuses those by name).
std::string NotAFileDamage(const std::string& path);

// The check of one record: "" when it is whole, else what is wrong.
using TVxRecordCheck = std::function<std::string(std::string_view record, std::int64_t number)>;

// What becomes of what does not come in as written in a UTF-8 text (a
// letter Windows-1252 lacks, bytes no UTF-8 holds): each reader chooses.
// Refused where the text must be exact (presort inputs, rate files);
// Replaced where the list takes the text (imports, web data): the letter by
// its stand-in (Windows1252StandIn), the bytes by the Windows-1252
// characters they are, so that one foreign name does not keep out the rest.
enum class TVxLacking { Refused, Replaced };

struct TVxTextRecordRule {
    TVxRecordCheck Line;              // every line, without its line end; unset: any line
    bool MayBeEmpty = false;          // an empty file is whole
    bool FormFeeds = false;           // printed report texts keep their page breaks
    bool LastLineEndOptional = false; // free texts, whose last line may lack its end
    // With LastLineEndOptional: a last line without its end is whole only
    // when it reaches this column (a fixed-column record cut short does not).
    std::size_t UnendedLastLineWidth = 0;
    TVxLacking Lacking = TVxLacking::Refused;
    // With Replaced: each place that did not come in as written, with its
    // line, once the line was found whole (before it is handed over), for
    // the reader's log (TakenTextNote).
    std::function<void(std::int64_t line, const TVxTextNote& note)> Replaced;
};

// Hands every line of the file (ended by CR LF, LF or CR; without its end;
// as Windows-1252 text) to `take` in file order, each after it was found
// whole; raises EVxDamagedFile at the first damage, EVxException when the
// file cannot be read (EVxInputNotOpened when it cannot be opened). Lines
// before a damaged one have been handed over then: a caller that must write
// nothing of a damaged file checks it first (CheckTextRecordFile).
void ReadTextRecords(const std::string& path, const TVxTextRecordRule& rule,
                     const std::function<void(std::string_view line, std::int64_t number)>& take);
void CheckTextRecordFile(const std::string& path, const TVxTextRecordRule& rule);
// Every line, the file checked whole first.
std::vector<std::string> ReadTextRecordFile(const std::string& path, const TVxTextRecordRule& rule);

struct TVxBinaryRecordRule {
    std::size_t RecordSize = 1;
    bool MayBeEmpty = true;
    TVxRecordCheck Record;  // every record; unset: any record
};

// Raises EVxDamagedFile unless the file holds whole records of the rule's
// size, is no text rendering (a byte-order mark, UTF-16), and every record
// passes the rule's check; EVxException when the file cannot be read
// (EVxInputNotOpened when it cannot be opened). Read once, front to back.
void CheckBinaryRecordFile(const std::string& path, const TVxBinaryRecordRule& rule);

// The encoding damage of the start of a binary file: "" or the byte-order
// mark it starts with ("it starts with the byte-order mark of UTF-8 text").
std::string ByteOrderMarkDamage(std::string_view start);
// The same, and UTF-16 without its mark, of the start of a binary file's
// text header: "" when it is 8-bit text. (A text file may start with the
// mark of UTF-8: ReadTextRecords reads it as UTF-8.)
std::string TextEncodingDamage(std::string_view start);

// The reasons the rules give, for the record checks of the kinds.
namespace vxrecord {

// "the <what> has <n> of <width> columns" ("<n> columns, not <width>" when longer)
std::string ShortLine(const std::string& what, std::size_t length, std::size_t width);
// True when `text` is `count` digits.
bool Digits(std::string_view text, std::size_t count);
// True when every character of `text` is a digit (and there is one).
bool AllDigits(std::string_view text);
// `text` in double quotes for a reason, cut to `width` characters ("..."
// and its length after them): a refusal stays readable whatever a line holds.
std::string Quoted(std::string_view text, std::size_t width = 40);
// Columns first..last (from 1) of a line, as far as the line reaches.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last);

}  // namespace vxrecord
