// Reading driver files line by line.
#include "printengine/jobs/RawDriverFile.h"

#include <cstring>

namespace {
// The carriage return is in the set so that a file with CR LF line ends reads the same where the
// stream does not translate them.
const char* const whiteSpace = " \t\n\v\f\r";

struct KindRow {
    int kind;
    const char* extension;
    const char* pattern;
};
const KindRow kindTable[] = {
    {DotMatrix, "dmi", "*.dmi"},   {BarCode, "bci", "*.bci"},     {LabelPage, "lpi", "*.lpi"},
    {ReportPage, "rpi", "*.rpi"},  {TextOutput, "toi", "*.toi"},
};
}  // namespace

RawDriverFile::RawDriverFile() { buildLookups(); }

RawDriverFile::RawDriverFile(const std::string& fileName) : fileName_(fileName)
{
    buildLookups();
    input_.open(fileName_, std::ios::in);
}

RawDriverFile::~RawDriverFile()
{
    if (input_.is_open())
        input_.close();
}

void RawDriverFile::buildLookups()
{
    for (const KindRow& row : kindTable) {
        // Both lookups come from the one table, so a new kind needs one new row.
        kindByExtension_[row.extension] = row.kind;
        patternByKind_[row.kind] = row.pattern;
    }
}

std::string RawDriverFile::readLine()
{
    // One character more than the longest line, so that a longer one fails.
    char buffer[longestLine + 1] = {};
    input_.getline(buffer, sizeof buffer);
    const bool good = input_.good();
    const bool atEnd = input_.eof();

    std::string line(buffer);
    const size_t first = line.find_first_not_of(whiteSpace);
    line = first == std::string::npos ? std::string() : line.substr(first, line.find_last_not_of(whiteSpace) - first + 1);
    // The section keeps its brackets, so callers compare with text such as "[Alias]".
    if (!line.empty() && line[0] == '[') {
        currentSection_ = line;
        currentLine_.clear();
    } else {
        currentLine_ = line;
    }
    // A last line without a line end still counts; anything else that left
    // the stream bad ends the input.
    if (!good && !(atEnd && !input_.bad() && std::strlen(buffer) > 0))
        currentSection_ = endOfFile;
    // Test currentSection() before using this text: a line too long leaves its first part here
    // while the section is already "*EOF*". A last line without a line end comes back under its
    // own section, and the next call reports the end. A file that did not open reports it on the
    // first call.
    return currentLine_;
}

int RawDriverFile::kindOfExtension(const std::string& extension) const
{
    const auto it = kindByExtension_.find(extension);
    return it == kindByExtension_.end() ? 0 : it->second;
}

std::string RawDriverFile::extensionOfKind(int kind) const
{
    const auto it = patternByKind_.find(kind);
    // The pattern "*.bci" without its star gives ".bci".
    return it == patternByKind_.end() ? std::string() : it->second.substr(1);
}

bool splitDriverEntry(const std::string& line, std::string& key, std::string& value)
{
    const size_t equals = line.find('=');
    if (line.empty() || equals == std::string::npos)
        return false;
    // "a=b=c" gives "a" and "b=c", and "a=" an empty value; when the result is false, both outputs
    // keep their old text.
    key = line.substr(0, equals);
    value = line.substr(equals + 1);
    return true;
}
