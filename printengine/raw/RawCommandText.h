// Pieces shared by the raw printer drivers: enclosing command texts, placing
// data into them so that it reaches the printer byte for byte, and reading
// the quoted values and font entries of the driver files.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

// Walks a driver file's entry lines ("key=value") with their sections, to
// the end of the file.
void readDriverEntries(const std::string& fileName,
                       const std::function<void(const std::string& section, const std::string& key,
                                                const std::string& value)>& store);

// "<" + text + ">".
std::string enclose(const std::string& text);

// The bytes of a label or report text as the decimal items of a command
// ("AB" -> "65,66"). Texts are data, never commands: placed this way a
// backquote, ",", "<" or ">" in them is printed like any other character.
std::string dataItems(const std::string& text);

// The value of a driver entry: the text between the first double quote and
// the next (to the end when there is none); false when there is no quote.
bool firstQuoted(const std::string& value, std::string& quoted, size_t* after = nullptr);

// All quoted texts of a value, in order ("a","b", "c" -> a, b, c).
std::vector<std::string> quotedTexts(const std::string& value);

// atoi: leading blanks, an optional sign, digits; 0 without digits.
int leadingInt(const std::string& text);

// A font entry of the bar-code and text-output driver files.
struct BarCodeFontEntry {
    bool present = false;
    std::string command;
    std::string sizeText;
    std::string third;
};

// Reads a [Fonts] line's value (command, size text, third text, aliases...)
// into the table under the face and every alias. A size list ("8,10,12") is
// stored with a comma at both ends.
void storeFontEntry(std::map<std::string, BarCodeFontEntry>& table, const std::string& face,
                    const std::string& value);
BarCodeFontEntry findFontEntry(const std::map<std::string, BarCodeFontEntry>& table, const std::string& face);

// The size-list rule of both drivers: true when the size may stay; otherwise
// the size snaps to the largest listed size not above it (the first listed
// size when it lies below all) and the answer is false.
bool fitListedSize(const std::string& sizeText, int& size);
