// The estimates of the PS Form 3526 statement dialog (see Form3526Estimates.h).
#include "edoc/forms3526/Form3526Estimates.h"

#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <cmath>

// Sums a year of closes from five statistics tables into two columns, one for the whole year and
// one for the chosen issue. EstimateForm3526 first checks that the issue is archived, then sends
// each table through EachRow, whose callback turns a row into line amounts and books them with a
// TAdder. The archive rows hold report text instead of number columns, so AddPostageInfo cuts the
// figures out of fixed positions. Only the archive pass counts issues, and Average divides the
// sums of all sources by that count. The names below are indexed by TForm3526Line and must keep
// its order.
const std::array<const char*, kForm3526LineCount> kForm3526LineNames = {"A",  "B1", "B2", "B3", "B4", "D1",
                                                                        "D2", "D3", "D4", "G",  "El"};

namespace {

// A fixed-column number of a statistics line (1-based column); blank or not a number reads 0.
std::int64_t Number(const std::string& line, size_t column, size_t width)
{
    // A line cut short before the column reads 0; without this test substr would throw once the
    // start lay past the end.
    if (line.size() < column) return 0;
    const std::string text = Trim(line.substr(column - 1, width));
    if (text.empty()) return 0;
    size_t used = 0;
    try {
        const long long value = std::stoll(text, &used);
        // The whole field has to be a number: " 120 " gives 120, while "12A" stops after two
        // characters and gives 0.
        return used == text.size() ? value : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Books one amount for a row: in the year column without condition, in the issue column only when
// the row belongs to the chosen issue. It holds a reference, so the sums must outlive it.
struct TAdder {
    TForm3526Sums& sums;
    bool sameIssue;
    void operator()(TForm3526Line line, std::int64_t value) const
    {
        sums.Year[line] += value;
        if (sameIssue) sums.Issue[line] += value;
    }
};

// A NULL count reads as 0, so a row with some counts missing still adds its others.
std::int64_t Int(TVxFBQuery& q, const char* column)
{
    TVxFBField field = q.FieldByName(column);
    return field.IsNull() ? 0 : field.AsInteger();
}

// Runs `select` with the dates bound and hands each row with its close date to `row`.
template <class Row>
void EachRow(TVxFBDatabase& list, TVxFBTransaction& t, const std::string& select, TDateTime from, TDateTime to,
             const char* dateColumn, Row row)
{
    // The select must name both :BEGIN_DATE and :END_DATE and return dateColumn, as they are bound
    // and read here for every source.
    TVxFBQuery q(list, t);
    q.SetSQL(select);
    q.ParamByName("BEGIN_DATE").SetAsDateTime(from);
    q.ParamByName("END_DATE").SetAsDateTime(to);
    for (q.ExecQuery(); !q.Eof(); q.Next()) row(q, q.FieldByName(dateColumn).AsDateTime());
    q.Close();
}

}  // namespace

std::int64_t TForm3526Sums::Average(int line) const
{
    // With no issue counted the average is 0, which also avoids a division by zero. Otherwise,
    // under the default rounding mode, a sum of 5 over 2 issues gives 2 and 7 over 2 gives 4.
    if (Issues <= 0) return 0;
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(Year[static_cast<size_t>(line)]) / Issues));
}

void AddPostageInfo(const std::string& reportData, bool sameIssue, TForm3526Sums& sums)
{
    const TAdder add{sums, sameIssue};
    size_t start = 0;
    while (start < reportData.size()) {
        size_t stop = reportData.find('\n', start);
        if (stop == std::string::npos) stop = reportData.size();
        std::string line = reportData.substr(start, stop - start);
        start = stop + 1;
        // Lines may end in CR LF; the split is at the LF, so the CR is dropped here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only lines that start with '?' carry figures; everything else in the report text is
        // passed over.
        if (line.empty() || line[0] != '?') continue;
        // Takes columns 144 to 148, as substr counts from 0. A shorter line leaves it empty, which
        // sorts before "99999" and so takes the first branch below.
        const std::string destination = line.size() > 143 ? line.substr(143, 5) : std::string();
        const std::int64_t v178 = Number(line, 178, 6), v185 = Number(line, 185, 6);
        const std::int64_t v223 = Number(line, 223, 6), v230 = Number(line, 230, 6);
        // Line A takes all four figures, and the branches below split the same four. With 100, 5,
        // 40 and 2 in columns 178, 185, 223 and 230, A gets 147; a numeric destination gives B1
        // 40, B2 100, D1 2 and D2 5, the other branch B4 140 and D3 7.
        add(lnA, v178 + v185 + v223 + v230);
        // This is a text comparison: five digits never sort above "99999", but a destination that
        // begins with a letter does and goes to the other branch.
        if (destination <= "99999") {
            add(lnB1, v223);
            add(lnB2, v178);
            add(lnD1, v230);
            add(lnD2, v185);
        } else {
            add(lnB4, v178 + v223);
            add(lnD3, v185 + v230);
        }
    }
}

bool EstimateForm3526(TVxFBDatabase& list, TDateTime begin, TDateTime issue, TForm3526Sums& sums,
                      const std::function<void(const std::string&)>& progress)
{
    // The last day is part of the year: a begin of 10/01/2023 gives 09/30/2024.
    const TDateTime end = AddMonthsClamped(12, begin) - 1;
    const auto say = [&](const std::string& text) {
        if (progress) progress(text);
    };
    TVxFBTransaction t(list, TVxFBTransaction::Mode::ReadOnly);
    {
        TVxFBQuery check(list, t);
        check.SetSQL("select count(*) from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = 'ZX' and CLOSE_DATE = :ISSUE");
        check.ParamByName("ISSUE").SetAsDateTime(issue);
        check.ExecQuery();
        const bool archived = !check.Eof() && check.Fields(0).AsInteger() > 0;
        check.Close();
        // Leaves before any progress text is sent and before anything is summed.
        if (!archived || issue < begin || issue > end) return false;
    }
    // Sums are gathered here and copied to the caller only at the end, so an exception in a later
    // query leaves the caller's values as they were.
    TForm3526Sums found;
    const auto adder = [&](TDateTime closeDate) { return TAdder{found, DateOf(closeDate) == DateOf(issue)}; };

    say("Doing Postage Statements");
    // Issues are counted in close date order, so two sorts of one close count once.
    TDateTime previous = -1;
    EachRow(list, t,
            "select CLOSE_DATE, REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = 'ZX' and "
            "CLOSE_DATE >= :BEGIN_DATE and CLOSE_DATE <= :END_DATE order by CLOSE_DATE",
            begin, end, "CLOSE_DATE", [&](TVxFBQuery& q, TDateTime closeDate) {
                // Relies on the order by: rows of one close must be neighbours. Closes of 10/01,
                // 10/01 and 10/08 count 2 issues, though the figures of all three rows are added.
                if (closeDate != previous) ++found.Issues;
                previous = closeDate;
                TVxFBField data = q.FieldByName("REPORT_DATA");
                if (!data.IsNull()) AddPostageInfo(data.AsString(), DateOf(closeDate) == DateOf(issue), found);
            });

    say("Doing Home Delivery Routes");
    EachRow(list, t,
            "select * from TBL_DELIVERY_ROUTE_STATS where CLOSE_ISSUE_DATE >= :BEGIN_DATE and CLOSE_ISSUE_DATE <= "
            ":END_DATE and DELIVERY_ROUTE_ID < 995",
            begin, end, "CLOSE_ISSUE_DATE", [&](TVxFBQuery& q, TDateTime closeDate) {
                // Paid and free copies together make up line A, so B3 and D4 of a route row add up
                // to its A.
                const std::int64_t paid = Int(q, "NP_CARRIER_COLLECT") + Int(q, "NP_OFFICE_PAY");
                const std::int64_t free = Int(q, "NP_EXTRAS") + Int(q, "NP_COMP") + Int(q, "NP_FREE");
                const TAdder add = adder(closeDate);
                add(lnA, paid + free);
                add(lnB3, paid);
                add(lnD4, free);
            });

    say("Doing Racks");
    EachRow(list, t,
            "select * from TBL_RACK_STATS where CLOSE_ISSUE_DATE >= :BEGIN_DATE and CLOSE_ISSUE_DATE <= :END_DATE",
            begin, end, "CLOSE_ISSUE_DATE", [&](TVxFBQuery& q, TDateTime closeDate) {
                const std::int64_t draw = Int(q, "NP_DRAW"), returns = Int(q, "NP_RETURNS");
                const std::int64_t pilferage = Int(q, "NP_PILFERAGE");
                const TAdder add = adder(closeDate);
                add(lnA, draw);
                // B3, D4 and G divide the draw among them: a draw of 50 with 8 returns and 2
                // pilfered gives B3 40, D4 2 and G 8.
                add(lnB3, draw - returns - pilferage);
                add(lnD4, pilferage);
                add(lnG, returns);
            });

    say("Doing Agents/Dealers");
    EachRow(list, t,
            "select * from TBL_AGENT_STATS where CLOSE_ISSUE_DATE >= :BEGIN_DATE and CLOSE_ISSUE_DATE <= :END_DATE",
            begin, end, "CLOSE_ISSUE_DATE", [&](TVxFBQuery& q, TDateTime closeDate) {
                const std::int64_t draw = Int(q, "NP_DRAW"), returns = Int(q, "NP_RETURNS");
                const TAdder add = adder(closeDate);
                add(lnA, draw);
                // As for racks but without pilferage: a draw of 30 with 4 returns gives B3 26 and
                // G 4.
                add(lnB3, draw - returns);
                add(lnG, returns);
            });

    say("Doing Form 3526 stats file");
    EachRow(list, t,
            "select * from TBL_FORM_3526_STATS where CLOSE_ISSUE_DATE >= :BEGIN_DATE and CLOSE_ISSUE_DATE <= "
            ":END_DATE",
            begin, end, "CLOSE_ISSUE_DATE", [&](TVxFBQuery& q, TDateTime closeDate) {
                const std::int64_t count = Int(q, "AUDIT_COUNT");
                // A row goes to a single line. Anything but "P" goes to D4 whatever its delivery
                // type; a paid row goes to El for type 4 and otherwise to B3, also when the type
                // is NULL and reads 0.
                const bool paid = Trim(q.FieldByName("PAY_STATUS").AsString()) == "P";
                const TAdder add = adder(closeDate);
                if (!paid)
                    add(lnD4, count);
                else if (Int(q, "DELIVERY_TYPE_ID") == 4)
                    add(lnEl, count);
                else
                    add(lnB3, count);
            });
    t.Commit();
    say("Done");
    sums = found;
    return true;
}
