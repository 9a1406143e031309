// The texts the postage statement prompts exchange with the gathering run:
// the weight text normaliser and the built-in table of USPS promotions with
// their date ranges.
#pragma once

#include "foundation/text/VxStrUtil.h"

#include <string>

// "1" -> "1.0000", ".5" -> "0.5000", "1.23456" -> "1.2345"; "" stays "".
std::string NormalizeWeightText(const std::string& text);

// The promotions a Marketing Mail statement may claim. Each line is 130
// characters: name (100), code (5), figure (4), first and last day
// (yyyy/mm/dd, 10 each) and a blank.
class tSpecialPromotions {
public:
    tSpecialPromotions();
    const TVxLines& Lines() const { return lines_; }
    // "None | " and every line in force on the date (yyyy/mm/dd), each
    // followed by "|".
    std::string ActivePromotions(const std::string& date) const;
    // The lines in force on the date.
    TVxLines ActiveLines(const std::string& date) const;

    static std::string PromotionLine(const std::string& name, const std::string& code, const std::string& figure,
                                     const std::string& firstDay, const std::string& lastDay);

private:
    TVxLines lines_;
};

// The program's one table.
const tSpecialPromotions& SpecialPromotions();

// Blank-padded or cut to the width.
std::string PadCut(const std::string& text, std::size_t width);
// The shortest decimal text of a number ("0.45", "45", "1.2").
std::string ShortestDecimal(double value);
// The number a text holds; false for anything but a whole decimal number.
bool ReadNumber(const std::string& text, double& value);
