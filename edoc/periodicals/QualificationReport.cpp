// The Periodicals qualification report: one summary message and one detail
// message per list group, describing every version, container and container
// detail; it leaves VersionLines behind for the later steps.
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocText.h"
#include "edoc/session/TpdgMXEP.h"

#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"

#include <cctype>
#include <map>

using namespace edoc;

namespace {

struct TContainerRecord {
    std::string PhysicalEntryZip, CarrierRoute, DisplayName, Type, ID, DestinationZip, EntryType, EntryZip,
        SortationLevel, MailOwnerCRID, MailingDate, Barcode, EInduction, EntryLocaleKey;
};

struct TDetailRecord {
    std::string EntryDiscountType, RateLevel, Zip, CarrierRoute, InOutCounty, ServiceLevel, VersionID, Zone, DetailID;
    int Pieces = 0, Copies = 0;
};

// A working record of a group: a container or one of its details.
struct TWorkRecord {
    bool IsContainer = false;
    TContainerRecord Container;
    TDetailRecord Detail;
};

// Sortation level by the bundle's level code: {non-auto only, auto only, both}.
struct TSortationRow {
    const char* NonAuto;
    const char* Auto;
    const char* Both;
};

std::string SortationLevel(const std::string& code, bool anyAuto, bool anyNonAuto)
{
    static const std::map<std::string, TSortationRow> kLevels = {
        {"Sat", {"A", "A", "A"}},   {"HD", {"A", "A", "A"}},    {"CR", {"A", "A", "A"}},   {"5DS", {"D", "D", "D"}},
        {"M5DS", {"M", "M", "M"}},  {"5CR", {"B", "B", "B"}},   {"M5CR", {"H", "H", "H"}}, {"METR", {"K", "K", "K"}},
        {"3CR", {"C", "C", "C"}},   {"M3CR", {"U", "U", "U"}},  {"5DGS", {"M", "P", "N"}}, {"5D", {"I", "J", "G"}},
        {"3D", {"T", "S", "R"}},    {"SCF", {"X", "X", "X"}},   {"3DGS", {"", "", ""}},    {"ADC", {"Z", "Z", "Z"}},
        {"OMX", {"AB", "AB", "AB"}}, {"MADC", {"AB", "AB", "AB"}}, {"FSS", {"M", "P", "N"}}, {"FSC", {"S", "T", "R"}},
    };
    const auto row = kLevels.find(code);
    if (row == kLevels.end()) return {};
    if (anyAuto && anyNonAuto) return row->second.Both;
    return anyAuto ? row->second.Auto : row->second.NonAuto;
}

std::string ServiceLevel(const std::string& line, bool fullService, bool rateFlag87)
{
    const char c818 = ColChar(line, 818);
    const bool eligible = IsFullServiceEligible(line);
    if (fullService) {
        std::string level = "O";
        if (IsFullServiceLine(line))
            level = "F";
        else if (c818 == ' ' && eligible && IsCarrierRouteRate(line) && rateFlag87)
            level = "F";
        if (c818 != ' ' && c818 != 'T' && ColChar(line, 254) == 'A' && eligible && !IsCarrierRouteRate(line)) level = "B";
        return level;
    }
    if (Cols(line, 254, 2) == "Af") return "B";
    if (IsCarrierRouteRate(line) && rateFlag87 && ColChar(line, 672) != 'T') return "B";
    return "O";
}

std::string Cut10(const std::string& value) { return Trim(value.substr(0, 10)); }

}  // namespace

namespace {

// The walk's state of one qualification report.
class TQualificationReport {
public:
    explicit TQualificationReport(TpdgMXEP& dialog) : d_(dialog) {}
    void Run();

private:
    void Visit(std::size_t index);
    void CloseGroup();
    void OpenGroup(std::size_t index);
    void TakeContainer(const std::string& line);
    void TakeDetail(const std::string& line);
    void AddDetailRecord() { work_.push_back({false, {}, detail_}); }
    void SendSummary(int messageCount, int versionBlocks);
    void SendDetailMessage(const std::string& lastMessage, int versionBlocks);
    void SendVersions();
    void SendContainer(const TContainerRecord& c, int index);
    void SendDetail(const TDetailRecord& r, int container, int index);

    TpdgMXEP& d_;
    std::string zoneMatrixDate_, mailingDate_, preparedDate_;
    std::size_t firstWeight_ = 0;
    int weightCount_ = 0;
    bool groupOpen_ = false, summarySent_ = false;
    int messageNumber_ = 0;
    std::string groupKey_, dmmSection_, containerID_, detailKey_;
    bool anyAuto_ = false, anyNonAuto_ = false;
    std::size_t entryIndex_ = 0;
    TDetailRecord detail_;
    std::vector<TWorkRecord> work_;
};

void TQualificationReport::Run()
{
    WalkPostageLines(
        d_.PostageLines, [this](std::size_t i) { Visit(i); }, [this] { return d_.QualificationFailed; });
}

void TQualificationReport::Visit(std::size_t index)
{
    const std::string& line = d_.PostageLines[index];
    switch (line.empty() ? ' ' : line[0]) {
    case '0':
        zoneMatrixDate_ = USDateToISO(Cols(line, 462, 10));
        d_.RateFlag87 = ColChar(line, 87) == 'Y';
        return;
    case '8':
        mailingDate_ = USDateToISO(Cols(line, 85, 10));
        preparedDate_ = USDateToISO(DateToStrUS(WorkingToday())) + "T12:00:00";
        return;
    case '>':
        if (weightCount_++ == 0) firstWeight_ = index;
        return;
    case '?':
        break;
    default:
        return;
    }
    const std::string key = d_.GroupKey(line);
    if (key != groupKey_ && groupOpen_) CloseGroup();
    const bool last = IsLastZ(line);
    if (key != groupKey_ && !last && !d_.QualificationFailed) OpenGroup(index);
    if (last || d_.QualificationFailed) return;
    if (Cols(line, 17, 6) != containerID_) {
        AddDetailRecord();
        TakeDetail(line);
        TakeContainer(line);
    } else if (Trim(d_.DetailNumber(line)) != detailKey_) {
        AddDetailRecord();
        TakeDetail(line);
    }
    detail_.Pieces += LinePieces(line);
    detail_.Copies += LineCopies(line);
}

void TQualificationReport::CloseGroup()
{
    AddDetailRecord();
    const int messageCount = d_.CombinedRun ? 1 : weightCount_;
    const int versionBlocks = d_.CombinedRun ? weightCount_ : 1;
    if (!summarySent_) {
        summarySent_ = true;
        SendSummary(messageCount, versionBlocks);
    }
    if (!d_.QualificationFailed) {
        ++messageNumber_;
        SendDetailMessage(messageNumber_ == messageCount ? "Yes" : "No", versionBlocks);
    }
    work_.clear();
    groupOpen_ = false;
}

void TQualificationReport::OpenGroup(std::size_t index)
{
    const std::string& line = d_.PostageLines[index];
    groupKey_ = d_.GroupKey(line);
    groupOpen_ = true;
    dmmSection_ = ColsTrim(line, 264, 12);
    for (char& c : dmmSection_)
        if (c == '.') c = '-';
    anyAuto_ = anyNonAuto_ = false;
    for (std::size_t i = index; i + 1 < d_.PostageLines.size(); ++i) {
        const std::string& member = d_.PostageLines[i];
        if (!IsSortLine(member) || IsLastZ(member) || d_.GroupKey(member) != groupKey_) break;
        (Cols(member, 254, 2) == "Af" ? anyAuto_ : anyNonAuto_) = true;
    }
    TakeDetail(line);
    TakeContainer(line);
}

void TQualificationReport::TakeContainer(const std::string& line)
{
    entryIndex_ = static_cast<std::size_t>(std::max(ColInt(line, 3, 6), 0));
    containerID_ = Cols(line, 17, 6);
    const std::string entry = entryIndex_ < d_.EntryPoints.size() ? d_.EntryPoints[entryIndex_] : std::string();
    TContainerRecord c;
    c.PhysicalEntryZip = Cols(line, 547, 5);
    c.CarrierRoute = ColsTrim(line, 150, 4);
    static const std::map<char, std::string> kPrefixes = {{'1', "1T"}, {'2', "2T"}, {'3', "ET"}, {'4', "FT"}, {'5', " P"}};
    const auto prefix = kPrefixes.find(ColChar(line, 33));
    c.DisplayName = (prefix == kPrefixes.end() ? std::string(" S") : prefix->second) + Cols(line, 568, 6);
    for (std::size_t i = 1; i < c.DisplayName.size(); ++i)
        if (c.DisplayName[i] == ' ') c.DisplayName[i] = '0';
    c.Type = ColChar(line, 33) == '4' ? "F" : ColChar(line, 33) == '5' ? "Z" : "S";
    if (ColInt(line, 568, 6) < 0) c.Type = "V";
    c.ID = ColsTrim(line, 17, 6);
    c.DestinationZip = ColsTrim(line, 382, 5);
    c.EntryType = entry.substr(0, 1);
    c.EntryZip = ColsTrim(entry, 11, 10);
    c.SortationLevel = SortationLevel(ColsTrim(line, 24, 4), anyAuto_, anyNonAuto_);
    c.MailOwnerCRID = d_.CRID;
    c.MailingDate = mailingDate_;
    c.Barcode = Trim(Cols(line, 710, 24));
    c.EInduction = "No";
    if (IsYes(d_.PostageLines[1], 536))
        for (int column : {600, 612}) {
            const std::string number = Cols(line, column, 5);
            if (number > "    0" && d_.FindReportLine(" " + number) && ColChar(d_.FoundReportLine, 267) == 'Y')
                c.EInduction = "Yes";
        }
    c.EntryLocaleKey = ColsTrim(entry, 21, 10);
    work_.push_back({true, c, {}});
}

void TQualificationReport::TakeDetail(const std::string& line)
{
    static const std::map<std::string, std::string> kDiscounts = {{"P_SCF", "S"}, {"P_ADC", "A"}, {"P_BMC", "N"}, {"P_FSS", "P"}};
    TDetailRecord r;
    const auto discount = kDiscounts.find(Upper(ColsTrim(line, 198, 5)));
    r.EntryDiscountType = discount == kDiscounts.end() ? "D" : discount->second;
    const bool inCounty = ColInt(line, 164, 6) != 0;
    if (inCounty) {
        r.RateLevel = ColsTrim(line, 192, 2);
        if (r.RateLevel == "BS") r.RateLevel = "PSRT";
        if (r.RateLevel == "FR") r.RateLevel = "FB";
    }
    if (ColInt(line, 209, 6) != 0) {
        r.RateLevel = ColsTrim(line, 237, 2);
        if (r.RateLevel == "SB") r.RateLevel = "FC";
        if (r.RateLevel == "SD") r.RateLevel = "FN";
    }
    r.Zip = ColsTrim(line, 382, 5);
    if (r.Zip.empty() || !std::isdigit(static_cast<unsigned char>(r.Zip[0]))) r.Zip = ColsTrim(line, 433, 5);
    r.CarrierRoute = ColsTrim(line, 150, 4);
    r.InOutCounty = inCounty ? "I" : "N";
    r.ServiceLevel = ServiceLevel(line, d_.FullService, d_.RateFlag87);
    r.VersionID = ColsTrim(line, d_.GroupKeyColumn, 6);
    r.Zone = ClassicZone(inCounty ? ColsTrim(line, 159, 4) : ColsTrim(line, 204, 4));
    r.DetailID = Trim(d_.DetailNumber(line));
    detailKey_ = r.DetailID;
    detail_ = r;
}

void TQualificationReport::SendSummary(int messageCount, int versionBlocks)
{
    d_.StartRequest("QualificationReportSummaryCreate");
    for (const std::string& command :
         {std::string("set onePassPlannedOrActualFlag = P"),
          "set TotalDocVersionWithPermitBlocksCount = " + std::to_string(versionBlocks),
          "set TotalMessageCount = " + std::to_string(messageCount), std::string("set replace = No"),
          std::string("set MixedMailFlag = No"), std::string("context /request/QualificationReportSummary"),
          std::string("set ByPassSeamlessAcceptance = Yes"), "set dMMSection = " + dmmSection_,
          std::string("set BatchManifestIndicator = No"), std::string("set customerQualificationReportID = 1"),
          std::string("set FormType = PE"), "set preparedDate = " + preparedDate_,
          std::string("set InformedAddressIndicator = No"), std::string("set logicalPhysicalBundleIndicator = P"),
          std::string("set softwareVendorZAPOption = Y"), "set zoneMatrixDate = " + zoneMatrixDate_,
          std::string("context /request/QualificationReportSummary/QualificationReportPreparer")})
        d_.Send(command);
    if (!Trim(d_.AgentCRID).empty()) {
        d_.Send("set CRID = " + d_.AgentCRID);
    } else {
        d_.Send("set CRID = " + d_.CRID);
        if (d_.FullService)
            d_.Send(!Trim(d_.MailerID6).empty() ? "set MailerID6 = " + d_.MailerID6 : "set MailerID9 = " + d_.MailerID9);
    }
    d_.SendPermitBlock();
    d_.QualificationFailed = d_.SubmitRequest();
}

void TQualificationReport::SendVersions()
{
    const TEDocLines& lines = d_.PostageLines;
    int n = 0;
    for (std::size_t w = firstWeight_; w < lines.size() && IsWeightLine(lines[w]); ++w) {
        const std::string list = ColsTrim(lines[w], 10, 6);
        const std::string* match = nullptr;
        for (const std::string& line : lines)
            if (IsSortLine(line) && ColsTrim(line, d_.GroupKeyColumn, 6) == list) {
                match = &line;
                break;
            }
        // A list without a sort-table line has no version to describe.
        if (!match || d_.GroupKey(*match) != groupKey_) continue;
        int copies = 0, pieces = 0;
        for (const std::string& line : lines) {
            if (IsLastZ(line)) break;
            if (IsSortLine(line) && ColsTrim(line, d_.GroupKeyColumn, 6) == list) {
                copies += LineCopies(line);
                pieces += LinePieces(line);
            }
        }
        const std::string number = std::to_string(n);
        d_.Send("context /request/QualificationReport/documentVersionDataWithPermit");
        d_.Send("Add " + number);
        d_.Send("Context " + number);
        d_.Send("set versionID = " + ColsTrim(*match, d_.GroupKeyColumn, 6));
        d_.Send("set versionName = MX");
        d_.Send("set PieceWeight = " + ColsTrim(lines[w], 24, 6));
        d_.Send("set adPercent = " + ColsTrim(lines[w], 54, 5));
        d_.Send("set totalCopies = " + std::to_string(copies));
        d_.VersionLines.push_back("    " + PadTo(Cols(*match, d_.GroupKeyColumn, 6), 6) + std::string(33, ' ') + "MX" +
                                  "    " + PadTo(Cols(lines[w], 24, 6), 6) + std::string(5, ' ') +
                                  PadTo(Cols(lines[w], 54, 5), 5) + "     NOTCATALOG" +
                                  RightJustify(std::to_string(copies), 10) + RightJustify(std::to_string(pieces), 10));
        d_.Send("context /request/QualificationReport/documentVersionDataWithPermit/" + number + "/permitPublicationData");
        d_.SendPermitBlock();
        d_.Send("context /request/QualificationReport/documentVersionDataWithPermit");
        ++n;
    }
}

void TQualificationReport::SendDetailMessage(const std::string& lastMessage, int versionBlocks)
{
    d_.ShowProgress(static_cast<int>(work_.size()) - 1);
    d_.StartRequest("QualificationReportDetailCreate");
    for (const std::string& command :
         {std::string("set onePassPlannedOrActualFlag = P"),
          "set TotalDocVersionWithPermitBlocksCount = " + std::to_string(versionBlocks),
          std::string("set replace = No"), std::string("set MixedMailFlag = No"), "set LastMessage = " + lastMessage,
          std::string("context /request/QualificationReport"),
          std::string("context /request/QualificationReport/customerQualificationReportID"), std::string("Add"),
          std::string("set 0 = 1"), std::string("context /request/QualificationReport/documentVersionDataWithPermit")})
        d_.Send(command);
    SendVersions();
    d_.Send("context /request/QualificationReport");
    int container = -1, detail = -1;
    for (const TWorkRecord& record : work_) {
        d_.StepProgress();
        if (record.IsContainer) {
            ++container;
            detail = -1;
            SendContainer(record.Container, container);
        } else {
            SendDetail(record.Detail, container, ++detail);
        }
    }
    d_.EndProgress();
    d_.QualificationFailed = d_.SubmitRequest();
}

void TQualificationReport::SendContainer(const TContainerRecord& c, int index)
{
    const std::string number = std::to_string(index);
    d_.Send("context /request/QualificationReport/containerInfoData");
    d_.Send("Add " + number);
    d_.Send("Context " + number);
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, std::string>>{{"physicalPostalCodeEntryPoint", c.PhysicalEntryZip},
                                                          {"CSADispatchNumber", "1"},
                                                          {"carrierRouteNumber", c.CarrierRoute},
                                                          {"containerDisplayName", c.DisplayName},
                                                          {"ContainerType", c.Type},
                                                          {"containerID", c.ID},
                                                          {"destinationZip", c.DestinationZip},
                                                          {"entryPointFacilityType", c.EntryType},
                                                          {"entryPointZip", c.EntryZip},
                                                          {"processingCategory", "FL"},
                                                          {"sortationLevel", c.SortationLevel},
                                                          {"overflowIndicator", ""},
                                                          {"uSPSPickup", "No"}})
        d_.Send(std::string("set ") + name + " = " + Cut10(value));
    if (IsYes(d_.PostageLines[1], 536) && c.Type == "Z") d_.Send("set eInductionIndicator = " + c.EInduction);
    if (!d_.SamplesPresent) d_.Send("set postageStatementMailingDate = " + Cut10(c.MailingDate));
    if (!Cut10(c.EntryLocaleKey).empty()) d_.Send("set EntryLocaleKey = " + Cut10(c.EntryLocaleKey));
    if (!c.Barcode.empty() && c.Type != "V") d_.Send("set ContainerBarcode = " + c.Barcode);
    if (d_.FullService) d_.Send("set scheduledShipDateTime = " + c.MailingDate + "T09:00:00");
    if (d_.MailOwnerDiffers()) {
        d_.Send("context /request/QualificationReport/containerInfoData/" + number + "/mailOwnerCRID");
        d_.Send("add");
        d_.Send("set 0 =" + Cut10(c.MailOwnerCRID));
    }
}

void TQualificationReport::SendDetail(const TDetailRecord& r, int container, int index)
{
    const std::string number = std::to_string(index);
    d_.Send("context /request/QualificationReport/containerInfoData/" + std::to_string(container) + "/containerDetailData");
    d_.Send("Add " + number);
    d_.Send("Context " + number);
    const std::string copies = std::to_string(r.Copies), pieces = std::to_string(r.Pieces);
    for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
             {"EntryDiscountType", r.EntryDiscountType}, {"rateLevel", r.RateLevel}, {"totalCopies", copies},
             {"totalPieces", pieces}, {"zipThreeFive", r.Zip}, {"carrierRouteNumber", r.CarrierRoute},
             {"InOutCountyIndicator", r.InOutCounty}, {"ActualPieces", copies}, {"RateLevelIndicator", ""},
             {"ContainerChargeContainerLevel", ""}, {"VersionID", r.VersionID}, {"Zone", r.Zone},
             {"Postage", "0.0"}, {"ContainerDetailID", r.DetailID.substr(0, 9)},
             {"ServiceLevelIndicator", r.ServiceLevel}})
        d_.Send(std::string("set ") + name + " = " + Cut10(value));
}

}  // namespace

void TpdgMXEP::SendPeriodicalQualificationReport()
{
    CombinedRun = IsCombinedRun(PostageLines);
    if (CombinedRun) SortLinesByCombinedList();
    VersionLines.clear();
    QualificationFailed = false;
    TQualificationReport(*this).Run();
    if (CombinedRun) RestoreListOrder();
}
