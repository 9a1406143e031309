// Mailing record ordering and list summaries (see MailingRecords.h).
#include "edoc/submission/MailingRecords.h"

#include "edoc/session/EDocComparators.h"
#include "edoc/session/EDocText.h"
#include "foundation/text/VxStrUtil.h"

#include <algorithm>

namespace edoc {

namespace {

// Sorts "?" records, address labels and summary lines by fixed-column keys and condenses the
// sorted records into fixed-width list summaries. BuildListSummaries drives the work: it sorts
// into summary order, walks the lines once while gathering the options, statement and entry
// records, emits a line where the list number changes, then sorts into submission order. A key
// pair is a 1-based column and a width, and earlier pairs outrank later ones. The accessors at the
// end read back the columns ListSummaryLine lays out, so the layout and its readers must change
// together.
const TEDocSortKeys kSummaryKeys = {{3, 6}, {17, 6}, {40, 6}, {811, 6}, {475, 6}, {257, 6}};
const TEDocSortKeys kSummarySecondListKeys = {{10, 6}, {3, 6}, {17, 6}, {40, 6}, {811, 6}, {475, 6}, {257, 6}};
const TEDocSortKeys kEntryPointKeys = {{kEntryKeyColumn, kEntryKeyWidth}};

// Differs from kSummaryKeys in the third key alone: column 40 for long labels, column 966
// otherwise.
TEDocSortKeys SubmissionKeys(int labelKeyPosition)
{
    return {{3, 6}, {17, 6}, {LongLabels(labelKeyPosition) ? 40 : 966, 6}, {811, 6}, {475, 6}, {257, 6}};
}

// The appended seven-character position comes last, so labels equal in the other keys keep the
// order in which they were numbered.
TEDocSortKeys LabelKeys(int labelKeyPosition)
{
    return {{22, 3}, {69, 3}, {346, 6}, {LongLabels(labelKeyPosition) ? 415 : 15, 6}, {labelKeyPosition, 7}};
}

bool IsPieceRecord(const std::string& line) { return !line.empty() && line[0] == '?'; }

// Sorts the contiguous "?" block beginning at the first "?" record.
void SortPieceBlock(TEDocLines& lines, const TEDocSortKeys& keys)
{
    const auto first = std::find_if(lines.begin(), lines.end(), IsPieceRecord);
    TEDocLines records;
    std::copy_if(first, lines.end(), std::back_inserter(records), IsPieceRecord);
    SortByKeys(records, keys);
    // Writes back as many records as were collected, starting at the first one. This relies on the
    // block being contiguous: another kind of line between two "?" records would be overwritten.
    // Without a "?" record nothing is copied.
    std::copy(records.begin(), records.end(), first);
}

// The entry facility's name of an "E" record keyed `key`, when that record
// carries its own name ("N" in column 51); empty otherwise.
std::string EntryRecordName(const TEDocLines& lines, std::size_t firstEntry, const std::string& key)
{
    // The first record with the key decides, even when it carries no name of its own. The scan
    // ends at the first line that is not an entry line, so entry records have to stand together.
    for (std::size_t i = firstEntry; i < lines.size() && IsEntryLine(lines[i]); ++i)
        if (Cols(lines[i], 11, 5) == key)
            return ColChar(lines[i], 51) == 'N' ? ColsTrim(lines[i], 53, 30) : std::string();
    return {};
}

}  // namespace

int ComparePieceRecordsForSummary(const std::string& a, const std::string& b, bool secondListMatching)
{
    return CompareByKeys(a, b, secondListMatching ? kSummarySecondListKeys : kSummaryKeys);
}

int ComparePieceRecordsForSubmission(const std::string& a, const std::string& b, int labelKeyPosition)
{
    return CompareByKeys(a, b, SubmissionKeys(labelKeyPosition));
}

int CompareLabelLines(const std::string& a, const std::string& b, int labelKeyPosition)
{
    return CompareByKeys(a, b, LabelKeys(labelKeyPosition));
}

int CompareSummaryLinesByEntryPoint(const std::string& a, const std::string& b)
{
    return CompareByKeys(a, b, kEntryPointKeys);
}

void SortPieceRecordsForSummary(TEDocLines& lines, bool secondListMatching)
{
    SortPieceBlock(lines, secondListMatching ? kSummarySecondListKeys : kSummaryKeys);
}

void SortPieceRecordsForSubmission(TEDocLines& lines, int labelKeyPosition)
{
    SortPieceBlock(lines, SubmissionKeys(labelKeyPosition));
}

void SortLabelLines(TEDocLines& labels, int labelKeyPosition) { SortByKeys(labels, LabelKeys(labelKeyPosition)); }

void SortSummariesByEntryPoint(TEDocLines& summaries) { SortByKeys(summaries, kEntryPointKeys); }

std::string ListSummaryLine(const std::string& record, const std::string& options, const std::string& statement,
                            const TEDocLines& lines, std::size_t firstEntry)
{
    const bool periodical = ColChar(statement, 1) == '8';
    std::string facility = periodical ? Cols(statement, 96, 35) : Cols(statement, 51, 35);
    const std::string entryKey = Cols(record, 600, 5);
    // An entry key of zero, no entry records, or a matching record without its own name leaves the
    // facility from the statement record in place.
    if (ColInt(record, 600, 5) != 0 && firstEntry < lines.size())
        if (std::string named = EntryRecordName(lines, firstEntry, entryKey); !named.empty()) facility = named;
    const std::string list = Cols(record, 5, 4);
    // Each slice is no wider than its field, so the padded parts always add up:
    // 4+31+16+11+11+31+21+6+5+36+4 = 176, which is kSummaryWidth.
    std::string line = PadTo(list, 4) + " " + PadTo(Cols(options, 120, 30), 30);
    line += " " + PadTo(Cols(statement, 9, 15), 15);
    line += " " + PadTo(periodical ? Cols(statement, 25, 10) : std::string(), 10);
    line += " " + PadTo(periodical ? Cols(statement, 85, 10) : Cols(statement, 87, 10), 10);
    line += " " + PadTo(Cols(record, 1002, 25), 30);
    // Keeps columns 106-125 blank until SetSummaryMailingGroup fills them.
    line += " " + std::string(20, ' ');
    line += " " + PadTo(Cols(record, 704, 5), 5);
    line += " " + PadTo(Cols(record, 997, 4), 4);
    line += " " + PadTo(facility, 35);
    return line + PadTo(list, 4);
}

void BuildListSummaries(TEDocLines& lines, TEDocLines& summaries, bool secondListMatching, int labelKeyPosition)
{
    SortPieceRecordsForSummary(lines, secondListMatching);
    std::string options, statement, previousList;
    std::size_t firstEntry = lines.size();
    // Written as i + 1 < size because size() - 1 would wrap around on an empty text.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        const char kind = ColChar(line, 1);
        // The options, statement and entry records must stand before the "?" block, because a
        // summary is built from what has been gathered when its list is first met.
        if (kind == '0' && options.empty()) options = line;
        if ((kind == '8' || kind == '9') && statement.empty()) statement = line;
        if (IsEntryLine(line) && firstEntry == lines.size()) firstEntry = i;
        if (!IsPieceRecord(line)) continue;
        // Lists are told apart by their whole six-digit number.
        const std::string list = Cols(line, 3, 6);
        // Compares with the previous summarized list alone. When column 3 leads the sort, records
        // 000012, 000012, 000015 give two summaries.
        if (list == previousList || list == "999999") continue;
        summaries.push_back(ListSummaryLine(line, options, statement, lines, firstEntry));
        previousList = list;
    }
    SortPieceRecordsForSubmission(lines, labelKeyPosition);
}

int SummaryListNumber(const std::string& summary) { return ColInt(summary, 1, 4); }

std::string SummaryEntryKey(const std::string& summary) { return Cols(summary, kEntryKeyColumn, kEntryKeyWidth); }

namespace {
constexpr int kGroupColumn = 106, kGroupWidth = 20;
}  // namespace

void SetSummaryMailingGroup(std::string& summary, const std::string& mailingGroupID)
{
    summary = summary.substr(0, summary.find('\t'));
    // Takes five characters off at each call, 176 to 171 on a fresh summary, so a summary should
    // pass through here once.
    summary.resize(summary.size() >= 5 ? summary.size() - 5 : 0);
    const bool fits = mailingGroupID.size() <= static_cast<std::size_t>(kGroupWidth);
    SetCols(summary, kGroupColumn, RightJustify(fits ? mailingGroupID : std::string(), kGroupWidth));
    if (!fits) summary += "\t" + mailingGroupID;
}

std::string SummaryMailingGroup(const std::string& summary)
{
    const std::size_t tab = summary.find('\t');
    // The tab is looked for first, since the field is blank when the id was too long for it.
    return tab != std::string::npos ? summary.substr(tab + 1) : ColsTrim(summary, kGroupColumn, kGroupWidth);
}

}  // namespace edoc
