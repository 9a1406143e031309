// Command text helpers of the raw printer drivers.
#include "printengine/raw/RawCommandText.h"

#include "printengine/jobs/RawDriverFile.h"

#include <cstdlib>

// Turns driver-file lines into entries and builds or takes apart the small texts that raw commands
// consist of. readDriverEntries hands each key and value to the caller's store function, which can
// cut the value up with firstQuoted and quotedTexts. storeFontEntry does that cutting for font
// lines and fills the table that findFontEntry reads. The size text it stores is in the form
// fitListedSize expects, where a leading comma marks a list. No state is kept between calls;
// results live in the caller's objects.
void readDriverEntries(const std::string& fileName,
                       const std::function<void(const std::string&, const std::string&, const std::string&)>& store)
{
    RawDriverFile file(fileName);
    for (;;) {
        const std::string line = file.readLine();
        const std::string section = file.currentSection();
        if (section == RawDriverFile::endOfFile)
            break;
        std::string key, value;
        if (splitDriverEntry(line, key, value))
            store(section, key, value);
    }
}

std::string enclose(const std::string& text) { return "<" + text + ">"; }

std::string dataItems(const std::string& text)
{
    std::string items;
    // The unsigned loop type keeps bytes above 127 positive: 0xE9 becomes 233, not -23.
    for (unsigned char c : text) {
        if (!items.empty())
            items += ',';
        items += std::to_string(static_cast<int>(c));
    }
    return items;
}

bool firstQuoted(const std::string& value, std::string& quoted, size_t* after)
{
    const size_t open = value.find('"');
    if (open == std::string::npos)
        return false;
    const size_t close = value.find('"', open + 1);
    quoted = value.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    if (after)
        *after = close == std::string::npos ? value.size() : close + 1;
    return true;
}

std::vector<std::string> quotedTexts(const std::string& value)
{
    std::vector<std::string> texts;
    size_t at = 0;
    std::string text;
    size_t after = 0;
    while (at < value.size() && firstQuoted(value.substr(at), text, &after)) {
        texts.push_back(text);
        // The value of after counts from the start of the cut-off piece, so it is added to at. For
        // "a","b" the first round adds 3 and the second 4.
        at += after;
    }
    return texts;
}

int leadingInt(const std::string& text) { return std::atoi(text.c_str()); }

void storeFontEntry(std::map<std::string, BarCodeFontEntry>& table, const std::string& face, const std::string& value)
{
    const std::vector<std::string> texts = quotedTexts(value);
    if (texts.empty())
        return;
    BarCodeFontEntry entry;
    entry.present = true;
    entry.command = texts[0];
    // Only a list gets outer commas; "10" stays bare, and fitListedSize then accepts whatever size
    // is asked.
    if (texts.size() > 1)
        entry.sizeText = texts[1].find(',') != std::string::npos ? "," + texts[1] + "," : texts[1];
    if (texts.size() > 2)
        entry.third = texts[2];
    table[face] = entry;
    for (size_t i = 3; i < texts.size(); ++i)
        table[texts[i]] = entry;
}

BarCodeFontEntry findFontEntry(const std::map<std::string, BarCodeFontEntry>& table, const std::string& face)
{
    const auto found = table.find(face);
    return found == table.end() ? BarCodeFontEntry() : found->second;
}

bool fitListedSize(const std::string& sizeText, int& size)
{
    if (sizeText.empty() || sizeText[0] != ',')
        return true;
    // The commas around the number stop 1 from matching inside 12.
    if (sizeText.find("," + std::to_string(size) + ",") != std::string::npos)
        return true;
    std::vector<int> sizes;
    for (size_t at = 1; at < sizeText.size();) {
        const size_t comma = sizeText.find(',', at);
        if (comma == std::string::npos)
            break;
        if (comma > at)
            sizes.push_back(leadingInt(sizeText.substr(at, comma - at)));
        at = comma + 1;
    }
    if (sizes.empty())
        return true;
    // The last listed value not above size wins, so the list has to rise. With ",8,10,12," a size
    // of 11 becomes 10, 20 becomes 12, and 7 takes the first, 8.
    int chosen = sizes.front();
    for (int listed : sizes)
        if (listed <= size)
            chosen = listed;
    size = chosen;
    return false;
}
