#include "reports/gather/prompts/WeightTexts.h"

#include <charconv>
#include <cstdlib>

std::string NormalizeWeightText(const std::string& text)
{
    if (text.empty())
        return text;
    std::string weight = text;
    if (weight.find('.') == std::string::npos)
        weight += ".";
    if (weight[0] == '.')
        weight = "0" + weight;
    return (weight + "000000").substr(0, 6);
}

std::string PadCut(const std::string& text, std::size_t width)
{
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
}

std::string ShortestDecimal(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool ReadNumber(const std::string& text, double& value)
{
    const std::string trimmed = Trim(text);
    if (trimmed.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(trimmed.c_str(), &end);
    return end == trimmed.c_str() + trimmed.size();
}

tSpecialPromotions::tSpecialPromotions()
    : lines_ {PromotionLine("Emerging & Advanced Technology Promotion", "ME", "2", "2017/03/01", "2017/08/31"),
              PromotionLine("Direct Mail Starter Promotion", "SB", "5", "2017/05/01", "2017/07/31"),
              PromotionLine("Mobile Shopping Promotion", "MI", "2", "2017/08/01", "2017/12/31")}
{
}

std::string tSpecialPromotions::PromotionLine(const std::string& name, const std::string& code,
                                              const std::string& figure, const std::string& firstDay,
                                              const std::string& lastDay)
{
    return PadCut(name, 100) + PadCut(code, 5) + PadCut(figure, 4) + PadCut(firstDay, 10) + PadCut(lastDay, 10) + " ";
}

TVxLines tSpecialPromotions::ActiveLines(const std::string& date) const
{
    TVxLines active;
    for (const std::string& line : lines_)
        if (line.substr(109, 10) <= date && line.substr(119, 10) >= date)
            active.push_back(line);
    return active;
}

std::string tSpecialPromotions::ActivePromotions(const std::string& date) const
{
    std::string text = "None | ";
    for (const std::string& line : ActiveLines(date))
        text += line + "|";
    return text;
}

const tSpecialPromotions& SpecialPromotions()
{
    static const tSpecialPromotions table;
    return table;
}
