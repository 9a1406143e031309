// ReportProgram: the prepared report program. Preparation turns the literal
// texts of the loaded image into table indices, finds the templates and
// print fields, marks the files and derived fields the program uses and
// compacts the command tokens; the interpreter then reads tokens by their
// 1-based position. FieldAddress resolves a field of the selected area.
//
// The fixed limits (255 literals or label names, 500 nested blocks, a
// subscript outside its group, a print line outside 1..150, text past
// position 255) end the run with EReportRunLimit naming report and limit.
#pragma once

#include "base/VxException.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/engine/symbols/ReportSymbols.h"

#include <cstdint>
#include <string>

class EReportRunLimit : public EVxException {
public:
    using EVxException::EVxException;
};

// Raises EReportRunLimit: "Report <ID>: <what>".
[[noreturn]] void ReportRunLimit(const std::string& what);

constexpr TSymbolCode kCodeEndReport = SymbolCode(kKindSection, 7);
constexpr int kKindLabel = 73;
constexpr int kKindRelationOp = kKindRelation;

void PrepareReportProgram(TReportExecute& exec, bool extraFields);

// Index of the text (without its first and last character) in its table,
// added when new.
int RegisterStringLiteral(const std::string& literal);
int RegisterLabelName(const std::string& label);
// The text of string literal i (1-based), or of any memory text cell.
std::string StringLiteral(int index);

// The token at a 1-based position of the command section.
TSymbolCode TokenAt(int position);
// The token at the current position.
TSymbolCode CurrentToken();

// Selects the area and dictionary of a kind; false (and the previous
// selection kept) when the kind has none.
bool SelectReportArea(int kind);
// The address of field n of the selected area with subscript s (0 counts
// as 1); sets the enclosing group's current subscript.
std::uint8_t* FieldAddress(int number, int subscript);
// Sets the current element (0 counts as 1) of array group `group` of the
// selected dictionary; an element outside the group stops the run.
void SelectGroupElement(int group, int element);
// The descriptor of field n of the selected dictionary (null when none).
FieldDescriptor* SelectedField(int number);

// The address of a memory field by kind and entry, element `subscript`.
std::uint8_t* MemoryFieldAddress(int kind, int number, int subscript = 1);
// The address of a record field by its kind and column name; an Address
// (kind 7) field.
int FieldNumberByColumn(int kind, const char* column);
std::uint8_t* FieldByColumn(int kind, const char* column);
std::uint8_t* AddressField(const char* column);

// ---- values in areas ----
// A short text at the address (length byte, characters).
std::string ReadAreaText(const std::uint8_t* address);
// A text field as wide as its descriptor says: a field sharing the place of
// a longer one (the 5-digit ZIP on the ZIP) reads only its own characters.
// A width of 0 reads the whole text.
std::string ReadFieldText(const std::uint8_t* address, int width);
// Stores a text cut to the field's capacity.
void WriteAreaText(std::uint8_t* address, const std::string& text, int capacity);
std::int16_t ReadInt16(const std::uint8_t* address);
void WriteInt16(std::uint8_t* address, std::int16_t value);
std::int32_t ReadInt32(const std::uint8_t* address);
void WriteInt32(std::uint8_t* address, std::int32_t value);
double ReadDouble(const std::uint8_t* address);
void WriteDouble(std::uint8_t* address, double value);

// Control block fields (memory kind 80) by entry number.
std::uint8_t* ControlField(int entry);

// The AlphaReportID of the current catalog entry ("" when none).
std::string RunReportID();
// Answer n of the loaded image as text (without its length byte).
std::string AnswerText(int n);
// Whether answer n is given: its slot's first byte is set (a YesNo Yes
// or a text that is not empty).
bool AnswerGiven(int n);
