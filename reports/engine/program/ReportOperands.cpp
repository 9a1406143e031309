// Operands, conditions and conversions (see ReportOperands.h).
#include "reports/engine/program/ReportOperands.h"

#include "base/VxException.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/engine/values/Real6.h"
#include "reports/engine/values/ReportText.h"
#include "reports/engine/values/ReportValueFormat.h"

#include <cmath>
#include <cstdio>
#include <set>

namespace {

TReportExecute& X() { return ReportExecute; }

constexpr TSymbolCode kCodeNot = SymbolCode(kKindKeyword, 14);
constexpr int kKindMemoryArray16 = 64;

// Relation results, bit n for operator n.
constexpr unsigned Ops(std::initializer_list<int> ops)
{
    unsigned set = 0;
    for (int op : ops)
        set |= 1u << op;
    return set;
}
constexpr unsigned kLess = Ops({1, 2, 3, 5});
constexpr unsigned kEqual = Ops({2, 4, 5, 6, 8});
constexpr unsigned kGreater = Ops({3, 6, 7, 8});
constexpr unsigned kUnequal = Ops({1, 2, 3, 5, 6, 7, 8});

// The token the last FetchOperand stopped on: a small number leaves the
// registers, but Movel and Round read it as their number.
TSymbolCode LastFetched = 0;

bool IsMemoryKind(int kind) { return kind == kMemoryFileKind || (kind >= 61 && kind <= 80 && kind != 71 && kind != 73); }
bool IsFileKind(int kind) { return kind >= 1 && kind <= 50 && kind != kMemoryFileKind; }

constexpr int kMessagesKind = 14, kMessageGroup = 0;

int NoticeMessage()
{
    const std::string id = RunReportID();
    if (id != "0C" && id != "0O" && id != "0P" && id != "2J" && id != "2C")
        return 0;
    const int type = X().NoticeMessageType;
    return type >= 1 && type <= 6 ? 6 * (type - 1) + X().NoticeNumber : X().NoticeNumber;
}

void BlankNameMarks(std::uint8_t* text)
{
    for (const std::uint8_t mark : {0x10, 0x11, 0xF9})
        for (int i = 1; i <= text[0]; ++i)
            if (text[i] == mark) {
                text[i] = ' ';
                break;
            }
}

bool IsInteger(int type) { return type == 1 || type == 2 || type == 5 || type == 6 || type == 10 || type == 11 || type == 12; }
bool IsNumeric(int type) { return IsInteger(type) || type == 7 || type == 8 || type == 9; }

long double NumberOf(const TReportOperand& op)
{
    const std::uint8_t* a = op.Address;
    switch (op.Type) {
    case 1: case 3: case 10: return a[0];
    case 5: return ReadInt16(a);
    case 12: return static_cast<std::uint16_t>(ReadInt16(a));
    case 2: case 6: case 11: return ReadInt32(a);
    case 7: case 8: return Real6ToValue(a);
    case 9: return ReadDouble(a);
    default: return 0;
    }
}

long long RoundHalfEven(long double value) { return static_cast<long long>(std::nearbyint(static_cast<double>(value))); }

void StoreInteger(const TReportOperand& op, long long value)
{
    std::uint8_t* a = op.Address;
    switch (op.Type) {
    case 1: case 10: a[0] = static_cast<std::uint8_t>(value & 0xFF); break;
    case 5: case 12: WriteInt16(a, static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF))); break;
    case 2: case 6: case 11: WriteInt32(a, static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF))); break;
    case 7: case 8: StoreReal6(a, static_cast<long double>(value)); break;
    case 9: WriteDouble(a, static_cast<double>(value)); break;
    default: break;
    }
}

// Stores a number: reals as they are, integers rounded half to even.
void StoreNumber(const TReportOperand& op, long double value)
{
    if (op.Type == 7 || op.Type == 8)
        StoreReal6(op.Address, value);
    else if (op.Type == 9)
        WriteDouble(op.Address, static_cast<double>(value));
    else
        StoreInteger(op, RoundHalfEven(value));
}

// The lenient reading of a decimal number (digits, one point).
// Where the digits of a lenient reading start, after blanks and a sign;
// npos for a blank text.
std::size_t NumberStart(const std::string& text, bool& negative)
{
    std::size_t i = text.find_first_not_of(' ');
    negative = false;
    if (i != std::string::npos && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    return i;
}

long double LenientReal(const std::string& text)
{
    bool negative = false;
    std::size_t i = NumberStart(text, negative);
    if (i == std::string::npos)
        return 0;
    long double value = 0, scale = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            if (scale > 0)
                value += (c - '0') / (scale *= 10);
            else
                value = value * 10 + (c - '0');
        } else {
            return value;  // a stray character: the digits so far, no sign
        }
    }
    return negative ? -value : value;
}

std::string DigitsAndLast(const std::string& text)
{
    std::string kept;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] >= '0' && text[i] <= '9') || i + 1 == text.size())
            kept += text[i];
    return kept;
}

int Compare(long double left, long double right)
{
    if (std::isnan(static_cast<double>(left)) || std::isnan(static_cast<double>(right)))
        return 2;
    return left < right ? -1 : left > right ? 1 : 0;
}

unsigned ResultOf(int comparison)
{
    return comparison == 2 ? 0 : comparison < 0 ? kLess : comparison > 0 ? kGreater : kEqual;
}

// Byte by byte; a prefix is less.
int CompareTexts(const std::string& left, const std::string& right)
{
    const int c = left.compare(right);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

unsigned CompareStarTexts(const std::string& left, const std::string& right)
{
    std::string wl = left.substr(0, 80), wr = right.substr(0, 80);
    const std::size_t si = wl.find('*'), sj = wr.find('*');
    std::size_t i = si == std::string::npos ? 0 : si + 1;
    const std::size_t j = sj == std::string::npos ? 0 : sj + 1;
    unsigned result = 0;
    auto padded = [](std::string text, std::size_t n) { text = text.substr(0, n); return text + std::string(n - text.size(), ' '); };
    if (i > 1) {
        wl = wl.substr(0, i - 1);
        wr = padded(right.substr(0, 80), i - 1);
        result = ResultOf(CompareTexts(wl, wr));
    } else if (i == 1) {
        wl.erase(0, 1);
        i = wr.find(wl) == std::string::npos ? 0 : 1;
        result = i ? kEqual : kUnequal;
    }
    if (j > 1) {
        wr = right.substr(0, j - 1);
        wl = padded(left.substr(0, 80), j - 1);
        result = ResultOf(CompareTexts(wl, wr));
    } else if (j == 1) {
        wr.erase(0, 1);
        i = wl.find(wr) == std::string::npos ? 0 : 1;
        result = i ? kEqual : kUnequal;
    }
    if (si == std::string::npos && sj == std::string::npos)
        result = ResultOf(CompareTexts(wl, wr));
    return result;
}

// The set of an In list: numbers and ranges "a-b".
std::set<int> InList(const std::string& list)
{
    std::set<int> values;
    const TVxLines items = SplitString(list, false, ",");
    for (std::size_t n = 0; n < items.size(); ++n) {
        const bool last = n + 1 == items.size();
        const std::string& item = items[n];
        const std::size_t dash = item.find('-', 1);
        auto number = [](const std::string& text, bool strict) {
            if (strict)
                return StrictStrToInt(text);
            try {
                return StrictStrToInt(text);
            } catch (const EConvertError&) {
                return 0;
            }
        };
        if (dash == std::string::npos) {
            values.insert(number(item, last));
            continue;
        }
        const int a = number(TrimBlanks(item.substr(0, dash)), false);
        const std::string bText = TrimBlanks(item.substr(dash + 1));
        const int b = bText.empty() ? 0 : number(bText, last);
        if (b == 0)
            values.insert(a);
        for (int v = a; v <= b && v <= 65535; ++v)
            values.insert(v);
    }
    return values;
}

unsigned CompareIn(const TReportOperand& left)
{
    FetchOperandTriple();
    X().Operand2.Type = 4;  // the relation register
    X().TypePair = static_cast<std::uint8_t>(16 * left.Type + X().Operand3.Type);
    if ((left.Type != 5 && left.Type != 10) || X().Operand3.Type != 4)
        return 0;
    const std::set<int> values = InList(OperandText(X().Operand3));
    return values.count(static_cast<int>(NumberOf(left))) ? kEqual : kUnequal;
}

unsigned CompareByPair(const TReportOperand& l, const TReportOperand& r)
{
    const int lt = l.Type, rt = r.Type;
    static const std::set<int> numericPairs = {0x11, 0xAA, 0x15, 0xA5, 0x22, 0x66, 0x6B, 0xB6, 0xBB, 0x25, 0x51,
                                               0x5A, 0x52, 0x55, 0x5C, 0x77, 0x88, 0x79, 0x89, 0x96, 0x97, 0x98,
                                               0x99, 0xAC, 0xC5, 0xCA, 0xCC};
    const int pair = 16 * lt + rt;
    if (numericPairs.count(pair))
        return ResultOf(Compare(NumberOf(l), NumberOf(r)));
    if ((lt == 3 && rt == 4) || (lt == 4 && rt == 3)) {
        const TReportOperand& flag = lt == 3 ? l : r;
        const TReportOperand& text = lt == 3 ? r : l;
        const std::string upper = Upper(OperandText(text));
        StoreOperandText(text, upper);
        return upper == (flag.Address[0] ? "TRUE" : "FALSE") ? kEqual : kUnequal;
    }
    if (lt == 4 && rt == 4)
        return CompareStarTexts(OperandText(l), OperandText(r));
    if (lt == 4 && IsNumeric(rt) && rt != 1 && rt != 2 && rt != 6) {
        std::string text = OperandText(l);
        long double value = 0;
        if (rt == 7)
            value = static_cast<long double>(LenientNumber(DigitsAndLast(text)));
        else if (rt == 8 || rt == 9)
            value = LenientReal(text);
        else if (rt == 10 && text.find(' ') != std::string::npos)
            value = 0;
        else
            value = static_cast<long double>(rt == 12 ? (LenientNumber(text) & 0xFFFF) : LenientNumber(text));
        return ResultOf(Compare(value, NumberOf(r)));
    }
    if (rt == 4 && (lt == 1 || lt == 10 || lt == 5 || lt == 6 || lt == 11 || lt == 7 || lt == 8 || lt == 9 || lt == 12)) {
        const std::string text = OperandText(r);
        long double value = 0;
        if (lt == 7)
            value = static_cast<long double>(LenientNumber(DigitsAndLast(text)));
        else if (lt == 8 || lt == 9)
            value = LenientReal(text);
        else
            value = static_cast<long double>(lt == 12 ? (LenientNumber(text) & 0xFFFF) : LenientNumber(text));
        return ResultOf(Compare(NumberOf(l), value));
    }
    return 0;
}

int SmallNumberText(TSymbolCode token, const TReportOperand& op)
{
    if (SymbolKind(token) == kKindSmallNumber)
        return SymbolNumber(token);
    return StrictStrToInt(OperandText(op));
}

// The text operand B of a conversion, cut to its capacity.
void StoreText(const TReportOperand& b, const std::string& text) { StoreOperandText(b, text); }

std::string ScientificText(long double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14E", static_cast<double>(value));
    std::string text = buffer;  // d.ddddddddddddddE+dd
    const std::size_t e = text.find('E');
    std::string exponent = text.substr(e + 2);
    exponent = std::string(exponent.size() < 4 ? 4 - exponent.size() : 0, '0') + exponent;
    text = text.substr(0, e + 2) + exponent;
    return text[0] == '-' ? text : " " + text;
}

void MovePlain(TReportOperand a, const TReportOperand& b, bool withLength, int length)
{
    std::string rawText;
    if (a.Type == rftChars) {
        rawText.assign(reinterpret_cast<const char*>(a.Address), static_cast<std::size_t>(X().CharacterCount));
        for (char& c : rawText)
            if (c < ' ' || c > '~')
                c = ' ';
        a.Type = 4;
    }
    const std::string text = a.Type == 4 ? (rawText.empty() ? OperandText(a) : rawText) : std::string();
    auto strictInt = [&] { return TrimBlanks(text).empty() ? 0 : StrictStrToInt(text); };
    auto strictReal = [&] { return TrimBlanks(text).empty() ? 0.0 : StrictStrToFloat(text); };
    const int pair = 16 * a.Type + b.Type;
    switch (pair) {
    case 0x15: case 0xA5: WriteInt16(b.Address, a.Address[0]); break;
    case 0x41: case 0x4A: b.Address[0] = static_cast<std::uint8_t>(strictInt() & 0xFF); break;
    case 0x43: b.Address[0] = Upper(text) == "TRUE"; break;
    case 0x44:
        if (withLength) {
            std::string cut = text.substr(0, static_cast<std::size_t>(std::max(length, 0)));
            StoreText(b, cut + std::string(static_cast<std::size_t>(std::max(length, 0)) - cut.size(), ' '));
        } else {
            StoreText(b, text);
        }
        break;
    case 0x45: case 0x4C: StoreInteger(b, strictInt()); break;
    case 0x46: case 0x4B: StoreInteger(b, strictInt()); break;
    case 0x48: case 0x49: StoreNumber(b, strictReal()); break;
    case 0x54: case 0xA4: case 0xB4: case 0xC4: StoreText(b, std::to_string(static_cast<long long>(NumberOf(a)))); break;
    case 0x55: case 0x5C: case 0xC5: case 0xCC: case 0x5A: case 0xBA: case 0xB5: case 0x66: case 0x6B: case 0xB6:
    case 0xBB: case 0xAA:
        StoreInteger(b, static_cast<long long>(NumberOf(a)));
        break;
    case 0x59: case 0xA9: case 0xB9: case 0xC9: case 0x79: case 0x89: case 0x97: case 0x98: case 0x99: case 0x88:
        StoreNumber(b, NumberOf(a));
        break;
    case 0x64:
        StoreText(b, FormatReportFieldValue(fmtDateMDY, a.Address, WidthDecimals(withLength ? 8 : 10, 0)));
        break;
    case 0x84: case 0x94: StoreText(b, ScientificText(NumberOf(a))); break;
    case 0x95: case 0x9A: case 0x9B: case 0x9C: StoreInteger(b, RoundHalfEven(NumberOf(a))); break;
    default: break;
    }
}

}  // namespace

bool SelectFieldArea(int kind)
{
    if (SelectReportArea(kind))
        return true;
    ReportInformation("Looking for a undefined file. Let Vextorial know.");
    return X().CurrentKind != 0;
}

int SelectNoticeMessage(int kind, const FieldDescriptor& field)
{
    const int message = kind == kMessagesKind ? NoticeMessage() : 0;
    if (message <= 0)
        return 0;
    SelectGroupElement(kMessageGroup, message);
    return field.Parent == kMessageGroup + 1 ? message : 0;
}

void ReportInformation(const std::string& text)
{
    if (!X().Quiet)
        vxui::MessageDlg(text, vxui::MsgDlgType::mtInformation, vxui::mbOK);
}

std::string OperandText(const TReportOperand& operand)
{
    if (!operand.Address)
        return std::string();
    return operand.Type == rftText ? ReadFieldText(operand.Address, operand.Capacity) : ReadAreaText(operand.Address);
}

void StoreOperandText(const TReportOperand& operand, const std::string& text)
{
    if (operand.Address)
        WriteAreaText(operand.Address, text, operand.Capacity);
}

long long LenientNumber(const std::string& text)
{
    bool negative = false;
    std::size_t i = NumberStart(text, negative);
    if (i == std::string::npos)
        return 0;
    int base = 10;
    if (i < text.size() && text[i] == '$')
        base = 16, ++i;
    else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        base = 16, i += 2;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return value;
        value = (value * base + digit) & 0xFFFFFFFFLL;
    }
    return negative ? -value : value;
}

void FetchOperand()
{
    TReportExecute& x = X();
    TSymbolCode token = 0;
    do {
        ++x.Position;
        token = CurrentToken();
    } while (SymbolKind(token) == kKindKeyword && token != kCodeNot);
    LastFetched = token;
    const int kind = SymbolKind(token), number = SymbolNumber(token);
    const bool memory = IsMemoryKind(kind);
    if ((IsFileKind(kind) || memory) && !SelectFieldArea(kind))
        return;
    if (IsFileKind(kind) || memory) {
        const FieldDescriptor* field = SelectedField(number);
        if (!field)
            ReportRunLimit("field " + std::to_string(number) + " is not in the dictionary of kind " + std::to_string(kind));
        int subscript = 1;
        if (field->Parent) {
            if (const int message = SelectNoticeMessage(kind, *field); message > 0) {
                subscript = message;
            } else {
                FetchSubscript();
                subscript = x.Subscript;
            }
        }
        x.Operand1.Address = FieldAddress(number, subscript);
        x.Operand1.Type = field->Type;
        x.Operand1.Capacity = field->Width;
        if (field->Type == rftChars)
            x.CharacterCount = field->ElementSize;
    } else if (kind == kKindVariable) {
        if (number < 1 || number > x.StringLiteralCount)
            ReportRunLimit("string literal " + std::to_string(number) + " is not in the table");
        x.Operand1.Address = MemoryFieldAddress(kKindVariable, 34, number);
        x.Operand1.Type = 4;
        x.Operand1.Capacity = 40;
        for (int i = 1; i <= x.Operand1.Address[0]; ++i)
            if (x.Operand1.Address[i] == '|')
                x.Operand1.Address[i] = ' ';
    } else if (kind == kKindRelation || kind == kKindFile) {
        x.Operand1.Type = number;
        return;
    } else {
        return;
    }
    if (x.Operand1.Type == 4)
        BlankNameMarks(x.Operand1.Address);
}

void FetchSubscript()
{
    TReportExecute& x = X();
    ++x.Position;
    const TSymbolCode token = CurrentToken();
    const int kind = SymbolKind(token), number = SymbolNumber(token);
    if (kind == kKindSmallNumber) {
        x.Subscript = number;
    } else if (kind == kKindMemoryArray16) {
        FetchSubscript();
        x.Subscript = ReadInt16(MemoryFieldAddress(kKindMemoryArray16, 20, x.Subscript));
    } else if (kind == kMemoryControlBlock && number >= 40 && number <= 42) {
        x.Subscript = ReadInt16(ControlField(number));
    } else {
        x.Subscript = 1;
    }
}

void FetchSecondOperand()
{
    const TReportOperand first = X().Operand1;
    FetchOperand();
    X().Operand2 = X().Operand1;
    X().Operand1 = first;
}

void FetchOperandPair()
{
    FetchOperand();
    FetchSecondOperand();
    X().TypePair = static_cast<std::uint8_t>((16 * X().Operand1.Type + X().Operand2.Type) & 0xFF);
}

void FetchOperandTriple()
{
    const TReportOperand first = X().Operand1;
    FetchOperand();
    X().Operand2 = X().Operand1;
    FetchOperand();
    X().Operand3 = X().Operand1;
    X().Operand1 = first;
    X().TypePair = static_cast<std::uint8_t>((16 * first.Type + X().Operand2.Type) & 0xFF);
}

unsigned CompareOperands()
{
    TReportExecute& x = X();
    const TReportOperand left = x.Operand1;
    if (SymbolKind(TokenAt(x.Position + 1)) != kKindRelation) {
        x.Operand2.Type = 4;
        return left.Address && left.Address[0] != 0 ? kEqual : kUnequal;
    }
    if (SymbolNumber(TokenAt(x.Position + 1)) == kRelationIn)
        return CompareIn(left);
    FetchOperandTriple();
    x.TypePair = static_cast<std::uint8_t>(16 * left.Type + x.Operand3.Type);
    return CompareByPair(left, x.Operand3);
}

bool EvaluateCondition()
{
    TReportExecute& x = X();
    if (x.Cancelled)
        return false;
    bool negated = false;
    bool value = true;
    for (;;) {
        FetchOperand();
        if (CurrentToken() == kCodeNot) {
            negated = true;
            FetchOperand();
        }
        const unsigned result = CompareOperands();
        const bool term = (result >> x.Operand2.Type) & 1u;
        value = value && term;
        if (negated)
            value = !value;
        const int next = SymbolNumber(TokenAt(x.Position + 1));
        if (next == 3)
            continue;
        if (!value && next == 9) {
            value = true;
            continue;
        }
        return value;
    }
}

void AddOperands(bool subtract)
{
    TReportExecute& x = X();
    FetchOperandPair();
    TReportOperand a = x.Operand1;
    const TReportOperand& b = x.Operand2;
    long double av = 0;
    if (a.Type == 4) {
        av = static_cast<std::int16_t>(LenientNumber(OperandText(a)) & 0xFFFF);
        a.Type = 5;
    } else {
        av = NumberOf(a);
    }
    static const std::set<int> pairs = {0x55, 0x59, 0x5B, 0x5C, 0x88, 0x89, 0x95, 0x98, 0x99, 0x9B, 0x9C,
                                        0xA5, 0xAA, 0xB5, 0xB9, 0xBB, 0xC5, 0xC9, 0xCC};
    const int pair = 16 * a.Type + b.Type;
    if (!pairs.count(pair) && !(pair == 0x5A && !subtract))
        return;
    if (IsInteger(a.Type) && IsInteger(b.Type)) {
        const long long bv = static_cast<long long>(NumberOf(b)), ai = static_cast<long long>(av);
        StoreInteger(b, subtract ? bv - ai : bv + ai);
    } else {
        StoreNumber(b, subtract ? NumberOf(b) - av : NumberOf(b) + av);
    }
}

void MultiplyOperands(bool divide)
{
    TReportExecute& x = X();
    FetchOperandPair();
    const TReportOperand& a = x.Operand1;
    const TReportOperand& b = x.Operand2;
    static const std::set<int> pairs = {0x55, 0x58, 0x59, 0x5B, 0x5C, 0x88, 0x89, 0x98, 0x99, 0xB5,
                                        0xB8, 0xB9, 0xBB, 0xBC, 0xC5, 0xC8, 0xC9, 0xCB, 0xCC};
    if (!pairs.count(16 * a.Type + b.Type))
        return;
    const long double av = NumberOf(a), bv = NumberOf(b);
    if (divide && av == 0) {
        StoreInteger(b, 0);
        return;
    }
    if (IsInteger(b.Type)) {
        if (IsInteger(a.Type)) {
            const long long ai = static_cast<long long>(av), bi = static_cast<long long>(bv);
            StoreInteger(b, divide ? bi / ai : bi * ai);
        } else {
            StoreInteger(b, static_cast<long long>(divide ? bv / av : bv * av));
        }
    } else {
        StoreNumber(b, divide ? bv / av : bv * av);
    }
}

void StepOperand(int by)
{
    FetchOperand();
    const TReportOperand& a = X().Operand1;
    if (a.Type == 5 || a.Type == 10 || a.Type == 11 || a.Type == 12)
        StoreInteger(a, static_cast<long long>(NumberOf(a)) + by);
    else if (a.Type == 8 || a.Type == 9)
        StoreNumber(a, NumberOf(a) + by);
}

void MoveOperands(bool withLength)
{
    TReportExecute& x = X();
    int length = 0;
    if (withLength) {
        FetchOperand();
        length = SmallNumberText(LastFetched, x.Operand1);
    }
    FetchOperand();
    if (SymbolKind(TokenAt(x.Position + 1)) == kKindKeyword) {
        FetchSecondOperand();
        x.TypePair = static_cast<std::uint8_t>(16 * x.Operand1.Type + x.Operand2.Type);
        MovePlain(x.Operand1, x.Operand2, withLength, length);
        return;
    }
    std::string joined = OperandText(x.Operand1);
    while (SymbolKind(TokenAt(x.Position + 1)) != kKindKeyword && TokenAt(x.Position + 1) != kCodeEndReport) {
        FetchOperand();
        joined += OperandText(x.Operand1);
    }
    FetchOperand();
    StoreOperandText(x.Operand1, joined);
}

void RoundOperand()
{
    TReportExecute& x = X();
    FetchOperand();
    if (x.Operand1.Type != 4) {
        FetchSecondOperand();
        const std::string decimals = SymbolKind(LastFetched) == kKindSmallNumber
                                         ? std::to_string(SymbolNumber(LastFetched))
                                         : OperandText(x.Operand2);
        if (decimals.empty() || decimals[0] < '0' || decimals[0] > '4' || x.Operand1.Type != 9)
            return;
        const long double scale = std::pow(10.0L, decimals[0] - '0');
        const long double a = ReadDouble(x.Operand1.Address);
        const long double whole = std::trunc(a);
        const long double fraction = (a - whole) * scale;
        const long double rounded = std::fabs(fraction - std::trunc(fraction)) > 0.5L
                                        ? std::trunc(fraction) + (fraction < 0 ? -1 : 1)
                                        : std::trunc(fraction);
        WriteDouble(x.Operand1.Address, static_cast<double>((whole * scale + rounded) / scale));
        return;
    }
    const TReportOperand a = x.Operand1;
    FetchOperand();
    const int s = SmallNumberText(LastFetched, x.Operand1);
    FetchOperand();
    const int n = SmallNumberText(LastFetched, x.Operand1);
    x.Operand1 = a;
    const std::string text = OperandText(a);
    const long long end = static_cast<long long>(s) + n - 1;
    if (end < static_cast<long long>(text.size()))
        StoreOperandText(a, s >= 1 && n >= 0 ? text.substr(static_cast<std::size_t>(s - 1), static_cast<std::size_t>(n)) : text);
    else
        StoreOperandText(a, std::string(static_cast<std::size_t>(end - static_cast<long long>(text.size())), ' ') + text);
}
