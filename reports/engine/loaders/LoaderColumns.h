// LoaderColumns: the column rule the record loaders share. A column spec
// names a column, the dictionary entry it fills and the element of the
// entry's group; the field's type in the dictionary gives the conversion.
#pragma once

#include "reports/engine/loaders/ReportRow.h"

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

struct TColumnSpec {
    const char* Column;
    int Entry;
    int Element = 1;
};

// Clears the area of a kind.
void ClearArea(int kind);
// Converts the value to the form of entry `entry` of the kind and stores it.
void StoreColumnValue(int kind, const TColumnSpec& spec, const TVxFBValue& value);
// The column rule: null leaves the field as the clearing left it.
void LoadColumn(const TReportRow& row, int kind, const TColumnSpec& spec);
void LoadColumns(const TReportRow& row, int kind, std::span<const TColumnSpec> specs);
void LoadColumns(const TReportRow& row, int kind, std::initializer_list<TColumnSpec> specs);
// Seven day columns PREFIX_MON .. PREFIX_SUN into elements 1..7 of an entry.
void LoadDayColumns(const TReportRow& row, int kind, const std::string& prefix, int entry);
// The address of a field of a kind by entry and element.
std::uint8_t* KindField(int kind, int entry, int element = 1);
// The name of a file kind ("Address", "Cdra").
std::string ReportFileName(int kind);
// Ends the run: "<file> record: <column> <value> does not fit its field".
[[noreturn]] void ValueTooWide(int kind, const std::string& column, const std::string& value);
// Element n (from 1) of a memory area of equal elements, past what its
// dictionary entry offers when the area holds more (Rmf3 to 255, Rmf7 to 7).
std::uint8_t* MemoryElement(int kind, int element, std::size_t elementSize);

// Fields of a kind by entry and element, written by type as the symbol
// setters below write them.
void SetFieldText(int kind, int entry, const std::string& text, int element = 1);
void SetFieldNumber(int kind, int entry, double value, int element = 1);

// Symbol fields written by type: a text cut to its field's width; a number
// stored in the field's integer, flag or double form.
void SetSymbolText(const char* symbol, const std::string& text, int subscript = 1);
void SetSymbolNumber(const char* symbol, double value, int subscript = 1);
std::string SymbolText(const char* symbol, int subscript = 1);
double SymbolNumber(const char* symbol, int subscript = 1);
