// The conversion log of one imported list (see TConversionLog.h).
#include "import/driver/TConversionLog.h"

#include "import/files/QP2RecordFile.h"

#include <filesystem>

// Keeps one text log on disk through a single output stream and the name it was last opened under.
// Create comes first; ReadLines and Delete then work from the remembered name, and lines written
// while the log is closed are dropped without an error.
void TConversionLog::Create(const std::string& fileName)
{
    Close();
    fileName_ = fileName;
    out_.open(fileName, std::ios::binary | std::ios::trunc);
    if (!out_) throw EInOutError("Unable to create the conversion log " + fileName);
}

void TConversionLog::WriteLine(const std::string& text)
{
    if (out_.is_open()) out_ << text << "\r\n" << std::flush;
}

void TConversionLog::MoveTo(const std::string& fileName)
{
    Close();
    std::error_code ec;
    std::filesystem::rename(fileName_, fileName, ec);
    if (ec) throw EInOutError("Unable to rename the conversion log to " + fileName);
    fileName_ = fileName;
    // Append mode keeps the lines written under the old name; truncating here would lose them.
    out_.open(fileName, std::ios::binary | std::ios::app);
    if (!out_) throw EInOutError("Unable to open the conversion log " + fileName);
}

void TConversionLog::Close()
{
    if (out_.is_open()) out_.close();
}

std::vector<std::string> TConversionLog::ReadLines() const
{
    std::vector<std::string> lines;
    // A file that cannot be opened reads as no lines at all, not as an error.
    std::ifstream in(fileName_, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A carriage return inside a line (the counts lines end with one) starts another.
        std::size_t cr;
        // Text "a\r" is stored as a, CR, CR, LF: the pop takes one CR, the loop pushes "a", and
        // the empty rest follows as a blank line.
        while ((cr = line.find('\r')) != std::string::npos) {
            lines.push_back(line.substr(0, cr));
            line.erase(0, cr + 1);
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

void TConversionLog::Delete()
{
    Close();
    std::error_code ignored;
    if (!fileName_.empty()) std::filesystem::remove(fileName_, ignored);
}
