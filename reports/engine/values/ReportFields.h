// ReportFields: where every value of the report language lives. Each legacy
// file kind has a constant dictionary of FieldDescriptors indexed by field
// number; the memory kinds share one dictionary of 98 entries. The record
// areas (one per file kind with a dictionary; Route shares District's) and
// the memory areas are fixed buffers that live for the whole process and
// keep their contents between runs. The answers (kind 61) live in the
// definition image's answer block, which the definitions room owns.
//
// The dictionaries never change except the current subscript of each array
// group, which field references set at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Type codes of a field.
enum TReportFieldType : std::uint8_t {
    rftNone = 0,
    rftCode = 1,          // 1 byte, a lookup identifier
    rftBoolean = 3,       // 1 byte, prints "Yes" or "No "
    rftText = 4,          // length byte + characters
    rftSmallInt = 5,      // signed 16-bit
    rftPackedDate = 6,    // packed date in a signed 32-bit integer
    rftPhone = 7,         // Real6 of the digits
    rftReal6 = 8,         // Real6
    rftDouble = 9,        // 8-byte IEEE double
    rftByte = 10,         // unsigned 8-bit
    rftLongInt = 11,      // signed 32-bit
    rftWord = 12,         // unsigned 16-bit
    rftArrayGroup = 18,   // no value; count x element size
    rftChars = 21,        // raw characters; ElementSize says how many
    rftRadioButton = 23,  // an answer of AnswerType 7; byte 0 is yes/no
};

struct FieldDescriptor {
    std::uint8_t Type = 0;
    // Within the area, or within one element of the enclosing group.
    std::uint16_t Offset = 0;
    // Of an array group's element (raw characters: their count).
    std::uint16_t ElementSize = 0;
    std::uint16_t ElementCount = 0;
    // Index + 1 of the enclosing array group, 0 for none.
    std::uint8_t Parent = 0;
    std::int32_t Width = 0;
    // Current subscript of an array group, 0-based; set at run time.
    std::uint16_t Subscript = 0;
};

// Bytes a field of the descriptor takes (a group: count x element size).
std::size_t FieldStorageSize(const FieldDescriptor& field);

// The dictionary of a field kind: file kinds 2, 3, 4, 7, 8, 9, 10, 11, 14,
// 16, 18, 28, 30, 35; kind 24 and the memory kinds 61..80 give the shared
// memory dictionary. Any other kind gives an empty span.
std::span<FieldDescriptor> ReportDictionary(int kind);
// The shared memory dictionary.
std::span<FieldDescriptor> MemoryDictionary();
// The entry `number` of a kind's dictionary, or nullptr when it has none.
FieldDescriptor* ReportFieldEntry(int kind, int number);

// The record area of a file kind (Route 11 gives District's area) or the
// memory area of a memory kind (24 and 80 give the control block's). Kind
// 61 (the answers) and kinds without an area give an empty span.
std::span<std::uint8_t> ReportArea(int kind);

// Memory kinds.
constexpr int kMemoryAnswers = 61;
constexpr int kMemoryControlBlock = 80;
constexpr int kMemoryFileKind = 24;
constexpr int kMemoryDictionarySize = 98;

// Entries of the shared memory dictionary.
constexpr int kAnswerEntry(int answer) { return answer <= 15 ? answer - 1 : 83 + (answer - 16); }

// The report control block: memory kind 80, number n is Rmf(n + 13).
namespace ReportControlBlock {
constexpr int PageFull = 37;       // Rmf50
constexpr int LineNumber = 38;     // Rmf51
constexpr int Subscript1 = 40;     // Rmf53
constexpr int PageNumber = 43;     // Rmf56
constexpr int RecordID = 48;       // Rmf61
constexpr int NoPageRestart = 73;  // Rmf86
constexpr int PageLength = 76;     // Rmf89
}  // namespace ReportControlBlock
