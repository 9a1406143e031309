// Named parameters of statement texts: ":NAME" (and ":OLD_NAME") become the
// engine's positional markers, outside quoted texts, quoted identifiers and
// comments. Names compare without regard to case.
#pragma once

#include <string>
#include <vector>

struct TVxFBParsedSql {
    std::string Sql;                  // the text with every :NAME replaced by ?
    std::vector<std::string> Names;   // one upper-case name per marker, in order
};

TVxFBParsedSql VxFBParseNamedParams(const std::string& sql);

// A name's byte in upper case: ASCII letters only, whatever the locale
// (cheaper than toupper, which looks the locale up for every byte).
inline char VxFBAsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper-case copy, for comparing names.
std::string VxFBUpper(std::string text);
// Whether two column or parameter names are equal ignoring ASCII case;
// builds no string (field lookups by name run once per column and row).
bool VxFBSameName(const std::string& a, const std::string& b);
