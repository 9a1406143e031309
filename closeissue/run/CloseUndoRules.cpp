// The undo's plain rules (see CloseUndoRules.h).
#include "closeissue/run/CloseUndoRules.h"

#include "foundation/text/VxDateTime.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <memory>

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

}  // namespace

TDateTime MonthStartAfter(TDateTime reset, int months)
{
    const VxDateParts d = DecodeDate(reset);
    const int index = d.year * 12 + (d.month - 1) + months;
    return EncodeDate(index / 12, index % 12 + 1, 1);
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
    return keys;
}

std::optional<std::map<int, TDateTime>> LastSampledFromHistory(const std::string& history)
{
    const std::string document = FirstDocument(history);
    if (document.empty()) return std::nullopt;
    std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> doc(
        xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        xmlFreeDoc);
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    auto named = [](xmlNodePtr node, const char* name) {
        return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, BAD_CAST name) == 0;
    };
    auto attribute = [](xmlNodePtr node, const char* name) {
        xmlChar* value = xmlGetProp(node, BAD_CAST name);
        const std::string text = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
        return text;
    };
    for (xmlNodePtr kept = root ? root->children : nullptr; kept; kept = kept->next) {
        if (!named(kept, "LastSampled")) continue;
        std::map<int, TDateTime> routes;
        for (xmlNodePtr route = kept->children; route; route = route->next) {
            if (!named(route, "Route")) continue;
            const int id = std::atoi(attribute(route, "ID").c_str());
            if (id > 0) routes[id] = StrToDateLenient(attribute(route, "Date"));
        }
        return routes;
    }
    return std::nullopt;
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
    };
    return columns;
}

std::string WrittenColumn(const TSnapshotColumn& column) { return std::string("LCW") + (column.row + 3); }

namespace {

// The three values of a kept column: what the close found (s.LCI_...),
// what it wrote (s.LCW_...) and what the subscriber holds now (a....).
struct TColumnValues {
    std::string found, written, now;
    explicit TColumnValues(const TSnapshotColumn& c)
        : found(std::string("s.") + c.row), written("s." + WrittenColumn(c)), now(std::string("a.") + c.address)
    {
    }
    std::string Changed() const { return written + " is distinct from " + found; }
    // The close changed the column and the subscriber still holds what it wrote.
    std::string GivesBack() const { return "(" + Changed() + " and " + now + " is not distinct from " + written + ")"; }
    // The close changed the column and a later change stands on it.
    std::string KeptChange() const
    {
        return "(" + Changed() + " and " + now + " is distinct from " + written + " and " + now + " is distinct from " +
               found + ")";
    }
};

std::string JoinedOr(const std::vector<std::string>& terms)
{
    std::string text;
    for (const std::string& t : terms) text += (text.empty() ? "" : " or ") + t;
    return "(" + text + ")";
}

// The snapshots of the undone closes with their level: 1 for each
// subscriber's latest, counting back; a re-close of the same date writes a
// second snapshot of that date, the higher key the later.
constexpr const char* kUndoneByLevel =
    "select l.*, row_number() over (partition by l.ADDRESS_ID order by l.CLOSE_ISSUE_DATE desc, "
    "l.LCI_ADDRESS_ID desc) as UNDO_LEVEL from TBL_LCI_ADDRESS l where l.CLOSE_ISSUE_DATE > :reset";

std::string LevelSource() { return std::string("(select * from (") + kUndoneByLevel + ") where UNDO_LEVEL = :level)"; }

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

std::string UndoneSnapshotLevelsSql()
{
    return "select coalesce(max(SNAPSHOTS), 0) from (select count(*) as SNAPSHOTS from TBL_LCI_ADDRESS "
           "where CLOSE_ISSUE_DATE > :reset group by ADDRESS_ID)";
}

std::string KeptChangesSql()
{
    std::vector<std::string> kept;
    std::string names;
    for (const TSnapshotColumn& c : SnapshotColumns()) {
        const TColumnValues v(c);
        kept.push_back(v.KeptChange());
        names += std::string(names.empty() ? "" : " || ") + "iif(" + v.KeptChange() + ", ' " + c.address + "', '')";
    }
    return "select s.ADDRESS_ID, s.CLOSE_ISSUE_DATE, trim(" + names + ") from " + LevelSource() +
           " s join TBL_ADDRESS a on a.ADDRESS_ID = s.ADDRESS_ID where s.LCI_WRITTEN_KEPT = 'T' and " + JoinedOr(kept) +
           " order by s.ADDRESS_ID";
}

std::string RestoreSnapshotsSql()
{
    std::vector<std::string> givesBack;
    std::string written, older;
    for (const TSnapshotColumn& c : SnapshotColumns()) {
        const TColumnValues v(c);
        givesBack.push_back(v.GivesBack());
        written += std::string(written.empty() ? "" : ", ") + c.address + " = iif(" + v.GivesBack() + ", " + v.found +
                   ", " + v.now + ")";
        // A row taken before the list kept the subscriber's own columns leaves them as they are.
        older += std::string(older.empty() ? "" : ", ") + c.address + " = " +
                 (c.subscriber ? "iif(s.LCI_SUBSCRIBER_KEPT = 'T', " + v.found + ", " + v.now + ")" : v.found);
    }
    return "merge into TBL_ADDRESS a using " + LevelSource() + " s on a.ADDRESS_ID = s.ADDRESS_ID "
           "when matched and s.LCI_WRITTEN_KEPT = 'T' and " + JoinedOr(givesBack) + " then update set " + written +
           " when matched and s.LCI_WRITTEN_KEPT is null then update set " + older;
}

std::string RestoreStopsSql()
{
    return "merge into TBL_ADDRESS a using (select p.ADDRESS_ID, p.RESTART_DATE, p.TRANSACTION_DATE from TBL_PAYMENT p "
           "where p.PAYMENT_CODE_ID = 31 and p.RESTART_DATE > :reset and not exists (select 1 from TBL_PAYMENT q "
           "where q.ADDRESS_ID = p.ADDRESS_ID and q.PAYMENT_CODE_ID = 31 and q.RESTART_DATE > :reset "
           "and q.PAYMENT_ID > p.PAYMENT_ID)) p on a.ADDRESS_ID = p.ADDRESS_ID "
           "when matched and a.START_DATE is null and a.STOP_DATE is null "
           "then update set START_DATE = p.RESTART_DATE, STOP_DATE = p.TRANSACTION_DATE";
}

std::string DeleteUndoneAutopaySql()
{
    // The restart payments (31) carry the same initials; the payment step takes them back.
    return "delete from TBL_PAYMENT p where p.INITIALS = '@@' and p.PAYMENT_CODE_ID is distinct from 31 "
           "and exists (select 1 from TBL_LCI_ADDRESS l where l.ADDRESS_ID = p.ADDRESS_ID "
           "and l.CLOSE_ISSUE_DATE > :reset and l.LCI_SUBSCRIBER_KEPT = 'T' "
           "and l.LCI_AUTOPAY_PAYMENT_DATE = p.TRANSACTION_DATE)";
}

std::string DeleteUndoneExpirationRecordsSql()
{
    return "delete from TBL_PAYMENT where PAYMENT_CODE_ID in (37, 39, 46, 50) and TRANSACTION_DATE > :reset "
           "and AMOUNT is null and INITIALS is null";
}

}  // namespace closeissue
