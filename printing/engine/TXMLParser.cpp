// TXMLParser and TFoParser over the library's xml_* and fo_* functions.
#include "printing/engine/TXMLParser.h"

#include "foundation/config/utConfig.h"
#include "printing/dialogs/TPdgChoosePrinters.h"
#include "printing/engine/TPrintEngine.h"
#include "printing/library/VxPrintLibrary.h"

namespace {

// Drives the print library's two parsers through its xml_* and fo_* functions. Establish comes
// first: it picks an engine, creates the library parser and attaches it, and the other calls pass
// that handle on. Parsing, stamping, layout listing and engine changes run inside Guarded, which
// turns a library failure into parseError_, and ReportParseError then hands that text on once the
// library call is over. The dialog methods share pageLayoutList_ with GetPageLayouts.
constexpr const char* kXMLParserClass = "TXMLParser";

// Text getters fill a caller's buffer, so the zero-filled string is cut at the first NUL: "abc" in
// 1024 bytes comes back with length 3. A getter that writes nothing gives an empty string, and one
// that fills the buffer without a NUL keeps the full size.
std::string FromBuffer(void (*get)(void*, char*, int), void* parser, int size)
{
    std::string buffer(size, '\0');
    get(parser, buffer.data(), size);
    buffer.resize(buffer.find('\0') == std::string::npos ? buffer.size() : buffer.find('\0'));
    return buffer;
}

std::string ProgressText(void (*get)(int, int, char*, int), int code, int value)
{
    char buffer[128] = {};
    get(code, value, buffer, sizeof buffer);
    // Forces an end within the buffer, so at most 127 characters are returned even if the library
    // fills all 128.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

// Takes the progress callback back from the library whatever way the
// parse ends.
template <class SetCallback> struct CallbackTakenBack {
    SetCallback set;
    void* parser;
    ~CallbackTakenBack() { set(parser, nullptr); }
};

}  // namespace

// ---- TXMLParser ----

TXMLParser::~TXMLParser()
{
    // The handle is null when Establish never ran. Testing it first also keeps the destructor from
    // loading the library, which could throw.
    if (libraryHandle_)
        PrintLibrary().delXMLParser(libraryHandle_);
}

void TXMLParser::Establish(QWidget* owner, TPrintEngine& label, TPrintEngine& report, TPrintEngine& renewal)
{
    if (!printEngine_)
        printEngine_ = &report;
    // The handle must be filled before SetPrintEngine, which returns early without one. The engine
    // is chosen earlier still because the library parser is created on its handle.
    PrintLibrary().newXMLParser(&libraryHandle_, printEngine_->Handle());
    SetPrintEngine(printEngine_);
    if (!ConfigTree)
        return;  // no configuration: no saved choices to apply
    TPdgChoosePrinters dialog(owner);
    dialog.LoadPrinterDefaults(&GetPageLayouts(1), label, report, renewal);
    dialog.ApplyPrinterChoices();
}

// Returns whether the choices were applied, not the dialog's exec result. The dialog receives a
// pointer to pageLayoutList_, so that list must not be refilled for another kind while the dialog
// is using it.
bool TXMLParser::ChoosePrinters(QWidget* owner, TPrintEngine& label, TPrintEngine& report, TPrintEngine& renewal,
                                bool saveToList)
{
    WriteCodeTrace(kXMLParserClass, "create dgChoose");
    TPdgChoosePrinters dialog(owner);
    dialog.SaveToList = saveToList;
    WriteCodeTrace(kXMLParserClass, "set printer defaults");
    dialog.LoadPrinterDefaults(&GetPageLayouts(1), label, report, renewal);
    WriteCodeTrace(kXMLParserClass, "show dgChoose");
    dialog.exec();
    const bool applied = dialog.Applied();
    WriteCodeTrace(kXMLParserClass, "free dgChoose");
    return applied;
}

// Takes the same path as ChoosePrinters but never shows the dialog: the loaded defaults are
// applied at once, with SaveToList set beforehand.
void TXMLParser::SavePrinterDefaultsToList(QWidget* owner, TPrintEngine& label, TPrintEngine& report,
                                           TPrintEngine& renewal)
{
    WriteCodeTrace(kXMLParserClass, "create dgChoose");
    TPdgChoosePrinters dialog(owner);
    dialog.SaveToList = true;
    WriteCodeTrace(kXMLParserClass, "set printer defaults");
    dialog.LoadPrinterDefaults(&GetPageLayouts(1), label, report, renewal);
    WriteCodeTrace(kXMLParserClass, "save printer defaults");
    dialog.ApplyPrinterChoices();
    WriteCodeTrace(kXMLParserClass, "free dgChoose");
}

void TXMLParser::SetPrintEngine(TPrintEngine* engine)
{
    // Stored before the library call so that a failure is reported through the new engine. With a
    // null engine the library is given a null handle, and a failure is thrown instead.
    printEngine_ = engine;
    if (!libraryHandle_)
        return;
    Guarded([&] { PrintLibrary().xmlSetPrintEngine(libraryHandle_, engine ? engine->Handle() : nullptr); });
    ReportParseError();
}

void TXMLParser::ParseFile(const std::string& fileName)
{
    const TVxPrintLibrary& library = PrintLibrary();
    // Guarded clears this too, but only at the parse itself; clearing here keeps an earlier job's
    // text from surviving if one of the setup calls throws.
    parseError_.clear();
    library.xmlSetProgressCallback(libraryHandle_, progressCallback_);
    {
        // The inner block ends before ReportParseError, so the library no longer holds the
        // callback when an error box opens or an exception is thrown.
        CallbackTakenBack<decltype(library.xmlSetProgressCallback)> takenBack{library.xmlSetProgressCallback,
                                                                              libraryHandle_};
        // Sent before every parse, so a layout changed on the engine since the last job takes
        // effect. Without an engine the library keeps the layout it has.
        if (printEngine_)
            library.xmlSetPageLayout(libraryHandle_, printEngine_->PageLayoutKind, printEngine_->PageLayout.c_str());
        Guarded([&] { library.xmlParse(libraryHandle_, fileName.c_str()); });
    }
    ReportParseError();
}

void TXMLParser::StampForm(const std::string& formFile, const std::string& dataFile)
{
    Guarded([&] { PrintLibrary().xmlStampForm(libraryHandle_, formFile.c_str(), dataFile.c_str()); });
    ReportParseError();
}

// The first entry is always empty, and it is the only one without an engine or when the library
// gives no names. The returned reference is to a member that the next call refills.
const std::vector<std::string>& TXMLParser::GetPageLayouts(int kind)
{
    pageLayoutList_.assign(1, std::string());
    if (!printEngine_)
        return pageLayoutList_;
    const char* names = nullptr;
    const std::string folder = printEngine_->DriverPath;
    Guarded([&] { PrintLibrary().xmlGetPageLayouts(libraryHandle_, folder.c_str(), kind, &names); });
    ReportParseError();
    const std::string text = names ? names : "";
    size_t start = 0;
    // Splits at newlines: "A\nB" gives "A" from 0 to 1, then "B" from 2 to 3, for a list of "",
    // "A", "B". A final newline adds no entry, but a blank line in the middle does.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        pageLayoutList_.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pageLayoutList_;
}

// Guarded calls this from its catch block, so it goes to the library directly; using Guarded here
// would re-enter the error handling.
std::string TXMLParser::GetLastErrorMessage()
{
    return FromBuffer(PrintLibrary().xmlGetLastErrorMessage, libraryHandle_, 1024);
}

std::string TXMLParser::GetProgressText(int code, int value)
{
    return ProgressText(PrintLibrary().xmlGetProgressText, code, value);
}

std::string TXMLParser::GetReturnValues()
{
    return FromBuffer(PrintLibrary().xmlGetReturnValues, libraryHandle_, 2048);
}

bool TXMLParser::SetTestMode(bool on)
{
    return PrintLibrary().xmlSetTestMode(libraryHandle_, on ? 1 : 0) != 0;
}

bool TXMLParser::GetTestMode()
{
    return PrintLibrary().xmlGetTestMode(libraryHandle_) != 0;
}

// ---- TFoParser ----

TFoParser::~TFoParser()
{
    if (libraryHandle_)
        PrintLibrary().delFoParser(libraryHandle_);
}

// Only the report engine matters here, as the default when none was set. Unlike TXMLParser, no
// saved printer choices are applied.
void TFoParser::Establish(QWidget*, TPrintEngine&, TPrintEngine& report, TPrintEngine&)
{
    if (!printEngine_)
        printEngine_ = &report;
    PrintLibrary().newFoParser(&libraryHandle_, printEngine_->Handle());
    SetPrintEngine(printEngine_);
}

void TFoParser::SetPrintEngine(TPrintEngine* engine)
{
    printEngine_ = engine;
    if (!libraryHandle_)
        return;
    Guarded([&] { PrintLibrary().foSetPrintEngine(libraryHandle_, engine ? engine->Handle() : nullptr); });
    ReportParseError();
}

// Follows the same order as TXMLParser::ParseFile, including taking the callback back before
// reporting, but sends no page layout.
void TFoParser::ParseFile(const std::string& fileName)
{
    const TVxPrintLibrary& library = PrintLibrary();
    parseError_.clear();
    library.foSetProgressCallback(libraryHandle_, progressCallback_);
    {
        CallbackTakenBack<decltype(library.foSetProgressCallback)> takenBack{library.foSetProgressCallback,
                                                                             libraryHandle_};
        Guarded([&] { library.foParse(libraryHandle_, fileName.c_str()); });
    }
    ReportParseError();
}

std::string TFoParser::GetLastErrorMessage()
{
    return FromBuffer(PrintLibrary().foGetLastErrorMessage, libraryHandle_, 1024);
}

std::string TFoParser::GetProgressText(int code, int value)
{
    return ProgressText(PrintLibrary().foGetProgressText, code, value);
}

std::string TFoParser::GetReturnValues()
{
    return FromBuffer(PrintLibrary().foGetReturnValues, libraryHandle_, 2048);
}

bool TFoParser::SetTestMode(bool on)
{
    return PrintLibrary().foSetTestMode(libraryHandle_, on ? 1 : 0) != 0;
}

bool TFoParser::GetTestMode()
{
    return PrintLibrary().foGetTestMode(libraryHandle_) != 0;
}
