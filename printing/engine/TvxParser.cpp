// The parts every job parser component shares: the temporary job file, the
// escaping helpers, the abstract operations and the code trace.
#include "printing/engine/TvxParser.h"

#include "foundation/system/VxFileUtil.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "printing/engine/TPrintEngine.h"

#include <filesystem>
#include <fstream>
#include <mutex>

// Supplies what both parsers inherit. Parse writes the job to a temporary file and passes its name
// to the derived ParseFile, whose failures come back through ReportParseError. Operations a parser
// does not override raise EAbstractError.
bool TvxParser::ChoosePrinters(QWidget*, TPrintEngine&, TPrintEngine&, TPrintEngine&, bool)
{
    throw EAbstractError();
}

const std::vector<std::string>& TvxParser::GetPageLayouts(int)
{
    throw EAbstractError();
}

void TvxParser::SavePrinterDefaultsToList(QWidget*, TPrintEngine&, TPrintEngine&, TPrintEngine&)
{
    throw EAbstractError();
}

void TvxParser::StampForm(const std::string&, const std::string&)
{
    throw EAbstractError();
}

std::string TrimmedLibraryError(const std::string& lastError, const std::exception& failure)
{
    std::string text = Trim(lastError);
    // "SUCCESS." means the library recorded no error, so the exception's text is used instead.
    if (text.empty() || text == "SUCCESS.")
        text = Trim(failure.what());
    return text;
}

// With an engine, even an empty text is passed on; without one, only a real error throws.
void TvxParser::ReportParseError()
{
    if (printEngine_)
        printEngine_->ReportError(parseError_);
    else if (!parseError_.empty())
        throw EvxPrintEngineException(parseError_);
}

void TvxParser::Parse(const std::vector<std::string>& lines)
{
    const std::string name = GetUniqueTempFileName(".xml");
    if (name.empty())
        throw EvxPrintEngineException("No temporary print job file can be made in " + GetProgramTempDir() + ".");
    // Declared before the file is written, so a failed write or parse also removes it. The
    // error_code form keeps the destructor from throwing.
    struct RemoveAtEnd {
        const std::string& name;
        ~RemoveAtEnd()
        {
            std::error_code ignored;
            std::filesystem::remove(name, ignored);
        }
    } removeAtEnd{name};
    {
        // The block closes the stream before ParseFile opens the file by name.
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << '\n';
        if (!out.flush())
            throw EvxPrintEngineException("The print job cannot be written to " + name + ".");
    }
    ParseFile(name);
}

// Escapes only the text between the first '>' and the next '<'. In "<Name>A & B</Name>" these are
// at 5 and 11, so "A & B" is escaped and the tags stay. A line lacking either is returned
// unchanged.
std::string TvxParser::EncodeElementData(const std::string& line)
{
    const size_t close = line.find('>');
    if (close == std::string::npos)
        return line;
    const size_t open = line.find('<', close + 1);
    if (open == std::string::npos)
        return line;
    return line.substr(0, close + 1) + EscapeXmlText(line.substr(close + 1, open - close - 1)) + line.substr(open);
}

std::vector<std::string>& TvxParser::EncodeStrings(std::vector<std::string>& lines)
{
    for (std::string& line : lines)
        line = EscapeXmlText(line);
    return lines;
}

void WriteCodeTrace(const std::string& className, const std::string& step)
{
    static std::mutex lock;
    static bool firstLine = true;
    // Guards firstLine and the file; the stream is destroyed before the lock is released, so lines
    // from different threads do not mix.
    std::lock_guard<std::mutex> guard(lock);
    const std::string file = GetProgramTempDir() + "/CodeTrace.txt";
    std::ofstream out(file, firstLine ? std::ios::trunc : std::ios::app);
    out << DateTimeToISO(WorkingNow()) << ": In " << className << ", " << step << ".\n";
    firstLine = false;
}
