// Get-rel Insert: the inserts of a route, one name per call, from the
// tables the inserts-per-route assignment left; and insert names by number.
#include "closeissue/counts/InsertsPerRoute.h"
#include "foundation/text/VxStrUtil.h"
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/program/ReportOperands.h"
#include "reports/engine/records/GetRelSteps.h"
#include "reports/engine/records/ReportGetRel.h"

#include <algorithm>

namespace getrel {
namespace {

constexpr int kInsertNames = 64;
constexpr std::size_t kSearchedEntries = 3743;

TReportExecute& X() { return ReportExecute; }

std::string Cut15(const std::string& name) { return name.substr(0, 15); }

// Insert n's name (1..64), "" outside.
std::string InsertName(int n)
{
    const auto& inserts = inserts::InsertAssignment().inserts;
    return n >= 1 && n <= kInsertNames && static_cast<std::size_t>(n) <= inserts.size()
               ? Cut15(inserts[static_cast<std::size_t>(n - 1)].name)
               : std::string();
}

// Entry n (1..64) of the names of the inserts that go to every route; the
// list ends at its first empty name.
std::string AllRoutesName(int n)
{
    const auto& names = inserts::InsertAssignment().allRouteNames;
    if (n < 1 || n > kInsertNames)
        return {};
    for (int i = 1; i <= n; ++i)
        if (static_cast<std::size_t>(i) > names.size() || names[static_cast<std::size_t>(i - 1)].empty())
            return {};
    return Cut15(names[static_cast<std::size_t>(n - 1)]);
}

const inserts::TInsertRouteEntry* FindRoute(const std::function<bool(const inserts::TInsertRouteEntry&)>& match)
{
    const auto& routes = inserts::InsertAssignment().routes;
    const std::size_t searched = std::min(routes.size(), kSearchedEntries);
    for (std::size_t i = 0; i < searched; ++i)
        if (match(routes[i]))
            return &routes[i];
    return nullptr;
}

// The route key of a route number: 1012 gives H012, 2005 D005, 3003 R003;
// 4000 and above stay digits.
std::string RouteKey(int number)
{
    std::string key = std::to_string(number);
    if (number < 2000)
        key[0] = 'H';
    else if (number < 3000)
        key[0] = 'D';
    else if (number < 4000)
        key[0] = 'R';
    return key;
}

// The route of key K: a carrier number below 1000 (the table keeps no
// carrier numbers, so none matches), a route number, or from 9999 the ZIP
// and carrier route in the name field ("ZZZZZ CCCC").
const inserts::TInsertRouteEntry* LookUpRoute(std::int16_t key, const std::string& zipAndRoute)
{
    if (key < 1000)
        return nullptr;
    if (key < 9999) {
        const std::string routeKey = RouteKey(key);
        return FindRoute([&](const auto& entry) { return Trim(entry.zip) == routeKey; });
    }
    std::string padded = zipAndRoute;
    padded.resize(std::max<std::size_t>(padded.size(), 10), ' ');
    const std::string zip = padded.substr(0, 5), route = Trim(padded.substr(6, 4));
    if (const auto* entry = FindRoute([&](const auto& e) { return e.zip == zip && Trim(e.carrt) == route; }))
        return entry;
    if (const auto* entry = FindRoute([&](const auto& e) { return e.zip == zip && Trim(e.carrt).empty(); }))
        return entry;
    return FindRoute([&](const auto& e) { return e.zip == zip.substr(0, 3) && Trim(e.carrt).empty(); });
}

bool HasBit(const std::array<std::uint32_t, 2>& set, int insert)
{
    return (set[static_cast<std::size_t>((insert - 1) / 32)] >> ((insert - 1) % 32)) & 1u;
}

std::array<std::uint32_t, 2> BitOf(int insert)
{
    std::array<std::uint32_t, 2> bit {0, 0};
    bit[static_cast<std::size_t>((insert - 1) / 32)] = 1u << ((insert - 1) % 32);
    return bit;
}

// Gives out one name into `name`: the every-route names first, then the
// route's own inserts in number order; the state ends at 0 with the last.
void GiveOutName(std::int32_t& state, std::string& name)
{
    TGetRelState& walk = GetRelState();
    const std::string every = walk.InsertListPosition <= kInsertNames ? AllRoutesName(walk.InsertListPosition) : "";
    if (!every.empty()) {
        name = every;
        ++walk.InsertListPosition;
        if (walk.InsertListPosition == 2) {
            walk.InsertSavedState = state;
            state = 1;
        }
        if (AllRoutesName(walk.InsertListPosition).empty() || walk.InsertListPosition >= kInsertNames)
            state = walk.InsertSavedState;
        return;
    }
    if (state <= 0)
        return;
    int insert = std::max(state, 1);
    while (insert <= kInsertNames && !HasBit(walk.InsertMask, insert))
        ++insert;
    if (insert > kInsertNames) {
        name.clear();
        state = 0;
        return;
    }
    name = InsertName(insert);
    walk.InsertBit = BitOf(insert);
    walk.InsertMask[0] &= ~walk.InsertBit[0];
    walk.InsertMask[1] &= ~walk.InsertBit[1];
    state = walk.InsertMask[0] != 0 || walk.InsertMask[1] != 0 ? insert : 0;
}

}  // namespace

void Inserts()
{
    const std::int16_t key = Int16Of(NextOperand());
    if (key < 0) {
        const int n = -key;
        SetSymbolText("Inf1", n < 100 ? InsertName(n) : AllRoutesName(n - 100));
        return;
    }
    FetchOperandTriple();
    const TReportOperand stateOperand = X().Operand2, nameOperand = X().Operand3;
    std::int32_t state = Int32Of(stateOperand);
    std::string name = OperandText(nameOperand);
    if (state == 0) {
        TGetRelState& walk = GetRelState();
        walk.InsertListPosition = 1;
        walk.InsertMask = {0, 0};
        walk.InsertBit = BitOf(1);
        const std::string zipAndRoute = name;
        name.clear();
        if (const auto* route = LookUpRoute(key, zipAndRoute)) {
            walk.InsertMask = route->set;
            state = 1;
        }
    }
    GiveOutName(state, name);
    StoreInt32(stateOperand, state);
    StoreOperandText(nameOperand, name);
}

}  // namespace getrel
