// Stamps USPS facsimile forms: reads a form package (a zip archive holding
// layout.xml and one page image per form page, SVG or EMF), merges a form
// data document into the layout's values, evaluates them and draws each
// page's image with its fields' texts on the page engine.
#pragma once

#include "printengine/core/FormEngine.h"
#include "printengine/jobs/FormData.h"

#include <map>
#include <string>

class FormPackageEngine : public FormEngine {
public:
    explicit FormPackageEngine(PageEngine& pageEngine);

    void setValueFont(const std::string& face, const LinearScaleableDouble& size) override;
    void stamp(const std::string& packageName, const std::string& data, bool dataIsDocument) override;
    std::string returnValues() const override { return returnValues_; }

    void stampFormFile(const std::string& packageName, const std::string& dataFileName);
    void stampFormText(const std::string& packageName, const std::string& dataText);
    void stamp(const std::string& packageName, FormData& data);

    // The smallest size an amount is drawn at to fit its box.
    static constexpr double smallestAmountPoints = 4.0;

private:
    // The layout text; the page images are kept by number.
    std::string readPackage(const std::string& packageName);
    void mergeData(FormFields& fields, FormData& data);
    void printPages(FormFields& fields);
    void drawField(const Value& value, double paperHeight, double lineHeight);
    // Draws an amount right-aligned, smaller when it does not fit.
    void drawAmount(const Value& value, const std::string& text, double y);

    PageEngine& pageEngine_;
    std::string fontFace_ = "Courier New Bold";
    LinearScaleableDouble fontSize_;
    std::map<int, std::string> pageNames_;
    std::map<int, std::string> pageImages_;
    std::string returnValues_;
};

// Installs the maker through which the engine object makes form engines.
void installFormPackageEngine();
