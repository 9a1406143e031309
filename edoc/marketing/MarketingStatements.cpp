// The Marketing Mail postage statements: one PostageStatementCreateRequest
// (form "SM") per group of sort-table records with its line items; each
// accepted statement's id, number and postage due are read back.
#include "edoc/common/CommonSteps.h"
#include "edoc/periodicals/PeriodicalCodes.h"
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocComparators.h"
#include "edoc/session/EDocText.h"
#include "edoc/session/TpdgMXEP.h"

#include "foundation/text/VxStrUtil.h"

#include <algorithm>
#include <cctype>

using namespace edoc;

namespace {

// Mailings after this date price Marketing Mail letters and simplified addresses anew.
const char* const kPriceSwitchDate = "2026-07-11";

bool OneOf(const std::string& value, std::initializer_list<const char*> codes)
{
    return std::any_of(codes.begin(), codes.end(), [&](const char* code) { return value == code; });
}

// Builds the statements in one pass over the report lines. The '0' and '9' lines leave dates, rate
// type and flags in the fields, so they must come before the sort lines that use them. Sort lines
// are grouped by consecutive equal keys: a new key sends the open statement and opens the next.
// The header goes out at opening, while the line items are gathered in items_ and go out at
// closing. A key that came back after another group would start a second statement.
class TMarketingStatements {
public:
    explicit TMarketingStatements(TpdgMXEP& dialog) : d_(dialog) {}

    void Run()
    {
        WalkPostageLines(
            d_.PostageLines, [this](std::size_t i) { Visit(i); }, [this] { return d_.StatementFailed; });
        // A group whose "LASTZ" record carried its key is still to be sent.
        if (statementOpen_ && !d_.StatementFailed) SendStatement();
    }

private:
    void Visit(std::size_t index)
    {
        const std::string& line = d_.PostageLines[index];
        switch (ColChar(line, 1)) {
        case '0':
            automationDate_ = USDateToISO(Cols(line, 165, 10));
            deliveryStatisticsDate_ = USDateToISO(Cols(line, 361, 10));
            // Blank columns 176 to 185 mean no sequencing date of its own, and the delivery
            // statistics date is used.
            sequencingDate_ = IsWhitespace(Cols(line, 176, 10)) ? deliveryStatisticsDate_ : USDateToISO(Cols(line, 176, 10));
            processingCategory_ = ColChar(line, 17) == 'L' || ColChar(line, 17) == 'N' ? "LT" : "FL";
            d_.RateFlag87 = ColChar(line, 87) == 'Y';
            d_.MachinableIndicator = ColChar(line, 89) == 'Y' ? "Y" : "N";
            return;
        case '9':
            mailingDate_ = USDateToISO(ColsTrim(line, 87, 10));
            rateType_ = Upper(std::string(1, ColChar(line, 7)));
            // Reset for each '9' line; then the last flagged column in the order of the list wins.
            // With both 696 and 702 set, "5" is replaced by "4".
            moveUpdate_ = "0";
            for (const auto& [column, method] :
                 {std::pair{696, "5"}, {698, "2"}, {700, "1"}, {702, "4"}, {704, "6"}, {706, "8"}, {708, "7"}})
                if (IsYes(line, column)) moveUpdate_ = method;
            characteristic_ = ColChar(line, 804) == 'Y';
            return;
        case '?':
            VisitSortLine(line, index);
            return;
        default:
            return;
        }
    }

    // Handles one record in two steps: first the change of group, then the line item. A "LASTZ"
    // record with a new key closes the open statement here but opens none; with the same key it
    // leaves the closing to Run.
    void VisitSortLine(const std::string& record, std::size_t index)
    {
        const std::string key = d_.GroupKey(record);
        const bool last = IsLastZ(record);
        if (key != groupKey_) {
            // This must come before groupKey_ changes, because SendStatement submits under the old
            // key. It can also set StatementFailed, which is why the flag is tested again below.
            if (statementOpen_) SendStatement();
            groupKey_ = key;
            // A record with 999999 in columns 3 to 8 is not entered in the two lists, though it
            // can still open a statement.
            if (!d_.StatementFailed && Cols(record, 3, 6) != "999999") {
                d_.StatementKeys.push_back("L " + ColsTrim(record, d_.StatementListColumn, 6));
                d_.StatementLists.push_back(ColsTrim(record, 561, 6));
            }
            if (!last && !d_.StatementFailed) OpenStatement(index);
        }
        // Records without pieces add no line item, yet the first record of a group opens its
        // statement even when it has none.
        if (last || d_.StatementFailed || !statementOpen_ || ColInt(record, 164, 6) <= 0) return;
        AddLineItem(record);
    }

    void Fail(const std::string& why)
    {
        d_.Log(why);
        d_.StatementFailed = true;
    }

    // Looks up what a statement needs before anything is sent. If the weight line or the version
    // record is not found, it returns with statementOpen_ still false, so later records add
    // nothing and no half-built statement is submitted.
    void OpenStatement(std::size_t index)
    {
        const TEDocLines& lines = d_.PostageLines;
        const std::string listNumber = ColsTrim(lines[index], 3, 6);
        const auto weight = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return IsWeightLine(line) && ColsTrim(line, 10, 6) == listNumber;
        });
        if (weight == lines.end()) return Fail("No weight line for list " + listNumber + ": statement not sent.");
        // The record comes from the qualification report, which must therefore have run first. The
        // header and the line items read their piece weight from it.
        version_ = FindVersionRecord(d_, groupKey_, d_.StatementFailed);
        if (!version_) return;
        counts_ = CountGroup(lines, index, d_.GroupKeyColumn);
        // Counted only after both lookups have succeeded, so statements are numbered from 1 and a
        // failed opening uses up no number.
        ++sequence_;
        d_.VersionOwnerCode = weight->size() > 85 ? ColsTrim(*weight, 187, 4) : std::string();
        std::string reference = weight->size() > 229 ? ColsTrim(*weight, 230, 40) : std::string();
        // The customer's reference sits in columns 230 to 269 of the weight line. Without one, a
        // group with key "12" gets "L12".
        if (reference.empty()) reference = "L" + groupKey_;
        SendHeader(*weight, reference);
        items_.clear();
        // Set last, so that an open statement is one whose header has been sent.
        statementOpen_ = true;
    }

    // Starts the request and fills in everything but the line items. Each context command selects
    // the block that the following values go to, so the blocks can't be mixed or reordered line by
    // line.
    void SendHeader(const std::string& weight, const std::string& reference)
    {
        const std::string pieceWeight = ColsTrim(*version_, 46, 10);
        d_.StartRequest("PostageStatementCreateRequest");
        d_.Send("context /request/createPostageStatement");
        const bool repositionable = std::toupper(static_cast<unsigned char>(ColChar(weight, 72))) == 'T';
        for (const auto& [name, value] : TFieldList{{"automationAddressMatchDate", automationDate_},
                                                    {"carrierRouteAddressMatchDate", automationDate_},
                                                    {"carrierRouteSequencingDate", sequencingDate_},
                                                    {"DeliveryStatisticsFileDate", deliveryStatisticsDate_},
                                                    {"formType", "SM"},
                                                    {"postageStatementMailingDate", mailingDate_},
                                                    {"postagePaymentMethod", "P"},
                                                    {"CustomerReferenceID", reference},
                                                    {"processingCategory", processingCategory_},
                                                    {"rateType", rateType_},
                                                    {"statementSequenceNumber", std::to_string(sequence_)},
                                                    {"EstimateIndicator", "No"},
                                                    {"extendedForm", "Yes"},
                                                    {"singlePieceWeight", pieceWeight},
                                                    {"registerOfMailing", "No"},
                                                    {"sackingBasis", "2"},
                                                    {"moveUpdateMethod", "0"},
                                                    {"repositionableNotesIndicator", repositionable ? "Yes" : "No"},
                                                    {"PostageAffixedAmount", "0"}})
            d_.Send(std::string("set ") + name + " = " + value);
        // The list above sends a fixed "0" for this field; the method read from the '9' line
        // follows in a command of its own.
        d_.Send("set moveupdatemethod =" + moveUpdate_);

        d_.Send("context /request/createPostageStatement/PermitHolderData");
        d_.Send("set contactName = " + d_.PermitHolderName);
        d_.Send("context /request/createPostageStatement/PermitHolderData/permitPublicationData");
        d_.SendPermitFields();
        // These follow SendPermitFields so that the three fields are blank in this block whatever
        // it has sent.
        for (const char* command :
             {"set publicationnumber = ", "set permitPaymentAccountNumber = ", "set publicationPaymentAccountNumber = "})
            d_.Send(command);
        // A CRID of blanks counts as no agent, and the whole block is left out; the owner block
        // below follows the same rule.
        if (!Trim(d_.AgentCRID).empty()) {
            d_.Send("context /request/createPostageStatement/mailingAgentData");
            d_.Send("set CRID = " + d_.AgentCRID);
            d_.Send("set contactName = " + d_.AgentName);
            d_.Send("context /request/createPostageStatement/mailingAgentData/permitPublicationData");
            d_.SendPermitFields();
            d_.Send("set publicationnumber = ");
        }
        if (!Trim(d_.OwnerCRID).empty()) {
            d_.Send("context /request/createPostageStatement/mailingOwnerData");
            // Owners form a list, unlike the agent: an entry must be added and selected before its
            // values are set, and the permit context is then relative to that entry.
            d_.Send("add");
            d_.Send("context 0");
            d_.Send("set CRID = " + d_.OwnerCRID);
            d_.Send("set contactName = " + d_.OwnerName);
            d_.Send("context permitPublicationData");
            d_.SendPermitFields();
            d_.Send("set publicationnumber = ");
        }
        SendStatementClosingBlocks(d_, "/request/createPostageStatement", counts_, *version_);
        if (characteristic_)
            for (const char* command : {"Context /request/QualificationReport/documentVersionData/0/MailCharacteristic",
                                        "List",
                                        "Context /request/QualificationReport/documentVersionData/0/MailCharacteristic/content",
                                        "List", "Add 0", "set 0 MM", "List"})
                d_.Send(command);
    }

    // ---- line items ----

    // The record as its line item reads it: automation carrier-route rates and pallet rates rewritten.
    std::string Rewritten(std::string record) const
    {
        const std::string rate = ColsTrim(record, 192, 4);
        if (d_.RateFlag87 && OneOf(rate, {"WS", "HD", "HD+", "CR"})) SetCols(record, 254, "A");
        if (ColChar(record, 33) == '5') {
            const std::string code = ColsTrim(record, 192, 5);
            const std::string cut = ColsTrim(record, 765, 4);
            if (OneOf(code, {"WS", "CR", "HD", "HD+"}))
                SetCols(record, 192, PadTo(code + "2", 5));
            else if (code == "FSS" && OneOf(cut, {"CR", "HD", "HD+"}))
                SetCols(record, 765, PadTo(cut + "2", 4));
        }
        return record;
    }

    // The second case depends on the blank that the opening of the mailing group puts in column
    // 818 when it holds neither 'T' nor 'F'. An explicit 'F' there does not qualify by that way.
    bool IsFullServiceItem(const std::string& line) const
    {
        return IsFullServiceLine(line) ||
               (ColChar(line, 818) == ' ' && IsFullServiceEligible(line) && IsCarrierRouteRate(line) && d_.RateFlag87);
    }

    // Adds the record's pieces to a matching line item or starts a new one. Items are fixed-column
    // text: the rate from column 5, pieces from 10, entry discount from 24, container from 42 and
    // detail number from 58. SendLineItems reads the same columns, so a change of layout must be
    // made in both.
    void AddLineItem(const std::string& original)
    {
        const std::string record = Rewritten(original);
        const std::string detail = PadTo(Trim(d_.DetailNumber(record)), 6);
        const int pieces = ColInt(record, 164, 6);
        const auto same = [&](const std::string& item) {
            // Containers count only in a Full-Service run. Otherwise records from different
            // containers merge, and the item keeps the container number of its first record.
            return ColChar(item, 3) == ColChar(record, 254) && ColsTrim(item, 24, 5) == ColsTrim(record, 198, 5) &&
                   ColsTrim(item, 5, 4) == ColsTrim(record, 192, 4) && ColChar(item, 65) == ColChar(record, 672) &&
                   Cols(item, 58, 6) == detail && (!d_.FullService || Cols(item, 42, 6) == Cols(record, 17, 6));
        };
        const auto found = std::find_if(items_.begin(), items_.end(), same);
        if (found != items_.end()) {
            // An item with "   120" that meets a record of 30 pieces becomes "   150". Its other
            // columns stay those of the first record.
            SetCols(*found, 10, RightJustify(std::to_string(ColInt(*found, 10, 6) + pieces), 6));
            return;
        }
        std::string item(68, ' ');
        item[0] = 'P';
        SetCols(item, 3, std::string(1, ColChar(record, 254)));
        SetCols(item, 5, Cols(record, 192, 4));
        SetCols(item, 10, RightJustify(std::to_string(pieces), 6));
        SetCols(item, 24, Cols(record, 198, 5));
        // The flag is inverted: a 'T' in column 672 leaves a blank here, and SendLineItems reads
        // anything but 'Y' as a simplified address.
        SetCols(item, 38, ColChar(record, 672) != 'T' ? "Y" : " ");
        SetCols(item, 40, ColChar(record, 796) == 'M' || ColChar(record, 820) == 'T' ? "T" : "F");
        SetCols(item, 42, Cols(record, 17, 6));
        SetCols(item, 56, IsFullServiceItem(record) ? "F" : "M");
        SetCols(item, 58, detail);
        SetCols(item, 65, std::string(1, ColChar(record, 672)));
        items_.push_back(item);
    }

    std::string RateCategory(const std::string& code, bool simplified, char col65) const
    {
        // ISO dates sort as text, so a plain string comparison is enough. The switch day itself
        // still counts as before: "MB" gives "L4" on 2026-07-11 and "L2" on 2026-07-12.
        const bool after = mailingDate_ > kPriceSwitchDate;
        if (code == "WS" || code == "WS2") return (col65 == 'T' && after) || simplified ? "A1" : "A";
        if (code == "MB") return after ? "L2" : "L4";
        // Rates with the added "2" share the category of the plain rate, as "CR" and "CR2" both
        // give "D".
        static const TCodeTable kCategories = {{"HD", "B"},  {"HD2", "B"}, {"HD+", "C"}, {"HD+2", "C"}, {"CR", "D"},
                                               {"CR2", "D"}, {"5B", "E"},  {"3B", "H"},  {"AB", "L3"},  {"SB", "FF"},
                                               {"5D", "G"},  {"3D", "K"},  {"AD", "L5"}, {"SD", "FN"},  {"MD", "L6"}};
        return Lookup(kCategories, code);
    }

    // Sends the gathered items in sorted order and empties the list. The indexes are given after
    // sorting, so they follow the sorted order and not that of the report.
    void SendLineItems()
    {
        static const TCodeTable kEntryDiscounts = {{"DDU", "D"}, {"SCF", "S"}, {"BMC", "B"}};
        // The size is converted to int before 1 is taken off, so an empty list gives -1 and not a
        // huge unsigned number.
        d_.ShowProgress(static_cast<int>(items_.size()) - 1);
        SortByKeys(items_, kPostageLineItemKeys);
        const std::string pieceWeight = ColsTrim(*version_, 46, 10);
        int n = 0;
        for (const std::string& item : items_) {
            const bool simplified = ColChar(item, 38) != 'Y';
            const std::string category = RateCategory(ColsTrim(item, 5, 4), simplified, ColChar(item, 65));
            std::string entryDiscount = Lookup(kEntryDiscounts, ColsTrim(item, 24, 5));
            // Entry codes outside the table come back empty and are sent as "N", no discount.
            if (entryDiscount.empty()) entryDiscount = "N";
            // Must follow the lookup, since it overrides it: after the switch date an "MB" item
            // with "SCF" is sent with "N" instead of "S".
            if (mailingDate_ > kPriceSwitchDate && (category == "L2" || category == "L6")) entryDiscount = "N";
            // This overwrites the session's flag for each item, so the value from the '0' line is
            // lost once items have been sent.
            d_.MachinableIndicator = ColChar(item, 40) == 'T' ? "Y" : "N";
            const std::string index = std::to_string(n++);
            d_.Send("context /request/createPostageStatement/PostageStatementlineItemData");
            d_.Send("Add " + index);
            d_.Send("Context " + index);
            for (const auto& [name, value] : TFieldList{{"processingCategory", "FL"},
                                                        {"barcodeRate", "O"},
                                                        {"entryDiscount", entryDiscount},
                                                        {"SimplifiedAddressIndicator", simplified ? "Y" : "N"},
                                                        {"HeavyLetter", "No"},
                                                        {"rateCategory", category},
                                                        {"surchargeType", "N"},
                                                        {"totalPieces", ColsTrim(item, 10, 6)},
                                                        {"preparedAsSM", "Yes"},
                                                        {"SinglePieceWeight", pieceWeight},
                                                        {"SubtotalPostageAmount", "0"},
                                                        {"DiscountTotalAmount", "0"},
                                                        {"FeeTotalAmount", "0"},
                                                        {"TotalPostageAmount", "0"},
                                                        {"MachinabilityIndicator", d_.MachinableIndicator},
                                                        {"containerID", ColsTrim(item, 42, 6)}})
                d_.Send(std::string("set ") + name + " = " + value);
            if (d_.FullService) {
                // A simplified address, marked 'T' in column 65, takes an item out of Full-Service
                // even if column 56 says 'F'.
                const bool full = ColChar(item, 56) == 'F' && ColChar(item, 65) != 'T';
                d_.Send(std::string("set FullServiceParticipationIndicator = ") + (full ? "F" : " "));
                d_.Send("set versionID = " + ColsTrim(*version_, 1, 10));
            }
            // The path is given in full from the root, so it does not depend on the context the
            // values above were set in.
            d_.Send("context /request/createPostageStatement/PostageStatementlineItemData/" + index + "/ContainerDetailID");
            d_.Send("Add ");
            d_.Send("set 0 = " + ColsTrim(item, 58, 6));
            d_.StepProgress();
        }
        d_.EndProgress();
        items_.clear();
    }

    // Marks the statement closed before sending, so Run does not send it again at the end. The
    // items must be in the request before it is submitted.
    void SendStatement()
    {
        statementOpen_ = false;
        SendLineItems();
        d_.SubmitStatement(groupKey_, true);
    }

    TpdgMXEP& d_;
    std::string automationDate_, sequencingDate_, deliveryStatisticsDate_, processingCategory_ = "FL";
    std::string mailingDate_, rateType_, moveUpdate_ = "0";
    bool characteristic_ = false, statementOpen_ = false;
    // A value meant to match no real key, so that the first sort line counts as a change of group.
    std::string groupKey_ = "\x01 no group";
    int sequence_ = 0;
    // A borrowed pointer, null until a statement finds its version record; the record must outlive
    // the statement.
    const std::string* version_ = nullptr;
    TGroupCounts counts_;
    TEDocLines items_;
};

}  // namespace

void TpdgMXEP::SendMarketingPostageStatement()
{
    // An earlier failure is recorded as a failure of the statements too, and nothing is sent.
    StatementFailed = OpenFailed || MailingGroupID.empty() || QualificationFailed;
    if (StatementFailed) return;
    TMarketingStatements(*this).Run();
    // Cleared only after Run has returned, because the statements look up their version records
    // until the last one is sent.
    VersionLines.clear();
}
