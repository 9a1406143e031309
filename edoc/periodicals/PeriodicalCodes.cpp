// The Periodicals level code tables (see PeriodicalCodes.h).
#include "edoc/periodicals/PeriodicalCodes.h"

namespace edoc {

// Uses find, since operator[] would insert missing codes and does not compile on a const map.
std::string Lookup(const TCodeTable& table, const std::string& code)
{
    const auto found = table.find(code);
    return found == table.end() ? std::string() : found->second;
}

const TCodeTable kBundleContainerLevels = {{"MA", "M"}, {"AD", "A"}, {"3D", "3"}, {"5D", "5"}, {"FS", "E"}, {"FC", "F"}};
const TCodeTable kContainerLevels = {{"MA", "M"}, {"AD", "A"}, {"3D", "3"}, {"5D", "5"},
                                     {"CR", "C"}, {"FS", "E"}, {"FC", "F"}};
// FS stays "FS" here but is "E" as a container level, so the tables are not interchangeable.
const TCodeTable kBundleLevels = {{"MA", "M"}, {"AD", "A"}, {"3D", "3"}, {"5D", "5"},
                                  {"CR", "C"}, {"FR", "F"}, {"FS", "FS"}};
// The statements keep their own entry table, where FS gives "FS" instead of "P".
const TCodeTable kEntryLevels = {{"OB", "K"}, {"OA", "J"}, {"OS", "C"}, {"PE", "O"}, {"DB", "B"},
                                 {"DA", "R"}, {"DS", "S"}, {"DU", "D"}, {"FS", "P"}};

}  // namespace edoc
