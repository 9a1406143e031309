#include "reports/gather/inserts/InsertReports.h"

#include "closeissue/counts/InsertsPerRoute.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "presort/core/VxPostalSort.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/gather/keys/SortKeys.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>

namespace {

bool StartsWithDigit(const std::string& text) { return !text.empty() && text[0] >= '0' && text[0] <= '9'; }

// The route table's masks as FindRouteInserts looks them up, read once per
// run: the first used entry (up to the first one without a route code) of
// each route code and carrier route, of each route code without a carrier
// route, and of each route code whatever its carrier route.
class TRouteInsertIndex {
public:
    explicit TRouteInsertIndex(const inserts::TInsertAssignment& table)
    {
        for (const inserts::TInsertRouteEntry& entry : table.routes) {
            const std::string code = Trim(entry.zip), route = Trim(entry.carrt);
            if (code.empty())
                break;
            byRoute_.emplace(code + '\t' + route, entry.set);
            if (route.empty())
                byCode_.emplace(code, entry.set);
            byAnyRoute_.emplace(code, entry.set);
        }
    }

    TInsertMask Find(const std::string& routeCode, const std::string& carrierRoute) const
    {
        const std::string code = Trim(routeCode.substr(0, 5)), route = Trim(carrierRoute.substr(0, 4));
        const bool zipCode = StartsWithDigit(code);
        if (zipCode)
            if (const auto found = byRoute_.find(code + '\t' + route); found != byRoute_.end())
                return found->second;
        if (const auto found = byCode_.find(code); found != byCode_.end())
            return found->second;
        if (zipCode)
            if (const auto found = byAnyRoute_.find(code.substr(0, 3)); found != byAnyRoute_.end())
                return found->second;
        return TInsertMask {0, 0};
    }

private:
    std::unordered_map<std::string, TInsertMask> byRoute_, byCode_, byAnyRoute_;
};

std::string Field(int value, int width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%*d", width, value);
    return text;
}

// "D007": the letter and the number, at least three digits, cut to five.
std::string CarrierCode(char letter, std::int64_t number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%c%03lld", letter, static_cast<long long>(number));
    return std::string(text).substr(0, 5);
}

int IntOf(TVxFBQuery& rows, const std::string& column)
{
    TVxFBField field = rows.FieldByName(column);
    return field.IsNull() ? 0 : static_cast<int>(field.AsInt64());
}

std::string TextOf(TVxFBQuery& rows, const std::string& column)
{
    TVxFBField field = rows.FieldByName(column);
    return field.IsNull() ? "" : field.AsString();
}

// What one run of the coverage report counts.
struct TCoverageRun {
    bool Newspaper = false;     // answer 3 given
    bool WholeBundles = false;  // answer 1: saturation bundle routes as wholes
    bool WholeSampling = false; // answer 2: non-labeled sampling routes as wholes
    int ShopperType = 0;
    std::string Day;            // "MON" .. "SUN"
    bool BundleResidentialOnly = false, SamplingResidentialOnly = false;
};

const char* const kDayColumns[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// Writes the rows of the delivery units. Rows of one insert and the same
// counts differ only in their running number, so they are counted while the
// units are read and each such run of rows is written at the end by one
// prepared block in the database, numbered on.
class TCoverageRows {
public:
    explicit TCoverageRows(const inserts::TInsertAssignment& table) : table_(table), index_(table) {}

    // One row per covering insert of the route, then one per ALL insert
    // when `withAll`.
    void WriteCovering(const std::string& routeCode, const std::string& carrierRoute, const std::array<int, 6>& counts)
    {
        const TInsertMask mask = index_.Find(routeCode, carrierRoute);
        for (int bit = 0; bit < inserts::kMaxInsertPositions; ++bit)
            if ((mask[static_cast<std::size_t>(bit / 32)] >> (bit % 32)) & 1u)
                Write(bit + 1, counts);
    }
    void WriteAll(const std::array<int, 6>& counts)
    {
        for (std::size_t i = 0; i < table_.allRouteNames.size() && !table_.allRouteNames[i].empty(); ++i)
            Write(101 + static_cast<int>(i), counts);
    }
    void Write(int insertNumber, const std::array<int, 6>& counts)
    {
        const std::string prefix = InsertCoverageKey(insertNumber, counts, 0);
        ++rows_[prefix.substr(0, prefix.size() - kRunningWidth)];
    }
    void Flush()
    {
        TPdmList& list = GatherList();
        TVxFBQuery block(list.dbcList, list.ibtList);
        // The body names the head's values quoted: only the head's markers
        // are statement parameters.
        block.SetSQL("execute block (FIRST_ID integer = :FIRST_ID, N_ROWS integer = :N_ROWS, "
                     "PREFIX varchar(200) = :PREFIX)\nas\ndeclare i integer = 0;\nbegin\n"
                     "  while (i < :\"N_ROWS\") do begin\n"
                     "    insert into TBL_SORT (SORT_ID, RECORD_TYPE, SORT_KEY) values (:\"FIRST_ID\" + :\"I\", 0, "
                     ":\"PREFIX\" || lpad(:\"FIRST_ID\" + :\"I\", 10));\n"
                     "    i = i + 1;\n  end\nend");
        block.Prepare();
        for (const auto& [prefix, count] : rows_) {
            block.ParamByName("FIRST_ID").SetAsInteger(running_ + 1);
            block.ParamByName("N_ROWS").SetAsInteger(count);
            block.ParamByName("PREFIX").SetAsString(prefix);
            block.ExecQuery();
            running_ += count;
        }
        rows_.clear();
    }
    // Progress: one step per handled row, a line every 25th.
    void Handled()
    {
        if (++handled_ % 25 == 0)
            AddGatherProgress("Key " + std::to_string(handled_));
    }

private:
    static constexpr std::size_t kRunningWidth = 10;
    const inserts::TInsertAssignment& table_;
    const TRouteInsertIndex index_;
    std::map<std::string, int> rows_;  // rows per key without the running number
    int running_ = 0;
    int handled_ = 0;
};

// The route's deliveries from the postal statistics.
class TRouteDeliveries {
public:
    int Count(const std::string& zip, const std::string& carrierRoute, bool residentialOnly)
    {
        const std::string key = zip + carrierRoute;
        return tables_.GetDelStatLine(key.c_str(), residentialOnly);
    }

private:
    TVxPostalSort tables_;
};

std::int64_t TableRows(const char* table)
{
    TVxFBQuery count(GatherList().dbcList, GatherList().ibtList);
    count.SetSQL(std::string("select count(*) from ") + table);
    count.ExecQuery();
    const std::int64_t rows = count.Fields(0).AsInt64();
    count.Close();
    return rows;
}

// The routes counted as wholes, read once: "ZIP_5 + CARRT" of the first row
// of each route that passes. A subscriber of such a route is not counted
// on its own.
std::set<std::string> WholeRoutes(const char* sql, const char* flag, const char* value, const char* labeled)
{
    std::set<std::string> seen, whole;
    TVxFBQuery rows(GatherList().dbcList, GatherList().ibtList);
    rows.SetSQL(sql);
    for (rows.ExecQuery(); !rows.Eof(); rows.Next()) {
        const std::string route = TextOf(rows, "Z") + "|" + TextOf(rows, "CARRT");
        if (!seen.insert(route).second)
            continue;
        if (TextOf(rows, flag) == value && (!labeled || TextOf(rows, labeled) == "F"))
            whole.insert(route);
    }
    rows.Close();
    return whole;
}

class TCoverage {
public:
    TCoverage(const TCoverageRun& run, TCoverageRows& rows) : run_(run), rows_(rows)
    {
        if (run_.WholeSampling)
            samplingRoutes_ = WholeRoutes("select ZIP_5 as Z, CARRT, SAMPLING, LABELED from TBL_SMART_SAMPLING "
                                          "order by SMART_SAMPLING_ID",
                                          "SAMPLING", "T", "LABELED");
        if (run_.WholeBundles && !run_.Newspaper)
            bundleRoutes_ = WholeRoutes("select ZIP_5DIGIT as Z, CARRT, BUNDLE_FLAG from TBL_SAT_SAMP_BUNDLE "
                                        "order by SAT_SAMP_BUNDLE_ID",
                                        "BUNDLE_FLAG", "T", nullptr);
    }

    void BundlePass(TRouteDeliveries& deliveries)
    {
        TVxFBQuery bundles(GatherList().dbcList, GatherList().ibtList);
        bundles.SetSQL("select * from TBL_SAT_SAMP_BUNDLE");
        for (bundles.ExecQuery(); !bundles.Eof(); bundles.Next()) {
            if (TextOf(bundles, "BUNDLE_FLAG") != "T")
                continue;
            const std::string zip = TextOf(bundles, "ZIP_5DIGIT"), route = TextOf(bundles, "CARRT");
            // A route without its own count takes the postal statistics'.
            int count = IntOf(bundles, "SATURATION_COUNT");
            if (count == 0)
                count = deliveries.Count(zip, route, run_.BundleResidentialOnly);
            WriteRoute(zip, route, 1, count);
        }
        bundles.Close();
    }

    void SamplingPass(TRouteDeliveries& deliveries)
    {
        TVxFBQuery sampling(GatherList().dbcList, GatherList().ibtList);
        sampling.SetSQL("select * from TBL_SMART_SAMPLING where (CARRT is not null) and (CARRT <> '') and "
                        "(SAMPLING = 'T') and (LABELED = 'F') order by ZIP_5, CARRT");
        for (sampling.ExecQuery(); !sampling.Eof(); sampling.Next()) {
            const std::string zip = TextOf(sampling, "ZIP_5"), route = TextOf(sampling, "CARRT");
            const int override = IntOf(sampling, "OVERRIDE");
            int count = override >= 1 ? override : IntOf(sampling, "DELSTATS_MAX");
            if (count == 0)
                count = deliveries.Count(zip, route, run_.SamplingResidentialOnly);
            WriteRoute(zip, route, 0, count);
        }
        sampling.Close();
    }

    void SubscriberPass()
    {
        TVxFBQuery subscribers(GatherList().dbcList, GatherList().ibtList);
        subscribers.SetSQL("Select ZIP, CARRT, STOP_FLAG, NP_STATUS_ID, NP_DELIVERED_BY_ID, NP_CARRIER_ID, "
                           "SHOPPER_STATUS_ID, SHOPPER_DELIVERED_BY_ID, SHOPPER_CARRIER_ID, FIRM_COUNT "
                           "From TBL_ADDRESS");
        for (subscribers.ExecQuery(); !subscribers.Eof(); subscribers.Next())
            Subscriber(subscribers);
        subscribers.Close();
    }

    // Home delivery routes ("H"), dealers ("D") and racks ("R").
    void CarrierPass(const char* sql, const char* idColumn, char letter, int field)
    {
        TVxFBQuery carriers(GatherList().dbcList, GatherList().ibtList);
        carriers.SetSQL(sql);
        for (carriers.ExecQuery(); !carriers.Eof(); carriers.Next()) {
            std::array<int, 6> counts {};
            const bool routePass = letter == 'H';
            const bool counted = routePass || TextOf(carriers, "ACTIVE_FLAG") == "T";
            if (counted) {
                if (run_.Newspaper)
                    counts[static_cast<std::size_t>(field)] = IntOf(carriers, "NP_DRAW_" + run_.Day);
                else if (routePass && run_.ShopperType == 1)
                    counts[static_cast<std::size_t>(field + 1)] = IntOf(carriers, "SHOPPER_DRAW_" + run_.Day);
                rows_.WriteCovering(CarrierCode(letter, carriers.FieldByName(idColumn).AsInt64()), "", counts);
            }
            rows_.WriteAll(counts);
            rows_.Handled();
        }
        carriers.Close();
    }

private:
    void WriteRoute(const std::string& zip, const std::string& route, int field, int count)
    {
        std::array<int, 6> counts {};
        counts[static_cast<std::size_t>(field)] = count;
        rows_.WriteCovering(zip, route, counts);
        rows_.WriteAll(counts);
        rows_.Handled();
    }

    void Subscriber(TVxFBQuery& row)
    {
        std::array<int, 6> counts {};
        std::string routeCode, carrierRoute;
        const std::string zip = TextOf(row, "ZIP").substr(0, 5), carrt = TextOf(row, "CARRT");
        // A missing firm count counts as none: one copy.
        const int firmCount = std::abs(IntOf(row, "FIRM_COUNT"));
        const int copies = firmCount == 0 ? 1 : firmCount;
        const bool active = TextOf(row, "STOP_FLAG") == "F";
        if (run_.Newspaper && active && IntOf(row, "NP_STATUS_ID") == 1) {
            const int by = IntOf(row, "NP_DELIVERED_BY_ID");
            if (by == 1 && !IsSamplingRoute(zip, carrt)) {
                counts[0] = copies;
                routeCode = zip;
                carrierRoute = carrt;
            } else if (by == 2 && !row.FieldByName("NP_CARRIER_ID").IsNull()) {
                counts[2] = copies;
                routeCode = CarrierCode('D', row.FieldByName("NP_CARRIER_ID").AsInt64());
            }
        }
        if (!run_.Newspaper && run_.ShopperType == 2 && active && IntOf(row, "SHOPPER_STATUS_ID") == 1) {
            const int by = IntOf(row, "SHOPPER_DELIVERED_BY_ID");
            if (by == 1 && !IsBundleRoute(zip, carrt)) {
                counts[1] = copies;
                routeCode = zip;
                carrierRoute = carrt;
            } else if (by == 2 && !row.FieldByName("SHOPPER_CARRIER_ID").IsNull()) {
                counts[3] = copies;
                routeCode = CarrierCode('D', row.FieldByName("SHOPPER_CARRIER_ID").AsInt64());
            }
        }
        if (!routeCode.empty())
            rows_.WriteCovering(routeCode, carrierRoute, counts);
        rows_.WriteAll(counts);
        rows_.Handled();
    }

    bool IsSamplingRoute(const std::string& zip, const std::string& carrt) const
    {
        return run_.WholeSampling && samplingRoutes_.count(zip + "|" + carrt) > 0;
    }
    bool IsBundleRoute(const std::string& zip, const std::string& carrt) const
    {
        if (!run_.WholeBundles)
            return false;
        return run_.Newspaper ? IsSamplingRoute(zip, carrt) : bundleRoutes_.count(zip + "|" + carrt) > 0;
    }

    const TCoverageRun& run_;
    TCoverageRows& rows_;
    std::set<std::string> samplingRoutes_, bundleRoutes_;
};

bool AnswerGiven(int answer) { return !Trim(ReportAnswer(answer)).empty(); }

TCoverageRun ReadCoverageRun()
{
    TCoverageRun run;
    run.Newspaper = AnswerGiven(3);
    run.WholeBundles = AnswerGiven(1);
    run.WholeSampling = AnswerGiven(2) && run.Newspaper;
    run.ShopperType = GetConfigBool("List.Shopper.Enabled") ? GetConfigInt("List.Shopper.Type") : 0;
    run.BundleResidentialOnly = GetConfigBool("List.Shopper.BundleRoutes.NonLabeled.IncludeResidentialOnly");
    run.SamplingResidentialOnly = GetConfigBool("List.Newspaper.Sampling.NonLabeled.IncludeResidentialOnly");
    const VxDateParts reportDate = DecodeDate(RunCloseDate());
    run.Day = kDayColumns[PackedDateWeekday(reportDate.year, reportDate.month, reportDate.day)];
    return run;
}

}  // namespace

TInsertMask FindRouteInserts(const std::string& routeCode, const std::string& carrierRoute)
{
    return TRouteInsertIndex(inserts::InsertAssignment()).Find(routeCode, carrierRoute);
}

std::string InsertCoverageKey(int insertNumber, const std::array<int, 6>& counts, int runningNumber)
{
    std::string key = Field(insertNumber, 5);
    for (int count : counts)
        key += Field(count, 5);
    return key + Field(runningNumber, 10);
}

void GatherInsertCoverage(std::uint8_t& result)
{
    const inserts::TInsertAssignment& table = inserts::InsertAssignment();
    const TCoverageRun run = ReadCoverageRun();
    TSortKeyWriter::EmptySortTable();
    const bool anyRoute = !table.routes.empty() && !Trim(table.routes.front().zip).empty();
    if (!anyRoute && (table.allRouteNames.empty() || Trim(table.allRouteNames.front()).empty())) {
        GatherInformation("There are no active inserts for this report. ");
        result = kGatherNothing;
        return;
    }
    const bool bundles = !run.Newspaper && run.WholeBundles;
    const bool sampling = run.WholeSampling;
    std::int64_t rows = TableRows("TBL_ADDRESS") + TableRows("TBL_DELIVERY_ROUTE") + TableRows("TBL_AGENT") +
                        TableRows("TBL_RACK");
    if (bundles)
        rows += TableRows("TBL_SAT_SAMP_BUNDLE");
    if (sampling)
        rows += TableRows("TBL_SMART_SAMPLING");
    RaiseProgressMax(rows);

    TCoverageRows writer(table);
    TCoverage coverage(run, writer);
    {
        TRouteDeliveries deliveries;
        if (bundles)
            coverage.BundlePass(deliveries);
        if (sampling)
            coverage.SamplingPass(deliveries);
    }
    coverage.SubscriberPass();
    coverage.CarrierPass("Select * From TBL_DELIVERY_ROUTE", "DELIVERY_ROUTE_ID", 'H', 2);
    coverage.CarrierPass("Select * From TBL_AGENT", "AGENT_ID", 'D', 5);
    coverage.CarrierPass("Select * From TBL_RACK", "RACK_ID", 'R', 4);
    writer.Write(500, {});
    writer.Flush();

    TVxFBQuery& records = SetSelectText("ibq_RFile1", {"Select * From TBL_SORT Order by SORT_KEY"});
    if (result != kGatherCancelled && result != kGatherNothing)
        OpenAndCheckRecords(result, records);
}
