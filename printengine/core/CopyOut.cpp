// Caller-buffer copies of the C interface.
#include "printengine/core/CopyOut.h"

#include <algorithm>
#include <cstring>

void copyOut(const std::string& text, char* buffer, int length)
{
    if (length < 1)
        return;
    const size_t room = static_cast<size_t>(length) - 1;
    const size_t n = std::min(room, text.size());
    std::memcpy(buffer, text.data(), n);
    std::memset(buffer + n, 0, static_cast<size_t>(length) - n);
}
