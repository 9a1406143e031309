/*
 * Keeps TBL_SMART_SAMPLING in step with the postal tables and the list's own counts. A ZIP row is
 * the parent of its route rows and carries their totals and summary flags. UpdateSampling is the
 * full pass: CDS ZIPs first, then the conversion of old sampling data, then the remaining ZIPs,
 * with UpdateZipRoutes doing the work for a ZIP and ending in UpdateZipSummary. Methods that write
 * set PendingChange, which CommitIfPending consults, and Busy holds off the other update entry
 * points during the pass. UpdateSpecialInsert separately maintains the sublist and insert records
 * flagged SMART_SAMPLE.
 */
#include "listconfig/sampling/TPdgSmartSampling.h"

#include "foundation/system/VxUserData.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "presort/core/VxPostalTables.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxStatusProgress.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Flag(bool value) { return value ? "T" : "F"; }

// "T" when every one is, "F" when none is, else null (some).
std::string Summary(int count, int all) { return count == all ? "T" : count == 0 ? "F" : ""; }

const char* const kPostalStats = "Vextorial Roriravidev 2.0 uses USPS  Delivery Statistics data to determine "
                                 "valid ZIP codes and routes. ";

}  // namespace

TPdgSmartSampling::TPdgSmartSampling(TPdmSmartSampling& data, const TVxPostalTables& tables, QWidget* owner)
    : data_(data), tables_(tables), owner_(owner)
{
}

// Entries begin with their ZIP, so a prefix match is enough. The test for an empty ZIP matters
// because an empty prefix would match any entry.
bool TPdgSmartSampling::IsCDS(const std::string& zip) const
{
    return std::any_of(CDSEntries.begin(), CDSEntries.end(),
                       [&](const std::string& entry) { return !zip.empty() && entry.rfind(zip, 0) == 0; });
}

// Brings one ZIP and its routes up to date: adds missing rows, refreshes the counts that differ,
// then writes the totals to the ZIP row. It does not commit; that is left to the caller.
void TPdgSmartSampling::UpdateZipRoutes(const std::string& zip, bool cds, std::vector<std::string> routes)
{
    if (zip.empty()) return;
    std::vector<TSamplingRow> rows = data_.ZipRows(zip);
    // Routes stored earlier but absent from the given list are added to it, so their counts are
    // refreshed too and the ZIP totals cover every stored route. This is why routes is taken by
    // value.
    for (const TSamplingRow& row : rows)
        if (!row.IsZip() && std::find(routes.begin(), routes.end(), row.carrt) == routes.end())
            routes.push_back(row.carrt);
    const std::string added = Flag(cds);
    // The ZIP row is expected first in the result of ZipRows. When it is missing it is inserted,
    // and the rows are read again to get its generated ID, which new routes need as PARENT_ID.
    if (rows.empty() || !rows.front().IsZip()) {
        std::string office;
        tables_.GetText32ByIndexOut(zip, office);
        data_.Exec("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, ZIP_5, CARRT, AUTO_ADDED, POST_OFFICE, "
                   "OVERRIDE) values (gen_id(GEN_TBL_SMART_SAMPLING_ID, 1), :ZIP_5, ' ', :AUTO_ADDED, :POST_OFFICE, 0)",
                   {{"ZIP_5", zip}, {"AUTO_ADDED", added}, {"POST_OFFICE", Trim(office).substr(0, 30)}});
        PendingChange = true;
        rows = data_.ZipRows(zip);
    }
    // A copy of the ZIP row as stored before this pass; the totals are compared with it further
    // down.
    const TSamplingRow zipRow = rows.front();
    const std::map<std::string, TRouteCounts> counts = data_.CountRoutes(zip, Options.residentialOnly);
    long long subscribers = 0, samples = 0, deliveries = 0, effective = 0;
    for (const std::string& route : routes) {
        auto stored = std::find_if(rows.begin(), rows.end(),
                                   [&](const TSamplingRow& r) { return !r.IsZip() && r.carrt == route; });
        TSamplingRow row;
        if (stored == rows.end()) {
            data_.Exec("insert into TBL_SMART_SAMPLING (SMART_SAMPLING_ID, PARENT_ID, ZIP_5, CARRT, AUTO_ADDED, "
                       "SAMPLING, LABELED, OVERRIDE) values (gen_id(GEN_TBL_SMART_SAMPLING_ID, 1), :PARENT_ID, :ZIP_5, "
                       ":CARRT, :AUTO_ADDED, 'F', 'F', 0)",
                       {{"PARENT_ID", std::to_string(zipRow.id)}, {"ZIP_5", zip}, {"CARRT", route}, {"AUTO_ADDED", added}});
            PendingChange = true;
            row.delstatsMax = row.subscribers = row.samples = -1;  // always written
        } else {
            row = *stored;
        }
        // A route without an entry in the map gets a default TRouteCounts, so old counts do not
        // linger in its row.
        auto found = counts.find(route);
        const TRouteCounts count = found == counts.end() ? TRouteCounts() : found->second;
        std::int32_t residential = 0;
        // Returns the total deliveries and fills residential through the reference; the option
        // decides which of the two is stored as the USPS count.
        const std::int32_t total = tables_.GetDeliveryCounts(zip + route, residential);
        const long long usps = Options.residentialOnly ? residential : total;
        // Writes only on a difference, so a ZIP that is already current causes no update and
        // leaves PendingChange alone.
        if (row.delstatsMax != usps || row.subscribers != count.subscribers || row.samples != count.samples) {
            data_.Exec("update TBL_SMART_SAMPLING set DELSTATS_MAX = :D, SUBSCRIBERS = :S, SAMPLES = :P "
                       "where ZIP_5 = :ZIP_5 and CARRT = :CARRT and PARENT_ID is not null",
                       {{"D", std::to_string(usps)}, {"S", std::to_string(count.subscribers)},
                        {"P", std::to_string(count.samples)}, {"ZIP_5", zip}, {"CARRT", route}});
            PendingChange = true;
        }
        subscribers += count.subscribers;
        samples += count.samples;
        deliveries += usps;
        // The ZIP row's OVERRIDE is a sum, not a user's entry. With routes of 400 (override 350)
        // and 300 (none), deliveries is 700 and effective 650.
        effective += row.override_ > 0 ? row.override_ : usps;
    }
    if (zipRow.subscribers != subscribers || zipRow.samples != samples || zipRow.delstatsMax != deliveries ||
        zipRow.override_ != effective) {
        data_.Exec("update TBL_SMART_SAMPLING set SUBSCRIBERS = :S, SAMPLES = :P, DELSTATS_MAX = :D, OVERRIDE = :O "
                   "where SMART_SAMPLING_ID = :ID",
                   {{"S", std::to_string(subscribers)}, {"P", std::to_string(samples)}, {"D", std::to_string(deliveries)},
                    {"O", std::to_string(effective)}, {"ID", std::to_string(zipRow.id)}});
        PendingChange = true;
    }
    UpdateZipSummary(zip);
    // "is distinct from" also matches a null AUTO_ADDED, which a plain <> would pass over. Exec's
    // result is taken as the number of rows changed, so PendingChange is set only for a real
    // change.
    if (data_.Exec("update TBL_SMART_SAMPLING set AUTO_ADDED = :A where ZIP_5 = :ZIP_5 and AUTO_ADDED is distinct from :A",
                   {{"A", added}, {"ZIP_5", zip}}) > 0)
        PendingChange = true;
}

// Derives the ZIP row's LABELED and SAMPLING from its route rows, which it reads afresh so that
// updates made just before are included. An empty result stands for a mixed state and is stored as
// null.
void TPdgSmartSampling::UpdateZipSummary(const std::string& zip)
{
    const std::vector<TSamplingRow> rows = data_.ZipRows(zip);
    if (rows.empty() || !rows.front().IsZip()) return;
    int n = 0, s = 0, l = 0;
    for (const TSamplingRow& row : rows) {
        if (row.IsZip()) continue;
        ++n;
        s += row.sampling == "T";
        l += row.labeled == "T";
    }
    const TSamplingRow& zipRow = rows.front();
    const std::string labeled = Summary(l, n);
    std::string sampling;
    // The meaning of SAMPLING depends on the tab. On tab 1 only the chosen routes count, and "T"
    // also needs a ZIP that was not added automatically. Elsewhere "T" needs every route both
    // chosen and labeled, and "F" means none is labeled. With three routes chosen and two labeled,
    // tab 1 gives "T" for a ZIP whose AUTO_ADDED is "F", the other tabs a mixed state.
    if (CurrentTab == 1) sampling = s == n && zipRow.autoAdded == "F" ? "T" : s == 0 ? "F" : "";
    else sampling = n == s && s == l ? "T" : l == 0 ? "F" : "";
    if (labeled == zipRow.labeled && sampling == zipRow.sampling) return;
    data_.Exec("update TBL_SMART_SAMPLING set LABELED = nullif(:L, ''), SAMPLING = nullif(:S, '') "
               "where SMART_SAMPLING_ID = :ID",
               {{"L", labeled}, {"S", sampling}, {"ID", std::to_string(zipRow.id)}});
    PendingChange = true;
}

// The summaries depend on CurrentTab, so those written under one tab can differ from what another
// needs. Does nothing while UpdateSampling is running, and does not commit.
void TPdgSmartSampling::UpdateAllZipSummaries()
{
    if (Busy) return;
    for (const std::string& zip : data_.AllZips()) UpdateZipSummary(zip);
}

// Refreshes the ZIPs in the table except those in skip, which the caller has dealt with. A ZIP for
// which the postal tables have no routes is reported and its rows are deleted.
void TPdgSmartSampling::UpdateCounts(const std::set<std::string>& skip)
{
    const std::vector<std::string> zips = data_.AllZips();
    const auto progress = NewStatusProgress();
    progress->SetTask("Updating all Smart Sampling Counts");
    progress->SetMax(static_cast<int>(zips.size()));
    progress->Show();
    std::vector<std::string> removed;
    for (const std::string& zip : zips) {
        // Stepped before the skip test, so the bar reaches its maximum even when ZIPs are skipped.
        progress->AddProgress("*");
        if (skip.count(zip)) continue;
        const std::vector<std::string> routes = tables_.GetCarrierRoutes(zip);
        if (routes.empty()) {
            removed.push_back(zip);
            ShowZipRemoved(zip, "Updating Counts for ZIPs");
        } else {
            UpdateZipRoutes(zip, IsCDS(zip), routes);
        }
    }
    for (const std::string& zip : removed) {
        // Matches on ZIP_5 alone, so the ZIP row and its routes go together.
        data_.Exec("delete from TBL_SMART_SAMPLING where ZIP_5 = :ZIP_5", {{"ZIP_5", zip}});
        PendingChange = true;
    }
    progress->Hide();
}

void TPdgSmartSampling::CommitIfPending()
{
    // CommitRetaining keeps the transaction active, so the caller can go on with further
    // statements in it.
    if (PendingChange && data_.ibtSmartSampling.InTransaction()) data_.ibtSmartSampling.CommitRetaining();
}

void TPdgSmartSampling::UpdateSampling()
{
    Busy = true;
    PendingChange = false;
    // Read before any counting, because UpdateZipRoutes uses residentialOnly to choose the
    // delivery count.
    Options = ReadSamplingOptions();
    std::set<std::string> handled;
    if (!CDSEntries.empty()) {
        const std::string task = "Updating CDS-Based Smart Sampling Data";
        const auto progress = NewStatusProgress();
        progress->SetTask(task);
        progress->SetMax(static_cast<int>(CDSEntries.size()));
        progress->Show();
        for (const std::string& entry : CDSEntries) {
            progress->AddProgress("*");
            const std::string zip = entry.substr(0, 5);
            // Several entries can share a ZIP; only the first one does the work. The set is later
            // passed to UpdateCounts as the ZIPs to skip.
            if (!handled.insert(zip).second) continue;
            const std::vector<std::string> routes = tables_.GetCarrierRoutes(zip);
            if (routes.empty()) ShowZipNotAdded(zip, task);
            else UpdateZipRoutes(zip, true, routes);
            CommitIfPending();
        }
        progress->Hide();
    }
    // Runs before UpdateCounts so that the ZIPs it adds are among those that pass reads from the
    // table.
    ConvertNonLabeledSampling();
    UpdateCounts(handled);
    // A full commit this time, which ends the transaction instead of retaining it.
    if (data_.ibtSmartSampling.InTransaction()) data_.ibtSmartSampling.Commit();
    PendingChange = false;
    Busy = false;
}

// Carries the old TBL_SAT_SAMP_BUNDLE choices into the sampling table, once per list, as long as
// the config flag is set. The first loop creates the ZIP and route rows; the second marks the
// chosen routes, which must exist by then because it only updates.
void TPdgSmartSampling::ConvertNonLabeledSampling()
{
    if (!GetConfigBool("List.Newspaper.Sampling.Convert")) return;
    struct TOldRoute {
        std::string zip, carrt, sample, bundle;
    };
    std::vector<TOldRoute> old;
    {
        // The old rows are read completely into memory and the query is closed before the first
        // write in the same transaction.
        TVxFBQuery q(data_.Database(), data_.ibtSmartSampling);
        q.SetSQL("select ZIP_5DIGIT, CARRT, SAMPLE_FLAG, BUNDLE_FLAG from TBL_SAT_SAMP_BUNDLE order by ZIP_5DIGIT, CARRT");
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            TOldRoute r;
            for (int c = 0; c < 4; ++c) {
                std::string* target[] = {&r.zip, &r.carrt, &r.sample, &r.bundle};
                *target[c] = q.Fields(c).IsNull() ? std::string() : Trim(q.Fields(c).AsString());
            }
            old.push_back(r);
        }
        q.Close();
    }
    const std::string task = "Converting Sample and Bundle Routes";
    const auto progress = NewStatusProgress();
    progress->SetTask("Converting Non-Labeled Sampling Data");
    // Both loops step once per old row, hence twice the row count.
    progress->SetMax(static_cast<int>(old.size() * 2));
    progress->Show();
    std::string previous;
    std::vector<std::string> routes;
    for (const TOldRoute& r : old) {
        progress->AddProgress("*");
        if (r.zip.empty()) continue;
        // Works because the query is ordered by ZIP: the routes of a ZIP are adjacent, so each ZIP
        // is processed once.
        if (r.zip != previous) {
            previous = r.zip;
            routes = tables_.GetCarrierRoutes(r.zip);
            if (routes.empty()) ShowZipNotAdded(r.zip, task);
            else UpdateZipRoutes(r.zip, false, routes);
        }
    }
    CommitIfPending();
    const int newspaperType = GetConfigInt("List.Newspaper.Type");
    for (const TOldRoute& r : old) {
        progress->AddProgress("*");
        // Type 1 takes the sample flag and type 2 the bundle flag; with another type no route is
        // chosen.
        const bool chosen = (newspaperType == 1 && r.sample == "T") || (newspaperType == 2 && r.bundle == "T");
        if (!chosen || r.zip.empty() || r.carrt.empty()) continue;
        if (data_.Exec("update TBL_SMART_SAMPLING set SAMPLING = 'T' where ZIP_5 = :ZIP_5 and CARRT = :CARRT and "
                       "PARENT_ID is not null",
                       {{"ZIP_5", r.zip}, {"CARRT", r.carrt}}) > 0)
            PendingChange = true;
    }
    CommitIfPending();
    // Cleared only after the commits, so a conversion interrupted by an exception is tried again
    // next time.
    SetConfigBool("List.Newspaper.Sampling.Convert", false);
    progress->Hide();
}

// Gives the lowest unused SUBLIST_ID from 1 to 999, or 0 when all are taken. With 1, 2 and 4 in
// use the result is 3. The upper limit also keeps the number within the three digits of the route
// code made in UpdateSpecialInsert.
int TPdgSmartSampling::FreeSublistId()
{
    std::set<int> used;
    TVxFBQuery q(data_.Database(), data_.ibtSmartSampling);
    q.SetSQL("select SUBLIST_ID from TBL_SUBLIST");
    for (q.ExecQuery(); !q.Eof(); q.Next()) used.insert(q.Fields(0).AsInteger());
    q.Close();
    for (int id = 1; id <= 999; ++id)
        if (!used.count(id)) return id;
    return 0;
}

// Ensures one flagged record each in TBL_SUBLIST and TBL_INSERT when the option is on, and removes
// them when it is off. It leaves its changes uncommitted, with PendingChange set.
void TPdgSmartSampling::UpdateSpecialInsert()
{
    if (Busy) return;
    PendingChange = true;
    if (!Options.useSpecialInsert) {
        data_.Exec("delete from TBL_SUBLIST where SMART_SAMPLE = 'T'");
        data_.Exec("delete from TBL_INSERT where SMART_SAMPLE = 'T'");
        return;
    }
    long long sublists = data_.Count("select count(*) from TBL_SUBLIST where SMART_SAMPLE = 'T'");
    // Rather than choose among duplicates, all are deleted and a single new one is made below; the
    // inserts are treated the same way.
    if (sublists > 1) {
        data_.Exec("delete from TBL_SUBLIST where SMART_SAMPLE = 'T'");
        sublists = 0;
    }
    if (sublists == 0) {
        const int id = FreeSublistId();
        if (id == 0) {
            vxui::MessageDlg(kNoFreeSublist, vxui::MsgDlgType::mtError, vxui::mbOK, owner_);
            // Switches the option off in memory and returns before any insert record is created,
            // since that record's route code is built from a sublist ID.
            Options.useSpecialInsert = false;
            return;
        }
        // The doubled quotes are SQL escaping; the stored clause reads SMART_SAMPLE='T'.
        data_.Exec("insert into TBL_SUBLIST (SUBLIST_ID, NAME, SMART_SAMPLE, WHERE_CLAUSE) values (:ID, "
                   "'Smart Sampling', 'T', 'SMART_SAMPLE=''T''')",
                   {{"ID", std::to_string(id)}});
    }
    data_.Exec("update TBL_SUBLIST set ACTIVE_FLAG = 'T', SHOPPER_FLAG = 'F' where SMART_SAMPLE = 'T'");
    long long inserts = data_.Count("select count(*) from TBL_INSERT where SMART_SAMPLE = 'T'");
    if (inserts > 1) {
        data_.Exec("delete from TBL_INSERT where SMART_SAMPLE = 'T'");
        inserts = 0;
    }
    if (inserts == 0) {
        data_.Exec("insert into TBL_INSERT (NAME, SMART_SAMPLE, WEIGHT) values ('Smart Sampling', 'T', 0)");
        // Reads back the key of the record just inserted. No other flagged insert is left at this
        // point, so max() finds that one.
        const long long insert = data_.Count("select max(INSERT_ID) from TBL_INSERT where SMART_SAMPLE = 'T'");
        const long long sublist = data_.Count("select min(SUBLIST_ID) from TBL_SUBLIST where SMART_SAMPLE = 'T'");
        char code[8];
        // Sublist 7 becomes "S007". The longest code, "S999", fits the buffer.
        std::snprintf(code, sizeof code, "S%03lld", sublist);
        data_.Exec("insert into TBL_INSERT_ROUTE (INSERT_ID, ROUTE_CODE) values (:ID, :CODE)",
                   {{"ID", std::to_string(insert)}, {"CODE", code}});
    }
    data_.Exec("update TBL_INSERT set NP_ACTIVE_FLAG = 'T', SHOPPER_ACTIVE_FLAG = 'F' where SMART_SAMPLE = 'T'");
}

// Logs first, if a log callback is set, and then shows the text. An unattended run gets only the
// log entry, because a modal message would wait for a user.
void TPdgSmartSampling::Report(const std::string& text, const std::string& task)
{
    if (LogWarning) LogWarning(task + ": " + text);
    if (!TPVxUserData().IsUnattended())
        vxui::MessageDlg(text, vxui::MsgDlgType::mtInformation, vxui::mbOK, owner_);
}

void TPdgSmartSampling::ShowZipNotAdded(const std::string& zip, const std::string& task)
{
    Report("The ZIP code " + zip + " was not added to your non-labeled sample routes.\r\n\n" + kPostalStats +
               "Only valid ZIP codes may be added for non-labeled sampling.",
           task);
}

// Reported while the rows still exist; UpdateCounts deletes them after its loop.
void TPdgSmartSampling::ShowZipRemoved(const std::string& zip, const std::string& task)
{
    Report("The ZIP code " + zip + " has been removed from your non-labeled sample routes.\r\n\n" + kPostalStats +
               "All valid sampling ZIP codes found in this list will be preserved.",
           task);
}
