// Copies a text into a caller's buffer the way every function of the C
// interface does: at most length - 1 characters, the rest of the buffer
// zero-filled, a zero byte at position length - 1 always.
#pragma once

#include <string>

void copyOut(const std::string& text, char* buffer, int length);
