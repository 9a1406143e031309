// The one exception base of the program. Every failure the system reports
// carries the system's own message text in what().
#pragma once

#include <stdexcept>
#include <string>

class EVxException : public std::runtime_error {
public:
    explicit EVxException(const std::string& message) : std::runtime_error(message) {}
};

// A text that does not read as the value asked for (a date, a number).
class EConvertError : public EVxException {
public:
    using EVxException::EVxException;
};

// An arithmetic result that does not fit its type (money beyond the
// currency range).
class EOverflow : public EVxException {
public:
    EOverflow() : EVxException("Arithmetic overflow") {}
};
