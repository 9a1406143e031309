// The print-job parser: reads a print-job XML file with expat and turns its
// elements, as they arrive, into calls on the attached engine (report lines
// with headings and tabs, labels, forms), or writes label record files
// itself when the engine's output is a label file. It also lists and selects
// page layout overrides, forwards preview and print calls to the engine, and
// keeps the first error of a job as a code, a type and a description.
//
// Texts reach the engine in the job's own 8-bit bytes: expat reads the file
// as ISO-8859-1 and hands UTF-8 to the handlers, which turn it back.
#pragma once

#include "printengine/core/PageEngine.h"
#include "printengine/jobs/FormValue.h"
#include "printengine/jobs/PageLayoutDriver.h"
#include "printengine/jobs/PostalLabel.h"
#include "printengine/jobs/RawDriverFinder.h"
#include "printengine/jobs/XMLAttributes.h"
#include "printengine/jobs/XMLParserExceptions.h"
#include "platform/os/FileNames.h"
#include "platform/os/StagedOutput.h"

#include <expat.h>

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class PrintEngine;

class XMLParser {
public:
    XMLParser();
    ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Engine.
    void SetPrintEngine(PrintEngine* engine);
    void SetDriverDirectory(const std::string& directory);
    void SetFontDirectory(const std::string& directory);
    std::vector<std::string> GetPrinterDrivers(bool withHeadings);
    void SelectPrinter(const std::string& printerOrOutput, const std::string& driverName);
    void SelectPrinterDialog(const std::string& driverName);

    // Jobs.
    void Parse(const std::string& fileName);
    void Parse(std::FILE* input);
    void StampForm(const std::string& formFile, const std::string& dataOrFileName);
    int PreviewPageDC(int page, cairo_t* dc, int top, int bottom, int left, int right);
    void PrintAll();
    void PrintRange(const std::string& ranges);
    double GetPageHeight();
    double GetPageWidth();
    std::string GetReturnValues();

    // Page layout overrides: kind LabelPage (8) or ReportPage (16).
    std::vector<std::string> GetPageLayouts(int kind);
    void SetPageLayout(int kind, const std::string& name);
    // The text of the last xml_GetPageLayouts, kept until the next one.
    const char* storePageLayoutText(std::string text);

    // Test mode and progress.
    bool SetTestMode(bool on);
    int SetTestMode(int mode);
    bool GetTestMode();
    void SetProgressCallback(ProgressCallback callback);

    // Errors.
    bool IsError();
    int GetErrorCode();
    int GetErrorType();
    std::vector<std::string> GetErrorDescription();
    std::vector<std::string> GetErrorDescription(int code, int type);

private:
    // One element of the job language: where it may stand and what it does.
    struct ElementRule {
        const char* name;
        int parentLevel;  // current level as the start tag arrives; -1 anywhere
        int jobKind;      // 0 in any job
        bool (XMLParser::*accepts)() const;
        void (XMLParser::*start)(const XMLAttributes&);
        void (XMLParser::*end)();
    };
    static const std::vector<ElementRule>& elementRules();
    const ElementRule* findRule(const std::string& name) const;

    // The expat side.
    static void StartHandler(void* userData, const XML_Char* name, const XML_Char** atts);
    static void EndHandler(void* userData, const XML_Char* name);
    static void CharacterDataHandler(void* userData, const XML_Char* s, int len);
    void startElement(const std::string& name, const XMLAttributes& attributes);
    void endElement(const std::string& name);
    void parseOpenFile(std::FILE* input);
    void startClean();
    void chooseOutput();
    void nameSplitFiles();
    void parseWithLabelFiles(std::FILE* input);
    void putLabelFilesInPlace();
    [[noreturn]] void failWithExpatError();

    // Errors and progress.
    void recordError(int code, int type);
    void storeResult(int result);
    void progress(int code, int value);
    void misplaced(const std::string& name);
    void trace(const std::string& line) const;
    class TraceCall;

    // Outputs.
    bool labelFileOutput() const { return csvOutput || js2Output || lb2Output || lb2xOutput; }
    void set_page_engine();
    void prepareOutput();
    void openLabelFile(const std::string& fileName, bool writeHeader);
    [[noreturn]] void failLabelFile(const std::string& what, const std::exception& e);
    PrintEngine& engine() { return *printEngine; }

    // Conditions of the rule table.
    bool inSettingsElement() const { return inSettings && depth == 3; }
    bool noLayoutOverride() const { return !(jobKind == 2 && pageLayoutOverride); }

    // Root, job and settings elements (XMLParserElements.cpp).
    void startPrintJob(const XMLAttributes&);
    void endPrintJob();
    bool startJob(int kind, int progressCode, const char* missingEngineTrace);
    void copyReportHeader(const XMLAttributes& attributes);
    void startReport(const XMLAttributes&);
    void endReport();
    void startLabels(const XMLAttributes&);
    void endLabels();
    void startForm(const XMLAttributes&);
    void endForm();
    void startSettings(const XMLAttributes&);
    void skipSettings(const XMLAttributes&);
    void endSettings();
    void pageSize(const XMLAttributes&);
    void pageMargins(const XMLAttributes&);
    void font(const XMLAttributes&);
    void header(const XMLAttributes&);
    void footer(const XMLAttributes&);
    void columns(const XMLAttributes&);
    void fixed(const XMLAttributes&);
    void duplicate(const XMLAttributes&);
    void print(const XMLAttributes&);
    void labelSize(const XMLAttributes&);
    void labelMargins(const XMLAttributes&);
    void labelSpacing(const XMLAttributes&);
    void marker(const XMLAttributes&);

    // Report body elements (XMLParserReport.cpp).
    void tabClear(const XMLAttributes&);
    void tab(const XMLAttributes&);
    void tabs(const XMLAttributes&);
    void startText(int mode);
    std::string takeText();
    void startHeading(const XMLAttributes&);
    void endHeading();
    void startReportLine(const XMLAttributes&);
    void endReportLine();
    void columnBreak(const XMLAttributes&);
    void pageBreak(const XMLAttributes&);
    void page(const XMLAttributes&);
    void clearHeading(const XMLAttributes&);

    // Label elements (XMLParserLabels.cpp).
    static void addPostalFieldRules(std::vector<ElementRule>& rules);
    bool inAddressLabel() const { return labelKind == 1; }
    bool inPostalLabel() const { return labelKind == 5; }
    void clearLabelTexts();
    void writeLabelText(const std::string& text);
    void writeCsvRow(const std::string& row);
    bool recordsOtherLabels();
    void startTextLabel(const XMLAttributes&);
    void endTextLabel();
    void startAddressLabel(const XMLAttributes&);
    void endAddressLabel();
    void startContainerLabel(const XMLAttributes&, int kind, const char* secondName);
    void startSackLabel(const XMLAttributes&);
    void startTrayLabel(const XMLAttributes&);
    void endSackLabel();
    void endTrayLabel();
    void startPostalLabel(const XMLAttributes&);
    void endPostalLabel();
    void writePostalRecord();
    void openSectionFile(const std::string& section);
    void startLabelLine(const XMLAttributes&);
    void endLabelLine();
    void planetBarcode(const XMLAttributes&);
    void postnetBarcode(const XMLAttributes&);
    void startPostalField(const XMLAttributes&);
    void endPostalField();
    void startReplaceBreak(const XMLAttributes&);
    void endReplaceBreak();
    void ignoreElement(const XMLAttributes&);

    // Form elements (XMLParserForms.cpp).
    void startLayout(const XMLAttributes&);
    void startData(const XMLAttributes&);
    void startDatum(const XMLAttributes&);
    void endDatum();
    void lowerLevel();

    // Output choice, from the engine's driver name at each parse.
    bool csvHeaderOutput = false;
    bool csvOutput = false;
    bool ipjOutput = false;
    bool js2Output = false;
    bool lb2Output = false;
    bool lb2xOutput = false;
    bool splitBySection = false;
    bool testMode = false;
    int errorCode = 0;
    // The label files of a job, each written beside its name and put in
    // place together once the job parsed without an error; then a split
    // output's old section files that the job did not write go too.
    std::map<std::string, std::unique_ptr<vxos::StagedOutput>> labelFiles;
    std::ostream* outputFile = nullptr;  // the label file being written
    // The files a split output may have written before: the output's name
    // and its section files' (<name>-1 to <name>-99).
    std::vector<std::string> splitFileNames;
    std::FILE* inputFile = nullptr;
    int errorType = 0;
    XML_Parser expatParser = nullptr;
    std::vector<std::string> errorDescription;
    std::vector<std::string> printerNames;
    std::vector<std::string> pageLayoutNames;
    bool inPrintJob = false;
    bool inSettings = false;
    int depth = 0;
    int labelOrder = 0;
    int labelKind = 0;
    int textMode = 0;
    int recordCount = 0;
    // A split output's section files, named beside the output in its folder.
    std::optional<vxos::FilesBeside> sectionFiles;
    std::string formDataSource;
    std::string driverDirectory = "./";
    std::string fontDirectory = "./";
    std::string formLayoutSource;
    std::string textBuffer;
    int jobKind = 0;
    int pageCount = 0;
    std::unique_ptr<RawDriverFinder> labelLayoutFinder, reportLayoutFinder;
    std::unique_ptr<PageLayoutDriver> pageLayoutOverride;
    PrintEngine* printEngine = nullptr;
    ProgressCallback progressCallback = nullptr;
    std::unique_ptr<std::string> pageLayoutText;

    // The label being read. Address, sack and tray labels keep their texts
    // here; a postal label keeps its own, apart from the Intelligent Mail
    // parts and the list data.
    struct LabelTexts {
        std::string planet, endorsement, key, name, company, address1, address2, address3, postnet;
        std::string imbcid, imstid, immid, imsn;
    };
    LabelTexts labelTexts;
    std::string listId, listSection;
    bool labelBreak = false;
    bool replaceBreakWithBundle = false;
    bool wideBreak = false;
    int addressLineCount = 0;
    int postalFieldId = 0;
    std::shared_ptr<PostalLabel> postalLabel;
    std::string currentListSection;

    // Inline datums of form jobs; emptied at each form.
    ValueTable formValues;
    std::string datumName;
    // The name of the element whose start tag is being handled.
    std::string openElementName;

    // Engines made by SelectPrinter and SelectPrinterDialog, freed when
    // replaced or with the parser.
    std::unique_ptr<PrintEngine> ownedEngine;
    // The elements open now, each with the rule that raised the level at its
    // start (null for those that did not): their end tags act by it.
    std::vector<const ElementRule*> openElements;
    // An exception a handler raised: expat is stopped and it leaves Parse.
    std::exception_ptr handlerException;
};
