// Sort keys as SQL expressions (see SqlSortKeys.h). Every rule here states
// one of BuildSortKeySegment's in SQL; the gather tests compare the keys of
// both on the same rows.
#include "reports/gather/keys/SqlSortKeys.h"

#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportText.h"
#include "reports/gather/keys/SortKeys.h"
#include "session/list/TPdmList.h"

#include <ibase.h>

#include <optional>

namespace {

enum class TColumnKind { Other, Text, FixedText, Integer, Date };

struct TKeyColumn {
    std::string Ref;  // "TABLE"."COLUMN"
    TColumnKind Kind = TColumnKind::Other;
};

std::optional<TKeyColumn> FindColumn(TVxFBQuery& walk, const std::string& name)
{
    const int index = walk.FieldIndex(name);
    if (index < 0)
        return std::nullopt;
    const TVxFBColumn& column = walk.Column(index);
    if (column.RelationName.empty())
        return std::nullopt;
    TKeyColumn key {"\"" + column.RelationName + "\".\"" + column.Name + "\"", TColumnKind::Other};
    switch (column.SqlType) {
    case SQL_VARYING: key.Kind = TColumnKind::Text; break;
    // Octets keep every byte; other fixed texts are read without their padding.
    case SQL_TEXT: key.Kind = column.SubType == 1 ? TColumnKind::Other : TColumnKind::FixedText; break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: key.Kind = column.Scale == 0 ? TColumnKind::Integer : TColumnKind::Other; break;
    case SQL_TYPE_DATE:
    case SQL_TIMESTAMP: key.Kind = TColumnKind::Date; break;
    default: break;
    }
    return key;
}

bool IsText(const TKeyColumn& column) { return column.Kind == TColumnKind::Text || column.Kind == TColumnKind::FixedText; }

// A text column's value as a row gives it.
std::string TextValue(const TKeyColumn& column)
{
    return column.Kind == TColumnKind::FixedText ? "trim(trailing from " + column.Ref + ")" : column.Ref;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A whole number with zeros in front to at least `digits` characters; the
// zeros alone for null.
std::string Digits(const TKeyColumn& column, std::size_t digits)
{
    const std::string text = "cast(" + column.Ref + " as varchar(20))";
    const std::string zeros(digits, '0');
    return "coalesce(iif(char_length(" + text + ") >= " + std::to_string(digits) + ", " + text + ", lpad(" + text +
           ", " + std::to_string(digits) + ", '0')), '" + zeros + "')";
}

std::string PaddedText(const TKeyColumn& column, int width)
{
    return "rpad(coalesce(" + TextValue(column) + ", ''), " + std::to_string(width) + ")";
}

std::string DateText(const TKeyColumn& column)
{
    const std::string& c = column.Ref;
    return "coalesce(lpad(extract(year from " + c + "), 4, '0') || '/' || lpad(extract(month from " + c +
           "), 2, '0') || '/' || lpad(extract(day from " + c + "), 2, '0'), '0001/01/01')";
}

std::string PhoneText(const TKeyColumn& column)
{
    const std::string value = TextValue(column);
    return "coalesce(iif(char_length(" + value + ") >= 10, " + value + ", lpad(" + value + ", 10, ' ')), '" +
           std::string(10, ' ') + "')";
}

struct TSegment {
    std::string Sql;
    std::size_t MaxLength = 0;
};

// One segment, or nothing when it is made row by row.
std::optional<TSegment> Segment(const ReportSymbolInfo& symbol, TVxFBQuery& walk, char recordType,
                                const std::string& fromText)
{
    const TSortAttributes sort = SortAttributesOf(symbol);
    const std::string name = symbol.Symbol.Name ? symbol.Symbol.Name : "";
    const std::string columnName = SortColumnOf(symbol, fromText);
    const auto column = [&]() { return FindColumn(walk, columnName); };
    const auto ofKind = [&](bool (*fits)(const TKeyColumn&), auto make, std::size_t length) -> std::optional<TSegment> {
        const auto found = column();
        if (!found || !fits(*found))
            return std::nullopt;
        return TSegment {make(*found), length};
    };
    const auto text = [](const TKeyColumn& c) { return IsText(c); };
    const auto integer = [](const TKeyColumn& c) { return c.Kind == TColumnKind::Integer; };
    const auto date = [](const TKeyColumn& c) { return c.Kind == TColumnKind::Date; };
    const std::size_t width = static_cast<std::size_t>(sort.Width);
    switch (sort.Kind) {
    case 0:
    case 21:
        if (symbol.Column.empty()) {
            const auto id = FindColumn(walk, "ADDRESS_ID");
            if (!id || id->Kind != TColumnKind::Integer)
                return std::nullopt;
            return TSegment {Digits(*id, 9), 20};
        }
        return ofKind(text, [&](const TKeyColumn& c) { return PaddedText(c, sort.Width); }, width);
    case 1:
    case 2:
    case 10:
        if (name == "Cf16" || name == "Axf4" || name == "Csf4")
            return TSegment {Quoted(std::string("00") + recordType), 3};
        // Report 16 orders its record parts in a table of its own.
        if (columnName == "RECORD_PART" && CurrentAlphaReportID() == "16")
            return std::nullopt;
        return ofKind(integer, [](const TKeyColumn& c) { return Digits(c, 3); }, 20);
    case 3: return ofKind(text, [](const TKeyColumn& c) { return "coalesce(" + TextValue(c) + ", 'F')"; }, 1);
    case 4:
        if (IsAddressLineColumn(columnName) || name == "Af54" || name == "Af3" || name == "Cf7")
            return std::nullopt;
        if (name == "Af53") {
            const auto zip = FindColumn(walk, "ZIP");
            if (!zip || !IsText(*zip))
                return std::nullopt;
            return TSegment {"coalesce(substring(" + TextValue(*zip) + " from 1 for 5), '     ')", 5};
        }
        return ofKind(text, [&](const TKeyColumn& c) { return PaddedText(c, sort.Width); }, width);
    case 5:
    case 11:
    case 12:
        if (columnName.empty() || (sort.Kind == 11 && symbol.Column.empty()))
            return TSegment {Quoted("0000000000"), 10};
        return ofKind(integer, [](const TKeyColumn& c) { return Digits(c, 10); }, 20);
    case 6: return ofKind(date, DateText, 10);
    case 7: return ofKind(text, PhoneText, 10 + 255);
    default: return std::nullopt;  // amounts: their text is made by the engine's number format
    }
}

}  // namespace

TSqlSortKey SqlSortKey(const TSortCodes& codes, char recordType, const std::string& fromText, TVxFBQuery& walk)
{
    TSqlSortKey key;
    for (TSymbolCode code : codes) {
        if (code == 0 || static_cast<std::int16_t>(code) < 0)
            continue;
        const std::optional<TSegment> segment = Segment(SortSymbol(code), walk, recordType, fromText);
        if (!segment)
            return {};
        key.Expression += (key.Expression.empty() ? "" : " || ") + segment->Sql;
        key.MaxLength += segment->MaxLength;
    }
    if (key.Expression.empty())
        key.Expression = "''";
    return key;
}

std::string SubscriberKeyOrder(const TSortCodes& codes)
{
    TPdmList& list = GatherList();
    TVxFBQuery subscribers(list.dbcList, list.ibtList);
    subscribers.SetSQL("Select * From TBL_ADDRESS ");
    subscribers.Prepare();
    const TSqlSortKey key = SqlSortKey(codes, '0', "From TBL_ADDRESS ", subscribers);
    return key.MaxLength <= kReportSortWidth ? key.Expression : std::string();
}

std::string WalkColumn(TVxFBQuery& walk, const std::string& column)
{
    const auto found = FindColumn(walk, column);
    return found ? found->Ref : std::string();
}

std::string StatementBody(const TVxFBQuery& walk)
{
    TVxLines lines = SplitString(walk.SQL(), false, "\n");
    while (!lines.empty() && (TrimBlanks(lines.back()).empty() || Upper(lines.back()).rfind("ORDER BY", 0) == 0))
        lines.pop_back();
    std::string body;
    for (std::size_t i = 1; i < lines.size(); ++i)
        body += lines[i] + "\n";
    return body;
}
