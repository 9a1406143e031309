// VxVersion: the program's dotted version "major.minor.release.build".
#pragma once

#include <string>

struct TVxVersion {
    // In this order, as the system keeps them; 0 when absent.
    int Release = 0;   // the third dotted part
    int Major = 0;     // the first
    int Minor = 0;     // the second
    int Build = 0;     // the rest after the third "."

    TVxVersion() = default;
    // Splits the text at "."; a text without any "." gives all 0. Parts are
    // read with StrToIntSafe, so a part that is no number never raises.
    explicit TVxVersion(const std::string& text);

    // "major.minor", with ".build" added when the build is above 0 and not
    // 32767 (the developer build). The release is not shown.
    std::string AsString() const;
};
