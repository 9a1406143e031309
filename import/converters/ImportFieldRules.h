// ImportFieldRules: the rules several converters share for turning fields
// of the older product into column values.
#pragma once

#include "reports/engine/values/ReportText.h"  // TrimBlanks

#include "import/files/QP2Encodings.h"
#include "import/files/TImportState.h"

#include <cstdint>
#include <functional>
#include <string>

class TImportDataSet;

// `text` into `column` with every character outside codes 32 to 126
// blanked; when accented letters are among them, the dataset reports the
// field (TImportDataSet::OnLettersBlanked), once per field and row.
void SetPrintableText(TImportDataSet& ds, const std::string& column, const std::string& text);
// Amounts of a record, through DoubleToCurr and Real48ToCurr (beyond
// +-99,999.99: 0), and of a value.
Currency DoubleAmount(const TQP2Record& record, std::size_t offset);
Currency Real48Amount(const TQP2Record& record, std::size_t offset);
Currency QP2AmountOf(double value);
// "##########": the whole number, rounded, without separators.
std::string PhonePicture(double number);
// "######.##-": at most two decimals, trailing zeros and a bare point
// dropped, followed by the literal "-" (12.5 gives "12.5-").
std::string MoneyPicture(double number);
// 1 to 5 as stored; anything else 1 (ABC zones).
int ZoneOrOne(int zone);
// 1 person, 2 company; 0 or above 2 is a person.
int NameTypeOrOne(int nameType);
// The older product's name line into the name columns: a person's prefix,
// first, last name and suffix, or a company's prefix and name; every part
// with its non-printable characters blanked.
void SetNameParts(TImportDataSet& ds, int nameType, const std::string& nameLine);
// A line of travel is kept when its number compares above "0000" and its
// direction is "A" or "D".
bool KeepLineOfTravel(const std::string& number, char direction);
// The route test of a subscriber's carrier route number: a route of 1 to 994
// that the carrier conversion created is written to `column`; 0 and routes
// above 994 are left out. False when the route is 1 to 994 and was not
// created (the caller logs it as not found).
bool SetKnownRoute(TImportDataSet& ds, const TPresenceMap& routes, const std::string& column, int route);
// The name and address lines of an alternate or billing address (offsets of
// the auxiliary record) into the columns `prefix` + NAME2, ADDR1, ADDR2,
// CITY, STATE, ZIP, COUNTRY (non-printable characters blanked) and CARRT.
void SetAuxiliaryAddressLines(TImportDataSet& ds, const std::string& prefix, const TQP2Record& record);
// The number read from `prefix` + digits with "." as the decimal point;
// raises EConvertError when it is not one.
double TaxDigitsNumber(const std::string& prefix, const std::string& digits);
// The tax amount of a record's tax digits (`prefix` + digits; none: 0).
// Digits that are no number are dropped: the amount is 0 and `logLine` is
// handed "<where>    Tax Amount "<digits>" is no number: imported as 0",
// so the conversion log names the value.
double TaxAmount(const std::string& prefix, const std::string& digits, const std::string& where,
                 const std::function<void(const std::string&)>& logLine);
