// The USPS qualification report (TVxPostalSort::GetQualificationReportLine):
// the sort table in report order, the pseudo-ZIP records kept out behind a
// second end record, and the body of the mailing's class and shape. Also
// the page frame the First-Class Mail and Marketing Mail bodies share: the
// 88-line page with the version text on line 86, and the notice page of a
// list that does not qualify.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// The records a body walks, in report order; the first record whose Zip is
// "LASTZ" ends every walk.
using TVxQualTable = std::vector<TVxPostalSortTableRec*>;

// One build of the report: the lines, the table and the page counters.
struct TVxQualificationBuild {
    TVxPresortContext& Ctx;
    std::vector<std::string>& Lines;
    const TVxQualTable& Table;
    std::string VersionText;
    std::string ZoneChartText;
    int LineNo = 0;
    std::size_t TitleLength = 0;

    void Add(std::string line) {
        Lines.push_back(std::move(line));
        ++LineNo;
    }
};

constexpr int QualPageLines = 88;

// Pads a page of 1 to 87 lines to 88, the version text on line 86, ending
// five characters before the end of the latest title line.
void AddQualPageFooter(TVxQualificationBuild& build);
// The page that says a list has too few addresses; `classLine` names the class.
void AddListNotice(TVxQualificationBuild& build, std::int32_t listNumber, std::string_view classLine);
// -1, 0 or 1: by Zip, then CarrierRoute, byte by byte.
int CompareByZipAndRoute(const TVxPostalSortTableRec& a, const TVxPostalSortTableRec& b);
// Whether the list's section record says the list meets its class's minimum.
bool ListQualifies(const TVxPresortContext& ctx, std::int32_t listNumber);
// A Zip above "99999": the end record or a pseudo-ZIP outside the presorted mail.
bool IsPseudoRecord(const TVxPostalSortTableRec& r);
// The decimal text of `value` with blanks in front up to `width` (never cut).
std::string Right(std::int64_t value, std::size_t width);
// `width` blanks, or the count right-aligned in `width` when it is not 0.
std::string CountCell(std::int64_t value, std::size_t width);
inline std::string Spaces(std::size_t n) { return std::string(n, ' '); }
// "%9u": an unsigned 32-bit count, blanks in front.
std::string U9(std::int64_t value);
// The sum of entries `from` to `to` of a row of counts.
template <std::size_t N>
std::int64_t SumOf(const std::array<std::int64_t, N>& counts, int from, int to) {
    std::int64_t sum = 0;
    for (int i = from; i <= to; ++i) sum += counts[static_cast<std::size_t>(i)];
    return sum;
}

// A carrier-route line: ZIP and route of the route key ("ZIP route"), the
// copies mailed and the route's deliveries (blank when 0), their ratio to
// four places (blank without deliveries) and the description.
std::string RouteLineText(std::string_view routeKey, std::int64_t mailed, std::int64_t deliveries,
                          const std::string& description);
// The route key of a record: its ZIP, a blank and its carrier route, 10 characters.
std::string RouteKey(const TVxPostalSortTableRec& r);

// The records of the table in report order, the end record placed again
// ahead of the pseudo-ZIP records that trail it.
TVxQualTable QualificationTable(TVxPresortContext& ctx);
// Every line of the report after "[Qualification Report]".
void BuildQualificationBody(TVxQualificationBuild& build);

// The bodies, one per class (and shape).
void BuildFirstClassReport(TVxQualificationBuild& build, bool letters);
void BuildPeriodicalsReport(TVxQualificationBuild& build);
void BuildMarketingFlatsReport(TVxQualificationBuild& build);
void BuildMarketingLettersReport(TVxQualificationBuild& build);
