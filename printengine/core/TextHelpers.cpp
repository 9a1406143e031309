// Text and number helpers: attribute texts to truth values and numbers, file
// reading, substring replacement, padding, the rotating substring buffer of
// the bar-code encoders and the infix evaluator of form-field expressions.
#include "printengine/core/TextHelpers.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <memory>
#include <string_view>

namespace {

// Numbers in job files and expressions always use ".", whatever locale the
// host program has switched the C library to.
locale_t cNumericLocale()
{
    // Created on the first call and kept for the life of the process; it is passed explicitly, so
    // the host's own locale stays untouched.
    static locale_t locale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    return locale;
}

double cStrtod(const char* text)
{
    // Reading stops at the first character that does not belong to the number; text without a
    // number gives 0.
    return strtod_l(text, nullptr, cNumericLocale());
}

} // namespace

bool parseBool(const std::string& text)
{
    // The match is exact and case-sensitive: "TRUE" or " yes" counts as false.
    return text == "1" || text == "yes" || text == "true";
}

std::int32_t stringToInt(const std::string& text)
{
    long value = std::strtol(text.c_str(), nullptr, 10);
    // Out-of-range values stick to the nearest limit instead of wrapping: "3000000000" becomes
    // 2147483647. "12abc" gives 12, and text without digits 0.
    return static_cast<std::int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

double stringToDouble(const std::string& text)
{
    return cStrtod(text.c_str());
}

std::string readFileText(const std::string& path)
{
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    // A file that cannot be opened looks the same to the caller as an empty one.
    if (!file)
        return {};
    std::string text;
    char block[4096];
    for (;;) {
        size_t got = std::fread(block, 1, sizeof block, file.get());
        if (got == 0)
            break;
        text.append(block, got);
    }
    // Text mode of the files' home platform: CR LF pairs are line ends.
    std::string::size_type out = 0;
    // Compacts in place, which works because out never runs ahead of in. A CR without a following
    // LF is kept.
    for (std::string::size_type in = 0; in < text.size(); ++in) {
        if (text[in] == '\r' && in + 1 < text.size() && text[in + 1] == '\n')
            continue;
        text[out++] = text[in];
    }
    text.resize(out);
    return text;
}

void replaceAll(std::string& text, const std::string& search, const std::string& replacement)
{
    // An empty search text matches at every position, so the loop would not end.
    if (search.empty())
        return;
    std::string::size_type pos = 0;
    while ((pos = text.find(search, pos)) != std::string::npos) {
        text.replace(pos, search.size(), replacement);
        // Continues behind the inserted text; otherwise replacing "a" with "aa" would find its own
        // output forever.
        pos += replacement.size();
    }
}

std::string toUpperCase(const std::string& text)
{
    std::string upper = text;
    // Changes ASCII letters only, whatever the locale, so the bytes of multibyte characters pass
    // through.
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::string zeroPaddedInt(std::int32_t value, unsigned width)
{
    std::string text = std::to_string(value);
    // Pads to 32 characters at most. 7 with width 3 gives "007"; a number longer than the width is
    // kept whole.
    width = std::min(width, 32u);
    if (width != 0 && text.size() < width)
        text.insert(0, width - text.size(), '0');
    return text;
}

const char* midToBuffer(const char* text, int start, int length)
{
    constexpr int SlotCount = 64;
    constexpr int SlotSize = 257;
    static std::array<std::array<char, SlotSize>, SlotCount> slots{};
    static int slotIndex = 0;

    // A result lasts until the 64th call after it takes the same slot again, so a caller that
    // needs it longer must copy it.
    slotIndex = (slotIndex + 1) % SlotCount;
    char* slot = slots[slotIndex].data();
    // Positions count from 1: "ABCDEF" with start 2 and length 3 gives "BCD". A start below 1 is
    // read as 1, and length is held to 256 to leave room for the terminator.
    start = std::max(start, 1);
    length = std::clamp(length, 0, SlotSize - 1);
    size_t textLength = text ? std::strlen(text) : 0;
    // A null text or a start beyond the end gives an empty string; it also keeps the copy below
    // from reading past the text.
    if (textLength < static_cast<size_t>(start)) {
        slot[0] = '\0';
        return slot;
    }
    std::strncpy(slot, text + start - 1, static_cast<size_t>(length));
    // strncpy writes no terminator when the text has at least length characters left.
    slot[length] = '\0';
    return slot;
}

int firstCharCode(const char* text)
{
    // The cast keeps bytes above 127 positive where char is signed. Empty text gives 0, its
    // terminator.
    return text ? static_cast<unsigned char>(text[0]) : 0;
}

// ---- infix evaluator ------------------------------------------------------

namespace {

struct ArithmeticOperator {
    char symbol;
    int level;
    double (*apply)(double left, double right);
};

// Order and levels as the form language defines them; level 2 binds tighter.
const ArithmeticOperator arithmeticOperators[] = {
    {'+', 1, [](double l, double r) { return l + r; }},
    {'-', 1, [](double l, double r) { return l - r; }},
    {'/', 2, [](double l, double r) { return r == 0 ? 0.0 : l / r; }},
    {'*', 2, [](double l, double r) { return l * r; }},
};
constexpr int MaxOperatorLevel = 2;

// Both markers are negative, so neither can be taken for a position in the text.
constexpr int OtherLevelSeen = -1;
constexpr int NoOperator = -2;

const ArithmeticOperator* operatorFor(char c)
{
    for (const auto& op : arithmeticOperators)
        if (op.symbol == c)
            return &op;
    return nullptr;
}

// Position of the rightmost operator of `level` outside parentheses, or
// OtherLevelSeen / NoOperator.
int findOperator(std::string_view text, int level)
{
    int nesting = 0;
    bool otherSeen = false;
    // Scanning from the right makes equal levels group to the left: 10-4-3 splits at the second
    // minus and gives (10-4)-3 = 3.
    for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i) {
        if (text[i] == ')')
            ++nesting;
        else if (text[i] == '(')
            --nesting;
        if (nesting != 0)
            continue;
        if (const ArithmeticOperator* op = operatorFor(text[i])) {
            if (op->level == level)
                return i;
            // Tells the caller that trying another level is worthwhile, as opposed to a plain
            // operand.
            otherSeen = true;
        }
    }
    return otherSeen ? OtherLevelSeen : NoOperator;
}

double evaluateLevel(std::string_view text, int level);

double evaluateOperand(std::string_view text)
{
    if (text.empty() || text.front() != '(')
        return cStrtod(std::string(text).c_str());
    // The last character is taken to be the closing parenthesis.
    text.remove_suffix(1);
    // Inside the parentheses the search starts over at level 0. "()" leaves nothing and counts as
    // 0.
    return evaluateLevel(text.size() > 1 ? text.substr(1) : std::string_view{}, 0);
}

double evaluateLevel(std::string_view text, int level)
{
    if (level > MaxOperatorLevel)
        return evaluateOperand(text);
    int p = findOperator(text, level);
    if (p == OtherLevelSeen)
        return evaluateLevel(text, level + 1);
    if (p == NoOperator)
        return evaluateOperand(text);
    // The right part holds no further operator of this level outside parentheses, so it moves up a
    // level, while the left part may hold more and stays. For 2+3*4 the split at + gives 2 and 3*4
    // = 12, so 14. A leading minus has an empty left part that reads as 0, so -5 becomes 0-5.
    double right = evaluateLevel(text.substr(p + 1), level + 1);
    double left = evaluateLevel(text.substr(0, p), level);
    return operatorFor(text[p])->apply(left, right);
}

} // namespace

double evaluateArithmetic(const std::string& expression)
{
    // No operator has level 0, so this first pass merely separates a bare operand from text with
    // operators.
    return evaluateLevel(expression, 0);
}
