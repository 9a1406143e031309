// Bar-code font texts: Code 128 (set B, and with automatic sets), the
// POSTNET/PLANET frame text with its check digit and Interleaved 2 of 5
// digit pairs, each as the characters the engine's bar-code fonts draw.
#include "printengine/core/BarcodeFontText.h"

#include "printengine/core/TextHelpers.h"

#include <cstring>

namespace {

// Special characters of the Code 128 faces.
constexpr unsigned char StartA = 203, StartB = 204, StartC = 205, Stop = 206;
// These characters lie 100 above their symbol value: 199 is value 99 and 202 is value 102.
// ValueZero on the next line is the exception, as it stands for value 0.
constexpr unsigned char SwitchToC = 199, SwitchToB = 200, SwitchToA = 201;
constexpr unsigned char Fnc1 = 202, ValueZero = 194, Fnc3 = 197;

enum class CodeSet { A, B, C };

// The character that draws a symbol value 0-102 (check characters, set C pairs).
unsigned char valueChar(int value)
{
    if (value == 0)
        return ValueZero;
    // Values up to 94 end at character 126, and 95 goes on at 195. AutoEncoder::finish undoes this
    // mapping and has to change with it.
    return static_cast<unsigned char>(value <= 94 ? value + 32 : value + 100);
}

int textCharCode(const char* text, int position)
{
    return firstCharCode(midToBuffer(text, position, 1));
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isFnc1Input(unsigned char c)
{
    return c == Fnc1 || (c >= 212 && c <= 218);
}

int copyOut(const std::string& encoded, char* output, int outputSize)
{
    // On failure the buffer is left untouched.
    if (!output || static_cast<int>(encoded.size()) >= outputSize)
        return 1;
    std::memcpy(output, encoded.data(), encoded.size());
    return 0;
}

unsigned char startCharFor(const char* text)
{
    // The later rules override the earlier ones: "1234" first gets set B as printable text, then
    // set C for its four digits. The cast keeps a character above 127 from turning negative and
    // passing as a control character.
    unsigned char c = static_cast<unsigned char>(text[0]);
    unsigned char start = StartB; // also for characters no rule names
    if (c < 32)
        start = StartA;
    if ((c >= 32 && c <= 126) || c == Fnc3)
        start = StartB;
    if (std::strlen(text) > 3 && isDigit(text[0]) && isDigit(text[1]) && isDigit(text[2]) &&
        isDigit(text[3]))
        start = StartC;
    if (c == Fnc1 || (c >= 212 && c <= 217))
        start = StartC;
    return start;
}

bool isEscapedChar(int code)
{
    // ~009 becomes a tab, while ~065 and ~000 stay as written.
    return (code >= 1 && code <= 31) || code == Fnc3 || code == Fnc1 || (code >= 212 && code <= 217);
}

// Resolves the "~" escapes of code128AutoText.
std::string resolveEscapes(const std::string& text)
{
    std::string out;
    const size_t n = text.size();
    auto digitAt = [&text, n](size_t i) { return i < n && isDigit(text[i]); };
    size_t i = 0;
    while (i < n) {
        if (text[i] != '~') {
            out += text[i++];
            continue;
        }
        // ~mNN is replaced by the check digit over the digits among the NN input characters before
        // it: "12345~m05" gives "123457". digitAt tests the end of the text, so a cut-off escape
        // reads nothing beyond it.
        if (n > 5 && i >= 2 && i + 2 < n && text[i + 1] == 'm' && digitAt(i + 2) &&
            digitAt(i + 3)) {
            size_t count = static_cast<size_t>((text[i + 2] - '0') * 10 + (text[i + 3] - '0'));
            // Fewer than NN characters stand in front, so the tilde stays plain text. Without this
            // test the unsigned i - count below would wrap around.
            if (i < count) {
                out += text[i++];
                continue;
            }
            std::string digits;
            for (size_t j = i; j > i - count; --j)
                if (isDigit(text[j - 1]))
                    digits.insert(digits.begin(), text[j - 1]);
            out += static_cast<char>(mod10CheckChar(digits.c_str()));
            i += 4;
            continue;
        }
        if (digitAt(i + 1) && digitAt(i + 2) && digitAt(i + 3)) {
            int code = std::stoi(text.substr(i + 1, 3));
            if (isEscapedChar(code)) {
                out += static_cast<char>(code);
                i += 4;
                continue;
            }
        }
        if (i + 1 < n && text[i + 1] == '~') {
            out += '~';
            i += 2;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// Builds one bar code: encode adds the data and finish closes it. set_ must match the last start
// or switch character in out_, or the characters after it would be read in the wrong set. finish
// appends to out_, so it is called once, after the data.
class AutoEncoder {
public:
    explicit AutoEncoder(unsigned char start)
        : set_(start == StartA ? CodeSet::A : start == StartB ? CodeSet::B : CodeSet::C)
    {
        out_ += static_cast<char>(start);
    }

    void encode(const std::string& data)
    {
        const size_t n = data.size();
        size_t i = 0;
        while (i < n) {
            unsigned char c = static_cast<unsigned char>(data[i]);
            // An FNC1 in the last position falls through to putSingle, which has no branch for it,
            // and is dropped.
            if (isFnc1Input(c) && i != n - 1) {
                put(Fnc1);
                ++i;
                continue;
            }
            size_t run = 0;
            while (i + run < n && isDigit(data[i + run]))
                ++run;
            // Set C packs two digits into one symbol, so switching to it takes a run of four; once
            // in set C, two are enough.
            if (run >= 4 || (run >= 2 && set_ == CodeSet::C)) {
                if (set_ != CodeSet::C) {
                    // Pairs need an even run, so the odd digit is drawn first in the current set:
                    // in "A12345" the digits become 1, the switch, 23 and 45.
                    if (run % 2 == 1) {
                        putSingle(c);
                        ++i;
                        --run;
                    }
                    put(SwitchToC);
                    set_ = CodeSet::C;
                }
                for (; run >= 2; run -= 2, i += 2)
                    put(valueChar((data[i] - '0') * 10 + (data[i + 1] - '0')));
                continue;
            }
            putSingle(c);
            ++i;
        }
    }

    std::string finish()
    {
        // The start character counts its value once; each later one, switch characters included,
        // counts its value times its position. The sum must be taken before the check and stop
        // characters are appended.
        int sum = static_cast<unsigned char>(out_[0]) - 100;
        for (size_t i = 1; i < out_.size(); ++i) {
            int code = static_cast<unsigned char>(out_[i]);
            int value = code <= 134 ? code - 32 : code == ValueZero ? 0 : code - 100;
            sum += value * static_cast<int>(i);
        }
        put(valueChar(sum % 103));
        put(Stop);
        return out_;
    }

private:
    void put(unsigned char c) { out_ += static_cast<char>(c); }

    void putSingle(unsigned char c)
    {
        if (c < 32 || (c < 96 && set_ == CodeSet::A)) {
            switchTo(CodeSet::A, SwitchToA);
            // A control character is drawn 96 above its code: a tab, 9, becomes character 105,
            // which is value 73 in set A.
            put(c >= 32 ? c : static_cast<unsigned char>(c + 96));
        } else if (c == Fnc3) {
            if (set_ == CodeSet::C)
                switchTo(CodeSet::B, SwitchToB);
            put(c);
        } else if (c >= 32 && c <= 126) {
            switchTo(CodeSet::B, SwitchToB);
            put(c == ' ' ? ValueZero : c);
        }
        // anything else has no symbol and is dropped
    }

    void switchTo(CodeSet set, unsigned char switchChar)
    {
        if (set_ != set) {
            put(switchChar);
            set_ = set;
        }
    }

    CodeSet set_;
    std::string out_;
};

} // namespace

int code128Text(const char* text, char* output, int outputSize)
{
    if (!text || !*text)
        return 1;
    const int length = static_cast<int>(std::strlen(text));
    // 104 is the value of StartB, which opens the text below.
    int sum = 104;
    std::string data;
    for (int i = 1; i <= length; ++i) {
        int code = textCharCode(text, i);
        sum += (code < 135 ? code - 32 : code - 100) * i;
        data += static_cast<char>(code == ' ' ? ValueZero : code);
    }
    std::string encoded;
    encoded += static_cast<char>(StartB);
    encoded += data;
    encoded += static_cast<char>(valueChar(sum % 103));
    encoded += static_cast<char>(Stop);
    return copyOut(encoded, output, outputSize);
}

int code128AutoText(const char* text, const bool* escapes, char* output, int outputSize)
{
    if (!text || !*text)
        return 1;
    // The start is chosen with the escapes still in the text, so a text that begins with a tilde
    // starts in set B and the encoder switches from there.
    AutoEncoder encoder(startCharFor(text));
    encoder.encode(escapes && *escapes ? resolveEscapes(text) : std::string(text));
    return copyOut(encoder.finish(), output, outputSize);
}

int mod10CheckChar(const char* digits)
{
    if (!digits)
        return '0';
    // Weights run 3, 1, 3 from the right: "12345" gives 15 + 4 + 9 + 2 + 3 = 33 and the check
    // digit 7. A character that is no digit adds nothing but still uses up a weight.
    int sum = 0;
    int weight = 3;
    for (size_t i = std::strlen(digits); i > 0; --i) {
        if (isDigit(digits[i - 1]))
            sum += (digits[i - 1] - '0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    return '0' + (10 - sum % 10) % 10;
}

std::string postnetCheckDigit(const std::string& digits)
{
    int sum = 0;
    for (char c : digits)
        sum += c - '0';
    int k = 0;
    // "12345" sums to 15, so k ends at 5. Stopping at 9 is enough, since one of ten values in a
    // row must reach a multiple of ten. The text must hold digits only.
    while (k < 9 && (sum + k) % 10 != 0)
        ++k;
    return std::string(1, static_cast<char>('0' + k));
}

std::string postnetFontText(const std::string& digits)
{
    return "(" + digits + postnetCheckDigit(digits) + ")";
}

std::string interleaved2of5FontText(const std::string& digits)
{
    std::string even = digits;
    // Digits are drawn in pairs, so an odd count gets a zero at the end: "123" is drawn as 12 and
    // 30.
    if (even.size() % 2 == 1)
        even += '0';
    std::string text(1, static_cast<char>(203));
    for (size_t i = 0; i < even.size(); i += 2) {
        int pair = (even[i] - '0') * 10 + (even[i + 1] - '0');
        // Pairs 0 to 93 take characters 33 to 126, and 94 to 99 take 197 to 202, just below the
        // 203 and 204 that frame the text.
        text += static_cast<char>(pair <= 93 ? pair + 33 : pair + 103);
    }
    text += static_cast<char>(204);
    return text;
}
