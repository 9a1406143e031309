// Who gets this issue without being a paying subscriber: the smart samples
// of a newspaper close and the shopper statuses of a shopper close (see
// CloseSubscriberSteps.h). A delivery point (CASS_ID) is served once; the
// active subscribers come first within it.
#include "base/VxException.h"
#include "closeissue/run/CloseSubscriberSteps.h"
#include "closeissue/sortinput/TGroupedAddressUpdate.h"
#include "closeissue/run/TCloseRun.h"
#include "session/seams/VxStatusProgress.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmDeDupeList.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"

#include <filesystem>
#include <memory>
#include <unordered_set>
#include <vector>

namespace closeissue {

namespace {

using TServed = std::unordered_set<int>;

// Adds a delivery point; false when it was served already (0 is never served).
bool Serve(TServed& served, int cassId)
{
    return cassId != 0 && served.insert(cassId).second;
}

void Exec(TPdmList& list, const std::string& sql)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(sql);
    q.ExecQuery();
    q.Close();
}

bool AnyAddress(TPdmList& list)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select first 1 ADDRESS_ID from TBL_ADDRESS");
    q.ExecQuery();
    const bool any = !q.Eof();
    q.Close();
    return any;
}

void CountLine(TCloseRun& run, int count)
{
    if (count % 10 == 0 && run.RunProgress())
        run.RunProgress()->AddInformation("Address record - count: " + std::to_string(count));
}

int IntOrZero(const TVxFBField& f) { return f.IsNull() ? 0 : f.AsInteger(); }

struct TRoute {
    int id = 0;
    std::string zip5;
    std::string carrt;
};

std::vector<TRoute> SampledRoutes(TPdmList& list)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select SMART_SAMPLING_ID, ZIP_5, CARRT from TBL_SMART_SAMPLING "
             "where trim(coalesce(CARRT, '')) <> '' and SAMPLING = 'T' and AUTO_ADDED = 'T' and LABELED = 'T' "
             "order by ZIP_5, CARRT");
    q.ExecQuery();
    std::vector<TRoute> routes;
    for (; !q.Eof(); q.Next()) routes.push_back({q.Fields(0).AsInteger(), q.Fields(1).AsString(), q.Fields(2).AsString()});
    q.Close();
    return routes;
}

// Makes this route's samples; the addresses made samples.
int SampleRoute(TCloseRun& run, const TRoute& route, bool residentialOnly, TServed& served, int& count)
{
    TPdmList& list = *run.List;
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(std::string("select ADDRESS_ID, CASS_ID, NP_STATUS_ID, NP_DELIVERED_BY_ID, STOP_FLAG from TBL_ADDRESS "
                         "where (CASS_STATUS = 5000 or (CASS_STATUS >= 1900 and CASS_STATUS <= 4000)) "
                         "and substring(ZIP from 1 for 5) = :zip_5 and CARRT = :carrt") +
             (residentialOnly ? " and ADDRESS_TYPE_ID = 1" : "") + " order by CASS_ID, NP_STATUS_ID, ADDRESS_ID");
    q.ParamByName("zip_5").SetAsString(route.zip5);
    q.ParamByName("carrt").SetAsString(route.carrt);
    q.ExecQuery();
    std::vector<int> samples;
    for (; !q.Eof() && run.RunState() != 2; q.Next()) {
        CountLine(run, ++count);
        if (!Serve(served, IntOrZero(q.Fields(1)))) continue;
        if (IntOrZero(q.Fields(2)) != 1 && IntOrZero(q.Fields(3)) == 1 && q.Fields(4).AsString() != "T")
            samples.push_back(q.Fields(0).AsInteger());
    }
    q.Close();
    TGroupedAddressUpdate sampled(list.dbcList, list.ibtList, "SMART_SAMPLE = 'T', NP_STATUS_ID = 1, NP_PAY_TYPE_ID = 4");
    for (int id : samples) sampled.Add("", id);
    sampled.Run();
    q.SetSQL("update TBL_SMART_SAMPLING set LAST_SAMPLED = :last_sampled where SMART_SAMPLING_ID = :id");
    q.ParamByName("last_sampled").SetAsDate(DateOf(CurrentIssueDate));
    q.ParamByName("id").SetAsInteger(route.id);
    q.ExecQuery();
    q.Close();
    return static_cast<int>(samples.size());
}

// The CASS_IDs of the active subscribers of the lists named in List.Shopper.DedupeAgainst.
void ServeOtherLists(TPdmList& list, TServed& served)
{
    const std::string names = GetConfigString("List.Shopper.DedupeAgainst");
    if (Trim(names).empty()) return;
    const std::filesystem::path folder = std::filesystem::path(list.GetListPath()).parent_path();
    std::unique_ptr<TPdmDeDupeList> own;
    TPdmDeDupeList* other = dmDeDupeList;
    if (!other) other = (own = std::make_unique<TPdmDeDupeList>()).get();
    for (const std::string& raw : SplitString(names, false, ",")) {
        const std::string name = Trim(raw);
        if (name.empty()) continue;
        other->OpenDeDupeList((folder / (name + ".zcl")).string());
        other->ForEachActiveAddress([&served](int, int cassId) { Serve(served, cassId); });
        other->CloseDeDupeList();
    }
}

struct TShopperRules {
    bool newspaper = false;      // a newspaper is published
    int automation = 0;          // 1: the newspaper's active subscribers get no shopper
    bool limitedCoverage = false;
    int minimumQuality = 0;
    std::string extraField;
    std::string extraValue;
};

}  // namespace

bool IsInShopperCoverage(TPdmList& list, const std::string& zip, const std::string& route)
{
    if (zip.empty()) return false;
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select first 1 SHOPPER_COVERAGE_ID from TBL_SHOPPER_COVERAGE "
             "where ZIP5 = :zip5 and (CARRT = :carrt or CARRT = '' or CARRT is null)");
    q.ParamByName("zip5").SetAsString(zip.substr(0, 5));
    q.ParamByName("carrt").SetAsString(route);
    q.ExecQuery();
    const bool covered = !q.Eof();
    q.Close();
    return covered;
}

int SetSmartSamples(TCloseRun& run)
{
    TPdmList& list = *run.List;
    // Last issue's samples become inactive previous samples; no address is a sample any more.
    if (AnyAddress(list)) {
        Exec(list, "update TBL_ADDRESS set PREVIOUS_SMART_SAMPLE = 'F' where PREVIOUS_SMART_SAMPLE = 'T'");
        Exec(list, "update TBL_ADDRESS set NP_STATUS_ID = 2, PREVIOUS_SMART_SAMPLE = 'T' "
                   "where SMART_SAMPLE = 'T' and NP_PAY_TYPE_ID = 4");
        Exec(list, "update TBL_ADDRESS set SMART_SAMPLE = 'F' where SMART_SAMPLE = 'T'");
    }
    int samples = 0;
    if (run.Cache().newspaperType != 0 && GetConfigBool("List.Newspaper.Sampling.Smart.Enabled")) {
        const bool residentialOnly = GetConfigBool("List.Newspaper.Sampling.NonLabeled.IncludeResidentialOnly");
        TServed served;
        int count = 0;
        for (const TRoute& route : SampledRoutes(list)) {
            if (run.RunState() == 2) break;
            samples += SampleRoute(run, route, residentialOnly, served, count);
        }
    }
    return run.RunState() == 2 ? -1 : samples;
}

int SetShopperStatus(TCloseRun& run)
{
    TPdmList& list = *run.List;
    TShopperRules r;
    r.automation = GetConfigInt("List.Shopper.Automation");
    if (run.Cache().shopperType == 1 || (r.automation != 1 && r.automation != 2)) return 0;
    r.newspaper = run.Cache().newspaperType != 0;
    r.limitedCoverage = GetConfigBool("List.Shopper.LimitedCoverage");
    r.minimumQuality = GetConfigInt("List.Shopper.MinimumAutomatedAddressQuality");
    r.extraField = Trim(GetConfigString("List.Shopper.ExtraField"));
    r.extraValue = GetConfigString("List.Shopper.ExtraValue");

    TServed served;
    ServeOtherLists(list, served);

    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select * from TBL_ADDRESS order by CASS_ID, NP_STATUS_ID, SHOPPER_STATUS_ID, ADDRESS_ID");
    q.ExecQuery();
    // The extra field is a column name from the settings: it is looked up among the row's columns, never put into SQL.
    const int extra = r.extraField.empty() ? -1 : q.FieldIndex(r.extraField);
    if (!r.extraField.empty() && extra < 0) {
        q.Close();
        throw EVxException("The shopper's extra field \"" + r.extraField + "\" (List.Shopper.ExtraField) is not a column "
                           "of the subscriber table. Correct it in Configure List before closing the shopper.");
    }
    TGroupedAddressUpdate statuses(list.dbcList, list.ibtList, "SHOPPER_STATUS_ID = :VALUE");
    int count = 0;
    int active = 0;
    for (; !q.Eof() && run.RunState() != 2; q.Next()) {
        CountLine(run, ++count);
        const int cassId = IntOrZero(q.FieldByName("CASS_ID"));
        int status = 1;
        if (IntOrZero(q.FieldByName("SHOPPER_DELIVERED_BY_ID")) == 3) {
            status = 2;
        } else {
            if (r.newspaper && r.automation == 1 && IntOrZero(q.FieldByName("NP_STATUS_ID")) == 1) {
                Serve(served, cassId);
                status = 2;
            }
            if (r.limitedCoverage &&
                !IsInShopperCoverage(list, q.FieldByName("ZIP").AsString(), q.FieldByName("CARRT").AsString()))
                status = 2;
            if (r.minimumQuality > 0 && IntOrZero(q.FieldByName("CASS_STATUS")) < r.minimumQuality) status = 2;
            if (status == 1 && cassId != 0 && !Serve(served, cassId)) status = 2;
            if (extra >= 0 && !q.Fields(extra).IsNull() && q.Fields(extra).AsString() == r.extraValue) status = 1;
        }
        const TVxFBField current = q.FieldByName("SHOPPER_STATUS_ID");
        if (current.IsNull() || current.AsInteger() != status)
            statuses.Add(std::to_string(status), q.FieldByName("ADDRESS_ID").AsInteger());
        if (status == 1) ++active;
    }
    q.Close();
    statuses.Run();
    return active;
}

}  // namespace closeissue
