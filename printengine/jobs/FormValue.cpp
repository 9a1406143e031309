/*
 * Evaluates a form's named values by rewriting their texts until nothing is left to resolve.
 * evaluateAll walks the table in passes: substitute puts finished values in place of names,
 * applyFunctions replaces "@" calls by their results, and Value::evaluate computes what remains
 * and marks the value done. A formula that has to wait keeps its partly rewritten text for the
 * next pass, so each step must leave unresolved parts readable. Dictionaries are shared between
 * values: "@DICT" stores one under its value's name and "@FINDRATE" looks it up by that name.
 */
#include "printengine/jobs/FormValue.h"

#include "printengine/core/TextHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Bounds evaluateAll, since values that refer to each other in a circle, or a "#" reference to a
// name not in the table, would wait for ever.
constexpr int maxPasses = 1000;

std::string formatNumber(const char* format, double number)
{
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, format, number);
    return buffer;
}

// Results of functions are cut to 79 characters.
std::string cut79(const std::string& text) { return text.substr(0, 79); }

// strchr also finds the terminating zero of its list, so a zero character has to be ruled out
// separately.
bool isDelimiter(char c) { return std::strchr(" \t\r\n\f\v()*+,-/<=>", c) != nullptr && c != '\0'; }

// Removes every double quote at both ends, not just one pair; a text of quotes alone becomes
// empty.
std::string stripQuotes(const std::string& text)
{
    size_t b = 0, e = text.size();
    while (b < e && text[b] == '"')
        ++b;
    while (e > b && text[e - 1] == '"')
        --e;
    return text.substr(b, e - b);
}

// The truth of a condition text with its number: "@IF" and "@NOT".
bool isTrue(const std::string& p, double x)
{
    if (p.empty() || p == " ")
        return false;
    if (p[0] == '"')
        return !stripQuotes(p).empty();
    // A number counts as true only above zero, so negative numbers are false like 0.
    return x > 0;
}

// Rounds halves away from zero and writes exactly the given number of decimals. The whole part is
// taken from the rounded number so that a carry reaches it: 1.999 to 2 places gives floor(200.4) /
// 100 = 2, then a fraction of (1.999 - 2) * 100 + 0.5, cut to 0, hence "2.00".
std::string roundText(double x, double places)
{
    const long long d = static_cast<long long>(places);
    const double p = std::pow(10.0, static_cast<double>(d));
    long long i = 0;
    if (x > 0)
        i = static_cast<long long>(std::trunc(std::floor(x * p + 0.50000001) / p));
    else if (x < 0)
        i = static_cast<long long>(std::trunc(std::ceil(x * p - 0.50000001) / p));
    char buffer[80];
    if (d <= 0) {
        std::snprintf(buffer, sizeof buffer, "%lld", i);
        return buffer;
    }
    const long long f = static_cast<long long>((std::fabs(x) - std::fabs(static_cast<double>(i))) * p + 0.50000001);
    // The minus sign stands in the format because the whole part may be 0, which has no sign of
    // its own: -0.5 to 2 places gives "-0.50".
    std::snprintf(buffer, sizeof buffer, x < 0 ? "-%lld.%0*lld" : "%lld.%0*lld", x < 0 ? -i : i, static_cast<int>(d), f);
    return buffer;
}
}  // namespace

// ---- Value -------------------------------------------------------------------

Value::Value(const std::string& name, const std::string& expression) : name_(name) { setExpression(expression); }

Value::Value(const FormField& field)
    : fill_(field.fill), hidden_(field.hidden), name_(field.name), returnName_(field.returnName), page_(field.page),
      top_(field.top), bottom_(field.bottom), left_(field.left), right_(field.right)
{
    setExpression(field.expression);
}

// Starts the value afresh, dropping an earlier result. A quoted or empty expression is a literal,
// which isDone reports as finished at once, so evaluateAll never touches it; anything else waits
// for evaluate.
void Value::setExpression(const std::string& expression)
{
    // Blanks are trimmed at both ends, but a text of blanks keeps one.
    size_t b = 0, e = expression.size();
    while (b + 1 < e && expression[b] == ' ')
        ++b;
    while (e > b + 1 && expression[e - 1] == ' ')
        --e;
    expression_ = expression.substr(b, e - b);
    literal_ = expression_.empty() || expression_[0] == '"';
    text_ = expression_;
    // A literal's text loses its opening quote and one closing quote, if there is one; the
    // expression keeps both.
    if (!expression_.empty() && expression_[0] == '"') {
        text_ = expression_.substr(1);
        if (!text_.empty() && text_.back() == '"')
            text_.pop_back();
    }
    type_ = literal_ ? String : Unknown;
    evaluated_ = false;
    // The number of a string is 1 when it has text and 0 when empty, the same rule evaluate
    // applies.
    number_ = literal_ && !text_.empty() ? 1 : 0;
}

// Joins the results of the text's segments: double-quoted ones are unescaped, the others are
// computed. One quoted segment makes the whole value a string, whatever its position, because only
// an Unknown type can turn Numeric.
bool Value::evaluate()
{
    std::vector<std::string> segments = splitQuoted(text_);
    // An empty text still needs one segment, or the loop would not run and the type would stay
    // Unknown.
    if (segments.empty())
        segments.emplace_back();
    std::string result;
    for (const std::string& segment : segments) {
        if (!segment.empty() && segment[0] == '"') {
            result += unescapeText(segment);
            type_ = String;
            continue;
        }
        const double arithmetic = evaluateArithmetic(segment);
        const double plain = std::strtod(segment.c_str(), nullptr);
        // A segment that is just a number keeps its own spelling, so "2.50" stays "2.50". Only
        // where the arithmetic differs from the leading number is the result written out: "2+3"
        // reads as 2 but computes to 5, giving "5.000000000000".
        result += plain != arithmetic ? formatNumber("%.12f", arithmetic) : segment;
        number_ = arithmetic;
        if (type_ == Unknown)
            type_ = Numeric;
    }
    text_ = result;
    evaluated_ = true;
    if (type_ == String)
        number_ = text_.empty() ? 0 : 1;
    return true;
}

// The expression stays as it was, but the value now counts as evaluated, so evaluateAll leaves the
// given text alone.
bool Value::setTextAndEvaluate(const std::string& text)
{
    text_ = text;
    return evaluate();
}

// Copies only the text, type and number; the name, page, box and return name remain this value's
// own.
void Value::takeResultOf(const Value& other)
{
    text_ = other.text_;
    type_ = other.type_;
    number_ = other.number_;
    evaluated_ = true;
}

std::string Value::getTypeName() const
{
    switch (type_) {
    case Unknown: return "unknown";
    case Numeric: return "numeric";
    case String: return "string";
    default: return "invalid";
    }
}

// ---- segments ----------------------------------------------------------------

std::vector<std::string> splitQuoted(const std::string& text)
{
    std::vector<std::string> segments;
    std::string current;
    char quote = 0;
    bool escaped = false;
    for (char c : text) {
        // A backslash takes the meaning from the quote after it, and two backslashes cancel out.
        const bool isQuote = (c == '"' || c == '\'') && !escaped;
        if (c == '\\')
            escaped = !escaped;
        else
            escaped = false;
        if (isQuote && quote == 0) {
            if (!current.empty())
                segments.push_back(current);
            current.assign(1, c);
            quote = c;
            continue;
        }
        current += c;
        // Only the kind of quote that opened a segment closes it, so "it's" in double quotes stays
        // one segment.
        if (isQuote && c == quote) {
            segments.push_back(current);
            current.clear();
            quote = 0;
        }
    }
    // Keeps the trailing text, including a quoted part that was never closed. Empty segments are
    // never stored, which lets callers read the first character unchecked.
    if (!current.empty())
        segments.push_back(current);
    return segments;
}

// Single quotes stay, an unknown escape yields the character itself, and a lone backslash at the
// end is dropped.
std::string unescapeText(const std::string& text)
{
    std::string result;
    bool escaped = false;
    for (char c : text) {
        if (escaped) {
            result += c == 'b' ? '\b' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
            escaped = false;
        } else if (c == '\\') {
            escaped = true;
        } else if (c != '"') {
            result += c;
        }
    }
    return result;
}

// ---- ValueTable --------------------------------------------------------------

ValueTable& ValueTable::operator=(const ValueTable& other)
{
    values_ = other.values_;
    dictionaries_ = other.dictionaries_;
    usedPages_ = other.usedPages_;
    // An iterator of the other table would point into that table's map, so the copy starts with
    // its cursor at the end.
    cursor_ = values_.end();
    return *this;
}

// A value of the same name is replaced. Page 0 means no page, and the last value inserted for a
// page decides its flag.
void ValueTable::insert(const Value& value, bool hasData)
{
    values_.insert_or_assign(value.getName(), value);
    if (value.getPage() != 0)
        usedPages_[value.getPage()] = hasData;
}

// Moves the cursor that current() dereferences, so current() may be called only after find, first
// or next returned true.
bool ValueTable::find(const std::string& name)
{
    cursor_ = values_.find(name);
    return cursor_ != values_.end();
}

bool ValueTable::first()
{
    cursor_ = values_.begin();
    return cursor_ != values_.end();
}

// Walks in name order, the order of the map; at the end it stays there, so a further call is
// harmless.
bool ValueTable::next()
{
    if (cursor_ != values_.end())
        ++cursor_;
    return cursor_ != values_.end();
}

void ValueTable::clear()
{
    values_.clear();
    dictionaries_.clear();
    usedPages_.clear();
    cursor_ = values_.end();
}

// Leaves the cursor alone, so looking up names does not disturb a walk with first and next.
const Value* ValueTable::lookUp(const std::string& name) const
{
    auto found = values_.find(name);
    return found == values_.end() ? nullptr : &found->second;
}

bool ValueTable::substitute(Value& value)
{
    if (value.isDone())
        return false;
    const std::string& expression = value.getExpression();
    // A "#" reference takes over the other result whole, type included, without any arithmetic.
    if (!expression.empty() && expression[0] == '#') {
        const Value* referenced = lookUp(expression.substr(1));
        if (!referenced || !referenced->isDone())
            return true;
        value.takeResultOf(*referenced);
        return false;
    }
    if (expression.empty() || expression[0] != '=')
        return false;

    bool waiting = false;
    std::string result;
    // Drops "=" and blanks and replaces names of finished values. With A finished as 5 and B still
    // open, "=A + B" becomes "5+B" and waits; the next pass carries on from there.
    auto resolveToken = [&](const std::string& token) {
        if (token[0] == '=' || std::isspace(static_cast<unsigned char>(token[0])))
            return;
        const Value* named = token[0] == '@' ? nullptr : lookUp(token);
        if (!named) {
            result += token;
        } else if (!named->isDone()) {
            result += token;
            waiting = true;
        } else if (named->isString()) {
            // The quotes keep the inserted string from being split into names on a later pass and
            // mark it as text for evaluate.
            result += "\"" + named->getText() + "\"";
        } else {
            result += named->getText();
        }
    };
    // Reads the current text, not the expression, to keep the progress of earlier passes. The test
    // for "=" above uses the expression because the text loses its "=" here.
    for (const std::string& segment : splitQuoted(value.getText())) {
        if (segment[0] == '"') {
            result += segment;
            continue;
        }
        std::string token;
        for (char c : segment) {
            if (!isDelimiter(c)) {
                token += c;
                continue;
            }
            if (!token.empty())
                resolveToken(token);
            token.clear();
            resolveToken(std::string(1, c));
        }
        if (!token.empty())
            resolveToken(token);
    }
    value.setText(result);
    return waiting;
}

// Returns the text with its "@" calls replaced by results. An "@" left in the returned text is the
// sign to the caller that the value must wait.
std::string ValueTable::applyFunctions(const std::string& text, const std::string& owner)
{
    std::string output;
    size_t pos = 0;
    for (;;) {
        const size_t at = text.find('@', pos);
        if (at == std::string::npos)
            return output + text.substr(pos);
        output += text.substr(pos, at - pos);
        const size_t open = text.find('(', at);
        if (open == std::string::npos)
            return output + text.substr(at);
        const std::string name = toUpperCase(text.substr(at, open - at));

        // The arguments: the first up to a "," or ")" at depth 1, the second
        // (commas and all) up to the closing ")".
        std::vector<std::string> args(1);
        int depth = 1;
        size_t close = std::string::npos;
        for (size_t i = open + 1; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '(')
                ++depth;
            else if (c == ')' && --depth == 0) {
                close = i;
                break;
            }
            if (c == ',' && depth == 1 && args.size() == 1) {
                args.emplace_back();
                continue;
            }
            args.back() += c;
        }
        if (close == std::string::npos)
            return output + text.substr(at);
        // Inner calls are worked out first. If one cannot finish, the whole original text goes
        // back and is tried again in the next pass.
        for (std::string& arg : args) {
            if (arg.find('@') != std::string::npos)
                arg = applyFunctions(arg, "");
            if (arg.find('@') != std::string::npos)
                return text;
        }
        std::string result;
        // The value that defines the dictionary may come later in name order, so the call stays in
        // the text until the dictionary exists.
        if (name == "@FINDRATE" && args.size() == 2 && !dictionaries_.count(stripQuotes(args[0])))
            return output + text.substr(at);
        if (!callFunction(name, args, owner, result))
            return text;
        output += result;
        pos = close + 1;
    }
}

bool ValueTable::callFunction(const std::string& name, const std::vector<std::string>& args, const std::string& owner,
                              std::string& result)
{
    const std::string& a = args[0];
    const std::string b = args.size() > 1 ? args[1] : std::string();
    const double x = evaluateArithmetic(a);
    const double y = evaluateArithmetic(b);
    const bool one = args.size() == 1;
    const bool two = args.size() == 2;
    // The result stays empty for an unknown name or a wrong number of arguments, and the call then
    // vanishes from the text.
    result.clear();
    if (name == "@ABS" && one)
        result = cut79(x < 0 ? formatNumber("%.12f", -x) : a);
    else if (name == "@BLANK0" && one)
        result = x > -0.0001 && x < 0.0001 ? std::string() : cut79(a);
    else if ((name == "@CEIL" || name == "@FLOOR") && one)
        result = formatNumber("%.0f", std::ceil(x));
    else if (name == "@DICT" && one) {
        // Reads "key:rate" pairs divided by ";", so "1:0.5;2:0.9" maps 1 to 0.5 and 2 to 0.9.
        // Empty parts are skipped, a part without ":" gets rate 0, and a repeated key keeps its
        // last rate.
        Dictionary dictionary;
        size_t start = 0;
        while (start <= a.size()) {
            size_t end = a.find(';', start);
            if (end == std::string::npos)
                end = a.size();
            const std::string part = a.substr(start, end - start);
            if (!part.empty()) {
                const size_t colon = part.find(':');
                dictionary[evaluateArithmetic(part.substr(0, colon))] =
                    colon == std::string::npos ? 0 : evaluateArithmetic(part.substr(colon + 1));
            }
            start = end + 1;
        }
        dictionaries_[owner] = dictionary;
    } else if (name == "@FINDRATE" && two) {
        bool found = false;
        result = findRate(stripQuotes(a), y, found);
    } else if (name == "@IF" && two) {
        // The kind of the second argument also decides the false result: 0 for a number, an empty
        // quoted string for a string or a missing argument, so the type stays the same either way.
        if (isTrue(a, x))
            result = b.empty() ? "\"\"" : b[0] == '"' ? cut79(b) : formatNumber("%.12f", y);
        else
            result = !b.empty() && b[0] != '"' ? "0" : "\"\"";
    } else if (name == "@MIN" && two)
        result = formatNumber("%.12f", y < x ? y : x);
    else if (name == "@MAX" && two)
        result = formatNumber("%.12f", x < y ? y : x);
    else if (name == "@NOT" && one)
        result = formatNumber("%.12f", isTrue(a, x) ? 0 : 1);
    else if (name == "@ROUND" && (one || two))
        result = roundText(x, y);
    else if (name == "@SUMR" && two)
        return sumRange(a, y, result);
    return true;
}

// Takes the first key, in rising order, whose ceiling reaches that of y. With keys 1, 2 and 5, y =
// 2.3 is raised to 3 and finds key 5; y = 7 lies past them all and gets the last rate.
std::string ValueTable::findRate(const std::string& dictionaryName, double y, bool& found) const
{
    auto dictionary = dictionaries_.find(dictionaryName);
    found = dictionary != dictionaries_.end();
    if (!found || dictionary->second.empty())
        return found ? formatNumber("%.12f", 0) : std::string();
    const double n = std::ceil(y);
    for (const auto& [key, rate] : dictionary->second)
        if (std::ceil(key) >= n)
            return formatNumber("%.12f", rate);
    return formatNumber("%.12f", dictionary->second.rbegin()->second);
}

// "@SUMR": the sum of count values numbered on from the name's own number.
bool ValueTable::sumRange(const std::string& argument, double y, std::string& result)
{
    // The test is written as a negation so that a count that is not a number is turned away too.
    if (argument.size() < 3 || !(y > 0))
        return true;
    std::string base = argument;
    auto isQuote = [](char c) { return c == '`' || c == '\'' || c == '"'; };
    if (isQuote(base.front()))
        base.erase(0, 1);
    if (!base.empty() && isQuote(base.back()))
        base.pop_back();
    const long long count = static_cast<long long>(y + 0.5001);
    long long start = 1;
    size_t digits = base.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(base[digits - 1])))
        --digits;
    // The digits at the end are the first number only when at least two characters stand before
    // them; otherwise they remain part of the name. "Row3" with count 3 gives "=Row3+Row4+Row5".
    if (digits < base.size() && digits >= 2) {
        start = std::atoll(base.c_str() + digits);
        base.resize(digits);
        if (start == 0)
            start = 1;
    }
    std::string formula = "=";
    for (long long i = 0; i < count; ++i)
        formula += (i ? "+" : "") + (base + std::to_string(start + i)).substr(0, 79);
    // A temporary value outside the table lets substitute fill in the names; if one of them is
    // unfinished, the whole call waits.
    Value sum("_SUM_EXPR", formula);
    if (substitute(sum))
        return false;
    // The brackets hold the sum together inside a larger formula such as a product.
    result = "(" + sum.getText() + ")";
    return true;
}

// Within a pass, values that sort earlier are ready for later ones; the others need another pass.
// With A as "=B+1" and B as "2", A waits in the first pass while B finishes, and A follows in the
// second.
bool ValueTable::evaluateAll()
{
    bool unfinished = true;
    for (passes_ = 0; passes_ < maxPasses && unfinished; ++passes_) {
        unfinished = false;
        for (auto& [name, value] : values_) {
            if (value.isDone())
                continue;
            if (substitute(value)) {
                unfinished = true;
                continue;
            }
            // substitute may just have finished a "#" reference, so isDone is asked again before
            // the text is touched.
            if (!value.isDone() && value.getText().find('@') != std::string::npos) {
                value.setText(applyFunctions(value.getText(), name));
                // substitute runs a second time because a function's result may itself bring names
                // into the text.
                if (value.getText().find('@') != std::string::npos || substitute(value)) {
                    unfinished = true;
                    continue;
                }
            }
            if (!value.isDone())
                value.evaluate();
        }
    }
    return unfinished;
}
