/*
 * Turns the select conditions stored in the report image into SQL with bound parameters.
 * BuildSelectionLines reads the user's and the definition's conditions through ClauseBuilder into
 * Selection.Lines and keeps their literals beside them. PrepareSelectSql then takes a text holding
 * those lines, fills in the table names, settles comparisons between constants, sets the SQL and
 * gives the parameters their values. Both work on the shared Selection, so it must not be reset
 * between the two calls. Many steps recognise a line by its exact text, such as " Or " or "Where
 * (", so spacing and case matter.
 */
#include "reports/gather/select/SelectionSql.h"

#include "base/Currency.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/values/DateAnswers.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportFields.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"

#include <cmath>
#include <cstdio>
#include <cstring>

TSelection Selection;
TVxLines LastPreparedText;

namespace {

using namespace ReportImageOffsets;

// The longest clause kept, in characters, and the most items read from the definition and from the
// user select. The item limits end the loops even when the stored list has no end mark.
constexpr std::size_t kLineLimit = 200;
constexpr int kDefinitionItemLimit = 149;
constexpr int kUserItemLimit = 8;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
bool ContainsNoCase(const std::string& text, const std::string& part) { return Contains(Upper(text), Upper(part)); }

std::string TwoDigits(int n)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// ---- questions ----

int AnswerTypeOf(int n) { return ReportImage[AnswerType(n)]; }

// Tells which answers count as text when compared. ClauseBuilder writes a plain number into the
// SQL just for unquoted operands, and ConstantMark settles a comparison only when both sides are
// quoted, so moving a type to the other group changes both.
bool QuestionQuoted(int n)
{
    switch (AnswerTypeOf(n)) {
    case atString: case atDate: case atPhone: case atYesNo: case atRadioButton: return true;
    default: return false;
    }
}

// The question number of a "Rmfq" name (0 when it is none).
int QuestionNumberOf(const std::string& name)
{
    // The prefix may be in any case and one or two digits must follow: "Rmfq7" and "RMFQ07" both
    // give 7. "RMFQ07W" gives 0, which keeps the pattern parameters made by WildcardAnswers apart
    // from the questions themselves.
    if (name.size() < 5 || Upper(name.substr(0, 4)) != "RMFQ")
        return 0;
    const std::string digits = name.substr(4);
    if (digits.empty() || digits.size() > 2 || !IsAllDigits(digits))
        return 0;
    const int n = std::stoi(digits);
    return n >= 1 && n <= kQuestions ? n : 0;
}

std::int32_t ReadInt32(const std::uint8_t* p)
{
    // Copied byte by byte because a value inside the image need not be aligned for a 32-bit read.
    std::int32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

std::string PackedDateText(std::int32_t packed)
{
    // The day takes the low 5 bits, the month the next 4 and the year the rest. For example
    // 1033285 gives day 5, month 2 and year 2018, written 02/05/2018.
    char text[16];
    std::snprintf(text, sizeof text, "%02u/%02u/%04u", static_cast<unsigned>((packed / 32) % 16),
                  static_cast<unsigned>(packed % 32), static_cast<unsigned>(packed / 512));
    return text;
}

// "### ### ####": the digits in groups from the right.
std::string PhoneGroups(long double value)
{
    std::string digits = std::to_string(std::llround(value));
    if (digits == "0")
        return "";
    std::string text;
    const std::size_t n = digits.size();
    text = n > 4 ? digits.substr(n - 4) : digits;
    if (n > 4) {
        // The middle group takes what is left of the last four digits, at most three. So
        // 5551234567 becomes "555 123 4567", 1234567 becomes "123 4567" and 12345 becomes "1
        // 2345".
        const std::size_t middle = std::min<std::size_t>(3, n - 4);
        text = digits.substr(n - 4 - middle, middle) + " " + text;
        if (n > 7)
            text = digits.substr(0, n - 7) + " " + text;
    }
    return text;
}

// ---- reading select items ----

struct TOperand {
    TSymbolCode Code = 0;
    std::string Name;       // as the symbol table names it (Rmfq1 -> Rmfq01)
    ReportSymbolInfo Info;
    bool Literal = false;
    std::string Value;      // a literal's text between its braces
};

// Reads one operand and moves the offset past it. A plain operand takes two bytes. A brace operand
// is followed by its own length-prefixed text, so "{Daily}" takes 2 + 1 + 7 = 10 bytes and gives
// the value "Daily". The offset must end exactly behind the operand, because the next code is read
// from there.
TOperand ReadOperand(std::size_t& offset)
{
    TOperand operand;
    operand.Code = ReadCode(ReportImage, offset);
    GetReportSymbolByCode(operand.Code, static_cast<std::uint16_t>(offset), operand.Info, true);
    operand.Name = operand.Info.Name;
    offset += 2;
    if (operand.Code == kCodeBrace) {
        operand.Name = ReadShortText(ReportImage, offset);
        offset += 1 + ReportImage[offset];
    }
    if (operand.Code == kCodeBrace || SymbolKind(operand.Code) == kKindVariable) {
        operand.Literal = true;
        // The value runs from the first opening to the last closing brace, so braces inside it
        // survive. Without a closing brace it runs to the end of the text, and without an opening
        // one the whole text is the value.
        const std::size_t open = operand.Name.find('{');
        const std::size_t close = operand.Name.rfind('}');
        operand.Value = open == std::string::npos ? operand.Name
                        : operand.Name.substr(open + 1, (close == std::string::npos || close < open ? operand.Name.size() : close) - open - 1);
    }
    // Two digits give each question one spelling, which WildcardAnswers relies on when it searches
    // the lines for ":Rmfq01". They also keep question 1 from matching the start of question 10.
    if (QuestionNumberOf(operand.Name) != 0)
        operand.Name = "Rmfq" + TwoDigits(QuestionNumberOf(operand.Name));
    return operand;
}

std::string CodeName(TSymbolCode code, std::size_t offset)
{
    ReportSymbolInfo info;
    GetReportSymbolByCode(code, static_cast<std::uint16_t>(offset), info, false);
    return info.Name;
}

// Accepts an optional sign, digits and one decimal point, with at least one digit: "-1.5" and ".5"
// pass, while "-", "1,000" and "1e3" do not. LiteralText writes just such texts straight into the
// SQL and binds the others as parameters.
bool IsNumberText(const std::string& text)
{
    const std::string t = TrimBlanks(text);
    if (t.empty())
        return false;
    std::size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    bool digit = false, point = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= '0' && t[i] <= '9')
            digit = true;
        else if (t[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    return digit;
}

std::string TrueFalseLetter(const std::string& value, bool yesNoWords)
{
    const std::string upper = Upper(value);
    if (upper == "FALSE" || (yesNoWords && upper == "NO"))
        return "F";
    if (upper == "TRUE" || (yesNoWords && upper == "YES"))
        return "T";
    return value;
}

// Builds the SQL clauses of one condition list, adding lines and literals to the shared Selection.
// The three flags describe the item being read and are reset at the start of the next one.
// userSelect_ tells the user's own conditions from those of the definition, which treat wildcards
// and yes/no words differently.
class ClauseBuilder {
public:
    explicit ClauseBuilder(bool userSelect) : userSelect_(userSelect) {}

    // One item from `offset`; false when the list ends after it.
    bool Item(std::size_t& offset)
    {
        quote_ = true;
        boolean_ = false;
        literalSeen_ = false;
        // An item is left operand, condition, right operand and continuation, read strictly in
        // this order because each read moves the offset. That makes at least four codes, or 8
        // bytes, the size AddUserSelect tests for.
        TOperand left = ReadOperand(offset);
        const std::string leftText = Field(left);
        const TSymbolCode conditionCode = ReadCode(ReportImage, offset);
        ReportSymbolInfo condition;
        GetReportSymbolByCode(conditionCode, static_cast<std::uint16_t>(offset), condition, true);
        offset += 2;
        std::string op = condition.Name;
        TOperand right = ReadOperand(offset);
        const std::string rightText = Field(right);
        const TSymbolCode continuationCode = ReadCode(ReportImage, offset);
        std::string continuation = continuationCode == 0 ? "" : CodeName(continuationCode, offset);
        offset += 2;

        const int question = QuestionNumberOf(left.Name) ? QuestionNumberOf(left.Name) : QuestionNumberOf(right.Name);
        const bool yesNoQuestion = question && (AnswerTypeOf(question) == atYesNo || AnswerTypeOf(question) == atRadioButton);
        std::string l = leftText, r = rightText;
        // Literals are written after both operands have been through Field, because the other side
        // decides whether they are quoted or boolean. The left one is bound first and so gets the
        // lower SEL number. LiteralText may also change op, so the comparison must be put together
        // after these calls.
        if (left.Literal)
            l = LiteralText(left, yesNoQuestion, op, false);
        if (right.Literal)
            r = LiteralText(right, yesNoQuestion, op, true);

        std::string comparison = l + " " + op + " " + r;
        // For a column C compared with {} the clause becomes ("TBL_ADDRESS"."C" = :SEL1 Or
        // "TBL_ADDRESS"."C" IS NULL). This Or stays inside the parentheses and is not taken for a
        // connector, since the split below looks for ") Or".
        const std::string blankColumn = ColumnComparedToBlank(left, leftText, op, right, rightText);
        if (!blankColumn.empty())
            comparison += " Or " + blankColumn + " IS NULL";
        std::string clause = "(" + comparison + ") " + continuation;
        std::string orLine;
        // An Or connector gets a line of its own: "(a = b) Or" is stored as "(a = b) " followed by
        // " Or ". GroupOrs compares whole lines, so it would miss an Or left at the end of a
        // clause.
        const std::size_t orAt = clause.find(") Or");
        if (orAt != std::string::npos) {
            clause = clause.substr(0, orAt + 2);
            orLine = " Or ";
        }
        bool ends = false;
        // An END continuation is a stop mark and not SQL, so it is cut off and ends the list. A
        // continuation code of 0 ends the list as well.
        if (clause.size() >= 3 && Upper(clause.substr(clause.size() - 3)) == "END") {
            clause.erase(clause.size() - 3);
            ends = true;
        }
        if (clause.size() > kLineLimit)
            clause.resize(kLineLimit);
        Selection.Lines.push_back(clause);
        if (!orLine.empty())
            Selection.Lines.push_back(orLine);
        return !ends && continuationCode != 0;
    }

private:
    // The column of an item "column = {}": the older product's records held
    // blanks where the list's columns hold nulls, so such an item takes the
    // nulls too. Empty for any other item.
    std::string ColumnComparedToBlank(const TOperand& left, const std::string& leftText, const std::string& op,
                                      const TOperand& right, const std::string& rightText) const
    {
        const bool leftBlank = left.Literal && TrimBlanks(left.Value).empty();
        const bool rightBlank = right.Literal && TrimBlanks(right.Value).empty();
        const std::string& column = leftBlank ? rightText : leftText;
        // Applies to "=" between a quoted column and exactly one blank literal. Column texts start
        // with a double quote and parameters with a colon, so a question or a setting compared
        // with a blank gets no null test.
        if (op != "=" || !quote_ || leftBlank == rightBlank || column.empty() || column[0] != '"')
            return "";
        return column;
    }

    // Field1 or Field2 as SQL text, and the clause flags it sets.
    std::string Field(const TOperand& operand)
    {
        if (operand.Info.FieldEntry.Type == rftBoolean)
            boolean_ = true;
        if (operand.Literal) {
            literalSeen_ = true;
            return "";  // written once the clause's flags are known
        }
        if (operand.Code == 0)
            return Bind("", true);
        // After a literal the clause keeps the quoting it has.
        if (!literalSeen_)
            quote_ = operand.Info.Symbol.Quoted;
        const int kind = SymbolKind(operand.Code);
        const std::string& name = operand.Name;
        if (const int n = QuestionNumberOf(name)) {
            if (!literalSeen_)
                quote_ = QuestionQuoted(n);
            // Marks the question so that WildcardAnswers looks at its answer. The question's
            // answer type, not the symbol's own entry, decides the quoting, unless a literal came
            // first.
            Selection.QuestionParameterUsed[n] = true;
            return ":" + name;
        }
        if (kind == kKindSmallNumber)
            return std::to_string(SymbolNumber(operand.Code));
        // These three names stand for a choice of table and not for a column. PrepareSelectSql
        // later finds the number on the same line and binds it to this parameter.
        if (name == "Axf4" || name == "Csf4" || name == "Cf16") {
            (name == "Axf4" ? Selection.AuxTableSelected
                            : name == "Csf4" ? Selection.CarrierStatsTableSelected : Selection.CarrierTableSelected) = true;
            return ":" + Upper(name);
        }
        // The symbol number goes into the parameter name, for example ":LCFG_12" for number 12 of
        // kind 16. ParameterValue takes the name apart again to fetch the setting, so both places
        // must agree on the two prefixes.
        if (kind == 16 || kind == 3)
            return std::string(kind == 16 ? ":LCFG_" : ":GIFL_") + std::to_string(SymbolNumber(operand.Code));
        // The prefix comes with a dot that has to go before both parts are quoted: "TBL_ADDRESS."
        // and C give "TBL_ADDRESS"."C". Placeholders such as TBL1 are quoted the same way and
        // replaced in PrepareSelectSql.
        std::string prefix = FieldTablePrefix(operand.Info);
        if (Contains(prefix, "TBL") && !prefix.empty() && prefix.back() == '.')
            prefix.pop_back();
        return prefix.empty() ? "\"" + name + "\"" : "\"" + prefix + "\".\"" + name + "\"";
    }

    // A literal: the value, made a bound parameter (or, unquoted and a plain
    // number, written as that number).
    std::string LiteralText(const TOperand& operand, bool yesNoQuestion, std::string& op, bool afterOperator)
    {
        std::string value = operand.Value;
        // For a yes/no question the words YES and NO are turned into letters in a definition's
        // literals but kept in the user's. A boolean operand, handled next, takes both pairs of
        // words in either case. The letters match the "T" and "F" that QuestionValue gives for
        // such answers.
        if (yesNoQuestion)
            value = TrueFalseLetter(value, !userSelect_);
        if (boolean_)
            value = TrueFalseLetter(value, true);
        // In the user's conditions a star on the right-hand side turns the comparison into a
        // pattern: = {Sm*} becomes Like with the bound value Sm%. The operator is changed through
        // the reference, so the caller sees it. Other operators keep the star as an ordinary
        // character.
        if (userSelect_ && afterOperator && Contains(value, "*") && (op == "=" || op == "<>")) {
            op = op == "=" ? "Like" : "Not Like";
            for (char& c : value)
                if (c == '*')
                    c = '%';
        }
        if (!quote_ && IsNumberText(value))
            return " " + TrimBlanks(value) + " ";
        return Bind(value, quote_);
    }

    static std::string Bind(const std::string& value, bool quoted)
    {
        // The number follows the size of the map, so names run SEL1, SEL2 and so on. They stay
        // unique as long as no literal is taken out while the clauses are being built.
        const std::string name = "SEL" + std::to_string(Selection.Literals.size() + 1);
        Selection.Literals[name] = {TVxFBValue::FromString(value), value, quoted};
        return ":" + name;
    }

    bool userSelect_;
    bool quote_ = true;
    bool boolean_ = false;
    bool literalSeen_ = false;
};

void AddUserSelect()
{
    std::size_t offset = UserSelect;
    ClauseBuilder builder(true);
    for (int item = 0; item < kUserItemLimit; ++item) {
        // Stops at an empty code or when fewer than 8 bytes, the smallest item, are left in the
        // user select area.
        if (ReadCode(ReportImage, offset) == 0 || offset + 8 > UserSelect + UserSelectSize)
            return;
        if (!builder.Item(offset))
            return;
    }
}

void AddDefinitionSelect()
{
    std::size_t offset = TokenStream;
    ClauseBuilder builder(false);
    for (int item = 0; item < kDefinitionItemLimit; ++item) {
        // The definition's conditions end where the first section symbol begins in the token
        // stream, so an item must not be read past it.
        if (SymbolKind(ReadCode(ReportImage, offset)) == kKindSection)
            return;
        if (!builder.Item(offset))
            return;
    }
}

// ---- the Or groups and the empty blocks ----

std::string Trimmed(const std::string& line) { return TrimBlanks(line); }

// Closes the group just opened by GroupOrs. A further " Or " is only marked as ") Or ", which the
// caller's loop meets next and turns into another group; otherwise the block's closing line
// becomes "))".
void CloseOrGroupFrom(TVxLines& lines, std::size_t from)
{
    for (std::size_t j = from; j < lines.size(); ++j) {
        if (lines[j] == " Or ") {
            lines[j] = ") Or ";
            return;
        }
        if (Trimmed(lines[j]) == ")") {
            lines[j] = "))";
            return;
        }
    }
}

// Puts parentheses around the conditions on both sides of an Or. The lines "( ", "a And", "b ", "
// Or ", "c ", ") " become "((", "a And", "b ", ") Or (", "c ", "))". The search backwards takes
// the nearest lone "(", which is the start of the same block, so the user's and the definition's
// conditions are grouped apart.
void GroupOrs(TVxLines& lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == " Or ") {
            for (std::size_t k = i; k-- > 0;)
                if (Trimmed(lines[k]) == "(") {
                    lines[k] = "((";
                    break;
                }
            lines[i] = ") Or (";
            CloseOrGroupFrom(lines, i + 1);
        } else if (lines[i] == ") Or ") {
            lines[i] = ") Or (";
            CloseOrGroupFrom(lines, i + 1);
        }
    }
}

void DropEmptyHeadBlocks(TVxLines& lines)
{
    // Positions past the end read as "#", which equals none of the expected texts, so short lists
    // need no test of their own. When both blocks are empty, the first erase takes the user's
    // block with its AND and the second takes the definition's, leaving no lines.
    const auto trimmedAt = [&](std::size_t i) { return i < lines.size() ? Trimmed(lines[i]) : std::string("#"); };
    if (trimmedAt(0) == "(" && trimmedAt(1) == ")" && trimmedAt(2) == "AND")
        lines.erase(lines.begin(), lines.begin() + 3);
    if (trimmedAt(0) == "(" && trimmedAt(1) == ")")
        lines.erase(lines.begin(), lines.begin() + 2);
}

void DropEmptyTailBlock(TVxLines& lines)
{
    // Handles a definition without conditions behind a filled user block: the empty pair goes, and
    // then the AND that joined it, which would otherwise have nothing on its right.
    if (lines.size() > 3 && Trimmed(lines[lines.size() - 2]) == "(" && Trimmed(lines.back()) == ")") {
        lines.resize(lines.size() - 2);
        if (!lines.empty() && Trimmed(lines.back()) == "AND")
            lines.pop_back();
    }
}

// ---- wildcard answers and user-defined fields ----

void WildcardAnswers(TVxLines& lines)
{
    for (int n = 1; n <= kQuestions; ++n) {
        if (!Selection.QuestionParameterUsed[n] || AnswerTypeOf(n) != atString)
            continue;
        std::string pattern = DefaultAnswerText(n);
        if (!Contains(pattern, "*"))
            continue;
        // The first two stars become "%"; a third one stays a star and is matched as such.
        for (int k = 0; k < 2; ++k)
            if (const std::size_t star = pattern.find('*'); star != std::string::npos)
                pattern[star] = '%';
        const std::string name = ":Rmfq" + TwoDigits(n);
        const std::string patternName = "RMFQ" + TwoDigits(n) + "W";
        Selection.Patterns[patternName] = {TVxFBValue::FromString(pattern), pattern, true};
        for (std::string& line : lines) {
            const std::size_t at = line.find(name);
            const std::size_t quote = line.find('"');
            if (at == std::string::npos || quote == std::string::npos)
                continue;
            // With the column first, the operator before the parameter is replaced:
            // ("TBL_ADDRESS"."C" = :Rmfq01) And becomes ("TBL_ADDRESS"."C" Like :RMFQ01W) And. The
            // pattern has a parameter name of its own, so lines that are not rewritten still use
            // the plain answer.
            if (quote < at) {
                const bool notEqual = Contains(line, "<>");
                const std::size_t op = notEqual ? line.find("<>") : line.find('=');
                if (op == std::string::npos || op > at)
                    continue;
                line = line.substr(0, op) + (notEqual ? "not Like " : "Like ") + ":" + patternName +
                       line.substr(at + name.size());
            } else {
                // With the parameter first, the column is moved to the left of Like, because the
                // pattern must stand on the right. A line without a column was passed over above.
                const std::size_t paren = line.find(')', quote);
                if (paren == std::string::npos)
                    continue;
                line = "(" + line.substr(quote, paren - quote) + " Like :" + patternName + line.substr(paren);
            }
        }
    }
}

// The parameter names (upper case, without ":") in a line, in order.
std::vector<std::string> ParamsIn(const std::string& line)
{
    // Names are returned in upper case because the keys of Selection.Literals and
    // Selection.Patterns are. Letters, digits and underscores belong to a name, so (:Sel1 =
    // :Rmfq02) gives SEL1 and RMFQ02.
    std::vector<std::string> names;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != ':')
            continue;
        std::size_t j = i + 1;
        while (j < line.size() && (std::isalnum(static_cast<unsigned char>(line[j])) || line[j] == '_'))
            ++j;
        if (j > i + 1)
            names.push_back(Upper(line.substr(i + 1, j - i - 1)));
        // The loop's own increment then lands on the first character after the name, so nothing
        // between two parameters is skipped.
        i = j - 1;
    }
    return names;
}

int UserFieldType(int udf)
{
    TPdmList& list = GatherList();
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select UDF_TYPE_ID from TBL_UDF where UDF_ID = :UDF_ID");
    q.ParamByName("UDF_ID").SetAsInteger(udf);
    q.ExecQuery();
    // Tells a missing row (-1) from a row without a type (0). The caller drops the line for the
    // first and keeps it unchanged for the second.
    const int type = q.Eof() ? -1 : (q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger());
    q.Close();
    return type;
}

void UserDefinedFieldsAndEog(TVxLines& lines)
{
    for (std::size_t i = 0; i < lines.size();) {
        std::string& line = lines[i];
        // The digit is looked for 13 characters on, behind the 12 letters of the name and an
        // underscore, so one digit is read.
        const std::size_t k = Upper(line).find("USER_DEFINED");
        if (k != std::string::npos) {
            const int type = k + 13 < line.size() && std::isdigit(static_cast<unsigned char>(line[k + 13]))
                                 ? UserFieldType(line[k + 13] - '0') : -1;
            // A field without a known type is dropped with its whole line, as is one with too
            // little text before it for the table name. The index stays put after the erase,
            // because the next line has moved into this place. PrepareSelectSql later cuts a
            // connector this may leave before a closing line.
            if (type < 0 || k < 15) {
                lines.erase(lines.begin() + static_cast<long>(i));
                continue;
            }
            // Takes exactly "TBL_ADDRESS"."USER_DEFINED_1" with its quotes: 15 characters up to
            // the column's opening quote and 15 for the name, the digit and the closing quote. The
            // widths hold for this table name and a single digit, so another table or a two-digit
            // field would need other numbers.
            const std::string reference = line.substr(k - 15, 30);
            const std::string head = line.substr(0, k - 15), tail = line.substr(k + 15);
            switch (type) {
            case 1: line = head + "Cast(" + reference + " as Varchar (12) )" + tail; break;
            case 2: line = head + "Cast(" + reference + "as Date)" + tail; break;
            case 3: line = head + "Cast(" + reference + "as Currency)" + tail; break;
            case 5: line = head + "Cast(" + reference + "as Integer)" + tail; break;
            case 6:
                // Fields of this type are compared with Y and N, so the bound literals are changed
                // and the line stays as it is. YES and TRUE become Y, NO and FALSE become N, and
                // another text is kept.
                for (const std::string& name : ParamsIn(line))
                    if (auto it = Selection.Literals.find(name); it != Selection.Literals.end()) {
                        const std::string upper = Upper(it->second.Text);
                        const std::string letter = upper == "TRUE" || upper == "YES" ? "Y"
                                                   : upper == "FALSE" || upper == "NO" ? "N" : it->second.Text;
                        it->second = {TVxFBValue::FromString(letter), letter, true};
                    }
                break;
            default: break;
            }
        } else if (ContainsNoCase(line, "EOG")) {
            // Lines holding EOG, in any case, are marks and not conditions, so they leave the
            // text.
            lines.erase(lines.begin() + static_cast<long>(i));
            continue;
        }
        ++i;
    }
}

// ---- preparing a query ----

std::string KeyColumnOf(const std::string& table)
{
    // These three tables are all keyed by the address, so their select text must have TBL_ADDRESS
    // in its From part. An unlisted table gives an empty name, and PrepareSelectSql then leaves
    // RECORD_ID and Rmf61 alone.
    if (table == "TBL_ADDRESS" || table == "TBL_PAYMENT" || table == "TBL_MEMO")
        return "\"TBL_ADDRESS\".\"ADDRESS_ID\"";
    if (table == "TBL_RACK") return "\"TBL_RACK\".\"RACK_ID\"";
    if (table == "TBL_AGENT") return "\"TBL_AGENT\".\"AGENT_ID\"";
    if (table == "TBL_CONTRACTOR") return "\"TBL_CONTRACTOR\".\"CONTRACTOR_ID\"";
    if (table == "TBL_DELIVERY_ROUTE") return "\"TBL_DELIVERY_ROUTE\".\"DELIVERY_ROUTE_ID\"";
    return "";
}

void ReplaceFirst(std::string& text, const std::string& what, const std::string& with)
{
    if (const std::size_t at = text.find(what); at != std::string::npos)
        text.replace(at, what.size(), with);
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text cannot loop for ever.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// The Like pattern of a 5-digit ZIP line: a question's answer, or a literal.
std::string ZipPattern(const std::string& line)
{
    // The first parameter that is a question or a literal decides. An answer 12345 gives 12345%,
    // so longer ZIP codes that start with it match too. A literal 123* gives 123% without a second
    // percent sign.
    for (const std::string& name : ParamsIn(line)) {
        if (const int n = QuestionNumberOf(name))
            return QuestionValue(n).Text + "%";
        if (auto it = Selection.Literals.find(name); it != Selection.Literals.end()) {
            std::string pattern = it->second.Text;
            if (!Contains(pattern, "*"))
                return pattern + "%";
            for (int k = 0; k < 2; ++k)
                if (const std::size_t star = pattern.find('*'); star != std::string::npos)
                    pattern[star] = '%';
            return pattern;
        }
    }
    return "%";
}

// The value of a parameter of the selection; false when it names none.
bool ParameterValue(const std::string& name, TSelectValue& value)
{
    // Looks in the literals, then the patterns, then the questions, then the settings. Reading a
    // question can throw when its date answer is no date. A false return leaves the value alone,
    // so the caller has to test it.
    if (auto it = Selection.Literals.find(name); it != Selection.Literals.end())
        return value = it->second, true;
    if (auto it = Selection.Patterns.find(name); it != Selection.Patterns.end())
        return value = it->second, true;
    if (const int n = QuestionNumberOf(name))
        return value = QuestionValue(n), true;
    for (const auto& [prefix, kind] : {std::pair<std::string, int> {"LCFG_", 16}, {"GIFL_", 3}}) {
        if (name.rfind(prefix, 0) == 0 && IsAllDigits(name.substr(prefix.size()))) {
            ReportSymbolInfo info;
            GetReportSymbolByCode(SymbolCode(kind, std::stoi(name.substr(prefix.size()))), 0, info, true);
            return value = SettingValue(kind, info.Column), true;
        }
    }
    return false;
}

// A comparison of two bound constants: "(:A op :B) ..." without any column.
const char* ConstantMark(const std::string& line)
{
    // A double quote means that a column is on the line, and such a comparison is left to the
    // database. Otherwise the first two parameters are compared by their texts: with both sides
    // "T", (:RMFQ03 = :SEL2) gets the OUT mark, and with "T" and "F" the DELETE mark. An operator
    // that CompareConstants does not decide gives no mark.
    if (Contains(line, "\""))
        return nullptr;
    const std::vector<std::string> names = ParamsIn(line);
    if (names.size() < 2)
        return nullptr;
    TSelectValue left, right;
    if (!ParameterValue(names[0], left) || !ParameterValue(names[1], right) || !left.Quoted || !right.Quoted)
        return nullptr;
    // The operator is the text between the end of the first name and the next colon. The
    // upper-cased name has the same length as the one in the line, so its size can be used to step
    // over it.
    const std::size_t from = line.find(':') + 1 + names[0].size();
    const std::size_t to = line.find(':', from);
    const std::string op = TrimBlanks(line.substr(from, to - from));
    const int decided = CompareConstants(left.Text, op, right.Text);
    return decided < 0 ? nullptr : decided ? "  @@@@OUT@@@@" : "  @@@@DELETE@@@@";
}

bool IsGroupEnd(const std::string& line)
{
    return Contains(line, ") Or (") || Contains(line, "))") || (!line.empty() && line[0] == ')');
}

void CutBeforeAnd(std::string& line)
{
    // Cuts from the first "And" in exactly this case, so "(a = b) And" becomes "(a = b) ". The
    // "AND" line between the two blocks is spelled in capitals and is not affected.
    if (const std::size_t at = line.find("And"); at != std::string::npos)
        line.resize(at);
}

bool IsStructural(const std::string& line)
{
    const std::string t = Trimmed(line);
    return t.empty() || t == "(" || t == "((" || t == ")" || t == "))" || t == "AND" || t == ") Or (";
}

// Decides the constant comparisons of the WHERE block and removes what they
// make true (the line) or false (its Or group). Answers false when nothing
// of the block can be true any more.
bool DecideConstants(TVxLines& text)
{
    // The block runs from the last line holding "Where (" to the last line that starts with ")" or
    // holds "))". A text without such a pair is returned unchanged and counts as able to select
    // rows.
    std::size_t start = std::string::npos, end = std::string::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Contains(text[i], "Where ("))
            start = i;
        if (Contains(text[i], "))") || (!text[i].empty() && text[i][0] == ')'))
            end = i;
    }
    if (start == std::string::npos || end == std::string::npos || end < start)
        return true;
    // The closing line follows at once, so there is no condition in between. Both lines go,
    // because empty parentheses are not valid SQL.
    if (end == start + 1) {
        text.erase(text.begin() + static_cast<long>(start), text.begin() + static_cast<long>(end) + 1);
        return true;
    }
    std::vector<const char*> marks(text.size(), nullptr);
    for (std::size_t i = start + 1; i < end; ++i)
        marks[i] = ConstantMark(text[i]);
    if (DebugReports) {
        TVxLines marked = text;
        for (std::size_t i = 0; i < marked.size(); ++i)
            if (marks[i]) marked[i] += marks[i];
        WriteGatherDebugFile("selectsqlb.txt", marked);
    }
    bool anyDecided = false, anyFalse = false;
    for (const char* mark : marks)
        anyDecided |= mark != nullptr, anyFalse |= mark && std::strcmp(mark, "  @@@@DELETE@@@@") == 0;
    if (!anyDecided)
        return true;
    std::vector<bool> gone(text.size(), false);
    for (std::size_t i = start + 1; i < end; ++i) {
        if (!marks[i] || gone[i])
            continue;
        if (std::strcmp(marks[i], "  @@@@OUT@@@@") == 0) {
            gone[i] = true;
            continue;
        }
        std::size_t first = i;
        while (first > start + 1 && !Contains(text[first - 1], ") Or (") && !gone[first - 1] &&
               !(first - 1 == start))
            --first;
        std::size_t last = i;
        while (last + 1 < end && !IsGroupEnd(text[last + 1]))
            ++last;
        for (std::size_t j = first; j <= last; ++j)
            gone[j] = true;
        // One separator leaves together with the removed lines: the one behind them, or else the
        // one before. From A, Or, false, Or, C this leaves A, Or, C, with a single Or between the
        // remaining groups.
        if (last + 1 < end && Contains(text[last + 1], ") Or ("))
            gone[last + 1] = true;
        else if (first - 1 > start && Contains(text[first - 1], ") Or ("))
            gone[first - 1] = true;
    }
    TVxLines kept;
    // Follows the Where line and the closing line to their new places as lines drop out. Lines are
    // marked as gone strictly between these two, so both are found again in the kept text.
    std::size_t newStart = 0, newEnd = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (gone[i])
            continue;
        if (i == start) newStart = kept.size();
        if (i == end) newEnd = kept.size();
        kept.push_back(text[i]);
    }
    // Tidying: no connector before a closing line, no Or group left empty.
    for (std::size_t i = newStart + 1; i < newEnd; ++i)
        if (IsGroupEnd(kept[i + 1]))
            CutBeforeAnd(kept[i]);
    bool content = false;
    for (std::size_t i = newStart + 1; i < newEnd; ++i)
        content |= !IsStructural(kept[i]);
    if (!content) {
        if (anyFalse) {
            // Nothing can be true: a block that selects no row.
            kept.erase(kept.begin() + static_cast<long>(newStart) + 1, kept.begin() + static_cast<long>(newEnd) + 1);
            kept[newStart] = "Where (1 = 0) ";
            text = kept;
            return false;
        }
        // Every condition was true: nothing to choose by.
        kept.erase(kept.begin() + static_cast<long>(newStart), kept.begin() + static_cast<long>(newEnd) + 1);
        text = kept;
        return true;
    }
    // Removes an Or separator that has ended up directly behind the Where line or before the
    // closing line, where it would have a side missing. Going backwards keeps the lower indexes
    // valid, and newEnd moves down with each erase so that it stays on the closing line.
    for (std::size_t i = newEnd; i-- > newStart + 1;) {
        const bool orBeforeEnd = i + 1 == newEnd && Contains(kept[i], ") Or (");
        const bool orAfterStart = i == newStart + 1 && Contains(kept[i], ") Or (");
        if (orBeforeEnd || orAfterStart) {
            kept.erase(kept.begin() + static_cast<long>(i));
            --newEnd;
        }
    }
    text = kept;
    return true;
}

void NullTests(TVxLines& text)
{
    // A comparison with a null value is not true in SQL, so a literal spelled NULL must become a
    // null test. With SEL1 holding "Null", ("TBL_ADDRESS"."C" = :SEL1) turns into
    // ("TBL_ADDRESS"."C" IS NULL), and the parameter is gone from that condition.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        for (const std::string& name : ParamsIn(text[i])) {
            auto it = Selection.Literals.find(name);
            if (it == Selection.Literals.end() || Upper(TrimBlanks(it->second.Text)) != "NULL")
                continue;
            ReplaceFirst(text[i], "<> :" + name, "IS NOT NULL");
            ReplaceFirst(text[i], "= :" + name, "IS NULL");
        }
    }
}

}  // namespace

// Gives the table part of a field's SQL name, with a trailing dot. Kinds 4, 9 and 10 start from
// the placeholders TBL1, TBL2 and TBL3, which stay when the name holds none of the listed parts;
// PrepareSelectSql puts in the real table. The tests follow one another, so the last one that
// matches wins.
std::string FieldTablePrefix(const ReportSymbolInfo& symbol)
{
    const std::string name = symbol.Symbol.Name ? symbol.Symbol.Name : "";
    std::string prefix;
    switch (symbol.Symbol.Kind) {
    case 3: return ":gifl.";
    case 16: return ":lcfg.";
    case 7: return "TBL_ADDRESS.";
    case 4:
        prefix = "TBL1.";
        if (Contains(name, "Axfp")) prefix = "TBL_PAYMENT.";
        if (Contains(name, "Axfm")) prefix = "TBL_MEMO.";
        if (Contains(name, "Axfb") || Contains(name, "Axfa")) prefix = "TBL_ADDRESS.";
        return prefix;
    case 9:
        prefix = "TBL2.";
        if (Contains(name, "Cfa")) prefix = "TBL_AGENT.";
        if (Contains(name, "Cfr")) prefix = "TBL_RACK.";
        if (Contains(name, "Cfd")) prefix = "TBL_DELIVERY_ROUTE.";
        if (Contains(name, "Cfc")) prefix = "TBL_CONTRACTOR.";
        return prefix;
    case 10:
        prefix = "TBL3.";
        if (Contains(name, "Csaf")) prefix = "TBL_AGENT_STATS.";
        if (Contains(name, "Csrf")) prefix = "TBL_RACK_STATS.";
        if (Contains(name, "Csdf")) prefix = "TBL_DELIVERY_ROUTE_STATS.";
        if (Contains(name, "Cscf")) prefix = "TBL_CONTRACTOR_STATS.";
        return prefix;
    default: return "";
    }
}

bool BuildSelectionLines()
{
    // Starts from an empty selection, so literals and question marks from an earlier call cannot
    // mix with the new ones.
    Selection = TSelection {};
    TVxLines& lines = Selection.Lines;
    lines.push_back("( ");
    AddUserSelect();
    lines.push_back(") ");
    lines.push_back("AND");
    lines.push_back("( ");
    AddDefinitionSelect();
    lines.push_back(") ");
    WriteGatherDebugFile("wherea.txt", lines);
    GroupOrs(lines);
    WriteGatherDebugFile("wherea1.txt", lines);
    DropEmptyHeadBlocks(lines);
    WriteGatherDebugFile("wherea2.txt", lines);
    DropEmptyTailBlock(lines);
    WriteGatherDebugFile("wherea4.txt", lines);
    // The other markers were taken as the clauses were added.
    for (const std::string& line : lines)
        if (Contains(line, "Af53"))
            Selection.ZipFiveSelected = true;
    WriteGatherDebugFile("wherea5.txt", lines);
    // "Where " is added after the steps that look for a line holding just "(", since they would no
    // longer recognise the first line. With one definition condition and no user condition, the
    // lines are now "Where ( ", the condition and ") ".
    if (!lines.empty())
        lines.front() = "Where " + lines.front();
    WriteGatherDebugFile("wherea6.txt", lines);
    WildcardAnswers(lines);
    WriteGatherDebugFile("whereb.txt", lines);
    if (!lines.empty())
        UserDefinedFieldsAndEog(lines);
    // False means that there is no condition at all, and then no Where line either.
    return !lines.empty();
}

// Makes a select text ready to run and returns false when the constants alone show that no row can
// match. The SQL is set in that case too, so the caller has to look at the result. The text is a
// copy, so one selection can be prepared for several tables in turn.
bool PrepareSelectSql(TVxFBQuery& query, TVxLines text, const std::string& table, const std::string& condition)
{
    const std::string key = KeyColumnOf(table);
    std::map<std::string, int> tableSelect;
    int zips = 0;
    for (std::string& line : text) {
        if (!key.empty()) {
            if (Contains(line, "\"RECORD_ID\""))
                ReplaceFirst(line, "\"RECORD_ID\"", key);
            else
                ReplaceFirst(line, "\"Rmf61\"", key);
        }
        // TBL1 and TBL2 become the table itself and TBL3 its statistics table, so for TBL_AGENT a
        // TBL3 column is read from TBL_AGENT_STATS.
        ReplaceAll(line, "TBL1", table);
        ReplaceAll(line, "TBL2", table);
        ReplaceAll(line, "TBL3", table + "_STATS");
        // The whole line is written anew against the ZIP column: a condition on Af53 ending in And
        // becomes ("ZIP" Like :ZIP1) And. The numbering starts at 1 in each call, so preparing
        // another table overwrites the earlier patterns and does not add to them.
        if (Selection.ZipFiveSelected && Contains(line, "Af53")) {
            const std::string name = "ZIP" + std::to_string(++zips);
            const std::string pattern = ZipPattern(line);
            Selection.Literals[name] = {TVxFBValue::FromString(pattern), pattern, true};
            line = std::string("(\"ZIP\" Like :") + name + (Contains(line, "And") ? ") And" : ")");
        }
        // Finds the table number written beside one of these parameters. For (:AXF4 = 2) the
        // parameter is later bound to 2, so the condition compares 2 with 2 and holds. If several
        // of the four numbers occur on the line, the highest one stays.
        for (const char* code : {"AXF4", "CSF4", "CF16"}) {
            if (!Contains(Upper(line), std::string(":") + code))
                continue;
            for (const char* digit : {" 1", " 2", " 3", " 4"})
                if (Contains(line, digit))
                    tableSelect[code] = digit[1] - '0';
        }
    }
    WriteGatherDebugFile("selectsqla.txt", text);
    // No connector may stand before a closing line (a dropped condition
    // can leave one).
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (IsGroupEnd(text[i + 1]) && !Contains(text[i], "Where ("))
            CutBeforeAnd(text[i]);
    bool selects = true;
    try {
        selects = DecideConstants(text);
        NullTests(text);
    } catch (...) {
        // Writes the text as far as it got before passing the exception on, so the debug file
        // shows the state in which it failed.
        WriteGatherDebugFile("selectsqlc.txt", text);
        throw;
    }
    WriteGatherDebugFile("selectsqlc.txt", text);
    // Joins the caller's condition to the selection. An existing block is wrapped, so that its Ors
    // cannot reach past the new condition: "Where ( " becomes "Where (condition) and (( ", and its
    // closing line gets one more ")". Without a block a Where line of its own goes in before the
    // last line, or at the end of a text of one or two lines.
    if (!condition.empty()) {
        std::size_t where = std::string::npos, end = std::string::npos;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (Contains(text[i], "Where ("))
                where = i;
            if (Contains(text[i], "))") || (!text[i].empty() && text[i][0] == ')'))
                end = i;
        }
        if (where != std::string::npos && end != std::string::npos && end > where) {
            ReplaceFirst(text[where], "Where ", "Where (" + condition + ") and (");
            text[end] += ")";
        } else
            text.insert(text.end() - (text.size() > 2 ? 1 : 0), "Where (" + condition + ") ");
    }
    // Kept outside Selection, so the text can still be read after the run has emptied the
    // selection.
    LastPreparedText = text;
    std::string sql;
    for (const std::string& line : text)
        sql += line + "\n";
    query.Close();
    query.SetSQL(sql);
    // Parameters that neither the table numbers nor the selection know are left unbound here. They
    // belong to the caller's own text or condition and must be bound after this call.
    for (int i = 0; i < query.ParamCount(); ++i) {
        TVxFBParam& param = query.Params(i);
        TSelectValue value;
        if (auto it = tableSelect.find(param.Name()); it != tableSelect.end())
            param.SetAsInteger(it->second);
        else if (ParameterValue(param.Name(), value))
            param.SetValue(value.Value);
    }
    return selects;
}

// Gives question n, counted from 1, in two forms: Value is bound to the query and Text is what
// ConstantMark compares. A type without a case of its own gives a null value and an empty text.
TSelectValue QuestionValue(int n)
{
    const std::uint8_t* slot = ReportImage.data() + AnswerSlot(n);
    TSelectValue value;
    value.Quoted = QuestionQuoted(n);
    switch (AnswerTypeOf(n)) {
    case atString:
        value.Text = ReadShortText(ReportImage, AnswerSlot(n));
        value.Value = TVxFBValue::FromString(value.Text);
        break;
    case atDate:
        // A stored copy's answer that is no date must not select every row.
        if (!IsPackedDateAnswer(ReadInt32(slot)))
            throw EReportAnswerError(
                DateAnswerRefusal(TrimBlanks(ReadShortText(ReportImage, QuestionString(n))), "date (e.g., 12/31/2006)."));
        value.Text = PackedDateText(ReadInt32(slot));
        value.Value = TVxFBValue::FromDate(StrToDateLenient(value.Text));
        break;
    case atDollars: {
        double amount;
        // The amount is copied out as a double and rounded to cents before use, so the text and
        // the bound value come from the same figure.
        std::memcpy(&amount, slot, sizeof amount);
        const Currency cents = Currency::FromDouble(amount).RoundToCents();
        value.Text = PictureNumberText(cents.ToDouble(), "########.##");
        value.Value = TVxFBValue::FromCurrency(cents);
        break;
    }
    case atPhone:
        value.Text = PhoneGroups(Real6ToValue(slot));
        value.Value = TVxFBValue::FromString(value.Text);
        break;
    case atNumeric:
        value.Text = PictureNumberText(Real6ToValue(slot), "######.####");
        value.Value = TVxFBValue::FromDouble(static_cast<double>(Real6ToValue(slot)));
        break;
    case atYesNo:
    case atRadioButton:
        value.Text = slot[0] != 0 ? "T" : "F";
        value.Value = TVxFBValue::FromString(value.Text);
        break;
    default:
        value.Value = TVxFBValue::Null();
        break;
    }
    return value;
}

TSelectValue SettingValue(int kind, const std::string& column)
{
    int number = 0;
    // Finds the symbol number that belongs to the column. If no symbol matches, the number stays 0
    // and the field entry is looked up with that.
    for (int position = 1; position <= 749; ++position) {
        const ReportSymbol& symbol = ReportSymbolAt(position);
        if (symbol.Kind == kind && column == symbol.Column) {
            number = symbol.Number;
            break;
        }
    }
    const FieldDescriptor* field = ReportFieldEntry(kind, number);
    const std::span<std::uint8_t> area = ReportArea(kind);
    TSelectValue value;
    // Numbers stay unquoted, so ConstantMark does not compare them as text. The boolean, text and
    // date cases below set the flag themselves.
    value.Quoted = false;
    // A setting without a field entry, without loaded data or with an offset outside its area ends
    // here with an empty, unquoted value, before anything is read from the area.
    if (!field || area.empty() || field->Offset >= area.size())
        return value;
    if (field->Parent != 0 && !GatherRun.State->NoMessages)
        vxui::MessageDlg("There should be NO indexes for these fields.", vxui::MsgDlgType::mtInformation, vxui::mbOK);
    const std::uint8_t* p = area.data() + field->Offset;
    const auto number16 = [&](bool isSigned) {
        std::uint16_t raw;
        std::memcpy(&raw, p, 2);
        // The same two bytes serve both types: FFFF hexadecimal is -1 as a small integer and 65535
        // as a word.
        return isSigned ? static_cast<std::int64_t>(static_cast<std::int16_t>(raw)) : static_cast<std::int64_t>(raw);
    };
    std::int64_t integer = 0;
    switch (field->Type) {
    case rftCode: case rftByte: integer = p[0]; break;
    case rftSmallInt: integer = number16(true); break;
    case rftWord: integer = number16(false); break;
    case rftLongInt: integer = ReadInt32(p); break;
    case rftBoolean:
        value.Text = p[0] ? "T" : "F";
        value.Quoted = true;
        value.Value = TVxFBValue::FromString(value.Text);
        return value;
    case rftText: {
        // The length byte is held to what the area still has behind it. At offset 10 of a 16-byte
        // area at most 5 characters are read, whatever the byte says.
        const std::size_t length = std::min<std::size_t>(p[0], area.size() - field->Offset - 1);
        value.Text = std::string(reinterpret_cast<const char*>(p + 1), length);
        value.Quoted = true;
        value.Value = TVxFBValue::FromString(value.Text);
        return value;
    }
    case rftPackedDate:
        value.Text = PackedDateText(ReadInt32(p));
        value.Quoted = true;
        value.Value = TVxFBValue::FromDate(StrToDateLenient(value.Text));
        return value;
    case rftReal6: case rftPhone: {
        const double number6 = static_cast<double>(Real6ToValue(p));
        value.Text = ShortestNumberText(number6);
        value.Value = TVxFBValue::FromDouble(number6);
        return value;
    }
    case rftDouble: {
        double number8;
        std::memcpy(&number8, p, 8);
        value.Text = ShortestNumberText(number8);
        value.Value = TVxFBValue::FromDouble(number8);
        return value;
    }
    default: return value;
    }
    // The integer types alone arrive here; the other cases have returned with their own text and
    // value.
    value.Text = std::to_string(integer);
    value.Value = TVxFBValue::FromInt(integer);
    return value;
}

int CompareConstants(const std::string& left, const std::string& op, const std::string& right)
{
    // Compares character by character, which is why ConstantMark hands over quoted values only.
    // The result is 1 for true, 0 for false and -1 for an operator not listed, such as Like, > or
    // <; the comparison then stays in the SQL.
    const int order = left.compare(right);
    if (op == "=") return order == 0;
    if (op == "<>") return order != 0;
    if (op == ">=") return order >= 0;
    if (op == "<=") return order <= 0;
    return -1;
}
