// The sample and bundle routes, the saturation counts and the insert names
// and codes of a sort input (see TPostalSortThread.h).
#include "closeissue/sortinput/TPostalSortThread.h"

#include "closeissue/counts/InsertsPerRoute.h"
#include "closeissue/sortinput/SortInputText.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBQuery.h"
#include "presort/core/VxPostalSort.h"
#include "session/list/VxSublistCondition.h"

#include <algorithm>
#include <cctype>

using namespace sortinput;

namespace {

std::string Text(TVxFBQuery& q, const char* column)
{
    TVxFBField f = q.FieldByName(column);
    return f.IsNull() ? std::string() : f.AsString();
}

// The first sublist of the run marked for sampling; 0 when none.
int SamplingSublist(TVxFBDatabase& db, TVxFBTransaction& tr, bool shopperRun)
{
    TVxFBQuery q(db, tr);
    q.SetSQL(std::string("Select SUBLIST_ID, SAMPLING_FLAG From TBL_SUBLIST ") +
             (shopperRun ? "Where SHOPPER_FLAG = 'T' " : "Where ACTIVE_FLAG = 'T' ") +
             "Order by SAMPLING_FLAG DESC, SUBLIST_ID ASC");
    for (q.ExecQuery(); !q.Eof(); q.Next())
        if (!q.Fields(1).IsNull() && q.Fields(1).AsString() == "T") return q.Fields(0).AsInteger();
    return 0;
}

bool ValidZip(const std::string& zip) { return DigitsOrBlanks(zip); }
bool ValidRoute(const std::string& route) { return LettersDigitsOrBlanks(route); }

}  // namespace

// ---------------------------------------------------------------- sample and bundle routes

void TPostalSortThread::WriteSampleRoutes(bool samplingRoutes, bool newspaperRun)
{
    hasSampleList_ = samplingRoutes;
    if (!samplingRoutes) return;
    int samplingSublist = SamplingSublist(db_, tr_, !newspaperRun);
    if (newspaperRun) {
        if (Keys.B("List.Newspaper.Sampling.NonLabeled.Enabled")) {
            TVxFBQuery q(db_, tr_);
            q.SetSQL("select SMART_SAMPLING_ID, ZIP_5, CARRT from TBL_SMART_SAMPLING where SAMPLING = 'T' and "
                     "LABELED = 'F' and ZIP_5 is not null and CARRT is not null order by SMART_SAMPLING_ID");
            TVxFBQuery sampled(db_, tr_);
            sampled.SetSQL("update TBL_SMART_SAMPLING set LAST_SAMPLED = :LAST_SAMPLED where SMART_SAMPLING_ID = :ID");
            struct TCandidate {
                int id;
                std::string zip, route;
            };
            std::vector<TCandidate> taken;
            for (q.ExecQuery(); !q.Eof(); q.Next()) {
                const std::string zip = Trim(Text(q, "ZIP_5")), route = Trim(Text(q, "CARRT"));
                if (zip.size() != 5 || route.size() != 4 || !ValidZip(zip) || !ValidRoute(route)) continue;
                if (!b001_.empty() && std::toupper(static_cast<unsigned char>(route[0])) == 'B' &&
                    std::find(b001_.begin(), b001_.end(), zip) != b001_.end()) {
                    std::string upper = route;
                    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    if (upper != "B001") continue;
                }
                taken.push_back({q.FieldByName("SMART_SAMPLING_ID").AsInteger(), zip, route});
            }
            for (const TCandidate& c : taken) {
                const std::string line = c.zip + " " + c.route + " " + Zeros(samplingSublist, 6);
                sampleList_.push_back(line);
                Option(line);
                sampled.ParamByName("LAST_SAMPLED").SetAsDate(IssueDate);
                sampled.ParamByName("ID").SetAsInteger(c.id);
                sampled.ExecQuery();
            }
        }
    } else {
        TVxFBQuery q(db_, tr_);
        q.SetSQL("select ZIP_5DIGIT, CARRT from TBL_SAT_SAMP_BUNDLE where BUNDLE_FLAG = 'T' and ZIP_5DIGIT is not null "
                 "and CARRT is not null order by SAT_SAMP_BUNDLE_ID");
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            const std::string zip = Text(q, "ZIP_5DIGIT"), route = Text(q, "CARRT");
            if (zip.size() != 5 || route.size() != 4 || !ValidZip(zip) || !ValidRoute(route)) continue;
            const std::string line = zip + " " + route + " 000000";
            sampleList_.push_back(line);
            Option(line);
        }
    }
    if (samplingSublist == 0) RenumberSampleRoutes(newspaperRun);
}

void TPostalSortThread::RenumberSampleRoutes(bool newspaperRun)
{
    const std::string zipColumn = newspaperRun ? "ZIP_5" : "ZIP_5DIGIT";
    const std::string table = newspaperRun ? "TBL_SMART_SAMPLING" : "TBL_SAT_SAMP_BUNDLE";
    TVxFBQuery sublists(db_, tr_);
    sublists.SetSQL(std::string("Select SUBLIST_ID, NAME, WHERE_CLAUSE from TBL_SUBLIST ") +
                    (newspaperRun ? "Where Active_FLAG = 'T' " : "Where SHOPPER_FLAG = 'T' ") + "Order by SUBLIST_ID");
    struct TCondition {
        int id;
        std::string name, where;
    };
    std::vector<TCondition> conditions;
    for (sublists.ExecQuery(); !sublists.Eof(); sublists.Next())
        conditions.push_back({sublists.Fields(0).AsInteger(), Text(sublists, "NAME"), Text(sublists, "WHERE_CLAUSE")});
    for (const TCondition& c : conditions) {
        if (Trim(c.where).empty() || IsSimpleSampleCondition(c.where)) continue;
        std::vector<std::vector<std::string>> rows;
        try {
            rows = VxReadSublistRows(db_, tr_, zipColumn + ", CARRT", table, "", RenameSublistColumn(c.where, "ZIP", zipColumn));
        } catch (const EVxSublistCondition& e) {
            throw EVxSublistRefused("The condition of sublist " + std::to_string(c.id) + " \"" + c.name +
                                    "\" was refused: " + e.what());
        } catch (const EVxFBError&) {
            continue;  // a condition on columns the route table lacks: the routes keep their numbers
        }
        for (const std::vector<std::string>& row : rows) {
            for (std::string& line : sampleList_) {
                if (line.compare(0, 5, Pad(row[0], 5)) == 0 && line.compare(6, 4, Pad(row[1], 4)) == 0) {
                    line.replace(11, 6, Zeros(c.id, 6));
                    break;
                }
            }
        }
    }
}

void TPostalSortThread::WriteSaturation(bool newspaperRun)
{
    TVxFBQuery q(db_, tr_);
    if (!newspaperRun) {
        q.SetSQL("select ZIP_5DIGIT, CARRT, SATURATION_COUNT from TBL_SAT_SAMP_BUNDLE order by SAT_SAMP_BUNDLE_ID");
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            const std::string zip = Text(q, "ZIP_5DIGIT"), route = Text(q, "CARRT");
            if (!ValidZip(zip) || !ValidRoute(route)) continue;
            const TVxFBField count = q.FieldByName("SATURATION_COUNT");
            Option(Pad(zip, 5) + " " + Pad(route, 4) + " " + Zeros(count.IsNull() ? 0 : count.AsInteger(), 4));
        }
        return;
    }
    if (!Keys.B("List.Newspaper.Sampling.NonLabeled.Enabled")) return;
    q.SetSQL("select ZIP_5, CARRT, OVERRIDE, DELSTATS_MAX from TBL_SMART_SAMPLING order by SMART_SAMPLING_ID");
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        if (q.FieldByName("ZIP_5").IsNull() || q.FieldByName("CARRT").IsNull()) continue;
        const std::string zip = Trim(Text(q, "ZIP_5")), route = Trim(Text(q, "CARRT"));
        if (zip.size() != 5 || route.size() != 4 || !ValidZip(zip) || !ValidRoute(route)) continue;
        const TVxFBField over = q.FieldByName("OVERRIDE"), max = q.FieldByName("DELSTATS_MAX");
        const int overrideCount = over.IsNull() ? 0 : over.AsInteger();
        Option(zip + " " + route + " " + Zeros(overrideCount >= 1 ? overrideCount : (max.IsNull() ? 0 : max.AsInteger()), 4));
    }
}

void TPostalSortThread::CodeSampleRoutes(int sublist)
{
    Progress("Check for Sample/Bundle routes.");
    const std::string number = Zeros(sublist, 6);
    for (std::string& line : sampleList_) {
        if (line.size() < 17 || line.compare(11, 6, number) != 0) continue;
        const std::string zip = line.substr(0, 5), route = line.substr(6, 4);
        std::string routeCode = FindRouteInsertCode(zip, route);
        const std::string zipCode = FindZipInsertCode(zip, codes_.allRouteFlag);
        if (routeCode == "000") routeCode = zipCode;
        line = line.substr(0, 17) + " " + routeCode + " " + zipCode;
    }
}

// ---------------------------------------------------------------- inserts

void TPostalSortThread::WriteSublistHeader(const std::string& name, int sublist, int combination, int mailEntryId)
{
    Option(Pad(NoControls(name), 25) + " " + Zeros(sublist, 3) + " " + Zeros(combination, 4) + " H " + Zeros(mailEntryId, 4));
}

void TPostalSortThread::WriteInsertNames(int sublist, bool first, bool newspaperRun, bool insertNames)
{
    Progress("Process Insert Table for Sub List " + std::to_string(sublist));
    inserts::AssignInsertsToRoutes(db_, tr_, newspaperRun, sublist, Keys.B("List.PostalSort.Standard.InsertsInAllLists"));
    const inserts::TInsertAssignment& a = inserts::InsertAssignment();
    codes_.hasRoutes = false;
    codes_.index.clear();
    codes_.allRouteNames = !a.allRouteNames.empty();
    if (first) Option("[Insert Names]");
    usedCombinations_.assign(inserts::kMaxCombinations + 2, false);
    highestCombination_ = 1;
    if (insertNames && (!a.routes.empty() || !a.allRouteNames.empty())) {
        auto insertLine = [&](const std::string& name, int combination) {
            Option(Pad(NoControls(name), 25) + " " + Zeros(sublist, 3) + " " + Zeros(combination, 4));
            usedCombinations_[static_cast<std::size_t>(combination)] = true;
        };
        // The code list covers every route of the table.
        for (const inserts::TInsertRouteEntry& e : a.routes) {
            if (e.zip.empty() || e.zip[0] > '9' || !DigitsOrBlanks(e.zip) || !LettersDigitsOrBlanks(e.carrt)) continue;
            const std::string line = Pad(e.zip, 5) + " " + Pad(e.carrt, 4) + " " + Zeros(e.combination, 3);
            codes_.hasRoutes = true;
            codes_.index.emplace(line.substr(0, 10), line.substr(11, 3));
        }
        int previous = -1;
        for (const inserts::TInsertRouteEntry& e : a.routes) {
            highestCombination_ = std::max(highestCombination_, e.combination);
            if (e.combination == previous) continue;
            previous = e.combination;
            if (e.zip.empty() || e.zip[0] > '9') continue;
            for (std::size_t k = 0; k < a.inserts.size(); ++k)
                if ((e.set[k / 32] >> (k % 32)) & 1u) insertLine(a.inserts[k].name, e.combination);
        }
        codes_.allRouteFlag = false;
        for (int c = 1; c <= highestCombination_; ++c)
            for (const std::string& name : a.allRouteNames) {
                if (name.empty()) continue;
                insertLine(name, c);
                codes_.allRouteFlag = true;
            }
    }
    if (sublist > 0)
        for (int c = 1; c < static_cast<int>(usedCombinations_.size()); ++c)
            if (usedCombinations_[static_cast<std::size_t>(c)])
                WriteSublistHeader(currentSublistName_, sublist, c, currentSublistEntry_);
}

std::string TPostalSortThread::FindRouteInsertCode(const std::string& zip, const std::string& route) const
{
    return RouteCode(codes_, zip, route);
}

std::string TPostalSortThread::FindZipInsertCode(const std::string& zip, bool allRouteFlag) const
{
    return ZipCode(codes_, zip, allRouteFlag);
}

std::string TPostalSortThread::RouteCode(const TPassCodes& codes, const std::string& zip, const std::string& route)
{
    if (!codes.hasRoutes) return codes.allRouteNames ? "001" : "000";
    auto found = codes.index.find(Pad(zip, 5) + " " + Pad(route, 4));
    return found == codes.index.end() ? "000" : found->second;
}

std::string TPostalSortThread::ZipCode(const TPassCodes& codes, const std::string& zip, bool allRouteFlag)
{
    if (!codes.hasRoutes) return codes.allRouteNames ? "001" : "000";
    auto found = codes.index.find(Pad(zip, 5) + "     ");
    if (found != codes.index.end()) return found->second;
    found = codes.index.find(Pad(zip.substr(0, 3), 5) + "     ");
    if (found != codes.index.end()) return found->second;
    return allRouteFlag ? "001" : "000";
}
