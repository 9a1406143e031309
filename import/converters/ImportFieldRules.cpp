// Field rules the converters share (see ImportFieldRules.h).
#include "import/converters/ImportFieldRules.h"

#include "foundation/text/VxStrUtil.h"
#include "import/data/TImportDataSet.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "reports/engine/values/ReportValueFormat.h"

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

double TaxDigitsNumber(const std::string& prefix, const std::string& digits)
{
    return StrictStrToFloat(prefix + digits);
}
