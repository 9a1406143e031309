// The Periodicals eDoc run: the driver, the mailing group's opening with its
// entry-point table, the common request framing, the cancel and close path.
#include "edoc/common/CommonSteps.h"
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocComparators.h"
#include "edoc/session/EDocText.h"
#include "edoc/session/TpdgMXEP.h"

#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <fstream>

using namespace edoc;

namespace {

// Sorts the contiguous sort-table lines in place.
void SortSortLines(TEDocLines& lines, const TEDocSortKeys& keys)
{
    // Only the first unbroken run of sort lines is sorted; the lines around it keep their places.
    // Without a sort line both iterators are the end and nothing changes.
    const auto first = std::find_if(lines.begin(), lines.end(), IsSortLine);
    const auto last = std::find_if_not(first, lines.end(), IsSortLine);
    TEDocLines sortLines(first, last);
    SortByKeys(sortLines, keys);
    std::copy(sortLines.begin(), sortLines.end(), first);
}

// The static string lets callers keep the returned reference when the index is past the end.
const std::string& LineOrEmpty(const TEDocLines& lines, std::size_t index)
{
    static const std::string none;
    return index < lines.size() ? lines[index] : none;
}

}  // namespace

// These three reorder PostageLines itself. The steps that call one of the first two call
// RestoreListOrder before they return, so the next step starts from the list order.
void TpdgMXEP::SortLinesByCombinedList() { SortSortLines(PostageLines, kSortRecordKeys); }
void TpdgMXEP::SortLinesByList() { SortSortLines(PostageLines, kSortRecordByListKeys); }
void TpdgMXEP::RestoreListOrder() { SortSortLines(PostageLines, kSortRecordShortKeys); }

std::string TpdgMXEP::DetailNumber(const std::string& line) const
{
    return UseAltContainerNumber ? Cols(line, 811, 6) : Cols(line, 40, 6);
}

// A combined run groups by the combined list number in column 10, other runs by GroupKeyColumn.
// The caller must have set CombinedRun for the current lines first.
std::string TpdgMXEP::GroupKey(const std::string& line) const
{
    return ColsTrim(line, CombinedRun ? 10 : GroupKeyColumn, 6);
}

// Returns to the root before starting, and leaves the context inside the request, so callers can
// go on with relative set commands.
void TpdgMXEP::StartRequest(const std::string& name)
{
    Send("context /");
    Send("start " + name);
    Send("context request");
    Send("set SubmitterTrackingID = " + NewSubmitterTrackingID());
}

// Returns true when the send failed, and goes back to the root either way.
bool TpdgMXEP::SubmitRequest()
{
    Send("context / ");
    Send("context request ");
    const bool failed = Send("send ");
    Send("context / ");
    return failed;
}

// Writes into whatever context is current, so the caller must enter the permit or publication
// block first.
void TpdgMXEP::SendPermitBlock()
{
    if (MailClass == 'S' || PeriodicalPending == 'Y') {
        SendPermitFields();
    } else {
        Send("set publicationnumber = " + PublicationNumber);
    }
}

void TpdgMXEP::SendPermitFields()
{
    Send("set permitNumber = " + PermitNumber);
    Send("set permitType = " + PermitType);
    Send("set permitZip4 = " + PermitZip4);
}

// Sets the full-service flags from the lines and labels, opens the mailing group, then runs the
// steps in order: qualification, container bundles, bundle detail, mail pieces, statements. A
// failed step ends the run, and the group is not closed here.
void TpdgMXEP::SendPeriodicals()
{
    SetupGlobals();
    if (NotConnected) return;
    const std::string& flags = LineOrEmpty(PostageLines, 1);
    // The last line is left out of the scans below. The empty test keeps size() - 1 from wrapping
    // round to a huge number.
    const std::size_t end = PostageLines.empty() ? 0 : PostageLines.size() - 1;
    ForceFullService = IsYes(flags, 485);
    LightPieces = true;
    for (std::size_t i = 0; i < end; ++i)
        if (IsWeightLine(PostageLines[i]) && !IsLightWeight(PostageLines[i])) LightPieces = false;
    // The flag's column depends on the line length: a line of 457 characters is read at column
    // 432, one of 458 at column 458.
    FullService = IsYes(flags, flags.size() > 457 ? 458 : 432);
    AllPiecesFullService = false;
    if (FullService) {
        bool counted = false;
        // Stops at the first sort line with a positive count in columns 568 to 573, so the weight
        // lines tested are those ahead of it. One that is not light clears FullService.
        for (std::size_t i = 0; i < end && !counted; ++i) {
            const std::string& line = PostageLines[i];
            if (IsWeightLine(line) && !IsLightWeight(line)) FullService = false;
            counted = IsSortLine(line) && ColInt(line, 568, 6) > 0;
        }
        FullService = FullService && (counted || ForceFullService);
        const auto fullServicePiece = [](const std::string& label) { return ColChar(label, 408) == 'Y'; };
        // any_of is false for an empty list, so a job without labels is not full service. all_of
        // is true for an empty list and could not decide this alone.
        FullService = FullService && std::any_of(LabelLines.begin(), LabelLines.end(), fullServicePiece);
        AllPiecesFullService = std::all_of(LabelLines.begin(), LabelLines.end(), fullServicePiece);
        for (std::size_t i = 0; i < end && AllPiecesFullService; ++i)
            if (IsSortLine(PostageLines[i]) && ColChar(PostageLines[i], 818) != 'T') AllPiecesFullService = false;
    }
    UseAltContainerNumber = flags.size() >= 460 && ColChar(flags, 460) == 'Y';

    OpenErrorCount = 0;
    do {
        // Another attempt is made only after a SOAP fault and while OpenErrorCount is below 25;
        // other failures leave the loop at once.
        OpenPeriodicalMailingGroup();
    } while (OpenFailed && SoapFault && OpenErrorCount < 25);
    InOpenRequest = false;
    if (OpenFailed || TimedOut || MailingGroupID.empty()) return;

    SendPeriodicalQualificationReport();
    if (QualificationFailed) {
        SaveCommandLog();
        return;
    }
    SendPeriodicalContainerBundleReport();
    // Saved before the failure test, so the commands of a failed container-bundle step are on disk
    // too.
    SaveCommandLog();
    if (ContainerBundleFailed) return;
    SendPeriodicalBundleDetail();
    if (BundleFailed) return;
    if (FullService) SendPeriodicalMailPieces();
    if (MailPieceFailed) return;
    SendPeriodicalStatementStep();
}

void TpdgMXEP::OpenPeriodicalMailingGroup()
{
    LogBanner("Periodical Mail Open Mailing Group Request");
    const std::size_t end = PostageLines.empty() ? 0 : PostageLines.size() - 1;
    // Copies, not references, because the loops below edit PostageLines in place.
    const std::string flags = LineOrEmpty(PostageLines, 1);
    const std::string statement = LineOrEmpty(PostageLines, 2);

    // With this flag the sort lines share combined list number 1, except those marked 999999.
    if (IsYes(flags, 567))
        for (std::size_t i = 0; i < end; ++i)
            if (IsSortLine(PostageLines[i]) && Cols(PostageLines[i], 10, 6) != "999999")
                SetCols(PostageLines[i], 10, "     1");

    // One entry per list number; entry 0 is a blank.
    const std::string type = ColChar(flags, 54) == 'S' ? "S" : "O";
    // An entry is fixed-width text: facility type in columns 1 to 10, ZIP in 11 to 20, locale key
    // in 21 to 30. The weight lines then add two fields of five, at 31 and 36.
    const std::string defaultEntry = PadTo(type, 10) + PadTo(Cols(flags, 7, 5), 10) + PadTo(Cols(statement, 645, 6), 10);
    int highest = 0;
    for (std::size_t i = 0; i < end; ++i)
        if (IsWeightLine(PostageLines[i])) highest = std::max(highest, ColInt(PostageLines[i], 10, 6));
    // Assigned afresh, so a repeated opening does not pile up entries. With 3 as the highest list
    // number there are five entries, 0 to 4.
    EntryPoints.assign(1, " ");
    EntryPoints.insert(EntryPoints.end(), static_cast<std::size_t>(highest) + 1, defaultEntry);
    for (std::size_t i = 0; i < end; ++i) {
        const std::string& weight = PostageLines[i];
        const int list = ColInt(weight, 10, 6);
        if (IsWeightLine(weight) && list >= 1 && static_cast<std::size_t>(list) < EntryPoints.size())
            EntryPoints[static_cast<std::size_t>(list)] += PadTo(ColsTrim(weight, 220, 5), 5) + PadTo(ColsTrim(weight, 66, 5), 5);
    }

    // Extra entry offices.
    for (std::size_t i = 0; i < end; ++i) {
        const std::string& office = PostageLines[i];
        if (!IsEntryLine(office) || ColChar(office, 49) != '2') continue;
        const std::string key = ColsTrim(office, 10, 6);
        // Column 36 holds what the weight line had in column 66, which links a list to its extra
        // entry office. The first matching entry is the one changed.
        const auto entry = std::find_if(EntryPoints.begin(), EntryPoints.end(),
                                        [&](const std::string& e) { return ColsTrim(e, 36, 5) == key; });
        if (entry == EntryPoints.end()) continue;
        const std::string officeType = ColChar(office, 158) == '2' ? "S" : "O";
        // Both replacements carry columns 31 to 40 over, so the entry can still be found by its
        // office number. When both conditions hold, the second one wins.
        if (ColChar(office, 267) == 'Y')
            *entry = PadTo(officeType, 10) + PadTo(Cols(office, 362, 5), 10) + PadTo(Cols(office, 373, 6), 10) + Cols(*entry, 31, 10);
        if (ColChar(office, 52) == 'N')
            *entry = PadTo(officeType, 10) + PadTo(Cols(office, 84, 5), 10) + PadTo(Cols(office, 94, 6), 10) + Cols(*entry, 31, 10);
    }

    // The post office of mailing is the one the sort found.
    if (!UsePreProduction) {
        const std::string& first = FirstLineOf(PostageLines, '?');
        if (!first.empty()) {
            PeriodicalPostOfficeZip = ColsTrim(first, 704, 5);
            std::string locale;
            // The locale key is searched in the first block of entry lines when the sort's ZIP
            // differs from the one in the flags line. Otherwise, or without a match, the statement
            // line supplies it; if that is blank too, the old key stays.
            if (PeriodicalPostOfficeZip != ColsTrim(flags, 7, 5)) {
                auto office = std::find_if(PostageLines.begin(), PostageLines.end(), IsEntryLine);
                for (; office != PostageLines.end() && IsEntryLine(*office); ++office)
                    if (ColsTrim(*office, 84, 5) == PeriodicalPostOfficeZip) {
                        locale = ColsTrim(*office, 253, 6);
                        break;
                    }
            }
            if (locale.empty()) locale = ColsTrim(statement, 645, 6);
            if (!locale.empty()) PeriodicalPostOfficeLocaleKey = locale;
        }
    }

    // Every sort-table line reaches column 818, which is 'T', 'F' or blank.
    for (std::string& line : PostageLines) {
        if (!IsSortLine(line)) continue;
        // A line gains at most 51 blanks and ends at 820 columns at most: 767 becomes 818, 800
        // becomes 820. A line under 767 stays short of 818, hence the length test before the index
        // below.
        if (line.size() < 818) line.resize(std::min<std::size_t>(820, line.size() + 51), ' ');
        if (line.size() >= 818 && line[817] != 'T' && line[817] != 'F') line[817] = ' ';
    }

    SendOpenMailingGroupRequest(CRID, PeriodicalPostOfficeZip);
}

void TpdgMXEP::SendPeriodicalMailPieces()
{
    SendMailPieces(*this, TEDocClass::Periodicals);
}

void TpdgMXEP::CancelPeriodicals()
{
    SetupGlobals();
    if (!NotConnected) ClosePeriodicalMailingGroup();
}

void TpdgMXEP::ClosePeriodicalMailingGroup()
{
    CloseMailingGroup("Periodical Mail");
}

void TpdgMXEP::SendOpenMailingGroupRequest(const std::string& facility, const std::string& postOfficeZip)
{
    Send("start OpenMailingGroupRequest");
    Send("context request");
    Send("set customergroupid = " + CustomerGroupID);
    Send("set SubmitterTrackingID = " + NewSubmitterTrackingID());
    Send("context MailingGroupData");
    Send("set customerDescription = " + CustomerDescription.substr(0, 50));
    Send("set submitterCrid = " + CRID);
    Send("set mailingFacility = " + facility);
    Send("set postOfficeOfMailingZip = " + postOfficeZip);
    Send("set mailXmlPresentationCategory = " + PresentationCategory);
    // Sent for full service only: "F" when AllPiecesFullService holds, otherwise "M".
    if (FullService)
        Send(std::string("set FullServiceParticipationIndicator = ") + (AllPiecesFullService ? "F" : "M"));
    Send("context ..");
    // From the send on PostalOne! may hold the group: it is recorded first.
    MailingGroupID.clear();
    if (OnMailingGroupOpening) OnMailingGroupOpening();
    OpenFailed = Send("send ");
    Send("context /");
    // After a failure or timeout the id stays empty, which SendPeriodicals and CloseMailingGroup
    // both test. OnMailingGroupOpened is called in either case.
    if (!OpenFailed && !TimedOut) {
        Send("context response");
        MailingGroupID = ReplyValue(Get("get Mailinggroupid"), 25);
        Send("set MailingGroupid = " + MailingGroupID);
    }
    if (OnMailingGroupOpened) OnMailingGroupOpened();
}

void TpdgMXEP::CloseMailingGroup(const std::string& kind)
{
    if (MailingGroupID.empty()) {
        LogBanner(kind + " Close Mailing Group Request");
        for (const char* line : {"*****", "Aborted no PostalOne Group ID", "*****"}) Log(line);
        return;
    }
    SendCloseRequests(kind);
}

// Works without a group id: it is cleared, and SendCloseRequests is called directly because
// CloseMailingGroup would stop at the empty id. The customer group id is what identifies the
// mailing.
void TpdgMXEP::CancelByCustomerGroup()
{
    SetupGlobals();
    if (NotConnected) return;
    MailingGroupID.clear();
    SendCloseRequests(MailClass == 'S' ? "Marketing Mail" : "Periodical Mail");
}

void TpdgMXEP::SendCloseRequests(const std::string& kind)
{
    // The close goes whatever the cancel's result was.
    for (const char* request : {"PostageStatementCancelRequest ", "CloseMailingGroupRequest "}) {
        // The comparison includes the trailing blank of the request name, so the literal here and
        // the one in the list must change together.
        LogBanner(std::string(request) == "CloseMailingGroupRequest " ? kind + " Close Mailing Group Request"
                                                                       : kind + " Cancel Postage Statement Request");
        StartRequest(request);
        Send("set mailinggroupid=" + MailingGroupID);
        Send("set customergroupid=" + CustomerGroupID);
        // Overwritten on the second pass, so it ends up holding the result of the close, not of
        // the cancel.
        CloseFailed = Send("send ");
        Send("context /");
    }
}

void TpdgMXEP::SaveCommandLog()
{
    // The folder and file name are simply joined, so LogFolder must end with its separator. An
    // earlier log of that name is replaced.
    std::ofstream out(LogFolder + CommandLogFileName, std::ios::binary | std::ios::trunc);
    for (const std::string& line : CommandLog) out << line << '\n';
}
