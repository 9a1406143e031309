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

}  // namespace closeissue
