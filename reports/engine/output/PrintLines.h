// PrintLines: composing a print line from its template and print fields,
// finishing it (trimming, comma-delimited wrapping, handing it to the line
// writer, line and page counting) and large block letters.
#pragma once

#include <string>

// Composes the print line whose number the subscript register holds.
void ComposePrintLine();
void FlushPrintLine();
void PrintLargeLetters();
// The formatter options of an edit mask for a field type.
unsigned EditMaskOptions(const std::string& mask, int type);
