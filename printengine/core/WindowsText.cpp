// Windows-1252 and UTF-8 at the library's Pango boundary, over the
// program's one table of Windows-1252 characters (base/VxWindows1252.h).
#include "printengine/core/WindowsText.h"

#include "base/VxWindows1252.h"

#include <string_view>
#include <vector>

std::string windows1252ToUtf8(const std::string& text)
{
    // Texts end at their first zero byte, as in the C interface.
    return Windows1252ToUtf8(std::string_view(text.c_str()));
}

std::string utf8ToWindows1252(const std::string& text)
{
    // The program's one decoder: letters composed, a Latin letter
    // Windows-1252 lacks as its stand-in, bytes no UTF-8 holds kept.
    std::string converted;
    std::vector<TVxTextNote> noted;
    Utf8ToWindows1252(text, converted, &noted);
    for (const TVxTextNote& note : noted) {
        // A code point up to 0xFF keeps its byte, C1 controls included, so
        // that bytes read as ISO-8859-1 come back unchanged.
        if (note.Bytes.empty() && note.CodePoint <= 0xFF)
            converted[note.Column - 1] = static_cast<char>(note.CodePoint);
    }
    return converted;
}
