// The order in which a mailing's records are sent and the summary line of
// each of its lists. Before a mailing goes to PostalOne!, its sort-table
// records ("?") are put into the order the eDoc is built in, its address
// labels are sorted, and one summary line is made per list: the summaries
// split the mailing into one mailing group per entry point, carry the
// mailing group ids afterwards and feed the Job ID and contingency reports.
//
// Sort keys are text slices compared byte-wise; a slice past the end of a
// line is shorter or empty.
#pragma once

#include "edoc/session/TpdgMXEP.h"

#include <string>

namespace edoc {

// Width of a list summary line; its columns (1-based):
//   1-4 list number, 5 group mark ("*"), 6-35 mailing title, 37-51
//   publication number or permit, 53-62 publication date, 64-73 mailing
//   date, 75-104 Job ID, 106-125 mailing group id, 127-136 entry-point key
//   (127-131 entry ZIP, 133-136 entry code), 138-172 entry facility name,
//   173-176 the list number again.
inline constexpr std::size_t kSummaryWidth = 176;
inline constexpr int kEntryKeyColumn = 127, kEntryKeyWidth = 10;

// Long address labels (415 characters or more) carry their keys elsewhere.
inline bool LongLabels(int labelKeyPosition) { return labelKeyPosition > 415; }

int ComparePieceRecordsForSummary(const std::string& a, const std::string& b, bool secondListMatching);
int ComparePieceRecordsForSubmission(const std::string& a, const std::string& b, int labelKeyPosition);
// Address labels with their seven-character position appended at `labelKeyPosition`.
int CompareLabelLines(const std::string& a, const std::string& b, int labelKeyPosition);
int CompareSummaryLinesByEntryPoint(const std::string& a, const std::string& b);

// The "?" records of a statistics text form one block; these sort that
// block in place and leave every other line where it is.
void SortPieceRecordsForSummary(TEDocLines& lines, bool secondListMatching);
void SortPieceRecordsForSubmission(TEDocLines& lines, int labelKeyPosition);
void SortLabelLines(TEDocLines& labels, int labelKeyPosition);
void SortSummariesByEntryPoint(TEDocLines& summaries);

// The summary line of one list from its first "?" record, the mailing's
// options record ("0"), statement record ("8" or "9") and, for the entry
// facility's name, the "E" records from the first one on (empty: none).
std::string ListSummaryLine(const std::string& record, const std::string& options, const std::string& statement,
                            const TEDocLines& lines, std::size_t firstEntry);

// Sorts the records into summary order, appends one summary per list to
// `summaries` (lists "999999" have none), then sorts the records into
// submission order. The last line (the end line) is not read.
void BuildListSummaries(TEDocLines& lines, TEDocLines& summaries, bool secondListMatching, int labelKeyPosition);

// The list number of a summary line (columns 1-4) and its entry-point key.
int SummaryListNumber(const std::string& summary);
std::string SummaryEntryKey(const std::string& summary);

// The mailing group id of a sent list's summary (its last five characters
// gone): right-aligned in columns 106-125; an id longer than that field
// follows the line's end after a tab instead, so it never runs into the
// entry-point key.
void SetSummaryMailingGroup(std::string& summary, const std::string& mailingGroupID);
std::string SummaryMailingGroup(const std::string& summary);

}  // namespace edoc
