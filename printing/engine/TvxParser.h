// TvxParser: the program's side of one job parser of the print library.
// TXMLParser drives the print-job parser (jobs, labels, forms, the printer
// configuration), TFoParser the XSL-FO parser. A parser is attached to one
// TPrintEngine at a time and reports the library's failures through it.
#pragma once

#include "base/VxException.h"

#include <exception>
#include <string>
#include <vector>

class QWidget;
class TPrintEngine;

// An operation a parser class does not have.
class EAbstractError : public EVxException {
public:
    EAbstractError() : EVxException("Abstract Error") {}
};

using ProgressCallbackProcedure = void (*)(int code, int value);

// The library's last error text, trimmed; the failure's own text when the
// library recorded none.
std::string TrimmedLibraryError(const std::string& lastError, const std::exception& failure);

class TvxParser {
public:
    virtual ~TvxParser() = default;

    TPrintEngine* PrintEngine() const { return printEngine_; }

    virtual bool ChoosePrinters(QWidget* owner, TPrintEngine& label, TPrintEngine& report, TPrintEngine& renewal,
                                bool saveToList);
    virtual void Establish(QWidget* owner, TPrintEngine& label, TPrintEngine& report, TPrintEngine& renewal) = 0;
    virtual std::string GetLastErrorMessage() = 0;
    virtual const std::vector<std::string>& GetPageLayouts(int kind);
    virtual std::string GetProgressText(int code, int value) = 0;
    virtual std::string GetReturnValues() = 0;
    virtual bool GetTestMode() = 0;
    // The whole job text, through a temporary "~*.xml" file.
    virtual void Parse(const std::vector<std::string>& lines);
    virtual void ParseFile(const std::string& fileName) = 0;
    virtual void SavePrinterDefaultsToList(QWidget* owner, TPrintEngine& label, TPrintEngine& report,
                                           TPrintEngine& renewal);
    virtual void SetPrintEngine(TPrintEngine* engine) = 0;
    // The previous setting.
    virtual bool SetTestMode(bool on) = 0;
    virtual void StampForm(const std::string& formFile, const std::string& dataFile);

    void SetProgressCallback(ProgressCallbackProcedure callback) { progressCallback_ = callback; }
    static std::string EncodeElementData(const std::string& line);
    static std::vector<std::string>& EncodeStrings(std::vector<std::string>& lines);

    // The trimmed text of the library's last error after a failed call.
    const std::string& ParseError() const { return parseError_; }
    void* Handle() const { return libraryHandle_; }

protected:
    // Runs one library call; a failure raised inside the library becomes
    // ParseError (its last error text). Other exceptions pass unchanged.
    template <class F> void Guarded(F&& call);
    // ParseError through the engine's ReportError.
    void ReportParseError();

    TPrintEngine* printEngine_ = nullptr;
    void* libraryHandle_ = nullptr;
    std::string parseError_;
    std::vector<std::string> pageLayoutList_;
    ProgressCallbackProcedure progressCallback_ = nullptr;
};

template <class F> void TvxParser::Guarded(F&& call)
{
    parseError_.clear();
    try {
        call();
    } catch (const std::exception& e) {
        // Only library calls run here, so whatever arrives is the library's.
        parseError_ = TrimmedLibraryError(GetLastErrorMessage(), e);
    }
}

// Appends "<time>: In <class>, <step>." to CodeTrace.txt in the program's
// temporary folder; the first line of a run starts the file afresh.
void WriteCodeTrace(const std::string& className, const std::string& step);
