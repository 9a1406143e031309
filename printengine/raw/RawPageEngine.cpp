// Raw pages: recorded by position, written through the line engine at the end.
#include "printengine/raw/RawPageEngine.h"

#include "printengine/core/RawOutputSupport.h"

#include <exception>
#include <iostream>

// Collects the texts of a page by position and writes them through the line engine when the page
// ends. Selecting a font lets the driver settle the size, which measuring and drawing then use;
// drawing only stores an item with its face and size. At page end the items are walked in position
// order, converted to the printer's origin and printed one by one. Output has to be opened before
// that, since the line engine drops commands without a stream. The style numbers given here
// connect face names to the line engine's font, with 0 for ordinary faces.
int styleOfFace(const std::string& face)
{
    if (face == "Postnet")
        return 2;
    if (face == "Planet")
        return 3;
    if (face == "I2of5")
        return 4;
    if (face == "IMb")
        return 5;
    if (face == "usps4cb")
        return 6;
    return 0;
}

RawPageEngine::RawPageEngine(Rectangle& rectangle, bool topBarCode, std::ostream& output, const std::string& driverFile)
    : PageEngine(rectangle, topBarCode), output_(output)
{
    try {
        driver_ = RawPrintDriver::load(driverFile);
        // The line engine gets a plain pointer while driver_ keeps ownership.
        lineEngine_.setDriver(driver_.get(), &rectangle);
    } catch (const std::exception& e) {
        std::cerr << "RawPageEngine::RawPageEngine(Canvas&, ostream, string) reports reports exception \"" << e.what()
                  << "\"." << std::endl;
        // Passing the exception on makes construction fail, so no engine exists without a driver.
        throw;
    }
}

RawPageEngine::~RawPageEngine() { items_.clear(); }

// Answers whether the stream was attached before the call, so the first call returns false
// although it has opened the output. The stream is set before the reset, which would otherwise be
// dropped.
bool RawPageEngine::openOutput()
{
    if (lineEngine_.hasStream())
        return true;
    lineEngine_.setStream(&output_);
    lineEngine_.writeReset();
    return false;
}

void RawPageEngine::beginDevicePage() { items_.clear(); }

bool RawPageEngine::hasFont(const std::string& face, const LinearScaleableDouble& size)
{
    // A font of its own keeps this question from changing the one the line engine prints with.
    SimpleFont font;
    font.setStyle(styleOfFace(face));
    font.setSize(static_cast<int>(size.in(UNIT_PT)));
    return lineEngine_.supportsFont(font);
}

void RawPageEngine::selectFont(const std::string& face, const LinearScaleableDouble& size)
{
    keepFont(face, size);
    SimpleFont& font = lineEngine_.getFont();
    font.setStyle(styleOfFace(face));
    font.setSize(static_cast<int>(size.in(UNIT_PT)));
    // When the asked font is not supported, the size the driver settled on replaces the requested
    // one, so that stored items and measurements agree with the print.
    if (!lineEngine_.prepareFont(font))
        keepFont(face, LinearScaleableDouble(font.getSize(), UNIT_PT));
}

LinearScaleableDouble RawPageEngine::widthOf(const std::string& text)
{
    double points = measureLine().in(UNIT_PT);
    // A line height of 0 would make each text 0 wide, so 12 points stand in. Ten characters at 12
    // points then measure 1 inch.
    if (points == 0)
        points = 12;
    return LinearScaleableDouble(static_cast<double>(text.size()) * points / 120.0, UNIT_IN);
}

LinearScaleableDouble RawPageEngine::measureTextIn(const std::string& face, const LinearScaleableDouble& size,
                                                   const std::string& text)
{
    measureLineIn(face, size);
    return widthOf(text);
}

LinearScaleableDouble RawPageEngine::measureText(const std::string& text) { return widthOf(text); }

LinearScaleableDouble RawPageEngine::measureLineIn(const std::string& face, const LinearScaleableDouble& size)
{
    // Measuring really selects the font, which stays selected for later calls.
    selectFont(face, size);
    return measureLine();
}

LinearScaleableDouble RawPageEngine::measureLine() { return lineEngine_.getLineHeight(); }

void RawPageEngine::drawText(const Point& point, const std::string& text, int)
{
    // Face and size are stored with the text because the font may change again before the page is
    // written.
    items_.emplace(PositionKey(point, lineEngine_.getOrigin()), PageItem{point, fontFace(), fontSize(), text});
}

void RawPageEngine::record(const Point& point, const std::string& face, const std::string& text)
{
    items_.emplace(PositionKey(point, lineEngine_.getOrigin()), PageItem{point, face, fontSize(), text});
}

// Converts a page position to the printer's origin. On a page of 8.5 by 11 inches, an item at (1,
// 10) goes to (1, 1) for origin 1 and to (7.5, 10) for origin 2. Origin 3 turns both axes and adds
// the text size to y; the default only takes the size off y.
Point RawPageEngine::printerPosition(const PageItem& item, int origin) const
{
    Rectangle& page = const_cast<RawPageEngine*>(this)->rectangle();
    const LinearScaleableDouble& height = page.size().height;
    const LinearScaleableDouble& width = page.size().width;
    const LinearScaleableDouble& x = item.position.x;
    const LinearScaleableDouble& y = item.position.y;
    switch (origin) {
    case 1: return Point(x, height - y);
    case 2: return Point(width - x, y);
    case 3: return Point(width - x, height - y + item.size);
    default: return Point(x, y - item.size);
    }
}

void RawPageEngine::endDevicePage()
{
    // Each page's moves count from the top of that page, where the head
    // stands after the last page end.
    lineEngine_.startPage();
    lineEngine_.newLine();
    lineEngine_.setPageSize(rectangle().size());
    const int origin = lineEngine_.getOrigin();
    const auto printItem = [&](const PageItem& item) {
        SimpleFont& font = lineEngine_.getFont();
        font.setStyle(styleOfFace(item.face));
        // The size is cut to whole points, so 10.9 prints as 10.
        font.setSize(static_cast<int>(item.size.in(UNIT_PT)));
        // The move precedes the text, since printText advances the position from wherever it
        // stands.
        lineEngine_.moveTo(printerPosition(item, origin));
        lineEngine_.printText(item.text);
    };
    // Origins 1 and 3 measure y from the opposite edge, so the stored order is walked backwards
    // for them.
    if (origin == 1 || origin == 3) {
        for (auto it = items_.rbegin(); it != items_.rend(); ++it)
            printItem(it->second);
    } else {
        for (const auto& entry : items_)
            printItem(entry.second);
    }
    lineEngine_.endPage();
}

void RawPageEngine::endDeviceDocument()
{
    if (lineEngine_.hasStream())
        lineEngine_.detach();
    // The stream belongs to the caller and is flushed, not closed, even when no output was opened.
    output_.flush();
    items_.clear();
}

void RawPageEngine::printLabels(const std::vector<std::unique_ptr<Label>>& labels, ProgressCallback callback)
{
    lineEngine_.printLabels(labels, callback);
}

void installRawPageEngine()
{
    // Starting from the current support object and replacing one maker leaves its other parts as
    // they were.
    RawOutputSupport support = rawOutputSupport();
    support.makePageEngine = [](Rectangle& rectangle, bool topBarCode, std::ostream& output,
                                const std::string& driverFile) -> std::unique_ptr<PageEngine> {
        return std::make_unique<RawPageEngine>(rectangle, topBarCode, output, driverFile);
    };
    installRawOutputSupport(std::move(support));
}
