// Document, page and placement logic shared by every page engine, and the
// page-range grammar of the print dialogs.
#include "printengine/core/PageEngine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {
// A decimal number with an optional sign, read up to the first character that
// cannot continue it; no number at all reads as 0. Read as long long so that
// a number past the int range stays past it rather than wrapping.
long long readNumber(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// Splits at commas and white space; runs of separators add nothing, so no word is ever empty and
// parsePageRanges may look at word[0] unchecked. "1-3, 5" gives "1-3" and "5".
std::vector<std::string> rangeWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    // The cast keeps characters above 127 from reaching isspace as negative values, which it does
    // not accept.
    for (char c : text) {
        if (c == ',' || std::isspace(static_cast<unsigned char>(c))) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no separator after it, so it is added here.
    if (!word.empty())
        words.push_back(word);
    return words;
}
}  // namespace

std::vector<int> parsePageRanges(const std::string& text, int pageCount)
{
    // Every range is cut to 1..pageCount as it is read: only pages of the
    // document are listed, whatever numbers the text holds.
    std::vector<int> pages;
    for (const std::string& word : rangeWords(text)) {
        if (word[0] == '-')
            continue;  // a negative page number names no page
        // Without a dash, find gives npos and substr returns the whole word, so "5" reads 5 as
        // both first and last.
        const size_t dash = word.find('-');
        const long long first = std::max(1LL, readNumber(word.substr(0, dash)));
        long long last = readNumber(dash == std::string::npos ? word : word.substr(dash + 1));
        // An empty last page reads as 0 and so means the end: with 6 pages, "4-" lists 4, 5 and 6.
        if (last == 0)
            last = pageCount;
        // Cutting before the loop bounds its length and makes the cast to int below lossless: with
        // 4 pages, "2-99999999999" lists 2, 3 and 4. A first page above the last, as in "3-1",
        // lists nothing.
        last = std::min<long long>(last, pageCount);
        for (long long p = first; p <= last; ++p)
            pages.push_back(static_cast<int>(p));
    }
    return pages;
}

// The rectangle is kept by reference, so it must outlive the engine; its pen position and margins
// are shared with whoever else holds it.
PageEngine::PageEngine(Rectangle& rectangle, bool topBarCode) : rectangle_(rectangle), topBarCode_(topBarCode) {}

PageEngine::~PageEngine()
{
    // Implementations release their devices in their own destructors; the
    // base only forgets the page count of an open document.
    if (documentOpen_)
        pageCount_ = 0;
}

bool PageEngine::startDocument()
{
    documentOpen_ = true;
    // Page numbers run on across documents: after a document of 3 pages the next section starts at
    // 4. The section holds its own rectangle, so a later change of paper does not reach it.
    // lastPage is provisional until endDoc.
    PageSection section;
    section.firstPage = section.lastPage = pageCount_ + 1;
    section.rectangle.assign(rectangle_);
    sections_.push_back(section);
    return openOutput();
}

void PageEngine::beginPage()
{
    // Set before anything else, so that a device operation which places or measures through the
    // public methods finds a page open and does not start another.
    pageOpen_ = true;
    // Must come before the count rises, because startDocument takes pageCount_ + 1 as the
    // section's first page.
    if (!documentOpen_)
        startDocument();
    ++pageCount_;
    // Carries the current font over to the new page; before the first setFont that is Courier at
    // 12 points.
    if (!fontFace_.empty() && fontSize_ > points(0))
        selectFont(fontFace_, fontSize_);
    beginDevicePage();
    // The pen starts at the top left of the printable area.
    rectangle_.setPosition(rectangle_.printableCorner(0));
}

void PageEngine::endPage()
{
    // With no page open this does nothing, so endDoc can call it in either case. The progress
    // report goes out before the device finishes the page.
    if (pageOpen_) {
        if (progressCallback_)
            progressCallback_(7, pageCount_);
        endDevicePage();
    }
    pageOpen_ = false;
}

void PageEngine::endDoc()
{
    if (!documentOpen_)
        return;
    // The open page is closed while the document still counts as open. The section to complete is
    // the last one, pushed by startDocument; a document without pages ends with lastPage one below
    // firstPage.
    endPage();
    sections_.back().lastPage = pageCount_;
    endDeviceDocument();
    documentOpen_ = false;
}

void PageEngine::beginRegion(const LinearScaleableDouble& x, const LinearScaleableDouble& y,
                             const LinearScaleableDouble& width, const LinearScaleableDouble& height)
{
    // The Margin serves as four plain slots, so region() must be read back by this assignment and
    // not by its member names. A second call replaces the region.
    region_ = std::make_unique<Margin>();
    region_->top = x;
    region_->bottom = y;
    region_->left = height;
    region_->right = width;
}

void PageEngine::printDoc()
{
    // Lists 1 to the page count in order and leaves the printing to printPages, which gets an
    // empty list when there are no pages.
    std::vector<int> pages;
    for (int p = 1; p <= getPageCount(); ++p)
        pages.push_back(p);
    printPages(pages);
}

void PageEngine::cancel()
{
    releaseDevice();
    pageCount_ = 0;
}

void PageEngine::printPageRanges(const std::string& ranges) { printPages(parsePageRanges(ranges, getPageCount())); }

void PageEngine::setFont(const std::string& face, const LinearScaleableDouble& size)
{
    // Stored before the page opens, since beginPage selects the stored font. The font is selected
    // once more below, after the device page has begun.
    fontFace_ = face;
    fontSize_.assign(size);
    if (!pageOpen_)
        beginPage();
    selectFont(fontFace_, fontSize_);
}

void PageEngine::placeText(const Point& point, const std::string& text)
{
    if (!pageOpen_)
        beginPage();
    placeAlignedText(point, text, 0);
}

void PageEngine::placeAlignedText(const Point& point, const std::string& text, int alignment)
{
    if (!pageOpen_)
        beginPage();
    drawText(point, text, alignment);
    movePenAfter(point, text);
}

void PageEngine::placeBarcode(Barcode kind, const Point& point, const std::string& text,
                              const LinearScaleableDouble* width)
{
    if (!pageOpen_)
        beginPage();
    // Only I2of5 and Usps4cb have a form limited to a width; a null width picks the plain form,
    // and the other kinds ignore it.
    switch (kind) {
    case Barcode::I2of5: width ? drawI2of5Within(point, text, *width) : drawI2of5(point, text); break;
    case Barcode::Usps4cb: width ? drawUsps4cbWithin(point, text, *width) : drawUsps4cb(point, text); break;
    case Barcode::IMb: drawIMb(point, text); break;
    case Barcode::Planet: drawPlanet(point, text); break;
    case Barcode::Postnet: drawPostnet(point, text); break;
    }
    movePenAfter(point, text);
}

void PageEngine::movePenAfter(const Point& point, const std::string& text)
{
    // Texts and bar codes alike advance the pen by textWidth and keep the height: an item at x = 1
    // inch that measures 0.5 inch leaves the pen at 1.5 inches.
    const LinearScaleableDouble width = textWidth(text);
    rectangle_.setPosition(Point(point.x + width, point.y));
}

void PageEngine::placeI2of5(const Point& point, const std::string& digits) { placeBarcode(Barcode::I2of5, point, digits); }
void PageEngine::placeUsps4cb(const Point& point, const std::string& text) { placeBarcode(Barcode::Usps4cb, point, text); }
void PageEngine::placeIMb(const Point& point, const std::string& text) { placeBarcode(Barcode::IMb, point, text); }
void PageEngine::placePlanet(const Point& point, const std::string& digits) { placeBarcode(Barcode::Planet, point, digits); }
void PageEngine::placePostnet(const Point& point, const std::string& digits) { placeBarcode(Barcode::Postnet, point, digits); }

void PageEngine::placeI2of5Within(const Point& point, const std::string& digits, const LinearScaleableDouble& width)
{
    placeBarcode(Barcode::I2of5, point, digits, &width);
}

void PageEngine::placeUsps4cbWithin(const Point& point, const std::string& bars, const LinearScaleableDouble& width)
{
    placeBarcode(Barcode::Usps4cb, point, bars, &width);
}

LinearScaleableDouble PageEngine::textWidthIn(const std::string& face, const LinearScaleableDouble& size, const std::string& text)
{
    // Measuring needs an open page just as drawing does, so the first measurement may start the
    // document and raise the page count.
    if (!pageOpen_)
        beginPage();
    return measureTextIn(face, size, text);
}

LinearScaleableDouble PageEngine::textWidth(const std::string& text)
{
    if (!pageOpen_)
        beginPage();
    return measureText(text);
}

LinearScaleableDouble PageEngine::lineHeightIn(const std::string& face, const LinearScaleableDouble& size)
{
    if (!pageOpen_)
        beginPage();
    return measureLineIn(face, size);
}

LinearScaleableDouble PageEngine::lineHeight()
{
    if (!pageOpen_)
        beginPage();
    return measureLine();
}

void PageEngine::placeBox(const Point& point, const LinearScaleableDouble& height, const LinearScaleableDouble& width,
                          bool filled, int colour, const LinearScaleableDouble& thickness)
{
    if (!pageOpen_)
        beginPage();
    drawBox(point, height, width, filled, colour, thickness);
    // Unlike text, a box leaves the pen at its own point and not past its width.
    rectangle_.setPosition(point);
}

void PageEngine::placeLine(const Point& from, const Point& to, const LinearScaleableDouble& thickness)
{
    if (!pageOpen_)
        beginPage();
    drawLine(from, to, thickness);
    // The pen ends where the line ends, so a following line can continue from there.
    rectangle_.setPosition(to);
}
