/*
 * Keeps an INI file as a plain list of text lines and searches that list anew for each read or
 * write. The constructor loads the lines; reading and writing both look up the section header
 * first and then the key below it, and UpdateFile puts the whole list back on disk. Changes stay
 * in memory until UpdateFile is called. Positions found in the list hold only until a line is
 * inserted.
 */
#include "foundation/system/VxIniFile.h"

#include "foundation/text/VxStrUtil.h"
#include "base/VxException.h"

#include <cstdio>
#include <fstream>
#include <strings.h>

namespace {

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool IsHeader(const std::string& line)
{
    const std::string t = Trim(line);
    // The length check keeps a lone "[" from counting as both brackets, and keeps size() - 2 in
    // FindSection from wrapping round.
    return t.size() >= 2 && t.front() == '[' && t.back() == ']';
}

}  // namespace

TVxIniFile::TVxIniFile(std::string path) : path_(std::move(path))
{
    std::ifstream in(path_, std::ios::binary);
    // Taken before the first read, so an empty file still counts as existing.
    exists_ = in.good();
    std::string line;
    while (std::getline(in, line)) {
        // UpdateFile ends each line with "\r\n", so a kept '\r' would be doubled on saving.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(line);
    }
}

long TVxIniFile::FindSection(const std::string& section) const
{
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!IsHeader(lines_[i]))
            continue;
        const std::string t = Trim(lines_[i]);
        if (SameText(Trim(t.substr(1, t.size() - 2)), section))
            return static_cast<long>(i);
    }
    return -1;
}

long TVxIniFile::FindKey(long header, const std::string& key) const
{
    // Stops at the next header, so a key of the same name in a later section is not found.
    for (size_t i = static_cast<size_t>(header) + 1; i < lines_.size() && !IsHeader(lines_[i]); ++i) {
        const size_t eq = lines_[i].find('=');
        if (eq != std::string::npos && SameText(Trim(lines_[i].substr(0, eq)), key))
            return static_cast<long>(i);
    }
    return -1;
}

std::string TVxIniFile::ReadString(const std::string& section, const std::string& key,
                                   const std::string& fallback) const
{
    const long header = FindSection(section);
    const long line = header < 0 ? -1 : FindKey(header, key);
    if (line < 0)
        return fallback;
    const std::string& text = lines_[static_cast<size_t>(line)];
    // Only the first '=' divides the line and the value is not trimmed: "a = b=c" gives " b=c".
    return text.substr(text.find('=') + 1);
}

void TVxIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    const std::string entry = key + "=" + value;
    long header = FindSection(section);
    if (header < 0) {
        lines_.push_back("[" + section + "]");
        lines_.push_back(entry);
        return;
    }
    const long line = FindKey(header, key);
    if (line >= 0) {
        lines_[static_cast<size_t>(line)] = entry;
        return;
    }
    size_t end = static_cast<size_t>(header) + 1;
    while (end < lines_.size() && !IsHeader(lines_[end]))
        ++end;
    // With the header at 0, a key at 1, a blank at 2 and the next header at 3, `end` falls from 3
    // to 2 and the new key goes above the blank.
    while (end > static_cast<size_t>(header) + 1 && Trim(lines_[end - 1]).empty())
        --end;  // keep the blank line that parts two sections after the new key
    lines_.insert(lines_.begin() + static_cast<long>(end), entry);
}

void TVxIniFile::UpdateFile() const
{
    const std::string temporary = path_ + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines_)
            out << line << "\r\n";
        // Flushing first brings a failed write of buffered text to light in the check below.
        out.flush();
        if (!out)
            throw EVxException("Cannot write " + path_);
    }
    if (std::rename(temporary.c_str(), path_.c_str()) != 0) {
        std::remove(temporary.c_str());
        throw EVxException("Cannot write " + path_);
    }
}
