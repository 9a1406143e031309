// The undo's plain rules (see CloseUndoRules.h).
#include "closeissue/run/CloseUndoRules.h"

#include <algorithm>
#include <cctype>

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
    };
    return columns;
}

std::string RestoreSnapshotsSql()
{
    std::string set;
    for (const TSnapshotColumn& c : SnapshotColumns())
        set += std::string(set.empty() ? "" : ", ") + c.address + " = s." + c.row;
    // A re-close of the same date writes a second snapshot of that date: the lower key is the earlier.
    return "merge into TBL_ADDRESS a using (select l.* from TBL_LCI_ADDRESS l where l.CLOSE_ISSUE_DATE > :reset "
           "and not exists (select 1 from TBL_LCI_ADDRESS e where e.ADDRESS_ID = l.ADDRESS_ID "
           "and e.CLOSE_ISSUE_DATE > :reset and (e.CLOSE_ISSUE_DATE < l.CLOSE_ISSUE_DATE or "
           "(e.CLOSE_ISSUE_DATE = l.CLOSE_ISSUE_DATE and e.LCI_ADDRESS_ID < l.LCI_ADDRESS_ID)))) s "
           "on a.ADDRESS_ID = s.ADDRESS_ID when matched then update set " + set;
}

}  // namespace closeissue
