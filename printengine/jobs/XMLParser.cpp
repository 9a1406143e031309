// The print-job parser's life, its parse loop on expat, its error model and
// the members that forward to the engine. The elements themselves are in
// XMLParserElements.cpp and XMLParserReport.cpp.
#include "printengine/jobs/XMLParser.h"

#include "printengine/core/PrintEngine.h"
#include "printengine/core/WindowsText.h"

#include <filesystem>
#include <iostream>

namespace {
// An encoding given to expat overrides the one the document declares, so job bytes are read as
// Latin-1 whatever the XML declaration says. Expat hands text to the handlers as UTF-8.
const char* const jobEncoding = "ISO-8859-1";

// What a driver name means for a job. A split row writes its list sections to files of their own,
// and a csvHeader row also needs csv set.
struct OutputRow {
    const char* driver;
    bool csv, csvHeader, js2, lb2, lb2x, ipj, split;
};
const OutputRow outputTable[] = {
    {"CSV", true, false, false, false, false, false, false},
    {"CSVN", true, false, false, false, false, false, true},
    {"CSVH", true, true, false, false, false, false, false},
    {"CSVHN", true, true, false, false, false, false, true},
    {"JS2", false, false, true, false, false, false, false},
    {"JS2N", false, false, true, false, false, false, true},
    {"LB2", false, false, false, true, false, false, false},
    {"LB2N", false, false, false, true, false, false, true},
    {"LB2X", false, false, false, false, true, false, false},
    {"LB2XN", false, false, false, false, true, false, true},
    {"IPJ", false, false, false, false, false, true, false},
};

// Indexed by the error code of type 1; the range test in GetErrorDescription must grow with this
// table.
const char* const parserErrorTexts[] = {"NO PARSER ERROR", "XML TAG IS NOT RECOGNIZED OR IS AT THE WRONG LEVEL",
                                        "UNABLE TO OPEN THE FORM FIELDS FILE", "UNABLE TO OPEN THE FORM DATA FILE"};

const char* boolText(bool b) { return b ? "true" : "false"; }
}  // namespace

// Entry and exit lines of a member in test mode.
class XMLParser::TraceCall {
public:
    // The entry line is printed here and the exit line by the destructor, so early returns and
    // exceptions close the block too. The parser must outlive this object.
    TraceCall(const XMLParser& parser, const std::string& entry) : parser_(parser) { parser_.trace(entry); }
    ~TraceCall() { parser_.trace(exit_); }
    // Sets the text for the destructor to print, so it has to run before the member returns. A
    // bool picks the plain overload below and prints as a word, not as 0 or 1.
    template <class T> void returns(const T& value) { exit_ = "} : " + std::to_string(value); }
    void returns(bool value) { exit_ = std::string("} : ") + boolText(value); }

private:
    const XMLParser& parser_;
    std::string exit_ = "}";
};

XMLParser::XMLParser()
{
    expatParser = XML_ParserCreate(jobEncoding);
    if (!expatParser)
        throw XMLSetupException();
}

XMLParser::~XMLParser()
{
    if (expatParser)
        XML_ParserFree(expatParser);
    // Covers a file opened by name. A handle passed in by the caller is not stored here and stays
    // the caller's to close.
    if (inputFile)
        std::fclose(inputFile);
}

void XMLParser::trace(const std::string& line) const
{
    if (testMode)
        std::cout << line << std::endl;
}

// ---- engine ------------------------------------------------------------------

void XMLParser::SetPrintEngine(PrintEngine* engine)
{
    TraceCall call(*this, "XMLParser::SetPrintEngine(PrintEngine * print_engine) {");
    // Frees an owned engine when another one takes over, but not when the same pointer is set
    // again. An engine passed in from outside is used without being owned.
    if (ownedEngine && ownedEngine.get() != engine)
        ownedEngine.reset();
    printEngine = engine;
}

void XMLParser::SetDriverDirectory(const std::string& directory)
{
    TraceCall call(*this, "XMLParser::SetDriverDirectory(const string directory : " + directory + ") {");
    // Stored even without an engine, because SelectPrinter, GetPrinterDrivers and GetPageLayouts
    // use it later.
    driverDirectory = directory;
    if (printEngine)
        printEngine->getAllPrinterNames(directory);
}

void XMLParser::SetFontDirectory(const std::string& directory)
{
    TraceCall call(*this, "XMLParser::SetFontDirectory(const string directory : " + directory + ") {");
    fontDirectory = directory;
    if (printEngine)
        printEngine->setFontDirectory(directory);
}

std::vector<std::string> XMLParser::GetPrinterDrivers(bool withHeadings)
{
    TraceCall call(*this, std::string("XMLParser::GetPrinterDrivers(bool : ") + boolText(withHeadings) + ") {");
    // A throwaway engine does the listing, so the engine in use and its selected printer are left
    // alone. The flag is inverted on the way: the engine's argument has the opposite sense of
    // withHeadings.
    PrintEngine temporary;
    printerNames = temporary.getAllPrinterNames(driverDirectory, !withHeadings);
    return printerNames;
}

void XMLParser::SelectPrinter(const std::string& printerOrOutput, const std::string& driverName)
{
    TraceCall call(*this, "XMLParser::SelectPrinter(const string printer : " + printerOrOutput +
                              ", const string driver : " + driverName + ") {");
    auto made = std::make_unique<PrintEngine>();
    // The old owned engine is freed in this call, while made still holds the new one. Ownership
    // moves over afterwards, so printEngine points to a live engine throughout.
    SetPrintEngine(made.get());
    ownedEngine = std::move(made);
    printEngine->getAllPrinterNames(driverDirectory);
    printEngine->setFontDirectory(fontDirectory);
    // Assigned directly and not through recordError, so a new selection replaces an earlier code,
    // even by 0.
    errorCode = printEngine->selectPrinter(driverName, printerOrOutput);
    if (errorCode != 0)
        errorType = 3;
}

void XMLParser::SelectPrinterDialog(const std::string& driverName)
{
    TraceCall call(*this, "XMLParser::SelectPrinterDialog(const string driver : " + driverName + ") {");
    auto made = std::make_unique<PrintEngine>();
    // The same handover as in SelectPrinter: set the pointer first, then move the ownership.
    SetPrintEngine(made.get());
    ownedEngine = std::move(made);
    printEngine->setFontDirectory(fontDirectory);
    errorCode = printEngine->selectPrinterDialog(driverName);
    if (errorCode != 0)
        errorType = 3;
}

// ---- jobs --------------------------------------------------------------------

void XMLParser::startClean()
{
    // A job that stopped midway leaves its depth and open elements behind, so both Parse forms
    // start here. This also clears an error left by selecting a printer; what counts from now on
    // is the job's own first error.
    depth = 0;
    inPrintJob = false;
    inSettings = false;
    jobKind = 0;
    labelOrder = across;
    textMode = 0;
    labelKind = 0;
    textBuffer.clear();
    openElements.clear();
    handlerException = nullptr;
    errorCode = 0;
    errorType = 0;
    outputFile = nullptr;
    labelFiles.clear();
    splitFileNames.clear();
    sectionFiles.reset();
}

void XMLParser::Parse(const std::string& fileName)
{
    TraceCall call(*this, "XMLParser::Parse(string const input_file : " + fileName + ") {");
    startClean();
    inputFile = std::fopen(fileName.c_str(), "r");
    if (!inputFile) {
        trace("XML Parser failed to open " + fileName);
        std::cerr << "XML Parser failed to open " << fileName << std::endl;
        errorCode = -1;
        errorType = 1;
        throw XMLFileOpenException();
    }
    try {
        parseWithLabelFiles(inputFile);
    } catch (...) {
        // Closed and set to null before the exception goes on, so that the destructor does not
        // close the handle a second time.
        std::fclose(inputFile);
        inputFile = nullptr;
        throw;
    }
    std::fclose(inputFile);
    inputFile = nullptr;
}

void XMLParser::Parse(std::FILE* input)
{
    TraceCall call(*this, "XMLParser::Parse(FILE * input_handle) {");
    startClean();
    parseWithLabelFiles(input);
}

// A job that raises or records an error leaves the label files it wrote
// unplaced: the previous ones stay.
void XMLParser::parseWithLabelFiles(std::FILE* input)
{
    try {
        parseOpenFile(input);
        // An error can be recorded without an exception, for instance by a misplaced tag, so a
        // normal return from parseOpenFile is not enough.
        if (errorCode == 0)
            putLabelFilesInPlace();
    } catch (...) {
        // The pointer is cleared along with the staged files, so it cannot outlast them. The same
        // pair of steps follows a normal end.
        outputFile = nullptr;
        labelFiles.clear();
        throw;
    }
    outputFile = nullptr;
    labelFiles.clear();
}

void XMLParser::putLabelFilesInPlace()
{
    outputFile = nullptr;
    // Borrowed pointers: labelFiles keeps owning the files while they are put in place.
    std::vector<vxos::StagedOutput*> files;
    for (auto& [name, file] : labelFiles)
        files.push_back(file.get());
    // An earlier split output's files this job did not write, found under
    // the folder's lock as the files are put in place.
    std::vector<std::string> stale;
    // If a split job wrote its first file and "-1", the names from "-2" to "-99" are stale. For an
    // output that is not split the name list is empty, so nothing is.
    for (const std::string& name : splitFileNames)
        if (!labelFiles.count(name))
            stale.push_back(name);
    try {
        vxos::StagedOutput::PutTogether(files, stale);
    } catch (const std::exception& e) {
        std::cerr << "XML Parser failed to write the label files: " << e.what() << std::endl;
        errorCode = -1;
        errorType = 1;
        // parseWithLabelFiles catches this on its way out and drops the staged files.
        throw XMLFileOpenException();
    }
}

void XMLParser::chooseOutput()
{
    const std::string driver = printEngine ? printEngine->getDriverName() : std::string();
    // Cleared first, so a job without an engine, or with a driver that is not in the table, does
    // not inherit the last job's form.
    csvOutput = csvHeaderOutput = js2Output = lb2Output = lb2xOutput = ipjOutput = splitBySection = false;
    for (const OutputRow& row : outputTable) {
        if (driver != row.driver)
            continue;
        csvOutput = row.csv;
        csvHeaderOutput = row.csvHeader;
        js2Output = row.js2;
        lb2Output = row.lb2;
        lb2xOutput = row.lb2x;
        ipjOutput = row.ipj;
        splitBySection = row.split;
    }
}

// A split output is refused before anything is written when its output is
// no file (a pipe, a device): its sections are files of their own.
void XMLParser::nameSplitFiles()
{
    // The engine is there: splitBySection is set only by a driver name that matched, and without
    // an engine that name is empty.
    const std::string output = printEngine->getOutputFileName();
    try {
        sectionFiles.emplace(output, lb2Output ? ".lb2" : js2Output ? ".js2" : ".csv");
    } catch (const std::exception& e) {
        failLabelFile("cannot write the label files by list section", e);
    }
    // The first file keeps the output's own name; 1 to 99 get "-1" to "-99". These are the names a
    // split job could have used, not the ones it will write, and putLabelFilesInPlace picks the
    // stale ones from them.
    for (int i = 0; i < 100; ++i)
        splitFileNames.push_back(i == 0 ? output : sectionFiles->Name("-" + std::to_string(i)));
}

void XMLParser::failWithExpatError()
{
    errorCode = -1;
    errorType = 2;
    trace(std::string("libexpat reports error: ") + XML_ErrorString(XML_GetErrorCode(expatParser)));
    throw XMLParsingException();
}

void XMLParser::parseOpenFile(std::FILE* input)
{
    // Has to come first, as it sets splitBySection and the flags that nameSplitFiles reads.
    chooseOutput();
    if (splitBySection)
        nameSplitFiles();
    // An expat parser that has finished or was stopped takes no more input until it is reset, and
    // this object may parse several jobs.
    if (!XML_ParserReset(expatParser, jobEncoding)) {
        errorCode = -1;
        errorType = 2;
        trace(std::string("libexpat reports error: ") + XML_ErrorString(XML_GetErrorCode(expatParser)));
        progress(1, 0);
        throw XMLSetupException();
    }
    // The second number tells the stage: 0 for a failed reset, 1 for the start, 2 for the end of
    // the input.
    progress(1, 1);
    // The reset clears the user data and the handlers, so they are set again for each job.
    XML_SetUserData(expatParser, this);
    XML_SetElementHandler(expatParser, StartHandler, EndHandler);
    XML_SetCharacterDataHandler(expatParser, CharacterDataHandler);

    // One byte more than is read at a time, for the terminator; expat itself goes by the count.
    char buffer[4097];
    for (int reads = 1;; ++reads) {
        if (testMode)
            std::cout << reads << ' ';
        const size_t count = std::fread(buffer, 1, 4096, input);
        buffer[count] = '\0';
        // A read error ends the loop like the end of the file. Expat is then told that the input
        // is over and reports a document cut short as an error.
        const bool last = std::feof(input) || std::ferror(input);
        // A file of exactly 4096 bytes takes two rounds: the first read fills the buffer without
        // meeting the end, and the second passes 0 bytes with last set, which expat accepts.
        const XML_Status status = XML_Parse(expatParser, buffer, static_cast<int>(count), last);
        // Looked at before the status: stopping expat also makes XML_Parse return an error, which
        // would hide the handler's own exception behind an XML error.
        if (handlerException) {
            const std::exception_ptr raised = handlerException;
            handlerException = nullptr;
            std::rethrow_exception(raised);
        }
        if (status == XML_STATUS_ERROR)
            failWithExpatError();
        if (last)
            break;
    }
    depth = 0;
    inPrintJob = false;
    progress(1, 2);
}

// ---- the expat handlers ------------------------------------------------------

namespace {
// A handler's exception may not cross expat (C): it is kept, expat stopped,
// and Parse raises it again.
template <class Act>
void guarded(XML_Parser parser, std::exception_ptr& kept, const char* signature, Act act)
{
    // Expat may still deliver some calls after it was stopped; they must neither act nor replace
    // the first exception.
    if (kept)
        return;
    try {
        act();
    } catch (const std::exception& e) {
        std::cerr << signature << '"' << e.what() << "\"." << std::endl;
        kept = std::current_exception();
        // XML_FALSE makes the stop final, so the parse cannot be resumed.
        XML_StopParser(parser, XML_FALSE);
    } catch (...) {
        kept = std::current_exception();
        XML_StopParser(parser, XML_FALSE);
    }
}
}  // namespace

void XMLParser::StartHandler(void* userData, const XML_Char* name, const XML_Char** atts)
{
    XMLParser& xml = *static_cast<XMLParser*>(userData);
    guarded(xml.expatParser, xml.handlerException,
            "XMLParser::StartHandler(void, const XML_Char, const XML_Char) reports exception ", [&] {
                XMLAttributes attributes;
                // Expat passes names and values in turn, ended by a null pointer, hence the step
                // of two. Values are converted from UTF-8 to the job's 8-bit bytes, while names
                // are taken as they come.
                for (const XML_Char** a = atts; a && a[0]; a += 2)
                    attributes.emplace_back(a[0], utf8ToWindows1252(a[1]));
                xml.startElement(name, attributes);
            });
}

void XMLParser::EndHandler(void* userData, const XML_Char* name)
{
    XMLParser& xml = *static_cast<XMLParser*>(userData);
    guarded(xml.expatParser, xml.handlerException,
            "XMLParser::EndHandler(void, const XML_Char) reports reports exception ", [&] { xml.endElement(name); });
}

void XMLParser::CharacterDataHandler(void* userData, const XML_Char* s, int len)
{
    XMLParser& xml = *static_cast<XMLParser*>(userData);
    if (xml.testMode)
        std::cout << "CharacterDataHandler(void *userData, const XML_Char *s, int len) {\nline="
                  << std::string(s, static_cast<size_t>(len)) << "\n}" << std::endl;
    // Expat may deliver one run of text in several pieces, so they are appended. In mode 0 text is
    // dropped, such as the blanks between elements. The buffer holds UTF-8, unlike the converted
    // attribute values.
    if (xml.textMode != 0)
        xml.textBuffer.append(s, static_cast<size_t>(len));
}

const XMLParser::ElementRule* XMLParser::findRule(const std::string& name) const
{
    // The first rule that fits wins, so the order matters among rules of one name. A negative
    // parentLevel fits any depth, jobKind 0 any job, and a rule without accepts has no further
    // condition.
    for (const ElementRule& rule : elementRules()) {
        if (name != rule.name)
            continue;
        if (rule.parentLevel >= 0 && rule.parentLevel != depth)
            continue;
        if (rule.jobKind != 0 && rule.jobKind != jobKind)
            continue;
        if (rule.accepts && !(this->*rule.accepts)())
            continue;
        return &rule;
    }
    return nullptr;
}

void XMLParser::startElement(const std::string& name, const XMLAttributes& attributes)
{
    TraceCall call(*this, "StartHandler(void *userData, const XML_Char *name, const XML_Char **atts) {");
    if (testMode) {
        std::string tag = "<" + name;
        for (const auto& [key, value] : attributes)
            tag += " " + key + "=\"" + value + "\"";
        trace(tag + ">");
    }
    const int before = depth;
    const ElementRule* rule = findRule(name);
    // A negative parent level marks the rule that may open a print job.
    const bool isPrintJob = rule && rule->parentLevel < 0;
    // Elements outside a print job are passed over without an error. The null entry is still
    // pushed, because endElement pops one entry for each end tag.
    if (!inPrintJob && !isPrintJob) {
        trace("199");
        openElements.push_back(nullptr);
        return;
    }
    if (!rule) {
        // The error is recorded but parsing goes on. The depth does not change, so the children of
        // the refused element are matched at the level it stood on.
        misplaced(name);
        openElements.push_back(nullptr);
        return;
    }
    openElementName = name;
    (this->*rule->start)(attributes);
    // The end action is kept only if the start action went a level deeper. Going from depth 2 to 3
    // pushes the rule; staying at 2 pushes null, and the end tag then does nothing.
    openElements.push_back(depth > before ? rule : nullptr);
}

void XMLParser::endElement(const std::string& name)
{
    TraceCall call(*this, "EndHandler(void *userData, const XML_Char *name) {");
    trace("</" + name + ">");
    const ElementRule* rule = openElements.empty() ? nullptr : openElements.back();
    // Popped before the test for a print job, so that the stack stays in step with the tags
    // outside one as well.
    if (!openElements.empty())
        openElements.pop_back();
    if (!inPrintJob)
        trace("299");
    else if (rule && rule->end)
        (this->*rule->end)();
}

void XMLParser::misplaced(const std::string& name)
{
    // Code 1 of type 1 is the second text in parserErrorTexts. Being non-zero, it also keeps the
    // job's label files from being put in place.
    recordError(1, 1);
    trace("190");
    trace("Error! The " + name + " tag is invalid, either because it is at level " + std::to_string(depth) +
          " or it is being used in conjunction with a " + (jobKind == 2 ? "labels" : "report") + " printjob.");
}

// ---- errors and progress -----------------------------------------------------

void XMLParser::recordError(int code, int type)
{
    // A job keeps its first error: later successes do not clear it.
    if (errorCode != 0 || code == 0)
        return;
    // Code and type are set together, so that they describe the same failure.
    errorCode = code;
    errorType = type;
}

// Engine results of 0 pass without effect: results 0, 5 and 7 in turn leave code 5 with type 3.
void XMLParser::storeResult(int result) { recordError(result, 3); }

void XMLParser::progress(int code, int value)
{
    if (progressCallback)
        progressCallback(code, value);
}

bool XMLParser::IsError()
{
    TraceCall call(*this, "XMLParser::IsError() {");
    call.returns(errorCode != 0);
    return errorCode != 0;
}

int XMLParser::GetErrorCode()
{
    TraceCall call(*this, "XMLParser::GetErrorCode() {");
    call.returns(errorCode);
    return errorCode;
}

int XMLParser::GetErrorType()
{
    TraceCall call(*this, "XMLParser::GetErrorType() {");
    call.returns(errorType);
    return errorType;
}

std::vector<std::string> XMLParser::GetErrorDescription() { return GetErrorDescription(errorCode, errorType); }

std::vector<std::string> XMLParser::GetErrorDescription(int code, int type)
{
    TraceCall call(*this, "XMLParser::GetErrorDescription(int code : " + std::to_string(code) +
                              ", int type : " + std::to_string(type) + ") {");
    errorDescription.clear();
    // Code 0 means success whatever the type, and the answer is then this single entry.
    if (code == 0) {
        errorDescription.push_back("SUCCESS");
        return errorDescription;
    }
    errorDescription.push_back("vxPrintEngine.XLMParser");
    switch (type) {
    case 0:
        errorDescription.push_back("NO_ERROR_TYPE");
        errorDescription.push_back(std::to_string(code));
        break;
    case 1:
        errorDescription.push_back("PARSER_ERROR");
        // Code 2 gives its text and then the layout source. Code -1, set when the job file cannot
        // be opened, has no text and is listed by number.
        if (code >= 0 && code <= 3) {
            errorDescription.push_back(parserErrorTexts[code]);
        } else {
            errorDescription.push_back("UNKNOWN ERROR CODE:");
            errorDescription.push_back(std::to_string(code));
        }
        if (code == 2)
            errorDescription.push_back(formLayoutSource);
        if (code == 3) {
            errorDescription.push_back(formDataSource);
            errorDescription.push_back(formLayoutSource);
        }
        break;
    case 2:
        errorDescription.push_back("PARSER_XML_ERROR");
        // The text comes from expat's present state, not from the code passed in. Expat has no
        // text for "no error", and the empty entry then keeps the length of the list the same.
        if (const XML_LChar* expatText = XML_ErrorString(XML_GetErrorCode(expatParser)))
            errorDescription.push_back(expatText);
        else
            errorDescription.push_back("");
        break;
    case 3:
        errorDescription.push_back("PRINT_ENGINE_ERROR");
        break;
    // Type 7, set by StampForm and PreviewPageDC, ends here and is given as numbers: "7" and "-1".
    default:
        errorDescription.push_back("UNKNOWN ERROR TYPE:");
        errorDescription.push_back(std::to_string(type));
        errorDescription.push_back("ERROR CODE:");
        errorDescription.push_back(std::to_string(code));
        break;
    }
    return errorDescription;
}

// ---- test mode ---------------------------------------------------------------

bool XMLParser::SetTestMode(bool on)
{
    // The two trace lines fall under different modes: switching on prints just the closing brace,
    // switching off just the entry line. The old mode is returned so that a caller can restore it.
    trace(std::string("XMLParser::SetTestMode(bool new_mode : ") + boolText(on) + ") {");
    const bool previous = testMode;
    testMode = on;
    trace("}");
    return previous;
}

// The comparison yields a bool, so this calls the overload above and not itself.
int XMLParser::SetTestMode(int mode) { return SetTestMode(mode != 0) ? 1 : 0; }

bool XMLParser::GetTestMode()
{
    TraceCall call(*this, "XMLParser::GetTestMode() {");
    return testMode;
}

void XMLParser::SetProgressCallback(ProgressCallback callback)
{
    TraceCall call(*this, "XMLParser::SetProgressCallback(ProgressCallbackProcedure *) {");
    // Kept for the parser's own stages and handed to the current engine for its own, so both
    // report to one place.
    progressCallback = callback;
    if (printEngine)
        printEngine->setProgressCallback(callback);
}

// ---- forwarding to the engine ------------------------------------------------

void XMLParser::StampForm(const std::string& formFile, const std::string& dataOrFileName)
{
    TraceCall call(*this, "XMLParser::StampForm(string const form_file : " + formFile + ", string const xml_data_or_file_name) {");
    try {
        // The form engine is made on first use and serves later stamps.
        if (!engine().hasFormEngine())
            engine().createFormEngine();
        // A failing result is kept only if no error came before it, whereas an exception
        // overwrites the stored error below and is then passed on.
        storeResult(engine().stampForm(formFile, dataOrFileName));
    } catch (const std::exception& e) {
        errorCode = -1;
        errorType = 7;
        std::cerr << "XMLParser::StampForm(string const form_file, string const xml_data_or_file_name) reports exception \""
                  << e.what() << "\"." << std::endl;
        throw;
    }
}

int XMLParser::PreviewPageDC(int page, cairo_t* dc, int top, int bottom, int left, int right)
{
    TraceCall call(*this, "XMLParser::PreviewPageDC(int page_number : " + std::to_string(page) + ") {");
    try {
        // The result goes straight to the caller and is not recorded as an error; just an
        // exception sets the error state.
        return engine().previewPage(page, dc, top, bottom, left, right);
    } catch (const std::exception& e) {
        errorCode = -1;
        errorType = 7;
        std::cerr << "XMLParser::PreviewPageDC(int page_number, HDC hdc, int top, int bottom, int left, int right) "
                     "reports exception \""
                  << e.what() << "\"." << std::endl;
        throw;
    }
}

void XMLParser::PrintAll()
{
    TraceCall call(*this, "XMLParser::PrintAll() {");
    pageCount = engine().getPageCount();
    // With no pages nothing is sent to the engine. PrintRange has the same guard but leaves
    // pageCount as it was.
    if (pageCount > 0)
        engine().printDoc();
}

void XMLParser::PrintRange(const std::string& ranges)
{
    TraceCall call(*this, "XMLParser::PrintRange(const string ranges : " + ranges + ") {");
    if (engine().getPageCount() > 0)
        engine().printPageRanges(ranges);
}

double XMLParser::GetPageHeight() { return printEngine ? printEngine->getPageHeight() : 0.0; }

// As the XSL-FO front end does: the program never asks for a width here.
double XMLParser::GetPageWidth() { return printEngine ? printEngine->getPageHeight() : 0.0; }

std::string XMLParser::GetReturnValues() { return printEngine ? printEngine->returnValues() : std::string(); }

// ---- page layouts ------------------------------------------------------------

std::vector<std::string> XMLParser::GetPageLayouts(int kind)
{
    TraceCall call(*this, "XMLParser::GetPageLayouts(int kind : " + std::to_string(kind) + ") {");
    pageLayoutNames.clear();
    if (kind != LabelPage && kind != ReportPage)
        return pageLayoutNames;
    // A reference to the member, so the finder made here stays after the call: SetPageLayout looks
    // its names up in it.
    std::unique_ptr<RawDriverFinder>& finder = kind == LabelPage ? labelLayoutFinder : reportLayoutFinder;
    // Dropped before the new scan, so a failed one leaves no finder instead of one for an older
    // folder.
    finder.reset();
    try {
        finder = std::make_unique<RawDriverFinder>(driverDirectory, kind);
    } catch (const std::exception& e) {
        errorCode = -1;
        errorType = 3;
        std::cerr << "XMLParser::GetPageLayouts(const string, int) reports exception \"" << e.what()
                  << "\" trying to create a " << (kind == LabelPage ? "LabelPage" : "ReportPage")
                  << " RawDriverFinder." << std::endl;
        throw;
    }
    // This uses up the finder's cursor, but findFile searches the map and still works afterwards.
    while (finder->hasNext())
        pageLayoutNames.push_back(finder->next());
    return pageLayoutNames;
}

void XMLParser::SetPageLayout(int kind, const std::string& name)
{
    TraceCall call(*this, "XMLParser::SetPageLayout(int kind : " + std::to_string(kind) + ", const string name : " +
                              name + ") {");
    if (kind != LabelPage && kind != ReportPage)
        return;
    // Cleared before the checks, so an empty or unknown name takes the override away. Label and
    // report layouts share this one slot, and setting either replaces the other.
    pageLayoutOverride.reset();
    // Null until GetPageLayouts has run for this kind, so the names must be listed before one can
    // be chosen.
    RawDriverFinder* finder = (kind == LabelPage ? labelLayoutFinder : reportLayoutFinder).get();
    if (!finder || name.empty())
        return;
    const std::string file = finder->findFile(name);
    if (file.empty())
        return;
    try {
        pageLayoutOverride = std::make_unique<PageLayoutDriver>(file);
    } catch (const std::exception& e) {
        errorCode = -1;
        errorType = 3;
        std::cerr << "XMLParser::SetPageLayout(const string, const string) reports exception \"" << e.what()
                  << "\" trying to create a " << (kind == LabelPage ? "LabelPage" : "ReportPage")
                  << " PageLayoutDriver." << std::endl;
        // The override was cleared above, so after a failure none is in force.
        throw;
    }
}

const char* XMLParser::storePageLayoutText(std::string text)
{
    // The string lives in the parser so that a plain C pointer can be returned. The next call
    // frees it, so a caller who needs the text longer must copy it.
    pageLayoutText = std::make_unique<std::string>(std::move(text));
    return pageLayoutText->c_str();
}
