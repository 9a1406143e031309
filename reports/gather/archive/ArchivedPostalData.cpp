/*
 * Prepares the postal reports and changes that rest on texts kept in TBL_POSTAL_REP_ARCHIVE. Such
 * a text is handled as lines whose fields stand at fixed columns. Gatherers fill lines for the
 * engine's form data, turn them into rows of TBL_SORT that a select in ibq_RFile1 reads back, or
 * change them and write them to the same archive row. Those that change a text work on the
 * engine's CurrentArchiveRowID, which has to be set before. The marking and key building are done
 * by functions that take lines and touch no database.
 */
#include "reports/gather/archive/ArchivedPostalData.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/run/TextReportRun.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/archive/ArchiveRows.h"
#include "reports/gather/keys/SortKeys.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherSettings.h"
#include "reports/gather/run/GatherState.h"
#include "reports/gather/statements/StatementInfoLines.h"
#include "session/list/TPdmList.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// Columns count from 1 and both ends are included: columns 2 to 4 of "ABCDE" are "BCD". A line
// that ends early gives what it has, or an empty text when it ends before the first column.
std::string Col(const std::string& line, std::size_t from, std::size_t to)
{
    return from - 1 < line.size() ? line.substr(from - 1, to - from + 1) : std::string();
}
bool IsSortLine(const std::string& line) { return !line.empty() && line[0] == '?'; }

TReportExecute& Engine() { return *GatherRun.Engine; }

// The open list's file name without its extension, at most 30 characters.
std::string RunListName()
{
    return std::filesystem::path(Engine().ListFileName).stem().string().substr(0, 30);
}

// The 3553 date of a line: ten characters from two before its first "/",
// made whole (a leading blank or one-digit day gets its "0").
TDateTime LineDate(const std::string& line)
{
    // The date needs two characters before its first slash, otherwise the answer is 0, which
    // FillPs3553Marker takes as no date.
    const std::size_t slash = line.find('/');
    if (slash == std::string::npos || slash < 2)
        return 0;
    std::string date = line.substr(slash - 2, 10);
    date.resize(10, ' ');
    if (!std::isdigit(static_cast<unsigned char>(date[0])))
        date[0] = '0';
    // A slash here means a one-digit day. " 1/5/2024" has become "01/5/2024 " by now, and the
    // inserted "0" makes it "01/05/2024"; the cut to ten characters drops the padding blank.
    if (date[4] == '/')
        date = (date.substr(0, 3) + "0" + date.substr(3)).substr(0, 10);
    if (!std::isdigit(static_cast<unsigned char>(date[3])))
        date[3] = '0';
    return StrToDateLenient(date);
}

// Each count field is six columns wide, so FourCounts adds columns 164-169, 171-176, 209-214 and
// 216-221.
int Count(const std::string& line, std::size_t from) { return StrToIntSafe(Trim(Col(line, from, from + 5))); }
int FourCounts(const std::string& line)
{
    return Count(line, 164) + Count(line, 171) + Count(line, 209) + Count(line, 216);
}
// The ZIP and carrier route columns as one key. GatherSamplingRoutes builds the same form from the
// route rows, five characters, a bar and four, and the two must stay alike for its lookup to
// match.
std::string RouteOf(const std::string& line) { return Col(line, 144, 148) + "|" + Col(line, 150, 153); }

// Right-aligned in six places, 42 becoming four blanks and "42", so the parts of a sort key keep
// their columns. A number of more than six digits would widen the key.
std::string Six(int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%6u", static_cast<unsigned>(value));
    return text;
}

// Runs the select once only to see whether it has rows and closes it again, leaving the text set
// in ibq_RFile1. The result is changed only when there are none.
void OpenReportQuery(std::uint8_t& result, const TVxLines& select)
{
    TVxFBQuery& records = SetSelectText("ibq_RFile1", select);
    records.ExecQuery();
    const bool empty = records.Eof();
    records.Close();
    if (empty) {
        GatherInformation("This report has NO records to print. ", true);
        result = kGatherNothing;
    }
}

// The Postage Info lines of the report date's close ('ZX' or 'ZY').
TVxLines CloseStatistics(const std::string& alphaReportID)
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    // Several rows may share a close date; the highest id comes first and is the one read. No row,
    // or a null text, gives no lines.
    q.SetSQL("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = :REPORT_ID and CLOSE_DATE = "
             ":CLOSE_DATE order by POSTAL_REP_ARCHIVE_ID desc");
    q.ParamByName("REPORT_ID").SetAsString(alphaReportID);
    q.ParamByName("CLOSE_DATE").SetAsDateTime(RunCloseDate());
    q.ExecQuery();
    TVxLines lines = q.Eof() || q.Fields(0).IsNull() ? TVxLines() : LinesOfText(q.Fields(0).AsString());
    q.Close();
    return lines;
}

struct TSamplingSource {
    const char* Table;      // the route rows
    const char* Select;     // their select text
    // The key of the route row. It is stored in TBL_SORT as AGENT_REC_ID, and ReportQuery joins on
    // it.
    const char* IdColumn;
    // Compared by its first five characters with the ZIP columns of a sort line.
    const char* ZipColumn;
    TVxLines ReportQuery;   // the sort rows joined to the route rows
};

// The sampled routes of a close as TBL_SORT rows: with answer 2 empty one
// row per route row (its first sequence number), else one per bundle of
// each sampled route.
void GatherSamplingRoutes(std::uint8_t& result, const TSamplingSource& source, const std::string& alphaReportID)
{
    // With answer 1 empty the route rows are the report themselves, and neither TBL_SORT nor the
    // close's statistics are used.
    if (ReportAnswer(1).empty()) {
        OpenReportQuery(result, {source.Select});
        return;
    }
    TPdmList& list = GatherList();
    TVxFBQuery routes(list.dbcList, list.ibtList);
    routes.SetSQL(source.Select);
    routes.ExecQuery();
    if (!routes.Eof()) {
        const TVxLines lines = CloseStatistics(alphaReportID);
        TSortKeyWriter::EmptySortTable();
        TVxFBQuery insert(list.dbcList, list.ibtList);
        insert.SetSQL("insert into TBL_SORT (AGENT_REC_ID, SORT_KEY) values (:ID, :SORT_KEY)");
        const auto write = [&](std::int64_t id, const std::string& key) {
            insert.ParamByName("ID").SetAsInt64(id);
            insert.ParamByName("SORT_KEY").SetAsString(key);
            insert.ExecQuery();
            insert.Close();
        };
        if (ReportAnswer(2).empty()) {
            // Every route row, each matched to the first sort line of its route.
            std::map<std::string, std::string> firstOfRoute;
            for (const std::string& line : lines)
                if (IsSortLine(line))
                    firstOfRoute.emplace(RouteOf(line), Col(line, 677, 685));
            for (; !routes.Eof(); routes.Next()) {
                const std::string route = Columns(routes.FieldByName(source.ZipColumn).AsString(), 1, 5) + "|" +
                                          Columns(routes.FieldByName("CARRT").AsString(), 1, 4);
                const auto found = firstOfRoute.find(route);
                // A route row without a sort line gets no TBL_SORT row, and the join then leaves
                // it out of the report.
                if (found != firstOfRoute.end())
                    write(routes.FieldByName(source.IdColumn).AsInt64(), found->second);
            }
        } else {
            // All bundle keys carry the id of the first route row. The key text holds the printed
            // details, and the shared id only lets the join find a partner for each key.
            const std::int64_t id = routes.FieldByName(source.IdColumn).AsInt64();
            for (const std::string& key : SamplingDetailKeys(lines))
                write(id, key);
        }
    }
    routes.Close();
    OpenReportQuery(result, source.ReportQuery);
}

void MarkRotations(const std::string& prefix)
{
    // The row is read, marked and written back under the same id, then committed at once. With
    // answer 6 empty the write still takes place, because it removes the marks of an earlier run.
    TVxLines lines = ReadArchiveLines(Engine().CurrentArchiveRowID);
    MarkBundleRotations(lines, ConfigInt(prefix + "SmallestBundleSize"),
                        ConfigInt(prefix + "NumberOfRotations"), !ReportAnswer(6).empty());
    WriteArchiveLines(Engine().CurrentArchiveRowID, lines);
    GatherList().ibtList.CommitRetaining();
}

}  // namespace

std::string FillPs3553Marker(const std::string& line, const std::string& listName, const std::string& answer)
{
    // Only the first "*" of a line is looked at, so one marker per line is filled.
    const std::size_t p = line.find('*');
    if (p == std::string::npos)
        return line;
    std::string text = line;
    // Writes over as many characters as the value has, so the columns behind it stay in place.
    // "Name: *2      X" with the list name "ABC" becomes "Name: ABC     X", the X still in column
    // 15.
    const auto overwrite = [&](const std::string& value) {
        const std::string rest = p + value.size() < text.size() ? text.substr(p + value.size(), 255) : std::string();
        text = text.substr(0, p) + value + rest;
    };
    if (text.compare(p, 2, "*2") == 0)
        overwrite(listName);
    if (text.compare(p, 2, "*6") == 0)
        overwrite(answer);
    const std::pair<const char*, int> dates[] = {{"*11", 180}, {"*12", 365}, {"*13", 90}};
    for (const auto& [marker, days] : dates) {
        if (text.compare(p, 3, marker) != 0)
            continue;
        const TDateTime date = LineDate(text);
        if (date == 0)
            continue;
        // Unlike the other markers, the date replaces just the three marker characters and the
        // rest of the line follows it. With 01/05/2024 as the line's first date, "*13" adds 90
        // days and gives April 4, 2024. A line without a readable date keeps its marker.
        text = text.substr(0, p) + DateToStrUS(date + days) + text.substr(p + 3, 255);
    }
    return text;
}

void GatherPs3553Text(std::uint8_t&)
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    // Takes the newest text of this type over all close dates, not that of the run's own date.
    q.SetSQL("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where REPORT_TYPE = 'USPS3553' order by CLOSE_DATE desc, "
             "POSTAL_REP_ARCHIVE_ID desc");
    q.ExecQuery();
    const TVxLines lines = q.Eof() || q.Fields(0).IsNull() ? TVxLines() : LinesOfText(q.Fields(0).AsString());
    q.Close();
    TVxLines filled;
    const std::string name = RunListName();
    const std::string answer = ReportAnswer(1);
    for (const std::string& line : lines)
        filled.push_back(FillPs3553Marker(line, name, answer));
    Engine().FormDataLines = std::move(filled);
}

void GatherMailingJobInfo(std::uint8_t& result)
{
    TSortKeyWriter::EmptySortTable();
    // The mailing of the run's close date: its Periodicals statistics,
    // else its Marketing Mail statistics. A run started without a date
    // (the report list, not the mailings page) shows the newest mailing.
    TDateTime close = RunCloseDate();
    if (!RunHasCloseDate()) {
        const TDateTime newest = NewestArchiveCloseDate("ZX", "ZY");
        if (newest != 0)
            close = newest;
    }
    // The Periodicals row wins when both exist. Which one was found also decides the columns of
    // the mailing date further down. With neither, the headings are still written, with blank
    // values.
    TArchiveRow row = FindArchiveRowByReportID(close, "ZX");
    bool periodical = row.Id != 0;
    if (!periodical)
        row = FindArchiveRowByReportID(close, "ZY");
    const TVxLines lines = row.Id != 0 ? ReadArchiveLines(row.Id) : TVxLines();
    const std::string line2 = lines.size() > 1 ? lines[1] : "", line3 = lines.size() > 2 ? lines[2] : "";
    const std::string last = lines.empty() ? "" : lines.back();
    std::string jobId = "This mailing has not been sent to the USPS via Edoc.", groupId;
    // More than 48 characters means the line reaches column 49, so both id fields are there in
    // full.
    if (last.rfind("XMLMAIL", 0) == 0 && last.size() > 48) {
        jobId = Trim(Col(last, 9, 28));
        groupId = Trim(Col(last, 30, 49));
    }
    // Each entry becomes one printed row, and the " " entries are the blank rows between them.
    TVxLines keys {"List Name: " + Trim(Col(line2, 120, 149)), " "};
    // The dates stand where the close's statement information line puts
    // them: a Periodicals issue date in 25-34, the mailing date in 85-94.
    if (periodical)
        keys.insert(keys.end(), {"Close Issue Date: " + Col(line3, 25, 34), " "});
    keys.insert(keys.end(), {"Mailing Date: " + (periodical ? Col(line3, 85, 94) : Col(line3, 87, 96)), " "});
    // Without a group id the job text stands alone and unlabelled; for a text with no XMLMAIL line
    // that is the sentence set above.
    if (!groupId.empty())
        keys.insert(keys.end(), {"Job ID: " + jobId, " ", "Mailer Group ID: " + groupId});
    else
        keys.push_back(jobId);
    TPdmList& list = GatherList();
    TVxFBQuery insert(list.dbcList, list.ibtList);
    insert.SetSQL("insert into TBL_SORT (SORT_KEY) values (:SORT_KEY)");
    for (const std::string& key : keys) {
        insert.ParamByName("SORT_KEY").SetAsString(key);
        insert.ExecQuery();
        insert.Close();
    }
    TVxFBQuery& records = SetSelectText("ibq_RFile1", {"Select *  From Tbl_Sort Order by SORT_ID "});
    if (result != kGatherCancelled && result != kGatherNothing)
        OpenAndCheckRecords(result, records);
}

void SetContingencyReason(TVxLines& lines, const std::string& outage, const std::string& mailerError,
                          const std::string& delay, const std::string& comment)
{
    const auto replace = [](std::string& line, const std::string& element, const std::string& content) {
        const std::size_t at = line.find(element);
        // The extra 1 steps over the ">" of the opening tag. In "<mln05e>Old</mln05e>" the name is
        // found at 1, the content starts at 8 and its end is found at 11, so "Old" is replaced.
        // Should the name be missing, this sum wraps around, which does no harm because the test
        // below returns before it is used for a change.
        const std::size_t start = at + element.size() + 1;
        const std::size_t end = line.find("</" + element, start);
        // Opening and closing tag must be on one line; otherwise the line stays as it was.
        if (at == std::string::npos || end == std::string::npos)
            return;
        line.replace(start, end - start, content);
    };
    for (std::string& line : lines) {
        // The reasons are applied in turn, so with several answers given the last one stands:
        // delay over mailer error over outage. With none given the old reason is kept, while an
        // empty comment does clear the old comment.
        if (line.find("mln05e") != std::string::npos) {
            if (!outage.empty())
                replace(line, "mln05e", "PostalOne! Outage");
            if (!mailerError.empty())
                replace(line, "mln05e", "Mailer Error");
            if (!delay.empty())
                replace(line, "mln05e", "Delay");
        }
        // The comment is the user's own text inside XML sent to the USPS.
        if (line.find("mln05c") != std::string::npos)
            replace(line, "mln05c", EscapeXmlText(comment));
    }
}

void MarkContingencyReasons(std::uint8_t& result)
{
    const int row = Engine().CurrentArchiveRowID;
    TVxLines lines = ReadArchiveLines(row);
    SetContingencyReason(lines, ReportAnswer(1), ReportAnswer(2), ReportAnswer(3), ReportAnswer(4));
    // Written in the list's transaction and left uncommitted: the print
    // that follows commits it with the rest of the run.
    WriteArchiveLines(row, lines);
    result = kGatherContinue;
}

TVxLines SamplingDetailKeys(const TVxLines& lines)
{
    TVxLines keys;
    // Sort lines begin at the first "?" line and end at "LASTZ". With no "?" line the index equals
    // the line count, and the result is empty.
    std::size_t i = static_cast<std::size_t>(std::find_if(lines.begin(), lines.end(), IsSortLine) - lines.begin());
    while (i < lines.size() && lines[i].rfind("LASTZ", 0) != 0) {
        // The flag is read on the line that opens a route; the lines that follow with the same
        // route are then taken without asking it again.
        if (Col(lines[i], 672, 672) != "T") {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < lines.size() && lines[end].rfind("LASTZ", 0) != 0 && RouteOf(lines[end]) == RouteOf(lines[i]))
            ++end;
        int routeCount = 0, bundles = 0;
        std::string lastBundle;
        // The first pass collects the route's totals and last bundle, because each key of the
        // route repeats them. Three lines with counts 10, 5 and 7, the first two in one bundle,
        // give a route count of 22 and 2 bundles; the second pass then writes bundle counts 15 and
        // 7, numbered 1 and 2.
        for (std::size_t j = i; j < end; ++j) {
            routeCount += FourCounts(lines[j]);
            if (j == i || Col(lines[j], 966, 971) != Col(lines[j - 1], 966, 971))
                ++bundles;
            lastBundle = Col(lines[j], 966, 971);
        }
        int number = 0;
        for (std::size_t b = i; b < end;) {
            std::size_t next = b;
            int bundleCount = 0;
            // Bundles are told apart by a change between neighbouring lines, the same test as in
            // the first pass, so the last number written equals the bundle total.
            while (next < end && Col(lines[next], 966, 971) == Col(lines[b], 966, 971))
                bundleCount += FourCounts(lines[next++]);
            const std::string& first = lines[b];
            keys.push_back(Col(first, 677, 685) + " * " + Col(first, 568, 573) + " * " + Col(first, 966, 971) + " * " +
                           Six(bundleCount) + " * " + Six(routeCount) + " * " + Columns(lastBundle, 1, 6) + " * " +
                           Six(++number) + " * " + Six(bundles) + " * " +
                           Columns("L " + Trim(Col(first, 3, 8)), 1, 6) + " * " + Col(first, 144, 148) + " * " +
                           Col(first, 150, 153));
            b = next;
        }
        i = end;
    }
    return keys;
}

void GatherSmartSamplingRoutes(std::uint8_t& result)
{
    const std::string id = CurrentAlphaReportID();
    const bool kind1 = id == "1I" || id == "2P", kind2 = id == "1J" || id == "2Q";
    // Only the sorted form needs a close's statistics, and only these four ids say which close
    // that is. With answer 1 empty any report id goes on to the plain route list.
    if (!kind1 && !kind2 && !ReportAnswer(1).empty()) {
        GatherInformation("This report is not a sampling report of a close; it cannot be printed.");
        result = kGatherNothing;
        return;
    }
    GatherSamplingRoutes(result,
                         {"TBL_SMART_SAMPLING", "Select * From TBL_SMART_SAMPLING ", "SMART_SAMPLING_ID", "ZIP_5",
                          {"Select * From Tbl_Sort", "join TBL_SMART_SAMPLING", "on Tbl_sort.Agent_rec_id =",
                           "TBL_SMART_SAMPLING.SMART_SAMPLING_ID", "Order by SORT_KEY "}},
                         kind2 ? "ZY" : "ZX");
}

void GatherSaturationBundleRoutes(std::uint8_t& result)
{
    // The order by ZIP and route is the printed order only when answer 1 is empty; otherwise
    // ReportQuery orders by SORT_KEY.
    GatherSamplingRoutes(result,
                         {"TBL_SAT_SAMP_BUNDLE",
                          "Select * From Tbl_SAT_SAMP_BUNDLE Where (BUNDLE_FLAG = 'T') And (ZIP_5DIGIT is not Null) "
                          "And (CARRT is not Null) Order by ZIP_5DIGIT, CARRT ",
                          "SAT_SAMP_BUNDLE_ID", "ZIP_5DIGIT",
                          {"Select * From Tbl_Sort join Tbl_SAT_SAMP_BUNDLE on Tbl_sort.Agent_rec_id = "
                           "Tbl_sat_Samp_Bundle.SAT_SAMP_BUNDLE_ID Order by SORT_KEY "}},
                         "ZY");
}

void GatherBundleRoutes(std::uint8_t& result)
{
    (GatherRun.State->NewspaperSort ? GatherSmartSamplingRoutes : GatherSaturationBundleRoutes)(result);
}

void MarkBundleRotations(TVxLines& lines, int smallestBundleSize, int numberOfRotations, bool markOn)
{
    // Column 7 is cleared in the whole text before anything is marked, so repeating a run does not
    // pile up marks, and switching the marks off removes them.
    for (std::string& line : lines)
        if (line.size() >= 7)
            line[6] = ' ';
    if (!markOn || lines.empty())
        return;
    const auto mark = [&](std::size_t index) {
        if (lines[index].size() >= 7)
            lines[index][6] = 'R';
    };
    std::size_t start = 0;
    while (start < lines.size()) {
        // A group is a run of neighbouring lines with the same columns 15-20; the same value
        // further down starts a group of its own.
        std::size_t end = start + 1;
        while (end < lines.size() && Col(lines[end], 15, 20) == Col(lines[start], 15, 20))
            ++end;
        // The text's last line counts with the group before it.
        if (end == lines.size() - 1)
            end = lines.size();
        const int n = static_cast<int>(end - start);
        const int rotations = std::max(numberOfRotations, 0);
        // A group of 12 lines with 2 rotations has steps of 4 and is marked on its 4th and 8th
        // lines. With 0 rotations the step is the whole group and its last line is marked. A group
        // with fewer lines than rotations + 1 has step 0 and is passed over, since the index below
        // would otherwise fall before the group.
        const int d = n / (rotations + 1);
        if (n >= smallestBundleSize && d >= 1)
            for (int k = 1; k <= std::clamp(rotations, 1, 4); ++k)
                mark(start + static_cast<std::size_t>(k * d) - 1);
        start = end;
    }
}

// The two kinds of mail differ only in the settings that give the smallest group and the number of
// rotations.
void MarkPeriodicalBundleRotations(std::uint8_t&) { MarkRotations("List.PostalSort.Periodical.Rotate."); }
void MarkMarketingBundleRotations(std::uint8_t&) { MarkRotations("List.PostalSort.Standard.Rotate."); }
