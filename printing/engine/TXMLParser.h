// The two job parser components over the library's parsers.
#pragma once

#include "printing/engine/TvxParser.h"

// Two concrete parsers that share TvxParser's handle, engine pointer and error text. Establish
// creates the library parser that the other operations work on, and the destructor deletes it. An
// engine set before Establish is kept; otherwise the report engine is used.
class TXMLParser : public TvxParser {
public:
    ~TXMLParser() override;

    bool ChoosePrinters(QWidget* owner, TPrintEngine& label, TPrintEngine& report, TPrintEngine& renewal,
                        bool saveToList) override;
    // Creates the library parser and applies the saved printer choices to
    // the three engines without showing the dialog.
    void Establish(QWidget* owner, TPrintEngine& label, TPrintEngine& report, TPrintEngine& renewal) override;
    std::string GetLastErrorMessage() override;
    // The list is refilled by each call, so copy it to keep it.
    const std::vector<std::string>& GetPageLayouts(int kind) override;
    std::string GetProgressText(int code, int value) override;
    std::string GetReturnValues() override;
    bool GetTestMode() override;
    void ParseFile(const std::string& fileName) override;
    void SavePrinterDefaultsToList(QWidget* owner, TPrintEngine& label, TPrintEngine& report,
                                   TPrintEngine& renewal) override;
    void SetPrintEngine(TPrintEngine* engine) override;
    bool SetTestMode(bool on) override;
    void StampForm(const std::string& formFile, const std::string& dataFile) override;
};

// Printer choice, page layouts and form stamping are not overridden, so calling them raises
// EAbstractError from the base class.
class TFoParser : public TvxParser {
public:
    ~TFoParser() override;

    void Establish(QWidget* owner, TPrintEngine& label, TPrintEngine& report, TPrintEngine& renewal) override;
    std::string GetLastErrorMessage() override;
    std::string GetProgressText(int code, int value) override;
    std::string GetReturnValues() override;
    bool GetTestMode() override;
    void ParseFile(const std::string& fileName) override;
    // May be called before Establish, which then uses this engine.
    void SetPrintEngine(TPrintEngine* engine) override;
    bool SetTestMode(bool on) override;
};
