// ReportLookupTables: the list-wide record areas report programs read
// (General_infor, List-config, Configure, Messages, the two presort control
// files and the return-address lines Rmf93), rebuilt from the list's code
// tables and its configuration before every run.
#pragma once

#include <array>
#include <string>

struct TReportExecute;

// Clears the areas and fills them again; leaves ridsRates open on its first
// row and ends by assigning the inserts to routes. Raises "No list open"
// without a list, and the conversion error of a date key or a publisher
// phone that does not read as a number.
void LoadReportLookupTables(TReportExecute& exec);

// The list's file name (30 characters at most) without its extension, as the
// last load left it; the close of issue reads it.
const std::string& ReportListName();

// Postal exceptions of type 8: no record area holds them.
constexpr std::size_t kTypeEightExceptionCount = 150;
const std::array<std::string, kTypeEightExceptionCount>& TypeEightExceptions();

// Split of a message text into its lines: cut at every line feed, the
// character after it dropped with it; a last piece only when not empty.
std::array<std::string, 10> MessageTextLines(const std::string& text);
