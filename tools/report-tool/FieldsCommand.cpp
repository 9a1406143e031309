#include "tools/report-tool/FieldsCommand.h"

#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/loaders/LoaderColumns.h"
#include "reports/engine/loaders/RecordLoaders.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "session/list/TPdmList.h"

#include <cstdio>
#include <cstring>

namespace {

// Bytes outside 32..126 as \xHH.
std::string Visible(const std::string& text)
{
    std::string out;
    for (const unsigned char c : text) {
        if (c >= 32 && c <= 126) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string ValueText(int kind, int number, int subscript)
{
    const FieldDescriptor* field = ReportFieldEntry(kind, number);
    const std::uint8_t* at = MemoryFieldAddress(kind, number, subscript);
    switch (field->Type) {
    case rftText: return Visible(ReadAreaText(at));
    case rftChars: return Visible(std::string(reinterpret_cast<const char*>(at), field->ElementSize));
    case rftSmallInt: return std::to_string(ReadInt16(at));
    case rftWord: return std::to_string(static_cast<std::uint16_t>(ReadInt16(at)));
    case rftLongInt:
    case rftPackedDate: return std::to_string(ReadInt32(at));
    case rftDouble: return ShortestNumberText(ReadDouble(at));
    case rftReal6:
    case rftPhone: return ShortestNumberText(static_cast<double>(Real6ToValue(at)));
    case rftNone: {
        std::uint32_t mask = 0;
        std::memcpy(&mask, at, sizeof mask);
        return std::to_string(mask);
    }
    default: return std::to_string(at[0]);
    }
}

void PrintField(const ReportSymbol& symbol, int subscript, const std::string& label)
{
    std::printf("%s\t%s\n", label.c_str(), ValueText(symbol.Kind, symbol.Number, subscript).c_str());
}

void PrintSubscriber()
{
    for (int position = 1; position <= kReportSymbolCount; ++position) {
        const ReportSymbol& symbol = ReportSymbolAt(position);
        if (symbol.Kind == 7 && ReportFieldEntry(7, symbol.Number) != nullptr)
            PrintField(symbol, 1, symbol.Name);
    }
    // The subscriber's rate: element 1 of the rate group, its four terms.
    ReportFieldEntry(3, 25)->Subscript = 0;
    for (int position = 1; position <= kReportSymbolCount; ++position) {
        const ReportSymbol& symbol = ReportSymbolAt(position);
        if (symbol.Kind != 3 || symbol.Number < 26 || symbol.Number > 31 || symbol.Number == 27)
            continue;
        if (symbol.Number == 26) {
            PrintField(symbol, 1, symbol.Name);
            continue;
        }
        for (int term = 1; term <= 4; ++term)
            PrintField(symbol, term, std::string(symbol.Name) + "[" + std::to_string(term) + "]");
    }
}

}  // namespace

bool RunFieldsCommand(const std::vector<std::string>& args)
{
    if (args.size() < 3)
        return false;
    std::vector<long long> ids;
    for (std::size_t i = 2; i < args.size(); ++i) {
        char* end = nullptr;
        const long long id = std::strtoll(args[i].c_str(), &end, 10);
        if (args[i].empty() || *end != '\0')
            return false;
        ids.push_back(id);
    }
    TPdmList list;
    list.OpenList(args[1]);
    TVxFBQuery subscriber(list.dbcList, list.ibtList);
    subscriber.SetSQL("select * from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    for (const long long id : ids) {
        subscriber.ParamByName("ADDRESS_ID").SetAsInt64(id);
        subscriber.ExecQuery();
        if (subscriber.Eof())
            throw EVxException("No subscriber " + std::to_string(id));
        LoadAddressRecord(TReportRow(subscriber));
        subscriber.Close();
        std::printf("# %lld\n", id);
        PrintSubscriber();
    }
    list.ibtList.Commit();
    list.CloseList();
    return true;
}
