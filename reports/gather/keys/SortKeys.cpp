#include "reports/gather/keys/SortKeys.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/list/TPdmList.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool OneOf(const std::string& text, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return text == name; });
}

std::string PadRight(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

// At least `digits` characters, zeros in front (a minus sign stays after them).
std::string Digits(const std::string& number, std::size_t digits)
{
    return number.size() >= digits ? number : std::string(digits - number.size(), '0') + number;
}

std::string IntegerText(const TVxFBValue& value)
{
    if (value.GetKind() == TVxFBValue::Kind::Text)
        return TrimBlanks(value.AsString());
    return std::to_string(value.AsInt64());
}

std::string NumberSegment(const TVxFBValue& value)
{
    if (value.IsNull())
        return "0000000000.0000";
    std::string text = ShortestNumberText(value.AsDouble());
    if (text.size() >= 15)
        return text;
    if (text.find('.') == std::string::npos)
        text += '.';
    const std::size_t point = text.find('.');
    if (point < 9)
        text = std::string(9 - point, '0') + text;
    text.resize(std::max<std::size_t>(text.size(), 15), '0');
    return text;
}

std::string DateSegment(const TVxFBValue& value)
{
    if (value.IsNull())
        return "0001/01/01";
    const std::string us = PadDateText(DateToStrUS(value.AsDateTime()));
    return us.substr(6, 4) + "/" + us.substr(0, 5);
}

const TVxFBValue& Value(TVxFBQuery& rows, const std::string& column)
{
    return rows.FieldByName(column).Value();
}

std::string FirstFive(const TVxFBValue& zip) { return zip.IsNull() ? "     " : zip.AsString().substr(0, 5); }

// The ZIP of a gift giver; blanks when the giver is no subscriber.
std::string GiverZip(int giver)
{
    TPdmList& list = GatherList();
    TVxFBQuery& lookup = list.Query("ibq_RFile2");
    if (lookup.SQL() != "select ZIP from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID")
        lookup.SetSQL("select ZIP from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    lookup.ParamByName("ADDRESS_ID").SetAsInteger(giver);
    lookup.ExecQuery();
    const std::string zip = lookup.Eof() ? "     " : FirstFive(lookup.Fields(0).Value());
    lookup.Close();
    return zip;
}

std::string BillingZipSegment(TVxFBQuery& rows)
{
    const TVxFBValue& giftFrom = Value(rows, "GIFT_FROM");
    if (!giftFrom.IsNull() && giftFrom.AsInt64() > 0)
        return GiverZip(static_cast<int>(giftFrom.AsInt64())) + "3";
    if (!Value(rows, "BILL_CITY").IsNull())
        return FirstFive(Value(rows, "BILL_ZIP")) + "2";
    return FirstFive(Value(rows, "ZIP")) + "1";
}

std::string NameSegment(TVxFBQuery& rows, bool carrier, char recordType)
{
    std::string name;
    const auto add = [&](const char* column) {
        const int index = rows.FieldIndex(column);
        if (index >= 0 && !rows.CurrentRow()[index].IsNull())
            name += rows.CurrentRow()[index].AsString() + " ";
    };
    if (carrier && recordType == '4') {
        add("NAME");
    } else {
        const int typeIndex = rows.FieldIndex("NAME_TYPE_ID");
        const bool person = typeIndex >= 0 && !rows.CurrentRow()[typeIndex].IsNull() &&
                            rows.CurrentRow()[typeIndex].AsInt64() == 1;
        if (person)
            for (const char* column : {"NAME_LAST", "NAME_FIRST", "NAME_SUFFIX", "NAME_PREFIX"})
                add(column);
        else
            for (const char* column : {"NAME_COMPANY", "NAME_PREFIX"})
                add(column);
    }
    return Upper(PadRight(name, 30));
}

std::string CarrierIdColumn(const std::string& fromText)
{
    std::string column;
    if (fromText.find("TBL_AGENT") != std::string::npos) column = "AGENT_ID";
    if (fromText.find("TBL_RACK") != std::string::npos) column = "RACK_ID";
    if (fromText.find("TBL_CONTRACTOR") != std::string::npos) column = "CONTRACTOR_ID";
    if (fromText.find("TBL_DELIVERY_ROUTE") != std::string::npos) column = "DELIVERY_ROUTE_ID";
    return column;
}

// The text segment of sort kinds 0, 4 and 21.
std::string TextSegment(const TVxFBValue& value, int width)
{
    return value.IsNull() ? std::string(static_cast<std::size_t>(width), ' ')
                          : PadRight(value.AsString(), static_cast<std::size_t>(width));
}

}  // namespace

bool IsAddressLineColumn(const std::string& column)
{
    return OneOf(column, {"ADDR1", "ADDR2", "ALT_ADDR1", "ALT_ADDR2", "BILL_ADDR1", "BILL_ADDR2"});
}

// Keys are built per row: each code's symbol is looked up once.
const ReportSymbolInfo& SortSymbol(TSymbolCode code)
{
    static std::map<TSymbolCode, ReportSymbolInfo> symbols;
    auto it = symbols.find(code);
    if (it == symbols.end()) {
        it = symbols.emplace(code, ReportSymbolInfo {}).first;
        GetReportSymbolByCode(code, 0, it->second, true);
    }
    return it->second;
}

std::string SortColumnOf(const ReportSymbolInfo& symbol, const std::string& fromText)
{
    const std::string name = symbol.Symbol.Name ? symbol.Symbol.Name : "";
    if (name == "Cf2" || name == "Csf2")
        return CarrierIdColumn(fromText);
    return Upper(symbol.Column.empty() ? name : symbol.Column);
}

std::string SubscriberSortName(TVxFBQuery& rows) { return NameSegment(rows, false, '0'); }

TSortAttributes SortAttributesOf(const ReportSymbolInfo& symbol)
{
    const int kind = symbol.Symbol.Kind;
    if (kind != 4 && kind != 7 && kind != 9 && kind != 10 && kind != 35)
        return {};
    const std::string column = Upper(symbol.Symbol.Column ? symbol.Symbol.Column : "");
    const std::string name = symbol.Symbol.Name ? symbol.Symbol.Name : "";
    const int width = std::max<int>(symbol.FieldEntry.Width, 1);
    if (name == "Cf16") return {1, 3};
    if (name == "Axf4" || name == "Csf4") return {10, 3};
    if (name == "Cf2" || name == "Csf2") return {5, 10};
    if (name == "Af3" || name == "Cf7" || name == "Af53" || name == "Af54" || IsAddressLineColumn(column)) return {4, 30};
    if (column == "ADDRESS_CODE") return {0, width};
    if (column == "LOT_CODE") return {21, width};
    if (OneOf(column, {"ADDRESS_ID", "GIFT_FROM", "COUNTY_CODE"})) return {11, 10};
    if (OneOf(column, {"RECORD_PART", "PAYMENT_CODE_ID", "ABC_ZONE_CODE", "RATE_ID", "DESCRIPTION_CODE"}))
        return {10, 3};
    switch (symbol.FieldEntry.Type) {
    case rftBoolean: return {3, 1};
    case rftPackedDate: return {6, 10};
    case rftPhone: return {7, 10};
    case rftReal6: case rftDouble: return {8, 15};
    default: break;
    }
    if (EndsWith(column, "_DATE")) return {6, 10};
    if (EndsWith(column, "PHONE") || EndsWith(column, "FAX")) return {7, 10};
    if (EndsWith(column, "_SEQ") || EndsWith(column, "CARRIER_ID")) return {12, 10};
    if (column == "MEMO_TYPE" || (EndsWith(column, "_ID") && symbol.FieldEntry.Type == rftCode)) return {1, 3};
    if (EndsWith(column, "_ID") || EndsWith(column, "COUNT") || column.find("DRAW") != std::string::npos ||
        column == "DELIVERY_ROUTE")
        return {5, 10};
    if (symbol.FieldEntry.Type == rftText || symbol.FieldEntry.Type == rftChars) return {4, width};
    if (symbol.FieldEntry.Type == rftNone) return {4, width};
    return {5, 10};
}

std::string BuildSortKeySegment(const ReportSymbolInfo& symbol, TVxFBQuery& rows, char recordType,
                                const std::string& fromText)
{
    const TSortAttributes sort = SortAttributesOf(symbol);
    const std::string name = symbol.Symbol.Name ? symbol.Symbol.Name : "";
    const std::string column = SortColumnOf(symbol, fromText);
    const auto value = [&]() -> const TVxFBValue& { return Value(rows, column); };
    switch (sort.Kind) {
    case 0:
    case 21:
        if (symbol.Column.empty()) {
            const int id = rows.FieldIndex("ADDRESS_ID");
            return id < 0 || rows.CurrentRow()[id].IsNull() ? "000000000" : Digits(IntegerText(rows.CurrentRow()[id]), 9);
        }
        return TextSegment(value(), sort.Width);
    case 1:
    case 2:
    case 10: {
        if (name == "Cf16" || name == "Axf4" || name == "Csf4")
            return std::string("00") + recordType;
        const TVxFBValue& v = value();
        std::string segment = v.IsNull() ? "000" : Digits(IntegerText(v), 3);
        if (column == "RECORD_PART" && CurrentAlphaReportID() == "16") {
            if (OneOf(segment, {"001", "004", "006", "008"})) segment = "0002";
            else if (OneOf(segment, {"002", "003", "005", "007", "009"})) segment = "0001";
        }
        return segment;
    }
    case 3: return value().IsNull() ? "F" : value().AsString();
    case 4:
        if (IsAddressLineColumn(column))
            return value().IsNull() ? std::string(75, ' ')
                                    : Upper(PadRight(ParseAddressLineForSort(value().AsString().substr(0, 255)), 75));
        if (name == "Af53") return FirstFive(Value(rows, "ZIP"));
        if (name == "Af54") return BillingZipSegment(rows);
        if (name == "Af3") return NameSegment(rows, false, recordType);
        if (name == "Cf7") return NameSegment(rows, true, recordType);
        return TextSegment(value(), sort.Width);
    case 5:
    case 11:
    case 12: {
        if (column.empty() || (sort.Kind == 11 && symbol.Column.empty()))
            return "0000000000";
        const TVxFBValue& v = value();
        return v.IsNull() ? "0000000000" : Digits(IntegerText(v), 10);
    }
    case 6: return DateSegment(value());
    case 7: {
        if (value().IsNull()) return std::string(10, ' ');
        const std::string text = value().AsString();
        return text.size() >= 10 ? text : std::string(10 - text.size(), ' ') + text;
    }
    case 8:
    case 9: return NumberSegment(value());
    default: return "";
    }
}

std::string BuildSortKey(TVxFBQuery& rows, const TSortCodes& codes, char recordType, const std::string& fromText)
{
    std::string key;
    for (TSymbolCode code : codes) {
        if (code == 0 || static_cast<std::int16_t>(code) < 0)
            continue;
        key += BuildSortKeySegment(SortSymbol(code), rows, recordType, fromText);
    }
    return key;
}

std::string ParseAddressLineForSort(const std::string& input)
{
    std::string line = input.substr(0, 50);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < ' ')
            c = ' ';
    std::string house;
    bool hasHouse = false;
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
        hasHouse = true;
        const std::size_t blank = line.find(' ');
        if (blank != std::string::npos) {
            house = line.substr(0, blank);
            line.erase(0, blank + 1);
        }
        std::size_t last = house.size();
        while (last > 0 && std::isdigit(static_cast<unsigned char>(house[last - 1])))
            --last;
        if (last > 0) {
            const std::size_t at = last - 1;
            const char c = house[at];
            const std::string fraction = at >= 1 ? house.substr(at - 1, 3) : "";
            if (c == '/' && (fraction == "3/4" || fraction == "1/2" || fraction == "1/4")) {
                house.clear();
            } else if (std::isalpha(static_cast<unsigned char>(c))) {
                std::size_t runStart = at;
                while (runStart > 0 && !std::isdigit(static_cast<unsigned char>(house[runStart - 1])))
                    --runStart;
                house.resize(runStart);
            } else {
                house.resize(at);
            }
        }
        house = house.substr(0, 10);
        house = std::string(10 - house.size(), ' ') + house;
    }
    for (const char* fraction : {"3/4", "1/2", "1/4"})
        if (line.rfind(fraction, 0) == 0)
            line.erase(0, std::min<std::size_t>(4, line.size()));
    std::string unit(5, ' ');
    for (const char* designator : {" APT ", " STE ", "#", " BSMT ", " BLDG ", " DEPT ", " FL ", " FRNT ", " HNGR ",
                                   " LBBY ", " LOT ", " LOWR ", " OFC ", " PH ", " PIER ", " REAR ", " RM ", " SIDE ",
                                   " SLIP ", " SPC ", " STOP ", " TRLR ", " UNIT ", " UPPR "}) {
        const std::size_t at = Upper(line).find(designator);
        if (at == std::string::npos)
            continue;
        unit = line.substr(at + 1, 25);
        line.erase(at + 1, 25);
    }
    if (line.size() < 28)
        line.resize(28, ' ');
    return line + (hasHouse ? house : std::string()) + " " + unit;
}

std::string FitReportSort(const std::string& key)
{
    if (key.size() <= kReportSortWidth)
        return key;
    if (!GatherRun.LongKeyLogged) {
        GatherRun.LongKeyLogged = true;
        LogGather("A sort key of " + std::to_string(key.size()) + " characters was cut to the " +
                  std::to_string(kReportSortWidth) + " characters of REPORT_SORT");
    }
    return key.substr(0, kReportSortWidth);
}

void WriteAddressReportSort(const TSortCodes& codes, std::uint8_t& result)
{
    TPdmList& list = GatherList();
    TVxFBQuery count(list.dbcList, list.ibtList);
    count.SetSQL("select count(*) from TBL_ADDRESS");
    count.ExecQuery();
    RaiseProgressMax(count.Fields(0).AsInteger());
    count.Close();

    TVxFBQuery& rows = list.Query("ibq_RFile1");
    rows.Close();
    rows.SetSQL("Select * From TBL_ADDRESS ");
    TVxFBQuery update(list.dbcList, list.ibtList);
    update.SetSQL("update TBL_ADDRESS set REPORT_SORT = :REPORT_SORT where ADDRESS_ID = :ADDRESS_ID");
    update.Prepare();
    int walked = 0;
    for (rows.ExecQuery(); !rows.Eof(); rows.Next()) {
        if (++walked % 25 == 0)
            AddGatherProgress("Address count: " + std::to_string(walked));
        update.ParamByName("REPORT_SORT").SetAsString(FitReportSort(BuildSortKey(rows, codes, '0', "From TBL_ADDRESS ")));
        update.ParamByName("ADDRESS_ID").SetValue(rows.FieldByName("ADDRESS_ID").Value());
        update.ExecQuery();
        if (!CheckGatherCancel(result)) {
            result = kGatherNothing;
            break;
        }
    }
    rows.Close();
}

namespace {

constexpr std::size_t kSortRowsPerBlock = 32;

// The columns of a work row, in the order each row binds them.
struct TSortColumn {
    const char* Name;
    const char* Type;
};
constexpr TSortColumn kSortColumns[] = {
    {"SORT_ID", "integer"}, {"RECORD_TYPE", "smallint"}, {"AGENT_STATS_REC_ID", "integer"},
    {"RACK_STATS_REC_ID", "integer"}, {"CONTRACTOR_STATS_REC_ID", "integer"},
    {"DELIVERY_ROUTE_STATS_REC_ID", "integer"}, {"AGENT_REC_ID", "integer"}, {"RACK_REC_ID", "integer"},
    {"CONTRACTOR_REC_ID", "integer"}, {"DELIVERY_ROUTE_REC_ID", "integer"}, {"MEMO_REC_ID", "integer"},
    {"PAYMENT_REC_ID", "integer"}, {"SORT_KEY", "varchar(1000)"},
};
constexpr std::size_t kSortColumnCount = std::size(kSortColumns);

std::string SortColumnList()
{
    std::string list;
    for (const TSortColumn& column : kSortColumns)
        list += (list.empty() ? "" : ", ") + std::string(column.Name);
    return list;
}

// One insert of `rows` work rows: their values are the block's parameters
// R<row>_<column>, bound in row order. The block's body names them quoted,
// so that only the head's markers are statement parameters.
std::string SortBlockSql(std::size_t rows)
{
    std::string head, body;
    for (std::size_t row = 0; row < rows; ++row) {
        std::string values;
        for (std::size_t column = 0; column < kSortColumnCount; ++column) {
            const std::string name = "R" + std::to_string(row) + "_" + std::to_string(column);
            head += (head.empty() ? "" : ", ") + name + " " + kSortColumns[column].Type + " = :" + name;
            values += (values.empty() ? ":\"" : ", :\"") + name + "\"";
        }
        body += "insert into TBL_SORT (" + SortColumnList() + ") values (" + values + ");\n";
    }
    return "execute block (" + head + ")\nas\nbegin\n" + body + "end";
}

}  // namespace

TSortKeyWriter::TSortKeyWriter()
{
    TPdmList& list = GatherList();
    insert_ = std::make_unique<TVxFBQuery>(list.dbcList, list.ibtList);
    std::string values;
    for (const TSortColumn& column : kSortColumns)
        values += (values.empty() ? ":" : ", :") + std::string(column.Name);
    insert_->SetSQL("insert into TBL_SORT (" + SortColumnList() + ") values (" + values + ")");
    insert_->Prepare();
    held_.reserve(kSortRowsPerBlock);
}

TSortKeyWriter::~TSortKeyWriter() = default;

void TSortKeyWriter::EmptySortTable()
{
    TPdmList& list = GatherList();
    TVxFBQuery remove(list.dbcList, list.ibtList);
    remove.SetSQL("Delete From TBL_SORT ");
    remove.ExecQuery();
}

void TSortKeyWriter::Write(const TRow& row)
{
    held_.push_back(row);
    if (held_.size() < kSortRowsPerBlock)
        return;
    if (!block_) {
        TPdmList& list = GatherList();
        block_ = std::make_unique<TVxFBQuery>(list.dbcList, list.ibtList);
        block_->SetSQL(SortBlockSql(kSortRowsPerBlock));
        block_->Prepare();
    }
    WriteHeld(*block_, 0, kSortRowsPerBlock);
    held_.clear();
}

void TSortKeyWriter::Flush()
{
    for (std::size_t i = 0; i < held_.size(); ++i)
        WriteHeld(*insert_, i, 1);
    held_.clear();
}

void TSortKeyWriter::WriteHeld(TVxFBQuery& statement, std::size_t from, std::size_t rows)
{
    for (std::size_t r = 0; r < rows; ++r) {
        const TRow& row = held_[from + r];
        const int first = static_cast<int>(r * kSortColumnCount);
        for (std::size_t column = 0; column < kSortColumnCount; ++column)
            statement.Params(first + static_cast<int>(column)).SetValue(TVxFBValue::Null());
        statement.Params(first).SetAsInteger(row.SortId);
        statement.Params(first + 1).SetAsInteger(row.RecordType);
        statement.Params(first + static_cast<int>(kSortColumnCount) - 1).SetAsString(row.Key);
        for (const auto& [name, id] : row.Ids) {
            const auto column = std::find_if(std::begin(kSortColumns), std::end(kSortColumns),
                                             [&](const TSortColumn& c) { return name == c.Name; });
            if (column == std::end(kSortColumns))
                throw EVxException("TBL_SORT has no work column " + name);
            statement.Params(first + static_cast<int>(column - std::begin(kSortColumns))).SetValue(id);
        }
    }
    statement.ExecQuery();
}
