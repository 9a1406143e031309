// Inserts per route and rate delivery days (see InsertsPerRoute.h).
#include "closeissue/counts/InsertsPerRoute.h"

#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace inserts {

bool DailyPublication = false;

namespace {

std::vector<bool> rateDays;

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Text(TVxFBQuery& q, const char* column)
{
    TVxFBField f = q.FieldByName(column);
    return f.IsNull() ? std::string() : f.AsString();
}

// The weight text of an insert: "%6.4f" of its weight in pounds, whole
// pounds kept (1.25 stays 1.2500; 0.0625 is 0.0625).
std::string WeightText(TVxFBQuery& q)
{
    TVxFBField f = q.FieldByName("WEIGHT");
    if (f.IsNull()) return {};
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%6.4f", f.AsDouble());
    return Trim(buffer);
}

bool WeightAboveZero(const std::string& text)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && value > 0;
}

bool HasBit(const std::array<std::uint32_t, 2>& set, int position)
{
    const int bit = position - 1;
    return (set[static_cast<std::size_t>(bit / 32)] >> (bit % 32)) & 1u;
}

void SetBit(std::array<std::uint32_t, 2>& set, int position)
{
    const int bit = position - 1;
    set[static_cast<std::size_t>(bit / 32)] |= 1u << (bit % 32);
}

std::string SublistCode(int sublist)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "S%03d", sublist);
    return buffer;
}

// The inserts linked to the sublist's route code.
std::vector<int> SublistInsertIds(TVxFBDatabase& db, TVxFBTransaction& tr, int sublist)
{
    std::vector<int> ids;
    TVxFBQuery q(db, tr);
    q.SetSQL("Select INSERT_ID from TBL_INSERT_ROUTE Where (ROUTE_CODE = :CODE) Order by INSERT_ID");
    q.ParamByName("CODE").SetAsString(SublistCode(sublist));
    for (q.ExecQuery(); !q.Eof(); q.Next())
        if (!q.Fields(0).IsNull()) ids.push_back(q.Fields(0).AsInteger());
    return ids;
}

struct TRouteRow {
    std::string code;
    std::string carrt;
};

std::vector<TRouteRow> InsertRoutes(TVxFBQuery& routes, int insertId)
{
    std::vector<TRouteRow> rows;
    routes.ParamByName("INSERT_ID").SetAsInteger(insertId);
    for (routes.ExecQuery(); !routes.Eof(); routes.Next())
        rows.push_back({Text(routes, "ROUTE_CODE"), Text(routes, "CARRT")});
    routes.Close();
    return rows;
}

void BuildRouteTable(TInsertAssignment& a)
{
    for (std::size_t k = 0; k < a.inserts.size(); ++k) {
        for (const TInsertRoute& route : a.inserts[k].routes) {
            auto found = std::find_if(a.routes.begin(), a.routes.end(), [&](const TInsertRouteEntry& e) {
                return e.zip == route.zip && e.carrt == route.carrt;
            });
            if (found != a.routes.end()) {
                SetBit(found->set, static_cast<int>(k) + 1);
            } else if (a.routes.size() < static_cast<std::size_t>(kMaxRouteEntries)) {
                TInsertRouteEntry entry {route.zip, route.carrt, {0, 0}, 0};
                SetBit(entry.set, static_cast<int>(k) + 1);
                a.routes.push_back(entry);
            }
        }
    }
}

// Routes take the inserts of their ZIP and of its three-digit prefix; a
// ZIP takes those of its prefix.
void InheritInserts(std::vector<TInsertRouteEntry>& routes)
{
    const std::vector<TInsertRouteEntry> before = routes;
    for (std::size_t i = 0; i < routes.size(); ++i) {
        TInsertRouteEntry& e = routes[i];
        if (Trim(e.carrt).size() <= 1) continue;
        for (std::size_t j = 0; j < before.size(); ++j) {
            if (j == i) continue;
            const TInsertRouteEntry& o = before[j];
            const bool prefix = o.zip.size() == 3 && e.zip.substr(0, 3) == o.zip;
            const bool wholeZip = o.zip.size() == 5 && o.zip == e.zip.substr(0, 5) && Trim(o.carrt).empty();
            if (prefix || wholeZip) {
                e.set[0] |= o.set[0];
                e.set[1] |= o.set[1];
            }
        }
    }
    for (std::size_t i = 0; i < routes.size(); ++i) {
        TInsertRouteEntry& e = routes[i];
        if (!Trim(e.carrt).empty() || e.zip.size() != 5) continue;
        for (std::size_t j = 0; j < routes.size(); ++j) {
            const TInsertRouteEntry& o = routes[j];
            if (j != i && o.zip.size() == 3 && e.zip.substr(0, 3) == o.zip) {
                e.set[0] |= o.set[0];
                e.set[1] |= o.set[1];
            }
        }
    }
}

void NumberCombinations(TInsertAssignment& a)
{
    std::sort(a.routes.begin(), a.routes.end(), [](const TInsertRouteEntry& x, const TInsertRouteEntry& y) {
        return std::tie(x.set[1], x.set[0], x.zip) < std::tie(y.set[1], y.set[0], y.zip);
    });
    int number = 1;
    for (std::size_t i = 0; i < a.routes.size(); ++i) {
        if (i == 0 || a.routes[i].set != a.routes[i - 1].set) ++number;
        if (number > kMaxCombinations)
            throw EVxInsertCombinations("The inserts of this list make more than " + std::to_string(kMaxCombinations) +
                                        " different insert combinations on the routes; the sort can number at most " +
                                        std::to_string(kMaxCombinations) + ".");
        a.routes[i].combination = number;
    }
}

}  // namespace

TInsertAssignment& InsertAssignment()
{
    static TInsertAssignment assignment;
    return assignment;
}

void AddInsertWeights(int combination, const std::array<std::uint32_t, 2>& set)
{
    TInsertAssignment& a = InsertAssignment();
    if (!a.weightsValid || combination < 0 || combination >= static_cast<int>(a.weights.size())) return;
    double total = 0;
    for (int k = 1; k <= static_cast<int>(a.inserts.size()); ++k) {
        const std::string text = Trim(a.inserts[static_cast<std::size_t>(k - 1)].weightText);
        if (HasBit(set, k) && !text.empty()) total += std::strtod(text.c_str(), nullptr);
    }
    a.weights[static_cast<std::size_t>(combination)] = total;
}

void AssignInsertsToRoutes(TVxFBDatabase& db, TVxFBTransaction& tr, bool newspaperPass, int sublistNumber,
                           bool insertsInAllLists)
{
    TInsertAssignment& a = InsertAssignment();
    a = TInsertAssignment();
    TVxFBQuery list(db, tr);
    list.SetSQL("Select *  From TBL_INSERT Order by INSERT_ID");
    list.ExecQuery();
    if (list.Eof()) return;
    a.weightsValid = true;
    const std::vector<int> linked = sublistNumber > 0 ? SublistInsertIds(db, tr, sublistNumber) : std::vector<int>();
    TVxFBQuery routes(db, tr);
    routes.SetSQL("Select * from TBL_INSERT_ROUTE where (Insert_ID = :INSERT_ID) and (ROUTE_CODE is not null) "
                  "order by ROUTE_CODE");
    for (; !list.Eof(); list.Next()) {
        const int id = list.FieldByName("INSERT_ID").AsInteger();
        const bool active = newspaperPass ? Text(list, "NP_ACTIVE_FLAG") == "T" : Text(list, "SHOPPER_ACTIVE_FLAG") == "T";
        if (!active) continue;
        const bool isLinked = std::find(linked.begin(), linked.end(), id) != linked.end();
        if (sublistNumber > 0 && !isLinked && !(!newspaperPass && insertsInAllLists)) continue;
        const std::string name = Text(list, "NAME");
        const std::vector<TRouteRow> rows = InsertRoutes(routes, id);
        const bool allRoutes = rows.empty() || (Upper(Trim(rows.front().code)) == "ALL" && rows.size() < 2);
        if (allRoutes) {
            if (a.allRouteNames.size() < kMaxInsertPositions && !list.FieldByName("NAME").IsNull())
                a.allRouteNames.push_back(name);
            continue;
        }
        if (a.inserts.size() >= kMaxInsertPositions) continue;
        TInsertRecord record;
        record.name = name.substr(0, 15);
        record.used = true;
        record.weightText = WeightText(list);
        if (!WeightAboveZero(record.weightText)) a.weightsValid = false;
        for (const TRouteRow& row : rows) {
            if (record.routes.size() >= kMaxRoutesPerInsert) break;
            const std::string code = Upper(Trim(row.code));
            if (code.empty() || code == "ALL" || code[0] == 'S') continue;
            record.routes.push_back({row.code.substr(0, 5), row.carrt.substr(0, 4)});
        }
        if (record.routes.empty() && sublistNumber > 0 && a.allRouteNames.size() < kMaxInsertPositions)
            a.allRouteNames.push_back(name);
        a.inserts.push_back(std::move(record));
    }
    list.Close();
    if (a.inserts.empty() && a.allRouteNames.empty()) {
        a.weightsValid = false;
        return;
    }
    BuildRouteTable(a);
    InheritInserts(a.routes);
    NumberCombinations(a);
    a.weightsValid = a.weightsValid && !a.routes.empty();
    if (a.weightsValid)
        for (const TInsertRouteEntry& e : a.routes)
            if (a.weights[static_cast<std::size_t>(e.combination)] == 0) AddInsertWeights(e.combination, e.set);
    std::sort(a.routes.begin(), a.routes.end(), [](const TInsertRouteEntry& x, const TInsertRouteEntry& y) {
        return std::tie(x.combination, x.zip, x.carrt) < std::tie(y.combination, y.zip, y.carrt);
    });
}

const std::array<std::string, 7>& WeekdayNames()
{
    static const std::array<std::string, 7> names {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return names;
}

void LoadRateDeliveryDays(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& weekdayName)
{
    static const char* const kColumns[] = {"DAY_MON", "DAY_TUE", "DAY_WED", "DAY_THU", "DAY_FRI", "DAY_SAT", "DAY_SUN"};
    const char* column = nullptr;
    for (std::size_t d = 0; d < WeekdayNames().size(); ++d)
        if (WeekdayNames()[d] == weekdayName) column = kColumns[d];
    TVxFBQuery q(db, tr);
    q.SetSQL("select RATE_ID, DAY_SUN, DAY_MON, DAY_TUE, DAY_WED, DAY_THU, DAY_FRI, DAY_SAT from TBL_RATE");
    std::vector<std::pair<int, bool>> rows;
    int highest = 0;
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        const int id = q.FieldByName("RATE_ID").AsInteger();
        highest = std::max(highest, id);
        rows.emplace_back(id, column && Text(q, column) == "T");
    }
    rateDays.assign(static_cast<std::size_t>(highest) + 1, false);
    for (const auto& [id, delivered] : rows)
        if (id >= 0) rateDays[static_cast<std::size_t>(id)] = delivered;
}

bool RateDeliveredOnDay(int rateId)
{
    return rateId >= 0 && static_cast<std::size_t>(rateId) < rateDays.size() && rateDays[static_cast<std::size_t>(rateId)];
}

}  // namespace inserts
