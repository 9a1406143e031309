// Output selection, the life of the page engine, printing, preview and the
// end of a job.
#include "printengine/core/PrintEngine.h"

#include "printengine/core/CupsPrinters.h"
#include "printengine/core/GDIExceptions.h"
#include "printengine/core/GDIPageEngine.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <iostream>

#include <unistd.h>

namespace {
// Compared exactly, case included: "CSV" selects label file mode, "csv" is looked up as a raw
// driver.
const char* const labelFileKinds[] = {"CSV", "CSVN", "CSVH", "CSVHN", "IPJ", "JS2",
                                      "JS2N", "LB2", "LB2N", "LB2X", "LB2XN"};

bool isLabelFileKind(const std::string& name)
{
    return std::find(std::begin(labelFileKinds), std::end(labelFileKinds), name) != std::end(labelFileKinds);
}

// Characters a spooler document name must not carry.
bool keepsInDocumentName(unsigned char c)
{
    static const std::string refused = "'\"%:/\\?*;<>|";
    // Bytes from 0x80 up pass, so UTF-8 names survive. The parameter must be unsigned: as a
    // negative char such a byte would fall below 0x20 and be dropped.
    return c >= 0x20 && c != 0x7F && refused.find(static_cast<char>(c)) == std::string::npos;
}

// A name taken from a line of the printer list: "\tname\n".
std::string cleanDriverName(std::string name)
{
    // Drops the tab and the last character, whatever that is: "\tname\n" has six characters, and
    // four from position 1 give "name".
    if (!name.empty() && name[0] == '\t')
        name = name.size() >= 2 ? name.substr(1, name.size() - 2) : std::string();
    if (!name.empty() && name.back() == '\n')
        name.erase(name.size() >= 2 ? name.size() - 2 : 0);
    return name;
}
}  // namespace

PrintEngine::PrintEngine() = default;

PrintEngine::~PrintEngine()
{
    // A document not closed leaves the old output.
    printed_ = false;
    // An exception leaving a destructor would end the process, so a failing close is swallowed
    // here.
    try {
        closePrinter();
    } catch (const std::exception&) {
    }
    // Composers draw on the page engine: they go before it.
    reportEngine_.reset();
    labelEngine_.reset();
    formEngine_.reset();
    // output_ is declared after pageEngine_ and would be destroyed first. Resetting the page
    // engine here lets it go while the output stream it was given still exists.
    pageEngine_.reset();
    barCodeFinder_.reset();
    dotMatrixFinder_.reset();
    textOutputFinder_.reset();
    listText_.reset();
}

// finder refers to one of the engine's own members: the finder built here stays there after the
// listing, and findDriverFile searches it later.
void PrintEngine::appendFinderNames(std::unique_ptr<DriverFinder>& finder, int mask, const char* heading,
                                    const char* objectText, bool namesOnly, bool raiseAgain)
{
    if (!namesOnly)
        printerNames_.push_back(heading);
    const RawOutputSupport& raw = rawOutputSupport();
    if (!raw.makeFinder)
        return;
    try {
        finder = raw.makeFinder(driverDirectory_, mask);
        // Names go in one by one, so those read before an exception stay in the list.
        while (finder && finder->hasNext())
            printerNames_.push_back(finder->next());
    } catch (const std::exception& e) {
        std::cerr << "PrintEngine::getAllPrinterNames(const string) reports exception \"" << e.what() << '"'
                  << objectText << std::endl;
        // The bare throw passes on the original exception with its own type.
        if (raiseAgain)
            throw;
    }
}

// Besides listing, this builds the three finders that findDriverFile needs, so it has to run
// before a raw driver is selected.
std::vector<std::string> PrintEngine::getAllPrinterNames(const std::string& driverDirectory, bool namesOnly)
{
    driverDirectory_ = driverDirectory;
    printerNames_.clear();
    printerNames_.push_back("CSV");
    if (!namesOnly)
        printerNames_.push_back("GDI:");
    printerNames_.push_back("gdi");
    appendFinderNames(barCodeFinder_, DRIVER_BAR_CODE, "Bar Code:", " trying to create a BarCode RawDriverFinder.",
                      namesOnly, false);
    appendFinderNames(dotMatrixFinder_, DRIVER_DOT_MATRIX, "Dot Matrix:",
                      " trying to create a DotMatrix RawDriverFinder.", namesOnly, false);
    // Only this last search passes its failure on to the caller; a failing bar code or dot matrix
    // search is logged and the listing continues.
    appendFinderNames(textOutputFinder_, DRIVER_TEXT_OUTPUT, "Text Output:",
                      " trying to create a TextOutput RawDriverFinder.", namesOnly, true);
    // With headings the order of the list carries the grouping, so only the plain list is sorted.
    if (namesOnly)
        std::sort(printerNames_.begin(), printerNames_.end());
    return printerNames_;
}

int PrintEngine::selectPrinter(const std::string& driverName, const std::string& printerOrFile)
{
    driverName_ = driverName;
    // Just one of printerName_ and outputFileName_ is filled and the other is cleared, because
    // createPageEngine decides by them whether to open an output file.
    if (driverName == "gdi") {
        printerName_ = printerOrFile;
        outputFileName_.clear();
    } else {
        outputFileName_ = printerOrFile;
        printerName_.clear();
    }
    return createPageEngine();
}

std::string PrintEngine::findDriverFile(const std::string& name)
{
    // The first finder that knows the name wins, in the order bar code, dot matrix, text output.
    DriverFinder* finders[] = {barCodeFinder_.get(), dotMatrixFinder_.get(), textOutputFinder_.get()};
    for (DriverFinder* finder : finders) {
        if (!finder)
            continue;
        const std::string file = finder->findFile(name);
        if (!file.empty()) {
            // A text output driver switches to line mode: labels are then queued in this object
            // and printed by noMoreLabels instead of being laid out by a label engine.
            if (finder == textOutputFinder_.get())
                lineMode_ = true;
            return file;
        }
    }
    // The driver counts as unknown only when all three finders were there to be asked; otherwise
    // the exception tells that a finder is missing.
    if (barCodeFinder_ && dotMatrixFinder_ && textOutputFinder_)
        throw NoSuchDriverException(name);
    throw DriverFinderMissingException(name);
}

int PrintEngine::createPageEngine()
{
    // The composers draw on the page engine: they cannot outlive it.
    reportEngine_.reset();
    labelEngine_.reset();
    formEngine_.reset();
    // A raw page engine was given the stream of output_, so it goes before output_ can be replaced
    // below.
    pageEngine_.reset();
    labelFileMode_ = isLabelFileKind(driverName_);
    // Label record files get no page engine and no output opened here; calls that need a page
    // engine raise an exception in this mode.
    if (labelFileMode_)
        return 0;

    if (!output_ || !output_->IsOpen()) {
        if (!outputFileName_.empty()) {
            try {
                output_ = std::make_unique<vxos::StagedOutput>(outputFileName_, vxos::StagedOutput::Access::Private);
            } catch (const std::exception& e) {
                throw OutputFileException(outputFileName_, e.what());
            }
            // A fresh output starts as not printed, so closing without printing abandons it.
            printed_ = false;
        } else if (printerName_.empty())
            throw OutputDestinationMissingException();
    } else if (driverName_.empty()) {
        throw NoSuchDriverException();
    }

    const std::string name = cleanDriverName(driverName_);
    // Returns with pageEngine_ empty.
    if (name == "pdflib")
        return 4;
    if (name == "gdi") {
        // A "file:" printer whose folder cannot take the file is refused
        // now, not after the whole job has been laid out.
        if (isFilePrinter(printerName_)) {
            const std::string path = filePrinterPath(printerName_, 1);
            // Made absolute first, since a bare file name such as "out.pdf" has an empty parent
            // path; this way the current directory is checked.
            const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
            if (!std::filesystem::is_directory(folder) || ::access(folder.c_str(), W_OK) != 0)
                throw OutputFileException(path);
        }
        // Held in a local of the concrete type for setFontDirectory and moved to the member once
        // it is set up.
        auto gdi = std::make_unique<GDIPageEngine>(pageRectangle_, topBarCode_, printerName_);
        gdi->setFontDirectory(fontDirectory_);
        pageEngine_ = std::move(gdi);
    } else {
        const std::string driverFile = findDriverFile(name);
        const RawOutputSupport& raw = rawOutputSupport();
        // Without an open output or a registered maker pageEngine_ stays empty, and the check
        // below raises the exception.
        if (output_ && output_->IsOpen() && raw.makePageEngine)
            pageEngine_ = raw.makePageEngine(pageRectangle_, topBarCode_, output_->Stream(), driverFile);
    }
    if (!pageEngine_)
        throw PageEngineMissingException();
    pageEngine_->setDocumentName(documentName_);
    return 0;
}

int PrintEngine::selectPrinterDialog(const std::string& driverName)
{
    const std::string chosen = defaultPrinterName();
    // With no default printer the earlier selection stays as it was.
    if (chosen.empty())
        return 11;
    return selectPrinter(driverName, chosen);
}

int PrintEngine::setFontDirectory(const std::string& directory)
{
    // The directory is handed over when the page engine is created, so a later change would not
    // reach it and is refused.
    if (pageEngine_)
        return 6;
    fontDirectory_ = directory;
    return 0;
}

void PrintEngine::setDocumentName(const std::string& name)
{
    std::string cleaned;
    // Unwanted characters are dropped, not replaced, and trailing spaces go afterwards: "Labels
    // 5/7: A " becomes "Labels 57 A".
    for (char c : name)
        if (keepsInDocumentName(static_cast<unsigned char>(c)))
            cleaned += c;
    while (!cleaned.empty() && cleaned.back() == ' ')
        cleaned.pop_back();
    documentName_ = cleaned;
    if (pageEngine_)
        pageEngine_->setDocumentName(documentName_);
}

int PrintEngine::enableDebugMode()
{
    if (pageEngine_)
        return 6;
    debugMode_ = true;
    return 0;
}

int PrintEngine::disableDebugMode()
{
    if (pageEngine_)
        return 6;
    debugMode_ = false;
    return 0;
}

int PrintEngine::setTopBarCode()
{
    // Refused once a page engine exists, because the flag is a constructor argument of the engine.
    if (pageEngine_)
        return 6;
    topBarCode_ = true;
    return 0;
}

PageEngine& PrintEngine::requirePageEngine()
{
    if (!pageEngine_)
        throw PageEngineMissingException();
    return *pageEngine_;
}

int PrintEngine::beginPage()
{
    requirePageEngine().beginPage();
    return 0;
}

int PrintEngine::endPage()
{
    // The report engine draws on the page engine, so it ends its page first. Either may be absent;
    // unlike most page calls, this one then does nothing for it.
    if (reportEngine_)
        reportEngine_->endPage();
    if (pageEngine_)
        pageEngine_->endPage();
    return 0;
}

int PrintEngine::endDoc()
{
    // endPage accepts a missing page engine, so the check has to come before it and before the
    // dereference below.
    requirePageEngine();
    endPage();
    pageEngine_->endDoc();
    return 0;
}

int PrintEngine::beginRegion(const LinearScaleableDouble& x, const LinearScaleableDouble& y,
                             const LinearScaleableDouble& width, const LinearScaleableDouble& height)
{
    requirePageEngine().beginRegion(x, y, width, height);
    return 0;
}

int PrintEngine::endRegion()
{
    requirePageEngine().endRegion();
    return 0;
}

int PrintEngine::printDoc()
{
    // Label file mode has no page engine, so this must return before one is required.
    if (labelFileMode_)
        return 0;
    requirePageEngine().printDoc();
    // Reached only when printing raised nothing; otherwise the flag is left alone and a first
    // failed print leaves the output to be abandoned.
    printed_ = true;
    return 0;
}

int PrintEngine::printPage(int page)
{
    requirePageEngine().printPage(page);
    printed_ = true;
    return 0;
}

int PrintEngine::printPageRanges(const std::string& ranges)
{
    requirePageEngine().printPageRanges(ranges);
    printed_ = true;
    return 0;
}

int PrintEngine::getPageCount() { return requirePageEngine().getPageCount(); }

int PrintEngine::previewPage(int page, cairo_t* dc, int top, int bottom, int left, int right)
{
    return requirePageEngine().previewPage(page, dc, top, bottom, left, right);
}

int PrintEngine::cancel()
{
    // Cleared before the page engine is required, so the output counts as not printed even if that
    // call raises an exception.
    printed_ = false;
    requirePageEngine().cancel();
    return 0;
}

// Ends the job but keeps the page engine and the driver choice. The composers are destroyed in
// releaseJobContent while the page engine they draw on is still alive.
int PrintEngine::closePrinter()
{
    if (pageEngine_)
        pageEngine_->cancel();
    lineMode_ = false;
    releaseJobContent();
    // The raw output takes the target's place only whole and printed; its
    // stream stays, closed, for the page engine that still holds it.
    const bool printed = std::exchange(printed_, false);
    if (output_ && output_->IsOpen() && !printed)
        output_->Abandon();
    if (output_ && output_->IsOpen()) {
        try {
            output_->Commit();
        } catch (const std::exception& e) {
            throw GDIEndDocException(e.what());
        }
    }
    return 0;
}

const char* PrintEngine::storeListText(std::string text)
{
    // The returned pointer is good until the next call or the end of this object, whichever comes
    // first.
    listText_ = std::make_unique<std::string>(std::move(text));
    return listText_->c_str();
}
