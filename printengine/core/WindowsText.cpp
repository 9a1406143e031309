// Windows-1252 and UTF-8 at the library's Pango boundary, over the
// program's one table of Windows-1252 characters (base/VxWindows1252.h).
#include "printengine/core/WindowsText.h"

#include "base/VxWindows1252.h"

#include <string_view>

std::string windows1252ToUtf8(const std::string& text)
{
    // Texts end at their first zero byte, as in the C interface.
    return Windows1252ToUtf8(std::string_view(text.c_str()));
}

namespace {
// Length of the UTF-8 sequence starting with lead, 0 for a byte that starts none.
size_t sequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Code points up to 0xFF keep their byte (C1 controls included, so that
// ISO-8859-1 read bytes come back unchanged); others their Windows-1252
// byte, or "?".
char windowsByte(unsigned cp)
{
    if (cp <= 0xFF)
        return static_cast<char>(cp);
    char byte = '?';
    return Windows1252Byte(cp, byte) ? byte : '?';
}
}  // namespace

std::string utf8ToWindows1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t length = sequenceLength(lead);
        bool valid = length > 0 && i + length <= text.size();
        unsigned cp = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        for (size_t k = 1; valid && k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        out += windowsByte(cp);
        i += length;
    }
    return out;
}
