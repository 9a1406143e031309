// The page engine "gdi", on Cairo. Every page is recorded as a compact list
// of drawing operations (PageRecording) in printer dots (the queue's
// resolution, 600 dpi by default), y downward from the top of the paper: the
// engine's metafile. Finished pages go to a spool file (PageSpool), so the
// memory a job takes does not grow with its pages. The recorded pages are
// previewed into a caller's Cairo
// context and printed as PDF through CUPS (one job per page section, each
// with the orientation of its section, streamed page by page), as often as
// wanted, whole, by page or by page ranges.
// Background pages (underlays, SVG) are played under the recorded pages.
#pragma once

#include "printengine/core/FontCache.h"
#include "printengine/core/GDIExceptions.h"
#include "printengine/core/PageEngine.h"
#include "printengine/core/PageRecording.h"
#include "printengine/core/PageSpool.h"

#include <cairo.h>

#include <string>
#include <vector>

typedef struct _RsvgHandle RsvgHandle;
typedef struct _PangoLayout PangoLayout;

// What the engine knows of the device a document was recorded for.
struct DeviceCaps {
    int horzSize = 0, vertSize = 0;                 // millimetres
    int physicalOffsetX = 0, physicalOffsetY = 0;   // dots from paper corner to printable corner
    int horzRes = 0, vertRes = 0;                   // printable dots
    int physicalWidth = 0, physicalHeight = 0;      // paper in dots
    int logPixelsX = 0, logPixelsY = 0;             // dots per inch
};

struct PrinterSetup {
    bool landscape = false;
    DeviceCaps caps;
};

class GDIPageEngine : public PageEngine {
public:
    GDIPageEngine(Rectangle& rectangle, bool topBarCode, const std::string& printerName);
    ~GDIPageEngine() override;

    void setFontDirectory(const std::string& directory);
    const std::string& fontDirectory() const { return fontDirectory_; }

    bool openOutput() override;
    void beginDevicePage() override;
    bool hasFont(const std::string&, const LinearScaleableDouble&) override { return true; }
    void selectFont(const std::string& face, const LinearScaleableDouble& size) override;
    LinearScaleableDouble measureTextIn(const std::string& face, const LinearScaleableDouble& size, const std::string& text) override;
    LinearScaleableDouble measureText(const std::string& text) override;
    LinearScaleableDouble measureLineIn(const std::string& face, const LinearScaleableDouble& size) override;
    LinearScaleableDouble measureLine() override;
    void drawText(const Point& point, const std::string& text, int alignment) override;
    void drawPostnet(const Point& point, const std::string& digits) override;
    void drawPlanet(const Point& point, const std::string& digits) override;
    void drawI2of5(const Point& point, const std::string& digits) override;
    void drawUsps4cb(const Point& point, const std::string& text) override;
    void drawIMb(const Point& point, const std::string& text) override;
    void drawI2of5Within(const Point& point, const std::string& digits, const LinearScaleableDouble& width) override;
    void drawUsps4cbWithin(const Point& point, const std::string& bars, const LinearScaleableDouble& width) override;
    LinearScaleableDouble readableI2of5Width(const std::string& digits) override;
    void drawBox(const Point& point, const LinearScaleableDouble& height, const LinearScaleableDouble& width,
                 bool filled, int colour, const LinearScaleableDouble& thickness) override;
    void drawLine(const Point& from, const Point& to, const LinearScaleableDouble& thickness) override;
    void endDevicePage() override;
    void endDeviceDocument() override;
    void releaseDevice() override;
    void printPages(const std::vector<int>& pages) override;
    void underlayFromMemory(const unsigned char* bytes, size_t length) override;
    void underlayFromFile(const std::string& fileName) override;
    int previewPage(int page, cairo_t* dc, int top, int bottom, int left, int right) override;

    // Paper orientation of a document: landscape when asked for, or when the
    // paper is wider than high, wider than 8.5 in and at most 11.1 in wide.
    static bool landscapeFor(const Rectangle& rectangle);

    const DeviceCaps& deviceCaps() const { return deviceCaps_; }
    const std::vector<PrinterSetup>& printerSetups() const { return printerSetups_; }
    // Plays page n (1-based) into cr at one unit per printer dot; false when
    // there is no such page.
    bool playRecordedPage(cairo_t* cr, int page);
    // Bytes of the recordings of all pages.
    size_t recordedBytes() const { return pages_.bytes(); }
    size_t underlayCount() const { return underlays_.size(); }
    const FontCache& printerFontCache() const { return printerFontCache_; }
    const FontCache& displayFontCache() const { return displayFontCache_; }

private:
    int deviceX(const LinearScaleableDouble& x) const;
    int deviceY(const LinearScaleableDouble& y) const;
    int horizontalDots(const LinearScaleableDouble& l) const;
    int verticalDots(const LinearScaleableDouble& l) const;
    double widthDots(const CachedFont* font, const std::string& text);
    // The page's recording, beginning a page when none is open; null when
    // there is no page to draw on.
    PageRecording* drawingContext();
    void drawTextLine(PageRecording& page, const Point& point, const std::string& text, int alignment,
                      double xScale = 1.0);
    PangoLayout* layoutFor(const CachedFont* font, const std::string& text);
    void ensureContext();
    void playUnderlay(cairo_t* cr, int page, double left, double top, double width, double height);
    void playPage(cairo_t* cr, int page, double left, double top, double width, double height);
    void printSection(const PageSection& section, const std::vector<int>& pages, bool landscape, int jobIndex);

    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
    const CachedFont* printerFont_ = nullptr;
    const CachedFont* displayFont_ = nullptr;
    TextMetric printerMetrics_;
    TextMetric displayMetrics_;
    int resolution_ = 600;  // vertical dots per inch of the current device
    FontCache displayFontCache_;
    FontCache printerFontCache_;
    std::string printerName_;
    bool recordingPage_ = false;
    PageRecording currentPage_;
    RecordedFonts recordedFonts_;
    std::string fontDirectory_;
    PageSpool pages_;
    std::vector<int> pageSetups_;  // of each kept page, an index into printerSetups_
    std::vector<RsvgHandle*> underlays_;
    DeviceCaps deviceCaps_;
    std::vector<PrinterSetup> printerSetups_;
    size_t firstLiveSection_ = 0;  // sections before this one were cancelled
};
