// The "MAILXML" lines of a mailing (see MailingGroupLines.h).
#include "session/list/MailingGroupLines.h"

#include <algorithm>

namespace {

// A right-aligned field of `width` from `from` (0-based) into `value`: from
// its first non-blank up to the next blank, which may lie past the field.
// Gives the position after the field.
std::size_t ReadPaddedField(const std::string& line, std::size_t from, std::size_t width, std::string& value)
{
    value.clear();
    const std::size_t end = std::min(from + width, line.size());
    const std::size_t start = line.find_first_not_of(' ', std::min(from, line.size()));
    if (start == std::string::npos || start >= end) return end;
    const std::size_t stop = std::min(line.find(' ', start), line.size());
    value = line.substr(start, stop - start);
    return std::max(stop, end);
}

}  // namespace

TMailXMLIds ReadMailXMLLine(const std::string& line)
{
    TMailXMLIds ids;
    const std::size_t afterCustomer = ReadPaddedField(line, 8, kMailXMLIdWidth, ids.CustomerGroupID);
    ReadPaddedField(line, afterCustomer + 1, kMailXMLIdWidth, ids.MailingGroupID);
    return ids;
}

bool NamesMailingGroup(const std::string& line)
{
    if (line.rfind("MAILXML", 0) != 0) return false;
    const TMailXMLIds ids = ReadMailXMLLine(line);
    return !ids.MailingGroupID.empty() || !ids.CustomerGroupID.empty();
}

std::vector<std::string> RecordedOpenGroups(const std::string& reportData)
{
    // The statistics run to tens of megabytes: only the lines that begin
    // with "MAILXML" are copied.
    std::vector<std::string> groups;
    for (std::size_t start = 0; start < reportData.size();) {
        std::size_t end = reportData.find('\n', start);
        if (end == std::string::npos) end = reportData.size();
        if (reportData.compare(start, 7, "MAILXML") == 0) {
            std::string line = reportData.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (NamesMailingGroup(line)) {
                const TMailXMLIds ids = ReadMailXMLLine(line);
                groups.push_back(ids.MailingGroupID.empty() ? ids.CustomerGroupID : ids.MailingGroupID);
            }
        }
        start = end + 1;
    }
    return groups;
}
