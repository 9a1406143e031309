// Field rules of the carrier data files and the message file (see DataFileRules.h).
#include "import/converters/DataFileRules.h"

#include "foundation/text/VxStrUtil.h"
#include "import/data/TImportDataSet.h"

#include <charconv>

// Filters the text before parsing it, so units and separators drop out: "1,250.5 oz" is read as
// 1250.5, while "1.2.3" ends as no weight.
std::optional<double> InsertWeight(const std::string& text)
{
    std::string cleaned;
    for (char ch : text)
        if ((ch >= '0' && ch <= '9') || ch == '.') cleaned += ch;
    const std::size_t point = cleaned.find('.');
    if (point != std::string::npos && cleaned.find('.', point + 1) != std::string::npos) cleaned = "0.0";
    // Catches an empty text and a lone ".".
    if (cleaned.find_first_of("0123456789") == std::string::npos) return std::nullopt;
    // "." is the decimal point whatever the user's locale.
    double weight = 0;
    // If the conversion fails, weight keeps its 0, which the next line turns into no weight.
    std::from_chars(cleaned.data(), cleaned.data() + cleaned.size(), weight);
    if (weight == 0) return std::nullopt;
    return weight;
}

// "A012" becomes kind Agent, code "D012" and number 12.
TDropCode ConvertDropCode(const std::string& stored)
{
    TDropCode drop;
    drop.code = stored;
    if (stored.empty()) return drop;
    // Tests the stored letter, not the converted one, so an agent just changed to "D" isn't taken
    // for a route.
    switch (stored[0]) {
    case 'A': drop.kind = TDropCode::Kind::Agent; drop.code[0] = 'D'; break;
    case 'D': drop.kind = TDropCode::Kind::Route; drop.code[0] = 'H'; break;
    case 'R': drop.kind = TDropCode::Kind::Rack; break;
    default: return drop;
    }
    drop.number = LenientStrToInt(stored.substr(1, 3));
    return drop;
}

// The code is written for every drop, the number only for a known kind.
void SetDropColumns(TImportDataSet& ds, const std::string& prefix, const TDropCode& drop)
{
    ds.SetString("DRA_CODE", drop.code);
    switch (drop.kind) {
    case TDropCode::Kind::Agent: ds.SetInteger(prefix + "AGENT_ID", drop.number); break;
    case TDropCode::Kind::Route: ds.SetInteger(prefix + "DELIVERY_ROUTE_ID", drop.number); break;
    case TDropCode::Kind::Rack: ds.SetInteger(prefix + "RACK_ID", drop.number); break;
    case TDropCode::Kind::Other: break;
    }
}

TRenewalNotice RenewalNoticeOf(const std::vector<std::string>& renewalLines)
{
    std::size_t last = 0;  // the highest line (1-based) with text, 0 when none
    // Counts from 1 so that the unsigned index can stop at 0 without wrapping round.
    for (std::size_t n = renewalLines.size(); n >= 1; --n) {
        if (!Trim(renewalLines[n - 1]).empty()) {
            last = n;
            break;
        }
    }
    if (last >= 21) return {2, true};
    if (last >= 11) return {2, false};
    return {1, false};
}
