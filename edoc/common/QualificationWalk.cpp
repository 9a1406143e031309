// The shared walk of the qualification reports (see QualificationWalk.h).
#include "edoc/common/QualificationWalk.h"

#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocText.h"

#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <map>

namespace edoc {

namespace {

// Sortation level by the level code: {non-automation only, automation only, both}.
struct TSortationRow {
    const char* NonAuto;
    const char* Auto;
    const char* Both;
};

// Cuts before trimming, so leading blanks use up part of the ten characters. Shorter and empty
// values pass through without error.
std::string Cut10(const std::string& value) { return Trim(value.substr(0, 10)); }

}  // namespace

std::string ContainerSortationLevel(TEDocClass kind, const std::string& code, bool anyAuto, bool anyNonAuto,
                                    char containerKind)
{
    static const std::map<std::string, TSortationRow> kLevels = {
        {"Sat", {"A", "A", "A"}},   {"HD", {"A", "A", "A"}},    {"CR", {"A", "A", "A"}},   {"5DS", {"D", "D", "D"}},
        {"M5DS", {"M", "M", "M"}},  {"5CR", {"B", "B", "B"}},   {"M5CR", {"H", "H", "H"}}, {"METR", {"K", "K", "K"}},
        {"3CR", {"C", "C", "C"}},   {"M3CR", {"U", "U", "U"}},  {"5DGS", {"M", "P", "N"}}, {"5D", {"I", "J", "G"}},
        {"3D", {"T", "S", "R"}},    {"SCF", {"X", "X", "X"}},   {"3DGS", {"", "", ""}},    {"ADC", {"Z", "Z", "Z"}},
        {"OMX", {"AB", "AB", "AB"}}, {"MADC", {"AB", "AB", "AB"}}, {"FSS", {"M", "P", "N"}}, {"FSC", {"S", "T", "R"}},
    };
    // Marketing Mail has a level for 3-digit scheme containers and its own for pallets.
    if (kind == TEDocClass::Marketing) {
        // These cases must come before the table lookup, whose rows would answer with an empty
        // level for 3DGS, Z for ADC and AB for OMX.
        if (code == "3DGS") return "V";
        if (code == "ADC" && containerKind == '5') return "AD";
        if (code == "OMX" && containerKind == '5') return "AE";
    }
    const auto row = kLevels.find(code);
    if (row == kLevels.end()) return {};
    if (anyAuto && anyNonAuto) return row->second.Both;
    // A group with neither flag set also ends up in the non-automation column.
    return anyAuto ? row->second.Auto : row->second.NonAuto;
}

// Gives F, B or O. In a Full-Service mailing the line itself can earn F or B; in other mailings
// the result is never F, and B goes to automation lines and to carrier-route lines when
// carrierRouteFlag is set.
std::string DetailServiceLevel(TEDocClass kind, const std::string& line, bool fullService, bool carrierRouteFlag)
{
    const char c818 = ColChar(line, 818);
    const bool eligible = IsFullServiceEligible(line);
    if (fullService) {
        std::string level = "O";
        if (IsFullServiceLine(line))
            level = "F";
        else if (c818 == ' ' && eligible && IsCarrierRouteRate(line) && carrierRouteFlag)
            level = "F";
        // Runs after F may have been set and overrides it. The carrier-route F above needs a blank
        // column 818, so only an F from IsFullServiceLine can turn into B here.
        if (c818 != ' ' && c818 != 'T' && ColChar(line, 254) == 'A' && eligible && !IsCarrierRouteRate(line)) level = "B";
        return level;
    }
    if (Cols(line, 254, 2) == "Af") return "B";
    // Periodicals keep a line marked not to be sent as Full-Service (column 672) out.
    const bool kept = kind == TEDocClass::Periodicals && ColChar(line, 672) == 'T';
    if (IsCarrierRouteRate(line) && carrierRouteFlag && !kept) return "B";
    return "O";
}

// Kind 1 with a number of two blanks and 12 gives 1T0012. An unknown kind gets the prefix with S.
std::string ContainerDisplayName(char containerKind, const std::string& number)
{
    static const std::map<char, std::string> kPrefixes = {{'1', "1T"}, {'2', "2T"}, {'3', "ET"}, {'4', "FT"}, {'5', " P"}};
    const auto prefix = kPrefixes.find(containerKind);
    std::string name = (prefix == kPrefixes.end() ? std::string(" S") : prefix->second) + number;
    // Starts at 1 because some prefixes begin with a blank that must not become a zero.
    for (std::size_t i = 1; i < name.size(); ++i)
        if (name[i] == ' ') name[i] = '0';
    return name;
}

// Fixed columns, as long as each value fits its width: the key in 5-10, MX in 44-45, the two
// weight-record fields in 50-55 and 61-65, copies in 81-90, pieces in 91-100 and the owner code
// from 101. FindVersionRecord looks for the key in columns 1-10, so the start of this layout and
// that search must change together.
std::string DocumentVersionRecord(const std::string& groupKey, const std::string& weightLine, int copies, int pieces,
                                  const std::string& ownerCode)
{
    return "    " + PadTo(groupKey, 6) + std::string(33, ' ') + "MX" + "    " + PadTo(Cols(weightLine, 24, 6), 6) +
           std::string(5, ' ') + PadTo(Cols(weightLine, 54, 5), 5) + "     NOTCATALOG" +
           RightJustify(std::to_string(copies), 10) + RightJustify(std::to_string(pieces), 10) + PadTo(ownerCode, 5);
}

// The result points into VersionLines and is not a copy, so it must not be kept across changes to
// that list. The flag is only ever set here, never cleared; the caller has to initialise it.
const std::string* FindVersionRecord(TpdgMXEP& d, const std::string& groupKey, bool& failed)
{
    const auto found = std::find_if(d.VersionLines.begin(), d.VersionLines.end(),
                                    [&](const std::string& record) { return ColsTrim(record, 1, 10) == Trim(groupKey); });
    if (found != d.VersionLines.end()) return &*found;
    d.Log("No version record for list " + Trim(groupKey) + ".");
    failed = true;
    return nullptr;
}

// Neither the counters nor QualificationFailed are reset here: an object serves one run, and a
// failure flag still true at the start keeps Visit from opening any group.
void TQualificationWalk::Run()
{
    WalkPostageLines(
        d_.PostageLines, [this](std::size_t i) { Visit(i); }, [this] { return d_.QualificationFailed; });
    if (groupOpen_ && !d_.QualificationFailed) CloseGroup();
}

// Sorts records by their first character: a question mark is a sort-table record, a greater-than
// sign a weight record, and the rest go to VisitHeader. A sort-table record may close the old
// group, open a new one, start a container or a detail, and then adds its counts to the pending
// detail.
void TQualificationWalk::Visit(std::size_t index)
{
    const std::string& line = d_.PostageLines[index];
    const char kind = line.empty() ? ' ' : line[0];
    if (kind == '>' && weightCount_++ == 0) firstWeight_ = index;
    if (kind != '?') {
        if (kind != '>') VisitHeader(line);
        return;
    }
    const std::string key = d_.GroupKey(line);
    // Closing comes before the LASTZ test, so a LASTZ record with a different key also ends the
    // group. Closing sends messages and may fail, which is why the flag is read again before a
    // group is opened.
    if (key != groupKey_ && groupOpen_) CloseGroup();
    const bool last = IsLastZ(line);
    if (key != groupKey_ && !last && !d_.QualificationFailed) OpenGroup(index);
    if (last || d_.QualificationFailed) return;
    // For the record that has just opened the group neither comparison should find a change,
    // because OpenGroup already took its container and detail.
    if (Cols(line, 17, 6) != containerID_) {
        // The finished detail has to be stored before NewDetail overwrites it and before
        // NewContainer adds the next container, or it would be lost or listed under the wrong
        // container.
        work_.push_back({false, {}, detail_});
        NewDetail(line);
        NewContainer(line);
    } else if (Trim(d_.DetailNumber(line)) != detailKey_) {
        work_.push_back({false, {}, detail_});
        NewDetail(line);
    }
    detail_.Pieces += LinePieces(line);
    detail_.Copies += LineCopies(line);
}

// Has to count by the same rules by which Visit opens groups, since CloseGroup compares its
// message number with this total to mark the last message. Sort records with keys A, A, B and a
// closing LASTZ give 2.
int TQualificationWalk::DetailMessageCount() const
{
    // The groups the walk will open: a list of only foreign pieces has a
    // weight record but sends no detail message.
    int groups = 0;
    std::string key = kNoGroup;
    WalkPostageLines(
        d_.PostageLines,
        [&](std::size_t i) {
            const std::string& line = d_.PostageLines[i];
            if (!IsSortLine(line) || IsLastZ(line) || d_.GroupKey(line) == key) return;
            key = d_.GroupKey(line);
            ++groups;
        },
        [] { return false; });
    return groups;
}

void TQualificationWalk::CloseGroup()
{
    // The last detail is still pending, as no later record has pushed it.
    work_.push_back({false, {}, detail_});
    if (messageCount_ < 0) messageCount_ = d_.CombinedRun ? 1 : DetailMessageCount();
    const int messageCount = messageCount_;
    const int versionBlocks = d_.CombinedRun ? weightCount_ : 1;
    // The summary goes out once, before the first detail message, and already needs the total
    // number of messages. That is why they are counted in a separate pass and not while walking.
    if (!summarySent_) {
        summarySent_ = true;
        SendSummary(messageCount, versionBlocks);
    }
    // A rejected summary holds back the detail message; the group is still cleared, so Run does
    // not close it a second time.
    if (!d_.QualificationFailed) {
        ++messageNumber_;
        SendDetailMessage(messageNumber_ == messageCount ? "Yes" : "No", versionBlocks);
    }
    work_.clear();
    groupOpen_ = false;
}

void TQualificationWalk::OpenGroup(std::size_t index)
{
    const std::string& line = d_.PostageLines[index];
    groupKey_ = d_.GroupKey(line);
    groupOpen_ = true;
    dmmSection_ = ColsTrim(line, 264, 12);
    // Every dot becomes a hyphen, so 1.2.3 is sent as 1-2-3.
    std::replace(dmmSection_.begin(), dmmSection_.end(), '.', '-');
    anyAuto_ = anyNonAuto_ = false;
    // Looks ahead over the group's records so that both flags are complete before NewContainer
    // calls TakeContainer. Setting them during the walk would show the first container only its
    // own record.
    for (std::size_t i = index; i + 1 < d_.PostageLines.size(); ++i) {
        const std::string& member = d_.PostageLines[i];
        if (!IsSortLine(member) || IsLastZ(member) || d_.GroupKey(member) != groupKey_) break;
        (Cols(member, 254, 2) == "Af" ? anyAuto_ : anyNonAuto_) = true;
    }
    NewDetail(line);
    NewContainer(line);
}

void TQualificationWalk::NewContainer(const std::string& line)
{
    containerID_ = Cols(line, 17, 6);
    work_.push_back({true, TakeContainer(line), {}});
}

// Visit compares detailKey_ with the trimmed DetailNumber of each record, so TakeDetail must put
// that same value into DetailID; otherwise every record would start a new detail.
void TQualificationWalk::NewDetail(const std::string& line)
{
    detail_ = TakeDetail(line);
    detailKey_ = detail_.DetailID;
}

void TQualificationWalk::SendSummaryFields(int messageCount, int versionBlocks)
{
    for (const std::string& command :
         {std::string("set onePassPlannedOrActualFlag = P"),
          "set TotalDocVersionWithPermitBlocksCount = " + std::to_string(versionBlocks),
          "set TotalMessageCount = " + std::to_string(messageCount), std::string("set replace = No"),
          std::string("set MixedMailFlag = No"), std::string("context /request/QualificationReportSummary"),
          std::string("set ByPassSeamlessAcceptance = Yes"), "set dMMSection = " + dmmSection_,
          std::string("set BatchManifestIndicator = No"), std::string("set customerQualificationReportID = 1"),
          std::string("set FormType = ") + SummaryFormType(), "set preparedDate = " + preparedDate_,
          std::string("set InformedAddressIndicator = No"), std::string("set logicalPhysicalBundleIndicator = P")})
        d_.Send(command);
    // Still inside the summary context; these fields must go out before the switch to the preparer
    // below.
    for (const auto& [name, value] : SummaryExtraFields())
        d_.Send(std::string("set ") + name + " = " + value);
    // Left as the current context on purpose: SendSummary sets the CRID and mailer ID there.
    d_.Send("context /request/QualificationReportSummary/QualificationReportPreparer");
}

void TQualificationWalk::SendSummary(int messageCount, int versionBlocks)
{
    d_.StartRequest("QualificationReportSummaryCreate");
    SendSummaryFields(messageCount, versionBlocks);
    // An agent is named by CRID alone. Without one the mailer is the preparer and, for
    // Full-Service, adds one mailer ID, the six-digit one if it is filled.
    if (!Trim(d_.AgentCRID).empty()) {
        d_.Send("set CRID = " + d_.AgentCRID);
    } else {
        d_.Send("set CRID = " + d_.CRID);
        if (d_.FullService)
            d_.Send(!Trim(d_.MailerID6).empty() ? "set MailerID6 = " + d_.MailerID6 : "set MailerID9 = " + d_.MailerID9);
    }
    SendPreparerPermit();
    d_.QualificationFailed = d_.SubmitRequest();
}

void TQualificationWalk::SendDetailMessage(const std::string& lastMessage, int versionBlocks)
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
    // SendVersions may leave the context anywhere, so it is set back to the report.
    d_.Send("context /request/QualificationReport");
    // Both numbers are incremented before use. OpenGroup puts a container first, so a detail
    // always has a parent: container, detail, detail, container, detail is numbered 0, 0/0, 0/1,
    // 1, 1/0.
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

// The fields in the table are sent even when empty, whereas those after it depend on the container
// type or the mailing.
void TQualificationWalk::SendContainer(const TContainerRecord& c, int index)
{
    const std::string number = std::to_string(index);
    d_.Send("context /request/QualificationReport/containerInfoData");
    d_.Send("Add " + number);
    d_.Send("Context " + number);
    for (const auto& [name, value] : TFieldList{{"physicalPostalCodeEntryPoint", c.PhysicalEntryZip},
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
    if (SendsEInduction() && c.Type == "Z") d_.Send("set eInductionIndicator = " + c.EInduction);
    if (!d_.SamplesPresent) d_.Send("set postageStatementMailingDate = " + Cut10(c.MailingDate));
    if (!Cut10(c.EntryLocaleKey).empty()) d_.Send("set EntryLocaleKey = " + Cut10(c.EntryLocaleKey));
    // Sent whole, unlike the table fields, which Cut10 limits to ten characters.
    if (!c.Barcode.empty() && c.Type != "V") d_.Send("set ContainerBarcode = " + c.Barcode);
    if (d_.FullService) d_.Send("set scheduledShipDateTime = " + c.MailingDate + "T09:00:00");
    if (d_.MailOwnerDiffers()) {
        d_.Send("context /request/QualificationReport/containerInfoData/" + number + "/mailOwnerCRID");
        d_.Send("add");
        d_.Send("set 0 =" + Cut10(c.MailOwnerCRID));
    }
}

// The container number must be the one SendContainer just added, as the path is built from it.
void TQualificationWalk::SendDetail(const TDetailRecord& r, int container, int index)
{
    const std::string number = std::to_string(index);
    d_.Send("context /request/QualificationReport/containerInfoData/" + std::to_string(container) + "/containerDetailData");
    d_.Send("Add " + number);
    d_.Send("Context " + number);
    // Copies come before pieces. Both are strings, so a swap would compile unnoticed. Cut10 cannot
    // shorten a non-negative count, as a 32-bit int has at most ten digits.
    for (const auto& [name, value] : DetailFields(r, std::to_string(r.Copies), std::to_string(r.Pieces)))
        d_.Send(std::string("set ") + name + " = " + Cut10(value));
}

}  // namespace edoc
