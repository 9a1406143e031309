// The abstract page recorder every output of the library goes through. The
// base keeps what all page engines share: document and page state, the page
// count and its progress report, the page sections (one per document, with the
// paper in force for it), the current font, the text region, page-range
// parsing, and placement (draw an item at a point, then move the pen past it).
// Implementations supply the device operations.
#pragma once

#include "printengine/core/PageGeometry.h"

#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
class Label;

// Progress report of the library: a code and a value (code 7: page finished).
using ProgressCallback = void (*)(int code, int value);

struct PageSection {
    int firstPage = 0;
    int lastPage = 0;
    Rectangle rectangle;
};

// Page numbers of a range text such as "1-3,5", "2-", "3-1" or "2 2", in the
// order given, duplicates kept; "0" or an empty last page means the last page.
// Only pages from 1 to pageCount are listed.
std::vector<int> parsePageRanges(const std::string& text, int pageCount);

class PageEngine {
public:
    PageEngine(Rectangle& rectangle, bool topBarCode);
    virtual ~PageEngine();
    PageEngine(const PageEngine&) = delete;
    PageEngine& operator=(const PageEngine&) = delete;

    // Device operations, called by the base.
    virtual bool openOutput() { return true; }
    virtual void beginDevicePage() = 0;
    virtual bool hasFont(const std::string& face, const LinearScaleableDouble& size) = 0;
    virtual void selectFont(const std::string& face, const LinearScaleableDouble& size) = 0;
    virtual LinearScaleableDouble measureTextIn(const std::string& face, const LinearScaleableDouble& size, const std::string& text) = 0;
    virtual LinearScaleableDouble measureText(const std::string& text) = 0;
    virtual LinearScaleableDouble measureLineIn(const std::string& face, const LinearScaleableDouble& size) = 0;
    virtual LinearScaleableDouble measureLine() = 0;
    virtual void drawText(const Point& point, const std::string& text, int alignment) = 0;
    virtual void drawPostnet(const Point& point, const std::string& digits) = 0;
    virtual void drawPlanet(const Point& point, const std::string& digits) = 0;
    virtual void drawI2of5(const Point& point, const std::string& digits) = 0;
    virtual void drawUsps4cb(const Point& point, const std::string& text) = 0;
    virtual void drawIMb(const Point& point, const std::string& text) = 0;
    // Bar codes kept within a width from the point. Engines that print bar
    // codes in their printer's own fonts draw them as drawI2of5 and
    // drawUsps4cb do.
    virtual void drawI2of5Within(const Point& point, const std::string& digits, const LinearScaleableDouble&)
    {
        drawI2of5(point, digits);
    }
    virtual void drawUsps4cbWithin(const Point& point, const std::string& bars, const LinearScaleableDouble&)
    {
        drawUsps4cb(point, bars);
    }
    // The narrowest width in which drawI2of5Within draws the container bar
    // code at its least narrow element (readableInterleaved2of5Dots); 0
    // where the printer's own font decides its width.
    virtual LinearScaleableDouble readableI2of5Width(const std::string&) { return LinearScaleableDouble(0, UNIT_IN); }
    virtual void drawBox(const Point&, const LinearScaleableDouble& /*height*/, const LinearScaleableDouble& /*width*/,
                         bool /*filled*/, int /*colour*/, const LinearScaleableDouble& /*thickness*/) {}
    virtual void drawLine(const Point&, const Point&, const LinearScaleableDouble& /*thickness*/) {}
    virtual void endDevicePage() = 0;
    virtual void endDeviceDocument() {}
    virtual void releaseDevice() {}
    virtual void printPageRanges(const std::string& ranges);
    virtual void printPages(const std::vector<int>& pages) = 0;
    virtual std::string outputText() { return std::string(); }

    // Document and page state.
    virtual bool startDocument();
    virtual void beginPage();
    virtual void endPage();
    virtual void endDoc();
    virtual void beginRegion(const LinearScaleableDouble& x, const LinearScaleableDouble& y,
                             const LinearScaleableDouble& width, const LinearScaleableDouble& height);
    virtual void endRegion() { region_.reset(); }
    virtual void printDoc();
    virtual void cancel();
    virtual void printPage(int page) { printPages({page}); }
    virtual int getPageCount() const { return pageCount_; }
    virtual void noOperation() {}
    virtual void underlayFromMemory(const unsigned char*, size_t) {}
    virtual void underlayFromFile(const std::string&) {}
    virtual void setDocumentName(const std::string& name) { documentName_ = name; }

    // Fonts, placement and measuring, used by the composers.
    virtual bool isFontAvailable(const std::string& face, const LinearScaleableDouble& size) { return hasFont(face, size); }
    virtual void setFont(const std::string& face, const LinearScaleableDouble& size);
    virtual void placeText(const Point& point, const std::string& text);
    virtual void placeAlignedText(const Point& point, const std::string& text, int alignment);
    virtual LinearScaleableDouble textWidthIn(const std::string& face, const LinearScaleableDouble& size, const std::string& text);
    virtual LinearScaleableDouble textWidth(const std::string& text);
    virtual LinearScaleableDouble lineHeightIn(const std::string& face, const LinearScaleableDouble& size);
    virtual LinearScaleableDouble lineHeight();
    virtual void placeI2of5(const Point& point, const std::string& digits);
    virtual void placeUsps4cb(const Point& point, const std::string& text);
    virtual void placeIMb(const Point& point, const std::string& text);
    virtual void placePlanet(const Point& point, const std::string& digits);
    virtual void placePostnet(const Point& point, const std::string& digits);
    // The container bar code and the Intelligent Mail bars, no wider than width.
    virtual void placeI2of5Within(const Point& point, const std::string& digits, const LinearScaleableDouble& width);
    virtual void placeUsps4cbWithin(const Point& point, const std::string& bars, const LinearScaleableDouble& width);
    virtual bool isTopBarCode() const { return topBarCode_; }
    virtual void placeBox(const Point& point, const LinearScaleableDouble& height, const LinearScaleableDouble& width,
                          bool filled, int colour, const LinearScaleableDouble& thickness);
    virtual void placeLine(const Point& from, const Point& to, const LinearScaleableDouble& thickness);
    virtual bool drawsRules() const { return drawsRules_; }
    virtual Rectangle& rectangle() { return rectangle_; }
    virtual bool isPageOpen() const { return pageOpen_; }
    virtual bool isDocumentOpen() const { return documentOpen_; }
    virtual int driverKind() const { return 0; }
    virtual void setProgressCallback(ProgressCallback callback) { progressCallback_ = callback; }

    // Line-mode label output of the raw page engine: prints the labels one
    // driver record each. Page engines that draw do nothing here.
    virtual void printLabels(const std::vector<std::unique_ptr<Label>>& /*labels*/, ProgressCallback /*callback*/) {}

    // Preview of a recorded page into a drawing context; engines without
    // recorded pages show nothing.
    virtual int previewPage(int /*page*/, cairo_t* /*dc*/, int /*top*/, int /*bottom*/, int /*left*/, int /*right*/) { return 0; }

    const std::vector<PageSection>& sections() const { return sections_; }
    const std::string& documentName() const { return documentName_; }
    const std::string& fontFace() const { return fontFace_; }
    const LinearScaleableDouble& fontSize() const { return fontSize_; }
    // The region of beginRegion: x, y, height and width in the Margin's four members.
    const Margin* region() const { return region_.get(); }

protected:
    void setDrawsRules(bool on) { drawsRules_ = on; }
    // For engines whose device may print another size than the one asked.
    void keepFont(const std::string& face, const LinearScaleableDouble& size)
    {
        fontFace_ = face;
        fontSize_.assign(size);
    }

private:
    enum class Barcode { I2of5, Usps4cb, IMb, Planet, Postnet };
    void placeBarcode(Barcode kind, const Point& point, const std::string& text,
                      const LinearScaleableDouble* width = nullptr);
    void movePenAfter(const Point& point, const std::string& text);

    bool documentOpen_ = false;
    bool pageOpen_ = false;
    int pageCount_ = 0;
    ProgressCallback progressCallback_ = nullptr;
    Rectangle& rectangle_;
    std::unique_ptr<Margin> region_;
    std::vector<PageSection> sections_;
    std::string documentName_;
    std::string fontFace_ = "Courier";
    LinearScaleableDouble fontSize_{12.0, UNIT_PT};
    bool drawsRules_ = false;
    bool topBarCode_;
};
