// TVxIniFile: a Windows-style INI file ("[Section]" lines, "key=value"
// lines), sections and keys compared without regard to case. Reads come
// from the file as loaded; writes change the loaded text and UpdateFile
// writes it back whole (through a temporary file, so a reader never sees
// half of it). Lines the program does not touch stay as they were.
#pragma once

#include <string>
#include <vector>

class TVxIniFile {
public:
    explicit TVxIniFile(std::string path);

    const std::string& FileName() const { return path_; }
    bool Exists() const { return exists_; }

    std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Raises EVxException when the file cannot be written.
    void UpdateFile() const;

private:
    // Index of the section's header line, or -1.
    long FindSection(const std::string& section) const;
    // Index of the key's line within the section starting at `header`, or -1.
    long FindKey(long header, const std::string& key) const;

    std::string path_;
    bool exists_ = false;
    std::vector<std::string> lines_;
};
