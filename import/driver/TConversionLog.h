// TConversionLog: the conversion log "<list name>_cnv.log" of one imported
// list, in the user's data folder. Lines end with CR LF; the file is
// created empty (replacing an older one) and written as the import goes.
#pragma once

#include <fstream>
#include <string>
#include <vector>

class TConversionLog {
public:
    // Creates the file empty; raises EInOutError when it cannot.
    void Create(const std::string& fileName);
    // Each line reaches the file at once: a log outlives an import that was killed.
    void WriteLine(const std::string& text = "");
    // Renames the open log; it goes on where it was.
    void MoveTo(const std::string& fileName);
    // Closing twice, or a file never created, does nothing.
    void Close();
    bool IsOpen() const { return out_.is_open(); }
    const std::string& FileName() const { return fileName_; }
    // The lines of the closed file, without their line ends.
    std::vector<std::string> ReadLines() const;
    // Removes the file (after Close).
    void Delete();

private:
    std::string fileName_;
    std::ofstream out_;
};
