#include "platform/ui/QtText.h"

#include <algorithm>
#include <array>

namespace vxui {
namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252; the five bytes the
// code page leaves undefined map to the C1 control of the same value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

QString ToQt(const std::string& text)
{
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (unsigned char c : text) {
        if (c >= 0x80 && c <= 0x9F)
            result.append(QChar(kHighControls[c - 0x80]));
        else
            result.append(QChar(static_cast<char16_t>(c)));
    }
    return result;
}

std::string FromQt(const QString& text)
{
    // A letter typed or pasted decomposed ("e" and a combining acute) is the
    // Windows-1252 letter it composes to; below the combining marks every
    // character is composed already.
    const bool marks = std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.unicode() >= 0x0300; });
    const QString composed = marks ? text.normalized(QString::NormalizationForm_C) : text;
    std::string result;
    result.reserve(static_cast<size_t>(composed.size()));
    for (QChar ch : composed) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            result.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] == u) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        result.push_back(mapped);
    }
    return result;
}

}  // namespace vxui
