/*
 * Moves values between database columns and the typed fields of the report memory areas, with the
 * dictionary's field type choosing the conversion. Record loaders clear an area and then pass
 * column specs to LoadColumn, which skips nulls and hands the rest to StoreColumnValue. Integers
 * from columns are checked against the range of their field, and one that does not fit ends the
 * run with a message naming file, column and value. A second group of functions reads and writes
 * fields by symbol or by kind and entry, and stores numbers without that check.
 */
#include "reports/engine/loaders/LoaderColumns.h"

#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/loaders/RecordLoaders.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportFields.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {


// Both bounds are allowed values. For a byte field 255 passes, while 300 goes to ValueTooWide,
// which does not return.
std::int64_t CheckedInteger(int kind, const char* column, const TVxFBValue& value, std::int64_t low,
                            std::int64_t high)
{
    const std::int64_t number = value.AsInt64();
    if (number < low || number > high)
        ValueTooWide(kind, column, value.AsString());
    return number;
}

}  // namespace

// Searches the symbol table from position 1 for the file symbol with this number. A kind without
// one still gets a usable name for messages, such as "File 9".
std::string ReportFileName(int kind)
{
    for (int position = 1; position <= kReportSymbolCount; ++position) {
        const ReportSymbol& symbol = ReportSymbolAt(position);
        if (symbol.Kind == kKindFile && symbol.Number == kind)
            return symbol.Name;
    }
    return "File " + std::to_string(kind);
}

void ValueTooWide(int kind, const std::string& column, const std::string& value)
{
    ReportRunLimit(ReportFileName(kind) + " record: " + column + " " + value + " does not fit its field");
}

// Zeroing the whole area is what gives null columns their value, since LoadColumn does not write
// for them.
void ClearArea(int kind)
{
    const std::span<std::uint8_t> area = ReportArea(kind);
    std::fill(area.begin(), area.end(), std::uint8_t {0});
}

std::uint8_t* KindField(int kind, int entry, int element) { return MemoryFieldAddress(kind, entry, element); }

// Expects a value that is not null, which LoadColumn has tested, and an entry that the dictionary
// knows, because the descriptor is used at once.
void StoreColumnValue(int kind, const TColumnSpec& spec, const TVxFBValue& value)
{
    const FieldDescriptor* field = ReportFieldEntry(kind, spec.Entry);
    std::uint8_t* address = KindField(kind, spec.Entry, spec.Element);
    switch (field->Type) {
    case rftText: WriteAreaText(address, value.AsString(), field->Width); break;
    case rftChars: {
        const std::string text = value.AsString();
        // Just the first character is kept; an empty text is stored as a blank, not as a zero
        // byte.
        address[0] = static_cast<std::uint8_t>(text.empty() ? ' ' : text[0]);
        break;
    }
    // Exactly "T" counts as true; any other text, a lower-case "t" included, stores 0.
    case rftBoolean: address[0] = value.AsString() == "T" ? 1 : 0; break;
    case rftCode:
    case rftByte: address[0] = static_cast<std::uint8_t>(CheckedInteger(kind, spec.Column, value, 0, 255)); break;
    case rftSmallInt:
        WriteInt16(address, static_cast<std::int16_t>(CheckedInteger(kind, spec.Column, value, -32768, 32767)));
        break;
    case rftWord:
        // Words share the 16-bit writer with small integers, so the upper half of the range is
        // stored as a negative pattern: 40000 goes in as -25536. SymbolNumber casts back to
        // unsigned and returns 40000.
        WriteInt16(address, static_cast<std::int16_t>(
                                static_cast<std::uint16_t>(CheckedInteger(kind, spec.Column, value, 0, 65535))));
        break;
    case rftLongInt:
        WriteInt32(address, static_cast<std::int32_t>(CheckedInteger(kind, spec.Column, value,
                                                                     std::numeric_limits<std::int32_t>::min(),
                                                                     std::numeric_limits<std::int32_t>::max())));
        break;
    case rftPackedDate: WriteInt32(address, PackedDateOf(value)); break;
    case rftDouble: WriteDouble(address, value.AsDouble()); break;
    case rftReal6: StoreReal6(address, value.AsDouble()); break;
    // A phone column is text, but the field holds it as a six-byte real, so it is turned into a
    // number first.
    case rftPhone: StoreReal6(address, PhoneToNumber(value.AsString())); break;
    default: throw EVxException("Field " + std::to_string(spec.Entry) + " of " + ReportFileName(kind) +
                                " takes no column");
    }
}

void LoadColumn(const TReportRow& row, int kind, const TColumnSpec& spec)
{
    const TVxFBValue& value = row.Value(spec.Column);
    if (!value.IsNull())
        StoreColumnValue(kind, spec, value);
}

void LoadColumns(const TReportRow& row, int kind, std::span<const TColumnSpec> specs)
{
    for (const TColumnSpec& spec : specs)
        LoadColumn(row, kind, spec);
}

// Lets loaders write their specs as a braced list. The span refers to the list's own storage,
// which lasts for the duration of the call.
void LoadColumns(const TReportRow& row, int kind, std::initializer_list<TColumnSpec> specs)
{
    LoadColumns(row, kind, std::span<const TColumnSpec>(specs.begin(), specs.size()));
}

// The prefix has to end with its underscore, as the day name is appended directly: "NP_DRAW_"
// gives NP_DRAW_WED for element 3. Monday is element 1.
void LoadDayColumns(const TReportRow& row, int kind, const std::string& prefix, int entry)
{
    static const char* const kDays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    for (int day = 0; day < 7; ++day) {
        const std::string column = prefix + kDays[day];
        LoadColumn(row, kind, {column.c_str(), entry, day + 1});
    }
}

std::int32_t PackedDateOf(const TVxFBValue& value)
{
    // By way of the date's "mm/dd/yyyy" text.
    const std::string text = PadDateText(DateToStrUS(value.AsDateTime()));
    // The fixed positions need the padded form. "03/09/2024" gives 2024 from offset 6, 3 from
    // offset 0 and 9 from offset 3, passed on as year, month, day.
    const auto number = [&](std::size_t from, std::size_t count) { return std::atoi(text.substr(from, count).c_str()); };
    return PackDate(number(6, 4), number(0, 2), number(3, 2));
}

// Checks against the size of the area and not against the dictionary. Element 3 of 81-byte lines
// starts at offset 162 and needs an area of at least 243 bytes. Element 0 would make the offset
// wrap around, so the test for it stands first.
std::uint8_t* MemoryElement(int kind, int element, std::size_t elementSize)
{
    const std::span<std::uint8_t> area = ReportArea(kind);
    const std::size_t offset = static_cast<std::size_t>(element - 1) * elementSize;
    if (element < 1 || offset + elementSize > area.size())
        ReportRunLimit("element " + std::to_string(element) + " is outside memory area " + std::to_string(kind));
    return area.data() + offset;
}

namespace {

// An unknown symbol and a symbol without a dictionary entry raise the same error, so callers can
// use the reference without a test.
const FieldDescriptor& SymbolDescriptor(const char* symbol)
{
    const TSymbolCode code = FindReportSymbolCode(symbol);
    const FieldDescriptor* field = ReportFieldEntry(SymbolKind(code), SymbolNumber(code));
    if (code == 0 || !field)
        throw EVxException(std::string("No report field ") + symbol);
    return *field;
}

}  // namespace

void SetSymbolText(const char* symbol, const std::string& text, int subscript)
{
    WriteAreaText(SymbolField(symbol, subscript), text, SymbolDescriptor(symbol).Width);
}

std::string SymbolText(const char* symbol, int subscript) { return ReadAreaText(SymbolField(symbol, subscript)); }

namespace {

// Unlike StoreColumnValue this makes no range check, so the caller has to pass a number that fits
// the field. Fractions are dropped toward zero: 12.9 is stored as 12 in an integer field. A packed
// date is expected in its packed form already.
void StoreNumberByType(const FieldDescriptor& field, std::uint8_t* address, double value)
{
    switch (field.Type) {
    case rftDouble: WriteDouble(address, value); break;
    case rftReal6:
    case rftPhone: StoreReal6(address, value); break;
    case rftSmallInt:
    // Goes through 32 bits first, so that a word such as 40000 converts from double within range
    // before it is narrowed to its 16-bit pattern.
    case rftWord: WriteInt16(address, static_cast<std::int16_t>(static_cast<std::int32_t>(value))); break;
    case rftLongInt:
    case rftPackedDate: WriteInt32(address, static_cast<std::int32_t>(value)); break;
    default: address[0] = static_cast<std::uint8_t>(static_cast<std::int32_t>(value)); break;
    }
}

// Does for kind and entry what SymbolDescriptor does for a symbol: a missing entry raises an error
// naming the file.
const FieldDescriptor& EntryDescriptor(int kind, int entry)
{
    const FieldDescriptor* field = ReportFieldEntry(kind, entry);
    if (!field)
        throw EVxException("No field " + std::to_string(entry) + " in " + ReportFileName(kind));
    return *field;
}

}  // namespace

void SetSymbolNumber(const char* symbol, double value, int subscript)
{
    StoreNumberByType(SymbolDescriptor(symbol), SymbolField(symbol, subscript), value);
}

void SetFieldText(int kind, int entry, const std::string& text, int element)
{
    WriteAreaText(KindField(kind, entry, element), text, EntryDescriptor(kind, entry).Width);
}

void SetFieldNumber(int kind, int entry, double value, int element)
{
    StoreNumberByType(EntryDescriptor(kind, entry), KindField(kind, entry, element), value);
}

// Reads back what StoreNumberByType wrote, by the same field types. The cast for words restores
// values above 32767, while small integers keep their sign. Types not listed are read as one
// unsigned byte, so a character field gives its character code.
double SymbolNumber(const char* symbol, int subscript)
{
    const FieldDescriptor& field = SymbolDescriptor(symbol);
    const std::uint8_t* address = SymbolField(symbol, subscript);
    switch (field.Type) {
    case rftDouble: return ReadDouble(address);
    case rftReal6:
    case rftPhone: return static_cast<double>(Real6ToValue(address));
    case rftSmallInt: return ReadInt16(address);
    case rftWord: return static_cast<std::uint16_t>(ReadInt16(address));
    case rftLongInt:
    case rftPackedDate: return ReadInt32(address);
    default: return address[0];
    }
}
