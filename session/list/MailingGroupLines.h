// The "MAILXML" lines a mailing's archived statistics (REPORT_DATA of its
// ZX or ZY row) keep of the groups its sends opened at PostalOne!: one per
// group, "MAILXML", the customer group id and the mailing group id, each
// right-aligned in a field of kMailXMLIdWidth, then the group's statements.
// A line that names a group (by its mailing group id, or by its customer
// group id alone while the open's answer never came) is a group still open
// at PostalOne! unless the mailing was withdrawn; a withdrawn mailing keeps
// one empty "MAILXML " line. The eDoc writes and reads them; the roads that
// delete archived rows read them (TArchiveRowsDeletion).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr std::size_t kMailXMLIdWidth = 20;

// The two ids of a "MAILXML" line, read field by field: a padded field
// grows with a longer id, so its columns cannot be trusted.
struct TMailXMLIds {
    std::string CustomerGroupID, MailingGroupID;
};
TMailXMLIds ReadMailXMLLine(const std::string& line);

// A "MAILXML" line that names a mailing group.
bool NamesMailingGroup(const std::string& line);

// The groups the lines of an archived text (line breaks "\r\n" or "\n")
// record open at PostalOne!, in their order: each by its mailing group id,
// or by its customer group id while the open was never answered.
std::vector<std::string> RecordedOpenGroups(const std::string& reportData);
