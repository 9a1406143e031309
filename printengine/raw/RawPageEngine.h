// The page engine of printers driven by command bytes (dot-matrix, bar-code
// label and text-output printers). While a page is composed it only records
// its texts and bar codes by position; at the end of the page it sends them,
// in the printer's reading order, through its raw line engine. Lines, boxes
// and previews produce nothing.
#pragma once

#include "printengine/core/PageEngine.h"
#include "printengine/raw/RawLineEngine.h"
#include "printengine/raw/RawPrintDriver.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>

class RawPageEngine : public PageEngine {
public:
    RawPageEngine(Rectangle& rectangle, bool topBarCode, std::ostream& output, const std::string& driverFile);
    ~RawPageEngine() override;

    bool openOutput() override;
    void beginDevicePage() override;
    bool hasFont(const std::string& face, const LinearScaleableDouble& size) override;
    void selectFont(const std::string& face, const LinearScaleableDouble& size) override;
    LinearScaleableDouble measureTextIn(const std::string& face, const LinearScaleableDouble& size,
                                        const std::string& text) override;
    LinearScaleableDouble measureText(const std::string& text) override;
    LinearScaleableDouble measureLineIn(const std::string& face, const LinearScaleableDouble& size) override;
    LinearScaleableDouble measureLine() override;
    void drawText(const Point& point, const std::string& text, int alignment) override;
    void drawPostnet(const Point& point, const std::string& digits) override { record(point, "Postnet", digits); }
    void drawPlanet(const Point& point, const std::string& digits) override { record(point, "Planet", digits); }
    void drawI2of5(const Point& point, const std::string& digits) override { record(point, "I2of5", digits); }
    void drawUsps4cb(const Point& point, const std::string& text) override { record(point, "usps4cb", text); }
    void drawIMb(const Point& point, const std::string& text) override { record(point, "IMb", text); }
    void endDevicePage() override;
    void endDeviceDocument() override;
    void printPages(const std::vector<int>&) override {}
    int driverKind() const override { return lineEngine_.getDriverKind(); }
    void printLabels(const std::vector<std::unique_ptr<Label>>& labels, ProgressCallback callback) override;

private:
    struct PageItem {
        Point position;
        std::string face;
        LinearScaleableDouble size;
        std::string text;
    };

    void record(const Point& point, const std::string& face, const std::string& text);
    LinearScaleableDouble widthOf(const std::string& text);
    Point printerPosition(const PageItem& item, int origin) const;

    std::unique_ptr<RawPrintDriver> driver_;
    RawLineEngine lineEngine_;
    std::multimap<PositionKey, PageItem> items_;
    std::ostream& output_;
};

// Style code of the line engine's font for an item's face.
int styleOfFace(const std::string& face);

// Makes the raw page engine the engine object's engine for raw drivers.
void installRawPageEngine();
