// One entry of a postal exception table and the forms its table accepts,
// as the program database's lookup row of the table describes them.
#pragma once

#include <string>

struct TExceptionTableFlags {
    std::string datumName;  // what an entry is called ("ZIP Code", "Destination")
    bool zip3 = false;           // USES_ZIP3
    bool zip5 = false;           // USES_ZIP5
    bool zip5RouteType = false;  // USES_ZIP5_ROUTE_TYPE
    bool other = false;          // USES_OTHER: OTHER, FORGN, FIRM and the group break "*"
    bool prefix = false;         // USES_A_PREFIX: S, A, O or M before the ZIP digits
    bool mailEntry = false;      // USES_MAIL_ENTRY
};

inline constexpr const char* GroupBreakDatum = "*";
inline constexpr int DatumLength = 6;  // what TBL_POSTAL_EXCEPTION_DATA.DATUM holds

// The message that refuses an entry, empty when the table accepts it:
// "Invalid " + the table's entry name + " value.", or, for an entry of the
// accepted forms that is longer than an entry can hold, a message saying so.
std::string ExceptionDatumFault(const TExceptionTableFlags& flags, const std::string& text);
