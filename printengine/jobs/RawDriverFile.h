// The line reader of the driver files in the driver folder: small INI-like
// text files whose kind is told by their extension. It trims each line, keeps
// the last section line ("[Name]") as the current section and turns the end
// of the input (or a line too long to read) into the section "*EOF*". Every
// kind's parser walks a file with it; the kinds' own sections and keys belong
// to their parsers.
#pragma once

#include <fstream>
#include <map>
#include <string>

enum DriverKind : int { DotMatrix = 1, BarCode = 4, LabelPage = 8, ReportPage = 16, TextOutput = 32 };

class RawDriverFile {
public:
    // Without a file name nothing is opened: the reader serves the lookups only.
    RawDriverFile();
    explicit RawDriverFile(const std::string& fileName);
    virtual ~RawDriverFile();
    RawDriverFile(const RawDriverFile&) = delete;
    RawDriverFile& operator=(const RawDriverFile&) = delete;

    // The next line, trimmed; empty for a section line, which becomes the
    // current section.
    std::string readLine();
    std::string currentSection() const { return currentSection_; }

    // "bci" -> BarCode ...; 0 for any other text (case-sensitive).
    int kindOfExtension(const std::string& extension) const;
    // BarCode -> ".bci" ...; one of the five kind bits only.
    std::string extensionOfKind(int kind) const;

    static constexpr const char* endOfFile = "*EOF*";
    static constexpr size_t longestLine = 4998;

protected:
    const std::string& fileName() const { return fileName_; }

private:
    void buildLookups();

    std::string fileName_;
    std::string currentLine_;
    std::string currentSection_;
    std::ifstream input_;
    std::map<std::string, int> kindByExtension_;
    std::map<int, std::string> patternByKind_;
};

// An entry line "key=value" split at its first "=", nothing trimmed; false for
// a line that is empty or holds no "=".
bool splitDriverEntry(const std::string& line, std::string& key, std::string& value);
