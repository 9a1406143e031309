/*
 * Reads C++, Python and SQL sources as text, so that checks can ask which calls, constructions,
 * imports and strings a file holds. The TVxSource constructor works in a fixed order: it blanks
 * comments, cuts the code into tokens, then collects named string constants; the queries
 * afterwards only read these. String values and call arguments both rest on ParseChain and
 * ParsePiece, which call each other and put kUnknownPiece where a text cannot be told. The free
 * functions list, read and copy sources, and JudgeRoads holds the places found against the allowed
 * ones.
 */
#include "testsupport/VxSourceReader.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace vxtest {

namespace {

// The cast to unsigned char is needed because the character functions are undefined for negative
// values, which bytes outside ASCII may have as plain char.
bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Words that make a string of one string, or give its text on: the piece
// inside is the value.
const std::set<std::string> kWrappers = {
    "std::string",       "string",           "std::string_view", "string_view",           "QString",
    "QStringLiteral",    "QLatin1String",    "QStringView",      "QByteArray",            "QLatin1StringView",
    "QString::fromStdString", "QString::fromUtf8", "QString::fromLatin1", "QString::fromLocal8Bit", "str",
    "std::filesystem::path", "fs::path",     "path",             "Path"};
// Members that give a string's own text.
const std::set<std::string> kSameText = {"c_str", "data", "toStdString", "toUtf8", "toLatin1", "constData",
                                         "lower", "upper", "strip", "string", "generic_string", "toLocal8Bit"};
// A word before a name normally makes it a declaration, as in `T x(...)`. After one of these words
// it does not: `return f(x)` is a call of f, not a variable of type "return".
const std::set<std::string> kNotATypeBefore = {"return", "else",   "case",   "throw",  "new",       "delete", "not",
                                               "and",    "or",     "goto",   "using",  "co_return", "co_await",
                                               "typedef", "class", "struct", "enum",   "union",     "namespace",
                                               "if",     "while",  "for",    "switch", "do",        "sizeof",
                                               "template", "typename", "operator", "public", "private", "protected",
                                               "const",  "static", "constexpr", "inline", "virtual", "explicit",
                                               "friend", "extern", "mutable", "volatile", "override", "final",
                                               "noexcept", "decltype", "alignof", "def", "lambda", "in", "is",
                                               "import", "from", "as", "with", "assert", "yield", "await", "print"};
// Words that may stand before "(" without being called. ParsePiece and Calls both pass them by.
const std::set<std::string> kNotACall = {"if", "for", "while", "switch", "return", "sizeof", "catch", "decltype",
                                         "alignof", "noexcept", "static_assert", "defined", "elif", "and", "or",
                                         "not", "lambda", "assert", "typeid", "__attribute__"};
// Python's `in (...)`; in C++ `in` is a name (`std::ifstream in(path)`).
const char* const kPythonIn = "in";

// Replaces the lowest %N of a QString::arg text by `value`.
void ReplaceLowestMarker(std::string& text, const std::string& value)
{
    // A marker has at most two digits, so 100 is above any real one and stands for "none found".
    int lowest = 100;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            int n = text[i + 1] - '0';
            if (i + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 2])))
                n = n * 10 + text[i + 2] - '0';
            lowest = std::min(lowest, n);
        }
    if (lowest == 100) return;
    const std::string marker = "%" + std::to_string(lowest);
    // With "%1 of %2", the value "a" gives "a of %2" and a following "b" gives "a of b". The
    // search goes on behind the inserted value, so a marker inside that value is not filled by the
    // same call.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
        const std::size_t after = at + marker.size();
        // A digit behind the marker means a longer one: "%1" must not match the front of "%10".
        if (after < text.size() && std::isdigit(static_cast<unsigned char>(text[after]))) {
            at = after;
            continue;
        }
        text.replace(at, marker.size(), value);
    }
}

// Replaces the next "{...}" of a format text by `value`; false when none is left.
bool ReplaceNextField(std::string& text, std::size_t& from, const std::string& value)
{
    const std::size_t open = text.find('{', from);
    if (open == std::string::npos) return false;
    // A doubled brace stands for one literal "{": one of the two is erased and the search goes on
    // behind the other.
    if (open + 1 < text.size() && text[open + 1] == '{') {
        text.erase(open, 1);
        from = open + 1;
        return ReplaceNextField(text, from, value);
    }
    const std::size_t close = text.find('}', open);
    if (close == std::string::npos) return false;
    // Fields are filled in the order they stand, whatever is written between the braces. In
    // "a{}b{}" the value "x" gives "axb{}" and sets `from` to 2, so braces within an inserted
    // value are not taken for fields.
    text.replace(open, close - open + 1, value);
    from = open + value.size();
    return true;
}

// Replaces the next "%s"-like conversion of a Python text by `value`.
bool ReplaceNextConversion(std::string& text, std::size_t& from, const std::string& value)
{
    // "%%" is a literal percent sign, and the step of two passes both its characters. Otherwise
    // the conversion runs to its first letter, after a "(name)" if there is one: "%d of %s" with
    // "3" becomes "3 of %s", with `from` at 1.
    for (std::size_t i = text.find('%', from); i != std::string::npos; i = text.find('%', i + 2)) {
        if (i + 1 < text.size() && text[i + 1] == '%') continue;
        std::size_t end = i + 1;
        if (end < text.size() && text[end] == '(') end = text.find(')', end) + 1;
        while (end < text.size() && !std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
        if (end >= text.size()) return false;
        text.replace(i, end - i + 1, value);
        from = i + value.size();
        return true;
    }
    return false;
}

}  // namespace

// Gives code one spelling however it was wrapped, so it can be compared as text. Outside quotes a
// run of white space becomes one space, and none is kept after an opening or before a closing
// round or curly bracket: "Spawn( a,\n   b )" becomes "Spawn(a, b)". Quoted text is copied
// unchanged.
std::string RunTogether(const std::string& text)
{
    std::string out;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            out += c;
            // The character after a backslash is copied at once, so an escaped quote does not end
            // the quoted text.
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') quote = c;
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!out.empty() && out.back() != ' ' && out.back() != '(' && out.back() != '{') out += ' ';
            continue;
        }
        if ((c == ')' || c == '}') && !out.empty() && out.back() == ' ') out.pop_back();
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// `code_` begins as a copy of `text_` and keeps its length, because comments are overwritten with
// spaces and not removed. An offset therefore names the same place in both, and LineOf works for
// either. `text_` has to be initialised before `code_`, which is copied from it.
TVxSource::TVxSource(std::string file, std::string text) : file_(std::move(file)), text_(std::move(text)), code_(text_)
{
    const std::string extension = fs::path(file_).extension().string();
    python_ = extension == ".py";
    sql_ = extension == ".sql";
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (text_[i] == '\n') lineStarts_.push_back(i + 1);
    if (sql_) {
        // SQL's comments blanked; its text is read as a whole.
        for (std::size_t i = 0; i < code_.size(); ++i) {
            if (code_.compare(i, 2, "--") == 0)
                while (i < code_.size() && code_[i] != '\n') code_[i++] = ' ';
            else if (code_.compare(i, 2, "/*") == 0) {
                const std::size_t end = std::min(code_.find("*/", i + 2), code_.size() - 2) + 2;
                for (; i < end; ++i)
                    if (code_[i] != '\n') code_[i] = ' ';
            }
        }
        // An SQL source gets no tokens and no constants, so the token queries give empty results
        // for it.
        return;
    }
    if (python_)
        LexPython();
    else
        Lex();
    // Has to come after lexing, since it searches the tokens.
    FindConstants();
}

int TVxSource::LineOf(std::size_t at) const
{
    return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), at) - lineStarts_.begin());
}

// Cuts C++ text into words, strings, numbers and punctuation, each with its offset. Comments make
// no token and are blanked in `code_`. Preprocessor lines are not treated apart; their words
// become tokens too.
void TVxSource::Lex()
{
    const std::string& t = text_;
    const std::size_t n = t.size();
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < std::min(to, n); ++k)
            if (code_[k] != '\n') code_[k] = ' ';
    };
    std::size_t i = 0;
    while (i < n) {
        const char c = t[i];
        const char next = i + 1 < n ? t[i + 1] : '\0';
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && next == '/') {
            const std::size_t end = std::min(t.find('\n', i), n);
            blank(i, end);
            i = end;
        } else if (c == '/' && next == '*') {
            const std::size_t end = t.find("*/", i + 2);
            // An unclosed comment takes the rest of the text, so the loop still ends.
            const std::size_t after = end == std::string::npos ? n : end + 2;
            blank(i, after);
            i = after;
        } else if (c == '"') {
            std::string value;
            std::size_t j = i + 1;
            // The token holds the text without its quotes. A backslash is dropped and the
            // character after it kept, so an escaped quote is a quote, but other escapes are not
            // decoded: a written \n leaves the letter n. An unclosed literal stops at the end of
            // its line.
            for (; j < n && t[j] != '"' && t[j] != '\n'; ++j) {
                if (t[j] == '\\' && j + 1 < n) ++j;
                value += t[j];
            }
            tokens_.push_back({TToken::String, value, i});
            i = j + 1;
        } else if (c == '\'') {
            std::size_t j = i + 1;
            for (; j < n && t[j] != '\'' && t[j] != '\n'; ++j)
                if (t[j] == '\\') ++j;
            // A character literal is stored as a Number with its quotes, so '(' or '{' is not
            // counted as a bracket by Closing.
            tokens_.push_back({TToken::Number, t.substr(i, j + 1 - i), i});
            i = j + 1;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Letters, dots and digit separators belong to the number, so 0x1F and 1'000 are one
            // token each.
            std::size_t j = i;
            while (j < n && (IdentChar(t[j]) || t[j] == '.' || t[j] == '\'')) ++j;
            tokens_.push_back({TToken::Number, t.substr(i, j - i), i});
            i = j;
        } else if (IdentStart(c) || (c == ':' && next == ':' && i + 2 < n && IdentStart(t[i + 2]))) {
            // A qualified name is one word, a leading "::" included: `vxos::Spawn(x)` begins with
            // the word "vxos::Spawn". The checks that compare names rely on this, as there is no
            // separate "::" to look behind.
            std::size_t j = i;
            if (c == ':') j += 2;
            while (true) {
                while (j < n && IdentChar(t[j])) ++j;
                if (j + 2 < n && t[j] == ':' && t[j + 1] == ':' && IdentStart(t[j + 2]))
                    j += 2;
                else
                    break;
            }
            const std::string word = t.substr(i, j - i);
            // A raw string, its prefix with it.
            if (j < n && t[j] == '"' && (word == "R" || word == "u8R" || word == "LR" || word == "uR" || word == "UR")) {
                const std::size_t open = t.find('(', j + 1);
                // The delimiter between the quote and "(" is part of the end mark. For R"x(a)b)x"
                // the end mark is )x" and the value is a)b, so a bracket inside does not close it.
                const std::string close = ")" + t.substr(j + 1, open - j - 1) + "\"";
                const std::size_t end = std::min(t.find(close, open), n);
                tokens_.push_back({TToken::String, t.substr(open + 1, end - open - 1), i});
                i = std::min(end + close.size(), n);
                continue;
            }
            if (j < n && t[j] == '"' && (word == "u8" || word == "L" || word == "u" || word == "U")) {
                i = j;  // the literal's prefix changes nothing read here
                continue;
            }
            tokens_.push_back({TToken::Word, word, i});
            i = j;
        } else {
            // There is no ">>" here on purpose of the count in DeclaredType: two closing template
            // brackets must arrive as two ">" tokens.
            static const char* const pairs[] = {"->", "::", "==", "!=", "<=", ">=", "+=", "&&", "||"};
            std::string op(1, c);
            for (const char* pair : pairs)
                if (t.compare(i, 2, pair) == 0) op = pair;
            tokens_.push_back({TToken::Punct, op, i});
            i += op.size();
        }
    }
}

// The Python counterpart of Lex. Dots are not joined into names: `os.path.join` is three words
// with "." between them, and Calls puts the receiver together from these.
void TVxSource::LexPython()
{
    const std::string& t = text_;
    const std::size_t n = t.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = t[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            while (i < n && t[i] != '\n') code_[i++] = ' ';
        } else if (IdentStart(c) || c == '"' || c == '\'') {
            std::size_t j = i;
            while (j < n && IdentChar(t[j])) ++j;
            std::string word = t.substr(i, j - i);
            std::string lower = word;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char x) { return std::tolower(x); });
            // At a bare quote the word is empty, which also passes as a prefix. Otherwise one or
            // two letters out of r, b, f and u directly before a quote belong to the string; any
            // other word is a name.
            const bool prefix = lower.empty() || lower.find_first_not_of("rbfu") == std::string::npos;
            if (j < n && (t[j] == '"' || t[j] == '\'') && prefix && lower.size() <= 2) {
                const bool raw = lower.find('r') != std::string::npos;
                const char q = t[j];
                const bool triple = t.compare(j, 3, std::string(3, q)) == 0;
                const std::string quote = triple ? std::string(3, q) : std::string(1, q);
                std::string value;
                std::size_t k = j + quote.size();
                // A triple-quoted text may run over lines, while a simple one ends at its line's
                // end if it is not closed.
                while (k < n && t.compare(k, quote.size(), quote) != 0 && (triple || t[k] != '\n')) {
                    // The character after a backslash is taken without a look at it, so an escaped
                    // quote does not close the string. A raw string keeps the backslash as well.
                    if (t[k] == '\\' && k + 1 < n) {
                        if (raw) value += t[k];
                        ++k;
                    }
                    value += t[k++];
                }
                TToken token {TToken::String, value, i};
                // Marks an f-string, whose fields ParsePiece later fills through FormatPython; the
                // text itself is stored as written.
                token.Formatted = lower.find('f') != std::string::npos;
                tokens_.push_back(token);
                i = std::min(k + quote.size(), n);
                continue;
            }
            tokens_.push_back({TToken::Word, word, i});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t j = i;
            while (j < n && (IdentChar(t[j]) || t[j] == '.')) ++j;
            tokens_.push_back({TToken::Number, t.substr(i, j - i), i});
            i = j;
        } else {
            static const char* const pairs[] = {"==", "!=", "<=", ">=", "+=", "->", "**", "//", ":="};
            std::string op(1, c);
            for (const char* pair : pairs)
                if (t.compare(i, 2, pair) == 0) op = pair;
            tokens_.push_back({TToken::Punct, op, i});
            i += op.size();
        }
    }
}

bool TVxSource::Is(std::size_t at, const char* text) const
{
    // An index out of range gives false, also one that wrapped round from 0 - 1, so callers may
    // look ahead and behind without a check of their own. A string is never equal to punctuation
    // or a keyword, whatever text it holds.
    return at < tokens_.size() && tokens_[at].Kind != TToken::String && tokens_[at].Text == text;
}

// Counts the three bracket kinds together, so `f(a[0], {1})` closes at its last ")". For an
// unclosed bracket it gives the number of tokens, so a caller's `close + 1` may lie past the end
// and has to be tested before use.
std::size_t TVxSource::Closing(std::size_t open) const
{
    int depth = 0;
    for (std::size_t i = open; i < tokens_.size(); ++i) {
        if (tokens_[i].Kind != TToken::Punct) continue;
        const std::string& p = tokens_[i].Text;
        if (p == "(" || p == "[" || p == "{") ++depth;
        if ((p == ")" || p == "]" || p == "}") && --depth == 0) return i;
    }
    return tokens_.size();
}

// Collects names that are given a fully known text, by "=" or by braces, with "[]" allowed after
// the name. Scopes are not told apart: any such assignment counts, a local one too.
void TVxSource::FindConstants()
{
    // Twice: a constant may be made of one named before it.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i + 2 < tokens_.size(); ++i) {
            if (tokens_[i].Kind != TToken::Word) continue;
            std::size_t at = i + 1;
            if (Is(at, "[") && Is(at + 1, "]")) at += 2;
            const bool brace = Is(at, "{");
            if (!Is(at, "=") && !brace) continue;
            TChain chain;
            // One unknown piece rules the whole constant out. If a text uses a name that is
            // defined further down, the first pass refuses it here and the second, which knows
            // that name, can take it.
            if (!ParseChain(at + 1, chain) || !chain.HasLiteral || chain.Value.find(kUnknownPiece) != std::string::npos)
                continue;
            // The braces must hold this text and nothing else; a list of several values is not a
            // constant.
            if (brace && !Is(chain.End, "}")) continue;
            const auto known = std::find_if(constants_.begin(), constants_.end(),
                                            [&](const auto& c) { return c.first == tokens_[i].Text; });
            // The first value found for a name stays. Later assignments and the second pass do not
            // replace it.
            if (known == constants_.end()) constants_.emplace_back(tokens_[i].Text, chain.Value);
        }
}

// Fills an f-string from the known constants: with table = "list", "from {table}" becomes "from
// list". A field that is not exactly a constant's name becomes kUnknownPiece, and doubled braces
// become single ones.
std::string TVxSource::FormatPython(const TToken& token) const
{
    std::string value;
    const std::string& t = token.Text;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '{' && i + 1 < t.size() && t[i + 1] == '{') {
            value += '{';
            ++i;
        } else if (t[i] == '{') {
            const std::size_t close = t.find('}', i);
            std::string name = t.substr(i + 1, close - i - 1);
            // Cuts off a conversion or a format, so "name!r" and "name:>10" are both looked up as
            // "name".
            name = name.substr(0, name.find_first_of("!:"));
            const auto known = std::find_if(constants_.begin(), constants_.end(), [&](const auto& c) {
                return c.first == name;
            });
            value += known == constants_.end() ? kUnknownPiece : known->second;
            i = close == std::string::npos ? t.size() : close;
        } else if (t[i] == '}' && i + 1 < t.size() && t[i + 1] == '}') {
            value += '}';
            ++i;
        } else {
            value += t[i];
        }
    }
    return value;
}

// Reads one operand of a text and the member calls behind it. On success `End` is the first token
// not read, by which callers tell whether the whole expression was understood; false means that
// nothing readable as a text starts here. The cases depend on their order: wrappers and format
// calls must be tried before the general call, which would make them unknown.
bool TVxSource::ParsePiece(std::size_t at, TChain& piece) const
{
    if (at >= tokens_.size()) return false;
    const TToken& t = tokens_[at];
    piece = TChain {};
    if (t.Kind == TToken::String) {
        piece.Value = t.Formatted ? FormatPython(t) : t.Text;
        piece.End = at + 1;
        piece.HasLiteral = true;
    } else if (t.Kind == TToken::Word && kWrappers.count(t.Text) && (Is(at + 1, "(") || Is(at + 1, "{"))) {
        const std::size_t close = Closing(at + 1);
        TChain inner;
        // The inner text is taken only if it fills the brackets. With a second argument the
        // wrapper's value is not simply that text, so it stays unknown.
        if (ParseChain(at + 2, inner) && inner.End == close) {
            piece = inner;
        } else {
            piece.Value = kUnknownPiece;
        }
        piece.End = close + 1;
    } else if (t.Kind == TToken::Word && (t.Text == "std::format" || t.Text == "fmt::format") && Is(at + 1, "(")) {
        const std::size_t close = Closing(at + 1);
        TChain format;
        piece.Value = kUnknownPiece;
        if (ParseChain(at + 2, format)) {
            piece = format;
            std::size_t from = 0;
            // `arg` stands on the comma before each argument. For std::format("from {} where {}",
            // kTable, id) with kTable known as "list", the first field becomes "list" and the
            // second kUnknownPiece. An argument that cannot be read fills its field as unknown and
            // ends the loop.
            for (std::size_t arg = format.End; arg < close && Is(arg, ",");) {
                TChain value;
                const bool known = ParseChain(arg + 1, value) && (Is(value.End, ",") || value.End == close);
                if (!ReplaceNextField(piece.Value, from, known ? value.Value : kUnknownPiece)) break;
                arg = known ? value.End : close;
            }
        }
        piece.End = close + 1;
    } else if (t.Kind == TToken::Word && !kNotACall.count(t.Text) && !(python_ && t.Text == kPythonIn) && Is(at + 1, "(")) {
        piece.Value = kUnknownPiece;  // what a call gives is not known here
        piece.End = Closing(at + 1) + 1;
    } else if (t.Kind == TToken::Word) {
        const auto known =
            std::find_if(constants_.begin(), constants_.end(), [&](const auto& c) { return c.first == t.Text; });
        piece.Value = known == constants_.end() ? kUnknownPiece : known->second;
        piece.End = at + 1;
        // A member (self.table, d_.Table): not known.
        while ((Is(piece.End, ".") || Is(piece.End, "->")) && piece.End + 1 < tokens_.size() &&
               tokens_[piece.End + 1].Kind == TToken::Word && !Is(piece.End + 2, "(")) {
            piece.Value = kUnknownPiece;
            piece.End += 2;
        }
    } else if (Is(at, "(")) {
        const std::size_t close = Closing(at);
        TChain inner;
        // The brackets must hold a single text; a tuple leaves `End` on a comma and is refused.
        if (!ParseChain(at + 1, inner) || inner.End != close) return false;
        piece = inner;
        piece.End = close + 1;
    } else {
        return false;
    }
    // However many parts were inside, a bracketed or wrapped text counts as one piece for the
    // chain around it.
    piece.Pieces = 1;
    // What a member gives on: arg() and format() fill the text's markers.
    while ((Is(piece.End, ".") || Is(piece.End, "->")) && piece.End + 2 < tokens_.size() &&
           tokens_[piece.End + 1].Kind == TToken::Word && Is(piece.End + 2, "(")) {
        const std::string& member = tokens_[piece.End + 1].Text;
        const std::size_t open = piece.End + 2, close = Closing(open);
        // Both a.arg(x).arg(y) and a.arg(x, y) fill the markers one after the other, as each
        // replacement removes the lowest one. For format(), `from` is kept between the arguments
        // so that each goes to the next field.
        if (member == "arg" || member == "format") {
            std::size_t from = 0;
            for (std::size_t arg = open + 1; arg < close;) {
                TChain value;
                const bool known = ParseChain(arg, value) && (Is(value.End, ",") || value.End == close);
                const std::string text = known ? value.Value : kUnknownPiece;
                if (member == "arg")
                    ReplaceLowestMarker(piece.Value, text);
                else if (!ReplaceNextField(piece.Value, from, text))
                    break;
                if (!known) break;
                arg = value.End + 1;
            }
        } else if (!kSameText.count(member)) {
            // A member not known to give the text on, such as size(), makes the value unknown, but
            // the walk goes on so that `End` is right.
            piece.Value = kUnknownPiece;
        }
        piece.End = close + 1;
    }
    return true;
}

// Joins pieces from left to right: "a" "b" + kTail with kTail known as "c" gives "abc" from three
// pieces. It ends at the first token that does not continue the text. If the operand after "+"
// cannot be read, `End` stays on the "+", so a caller that expects a bracket or comma there sees
// that the text is not whole.
bool TVxSource::ParseChain(std::size_t at, TChain& chain) const
{
    if (!ParsePiece(at, chain)) return false;
    while (chain.End < tokens_.size()) {
        TChain next;
        const std::size_t end = chain.End;
        if (tokens_[end].Kind == TToken::String && ParsePiece(end, next)) {
            chain.Value += next.Value;  // literals side by side
        } else if (Is(end, "+") && ParsePiece(end + 1, next)) {
            chain.Value += next.Value;
        } else if (Is(end, "%") && python_) {
            std::size_t from = 0;
            // A bracket after "%" holds a tuple with one value for each conversion; otherwise a
            // single value fills the next one.
            if (Is(end + 1, "(")) {
                const std::size_t close = Closing(end + 1);
                for (std::size_t item = end + 2; item < close;) {
                    TChain value;
                    const bool known = ParseChain(item, value) && (Is(value.End, ",") || value.End == close);
                    if (!ReplaceNextConversion(chain.Value, from, known ? value.Value : kUnknownPiece) || !known) break;
                    item = value.End + 1;
                }
                next.End = close + 1;
            } else if (ParsePiece(end + 1, next)) {
                ReplaceNextConversion(chain.Value, from, next.Value);
            } else {
                break;
            }
        } else {
            break;
        }
        // Moves past the operand just joined, which is what makes the loop advance.
        chain.End = next.End;
        chain.HasLiteral = chain.HasLiteral || next.HasLiteral;
        ++chain.Pieces;
    }
    return true;
}

// Gives each joined text once, at the offset where it starts, and not its separate literals.
std::vector<TJoinedString> TVxSource::Strings() const
{
    std::vector<TJoinedString> strings;
    for (std::size_t i = 0; i < tokens_.size();) {
        const TToken& t = tokens_[i];
        const bool start = t.Kind == TToken::String ||
                           (t.Kind == TToken::Word && (kWrappers.count(t.Text) || t.Text == "std::format") &&
                            (Is(i + 1, "(") || Is(i + 1, "{"))) ||
                           (t.Kind == TToken::Word && std::any_of(constants_.begin(), constants_.end(), [&](const auto& c) {
                                return c.first == t.Text;
                            }));
        TChain chain;
        // A constant standing alone has no literal and one piece, so its uses are not listed
        // again; its literal was found where it is defined. Constants joined together make a new
        // text and are listed.
        if (start && ParseChain(i, chain) && (chain.HasLiteral || chain.Pieces > 1)) {
            if (chain.HasLiteral || t.Kind != TToken::Word || chain.Value != kUnknownPiece)
                strings.push_back({t.At, chain.Value});
            // Goes on behind the chain, so its inner literals are not reported a second time.
            i = std::max(chain.End, i + 1);
        } else {
            ++i;
        }
    }
    return strings;
}

// Gives the source of the tokens from `fromToken` up to but not including `toToken`, in the one
// spelling of RunTogether. It is cut from `code_`, so comments in between are already blank.
std::string TVxSource::Span(std::size_t fromToken, std::size_t toToken) const
{
    if (fromToken >= tokens_.size() || toToken <= fromToken) return {};
    const std::size_t begin = tokens_[fromToken].At;
    const TToken& last = tokens_[std::min(toToken, tokens_.size()) - 1];
    // For a string token the length of Text is no help, as quotes and backslashes were taken out
    // of it; its end is searched in the code below.
    std::size_t end = last.At + (last.Kind == TToken::String ? 0 : last.Text.size());
    if (last.Kind == TToken::String) {
        // The literal as written: up to its closing quote.
        end = last.At;
        const char q = code_[end] == '"' || code_[end] == '\'' ? code_[end] : '"';
        end = code_.find(q, end);
        bool escaped = false;
        // `escaped` says whether the character looked at follows an active backslash. In \\" the
        // second backslash is itself escaped and clears the flag, so the quote after it does close
        // the text.
        for (++end; end < code_.size() && (escaped || code_[end] != q); ++end) escaped = !escaped && code_[end] == '\\';
        ++end;
        if (code_.compare(last.At, 1, "R") == 0) end = code_.find(")\"", last.At) + 2;
    }
    return RunTogether(code_.substr(begin, std::min(end, code_.size()) - begin));
}

// Builds the record of one call or construction. `nameToken` gives its name, while `nameStart`
// gives the offset, line and start of its text; for std::make_unique<T>(x) they are T and the word
// make_unique. `open` need not be a bracket: for `T x;` it is the ";", and there are then no
// arguments.
TCall TVxSource::CallAt(std::size_t nameToken, std::size_t open, std::size_t nameStart) const
{
    TCall call;
    call.At = tokens_[nameStart].At;
    call.Line = LineOf(call.At);
    call.Name = tokens_[nameToken].Text;
    const std::size_t close = open < tokens_.size() && tokens_[open].Kind == TToken::Punct &&
                                      (tokens_[open].Text == "(" || tokens_[open].Text == "{")
                                  ? Closing(open)
                                  : open;
    if (close > open) {
        std::size_t begin = open + 1;
        int depth = 0;
        for (std::size_t i = open + 1; i <= close && i < tokens_.size(); ++i) {
            const std::string& p = tokens_[i].Kind == TToken::Punct ? tokens_[i].Text : std::string();
            if (p == "(" || p == "[" || p == "{") ++depth;
            if (p == ")" || p == "]" || p == "}") --depth;
            // Only a comma outside inner brackets parts two arguments: f(a, g(b, c)) has "a" and
            // "g(b, c)". The closing bracket ends the last one, and with nothing before it, as in
            // f(), none is added.
            if ((depth == 0 && p == ",") || i == close) {
                if (i > begin) {
                    call.Arguments.push_back(Span(begin, i));
                    TChain value;
                    const bool whole = ParseChain(begin, value) && value.End == i;
                    // A value is added for every argument, unknown or not, so that the two lists
                    // keep the same indexes; PythonOpenMode reads one by a position tested in the
                    // other.
                    call.ArgumentValues.push_back(whole ? value.Value : std::string(kUnknownPiece));
                }
                begin = i + 1;
            }
        }
    }
    call.Text = Span(nameStart, close >= tokens_.size() ? open : close + 1);
    return call;
}

// Gives the token where the type before `name` starts, or `name` itself when this is no
// declaration. In `QProcess p(` it goes back by one token; in `std::unique_ptr<T> p(` it goes back
// over the brackets to std::unique_ptr.
std::size_t TVxSource::DeclaredType(std::size_t name) const
{
    if (name == 0) return name;
    const TToken& before = tokens_[name - 1];
    if (before.Kind == TToken::Word) return kNotATypeBefore.count(before.Text) ? name : name - 1;
    if (!Is(name - 1, ">")) return name;
    // A template's type: the word before its "<".
    int depth = 0;
    for (std::size_t j = name - 1; j > 0; --j) {
        if (Is(j, ">")) ++depth;
        if (Is(j, "<") && --depth == 0) return tokens_[j - 1].Kind == TToken::Word ? j - 1 : name;
        // These tokens cannot lie inside the simple template types read here, so the ">" was a
        // comparison, as in `if (a > b(c))`.
        if (Is(j, ";") || Is(j, "{") || Is(j, "}") || Is(j, "(")) break;
    }
    return name;
}

// Goes through the words once and sorts each into a call, a construction or neither. The order of
// the tests matters: the make_unique kind first, then names before "(", then the forms with braces
// or without arguments. The results stand in the order of the tokens.
std::vector<TCall> TVxSource::Calls() const
{
    std::vector<TCall> calls;
    const std::size_t n = tokens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TToken& t = tokens_[i];
        if (t.Kind != TToken::Word) continue;
        const TToken* before = i > 0 ? &tokens_[i - 1] : nullptr;
        const bool member = before && (before->Text == "." || before->Text == "->") && before->Kind == TToken::Punct;
        // std::make_unique<T>(...) and its kind: a construction of T.
        if (!python_ && (t.Text.ends_with("make_unique") || t.Text.ends_with("make_shared")) && Is(i + 1, "<")) {
            std::size_t close = i + 2;
            while (close < n && !Is(close, ">") && !Is(close, "(")) ++close;
            if (Is(close, ">") && Is(close + 1, "(") && close > i + 2) {
                // The made type is the word just before ">", and the arguments are those of the
                // round brackets.
                TCall call = CallAt(close - 1, close + 1, i);
                call.Construction = true;
                calls.push_back(call);
            }
            continue;
        }
        if (Is(i + 1, "(") && !kNotACall.count(t.Text) && !(python_ && t.Text == kPythonIn)) {
            TCall call = CallAt(i, i + 1, i);
            if (member) {
                // The object: a word, or a call or index closed just before.
                std::size_t from = i - 1;
                // Walks back from the dot, over names and over whole bracket pairs, to where the
                // object's expression starts. For `d_.list->Find(x)` it takes "list", sees the
                // dot, takes "d_" and stops, so the receiver is "d_.list".
                while (from > 0) {
                    const std::size_t k = from - 1;
                    if (tokens_[k].Kind == TToken::Word) {
                        from = k;
                        if (from > 0 && (Is(from - 1, ".") || Is(from - 1, "->"))) {
                            --from;
                            continue;
                        }
                        break;
                    }
                    if (Is(k, ")") || Is(k, "]")) {
                        int depth = 0;
                        std::size_t j = k;
                        for (;; --j) {
                            if (Is(j, ")") || Is(j, "]")) ++depth;
                            if ((Is(j, "(") || Is(j, "[")) && --depth == 0) break;
                            if (j == 0) break;
                        }
                        from = j;
                        continue;
                    }
                    break;
                }
                call.Receiver = Span(from, i - 1);
            } else if (std::size_t typeStart = DeclaredType(i); !python_ && typeStart < i) {
                // A declaration: `T x(...)` makes a T.
                TCall made = CallAt(typeStart, i + 1, typeStart);
                // The record carries the type's name and keeps the variable apart. A function's
                // own declaration has the same shape, so `void Run(int n)` gives a construction
                // named "void" and not a call of Run.
                made.Name = tokens_[typeStart].Text;
                made.Construction = true;
                made.Variable = t.Text;
                calls.push_back(made);
                continue;
            }
            // `new T(...)` makes a T; `T(...)` does too, which Constructions tells by the name.
            const bool newed = before && before->Text == "new";
            call.Construction = newed;
            // Moves the offset to the word `new`, where the expression starts.
            if (newed) call.At = before->At;
            calls.push_back(call);
            continue;
        }
        // The remaining forms are C++ ones, and a name behind "." or "->" cannot be a declared
        // variable or a type here.
        if (python_ || member) continue;
        // `T x{...}`, `T x;`, `new T`, `new T{...}` and `T{...}`.
        const bool typeBefore = before && before->Kind == TToken::Word && !kNotATypeBefore.count(before->Text);
        const bool braced = Is(i + 1, "{");
        TCall made;
        // For `T x{1}` and `T x;` the name is taken from the word before, so the record is of T
        // with the variable x.
        if (typeBefore && (braced || (Is(i + 1, ";") && !Is(i - 2, "::")))) {
            made = CallAt(i - 1, i + 1, i - 1);
            made.Variable = t.Text;
        } else if (before && before->Text == "new") {
            made = CallAt(i, i + 1, i - 1);
            // Without braces the token after the type belongs to something else, a ";" for
            // example, so the text is cut to `new T`.
            if (!braced) made.Text = Span(i - 1, i + 1);
        } else if (braced && before && (Is(i - 1, "=") || Is(i - 1, "(") || Is(i - 1, ",") || Is(i - 1, "return"))) {
            made = CallAt(i, i + 1, i);
        } else {
            continue;
        }
        made.Construction = true;
        calls.push_back(made);
    }
    return calls;
}

std::vector<TCall> TVxSource::Constructions(const std::string& type) const
{
    std::vector<TCall> made;
    // Its own files declare and define it.
    if (fs::path(file_).stem() == type) return made;
    // Namespaces are cut off, so a construction of vxos::T is found under "T". A plain T(...) is
    // not marked as a construction but counts when it has no receiver; with one, it is a member
    // function that happens to have that name.
    for (TCall& call : Calls()) {
        const std::size_t colon = call.Name.rfind(':');
        const std::string base = colon == std::string::npos ? call.Name : call.Name.substr(colon + 1);
        if (base == type && (call.Construction || call.Receiver.empty())) made.push_back(std::move(call));
    }
    return made;
}

std::vector<std::pair<std::string, std::size_t>> TVxSource::Imports() const
{
    std::vector<std::pair<std::string, std::size_t>> imports;
    if (!python_) return imports;
    // Reads a dotted name and leaves `i` on the first token behind it.
    auto dotted = [&](std::size_t& i) {
        std::string name;
        while (i < tokens_.size() && tokens_[i].Kind == TToken::Word) {
            name += tokens_[i].Text;
            if (!Is(i + 1, ".")) {
                ++i;
                break;
            }
            name += '.';
            i += 2;
        }
        return name;
    };
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        if (Is(i, "import") && (i == 0 || !Is(i - 1, "."))) {
            // import a.b as c, d
            const std::size_t at = tokens_[i].At;
            std::size_t k = i + 1;
            // `import a.b as c, d` gives "a.b" and "d"; the name after "as" is skipped. Both get
            // the offset of the word `import`.
            for (bool more = true; more;) {
                imports.emplace_back(dotted(k), at);
                if (Is(k, "as")) k += 2;
                more = Is(k, ",");
                if (more) ++k;
            }
            // A "from ... import" names its module first.
            if (i >= 2) {
                std::size_t from = i;
                // Goes back over the words and dots a module name can have. For a plain import the
                // walk ends without meeting "from", and the names stay as they are.
                while (from > 0 && !Is(from, "from") && (tokens_[from - 1].Kind == TToken::Word || Is(from - 1, ".")))
                    --from;
                if (Is(from, "from")) {
                    std::size_t m = from + 1;
                    const std::string module = dotted(m);
                    // The names of this statement are the last ones added and share its offset, so
                    // the module is put before just these: `from os import system` becomes
                    // "os.system".
                    for (auto it = imports.end() - 1;; --it) {
                        if (it->second != at) break;
                        it->first = module + "." + it->first;
                        if (it == imports.begin()) break;
                    }
                }
            }
        }
    }
    return imports;
}

std::span<const TNotTheProduct> ToolsNotTheProduct()
{
    // Static, so the span returned stays valid after the call. Paths are relative to the root with
    // forward slashes, because ProductSources compares them whole.
    static const TNotTheProduct tools[] = {
        {"tools/communicator-stand-in", "a test stand-in"},
        {"tools/https-stand-in", "a test stand-in"},
        {"tools/service-stand-in", "a test stand-in"},
        {"tools/ui-script", "drives the program in tests and demos"},
        {"tools/form-demo", "a demo of the dialog base, for screenshots"},
        {"tools/make-close-fixture", "a fixture generator"},
        {"tools/make-edoc-fixture", "a fixture generator"},
        {"tools/make-postal-tables", "a fixture generator"},
        {"tools/make-qpv2-folder", "a fixture generator"},
        {"tools/close-sort-input", "writes the close's sort input as a fixture"},
        {"tools/make-sample-list", "makes the sample list of `make run`: a database the engine makes"},
        {"tools/time-list-backup", "a benchmark"},
        {"tools/config-keys", "a build step: generates the configuration key sources"},
        {"tools/make-form-package", "a build step: packs the form packages the program folder holds"},
    };
    return tools;
}

// Lists the product's sources below `root`, sorted. An entry in `extraPassedBy` may be a folder or
// a single file, and it must be the exact relative path. No error code is passed to the walk, so a
// root that cannot be read throws.
std::vector<std::string> ProductSources(const fs::path& root, const std::vector<std::string>& extraPassedBy)
{
    std::vector<std::string> passedBy = extraPassedBy;
    for (const TNotTheProduct& tool : ToolsNotTheProduct()) passedBy.push_back(tool.Path);
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), root).generic_string();
        const std::string name = it->path().filename().string();
        const bool passed = std::find(passedBy.begin(), passedBy.end(), relative) != passedBy.end();
        if (it->is_directory()) {
            // The names are tested at any depth, and "build" is a prefix, so "build-debug" is
            // passed by too. Once recursion is off, nothing below the folder is seen.
            if (passed || name == "tests" || name == "testdata" || name == "testsupport" || name == "bench" ||
                name.rfind("build", 0) == 0 || name[0] == '.')
                it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (passed || !it->is_regular_file() ||
            (extension != ".cpp" && extension != ".h" && extension != ".py" && extension != ".sql"))
            continue;
        files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A file that cannot be opened gives an empty source and no error. `file` stays relative, since it
// is the name that lands in the roads and is compared with the allowed entries; its extension also
// picks the language.
TVxSource ReadSource(const fs::path& root, const std::string& file)
{
    std::ifstream in(root / file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return TVxSource(file, text.str());
}

void CopyProductSources(const fs::path& from, const fs::path& to)
{
    for (const std::string& file : ProductSources(from)) {
        fs::create_directories((to / file).parent_path());
        fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing);
    }
}

std::vector<TAllowed> AllowedCalls(std::span<const TAllowedGroup> groups)
{
    std::vector<TAllowed> allowed;
    for (const TAllowedGroup& group : groups)
        for (const char* call : group.Calls) allowed.push_back({group.File, call, group.Reason});
    return allowed;
}

// Without a ":" rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned;
// "vxos::Spawn" gives "Spawn".
std::string BaseName(const std::string& name) { return name.substr(name.rfind(':') + 1); }

bool HasUnknownPiece(const std::string& value) { return value.find(kUnknownPiece) != std::string::npos; }

// Finds the mode of a Python open call, where `position` is the index the mode has as a plain
// argument. A named mode wins; with neither, the answer is "r", Python's default.
std::string PythonOpenMode(const TCall& call, std::size_t position)
{
    for (const std::string& argument : call.Arguments)
        if (argument.rfind("mode=", 0) == 0 || argument.rfind("mode =", 0) == 0) {
            const std::string value = argument.substr(argument.find('=') + 1);
            const std::size_t quote = value.find_first_of("'\"");
            // Cuts the text between the quotes: for 'rb' the quote is at 0 and the size is 4, so
            // two characters from 1 are taken. A mode given by a name has no quote and is unknown.
            return quote == std::string::npos ? kUnknownPiece : value.substr(quote + 1, value.size() - quote - 2);
        }
    // An argument with "=" is a named one, such as encoding="utf-8", and says nothing about the
    // mode.
    if (call.Arguments.size() > position && call.Arguments[position].find('=') == std::string::npos)
        return call.ArgumentValues[position];
    return "r";
}

// Matches each road to one unused allowed entry of the same file whose text it contains. Roads
// without such an entry become bypasses, and entries left over are stale, so the list has to fit
// the sources in both directions.
TRoadsVerdict JudgeRoads(const std::vector<TRoad>& roads, std::span<const TAllowed> allowed)
{
    TRoadsVerdict verdict;
    std::vector<bool> used(allowed.size(), false);
    for (const TRoad& road : roads) {
        std::size_t best = allowed.size(), bestLength = 0;
        bool listed = false;
        for (std::size_t e = 0; e < allowed.size(); ++e) {
            if (road.File != allowed[e].File || road.Text.find(allowed[e].Call) == std::string::npos) continue;
            listed = true;
            const std::size_t length = std::string(allowed[e].Call).size();
            // The longest fitting entry is taken. With "open(" and "open(path" listed, the road
            // open(path, x) uses the second and leaves "open(" for open(log); taking the short one
            // first would leave open(log) without an entry.
            if (!used[e] && (best == allowed.size() || length > bestLength)) {
                best = e;
                bestLength = length;
            }
        }
        if (best < allowed.size()) {
            used[best] = true;
            ++verdict.Allowed;
            continue;
        }
        // The line starts with "file:line: ", from which NamedPlaces reads the place back.
        verdict.Bypasses.push_back(road.File + ":" + std::to_string(road.Line) + ": " + road.What + ": " + road.Text +
                                   (listed ? " (a second call alike in the same file: an entry allows one)" : ""));
    }
    for (std::size_t e = 0; e < allowed.size(); ++e)
        if (!used[e])
            verdict.Stale.push_back(std::string(allowed[e].File) + ": " + allowed[e].Call + " (" + allowed[e].Reason +
                                    ")");
    return verdict;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Appends each bypass line to its file below `scratch` and returns the places as "file:line", in
// the form NamedPlaces gives, so that the two sets can be compared. It changes the files there, so
// it is meant for a copy.
std::set<std::string> AddBypassLines(const fs::path& scratch, std::span<const TBypassLine> bypasses)
{
    std::map<std::string, std::string> texts;
    std::set<std::string> places;
    for (const TBypassLine& bypass : bypasses) {
        // A file is read at its first bypass only; later ones add to the text held in memory. A
        // file that does not exist starts empty and is created at the end.
        const auto [it, first] = texts.try_emplace(bypass.File);
        std::string& text = it->second;
        if (first) {
            std::ifstream in(scratch / bypass.File, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
            // Without this break the first added line would be joined to the file's last one.
            if (!text.empty() && text.back() != '\n') text += '\n';
        }
        text += std::string(bypass.Line) + "\n";
        // After the append the number of line breaks is the number of the added line: in a file of
        // 10 lines the first is 11 and the next 12.
        places.insert(std::string(bypass.File) + ":" + std::to_string(std::count(text.begin(), text.end(), '\n')));
    }
    for (const auto& [file, text] : texts) {
        fs::create_directories((scratch / file).parent_path());
        std::ofstream(scratch / file, std::ios::binary) << text;
    }
    return places;
}

std::set<std::string> NamedPlaces(const TRoadsVerdict& verdict)
{
    std::set<std::string> places;
    // Cuts at the first ": ", which stands behind the line number, as the colon between file and
    // line has no space after it.
    for (const std::string& bypass : verdict.Bypasses) places.insert(bypass.substr(0, bypass.find(": ")));
    return places;
}

}  // namespace vxtest
