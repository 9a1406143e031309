// The Periodicals container-bundle report (bundles, sacks, trays and
// pallets counted by level, one request per list group) and the bundle
// detail (every bundle of a group, one request per group).
#include "edoc/periodicals/PeriodicalCodes.h"
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocText.h"
#include "edoc/session/TpdgMXEP.h"

#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <array>
#include <map>

using namespace edoc;

namespace {

// A count of one level in a group: 'B' bundles, 'C' sacks or trays, 'P' pallets.
struct TSummaryRecord {
    char Kind;
    std::string Code;
    int Count;
    std::string Version;
};

struct TBundleRecord {
    std::string Number, List, ContainerID, CarrierRoute, BundleLevel, ContainerLevel, BundleZip, Zone, EntryDiscount,
        ParentBundle;
    int Pieces = 0, Copies = 0;
    char InCounty = 'N', Automation = 'N', Machinable = 'N';
};

// Sortation level of a bundle by its level and automation (A) / machinable (M)
// flags: {A N M N, A N M Y, A Y M N, A Y M Y}.
std::string BundleSortation(std::string level, const std::string& containerLevel, bool automation, bool machinable)
{
    static const std::map<std::string, std::array<const char*, 4>> kLevels = {
        {"CRD", {"A", "A", "A", "A"}},     {"FSS", {"E", "E", "E", "E"}},     {"5DG", {"I", "I", "G", "J"}},
        {"5DGS", {"M", "M", "N", "P"}},    {"3DG", {"T", "T", "R", "S"}},     {"3DGS", {"T", "T", "T", "T"}},
        {"ADC", {"Z", "Z", "Z", "Z"}},     {"OMX", {"AH", "AH", "AH", "AH"}}, {"MADC", {"AB", "AB", "AB", "AB"}},
    };
    // A firm bundle takes the row of its container's level.
    static const TCodeTable kFirm = {{"Sat", "CRD"}, {"HD", "CRD"},     {"CR", "CRD"},   {"5D", "5DG"},
                                     {"5DGS", "5DGS"}, {"3D", "3DG"},   {"3DGS", "3DGS"}, {"ADC", "ADC"},
                                     {"OMX", "OMX"},  {"MADC", "MADC"}, {"FSS", "FSS"}};
    if (level == "FIRM") level = Lookup(kFirm, containerLevel);
    const auto row = kLevels.find(level);
    return row == kLevels.end() ? std::string() : row->second[(automation ? 2 : 0) + (machinable ? 1 : 0)];
}

}  // namespace

namespace {

// Finds the version record of a list; a missing one fails the step with a line in the log.
const std::string* VersionRecord(TpdgMXEP& d, const std::string& version, bool& failed)
{
    const auto found = std::find_if(d.VersionLines.begin(), d.VersionLines.end(),
                                    [&](const std::string& record) { return ColsTrim(record, 1, 10) == Trim(version); });
    if (found != d.VersionLines.end()) return &*found;
    d.Log("No version record for list " + Trim(version) + ".");
    failed = true;
    return nullptr;
}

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
        if (!line.empty() && line[0] == '8') issueDate_ = USDateToISO(Cols(line, 25, 10));
        if (!IsSortLine(line)) return;
        const std::string key = d_.GroupKey(line);
        if (key != groupKey_ && !records_.empty()) {
            SendRecords();
            if (!d_.ContainerBundleFailed) d_.ContainerBundleFailed = d_.SubmitRequest();
            records_.clear();
        }
        if (key != groupKey_ && !IsLastZ(line) && !d_.ContainerBundleFailed) {
            groupKey_ = key;
            d_.StartRequest("ContainerBundleReportCreateRequest");
            d_.Send("context containerBundleVersionRecords");
            lastBundle_ = lastContainer_ = "\x01";
        }
        if (IsLastZ(line) || d_.ContainerBundleFailed) return;
        const bool counted = !IsWhitespace(Cols(line, 209, 6));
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
        for (char kind : {'B', 'C', 'P'}) {
            int index = 0;
            for (const TSummaryRecord& r : records_) {
                if (r.Kind != kind || d_.ContainerBundleFailed) continue;
                const std::string* version = VersionRecord(d_, r.Version, d_.ContainerBundleFailed);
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

class TBundleDetail {
public:
    explicit TBundleDetail(TpdgMXEP& dialog) : d_(dialog) {}

    void Run()
    {
        WalkPostageLines(
            d_.PostageLines, [this](std::size_t i) { Visit(d_.PostageLines[i]); }, [this] { return d_.BundleFailed; });
    }

private:
    void Visit(const std::string& line)
    {
        if (!IsSortLine(line)) return;
        const std::string number = d_.DetailNumber(line);
        const std::string key = d_.GroupKey(line);
        if (key != groupKey_ && !records_.empty()) {
            SendRecords();
            if (!d_.BundleFailed) d_.BundleFailed = d_.SubmitRequest();
            records_.clear();
        }
        if (key != groupKey_ && !IsLastZ(line) && !d_.BundleFailed) {
            groupKey_ = key;
            d_.StartRequest("BundleDetailCreateRequest");
            d_.Send("context BundleDetail");
        }
        if (IsLastZ(line) || d_.BundleFailed || Upper(Cols(line, 553, 5)) == "GROUP") return;
        const auto found = std::find_if(records_.begin(), records_.end(),
                                        [&](const TBundleRecord& r) { return r.Number == number; });
        if (found != records_.end()) {
            found->Pieces += LinePieces(line);
            found->Copies += LineCopies(line);
        } else if (!IsWhitespace(Cols(line, 209, 6))) {
            records_.push_back(Record(line, number));
        }
    }

    TBundleRecord Record(const std::string& line, const std::string& number) const
    {
        TBundleRecord r;
        r.Number = number;
        r.List = Cols(line, d_.GroupKeyColumn, 6);
        r.ContainerID = Cols(line, 17, 6);
        r.Pieces = LinePieces(line);
        r.Copies = LineCopies(line);
        r.CarrierRoute = Cols(line, 150, 4);
        r.BundleLevel = ColsTrim(line, 52, 4);
        r.ContainerLevel = ColsTrim(line, 47, 4);
        const bool inCounty = !IsWhitespace(Cols(line, 164, 6));
        r.InCounty = inCounty ? 'I' : 'N';
        r.BundleZip = IsWhitespace(Cols(line, 389, 5)) ? Cols(line, 144, 5) : Cols(line, 389, 5);
        r.Automation = Cols(line, 254, 2) == "Af" ? 'Y' : 'N';
        r.Machinable = Cols(line, 796, 4) == "Mchn" ? 'Y' : 'N';
        r.Zone = inCounty ? ColsTrim(line, 159, 4) : ColsTrim(line, 204, 4);
        r.EntryDiscount = ColsTrim(line, 198, 5);
        r.ParentBundle = RightJustify(ColsTrim(line, 40, 6), 6);
        return r;
    }

    void SendRecords()
    {
        static const TCodeTable kBundleLevelOfContainer = {{"Sat", "B"}, {"HD", "B"},   {"CR", "B"},   {"5D", "C"},
                                                           {"5DGS", "U"}, {"3D", "F"},  {"3DGS", "T"}, {"ADC", "H"},
                                                           {"OMX", "K"}, {"MADC", "L"}, {"FSS", "X"}};
        static const TCodeTable kDestinationEntries = {
            {"p_DDU", "D"}, {"p_SCF", "S"}, {"p_ADC", "A"}, {"p_BMC", "B"}, {"p_FSS", "P"}};
        static const TCodeTable kZones = {{"IC", "N"},  {"ICD", "N"}, {"DDU", "N"}, {"DFSS", "N"}, {"SCF", "N"},
                                          {"DADC", "N"}, {"1/2", "1"}, {"3", "3"},   {"4", "4"},     {"5", "5"},
                                          {"6", "6"},   {"7", "7"},   {"8", "8"},   {"9", "9"}};
        d_.ShowProgress(3 * static_cast<int>(records_.size()) - 3);
        int n = 0;
        for (const TBundleRecord& r : records_) {
            const std::string* version = VersionRecord(d_, r.List, d_.BundleFailed);
            if (!version) break;
            const std::string index = std::to_string(n++);
            d_.Send("context /request/BundleDetail");
            d_.Send("Add " + index);
            d_.Send("Context " + index);
            d_.Send("set ContainerID = " + Trim(r.ContainerID));
            d_.Send("set BundleID = " + Trim(r.Number));
            d_.Send("set TotalPieces = " + std::to_string(r.Pieces));
            d_.Send("set TotalCopies = " + std::to_string(r.Copies));
            d_.Send("set BundleZip = " + Trim(r.BundleZip));
            d_.Send("set DestinationEntry = " + Lookup(kDestinationEntries, r.EntryDiscount));
            d_.Send("set BundleCarrierRoute = " + Trim(r.CarrierRoute));
            d_.Send(std::string("set OutsideCountyBundleIndicator = ") + r.InCounty);
            d_.Send("set SortationLevel = " +
                    BundleSortation(r.BundleLevel, r.ContainerLevel, r.Automation == 'Y', r.Machinable == 'Y'));
            d_.Send("set BundleLevel = " + Lookup(kBundleLevelOfContainer, r.ContainerLevel));
            d_.Send("set Zone = " + Lookup(kZones, r.Zone));
            d_.Send("set ParentBundleID = " + r.ParentBundle);
            d_.Send("context BundleVersion ");
            d_.Send("set versionID = " + ColsTrim(*version, 1, 10));
            d_.Send("set versionName = " + ColsTrim(*version, 11, 35));
            d_.StepProgress();
        }
        d_.EndProgress();
    }

    TpdgMXEP& d_;
    std::string groupKey_ = "\x01 no group";
    std::vector<TBundleRecord> records_;
};

}  // namespace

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
    TBundleDetail(*this).Run();
    if (CombinedRun) RestoreListOrder();
}
