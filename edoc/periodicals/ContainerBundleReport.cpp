// The Periodicals container-bundle report (bundles, sacks, trays and
// pallets counted by level, one request per list group) and the run of the
// bundle detail.
#include "edoc/common/CommonSteps.h"
#include "edoc/common/QualificationWalk.h"
#include "edoc/periodicals/PeriodicalCodes.h"
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocText.h"
#include "edoc/session/TpdgMXEP.h"

#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <map>

using namespace edoc;

namespace {

// A count of one level in a group: 'B' bundles, 'C' sacks or trays, 'P' pallets.
struct TSummaryRecord {
    char Kind;
    // Two halves of two columns: the container level, then the bundle level for 'B' or the entry
    // level for 'C' and 'P'.
    std::string Code;
    int Count;
    // Taken from the line that created the record; SendRecords finds the version record by it.
    std::string Version;
};

// One pass over PostageLines collects counts in records_ while the group key stays the same. When
// the key changes, the collected group is sent and submitted before the next request is started,
// so the lines of a group must lie together. An IsLastZ line with a new key flushes the last group
// but opens no request.
class TContainerBundleReport {
public:
    explicit TContainerBundleReport(TpdgMXEP& dialog) : d_(dialog) {}

    void Run()
    {
        WalkPostageLines(
            d_.PostageLines, [this](std::size_t i) { Visit(d_.PostageLines[i]); },
            [this] { return d_.ContainerBundleFailed; });
    }

private:
    void Visit(const std::string& line)
    {
        // The date goes into the records sent later, so the '8' line has to come before the sort
        // lines.
        if (!line.empty() && line[0] == '8') issueDate_ = USDateToISO(Cols(line, 25, 10));
        if (!IsSortLine(line)) return;
        const std::string key = d_.GroupKey(line);
        if (key != groupKey_ && !records_.empty()) {
            SendRecords();
            // SubmitRequest returns true on failure. A group that already failed in SendRecords is
            // not submitted and keeps its failure.
            if (!d_.ContainerBundleFailed) d_.ContainerBundleFailed = d_.SubmitRequest();
            records_.clear();
        }
        if (key != groupKey_ && !IsLastZ(line) && !d_.ContainerBundleFailed) {
            groupKey_ = key;
            d_.StartRequest("ContainerBundleReportCreateRequest");
            d_.Send("context containerBundleVersionRecords");
            // The marker equals neither a blank nor a number, so the first line of a group counts
            // its bundle and container even when they repeat the numbers of the group before.
            lastBundle_ = lastContainer_ = "\x01";
        }
        if (IsLastZ(line) || d_.ContainerBundleFailed) return;
        const bool counted = !IsWhitespace(Cols(line, 209, 6));
        // Changes of number are counted, not lines: bundle numbers 1, 1, 2, 2, 2 give two calls to
        // Count.
        if (ColsTrim(line, 40, 6) != lastBundle_) {
            Count(line, 'B', Cols(line, 503, 4), counted);
            lastBundle_ = ColsTrim(line, 40, 6);
        }
        if (ColsTrim(line, 17, 6) != lastContainer_) {
            Count(line, ColChar(line, 33) == '5' ? 'P' : 'C', Cols(line, 509, 4), counted);
            lastContainer_ = ColsTrim(line, 17, 6);
        }
    }

    void Count(const std::string& line, char kind, const std::string& code, bool counted)
    {
        if (IsWhitespace(code) || code.empty()) return;
        // Version is not part of the match. A line with blank columns 209 to 214 can raise an
        // existing record but cannot create one.
        const auto found = std::find_if(records_.begin(), records_.end(),
                                        [&](const TSummaryRecord& r) { return r.Kind == kind && r.Code == code; });
        if (found != records_.end())
            ++found->Count;
        else if (counted)
            records_.push_back({kind, code, 1, Cols(line, d_.GroupKeyColumn, 6)});
    }

    void SendRecords()
    {
        static const std::map<char, const char*> kPaths = {{'B', "BundleVersionRecord"},
                                                           {'C', "sackTrayContainerVersionRecord"},
                                                           {'P', "PalletContainerVersionRecord"}};
        d_.ShowProgress(3 * static_cast<int>(records_.size()) - 3);
        // One pass per kind, because each kind has its own array in the request, numbered from 0.
        // Records B, C, B go out as B 0, B 1, C 0.
        for (char kind : {'B', 'C', 'P'}) {
            int index = 0;
            for (const TSummaryRecord& r : records_) {
                if (r.Kind != kind || d_.ContainerBundleFailed) continue;
                const std::string* version = FindVersionRecord(d_, r.Version, d_.ContainerBundleFailed);
                if (!version) break;
                const std::string n = std::to_string(index++);
                d_.Send(std::string("context /request/containerBundleVersionRecords/") + kPaths.at(kind));
                d_.Send("Add " + n);
                d_.Send("Context " + n);
                d_.Send("context publicationInfo ");
                d_.SendPermitBlock();
                d_.Send("Context ..");
                d_.Send("context documentVersionData ");
                d_.Send("set versionID = " + ColsTrim(*version, 1, 10));
                d_.Send("set versionName = " + ColsTrim(*version, 11, 35));
                d_.Send("set PieceWeight = " + ColsTrim(*version, 46, 10));
                d_.Send("set adPercent = " + ColsTrim(*version, 56, 10));
                d_.Send("Context ..");
                // A bundle code "5DCR" splits into "5D" and "CR", sent as levels "5" and "C". The
                // code needs at least two characters, since substr throws on a shorter string.
                const std::string containerLevel = r.Code.substr(0, 2), level = r.Code.substr(2, 2);
                if (kind == 'B') {
                    d_.Send("set chargeableContainerLevel = " + Lookup(kBundleContainerLevels, containerLevel));
                    d_.Send("set ChargeableBundleLevel = " + Lookup(kBundleLevels, level));
                    d_.Send("set Bundles = " + std::to_string(r.Count));
                } else {
                    d_.Send("set chargeableContainerLevel = " + Lookup(kContainerLevels, containerLevel));
                    d_.Send("set chargeableEntryLevel = " + Lookup(kEntryLevels, level));
                    d_.Send("set containers = " + std::to_string(r.Count));
                }
                d_.Send("set issueDate = " + issueDate_);
                d_.StepProgress();
            }
        }
        d_.EndProgress();
    }

    TpdgMXEP& d_;
    std::string issueDate_, groupKey_ = "\x01 no group", lastBundle_, lastContainer_;
    std::vector<TSummaryRecord> records_;
};

}  // namespace

// CombinedRun is set before the walk because GroupKey reads it to choose the column. The sort
// brings lines of one combined list together, and the list order is restored after a failure too.
void TpdgMXEP::SendPeriodicalContainerBundleReport()
{
    CombinedRun = IsCombinedRun(PostageLines);
    if (CombinedRun) SortLinesByCombinedList();
    ContainerBundleFailed = false;
    TContainerBundleReport(*this).Run();
    if (CombinedRun) RestoreListOrder();
}

void TpdgMXEP::SendPeriodicalBundleDetail()
{
    CombinedRun = IsCombinedRun(PostageLines);
    if (CombinedRun) SortLinesByCombinedList();
    BundleFailed = false;
    SendBundleDetail(*this, TEDocClass::Periodicals);
    if (CombinedRun) RestoreListOrder();
}
