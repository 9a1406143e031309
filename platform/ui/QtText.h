// Text at the Qt boundary: the program keeps its texts as 8-bit
// Windows-1252 in std::string; Qt widgets take QString. Every widget of
// the program converts through these two functions and nowhere else.
#pragma once

#include <QString>
#include <string>

namespace vxui {

QString ToQt(const std::string& text);
// Letters composed (NFC) first; characters that Windows-1252 cannot hold
// become "?".
std::string FromQt(const QString& text);

}  // namespace vxui
