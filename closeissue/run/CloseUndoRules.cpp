// The undo's plain rules (see CloseUndoRules.h).
#include "closeissue/run/CloseUndoRules.h"

#include "closeissue/run/CloseIssueRules.h"
#include "closeissue/run/CloseWriteGroups.h"

#include "foundation/text/VxDateTime.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <stdexcept>

namespace closeissue {

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The first close document of the text; empty without its end tag.
std::string FirstDocument(const std::string& history)
{
    const std::size_t start = Upper(history).find("<CLOSEISSUE>");
    const std::string kept = start == std::string::npos ? history : history.substr(start);
    const std::string endTag = "</CLOSEISSUE>";
    const std::size_t end = Upper(kept).find(endTag);
    return end == std::string::npos ? std::string() : kept.substr(0, end + endTag.size());
}

// The element's "mm/dd/yyyy" content with "-" for "/"; empty when it does not qualify.
std::string DateContent(const std::string& document, const std::string& name)
{
    const std::string open = "<" + name + ">";
    const std::size_t p = document.find(open);
    const std::size_t q = document.find("</" + name + ">");
    if (p == std::string::npos || q == std::string::npos || q != p + open.size() + 10) return {};
    std::string content = document.substr(p + open.size(), 10);
    if (!(content.substr(6, 4) > "1980")) return {};
    content[2] = '-';
    content[5] = '-';
    return content;
}

using TXmlDocument = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>;

// The first close document of a history text, parsed; null when it has none.
TXmlDocument ParsedFirstDocument(const std::string& history)
{
    const std::string document = FirstDocument(history);
    if (document.empty()) return TXmlDocument(nullptr, xmlFreeDoc);
    return TXmlDocument(xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, "UTF-8",
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                        xmlFreeDoc);
}

bool Named(xmlNodePtr node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
}

// The first child element of `parent` named `name`; null when none.
xmlNodePtr Child(xmlNodePtr parent, const char* name)
{
    for (xmlNodePtr node = parent ? parent->children : nullptr; node; node = node->next)
        if (Named(node, name)) return node;
    return nullptr;
}

std::string TextOf(xmlNodePtr node)
{
    xmlChar* content = xmlNodeGetContent(node);
    const std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

}  // namespace

TDateTime MonthStartAfter(TDateTime reset, int months)
{
    const VxDateParts d = DecodeDate(reset);
    const int index = d.year * 12 + (d.month - 1) + months;
    return EncodeDate(index / 12, index % 12 + 1, 1);
}

std::string NearestClosesSql()
{
    return "select count(iif(CLOSE_ISSUE_DATE = :reset, 1, null)), max(iif(CLOSE_ISSUE_DATE < :reset, CLOSE_ISSUE_DATE, "
           "null)), min(iif(CLOSE_ISSUE_DATE > :reset, CLOSE_ISSUE_DATE, null)) from TBL_CLOSE_ISSUE_HISTORY";
}

std::string NoCloseOnTheDateText(TDateTime reset, TDateTime before, TDateTime after)
{
    std::string text = "No issue was closed on " + UsDate(reset) +
                       ", so Undo Close Issue did not run: nothing was changed.\r\n\nUndo Close Issue sets the list back "
                       "to the day of a close: ";
    if (before > 0 && after > 0)
        text += "the closes nearest to " + UsDate(reset) + " were made on " + UsDate(before) + " and " + UsDate(after) + ".";
    else if (before > 0)
        text += "the last close was made on " + UsDate(before) + ".";
    else if (after > 0)
        text += "the first close the list's history holds was made on " + UsDate(after) + ".";
    else
        text += "the list's history holds no close.";
    return text;
}

std::string UndoneSubscribersWhere()
{
    // The snapshot's date kept off its index: walked beside the subscriber's,
    // the engine reads the whole date range once for every subscriber.
    return "exists (select 1 from TBL_LCI_ADDRESS s where s.ADDRESS_ID = a.ADDRESS_ID and s.CLOSE_ISSUE_DATE + 0 > :reset "
           "and (s.LCI_WRITTEN_KEPT is distinct from 'F' or s.LCI_PAYMENTS_THROUGH is not null)) or exists (select 1 "
           "from TBL_PAYMENT p where p.ADDRESS_ID = a.ADDRESS_ID and (p.TRANSACTION_DATE > :reset or p.RESTART_DATE > "
           ":reset or p.INCOME_DATE > :month1)) or exists (select 1 from TBL_INCOME_TRANSACTION i where i.ADDRESS_ID = "
           "a.ADDRESS_ID and i.TRANSACTION_DATE >= :month1) or exists (select 1 from TBL_MEMO m where m.ADDRESS_ID = "
           "a.ADDRESS_ID and m.MEMO_DATE > :reset)";
}

std::string UndoneRatesWhere()
{
    return "r.RATE_ID in (select s.LCI_SUB_RATE_ID from TBL_LCI_ADDRESS s where s.CLOSE_ISSUE_DATE > :reset) or "
           "r.RATE_ID in (select s.LCI_ALT_RATE_ID from TBL_LCI_ADDRESS s where s.CLOSE_ISSUE_DATE > :reset)";
}

std::string OnRemovedRatesSql()
{
    return "select a.ADDRESS_ID, a.RATE_ID from TBL_ADDRESS a where " + NamesRemovedRateSql("a.RATE_ID");
}

std::vector<std::pair<std::string, std::string>> KeysFromHistory(const std::string& history)
{
    const std::string document = FirstDocument(history);
    std::vector<std::pair<std::string, std::string>> keys;
    if (document.empty()) return keys;
    const struct {
        const char* element;
        const char* key;
        bool iso;
    } kElements[] = {
        {"LastNewspaperCloseIssueDate", "List.LastNPCloseIssueDate", true},
        {"LastShopperCloseIssueDate", "List.LastShopperCloseIssueDate", true},
        {"LastCalculatedDate", "List.Accounting.EarnedIncome.LastCalculatedDate", false},
        {"LastIncomeDate", "List.Accounting.EarnedIncome.LastIncomeDate", false},
        {"LastProcessNewSubsDate", "List.Renewal.LastProcessNewSubsDate", true},
        {"LastProcessRenewalsDate", "List.Renewal.LastProcessRenewalsDate", true},
    };
    for (const auto& e : kElements) {
        const std::string content = DateContent(document, e.element);
        if (content.empty()) continue;
        keys.emplace_back(e.key, e.iso ? content.substr(6, 4) + "-" + content.substr(0, 5) : content);
    }
    // The MailXML close dates as the keys held them, empty or a date.
    const TXmlDocument doc = ParsedFirstDocument(history);
    xmlNodePtr mailXml = doc ? Child(xmlDocGetRootElement(doc.get()), "MailXML") : nullptr;
    for (const char* family : {"Periodical", "Standard"}) {
        xmlNodePtr date = Child(Child(mailXml, family), "LastCloseIssueDate");
        if (!date) continue;
        const std::string text = TextOf(date);
        if (!text.empty() && StrToDateLenient(text) <= 0) continue;
        keys.emplace_back(std::string("List.MailXML.") + family + ".LastCloseIssueDate", text);
    }
    return keys;
}

TDateTime PreviousCloseOfHistory(const std::string& history)
{
    const TXmlDocument doc = ParsedFirstDocument(history);
    xmlNodePtr last = doc ? Child(xmlDocGetRootElement(doc.get()), "LastCloseIssueDate") : nullptr;
    return last ? DateOf(StrToDateLenient(TextOf(last))) : 0;
}

std::optional<std::map<int, TDateTime>> LastSampledFromHistory(const std::string& history)
{
    const TXmlDocument doc = ParsedFirstDocument(history);
    xmlNodePtr kept = doc ? Child(xmlDocGetRootElement(doc.get()), "LastSampled") : nullptr;
    if (!kept) return std::nullopt;
    auto attribute = [](xmlNodePtr node, const char* name) {
        xmlChar* value = xmlGetProp(node, BAD_CAST name);
        const std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    };
    std::map<int, TDateTime> routes;
    for (xmlNodePtr route = kept->children; route; route = route->next) {
        if (!Named(route, "Route")) continue;
        const int id = std::atoi(attribute(route, "ID").c_str());
        if (id > 0) routes[id] = StrToDateLenient(attribute(route, "Date"));
    }
    return routes;
}

const std::vector<TSnapshotColumn>& SnapshotColumns()
{
    static const std::vector<TSnapshotColumn> columns = {
        {"LCI_NP_STATUS_ID", "LCI_NP_STATUS_ID"},
        {"LCI_NP_DELIVERED_BY_ID", "LCI_NP_DELIVERED_BY_ID"},
        {"LCI_NP_CARRIER_ID", "LCI_NP_CARRIER_ID"},
        {"LCI_NP_ADDR1", "LCI_NP_ADDR1"},
        {"LCI_NP_ADDR2", "LCI_NP_ADDR2"},
        {"LCI_SHOPPER_STATUS_ID", "LCI_SHOPPER_STATUS_ID"},
        {"LCI_SHOPPER_DELIVERED_BY_ID", "LCI_SHOPPER_DELIVERED_BY_ID"},
        {"LCI_SHOPPER_CARRIER_ID", "LCI_SHOPPER_CARRIER_ID"},
        {"LCI_SHOPPER_ADDR1", "LCI_SHOPPER_ADDR1"},
        {"LCI_SHOPPER_ADDR2", "LCI_SHOPPER_ADDR2"},
        {"LCI_NP_CITY_STATE_ZIP", "LCI_NP_CITY_STATE_ZIP"},
        {"LCI_SHOPPER_CITY_STATE_ZIP", "LCI_SHOPPER_CITY_STATE_ZIP"},
        {"LCI_RATE_ID", "LCI_RATE_ID"},
        {"LCI_RENEWAL_DATE", "LCI_RENEWAL_DATE"},
        {"LCI_NP_STOP_FLAG", "LCI_NP_STOP_FLAG"},
        {"LCI_SHOPPER_STOP_FLAG", "LCI_SHOPPER_STOP_FLAG"},
        {"LCI_NP_PAY_TYPE", "LCI_NP_PAY_TYPE_ID"},
        {"LCI_NP_PA_FLAG", "LCI_NP_PA_FLAG_ID"},
        {"LCI_SHOPPER_PA_FLAG", "LCI_SHOPPER_PA_FLAG_ID"},
        // The subscriber's own columns the close overwrites: the stops and
        // restarts, what an Autopay payment writes, expirations, samples.
        {"LCI_START_DATE", "START_DATE", true},
        {"LCI_STOP_DATE", "STOP_DATE", true},
        {"LCI_EXTEND", "EXTEND", true},
        {"LCI_STOP_FLAG", "STOP_FLAG", true},
        {"LCI_AUTOPAY_PAYMENT_DATE", "AUTOPAY_PAYMENT_DATE", true},
        {"LCI_SUB_RENEWAL_DATE", "RENEWAL_DATE", true},
        {"LCI_INITIAL_START_DATE", "INITIAL_START_DATE", true},
        {"LCI_SUB_NP_STATUS_ID", "NP_STATUS_ID", true},
        {"LCI_NOTICE_TYPE_ID", "NOTICE_TYPE_ID", true},
        {"LCI_E_DELIVERY_TYPE_ID", "E_DELIVERY_TYPE_ID", true},
        {"LCI_SMART_SAMPLE", "SMART_SAMPLE", true},
        {"LCI_PA_FLAG_ID", "PA_FLAG_ID", true},
        {"LCI_PA_ADDR_CHANGE_DATE", "PA_ADDR_CHANGE_DATE", true},
        // A planned move that came due swaps the primary and alternate address.
        {"LCI_NAME2", "NAME2", true},
        {"LCI_ALT_NAME2", "ALT_NAME2", true},
        {"LCI_ADDR1", "ADDR1", true},
        {"LCI_ALT_ADDR1", "ALT_ADDR1", true},
        {"LCI_ADDR2", "ADDR2", true},
        {"LCI_ALT_ADDR2", "ALT_ADDR2", true},
        {"LCI_CITY", "CITY", true},
        {"LCI_ALT_CITY", "ALT_CITY", true},
        {"LCI_STATE", "STATE", true},
        {"LCI_ALT_STATE", "ALT_STATE", true},
        {"LCI_ZIP", "ZIP", true},
        {"LCI_ALT_ZIP", "ALT_ZIP", true},
        {"LCI_COUNTRY", "COUNTRY", true},
        {"LCI_ALT_COUNTRY", "ALT_COUNTRY", true},
        {"LCI_CARRT", "CARRT", true},
        {"LCI_ALT_CARRT", "ALT_CARRT", true},
        {"LCI_CARRT_SEQ", "CARRT_SEQ", true},
        {"LCI_ALT_CARRT_SEQ", "ALT_CARRT_SEQ", true},
        {"LCI_INCOUNTY_FLAG", "INCOUNTY_FLAG", true},
        {"LCI_ALT_INCOUNTY_FLAG", "ALT_INCOUNTY_FLAG", true},
        {"LCI_COUNTY_CODE", "COUNTY_CODE", true},
        {"LCI_ALT_COUNTY_CODE", "ALT_COUNTY_CODE", true},
        {"LCI_DP_CODE", "DP_CODE", true},
        {"LCI_ALT_DP_CODE", "ALT_DP_CODE", true},
        {"LCI_LOT_NO", "LOT_NO", true},
        {"LCI_ALT_LOT_NO", "ALT_LOT_NO", true},
        {"LCI_LOT_CODE", "LOT_CODE", true},
        {"LCI_ALT_LOT_CODE", "ALT_LOT_CODE", true},
        {"LCI_CASS_ID", "CASS_ID", true},
        {"LCI_ALT_CASS_ID", "ALT_CASS_ID", true},
        {"LCI_CASS_STATUS", "CASS_STATUS", true},
        {"LCI_ALT_CASS_STATUS", "ALT_CASS_STATUS", true},
        {"LCI_CASS_DATE", "CASS_DATE", true},
        {"LCI_ALT_CASS_DATE", "ALT_CASS_DATE", true},
        {"LCI_PHONE", "PHONE", true},
        {"LCI_ALT_PHONE", "ALT_PHONE", true},
        {"LCI_SUB_NP_PAY_TYPE_ID", "NP_PAY_TYPE_ID", true},
        {"LCI_ALT_NP_PAY_TYPE_ID", "ALT_NP_PAY_TYPE_ID", true},
        {"LCI_SUB_NP_DELIVERED_BY_ID", "NP_DELIVERED_BY_ID", true},
        {"LCI_ALT_NP_DELIVERED_BY_ID", "ALT_NP_DELIVERED_BY_ID", true},
        {"LCI_SUB_NP_CARRIER_ID", "NP_CARRIER_ID", true},
        {"LCI_ALT_NP_CARRIER_ID", "ALT_NP_CARRIER_ID", true},
        {"LCI_NP_CARRIER_SEQ", "NP_CARRIER_SEQ", true},
        {"LCI_ALT_NP_CARRIER_SEQ", "ALT_NP_CARRIER_SEQ", true},
        {"LCI_ABC_ZONE_CODE", "ABC_ZONE_CODE", true},
        {"LCI_ALT_ABC_ZONE_CODE", "ALT_ABC_ZONE_CODE", true},
        {"LCI_SUB_RATE_ID", "RATE_ID", true},
        {"LCI_ALT_RATE_ID", "ALT_RATE_ID", true},
        {"LCI_SUB_SHOPPER_DELIVERED_BY", "SHOPPER_DELIVERED_BY_ID", true},
        {"LCI_ALT_SHOPPER_DELIVERED_BY", "ALT_SHOPPER_DELIVERED_BY_ID", true},
        {"LCI_SUB_SHOPPER_CARRIER_ID", "SHOPPER_CARRIER_ID", true},
        {"LCI_ALT_SHOPPER_CARRIER_ID", "ALT_SHOPPER_CARRIER_ID", true},
        {"LCI_SHOPPER_CARRIER_SEQ", "SHOPPER_CARRIER_SEQ", true},
        {"LCI_ALT_SHOPPER_CARRIER_SEQ", "ALT_SHOPPER_CARRIER_SEQ", true},
        {"LCI_TAX_DISTRICT", "TAX_DISTRICT", true},
        {"LCI_ALT_TAX_DISTRICT", "ALT_TAX_DISTRICT", true},
        {"LCI_TAX_AMOUNT", "TAX_AMOUNT", true},
        {"LCI_ALT_TAX_AMOUNT", "ALT_TAX_AMOUNT", true},
        {"LCI_ADDRESS_TYPE_ID", "ADDRESS_TYPE_ID", true},
        {"LCI_ALT_ADDRESS_TYPE_ID", "ALT_ADDRESS_TYPE_ID", true},
        // The shopper status and the previous smart sample the close sets.
        {"LCI_SUB_SHOPPER_STATUS_ID", "SHOPPER_STATUS_ID", true, true},
        {"LCI_PREVIOUS_SMART_SAMPLE", "PREVIOUS_SMART_SAMPLE", true, true},
    };
    return columns;
}

std::string WrittenColumn(const TSnapshotColumn& column) { return std::string("LCW") + (column.row + 3); }

namespace {

// The snapshot column that keeps the subscriber's `address` column; each
// column of a group the close writes as one act is kept.
const TSnapshotColumn& SnapshotOf(const std::string& address)
{
    for (const TSnapshotColumn& c : SnapshotColumns())
        if (address == c.address) return c;
    throw std::logic_error("The close's snapshot keeps no " + address + ", which a group of the close writes.");
}

// The three values of a kept column: what the close found (s.LCI_...),
// what it wrote (s.LCW_...) and what the subscriber holds now (<row>.column).
struct TColumnValues {
    std::string found, written, now;
    explicit TColumnValues(const TSnapshotColumn& c, const std::string& row = "a")
        : found(std::string("s.") + c.row), written("s." + WrittenColumn(c)), now(row + "." + c.address)
    {
    }
    explicit TColumnValues(const std::string& address, const std::string& row = "a") : TColumnValues(SnapshotOf(address), row) {}
    std::string Changed() const { return written + " is distinct from " + found; }
    // Still as the close left it.
    std::string Stands() const { return "(" + now + " is not distinct from " + written + ")"; }
    // Neither what the close wrote nor what it found: a change made after the close.
    std::string Later() const { return "(" + now + " is distinct from " + written + " and " + now + " is distinct from " + found + ")"; }
    // The close changed the column and the subscriber still holds what it wrote.
    std::string GivesBack() const { return "(" + Changed() + " and " + Stands() + ")"; }
    // The close changed the column and a later change stands on it.
    std::string KeptChange() const { return "(" + Changed() + " and " + Later() + ")"; }
    // What an ungrouped column is given back.
    std::string Column() const { return "iif(" + GivesBack() + ", " + found + ", " + now + ")"; }
};

std::string JoinedOr(const std::vector<std::string>& terms)
{
    std::string text;
    for (const std::string& t : terms) text += (text.empty() ? "" : " or ") + t;
    return "(" + text + ")";
}

// The blank-separated names of the columns whose condition holds.
std::string Names(const std::vector<std::pair<std::string, std::string>>& named)
{
    std::string names;
    for (const auto& [name, condition] : named)
        names += std::string(names.empty() ? "" : " || ") + "iif(" + condition + ", ' " + name + "', '')";
    return names.empty() ? "''" : "trim(" + names + ")";
}

bool IsMoved(const std::string& address)
{
    const TMoveGroup& move = CloseWriteGroups().move;
    if (address == move.flag || address == move.date) return true;
    const std::string field = address.rfind("ALT_", 0) == 0 ? address.substr(4) : address;
    return std::find(move.fields.begin(), move.fields.end(), field) != move.fields.end();
}

bool IsStopColumn(const std::string& address)
{
    const auto& columns = CloseWriteGroups().stop.columns;
    return std::find(columns.begin(), columns.end(), address) != columns.end();
}

// The restart payment the close filed for the stop a snapshot row `s`
// found: the latest one of the stop's dates (a close that ended the stop
// once more files another).
std::string StopPayment()
{
    const TStopGroup& stop = CloseWriteGroups().stop;
    return "(select max(p.PAYMENT_ID) from TBL_PAYMENT p where p.ADDRESS_ID = s.ADDRESS_ID and p.PAYMENT_CODE_ID = " +
           std::to_string(stop.restartCode) + " and p.INITIALS = '" + stop.initials + "' and p.TRANSACTION_DATE = " +
           TColumnValues(stop.stopDate).found + " and p.RESTART_DATE = " + TColumnValues(stop.startDate).found + ")";
}

// The carrier's memo the close wrote as it turned the issue's stop flag of
// the subscriber of a snapshot row `s`: a newspaper start or stop dated at
// the close's issue, not the stop at the previous carrier a move writes.
std::string StopMemo(const std::string& m)
{
    const TStopGroup& stop = CloseWriteGroups().stop;
    std::string parts;
    for (int part : stop.memoParts) parts += (parts.empty() ? "" : ", ") + std::to_string(part);
    return m + ".ADDRESS_ID = s.ADDRESS_ID and " + m + ".MEMO_TYPE = 1 and " + m + ".RECORD_PART in (" + parts + ") and " +
           m + ".MEMO_DATE = s.CLOSE_ISSUE_DATE and " + m + ".LINE1 is distinct from '" + stop.movedStop + "' and " +
           TColumnValues(stop.issueFlag).Changed();
}

// The Autopay payment the close posted at the Autopay date a snapshot row
// `s` found, not deleted since; and whether a refund was posted after it.
std::string AutopayPaymentIs(const std::string& p)
{
    const TCloseWriteGroups& groups = CloseWriteGroups();
    return p + ".ADDRESS_ID = s.ADDRESS_ID and " + p + ".INITIALS = '" + groups.autopay.initials + "' and " + p +
           ".PAYMENT_CODE_ID is distinct from " + std::to_string(groups.stop.restartCode) + " and " + p +
           ".TRANSACTION_DATE = " + TColumnValues(groups.autopay.date).found + " and coalesce(" + p + ".DELETED, 'F') = 'F'";
}

std::string RefundedAfterAutopay()
{
    return "exists (select 1 from TBL_PAYMENT r where r.ADDRESS_ID = s.ADDRESS_ID and r.PAYMENT_CODE_ID = " +
           std::to_string(CloseWriteGroups().autopay.refundCode) + " and coalesce(r.DELETED, 'F') = 'F' and "
           "r.PAYMENT_ID > (select max(p.PAYMENT_ID) from TBL_PAYMENT p where " + AutopayPaymentIs("p") + "))";
}

// A record `p` of an income group the close of a snapshot row `s` filed
// for its subscriber, among the payment keys the close took.
std::string IncomeRecord(const std::string& p, const TIncomeRecordGroup& group)
{
    return p + ".ADDRESS_ID = s.ADDRESS_ID and " + p + ".PAYMENT_ID > s.LCI_PAYMENTS_AFTER and " + p +
           ".PAYMENT_ID <= s.LCI_PAYMENTS_THROUGH and " + p + ".PAYMENT_CODE_ID = " + std::to_string(group.code) + " and " +
           p + ".INITIALS = '" + group.initials + "' and " + p + ".DESCRIPTION = '" + group.description + "'";
}

// How each group of a snapshot row comes back, from the subscriber row `b`
// as the undo finds it: 0 the close did not write the group, 1 it comes
// back whole, 2 a later change, or a later act that depends on it, keeps
// it as it stands.
//   UNDO_MOVE: the close moved the subscriber; the move stands while the
//     primary/alternate flag and the move's date are as the close left them.
//   UNDO_AUTOPAY: the close posted an Autopay payment (the Autopay date moved
//     on); it comes back while the Autopay date is as the close left or
//     found it and no refund was posted after the payment.
//   UNDO_AUTOPAY_TERM: the term the close's payment, not deleted since, adds
//     to the expiration; UNDO_AUTOPAY_REFUNDED: 1 when a refund keeps it.
//   UNDO_STOP: the close changed a column of the stop or filed its restart
//     payment; it comes back while no column of the stop holds a later change.
//   UNDO_STOP_PAYMENT: that restart payment; UNDO_STOP_DAYS: the days it
//     moved the expiration on for an extended stop.
//   UNDO_SPECIAL_TERM: the (negative) term of the close's special value
//     records, not deleted since, which moved the expiration back.
//   UNDO_RECALCULATED: 1 where the close recalculated the expiration for a
//     changed rate; UNDO_RECALCULATED_DAYS: the close's whole move of it.
std::string GroupFlags()
{
    const TCloseWriteGroups& groups = CloseWriteGroups();
    const std::string kept = "s.LCI_WRITTEN_KEPT = 'T'";
    const TColumnValues flag(groups.move.flag, "b"), date(groups.move.date, "b");
    const std::string moved = "(" + kept + " and " + date.found + " is not null and " + date.written + " is null)";
    std::string flags = "iif(" + moved + ", iif(" + flag.Stands() + " and " + date.Stands() + ", 1, 2), 0) as UNDO_MOVE";

    const TColumnValues paid(groups.autopay.date, "b");
    const std::string posted = "(" + kept + " and " + paid.Changed() + ")";
    const std::string refunded = RefundedAfterAutopay();
    flags += ", iif(" + posted + ", iif(" + paid.Later() + " or " + refunded + ", 2, 1), 0) as UNDO_AUTOPAY";
    flags += ", iif(" + posted + ", coalesce((select sum(p.PAYMENT_TERM) from TBL_PAYMENT p where " + AutopayPaymentIs("p") +
             "), 0), 0) as UNDO_AUTOPAY_TERM";
    flags += ", iif(" + posted + " and " + refunded + ", 1, 0) as UNDO_AUTOPAY_REFUNDED";

    const TStopGroup& stop = groups.stop;
    std::vector<std::string> changed, later;
    for (const std::string& column : stop.columns) {
        const TColumnValues v(column, "b");
        changed.push_back(v.Changed());
        later.push_back(v.Later());
    }
    const std::string payment = StopPayment();
    const std::string ended = "(" + kept + " and (" + JoinedOr(changed) + " or " + payment + " is not null))";
    flags += ", iif(" + ended + ", iif(" + JoinedOr(later) + ", 2, 1), 0) as UNDO_STOP";
    flags += ", iif(" + kept + ", " + payment + ", null) as UNDO_STOP_PAYMENT";
    const TColumnValues start(stop.startDate), end(stop.stopDate), extend(stop.extend);
    flags += ", iif(" + kept + " and " + extend.found + " = 'T' and " + payment + " is not null, datediff(day from " +
             end.found + " to " + start.found + "), 0) as UNDO_STOP_DAYS";

    flags += ", coalesce((select sum(p.PAYMENT_TERM) from TBL_PAYMENT p where " + IncomeRecord("p", groups.specialValue) +
             " and coalesce(p.DELETED, 'F') = 'F'), 0) as UNDO_SPECIAL_TERM";
    const std::string recalculated = "(" + kept + " and s." + groups.recalculated + " = 'T')";
    const TColumnValues expiration(groups.expiration);
    flags += ", iif(" + recalculated + ", 1, 0) as UNDO_RECALCULATED";
    flags += ", iif(" + recalculated + ", coalesce(datediff(day from " + expiration.found + " to " + expiration.written +
             "), 0), 0) as UNDO_RECALCULATED_DAYS";
    return flags;
}

// The snapshots of the undone closes with their level: 1 for each
// subscriber's latest, counting back; a re-close of the same date writes a
// second snapshot of that date, the higher key the later.
constexpr const char* kUndoneByLevel =
    "select l.*, row_number() over (partition by l.ADDRESS_ID order by l.CLOSE_ISSUE_DATE desc, "
    "l.LCI_ADDRESS_ID desc) as UNDO_LEVEL from TBL_LCI_ADDRESS l where l.CLOSE_ISSUE_DATE > :reset";

// The snapshot rows of level :level with their groups' flags.
std::string LevelSource()
{
    return std::string("(select s.*, ") + GroupFlags() + " from (" + kUndoneByLevel +
           ") s join TBL_ADDRESS b on b.ADDRESS_ID = s.ADDRESS_ID where s.UNDO_LEVEL = :level)";
}

// A column of a snapshot row the close kept what it wrote on: what it is
// given back, and whether that changes it.
struct TGivenBack {
    std::string value, changes;
};

// The days the undo takes off an expiration changed after the close: the
// moves of the groups that come back. An Autopay payment's term and an
// extended stop's days go with the group they came with, whatever was
// posted after them; a special value's days come back with its record. A
// recalculated expiration replaced those moves: the close's whole move goes.
std::string ExpirationGiven()
{
    return "iif(s.UNDO_RECALCULATED = 1, s.UNDO_RECALCULATED_DAYS, iif(s.UNDO_AUTOPAY = 1, s.UNDO_AUTOPAY_TERM, 0) + "
           "iif(s.UNDO_STOP = 1, s.UNDO_STOP_DAYS, 0) + s.UNDO_SPECIAL_TERM)";
}

TGivenBack GivenBack(const TSnapshotColumn& c)
{
    const TCloseWriteGroups& groups = CloseWriteGroups();
    const TColumnValues v(c);
    const std::string address = c.address;
    if (c.subscriber && IsMoved(address)) {
        // Swapped back: each side gets what the close found where it still
        // holds what the close wrote, else keeps its later edit.
        std::string back = v.found;
        if (address != groups.move.flag && address != groups.move.date) {
            const bool alternate = address.rfind("ALT_", 0) == 0;
            const TColumnValues other(alternate ? address.substr(4) : "ALT_" + address);
            back = "iif(" + other.Stands() + ", " + v.found + ", " + other.now + ")";
        }
        return {"iif(s.UNDO_MOVE = 0, " + v.Column() + ", iif(s.UNDO_MOVE = 1, " + back + ", " + v.now + "))",
                "((s.UNDO_MOVE = 0 and " + v.GivesBack() + ") or s.UNDO_MOVE = 1)"};
    }
    if (c.subscriber && address == groups.autopay.date)
        return {"iif(s.UNDO_AUTOPAY = 0, " + v.Column() + ", iif(s.UNDO_AUTOPAY = 1, " + v.found + ", " + v.now + "))",
                "((s.UNDO_AUTOPAY = 0 and " + v.GivesBack() + ") or s.UNDO_AUTOPAY = 1)"};
    if (c.subscriber && address == groups.expiration) {
        // Still as the close left it, what the close found comes back, with
        // the moves of the groups that stay.
        const std::string kept = "iif(s.UNDO_RECALCULATED = 1, 0, iif(s.UNDO_AUTOPAY = 2, s.UNDO_AUTOPAY_TERM, 0) + "
                                 "iif(s.UNDO_STOP = 2, s.UNDO_STOP_DAYS, 0))";
        const std::string given = ExpirationGiven();
        return {"iif(" + v.GivesBack() + ", " + v.found + " + " + kept + ", " + v.now + " - (" + given + "))",
                "(" + v.GivesBack() + " or " + given + " <> 0)"};
    }
    if (IsStopColumn(address))
        return {"iif(s.UNDO_STOP = 1, " + v.found + ", " + v.now + ")", "(s.UNDO_STOP = 1)"};
    return {v.Column(), v.GivesBack()};
}

// The later change of a column that the log names as kept.
std::string KeptCondition(const TSnapshotColumn& c)
{
    const TCloseWriteGroups& groups = CloseWriteGroups();
    const TColumnValues v(c);
    if (c.subscriber && IsMoved(c.address)) return "(s.UNDO_MOVE = 0 and " + v.KeptChange() + ")";
    if (c.subscriber && c.address == groups.autopay.date) return "(s.UNDO_AUTOPAY = 0 and " + v.KeptChange() + ")";
    if (IsStopColumn(c.address)) return "(s.UNDO_STOP = 2 and " + v.Later() + ")";
    return v.KeptChange();
}

}  // namespace

std::string KeepWrittenValuesSql()
{
    std::vector<std::string> changed;
    std::string set = "LCI_WRITTEN_KEPT = 'T'";
    for (const TSnapshotColumn& c : SnapshotColumns()) {
        changed.push_back(std::string("l.") + c.row + " is distinct from a." + c.address);
        set += ", " + WrittenColumn(c) + " = a." + c.address;
    }
    return "merge into TBL_LCI_ADDRESS l using TBL_ADDRESS a on l.ADDRESS_ID = a.ADDRESS_ID and l.LCI_ADDRESS_ID > :first_key "
           "and l.LCI_WRITTEN_KEPT = 'F' when matched and " + JoinedOr(changed) + " then update set " + set;
}

std::string KeepPaymentKeysSql()
{
    return "merge into TBL_LCI_ADDRESS l using (select distinct ADDRESS_ID from TBL_PAYMENT where PAYMENT_ID > :after "
           "and PAYMENT_ID <= :through) p on l.ADDRESS_ID = p.ADDRESS_ID and l.LCI_ADDRESS_ID > :first_key when matched "
           "then update set LCI_PAYMENTS_AFTER = :after, LCI_PAYMENTS_THROUGH = :through";
}

std::string UndoneSnapshotLevelsSql()
{
    return "select coalesce(max(SNAPSHOTS), 0) from (select count(*) as SNAPSHOTS from TBL_LCI_ADDRESS "
           "where CLOSE_ISSUE_DATE > :reset group by ADDRESS_ID)";
}

std::string OlderUndoneClosesSql()
{
    return "select distinct CLOSE_ISSUE_DATE from TBL_LCI_ADDRESS where CLOSE_ISSUE_DATE > :reset "
           "and LCI_WRITTEN_KEPT is null order by CLOSE_ISSUE_DATE";
}

std::string UntoldRecordsSql()
{
    const TCloseWriteGroups& groups = CloseWriteGroups();
    const auto is = [](const TIncomeRecordGroup& group) {
        return "(p.PAYMENT_CODE_ID = " + std::to_string(group.code) + " and p.INITIALS = '" + group.initials +
               "' and p.DESCRIPTION = '" + group.description + "')";
    };
    // The close files a rate's record only where the rate changed since the
    // last close, as it found the subscriber (or, where the row keeps no
    // subscriber's columns, as far as it tells).
    const std::string rateChanged =
        "(s.LCI_SUBSCRIBER_KEPT is distinct from 'T' or s.LCI_RATE_ID is distinct from s.LCI_SUB_RATE_ID or "
        "(s.LCI_WRITTEN_KEPT = 'T' and s.LCI_RATE_ID is distinct from s.LCW_SUB_RATE_ID))";
    // A special value of an income month from the reset date's own on.
    const std::string undoneMonth = "(p.INCOME_DATE is null or p.INCOME_DATE >= :month0 or p.TRANSACTION_DATE > :reset)";
    return "select distinct s.CLOSE_ISSUE_DATE, p.ADDRESS_ID, p.PAYMENT_ID, p.DESCRIPTION from TBL_LCI_ADDRESS s join "
           "TBL_PAYMENT p on p.ADDRESS_ID = s.ADDRESS_ID where s.CLOSE_ISSUE_DATE > :reset and not exists (select 1 from "
           "TBL_LCI_ADDRESS k where k.CLOSE_ISSUE_DATE = s.CLOSE_ISSUE_DATE and (k." + groups.recalculated +
           " is not null or k.LCI_PAYMENTS_THROUGH is not null)) and coalesce(p.DELETED, 'F') = 'F' and ((" +
           is(groups.rateChange) + " and " + rateChanged + ") or (" + is(groups.specialValue) + " and " + undoneMonth +
           ")) and not exists (select 1 from TBL_LCI_ADDRESS k where k.CLOSE_ISSUE_DATE > :reset and k.ADDRESS_ID = "
           "p.ADDRESS_ID and p.PAYMENT_ID > k.LCI_PAYMENTS_AFTER and p.PAYMENT_ID <= k.LCI_PAYMENTS_THROUGH) "
           "order by 1, 2, 3";
}

std::string KeptChangesSql()
{
    const TCloseWriteGroups& groups = CloseWriteGroups();
    const TMoveGroup& move = groups.move;
    std::vector<std::pair<std::string, std::string>> kept, primary, alternate, markers, stop;
    for (const TSnapshotColumn& c : SnapshotColumns()) kept.emplace_back(c.address, KeptCondition(c));
    for (const std::string& field : move.fields) {
        primary.emplace_back(field, "s.UNDO_MOVE = 1 and not " + TColumnValues(field).Stands());
        alternate.emplace_back(field, "s.UNDO_MOVE = 1 and not " + TColumnValues("ALT_" + field).Stands());
    }
    for (const std::string& marker : {move.flag, move.date})
        markers.emplace_back(marker, "s.UNDO_MOVE = 2 and not " + TColumnValues(marker).Stands());
    for (const std::string& column : groups.stop.columns)
        stop.emplace_back(column, "s.UNDO_STOP = 2 and " + TColumnValues(column).Later());
    std::vector<std::string> any;
    for (const auto& [name, condition] : kept) any.push_back(condition);
    const std::string datePaidLater = "iif(s.UNDO_AUTOPAY = 2 and " + TColumnValues(groups.autopay.date).Later() + ", 1, 0)";
    return "select s.ADDRESS_ID, s.CLOSE_ISSUE_DATE, " + Names(kept) + ", " + Names(primary) + ", " + Names(alternate) +
           ", " + Names(markers) + ", s.UNDO_MOVE, s.UNDO_AUTOPAY, s.UNDO_AUTOPAY_TERM, s.UNDO_AUTOPAY_REFUNDED, " +
           datePaidLater + ", s.UNDO_STOP, s.UNDO_STOP_DAYS, iif(s.UNDO_STOP_PAYMENT is null, 0, 1), " + Names(stop) +
           ", (select count(*) from TBL_MEMO m where " + StopMemo("m") + "), s.UNDO_SPECIAL_TERM, s.UNDO_RECALCULATED, "
           "s.UNDO_RECALCULATED_DAYS from " + LevelSource() + " s join TBL_ADDRESS a on a.ADDRESS_ID = s.ADDRESS_ID where s.LCI_WRITTEN_KEPT = 'T' "
           "and (" + JoinedOr(any) + " or s.UNDO_MOVE <> 0 or s.UNDO_AUTOPAY = 2 or s.UNDO_STOP = 2) order by s.ADDRESS_ID";
}

std::string KeptStopMemosSql()
{
    return "select m.MEMO_ID from " + LevelSource() + " s join TBL_MEMO m on " + StopMemo("m") + " where s.UNDO_STOP = 2";
}

std::string RestoreSnapshotsSql()
{
    std::vector<std::string> changes;
    std::string written, older;
    for (const TSnapshotColumn& c : SnapshotColumns()) {
        const TColumnValues v(c);
        const TGivenBack back = GivenBack(c);
        changes.push_back(back.changes);
        written += std::string(written.empty() ? "" : ", ") + c.address + " = " + back.value;
        // A row taken before the list kept the subscriber's own columns leaves them as they are.
        older += std::string(older.empty() ? "" : ", ") + c.address + " = " +
                 (c.withWritten  ? v.now
                  : c.subscriber ? "iif(s.LCI_SUBSCRIBER_KEPT = 'T', " + v.found + ", " + v.now + ")"
                                 : v.found);
    }
    return "merge into TBL_ADDRESS a using " + LevelSource() + " s on a.ADDRESS_ID = s.ADDRESS_ID "
           "when matched and s.LCI_WRITTEN_KEPT = 'T' and " + JoinedOr(changes) + " then update set " + written +
           " when matched and s.LCI_WRITTEN_KEPT is null then update set " + older;
}

std::string LaterTermsSql()
{
    const TColumnValues v(CloseWriteGroups().expiration);
    const std::string given = ExpirationGiven();
    const auto later = [](const std::string& p) {
        return p + ".ADDRESS_ID = s.ADDRESS_ID and " + p + ".PAYMENT_ID > s.LCI_PAYMENTS_THROUGH and coalesce(" + p +
               ".DELETED, 'F') = 'F' and " + p + ".PAYMENT_TERM <> 0";
    };
    // A term in months: a payment fitted to a rate (its term length kept)
    // whose terms are months, not weeks (TERM_UNIT_ID 2); a rate gone since
    // tells nothing, and its payment's days stay days.
    const auto months = [](const std::string& p) {
        return "(" + p + ".PAYMENT_TERM > 0 and " + p + ".TERM_LENGTH > 0 and (exists (select 1 from TBL_RATE r where "
               "r.RATE_ID = " + p + ".RATE_ID and " + p + ".RATE_TYPE_ID is distinct from 3 and r.TERM_UNIT_ID is "
               "distinct from 2) or exists (select 1 from TBL_PROMO_RATE r where r.RATE_ID = " + p + ".RATE_ID and " + p +
               ".RATE_TYPE_ID = 3 and r.TERM_UNIT_ID is distinct from 2)))";
    };
    return "select s.ADDRESS_ID, " + v.now + ", " + given + ", p.PAYMENT_ID, p.PAYMENT_TERM, iif(" + months("p") +
           ", 1, 0) from " + LevelSource() + " s join TBL_ADDRESS a on a.ADDRESS_ID = s.ADDRESS_ID join TBL_PAYMENT p on " +
           later("p") + " where s.LCI_WRITTEN_KEPT = 'T' and not " + v.GivesBack() + " and " + given + " <> 0 and " +
           v.now + " is not null and exists (select 1 from TBL_PAYMENT q where " + later("q") + " and " + months("q") +
           ") order by s.ADDRESS_ID, p.PAYMENT_ID";
}

namespace {

// A restart payment `p` of the undone closes that no stop group of a close
// that kept what it wrote claims; its stop comes back by the payment alone.
std::string UnclaimedRestart(const std::string& p)
{
    const TStopGroup& stop = CloseWriteGroups().stop;
    return p + ".PAYMENT_CODE_ID = " + std::to_string(stop.restartCode) + " and " + p + ".RESTART_DATE > :reset and not "
           "exists (select 1 from TBL_LCI_ADDRESS s where s.CLOSE_ISSUE_DATE > :reset and s.LCI_WRITTEN_KEPT = 'T' and "
           "s.ADDRESS_ID = " + p + ".ADDRESS_ID and " + p + ".INITIALS = '" + stop.initials + "' and " + p +
           ".TRANSACTION_DATE = " + TColumnValues(stop.stopDate).found + " and " + p + ".RESTART_DATE = " +
           TColumnValues(stop.startDate).found + ")";
}

}  // namespace

std::string RestoreStopsSql()
{
    return "merge into TBL_ADDRESS a using (select p.ADDRESS_ID, p.RESTART_DATE, p.TRANSACTION_DATE from TBL_PAYMENT p "
           "where " + UnclaimedRestart("p") + " and not exists (select 1 from TBL_PAYMENT q where q.ADDRESS_ID = "
           "p.ADDRESS_ID and " + UnclaimedRestart("q") + " and q.PAYMENT_ID > p.PAYMENT_ID)) p on a.ADDRESS_ID = p.ADDRESS_ID "
           "when matched and a.START_DATE is null and a.STOP_DATE is null "
           "then update set START_DATE = p.RESTART_DATE, STOP_DATE = p.TRANSACTION_DATE";
}

std::string DeleteUnclaimedRestartsSql()
{
    return "delete from TBL_PAYMENT p where " + UnclaimedRestart("p");
}

std::string DeleteUndoneRestartsSql()
{
    return "merge into TBL_PAYMENT p using (select s.UNDO_STOP_PAYMENT from " + LevelSource() +
           " s where s.UNDO_STOP = 1 and s.UNDO_STOP_PAYMENT is not null) s on p.PAYMENT_ID = s.UNDO_STOP_PAYMENT "
           "when matched then delete";
}

std::string DeleteUndoneAutopaySql()
{
    // After the level's subscribers were given back: a payment that comes
    // back whole goes (its Autopay date is again the one it was posted at);
    // a row taken before the list kept what the close wrote loses the
    // payment at the Autopay date it kept. The restart payments carry the
    // same initials; they go with their stops.
    const TCloseWriteGroups& groups = CloseWriteGroups();
    return "merge into TBL_PAYMENT p using (select s.ADDRESS_ID, s.LCI_AUTOPAY_PAYMENT_DATE as PAID from " + LevelSource() +
           " s where s.UNDO_AUTOPAY = 1 or (s.LCI_WRITTEN_KEPT is null and s.LCI_SUBSCRIBER_KEPT = 'T')) s "
           "on p.ADDRESS_ID = s.ADDRESS_ID and p.TRANSACTION_DATE = s.PAID and p.INITIALS = '" + groups.autopay.initials +
           "' and p.PAYMENT_CODE_ID is distinct from " + std::to_string(groups.stop.restartCode) + " when matched then delete";
}

std::string DeleteUndoneIncomeRecordsSql()
{
    const TCloseWriteGroups& groups = CloseWriteGroups();
    return "delete from TBL_PAYMENT p where exists (select 1 from TBL_LCI_ADDRESS s where s.CLOSE_ISSUE_DATE > :reset and "
           "((" + IncomeRecord("p", groups.rateChange) + ") or (" + IncomeRecord("p", groups.specialValue) + ")))";
}

std::string DeleteUndoneExpirationRecordsSql()
{
    return "delete from TBL_PAYMENT where PAYMENT_CODE_ID in (37, 39, 46, 50) and TRANSACTION_DATE > :reset "
           "and AMOUNT is null and INITIALS is null";
}

std::vector<int> TermsInMonthsGivenBack(TDateTime expiration, int days, const std::vector<TLaterTerm>& later)
{
    TDateTime base = DateOf(expiration);  // where each term was bought
    for (const TLaterTerm& term : later) base -= term.days;
    TDateTime moved = base - days;  // where it is bought again
    std::vector<int> bought;
    for (const TLaterTerm& term : later) {
        int again = term.days;
        if (term.months) {
            // The whole months the term reached from where it was bought,
            // and the days a proration added beyond them.
            const TDateTime reached = base + term.days;
            int months = std::max(0, term.days / 31 - 1);
            while (AddMonthsClamped(months + 1, base) <= reached) ++months;
            const double beyond = reached - AddMonthsClamped(months, base);
            again = static_cast<int>(AddMonthsClamped(months, moved) + beyond - moved);
        }
        bought.push_back(again);
        base += term.days;
        moved += again;
    }
    return bought;
}

}  // namespace closeissue
