/*
 * Adds up audit counts group by group. The rows are loaded in order, each gives a candidate group,
 * and a group's key is written when a row with another Group text arrives or the rows end. The
 * select's Order by must keep equal groups adjacent, or one group would be written in several
 * pieces. The work table is emptied before the first key goes in, and ibq_RFile1 is set on it
 * after the last. Numbers are zero padded and descriptions have a fixed width, because the keys
 * are sorted as text and AbcFormB cuts them by position.
 */
#include "reports/gather/audit/AuditStatistics.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/gather/keys/SortKeys.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"
#include "session/seams/VxStatusProgress.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// One statistics row as the walk needs it.
struct TAuditRow {
    TDateTime CloseDate = 0;
    int Zone = 0, Category = 0, Day = 0;
    std::int64_t Count = 0;
};

// A group being summed: its key without the count, and the count.
struct TAuditGroup {
    std::string Group;  // the part of the key that tells groups apart
    // The text around the count is kept apart from it, so the count can grow until KeyOf puts it
    // between Head and Tail.
    std::string Head, Tail;
    std::int64_t Count = 0;
    // False until the first row is taken, which keeps the empty starting group from being written.
    bool Started = false;
};

// Zone and category descriptions, 20 characters, looked up once a run.
class TDescriptions {
public:
    std::string Zone(int id) { return Find(zones_, "Select * From Tbl_Zone Where (Zone_ID = :ID)", id); }
    std::string Category(int id)
    {
        return Find(categories_, "Select * From Tbl_CATEGORY Where (CATEGORY_ID = :ID)", id);
    }

private:
    std::string Find(std::map<int, std::string>& known, const char* sql, int id)
    {
        // An id seen before is answered from the map, even if its row was missing or its
        // description null; those are remembered as 20 blanks.
        if (auto it = known.find(id); it != known.end())
            return it->second;
        // jgQ1 belongs to the list and not to this class, so it is closed before its text changes
        // and again after the read.
        TVxFBQuery& query = GatherList().Query("jgQ1");
        query.Close();
        query.SetSQL(sql);
        query.ParamByName("ID").SetAsInteger(id);
        query.ExecQuery();
        std::string text;
        if (!query.Eof() && !query.FieldByName("Description").IsNull())
            text = query.FieldByName("Description").AsString();
        query.Close();
        return known[id] = Fit(text, 20);
    }
    static std::string Fit(std::string text, std::size_t width)
    {
        // Longer text is cut and shorter text padded, so whatever follows a description in a key
        // keeps its position.
        text.resize(width, ' ');
        return text;
    }
    std::map<int, std::string> zones_, categories_;
};

std::string Digits(std::int64_t value, int width)
{
    char text[32];
    // The width is a minimum: 42 at width 7 gives 0000042, but a value with more digits is not cut
    // and moves the rest of the key to the right.
    std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
    return text;
}

std::string SlashedYmd(TDateTime date)
{
    const std::string us = DateToStrUS(date);  // mm/dd/yyyy
    // 01/05/2024 becomes 2024/01/05, whose text order is also its date order.
    return us.substr(6, 4) + "/" + us.substr(0, 2) + "/" + us.substr(3, 2);
}

std::vector<TAuditRow> ReadAuditRows(TVxFBQuery& query)
{
    std::vector<TAuditRow> rows;
    // The whole result is copied before grouping starts, so the number of rows is known for the
    // progress display.
    for (query.ExecQuery(); !query.Eof(); query.Next()) {
        TAuditRow row;
        row.CloseDate = query.FieldByName("CLOSE_ISSUE_DATE").AsDateTime();
        row.Zone = query.FieldByName("ZONE_ID").AsInteger();
        row.Category = query.FieldByName("CATEGORY_ID").AsInteger();
        row.Day = query.FieldByName("DOW").AsInteger();
        row.Count = query.FieldByName("AUDIT_COUNT").AsInt64();
        rows.push_back(row);
    }
    query.Close();
    return rows;
}

// One work-table row holding only its key (SORT_ID from the generator).
class TKeyRows {
public:
    TKeyRows() : insert_(GatherList().dbcList, GatherList().ibtList)
    {
        // The insert text is set once; Write changes its one parameter and runs it again.
        insert_.SetSQL("insert into TBL_SORT (SORT_KEY) values (:SORT_KEY)");
    }
    void Write(const std::string& key)
    {
        insert_.ParamByName("SORT_KEY").SetAsString(key);
        insert_.ExecQuery();
    }

private:
    TVxFBQuery insert_;
};

std::string KeyOf(const TAuditGroup& group) { return group.Head + Digits(group.Count, 7) + group.Tail; }

void StartProgress(std::size_t rows)
{
    // The loops report once per ten rows, hence the division. Progress may be null.
    if (GatherRun.Progress)
        GatherRun.Progress->SetMax(static_cast<int>(rows / 10));
}

void EndAuditRun(std::uint8_t& result)
{
    TVxFBQuery& records = SetSelectText("ibq_RFile1", {"Select * From Tbl_Sort Order by SORT_KEY "});
    OpenAndCheckRecords(result, records);
}

// The statistics rows are read by a query of the gatherer's own.
std::unique_ptr<TVxFBQuery> AuditSelect(const TVxLines& lines)
{
    auto query = std::make_unique<TVxFBQuery>(GatherList().dbcList, GatherList().ibtList);
    // The date parameters are still unbound here; the caller binds them before ReadAuditRows runs
    // the query.
    query->SetSQL(JoinSelectLines(lines));
    return query;
}

// Press run key: zone, category, day, the two descriptions, count.
TAuditGroup PressRunGroup(const TAuditRow& row, TDescriptions& names)
{
    TAuditGroup group;
    group.Group = Digits(row.Zone, 4) + " " + Digits(row.Category, 5);
    // Day is not part of Group, so a group carries the day of its first row.
    group.Head = group.Group + " " + Digits(row.Day, 1) + " " + names.Zone(row.Zone) + " " +
                 names.Category(row.Category) + " ";
    group.Started = true;
    return group;
}

// ABC key, form A: date, category, zone, day, descriptions, count, US date.
TAuditGroup AbcGroup(const TAuditRow& row, TDescriptions& names)
{
    TAuditGroup group;
    // Category stands before zone although the rows arrive by zone first. Both are in Group, so
    // equal groups are adjacent all the same.
    group.Group = SlashedYmd(row.CloseDate) + " " + Digits(row.Category, 5) + " " + Digits(row.Zone, 4);
    group.Head = group.Group + " " + Digits(row.Day, 1) + " " + names.Zone(row.Zone) + " " +
                 names.Category(row.Category) + " ";
    group.Tail = " " + DateToStrUS(row.CloseDate) + " ";
    group.Started = true;
    return group;
}

// Form B of an ABC key: day class, category and zone, date, then the rest.
std::string AbcFormB(const std::string& a)
{
    // In form A the date fills positions 0 to 9, the category 11 to 15, the zone 17 to 20 and the
    // day 22, each followed by a blank. "2024/01/05 00012 0003 4 " is thus rearranged to "4 00012
    // 0003 2024/01/05 ", and the text from 24 on follows unchanged.
    std::string b = a.substr(22, 2) + a.substr(11, 11) + a.substr(0, 11) + a.substr(24);
    // Day 1 stays a class of its own and the other days share class 2, so the example ends up
    // starting with 2.
    if (b[0] != '1')
        b[0] = '2';
    return b;
}

}  // namespace

void GatherPressRun(std::uint8_t& result)
{
    GatherRun.RecordSource = 9;
    const auto stats = AuditSelect({"Select * ", "From TBL_Audit_STATS ",
                                     "Where (CLOSE_ISSUE_DATE = :CLOSE_ISSUE_DATE) and (PRESS_RUN = 'T') ",
                                     "Order by ZONE_ID, CATEGORY_ID"});
    BindDate(*stats, "CLOSE_ISSUE_DATE", RunCloseDate());
    TSortKeyWriter::EmptySortTable();
    const std::vector<TAuditRow> rows = ReadAuditRows(*stats);
    TDescriptions names;
    TKeyRows keys;
    StartProgress(rows.size());
    TAuditGroup current;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i % 10 == 0)
            AddGatherProgress("Press Run Sort" + std::to_string(i));
        TAuditGroup next = PressRunGroup(rows[i], names);
        if (current.Started && next.Group == current.Group) {
            current.Count += rows[i].Count;
            continue;
        }
        // A group whose sum is zero or negative leaves no row.
        if (current.Started && current.Count > 0)
            keys.Write(KeyOf(current));
        current = next;
        current.Count = rows[i].Count;
    }
    // The loop writes a group when the next one begins, so the last group is still pending here.
    if (current.Started && current.Count > 0)
        keys.Write(KeyOf(current));
    EndAuditRun(result);
}

void GatherAbcCounts(std::uint8_t& result)
{
    const auto stats = AuditSelect({"Select * ", "From TBL_Audit_STATS ",
                                     "Where (CLOSE_ISSUE_DATE >= :FROM_DATE) and (CLOSE_ISSUE_DATE <= :TO_DATE) ",
                                     "Order by CLOSE_ISSUE_DATE, ZONE_ID, CATEGORY_ID"});
    BindDate(*stats, "FROM_DATE", AnswerDate(0));
    BindDate(*stats, "TO_DATE", AnswerDate(1));
    TSortKeyWriter::EmptySortTable();
    const std::vector<TAuditRow> rows = ReadAuditRows(*stats);
    TDescriptions names;
    TKeyRows keys;
    StartProgress(rows.size());
    TAuditGroup current;
    std::string lastKey;
    // Stores a group in both forms. The letter in front makes the A rows sort ahead of the B rows.
    const auto store = [&] {
        const std::string a = KeyOf(current);
        lastKey = AbcFormB(a);
        keys.Write("A " + a);
        keys.Write("B " + lastKey);
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i % 10 == 0)
            AddGatherProgress("Roriravidev (ABC) Sort" + std::to_string(i));
        TAuditGroup next = AbcGroup(rows[i], names);
        if (current.Started && next.Group == current.Group) {
            current.Count += rows[i].Count;
            lastKey = KeyOf(current);
            continue;
        }
        if (current.Started && current.Count > 0)
            store();
        current = next;
        current.Count = rows[i].Count;
        lastKey = KeyOf(current);
    }
    if (current.Started) {
        if (current.Count > 0)
            store();
        // The C row sorts last and repeats the final group, in form B if store has just run and in
        // form A if its sum was not above zero.
        keys.Write("C " + lastKey);
    }
    EndAuditRun(result);
}
