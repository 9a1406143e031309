// The Periodicals statements: one PeriodicalStatementCreateRequest per list
// (the electronic PS Form 3541) with its line items, each statement's id and
// postage due read back, and the statements of lists mailed together under a
// combined list number wrapped in a combined mailing.
#include "edoc/common/CommonSteps.h"
#include "edoc/periodicals/PeriodicalCodes.h"
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocComparators.h"
#include "edoc/session/EDocText.h"
#include "edoc/session/TpdgMXEP.h"

#include "base/Currency.h"
#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <functional>

using namespace edoc;

namespace {

// The dates on and after which the line items change.
const char* const kZoneSwitchDate = "2024-01-20";       // zones 1/2 to 9 priced alike
// Dates are ISO text, so comparing strings compares days. A mailing dated 2026-07-11 still sends
// the bundle and container items; one dated 2026-07-12 does not.
const char* const kLineItemSwitchDate = "2026-07-12";   // no bundle and container line items

// One line item of a statement: 'P' pieces by rate, 'Z' pounds by zone,
// 'B' bundles and 'C' containers by level.
struct TLineItem {
    char Kind = 'P';
    char Sub = ' ';          // 'I' / 'O' county, or the container kind 'S' 'F' 'P'
    std::string Code;        // rate category, zone or level code (4)
    // Filled for 'P' and 'Z' items; 'B' and 'C' items use Count instead. The two subscriber fields
    // are summed for 'Z' alone.
    int Pieces = 0, Copies = 0, Subscriber = 0, NonSubscriber = 0;
    Currency Count;          // bundles or containers
    bool Shares = false;     // Count sums container shares (two decimals)
    // Set on an in-county pound item of zone ICD, which SendLineItems then sends a second time as
    // a discount item.
    bool DeliveryUnit = false;
    // 'B' and 'C' items keep this default and so go out with machinability "N".
    char Machinable = 'F';
    std::string ContainerID; // 6 characters, or empty
    // 'F' or 'M' on the piece items of a full-service run, blank on the others.
    char Participation = ' ';
    std::string Bundle;      // 6 characters, or empty

    // The columns the line-item order reads.
    std::string SortLine() const
    {
        // The layout has to agree with the columns ComparePostageLineItems reads. The bundle fills
        // columns 58 to 63, which is why the line is 63 long.
        std::string line(63, ' ');
        line[0] = Kind;
        SetCols(line, 5, PadTo(Code, 4));
        SetCols(line, 42, PadTo(ContainerID, 6));
        SetCols(line, 58, PadTo(Bundle, 6));
        return line;
    }
    // Shares of 0.5 and 0.25 give "0.75"; three whole containers give "3".
    std::string CountText() const
    {
        return Shares ? Count.ToFixed(2) : Count.ToFixed(0);
    }
};

// The '0' and '8' lines fill the header fields, and the sort lines drive the rest. A change of
// list sends the collected line items, submits the statement, opens or ends a combined mailing
// where needed and starts the next statement. The header lines must come first, and the lines of a
// list must be adjacent.
class TStatements {
public:
    explicit TStatements(TpdgMXEP& dialog) : d_(dialog) {}

    void Run()
    {
        WalkPostageLines(
            d_.PostageLines, [this](std::size_t i) { Visit(i); }, [this] { return d_.StatementFailed; });
        // Ends a combined mailing that no later change of number closed, whether or not a
        // statement failed.
        if (d_.CombinedRun && combinedOpen_) EndCombinedMailing();
    }

private:
    void Visit(std::size_t index)
    {
        const std::string& line = d_.PostageLines[index];
        switch (line.empty() ? ' ' : line[0]) {
        case '0':
            automationDate_ = USDateToISO(Cols(line, 165, 10));
            sequencingDate_ = USDateToISO(Cols(line, 176, 10));
            deliveryStatisticsDate_ = USDateToISO(Cols(line, 361, 10));
            over10_ = ColChar(line, 163) == 'Y' ? "Yes" : "No";
            // Kept on the dialog instead of in this class; AddCounty reads it when it decides the
            // participation of a piece item.
            d_.RateFlag87 = ColChar(line, 87) == 'Y';
            return;
        case '8':
            issueDate_ = USDateToISO(Cols(line, 25, 10));
            mailingDate_ = USDateToISO(Cols(line, 85, 10));
            edition_ = ColsTrim(line, 52, 15);
            limited_ = ColChar(line, 338) == 'Y' ? "Yes" : "No";
            title_ = ColsTrim(line, 132, 35);
            rateType_ = Upper(std::string(1, ColChar(line, 7)));
            // Column 338 does two jobs: it sets limited_ and turns rate type "R" into "Y". Other
            // rate types are left alone.
            if (rateType_ == "R" && ColChar(line, 338) == 'Y') rateType_ = "Y";
            return;
        case '?':
            VisitSortLine(line, index);
            return;
        default:
            return;
        }
    }

    // The order of the blocks matters. The old statement is finished while statementKey_ still
    // names it, then the combined mailing changes over, then the new statement opens, and only
    // then is the line counted, so the first line of a list goes into its own statement.
    void VisitSortLine(const std::string& line, std::size_t index)
    {
        // Reads GroupKeyColumn directly, not through GroupKey, so a combined run still gets one
        // statement per list.
        const std::string listKey = ColsTrim(line, d_.GroupKeyColumn, 6);
        const bool last = IsLastZ(line);
        if (listKey != statementKey_ && statementOpen_) {
            SendLineItems();
            // Taken from the first line of the next list, for use when that list's statement
            // starts. The lower bound of 0 keeps a negative number from becoming a huge index.
            entryIndex_ = static_cast<std::size_t>(std::max(ColInt(line, 3, 6), 0));
            d_.SubmitStatement(statementKey_, false);
            statementOpen_ = false;
        }
        if (listKey != statementKey_ && !d_.StatementFailed) {
            statementKey_ = listKey;
            // The closing 999999 lines are no list and are not recorded. The two vectors grow
            // together, so the same index in both means the same list.
            if (Cols(line, 3, 6) != "999999") {
                d_.StatementKeys.push_back("L " + listKey);
                d_.StatementLists.push_back(ColsTrim(line, 561, 6));
            }
            const std::string combined = ColsTrim(line, 10, 6);
            // The earlier mailing is ended before another begins. If lists 4 and 5 carry combined
            // number 2 and list 6 alone carries 3, number 2 gets a combined mailing and 3 does
            // not.
            if (combined != lastCombined_) {
                lastCombined_ = combined;
                if (d_.CombinedRun && combinedOpen_) EndCombinedMailing();
                if (!d_.StatementFailed && d_.CombinedRun && !combinedOpen_ && SharesCombinedMailing(index))
                    BeginCombinedMailing();
            }
            if (!last && !d_.StatementFailed) OpenStatement(index);
        }
        if (!last && !d_.StatementFailed && statementOpen_) AddLineItems(line);
    }

    // Another list follows this one under the same combined list number.
    bool SharesCombinedMailing(std::size_t index) const
    {
        const std::string& first = d_.PostageLines[index];
        const std::string listKey = ColsTrim(first, d_.GroupKeyColumn, 6), combined = ColsTrim(first, 10, 6);
        if (combined == "999999") return false;
        std::size_t i = index;
        // Skips the rest of this list. The bound on i + 1 keeps i on an existing line, so the
        // access after the loop is valid even when the list runs to the end.
        while (i + 1 < d_.PostageLines.size() && IsSortLine(d_.PostageLines[i]) &&
               ColsTrim(d_.PostageLines[i], d_.GroupKeyColumn, 6) == listKey &&
               ColsTrim(d_.PostageLines[i], 10, 6) == combined)
            ++i;
        const std::string& stop = d_.PostageLines[i];
        // Looks at just the one line after the list, so it depends on SortLinesByList having put
        // the lists of a combined number side by side.
        return IsSortLine(stop) && ColsTrim(stop, 10, 6) == combined && ColsTrim(stop, d_.GroupKeyColumn, 6) != listKey;
    }

    // Returns void so that a void method can log, set the flag and leave in one return statement.
    void Fail(const std::string& why)
    {
        d_.Log(why);
        d_.StatementFailed = true;
    }

    // Gathers all that the statement header needs before StartStatement sends it. A missing weight
    // line, entry office or pending postage fails here, while no request has been started for the
    // list.
    void OpenStatement(std::size_t index)
    {
        const TEDocLines& lines = d_.PostageLines;
        const std::string& first = lines[index];
        // This number selects the weight line by its column 10. It is a different column from the
        // combined number used in the edition code below.
        const std::string listNumber = ColsTrim(first, 3, 6);
        counts_ = CountGroup(lines, index, d_.GroupKeyColumn);
        const auto weight = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return IsWeightLine(line) && ColsTrim(line, 10, 6) == listNumber;
        });
        if (weight == lines.end()) return Fail("No weight line for list " + listNumber + ": statement not sent.");
        rideAlong_ = ColsTrim(*weight, 33, 6);
        repositionable_ = std::toupper(static_cast<unsigned char>(ColChar(*weight, 72))) == 'T' ? "Yes" : "No";
        std::string reference = weight->size() > 229 ? ColsTrim(*weight, 230, 40) : std::string();
        ++sequence_;
        // Blank or "0" means the list has no extra entry office. With one, the office's own
        // edition is used if its column 134 is 'Y', and the suffix is the office number. Without
        // one, edition "MAY" and combined number 3 give "MAY L 3".
        const std::string office = ColsTrim(first, 600, 5);
        if (!office.empty() && office != "0") {
            const auto extra = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return IsEntryLine(line) && ColsTrim(line, 10, 6) == office;
            });
            if (extra == lines.end()) return Fail("No entry office line " + office + ": statement not sent.");
            editionCode_ = (ColChar(*extra, 134) == 'Y' ? ColsTrim(*extra, 136, 10) : edition_) + " L " +
                           ColsTrim(*extra, 10, 6);
        } else {
            editionCode_ = edition_ + " L " + ColsTrim(first, 10, 6);
        }
        if (d_.PeriodicalPending == 'Y' && !PendingPostage()) return;
        // Without a reference on the weight line, list 3 is sent as "L3".
        if (reference.empty()) reference = "L" + statementKey_;
        StartStatement(reference);
        items_.clear();
        lastBundle_ = lastContainer_ = "\x01";
        // Stays false when StartStatement failed, so no line items are collected or sent for a
        // request that was not started.
        statementOpen_ = !d_.StatementFailed;
    }

    // The pending postage of the list from the "POSTAGEDUE" line.
    bool PendingPostage()
    {
        const auto due = std::find_if(d_.PostageLines.begin(), d_.PostageLines.end(),
                                      [](const std::string& line) { return line.rfind("POSTAGEDUE", 0) == 0; });
        if (due == d_.PostageLines.end()) {
            Fail("No POSTAGEDUE line: pending statement not sent.");
            return false;
        }
        // The added comma ends the last value of the line, so the search for a comma finds one
        // there too. Markers are searched in upper case, and the value is cut from the original
        // text at the same position.
        const std::string text = *due + ",", upper = Upper(text);
        std::size_t at = 0;
        const int wanted = StrToIntSafe(statementKey_);
        // Steps to the marker whose position equals the list number, then takes the first total
        // after it. For list 2 in
        // "PieceCount:10,TotalPPPostage:4.50,PieceCount:20,TotalPPPostage:9.00" the result is
        // "9.00". A list number of 0 or less, or too few markers, fails.
        for (int n = 0; n < wanted && at != std::string::npos; ++n) {
            at = upper.find("PIECECOUNT:", n == 0 ? 0 : at + 1);
        }
        if (wanted > 0 && at != std::string::npos) at = upper.find("TOTALPPPOSTAGE:", at);
        if (wanted <= 0 || at == std::string::npos) {
            Fail("No pending postage for list " + statementKey_ + " in the POSTAGEDUE line: statement not sent.");
            return false;
        }
        at += std::string("TOTALPPPOSTAGE:").size();
        pendingPostage_ = text.substr(at, text.find(',', at) - at);
        return true;
    }

    // Takes its own copy of the reference because it may be extended below. The version record and
    // entry point are checked before StartRequest, so a missing one leaves no half-filled request.
    void StartStatement(std::string reference)
    {
        const auto version = std::find_if(d_.VersionLines.begin(), d_.VersionLines.end(),
                                          [&](const std::string& r) { return ColsTrim(r, 1, 10) == statementKey_; });
        if (version == d_.VersionLines.end())
            return Fail("No version record for list " + statementKey_ + ": statement not sent.");
        // entryIndex_ comes from a column of the sort line, so it is checked against the table
        // before use.
        if (entryIndex_ >= d_.EntryPoints.size())
            return Fail("No entry point for list " + std::to_string(entryIndex_) + ": statement not sent.");
        const std::string entry = d_.EntryPoints[entryIndex_];
        d_.StartRequest("PeriodicalStatementCreateRequest");
        d_.Send("context /request/createPeriodicalStatement");
        for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
                 {"advertisingPercentage", ColsTrim(*version, 56, 10)},
                 {"automationAddressMatchDate", automationDate_},
                 {"carrierRouteAddressMatchDate", automationDate_},
                 {"carrierRouteSequencingDate", sequencingDate_},
                 {"DeliveryStatisticsFileDate", deliveryStatisticsDate_},
                 {"copyWeight", ColsTrim(*version, 46, 10)},
                 {"editionCode", editionCode_},
                 {"formType", "PE"},
                 {"issueDate", issueDate_},
                 {"postageStatementMailingDate", mailingDate_},
                 {"over10", over10_},
                 {"limitedRoriravidevDiscountClaimed", limited_},
                 {"postagePaymentMethod", "P"},
                 {"processingCategory", "FL"},
                 {"CustomerReferenceID", reference},
                 {"publicationTitle", title_},
                 {"rateType", rateType_},
                 {"singleRideAlongWeight", rideAlong_},
                 {"statementSequenceNumber", std::to_string(sequence_)},
                 {"repositionableNotesIndicator", repositionable_},
                 {"piecesExcludingAddressedSupplementPieces", std::to_string(counts_.Pieces)}})
            d_.Send(std::string("set ") + name + " = " + value);
        const std::string entryZip = ColsTrim(entry, 11, 10);
        d_.Send("set entryFacilityType = " + ColsTrim(entry, 1, 10));
        d_.Send("set entryZip = " + entryZip);
        // A blank locale key is left out, whereas the facility type and ZIP are sent even when
        // blank.
        if (!ColsTrim(entry, 21, 10).empty()) d_.Send("set EntryLocaleKey = " + ColsTrim(entry, 21, 10));
        // The same flag gave the lists combined number 1 when the group was opened. The added text
        // is 11 characters for a five-digit ZIP, so a reference of up to 29 characters fits whole
        // into the 40; a longer one loses the end of the ZIP.
        if (IsYes(d_.PostageLines[1], 567)) reference = (reference + " POM: " + entryZip).substr(0, 40);
        d_.Send("set CustomerReferenceID = " + reference);
        if (d_.PeriodicalPending == 'Y') d_.Send("set pendingpostageamount = " + pendingPostage_);
        if (d_.CombinedRun) d_.Send("set combinedmailingid = " + d_.CombinedMailingId);
        d_.Send("context /request/createPeriodicalStatement/publisherData");
        d_.Send("Add 0");
        d_.Send("Context 0");
        d_.Send("set contactName = " + d_.PublisherName);
        d_.Send("context /request/createPeriodicalStatement/publisherData/0/permitPublicationData");
        d_.SendPermitBlock();
        // The agent block is sent only with an agent CRID, and it carries the same permit fields
        // as the publisher's.
        if (!Trim(d_.AgentCRID).empty()) {
            d_.Send("context /request/createPeriodicalStatement/mailingAgentData");
            d_.Send("set CRID = " + d_.AgentCRID);
            d_.Send("set contactName = " + d_.AgentName);
            d_.Send("context /request/createPeriodicalStatement/mailingAgentData/permitPublicationData");
            d_.SendPermitBlock();
        }
        SendStatementClosingBlocks(d_, "/request/createPeriodicalStatement", counts_, *version);
        // A relative set: it lands in the context that SendStatementClosingBlocks leaves, so it
        // must directly follow that call.
        d_.Send("set adPercent = " + ColsTrim(*version, 56, 10));
    }

    // Has to run before the statements of the combined number start, since StartStatement sends
    // the id read here. combinedOpen_ is set whatever the send returned, so the mailing is also
    // ended after a failure.
    void BeginCombinedMailing()
    {
        d_.StartRequest("BeginCombinedMailingRequest");
        d_.Send("context / ");
        d_.Send("context request ");
        d_.StatementFailed = d_.Send("send ") || d_.StatementFailed;
        d_.Get("context /response");
        d_.CombinedMailingId = ReplyValue(d_.Get("get combinedmailingid"), 25);
        d_.Log("CombinedMailingId = " + d_.CombinedMailingId);
        combinedOpen_ = true;
    }

    void EndCombinedMailing()
    {
        d_.Send("context /");
        d_.Send("start EndCombinedMailingRequest");
        d_.Send("context /request");
        d_.Send("set SubmitterTrackingID = " + d_.NewSubmitterTrackingID());
        d_.Send("set combinedmailingid = " + d_.CombinedMailingId);
        d_.Send("context / ");
        d_.Send("context request ");
        // Send stands first so that it runs even when StatementFailed is already true; the or
        // keeps the earlier failure.
        d_.StatementFailed = d_.Send("send ") || d_.StatementFailed;
        combinedOpen_ = false;
    }

    // ---- line items ----

    TLineItem* Find(char kind, char sub, const std::string& code, const std::function<bool(const TLineItem&)>& also)
    {
        // The pointer goes into items_ and is invalid after a push_back that reallocates. Callers
        // finish with it before they add another item.
        for (TLineItem& item : items_)
            if (item.Kind == kind && item.Sub == sub && item.Code == code && also(item)) return &item;
        return nullptr;
    }

    // Adds one sort line to the running items: at most one bundle and one container, plus a pound
    // and a piece item for each county with pieces. Bundles and containers count when their number
    // changes, pieces on each line.
    void AddLineItems(const std::string& line)
    {
        const bool fullService = d_.FullService;
        // The change test below reads column 40, while the bundle number stored in an item comes
        // from DetailNumber, which may use the alternate column.
        const std::string container = Cols(line, 17, 6), bundle = Trim(d_.DetailNumber(line));
        const bool counted = !IsWhitespace(Cols(line, 209, 6));
        // With full service, items are kept apart by container; otherwise the same code from all
        // containers of the list goes into one item.
        const auto sameContainer = [&](const TLineItem& item) { return !fullService || item.ContainerID == container; };
        if (ColsTrim(line, 40, 6) != lastBundle_ && !IsWhitespace(Cols(line, 503, 4))) {
            if (TLineItem* item = Find('B', ' ', Cols(line, 503, 4), sameContainer))
                item->Count += Currency::FromInt(1);
            else if (counted)
                items_.push_back(Item('B', ' ', Cols(line, 503, 4), fullService ? container : "", Currency::FromInt(1)));
        }
        // Updated outside the test, so a bundle whose first line has no level code is not counted
        // by its later lines.
        lastBundle_ = ColsTrim(line, 40, 6);
        if (ColsTrim(line, 17, 6) != lastContainer_ && !IsWhitespace(Cols(line, 509, 4))) {
            const char kind = ColChar(line, 33) == '5' ? 'P' : ColChar(line, 33) == '4' ? 'F' : 'S';
            // A container in a combined run can hold several lists, so each adds its share from
            // column 538 instead of 1. The column 567 flag turns shares off.
            const bool shares = d_.CombinedRun && !IsYes(d_.PostageLines[1], 567);
            const Currency amount = shares ? Currency::FromStringDef(ColsTrim(line, 538, 6), Currency()) : Currency::FromInt(1);
            // Containers are matched by kind and level alone, with full service too. The item
            // keeps the id of the container that created it.
            if (TLineItem* item = Find('C', kind, Cols(line, 509, 4), [](const TLineItem&) { return true; })) {
                item->Count += amount;
            } else if (counted) {
                items_.push_back(Item('C', kind, Cols(line, 509, 4), container, amount));
                items_.back().Shares = shares;
            }
        }
        lastContainer_ = ColsTrim(line, 17, 6);
        const bool machinable = ColChar(line, 796) == 'M';
        // Columns 164 and 209 hold the in-county and outside-county pieces. A line can have both
        // and then feeds items of both counties.
        if (ColInt(line, 164, 6) > 0)
            AddCounty(line, 'I', {159, 164, 171, 178, 185, 192}, fullService, container, bundle, machinable);
        if (ColInt(line, 209, 6) > 0)
            AddCounty(line, 'O', {204, 209, 216, 223, 230, 237}, fullService, container, bundle, machinable);
    }

    // Columns of one county's zone, pieces, further copies, subscriber and
    // non-subscriber copies and rate code.
    struct TCountyColumns {
        // Filled by position from the brace lists in AddLineItems, so the order here and there
        // must agree.
        int Zone, Pieces, Further, Subscriber, NonSubscriber, Rate;
    };

    void AddCounty(const std::string& line, char county, const TCountyColumns& c, bool fullService,
                   const std::string& container, const std::string& bundle, bool machinable)
    {
        // Copies are the pieces plus the further copies: 10 pieces and 5 further copies make 15.
        const int pieces = ColInt(line, c.Pieces, 6), copies = pieces + ColInt(line, c.Further, 6);
        const int subscriber = ColInt(line, c.Subscriber, 6), nonSubscriber = ColInt(line, c.NonSubscriber, 6);
        const std::string zone = Cols(line, c.Zone, 4);
        TLineItem* pound = Find('Z', county, zone, [&](const TLineItem& i) { return !fullService || i.ContainerID == container; });
        if (!pound) {
            items_.push_back(Item('Z', county, zone, fullService ? container : "", Currency()));
            pound = &items_.back();
            // The zone is four columns wide, so it is trimmed before the comparison with "ICD".
            pound->DeliveryUnit = county == 'I' && Trim(zone) == "ICD";
            pound->Machinable = machinable ? 'T' : 'F';
        }
        pound->Pieces += pieces;
        pound->Copies += copies;
        // The pound item is finished before the piece item is looked up, because adding a piece
        // item may move items_ and leave pound dangling.
        pound->Subscriber += subscriber;
        pound->NonSubscriber += nonSubscriber;

        const std::string rate = Cols(line, c.Rate, 4);
        const auto same = [&](const TLineItem& i) {
            // In-county pieces merge whatever their machinability; outside-county pieces need the
            // same one. Full service also separates them by container and bundle.
            const bool sameMachinability = county == 'I' || (i.Machinable == 'T') == machinable;
            return sameMachinability && (!fullService || (i.ContainerID == container && i.Bundle == bundle));
        };
        TLineItem* piece = Find('P', county, rate, same);
        if (!piece) {
            items_.push_back(Item('P', county, rate, fullService ? container : "", Currency()));
            piece = &items_.back();
            // The or binds tighter than the conditional, so 'M' in column 796 or 'T' in column 820
            // is enough for 'T'.
            piece->Machinable = machinable || ColChar(line, 820) == 'T' ? 'T' : 'F';
            if (fullService) {
                piece->Bundle = bundle;
                bool full = IsFullServiceLine(line);
                // An outside-county carrier-route line that is eligible also counts as full when
                // column 818 is blank and RateFlag87 is set. An explicit 'F' there rules this out.
                // The line that creates the item decides; later lines do not change it.
                if (county == 'O' && !full)
                    full = ColChar(line, 818) == ' ' && IsFullServiceEligible(line) && IsCarrierRouteRate(line) &&
                           d_.RateFlag87;
                piece->Participation = full ? 'F' : 'M';
            }
        }
        piece->Pieces += pieces;
        piece->Copies += copies;
    }

    static TLineItem Item(char kind, char sub, const std::string& code, const std::string& container, Currency count)
    {
        TLineItem item;
        item.Kind = kind;
        item.Sub = sub;
        item.Code = code;
        item.ContainerID = container;
        item.Count = count;
        return item;
    }

    // For a mailing dated 2024-01-21, zone 5 becomes "N" and ICD becomes "DDU". A zone without a
    // row passes through unchanged. Mailings before the switch date go to ClassicZone.
    std::string Zone(const std::string& zone) const
    {
        if (mailingDate_ > kZoneSwitchDate) {
            static const TCodeTable kZones = {{"1/2", "N"}, {"2", "N"}, {"3", "N"}, {"4", "N"},  {"5", "N"},    {"6", "N"},
                                              {"7", "N"},   {"8", "N"}, {"9", "N"}, {"IC", "N"}, {"DADC", "N"}, {"DFSS", "N"},
                                              {"ICD", "DDU"}};
            const std::string mapped = Lookup(kZones, zone);
            return mapped.empty() ? zone : mapped;
        }
        return ClassicZone(zone);
    }

    std::string RateCategory(const TLineItem& item) const
    {
        // For ISO dates, later than 2026-07-11 is the same as from kLineItemSwitchDate on. The
        // date is written out here, so a change of the constant does not reach it.
        const bool after = mailingDate_ > "2026-07-11", f = item.Machinable == 'F';
        const std::string code = Trim(item.Code);
        if (code == "5B") return after && f ? "G" : "E";
        if (code == "3B") return after && f ? "K" : "H";
        // "MB" gives "L4" up to 2026-07-11. After that it gives "L6" when not machinable and "L2"
        // when machinable. A code found neither here nor in the table gives an empty category.
        if (code == "MB") return after ? (f ? "L6" : "L2") : "L4";
        static const TCodeTable kCategories = {{"WS", "A"},  {"HD", "B"},  {"HD+", "B2"}, {"CR", "D"},  {"5D", "G"},
                                               {"3D", "K"},  {"AD", "L5"}, {"AB", "L3"},  {"BS", "N"},  {"BB", "L"},
                                               {"FB", "FB"}, {"SB", "FF"}, {"SD", "FN"},  {"MD", "L6"}};
        return Lookup(kCategories, code);
    }

    // The number is taken by reference and runs on through all kinds of a statement: two piece
    // items and a pound item are 0, 1 and 2. The path starts at the root, which also leaves the
    // nested container detail of the item before.
    void BeginItem(int& n)
    {
        const std::string index = std::to_string(n++);
        d_.Send("context /request/createPeriodicalStatement/periodicalLineItemData");
        d_.Send("Add " + index);
        d_.Send("Context " + index);
        d_.StepProgress();
    }

    // Sends the items in five passes: pieces, pounds, bundles, containers, and delivery-unit
    // discounts. It needs the statement's request to be open, and empties items_ for the next
    // list.
    void SendLineItems()
    {
        d_.ShowProgress(5 * static_cast<int>(items_.size()) - 5);
        // Stable, so items the comparison treats as equal stay in the order the lines created
        // them.
        std::stable_sort(items_.begin(), items_.end(), [](const TLineItem& a, const TLineItem& b) {
            return ComparePostageLineItems(a.SortLine(), b.SortLine()) < 0;
        });
        const bool fullService = d_.FullService, withCounts = mailingDate_ < kLineItemSwitchDate;
        int n = 0;
        const auto machinability = [](const TLineItem& i) {
            return std::string("set MachinabilityIndicator = ") + (i.Machinable == 'T' ? "Y" : "N");
        };
        const auto county = [](const TLineItem& i) {
            return std::string("set inOutCountyIndicator = ") + (i.Sub == 'I' ? "I" : "N");
        };
        for (const TLineItem& i : items_) {
            if (i.Kind != 'P') continue;
            BeginItem(n);
            d_.Send("set copies = " + std::to_string(i.Copies));
            d_.Send(county(i));
            d_.Send("set pieces = " + std::to_string(i.Pieces));
            d_.Send("set rateCategory = " + RateCategory(i));
            d_.Send(machinability(i));
            // The rest of the item is for full service: the container, the participation and the
            // bundle under ContainerDetailID.
            if (!fullService) continue;
            d_.Send("set containerID = " + PadTo(i.ContainerID, 6));
            // Only 'F' is passed on; an item marked 'M' is sent with a blank.
            d_.Send(std::string("set FullServiceParticipationIndicator = ") + (i.Participation == 'F' ? "F" : " "));
            // BeginItem has already raised n, so the current item is n - 1.
            d_.Send("context /request/createPeriodicalStatement/periodicalLineItemData/" + std::to_string(n - 1) +
                    "/ContainerDetailID");
            d_.Send("Add ");
            d_.Send("set 0 = " + i.Bundle);
        }
        for (const TLineItem& i : items_) {
            if (i.Kind != 'Z') continue;
            BeginItem(n);
            // Summed from the two subscriber columns, not taken from Copies, so that the total
            // agrees with the two parts sent below it.
            d_.Send("set copies = " + std::to_string(i.Subscriber + i.NonSubscriber));
            d_.Send(county(i));
            d_.Send("set nonCopies = " + std::to_string(i.NonSubscriber));
            d_.Send("set subreqCopies = " + std::to_string(i.Subscriber));
            d_.Send("set zone = " + Zone(Trim(i.Code)));
            d_.Send(machinability(i));
            if (fullService) d_.Send("set containerID = " + Trim(i.ContainerID));
        }
        for (const TLineItem& i : items_) {
            // Bundles, like the containers after them, are dropped from the switch date on.
            // Skipping before BeginItem leaves no gap in the numbering.
            if (i.Kind != 'B' || !withCounts) continue;
            BeginItem(n);
            d_.Send("set inOutCountyIndicator = N");
            d_.Send("set chargeableContainerLevel = " + Lookup(kBundleContainerLevels, i.Code.substr(0, 2)));
            d_.Send("set chargeableBundleLevel = " + Lookup(kBundleLevels, i.Code.substr(2, 2)));
            d_.Send("set bundles = " + i.CountText());
            d_.Send(machinability(i));
            if (fullService) d_.Send("set containerID = " + Trim(i.ContainerID));
        }
        for (const TLineItem& i : items_) {
            if (i.Kind != 'C' || !withCounts) continue;
            BeginItem(n);
            SendContainerItem(i);
            d_.Send(machinability(i));
        }
        for (const TLineItem& i : items_) {
            // These pound items were already sent above by zone. Here they go again with their
            // piece count as the discount quantity.
            if (i.Kind != 'Z' || !i.DeliveryUnit) continue;
            BeginItem(n);
            d_.Send("set discountQty = " + std::to_string(i.Pieces));
            d_.Send("set PeriodicalPrice = 1");
            d_.Send(county(i));
            d_.Send("set zone = " + Zone(Trim(i.Code)));
            d_.Send(machinability(i));
            if (fullService) d_.Send("set containerID = " + Trim(i.ContainerID));
        }
        d_.EndProgress();
        items_.clear();
    }

    void SendContainerItem(const TLineItem& i)
    {
        // Differs from kEntryLevels in the FS row, so it cannot be replaced by that table.
        static const TCodeTable kStatementEntryLevels = {{"OB", "K"}, {"OA", "J"}, {"OS", "C"}, {"PE", "O"}, {"DB", "B"},
                                                         {"DA", "R"}, {"DS", "S"}, {"DU", "D"}, {"FS", "FS"}};
        const std::string pair = i.Code.substr(0, 4);
        std::string type = "TRAYS";
        // Trays are the default, for kind 'F' and for 'S' too. Kind 'S' becomes sacks for just
        // three level pairs: "3DDS", "5DDS" and "CRDU".
        if (i.Sub == 'P') type = "PALLETS";
        else if (i.Sub == 'S' && (pair == "3DDS" || pair == "5DDS" || pair == "CRDU")) type = "SACKS";
        std::string containerLevel = Lookup(kContainerLevels, i.Code.substr(0, 2));
        const std::string entryLevel = Lookup(kStatementEntryLevels, i.Code.substr(2, 2));
        // Reached by "CRDU" alone: CR gives "C" and DU gives "D", and as a sack it is sent with
        // container level "5".
        if (type == "SACKS" && containerLevel == "C" && entryLevel == "D") containerLevel = "5";
        d_.Send("set inOutCountyIndicator = N");
        d_.Send("set chargeableContainerType = " + type);
        d_.Send("set chargeableContainerLevel = " + containerLevel);
        d_.Send("set chargeableEntryLevel = " + entryLevel);
        d_.Send("set containers = " + i.CountText());
        d_.Send("set containerID = " + Trim(i.ContainerID));
    }

    TpdgMXEP& d_;
    std::string automationDate_, sequencingDate_, deliveryStatisticsDate_, over10_ = "No";
    std::string issueDate_, mailingDate_, edition_, limited_ = "No", title_, rateType_;
    // The first statement uses entry 1, because the index is read from a line only when an earlier
    // statement closes.
    std::size_t entryIndex_ = 1;
    int sequence_ = 0;
    bool combinedOpen_ = false, statementOpen_ = false;
    // Start values that match no list number, so the first sort line counts as a change of both.
    std::string lastCombined_ = "\x01 none", statementKey_ = "\x01 none";
    TGroupCounts counts_;
    std::string rideAlong_, repositionable_, editionCode_, pendingPostage_;
    std::string lastBundle_, lastContainer_;
    std::vector<TLineItem> items_;
};

}  // namespace

// Sorts by list, not by combined list, because there is one statement per list. It has to be the
// last step: VersionLines and EntryPoints are emptied at the end, after a failure too, and the
// statements cannot start without them.
void TpdgMXEP::SendPeriodicalStatementStep()
{
    LogBanner("Periodical Mail Postage Report Create");
    StatementFailed = false;
    CombinedRun = IsCombinedRun(PostageLines);
    if (CombinedRun) SortLinesByList();
    TStatements(*this).Run();
    if (CombinedRun) RestoreListOrder();
    VersionLines.clear();
    EntryPoints.clear();
}
