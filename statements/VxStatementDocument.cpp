/*
 * Collects the lines of one statement document in memory and hands them to the caller's text in a
 * single step. The constructor opens the list with "<data>", the datum methods add a line each
 * through DatumLine, and AppendTo closes the list and copies it out. Only Escaped changes its
 * value for XML; the other methods insert it as given. The free functions turn counts, amounts and
 * address lines into the texts those methods take.
 */
#include "statements/VxStatementDocument.h"

#include <cstdio>

#include "presort/core/VxPSCommon.h"
#include "presort/core/VxRuntime.h"

namespace {

std::string DatumLine(std::string_view name, std::string_view value) {
    std::string line = "<datum name=\"";
    line.append(name).append("\">").append(value).append("</datum>");
    return line;
}

std::string PadLeft(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

}  // namespace

void TVxStatementDocument::Quoted(std::string_view name, std::string_view value) {
    lines_.push_back(DatumLine(name, "\"" + std::string(value) + "\""));
}

void TVxStatementDocument::Escaped(std::string_view name, std::string_view value) {
    Quoted(name, StatementEscape(value));
}

void TVxStatementDocument::Bare(std::string_view name, std::string_view value) {
    lines_.push_back(DatumLine(name, value));
}

void TVxStatementDocument::Count(std::string_view name, std::int32_t count) {
    if (count != 0) CountAlways(name, count);
}

void TVxStatementDocument::CountAlways(std::string_view name, std::int32_t count) { Bare(name, CountText(count)); }

void TVxStatementDocument::AppendTo(std::vector<std::string>& text, std::string_view tag) {
    if (!tag.empty()) text.emplace_back(tag);
    lines_.emplace_back("</data>");
    text.insert(text.end(), lines_.begin(), lines_.end());
    // This removes the opening "<data>" too, so each document needs a new object.
    lines_.clear();
}

std::string StatementEscape(std::string_view text) { return TVxPSCommonDataAndRoutines::XmlEscape(text); }

std::string JoinStatementLines(const std::vector<std::string>& lines) {
    std::string value;
    for (const std::string& line : lines) {
        const std::string text = vxrt::Trim(line);
        if (text.empty()) continue;
        // The separator goes in front of every kept line but the first, so skipped lines leave no
        // doubled one: "A Co", "" and "Main St" give "A Co~~~~Main St".
        if (!value.empty()) value += "~~~~";
        value += text;
    }
    if (value.size() >= 4 && value[value.size() - 2] == '~') value.resize(value.size() - 4);
    return value;
}

// The cast makes a negative count print as a large number: -1 gives 4294967295.
std::string CountText(std::int32_t count) { return std::to_string(static_cast<std::uint32_t>(count)); }

// 42 becomes three spaces and "42". A count wider than five characters is not cut.
std::string ContainerCountText(std::int32_t count) { return PadLeft(std::to_string(count), 5); }

std::string FixedText(Currency amount, int width, int decimals) {
    return PadLeft(amount.ToFixed(decimals), static_cast<std::size_t>(width));
}

Currency AmountOf(double value) { return Currency::FromDouble(value); }

std::string Trimmed(std::string_view text) { return vxrt::Trim(text); }
