// ImportFieldRules: the rules several converters share for turning fields
// of the older product into column values.
#pragma once

#include "reports/engine/values/ReportText.h"  // TrimBlanks

#include <cstdint>
#include <string>

class TImportDataSet;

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
// The number read from `prefix` + digits with "." as the decimal point;
// raises EConvertError when it is not one.
double TaxDigitsNumber(const std::string& prefix, const std::string& digits);
