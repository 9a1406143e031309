// The bundle detail: every bundle of a group of sort-table records, one
// BundleDetailCreateRequest per group, the bundle's counts summed over its
// records.
#include "edoc/common/CommonSteps.h"
#include "edoc/periodicals/PeriodicalCodes.h"
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocText.h"

#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <array>
#include <map>

namespace edoc {

namespace {

// Turns the dialog's postage lines into bundle detail requests, one group at a time. The walk
// gathers sort lines into records keyed by bundle number; a line with another group key first
// sends the gathered group, then opens the next request, and whatever remains after the walk is
// sent last. A request is therefore opened at a group's first line but filled and submitted only
// when the group ends. The dialog's BundleFailed flag is shared by all steps: once set, no further
// request is opened or submitted.
struct TBundleRecord {
    std::string Number, List, ContainerID, CarrierRoute, BundleLevel, ContainerLevel, BundleZip, Zone, EntryDiscount,
        ParentBundle;
    int Pieces = 0, Copies = 0;
    char InCounty = 'N', Automation = 'N', Machinable = 'N';
};

// Sortation level of a bundle by its level and automation (A) / machinable (M)
// flags: {A N M N, A N M Y, A Y M N, A Y M Y}.
std::string BundleSortation(TEDocClass kind, std::string level, const std::string& containerLevel, bool automation,
                            bool machinable)
{
    // The array index is 2 for automation plus 1 for machinable. A "5DG" bundle with automation
    // but not machinable takes index 2, "G"; with neither flag it takes index 0, "I".
    static const std::map<std::string, std::array<const char*, 4>> kLevels = {
        {"CRD", {"A", "A", "A", "A"}},     {"FSS", {"E", "E", "E", "E"}},     {"5DG", {"I", "I", "G", "J"}},
        {"5DGS", {"M", "M", "N", "P"}},    {"3DG", {"T", "T", "R", "S"}},     {"3DGS", {"T", "T", "T", "T"}},
        {"ADC", {"Z", "Z", "Z", "Z"}},     {"OMX", {"AH", "AH", "AH", "AH"}}, {"MADC", {"AB", "AB", "AB", "AB"}},
    };
    // Marketing Mail bundles of the automation ADC levels.
    static const TCodeTable kMarketingLevels = {{"AADC", "AA"}, {"MAAD", "AC"}};
    // A Periodicals firm bundle takes the row of its container's level.
    static const TCodeTable kFirm = {{"Sat", "CRD"}, {"HD", "CRD"},     {"CR", "CRD"},   {"5D", "5DG"},
                                     {"5DGS", "5DGS"}, {"3D", "3DG"},   {"3DGS", "3DGS"}, {"ADC", "ADC"},
                                     {"OMX", "OMX"},  {"MADC", "MADC"}, {"FSS", "FSS"}};
    // These two levels have no row in kLevels and ignore both flags, so they must be answered
    // first. For Periodicals the same levels fall through to an empty string.
    if (kind == TEDocClass::Marketing && kMarketingLevels.count(level)) return Lookup(kMarketingLevels, level);
    // Rewrites the level before the row is searched: a firm bundle in a "3D" container is treated
    // as "3DG" and yields "T" without automation.
    if (kind == TEDocClass::Periodicals && level == "FIRM") level = Lookup(kFirm, containerLevel);
    const auto row = kLevels.find(level);
    return row == kLevels.end() ? std::string() : row->second[(automation ? 2 : 0) + (machinable ? 1 : 0)];
}

class TBundleDetail {
public:
    TBundleDetail(TpdgMXEP& dialog, TEDocClass kind) : d_(dialog), kind_(kind) {}

    void Run()
    {
        WalkPostageLines(
            d_.PostageLines, [this](std::size_t i) { Visit(d_.PostageLines[i]); }, [this] { return d_.BundleFailed; });
        // A group whose "LASTZ" record carried its key is still to be sent.
        if (!records_.empty() && !d_.BundleFailed) SendGroup();
    }

private:
    void Visit(const std::string& line)
    {
        if (!IsSortLine(line)) return;
        const std::string number = d_.DetailNumber(line);
        const std::string key = d_.GroupKey(line);
        // Must run before groupKey_ changes and a new request starts, because the gathered records
        // belong to the request still open. A "LASTZ" line with a different key also sends the
        // group here, but leaves groupKey_ as it was.
        if (key != groupKey_ && !records_.empty()) SendGroup();
        if (key != groupKey_ && !IsLastZ(line) && !d_.BundleFailed) {
            groupKey_ = key;
            d_.StartRequest("BundleDetailCreateRequest");
            d_.Send("context BundleDetail");
        }
        if (IsLastZ(line) || d_.BundleFailed || Upper(Cols(line, 553, 5)) == "GROUP") return;
        const auto found = std::find_if(records_.begin(), records_.end(),
                                        [&](const TBundleRecord& r) { return r.Number == number; });
        // A repeated bundle number adds only to the counts; ZIP, levels and flags stay those of
        // its first record. Lines of 5 and 3 pieces for one bundle give a single record of 8. The
        // blank test on columns 209-214 applies only to a bundle not yet gathered.
        if (found != records_.end()) {
            found->Pieces += LinePieces(line);
            found->Copies += LineCopies(line);
        } else if (!IsWhitespace(Cols(line, 209, 6))) {
            records_.push_back(Record(line, number));
        }
    }

    void SendGroup()
    {
        SendRecords();
        // SubmitRequest returns true on failure. The request is not submitted if the flag was set
        // while the records were being sent. Clearing the records in either case lets bundle
        // numbers start afresh in the next group.
        if (!d_.BundleFailed) d_.BundleFailed = d_.SubmitRequest();
        records_.clear();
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
        // 'I' marks a bundle with something in columns 164-169. The same test chooses the columns
        // the zone is read from.
        r.InCounty = inCounty ? 'I' : 'N';
        // Columns 389-393 take precedence; the ZIP at column 144 serves only when they are blank.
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
        const bool periodicals = kind_ == TEDocClass::Periodicals;
        // SendGroup is called only with records present, so this is never negative: one record
        // gives 0, five give 12.
        d_.ShowProgress(3 * static_cast<int>(records_.size()) - 3);
        int n = 0;
        for (const TBundleRecord& r : records_) {
            const std::string* version = FindVersionRecord(d_, r.List, d_.BundleFailed);
            // Leaves before anything is sent for this record; the entries of earlier records have
            // already gone out. EndProgress still runs.
            if (!version) break;
            const std::string index = std::to_string(n++);
            // The full path is needed on each pass because the previous record left the context
            // inside its BundleVersion. Indexes restart at 0 for each group.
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
            if (periodicals) d_.Send(std::string("set OutsideCountyBundleIndicator = ") + r.InCounty);
            d_.Send("set SortationLevel = " + BundleSortation(kind_, r.BundleLevel, r.ContainerLevel,
                                                               r.Automation == 'Y', r.Machinable == 'Y'));
            // Looked up from the container's level, not the bundle's own: a "5D" container gives
            // "C".
            d_.Send("set BundleLevel = " + Lookup(kBundleLevelOfContainer, r.ContainerLevel));
            if (periodicals) d_.Send("set Zone = " + Lookup(kZones, r.Zone));
            d_.Send("set ParentBundleID = " + r.ParentBundle);
            d_.Send("context BundleVersion ");
            d_.Send("set versionID = " + ColsTrim(*version, 1, 10));
            d_.Send("set versionName = " + ColsTrim(*version, 11, 35));
            d_.StepProgress();
        }
        d_.EndProgress();
    }

    TpdgMXEP& d_;
    TEDocClass kind_;
    // Starts with a control character so that the first line's key differs from it, even a blank
    // key, and opens a request.
    std::string groupKey_ = "\x01 no group";
    std::vector<TBundleRecord> records_;
};

}  // namespace

void SendBundleDetail(TpdgMXEP& d, TEDocClass kind)
{
    TBundleDetail(d, kind).Run();
}

}  // namespace edoc
