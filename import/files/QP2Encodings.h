// QP2Encodings: the field encodings of the older product's record files and
// the conversions every converter shares. Records are plain byte buffers;
// numbers are little-endian; texts are 8-bit characters taken as they are.
// The Put* functions write the same encodings (fixtures and the folder
// generator use them).
//
//   Currency amount;
//   DoubleToCurr(ReadDouble(record, 51), amount);        // beyond +-99,999.99: 0
//   std::string text; TDateTime date = 0;
//   bool ok = PackedDateToDate(ReadInt32(record, 220), text, date, true);
#pragma once

#include "base/Currency.h"
#include "base/VxCalendar.h"

#include <cstdint>
#include <string>

using TQP2Record = std::string;  // one record's bytes

// ---- reading fields at byte offsets ----
std::uint8_t ReadByte(const TQP2Record& record, std::size_t offset);
std::uint16_t ReadUInt16(const TQP2Record& record, std::size_t offset);
std::int16_t ReadInt16(const TQP2Record& record, std::size_t offset);
std::int32_t ReadInt32(const TQP2Record& record, std::size_t offset);
double ReadDouble(const TQP2Record& record, std::size_t offset);
// The Real48 at offset, decoded.
double ReadReal48(const TQP2Record& record, std::size_t offset);
// A short string of at most maxLength characters: the length byte, then the
// characters. A length byte above maxLength is cut to maxLength.
std::string ReadShortString(const TQP2Record& record, std::size_t offset, std::size_t maxLength);
// The length byte as stored (may exceed the field's width in a damaged record).
std::size_t ShortStringLength(const TQP2Record& record, std::size_t offset);

// ---- writing the same encodings (the record must be large enough) ----
void PutByte(TQP2Record& record, std::size_t offset, std::uint8_t value);
void PutUInt16(TQP2Record& record, std::size_t offset, std::uint16_t value);
void PutInt16(TQP2Record& record, std::size_t offset, std::int16_t value);
void PutInt32(TQP2Record& record, std::size_t offset, std::int32_t value);
void PutDouble(TQP2Record& record, std::size_t offset, double value);
void PutReal48(TQP2Record& record, std::size_t offset, double value);
// Writes at most maxLength characters.
void PutShortString(TQP2Record& record, std::size_t offset, const std::string& text, std::size_t maxLength);
// A fixed text of `width` characters, padded with blanks.
void PutFixedText(TQP2Record& record, std::size_t offset, const std::string& text, std::size_t width);

// ---- packed dates: year x 512 + month x 32 + day ----
constexpr std::int32_t PackQP2Date(int year, int month, int day) { return year * 512 + month * 32 + day; }
// The last day counted as old by the auxiliary conversion: 1 January 2000.
constexpr std::int32_t kQP2CutOffDate = 1024033;

// ---- the conversion routines ----

// An amount to currency: beyond +-99,999.99 (or not a number) gives 0;
// ties round to even. False (and 0) only when the arithmetic failed.
bool DoubleToCurr(double value, Currency& result);
bool Real48ToCurr(const TQP2Record& record, std::size_t offset, Currency& result);
bool SmallIntToInt(std::int16_t value, std::int32_t& result);
// The packed date as "mm/dd/yyyy" after the older product's repairs
// (29 February of a year not divisible by 4 becomes the 28th, day and
// month clamped) and as a date. True when the date is valid (after
// 31 December 1899), or when allowEmpty and the packed value is 0.
bool PackedDateToDate(std::int32_t packed, std::string& text, TDateTime& date, bool allowEmpty);
