// Field rules the converters share (see ImportFieldRules.h).
#include "import/converters/ImportFieldRules.h"

#include "foundation/text/VxStrUtil.h"
#include "import/data/TImportDataSet.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "reports/engine/values/ReportValueFormat.h"

std::string BlankedText(const TQP2Record& record, std::size_t offset, std::size_t maxLength)
{
    return BlankNonPrintable(ReadShortString(record, offset, maxLength));
}

Currency QP2AmountOf(double value)
{
    Currency amount;
    DoubleToCurr(value, amount);
    return amount;
}

Currency DoubleAmount(const TQP2Record& record, std::size_t offset) { return QP2AmountOf(ReadDouble(record, offset)); }

Currency Real48Amount(const TQP2Record& record, std::size_t offset)
{
    Currency amount;
    Real48ToCurr(record, offset, amount);
    return amount;
}

std::string PhonePicture(double number) { return PictureNumberText(number, "##########"); }

std::string MoneyPicture(double number) { return PictureNumberText(number, "######.##") + "-"; }

int ZoneOrOne(int zone) { return zone >= 1 && zone <= 5 ? zone : 1; }

int NameTypeOrOne(int nameType) { return nameType == 2 ? 2 : 1; }

void SetNameParts(TImportDataSet& ds, int nameType, const std::string& nameLine)
{
    std::string prefix, first, last, suffix;
    if (nameType == 2) {
        SplitFieldTextShort(nameLine, prefix, first, last, suffix);
        ds.SetString("NAME_PREFIX", BlankNonPrintable(prefix.substr(0, 30)));
        ds.SetString("NAME_COMPANY", BlankNonPrintable(last.substr(0, 30)));
        return;
    }
    SplitFieldText(nameLine, prefix, first, last, suffix);
    ds.SetString("NAME_PREFIX", BlankNonPrintable(prefix.substr(0, 30)));
    ds.SetString("NAME_FIRST", BlankNonPrintable(first.substr(0, 30)));
    ds.SetString("NAME_LAST", BlankNonPrintable(last.substr(0, 30)));
    ds.SetString("NAME_SUFFIX", BlankNonPrintable(suffix.substr(0, 30)));
}

bool KeepLineOfTravel(const std::string& number, char direction)
{
    return number > "0000" && (direction == 'A' || direction == 'D');
}

bool SetKnownRoute(TImportDataSet& ds, const TPresenceMap& routes, const std::string& column, int route)
{
    if (route < 1 || route > 994) return true;
    if (!routes.IsMarked(route)) return false;
    ds.SetInteger(column, route);
    return true;
}

void SetAuxiliaryAddressLines(TImportDataSet& ds, const std::string& prefix, const TQP2Record& record)
{
    const struct {
        const char* column;
        std::size_t offset, width;
    } lines[] = {{"NAME2", 10, 30}, {"ADDR1", 41, 30}, {"ADDR2", 72, 30}, {"CITY", 103, 20},
                 {"STATE", 124, 2}, {"ZIP", 127, 10},  {"COUNTRY", 138, 15}};
    for (const auto& line : lines)
        ds.SetString(prefix + line.column, BlankedText(record, line.offset, line.width));
    ds.SetString(prefix + "CARRT", ReadShortString(record, 154, 4));
}

double TaxDigitsNumber(const std::string& prefix, const std::string& digits)
{
    return StrictStrToFloat(prefix + digits);
}
