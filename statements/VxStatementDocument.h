// The statement data document: an edition tag line, "<data>", one datum line
// per form field and "</data>". Values from the mailing's records are
// escaped; quoted values are texts, bare values numbers and fixed marks.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Currency.h"

class TVxStatementDocument {
public:
    TVxStatementDocument() { lines_.emplace_back("<data>"); }

    // A line before "<data>", such as a comment.
    void Preface(std::string_view line) { lines_.insert(lines_.begin(), std::string(line)); }
    // `<datum name="name">"value"</datum>`
    void Quoted(std::string_view name, std::string_view value);
    // Quoted, the value escaped first.
    void Escaped(std::string_view name, std::string_view value);
    // `<datum name="name">value</datum>`
    void Bare(std::string_view name, std::string_view value);
    // A count "%6u", trimmed; written only when not zero.
    void Count(std::string_view name, std::int32_t count);
    // A count "%6u", trimmed, also when zero.
    void CountAlways(std::string_view name, std::int32_t count);

    // Appends the tag line (when not empty), the datum lines and "</data>".
    void AppendTo(std::vector<std::string>& text, std::string_view tag);

private:
    std::vector<std::string> lines_;
};

// "&" becomes "&amp;", then "<" becomes "&lt;"; the whole text is kept.
std::string StatementEscape(std::string_view text);
// Name-and-address joining: each line trimmed, empty ones skipped, the rest
// joined with "~~~~"; a value whose second-to-last character is "~" loses
// its last four characters.
std::string JoinStatementLines(const std::vector<std::string>& lines);
// "%6u" (the count as an unsigned 32-bit number), trimmed.
std::string CountText(std::int32_t count);
// "%5d", not trimmed.
std::string ContainerCountText(std::int32_t count);
// "%<width>.<decimals>f" of an amount, halves rounded to even, not trimmed.
std::string FixedText(Currency amount, int width, int decimals);
// A weight or percentage held as a double, as an amount of four decimals.
Currency AmountOf(double value);
std::string Trimmed(std::string_view text);
