// Field rules the converters share (see ImportFieldRules.h).
#include "import/converters/ImportFieldRules.h"

#include <algorithm>

#include "base/VxException.h"
#include "foundation/text/VxStrUtil.h"
#include "import/data/TImportDataSet.h"
#include "reports/engine/symbols/ReportSymbols.h"
#include "reports/engine/values/ReportValueFormat.h"

namespace {

// The letters of Windows-1252 outside plain ASCII (accented and other
// letters of Western languages).
bool IsAccentedLetter(unsigned char c)
{
    // From 0xC0 upwards everything is a letter except the multiplication sign (0xD7) and the
    // division sign (0xF7). Below that, only the codes listed are letters.
    switch (c) {
    case 0x8A: case 0x8C: case 0x8E: case 0x9A: case 0x9C: case 0x9E: case 0x9F: case 0xAA: case 0xB5: case 0xBA:
        return true;
    default:
        return c >= 0xC0 && c != 0xD7 && c != 0xF7;
    }
}

}  // namespace

// The column gets the blanked text, while the search and the report use the original, since the
// letters could no longer be found after blanking.
void SetPrintableText(TImportDataSet& ds, const std::string& column, const std::string& text)
{
    ds.SetString(column, BlankNonPrintable(text));
    if (std::any_of(text.begin(), text.end(), [](char c) { return IsAccentedLetter(static_cast<unsigned char>(c)); }))
        ds.ReportLettersBlanked(column, text);
}

Currency QP2AmountOf(double value)
{
    Currency amount;
    DoubleToCurr(value, amount);
    return amount;
}

// Amounts stored as doubles take this path, and six-byte reals take Real48Amount, so that both
// arrive as Currency.
Currency DoubleAmount(const TQP2Record& record, std::size_t offset) { return QP2AmountOf(ReadDouble(record, offset)); }

Currency Real48Amount(const TQP2Record& record, std::size_t offset)
{
    Currency amount;
    Real48ToCurr(record, offset, amount);
    return amount;
}

std::string PhonePicture(double number) { return PictureNumberText(number, "##########"); }

std::string MoneyPicture(double number) { return PictureNumberText(number, "######.##") + "-"; }

// A zone outside 1 to 5 becomes 1, so 0 and 6 both give 1.
int ZoneOrOne(int zone) { return zone >= 1 && zone <= 5 ? zone : 1; }

// Only 2, the company type, is kept. Every other value counts as a person.
int NameTypeOrOne(int nameType) { return nameType == 2 ? 2 : 1; }

// A company line fills only the prefix and company columns, the company name being what the
// splitter returns as the last name. Any other type fills the four person columns. Each part is
// cut to 30 characters.
void SetNameParts(TImportDataSet& ds, int nameType, const std::string& nameLine)
{
    std::string prefix, first, last, suffix;
    if (nameType == 2) {
        SplitFieldTextShort(nameLine, prefix, first, last, suffix);
        SetPrintableText(ds, "NAME_PREFIX", prefix.substr(0, 30));
        SetPrintableText(ds, "NAME_COMPANY", last.substr(0, 30));
        return;
    }
    SplitFieldText(nameLine, prefix, first, last, suffix);
    SetPrintableText(ds, "NAME_PREFIX", prefix.substr(0, 30));
    SetPrintableText(ds, "NAME_FIRST", first.substr(0, 30));
    SetPrintableText(ds, "NAME_LAST", last.substr(0, 30));
    SetPrintableText(ds, "NAME_SUFFIX", suffix.substr(0, 30));
}

// Compares as text, so an empty number and "0000" are both refused while "0001" passes. The
// direction must also be "A" or "D".
bool KeepLineOfTravel(const std::string& number, char direction)
{
    return number > "0000" && (direction == 'A' || direction == 'D');
}

bool SetKnownRoute(TImportDataSet& ds, const TPresenceMap& routes, const std::string& column, int route)
{
    // A number outside 1 to 994 counts as no route: the column isn't set and the result is still
    // true. False is returned only for a number in range that the map doesn't have, so the caller
    // can tell an unknown route from none.
    if (route < 1 || route > 994) return true;
    if (!routes.IsMarked(route)) return false;
    ds.SetInteger(column, route);
    return true;
}

// Each offset points to a length byte, so the next field starts at offset + width + 1: NAME2 at 10
// with 30 characters is followed by ADDR1 at 41.
void SetAuxiliaryAddressLines(TImportDataSet& ds, const std::string& prefix, const TQP2Record& record)
{
    const struct {
        const char* column;
        std::size_t offset, width;
    } lines[] = {{"NAME2", 10, 30}, {"ADDR1", 41, 30}, {"ADDR2", 72, 30}, {"CITY", 103, 20},
                 {"STATE", 124, 2}, {"ZIP", 127, 10},  {"COUNTRY", 138, 15}};
    for (const auto& line : lines)
        SetPrintableText(ds, prefix + line.column, ReadShortString(record, line.offset, line.width));
    ds.SetString(prefix + "CARRT", ReadShortString(record, 154, 4));
}

// The prefix supplies what the stored digits lack. With "0." as prefix, "0825" is read as 0.0825.
double TaxDigitsNumber(const std::string& prefix, const std::string& digits)
{
    return StrictStrToFloat(prefix + digits);
}

// Empty digits mean no tax and give 0 without a log line. Digits that can't be read also give 0,
// but are logged with their place so the amount can be corrected by hand. Only conversion errors
// are caught, and other exceptions reach the caller.
double TaxAmount(const std::string& prefix, const std::string& digits, const std::string& where,
                 const std::function<void(const std::string&)>& logLine)
{
    if (digits.empty()) return 0;
    try {
        return TaxDigitsNumber(prefix, digits);
    } catch (const EConvertError&) {
        logLine(where + "    Tax Amount \"" + digits + "\" is no number: imported as 0");
        return 0;
    }
}
