// Decoding of printer command texts into bytes.
#include "printengine/core/LineEngine.h"

#include <cstdlib>

namespace {
const size_t maxCommandBytes = 4096;

bool isSeparator(char c) { return c == ',' || c == '>' || c == '<'; }

size_t skipSeparators(const std::string& s, size_t i)
{
    while (i < s.size() && isSeparator(s[i]))
        ++i;
    return i;
}
}  // namespace

LineEngine::LineEngine() : position_(0, 0, UNIT_IN) {}

// The example <27>`ABC`<13> becomes five bytes: 27, the three letters, 13.
std::string LineEngine::decode(const std::string& command) const
{
    if (command == "<>")
        return std::string();
    // Text that does not open with "<" is returned unchanged, backquotes and digits included.
    if (command.empty() || command[0] != '<')
        return command;

    std::string bytes;
    bool literal = false;
    size_t i = skipSeparators(command, 0);
    // A pass adds at most one byte, so the result stops at maxCommandBytes and the rest of the
    // command is dropped.
    while (i < command.size() && bytes.size() < maxCommandBytes) {
        if (command[i] == '`') {
            literal = !literal;
            ++i;
        } else if (literal) {
            bytes += command[i++];
        } else {
            const char* start = command.c_str() + i;
            char* end = nullptr;
            const long value = std::strtol(start, &end, 10);
            if (end == start) {
                // Not a number: skip the character rather than spin on it.
                ++i;
            } else {
                // Only the low eight bits are kept: 283 gives 27, and 256 gives a zero byte, which
                // std::string holds like any other.
                bytes += static_cast<char>(value & 0xFF);
                i += static_cast<size_t>(end - start);
            }
        }
        i = skipSeparators(command, i);
    }
    return bytes;
}
