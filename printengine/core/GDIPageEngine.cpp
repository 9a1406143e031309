// Recording, previewing and printing pages on Cairo.
#include "printengine/core/GDIPageEngine.h"

#include "printengine/core/BarcodeFontText.h"
#include "printengine/core/CupsPrinters.h"
#include "printengine/core/EngineFonts.h"
#include "printengine/core/FittedBarcodes.h"
#include "printengine/core/WindowsText.h"

#include <cairo-pdf.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Rounds down, also below zero: -0.5 becomes -1 where a plain cast would give 0, so positions off
// the paper's left or top edge do not crowd onto dot 0.
int truncated(double v) { return static_cast<int>(std::floor(v)); }

// Cairo calls this with PDF bytes as printSection's surface produces them; closure is the job. A
// refused write puts the surface into the write-error state, which printSection leaves to the
// job's finish() to report.
cairo_status_t writeToJob(void* closure, const unsigned char* data, unsigned int length)
{
    return static_cast<PdfPrintJob*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// One stroke of the pen from (xa, y) towards xb, leaving out its end point,
// as a one-dot-high rectangle.
void strokeRow(PageRecording& page, int xa, int xb, int y)
{
    if (xa == xb)
        return;
    // The start dot is kept and the end dot dropped in both directions: 4 to 10 covers dots 4..9,
    // and 10 to 4 covers 5..10, six dots either way.
    const int from = xa < xb ? xa : xb + 1;
    const int to = xa < xb ? xb : xa + 1;
    page.rectangle(from, y, to - from, 1);
}

// The same rule as strokeRow, turned to run down or up a column; equal ends draw nothing.
void strokeColumn(PageRecording& page, int x, int ya, int yb)
{
    if (ya == yb)
        return;
    const int from = ya < yb ? ya : yb + 1;
    const int to = ya < yb ? yb : ya + 1;
    page.rectangle(x, from, 1, to - from);
}
}  // namespace

// Both caches hold references to this object's members and share resolution_ and context_, which
// are filled in later. Their font and metrics slots are separate, so measuring in another face
// through the display cache leaves the font selected for drawing as it was.
GDIPageEngine::GDIPageEngine(Rectangle& rectangle, bool topBarCode, const std::string& printerName)
    : PageEngine(rectangle, topBarCode),
      displayFontCache_(displayFont_, displayMetrics_, resolution_, context_),
      printerFontCache_(printerFont_, printerMetrics_, resolution_, context_),
      printerName_(printerName)
{
    setDrawsRules(true);
}

// An open document is closed first, then the recordings go, then the cached fonts, and the Pango
// objects last. The layout and context are made on first use, so both may still be null here.
GDIPageEngine::~GDIPageEngine()
{
    if (isDocumentOpen())
        endDeviceDocument();
    releaseDevice();
    displayFontCache_.clearFontCache();
    printerFontCache_.clearFontCache();
    if (layout_)
        g_object_unref(layout_);
    if (context_)
        g_object_unref(context_);
}

void GDIPageEngine::setFontDirectory(const std::string& directory)
{
    fontDirectory_ = directory;
    // The path is kept ready to have a file name appended: "fonts" becomes "fonts/". An empty
    // directory stays empty, since adding the slash would turn it into the root directory.
    if (!fontDirectory_.empty() && fontDirectory_.back() != '/' && fontDirectory_.back() != '\\')
        fontDirectory_ += '/';
}

bool GDIPageEngine::landscapeFor(const Rectangle& r)
{
    const double width = r.size().width.in(UNIT_IN);
    const double height = r.size().height.in(UNIT_IN);
    // An orientation of 1 wins whatever the size. Otherwise 11 x 8.5 in is landscape, while 8 x 5
    // in is too narrow and 12 x 9 in too wide to count.
    return r.orientation() == 1 || (width > height && width > 8.5 && width <= 11.1);
}

// Makes the Pango context and the one shared layout on first use. They are created together, so
// testing context_ answers for both.
void GDIPageEngine::ensureContext()
{
    if (context_)
        return;
    context_ = pango_font_map_create_context(engineFontMap());
    cairo_font_options_t* options = cairo_font_options_create();
    // Unhinted metrics: widths scale linearly, so what is measured here is
    // what the PDF shows at any size.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    // Pango would otherwise move glyphs to whole units, and wrapped text would lose the linear
    // widths that the unhinted metrics give.
    pango_context_set_round_glyph_positions(context_, FALSE);
    layout_ = pango_layout_new(context_);
}

// Sets up the device for the pages that follow. Each call adds a PrinterSetup, and endDevicePage
// ties a finished page to the newest one, so earlier pages keep the size and resolution they were
// recorded with.
bool GDIPageEngine::openOutput()
{
    registerEngineFonts(fontDirectory_);
    ensureContext();

    const Rectangle& r = rectangle();
    PrinterSetup setup;
    setup.landscape = landscapeFor(r);
    const int dpi = printerResolution(printerName_);
    DeviceCaps& caps = setup.caps;
    caps.logPixelsX = caps.logPixelsY = dpi;
    // The printable area is taken as the whole paper, with the offsets left at 0. Paper of 8.5 x
    // 11 in at 600 dpi gives 5100 x 6600 dots.
    caps.physicalWidth = caps.horzRes = truncated(r.size().width.in(UNIT_IN) * dpi);
    caps.physicalHeight = caps.vertRes = truncated(r.size().height.in(UNIT_IN) * dpi);
    caps.horzSize = truncated(r.size().width.in(UNIT_MM));
    caps.vertSize = truncated(r.size().height.in(UNIT_MM));
    deviceCaps_ = caps;
    // Both font caches read this through their reference to turn point sizes into dots, so it has
    // to be set before a font is selected for this device.
    resolution_ = dpi;
    printerSetups_.push_back(setup);
    return true;
}

int GDIPageEngine::deviceX(const LinearScaleableDouble& x) const
{
    return truncated(x.in(UNIT_IN) * deviceCaps_.logPixelsX);
}

// Turns a height above the paper's bottom edge into dots down from its top: on 11 in paper at 600
// dpi, y = 10 in becomes dot 600. The rectangle is read at the time of the call.
int GDIPageEngine::deviceY(const LinearScaleableDouble& y) const
{
    const LinearScaleableDouble& height = const_cast<GDIPageEngine*>(this)->rectangle().size().height;
    return truncated((height.in(UNIT_IN) - y.in(UNIT_IN)) * deviceCaps_.logPixelsY);
}

// For lengths, which need no flip of the axis. Less than a dot becomes 0 (0.1 pt at 600 dpi is
// 0.83 dots), so the pen widths in drawBox and drawLine are raised to at least 1.
int GDIPageEngine::horizontalDots(const LinearScaleableDouble& l) const
{
    return truncated(l.in(UNIT_IN) * deviceCaps_.logPixelsX);
}

int GDIPageEngine::verticalDots(const LinearScaleableDouble& l) const
{
    return truncated(l.in(UNIT_IN) * deviceCaps_.logPixelsY);
}

void GDIPageEngine::beginDevicePage()
{
    // A page begun over an unfinished one: keep the unfinished one as its
    // page, so page n stays recording n.
    endDevicePage();
    currentPage_.clear();
    recordingPage_ = true;
}

// The cache puts its choice into printerFont_ and printerMetrics_, which the drawing methods,
// measureText and measureLine then read.
void GDIPageEngine::selectFont(const std::string& face, const LinearScaleableDouble& size)
{
    printerFontCache_.selectCachedFont(face, size);
}

// Returns the shared layout, loaded with this text, so the result holds only until the next call.
// The width of -1 turns wrapping off. Pango copies the text, so the local UTF-8 string may go out
// of scope.
PangoLayout* GDIPageEngine::layoutFor(const CachedFont* font, const std::string& text)
{
    ensureContext();
    pango_layout_set_width(layout_, -1);
    pango_layout_set_font_description(layout_, font ? font->description : nullptr);
    const std::string utf8 = windows1252ToUtf8(text);
    pango_layout_set_text(layout_, utf8.c_str(), static_cast<int>(utf8.size()));
    return layout_;
}

double GDIPageEngine::widthDots(const CachedFont* font, const std::string& text)
{
    return font ? font->widthDots(text) : 0;
}

// Selects in the display cache, so measuring does not disturb the font being drawn with. Dots
// become points through the device's resolution, which openOutput must have set: 300 dots at 600
// dpi are 36 pt.
LinearScaleableDouble GDIPageEngine::measureTextIn(const std::string& face, const LinearScaleableDouble& size,
                                                   const std::string& text)
{
    displayFontCache_.selectCachedFont(face, size);
    return points(widthDots(displayFont_, text) * 72 / deviceCaps_.logPixelsX);
}

LinearScaleableDouble GDIPageEngine::measureText(const std::string& text)
{
    return points(widthDots(printerFont_, text) * 72 / deviceCaps_.logPixelsX);
}

LinearScaleableDouble GDIPageEngine::measureLineIn(const std::string& face, const LinearScaleableDouble& size)
{
    // The selection comes first because cachedLineHeight is a const lookup and cannot make a
    // missing font itself.
    displayFontCache_.selectCachedFont(face, size);
    return displayFontCache_.cachedLineHeight(face, size);
}

LinearScaleableDouble GDIPageEngine::measureLine()
{
    // The cast keeps the division in floating point: 101 dots at 600 dpi are 12.12 pt, not 12.
    return points(static_cast<double>(lineHeightDots(printerMetrics_)) * 72 / deviceCaps_.logPixelsY);
}

// The pointer is to the currentPage_ member, whose contents endDevicePage clears once the page is
// stored. Callers must allow for null, which comes back when beginning a page did not start a
// recording.
PageRecording* GDIPageEngine::drawingContext()
{
    if (!isPageOpen())
        beginPage();
    return recordingPage_ ? &currentPage_ : nullptr;
}

void GDIPageEngine::drawText(const Point& point, const std::string& text, int alignment)
{
    PageRecording* page = drawingContext();
    if (!page)
        return;
    // With a region set, the text is wrapped inside it and point is not used; without one, the
    // text goes on a single line at point.
    if (const Margin* region = this->region()) {
        // Wrapped text: the top of the text cell lies tmAscent above the baseline.
        PangoLayout* layout = layoutFor(printerFont_, text);
        const double baseline = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;
        // The distance by which the layout must move down for its first baseline to fall tmAscent
        // below the region's top: an ascent of 90 and a layout baseline of 85.5 give 4.5.
        const double cellTop = printerMetrics_.ascent - baseline;
        // Region members: x, y, height, width; x and y from the printable
        // top-left corner, y downward.
        const Margin& margins = rectangle().margins();
        // The member names do not match their use here: top is the x position, bottom the y
        // position, right the width and left the height. An x of 1 in with a left margin of 0.5 in
        // gives dot 900 at 600 dpi.
        const int left = truncated((region->top.in(UNIT_IN) + margins.left.in(UNIT_IN)) * deviceCaps_.logPixelsX);
        const int top = truncated((region->bottom.in(UNIT_IN) + margins.top.in(UNIT_IN)) * deviceCaps_.logPixelsY);
        const int right = left + truncated(region->right.in(UNIT_IN) * deviceCaps_.logPixelsX);
        const int bottom = top + truncated(region->left.in(UNIT_IN) * deviceCaps_.logPixelsY);
        if (!printerFont_)
            return;
        // The clip cuts off text that runs past the region; the save and restore around it keep
        // the clip from reaching what is drawn next on the page.
        page->save();
        page->clipRectangle(left, top, right - left, bottom - top);
        page->showWrapped(recordedFonts_.numberOf(*printerFont_), left, top, right - left, cellTop, alignment, text);
        page->restore();
        return;
    }

    drawTextLine(*page, point, text, alignment);
}

void GDIPageEngine::drawTextLine(PageRecording& page, const Point& point, const std::string& text, int alignment,
                                 double xScale)
{
    // One line without a region: the glyphs of the font's character table
    // on the baseline, tmAscent below the top of the text cell.
    const CachedFont* font = printerFont_;
    if (!font || !font->scaledFont || text.empty())
        return;
    double x = deviceX(point.x);
    // This is the width before xScale is applied, so a scaled line has to be left-aligned, as
    // drawUsps4cbWithin asks for. Centring a 301-dot text on dot 1000 starts it at 849.5; the
    // fraction is kept.
    const double width = font->widthDots(text);
    if (alignment == 1)
        x -= width / 2;
    else if (alignment == 2)
        x -= width;
    const double baseline = deviceY(point.y) + printerMetrics_.ascent;
    // The recording refers to the font by its number in recordedFonts_, which stays when
    // endDeviceDocument empties the caches, so the page can still be replayed.
    page.showText(recordedFonts_.numberOf(*font), x, baseline, text, xScale);
}

// The bar codes are glyphs of the bar-code fonts: their text in the current
// font, left-aligned (drawText begins a page when none is open).
void GDIPageEngine::drawPostnet(const Point& point, const std::string& digits) { drawText(point, postnetFontText(digits), 0); }

// Uses the same text as drawPostnet; what sets the two symbols apart is the bar-code font selected
// beforehand.
void GDIPageEngine::drawPlanet(const Point& point, const std::string& digits) { drawText(point, postnetFontText(digits), 0); }

void GDIPageEngine::drawI2of5(const Point& point, const std::string& digits)
{
    drawText(point, interleaved2of5FontText(digits), 0);
}

// The text is drawn as given: unlike the digits of the codes above, it must already be the letters
// of the bar-code font.
void GDIPageEngine::drawUsps4cb(const Point& point, const std::string& text) { drawText(point, text, 0); }

void GDIPageEngine::drawI2of5Within(const Point& point, const std::string& digits, const LinearScaleableDouble& width)
{
    // Bars drawn as whole-dot rectangles, as tall as the bar-code face set
    // for them makes its bars (2.6 em of a face at size / 2.66).
    PageRecording* page = drawingContext();
    if (!page)
        return;
    const int left = deviceX(point.x), top = deviceY(point.y);
    // Multiplied before dividing, as these are whole numbers: a 16 pt font at 600 dpi is 133 dots,
    // and 133 * 260 / 266 is 130. Dividing first would give 0.
    const int height = verticalDots(fontSize()) * 260 / 266;
    for (const BarRun& bar : fittedInterleaved2of5(digits, horizontalDots(width), deviceCaps_.logPixelsX))
        page->rectangle(left + bar.x, top, bar.width, height);
    page->fill();
}

// The least width to hand to drawI2of5Within for a readable symbol. A symbol of 500 dots at 600
// dpi is returned as 500.5 / 600 in, which horizontalDots floors back to 500 even after a small
// rounding error. Without a resolution the answer is 0.
LinearScaleableDouble GDIPageEngine::readableI2of5Width(const std::string& digits)
{
    const int dpi = deviceCaps_.logPixelsX;
    if (dpi <= 0)
        return inches(0);
    // Half a dot over, so the width turned back into whole dots holds the symbol.
    return inches((readableInterleaved2of5Dots(digits, dpi) + 0.5) / dpi);
}

void GDIPageEngine::drawUsps4cbWithin(const Point& point, const std::string& bars, const LinearScaleableDouble& width)
{
    // The bar letters at the face's pitch, 24 bars an inch (a face made for a
    // character height of whole dots sets them a little closer, so they are
    // widened back to it), narrowed when that would run past the room given.
    PageRecording* page = drawingContext();
    if (!page || !printerFont_ || !printerFont_->scaledFont)
        return;
    // An empty text has no last bar to measure, and size() - 1 below would wrap round to a huge
    // number.
    if (bars.empty())
        return;
    // From the first bar's left edge to the last bar's right edge.
    const unsigned char last = static_cast<unsigned char>(bars.back());
    cairo_glyph_t glyph = {printerFont_->glyph[last], 0, 0};
    cairo_text_extents_t ink;
    cairo_scaled_font_glyph_extents(printerFont_->scaledFont, &glyph, 1, &ink);
    // From the origin of the first bar to the origin of the last. The last advance is left out
    // because it includes the space after the bar; the ink extents supply that bar's real right
    // edge.
    const double pitches = printerFont_->widthDots(bars) - printerFont_->advance[last];
    const double natural = pitches + ink.x_bearing + ink.width;
    const double room = horizontalDots(width);
    // The length of those pitches at 24 bars an inch: 65 bars have 64 pitches, which is 1600 dots
    // at 600 dpi.
    const double densest = static_cast<double>(bars.size() - 1) * deviceCaps_.logPixelsX / 24;
    // If the 64 pitches come to 1536 dots, the scale is 1600 / 1536, about 1.04. A single bar has
    // no pitch and stays at 1. Bars already at or beyond the full pitch are not widened.
    double scale = pitches > 0 && pitches < densest ? densest / pitches : 1.0;
    // The room given wins over the pitch: a natural width of 1548 dots with room for 1500 is
    // scaled by about 0.97 instead.
    if (natural * scale > room && natural > 0)
        scale = room / natural;
    drawTextLine(*page, point, bars, 0, scale);
}

void GDIPageEngine::drawIMb(const Point& point, const std::string& text) { drawText(point, text, 0); }

void GDIPageEngine::drawBox(const Point& point, const LinearScaleableDouble& height, const LinearScaleableDouble& width,
                            bool filled, int colour, const LinearScaleableDouble& thickness)
{
    int x0 = deviceX(point.x);
    int y0 = deviceY(point.y);
    int x1 = x0 + horizontalDots(width);
    int y1 = y0 + verticalDots(height);
    // A thickness below one dot, zero included, still draws one dot, so thin rules do not vanish.
    const int tx = std::max(1, horizontalDots(thickness));
    const int ty = std::max(1, verticalDots(thickness));
    PageRecording* page = drawingContext();
    if (!page)
        return;
    PageRecording& cr = *page;
    cr.save();
    // The colour is compared as one number and reduced to two values: 0x800000 gives gray 1 and
    // 0x0000FF gives gray 0.
    cr.setGray(colour > 0x7F7F7F ? 1 : 0);
    // The pen strokes of the box, each a row or column of dots without its end point.
    if (y1 == y0) {
        // A box without height is a horizontal rule, thickened downward from its row; one without
        // width, in the next case, is a vertical rule thickened to the right.
        for (int i = 0; i < tx; ++i)
            strokeRow(cr, x0, x1, y0 + i);
    } else if (x1 == x0) {
        for (int i = 0; i < ty; ++i)
            strokeColumn(cr, x0 + i, y0, y1);
    } else if (filled && y1 > y0) {
        // The pen's rows from y0 to y1 meet: one rectangle, crisp at any scale.
        const int from = x0 < x1 ? x0 : x1 + 1;
        const int to = x0 < x1 ? x1 : x0 + 1;
        // Both the top and bottom rows belong to the box, hence the extra dot: y0 = 10 and y1 = 14
        // make 5 rows. The columns follow strokeRow and leave out the end dot.
        cr.rectangle(from, y0, to - from, y1 - y0 + 1);
    } else {
        const int n = filled ? (y1 - y0) / 2 + 1 : tx;
        for (int i = 0; i < n; ++i) {
            // Each pass draws one row at the top and one at the bottom and then steps both inward,
            // so a thicker pen grows into the box and does not enlarge it.
            strokeRow(cr, x0, x1, y0);
            strokeRow(cr, x0, x1, y1);
            ++y0;
            --y1;
        }
        if (!filled) {
            // y0 and y1 have already moved inward past the rows just drawn, so the side columns
            // run between those rows and do not start again at the outer corners.
            for (int i = 0; i < ty; ++i) {
                strokeColumn(cr, x0, y0, y1);
                strokeColumn(cr, x1, y0, y1);
                ++x0;
                --x1;
            }
        }
    }
    cr.fill();
    cr.restore();
}

void GDIPageEngine::drawLine(const Point& from, const Point& to, const LinearScaleableDouble& thickness)
{
    int X1 = deviceX(from.x), Y1 = deviceY(from.y);
    int X2 = deviceX(to.x), Y2 = deviceY(to.y);
    // The longer span decides in which direction the pen thickens; equal spans, as at 45 degrees,
    // count as vertical.
    const bool horizontal = std::abs(X1 - X2) > std::abs(Y1 - Y2);
    const int n = std::max(1, horizontal ? horizontalDots(thickness) : verticalDots(thickness));
    PageRecording* page = drawingContext();
    if (!page)
        return;
    PageRecording& cr = *page;
    cr.save();
    for (int i = 0; i < n; ++i) {
        if (Y1 == Y2) {
            strokeRow(cr, X1, X2, Y1);
        } else if (X1 == X2) {
            strokeColumn(cr, X1, Y1, Y2);
        } else {
            cr.fill();
            // Whole coordinates lie on the edges between dots, so the half dot puts the
            // one-dot-wide stroke on the dots' centres.
            cr.strokeLine(X1 + 0.5, Y1 + 0.5, X2 + 0.5, Y2 + 0.5, 1);
        }
        // Thickness is made of copies shifted by a dot: a level line at dot row 100, three dots
        // thick, fills rows 100, 101 and 102. Both ends move together, so the slope stays the
        // same.
        if (horizontal) {
            ++Y1;
            ++Y2;
        } else {
            ++X1;
            ++X2;
        }
    }
    cr.fill();
    cr.restore();
}

void GDIPageEngine::endDevicePage()
{
    // Makes a second call harmless, which beginDevicePage relies on when no page is being
    // recorded.
    if (!recordingPage_)
        return;
    recordingPage_ = false;
    pages_.append(currentPage_);
    // Added together with the page, so entry n - 1 here belongs to recording n - 1 in pages_.
    // playPage and previewPage look up the page's size through it.
    pageSetups_.push_back(static_cast<int>(printerSetups_.size()) - 1);
    currentPage_.clear();
}

// Drops the cached fonts but keeps the pages, their setups and recordedFonts_, so a finished
// document can still be previewed and printed until releaseDevice.
void GDIPageEngine::endDeviceDocument()
{
    displayFontCache_.clearFontCache();
    printerFontCache_.clearFontCache();
}

// Discards everything recorded, including a page still being drawn, which is not stored. Pages,
// pageSetups_, printerSetups_ and recordedFonts_ refer to one another by number and so have to be
// emptied together.
void GDIPageEngine::releaseDevice()
{
    recordingPage_ = false;
    currentPage_.clear();
    pages_.clear();
    pageSetups_.clear();
    pageSetups_.shrink_to_fit();
    recordedFonts_.clear();
    for (RsvgHandle* u : underlays_)
        g_object_unref(u);
    underlays_.clear();
    printerSetups_.clear();
    // The base keeps its sections across a cancel; the ones recorded so far
    // no longer have pages or setups, so printing starts after them.
    firstLiveSection_ = sections().size();
}

bool GDIPageEngine::playRecordedPage(cairo_t* cr, int page)
{
    if (page < 1 || page > static_cast<int>(pages_.pageCount()))
        return false;
    ensureContext();
    pages_.read(static_cast<size_t>(page - 1)).replay(cr, recordedFonts_, context_);
    return true;
}

// An SVG that cannot be loaded is left out without an error, and the underlays added after it then
// take a place one page earlier.
void GDIPageEngine::underlayFromMemory(const unsigned char* bytes, size_t length)
{
    if (RsvgHandle* h = rsvg_handle_new_from_data(bytes, length, nullptr))
        underlays_.push_back(h);
}

void GDIPageEngine::underlayFromFile(const std::string& fileName)
{
    if (RsvgHandle* h = rsvg_handle_new_from_file(fileName.c_str(), nullptr))
        underlays_.push_back(h);
}

void GDIPageEngine::playUnderlay(cairo_t* cr, int page, double left, double top, double width, double height)
{
    if (page < 1 || underlays_.empty())
        return;
    // Page n takes the nth underlay, and the last one repeats: with two underlays, pages 2, 3 and
    // 4 get the second.
    RsvgHandle* u = underlays_[std::min(static_cast<size_t>(page), underlays_.size()) - 1];
    const RsvgRectangle viewport = {left, top, width, height};
    rsvg_handle_render_document(u, cr, &viewport, nullptr);
}

// Draws a recording into a box given in the target's units. Callers must have checked the page
// number, as it is used as an index directly.
void GDIPageEngine::playPage(cairo_t* cr, int page, double left, double top, double width, double height)
{
    const PageRecording recording = pages_.read(static_cast<size_t>(page - 1));
    // The setup the page was recorded with, which may differ from the current deviceCaps_ when the
    // document has several sections.
    const DeviceCaps& caps = printerSetups_[static_cast<size_t>(pageSetups_[static_cast<size_t>(page - 1)])].caps;
    cairo_save(cr);
    cairo_rectangle(cr, left, top, width, height);
    cairo_clip(cr);
    // Moved before scaling, so left and top count in the target's units. A page 5100 dots wide in
    // a 612 pt box is then scaled by 0.12.
    cairo_translate(cr, left, top);
    cairo_scale(cr, width / caps.physicalWidth, height / caps.physicalHeight);
    ensureContext();
    recording.replay(cr, recordedFonts_, context_);
    cairo_restore(cr);
}

void GDIPageEngine::printSection(const PageSection& section, const std::vector<int>& pages, bool landscape,
                                 int jobIndex)
{
    const double widthPt = section.rectangle.size().width.in(UNIT_PT);
    const double heightPt = section.rectangle.size().height.in(UNIT_PT);
    // Has to outlive the surface, which writes into it up to cairo_surface_finish.
    PdfPrintJob job(printerName_, documentName(), landscape, jobIndex);
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(writeToJob, &job, widthPt, heightPt);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, windows1252ToUtf8(documentName()).c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Vextorial Print Engine");
    cairo_t* cr = cairo_create(surface);
    for (int p : pages) {
        playUnderlay(cr, p, 0, 0, widthPt, heightPt);
        playPage(cr, p, 0, 0, widthPt, heightPt);
        cairo_show_page(cr);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
            break;
    }
    // Read before the context is destroyed. Finishing the surface then sends the rest of the PDF
    // through writeToJob and can fail in its own right, so both states are kept and the earlier
    // error is reported.
    const cairo_status_t drawn = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t finished = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    const cairo_status_t status = drawn != CAIRO_STATUS_SUCCESS ? drawn : finished;
    // A write error is the job's own failure: finish() says where it went.
    if (status != CAIRO_STATUS_SUCCESS && status != CAIRO_STATUS_WRITE_ERROR)
        throw GDIEndPageException(std::string("The pages could not be rendered: ") + cairo_status_to_string(status));
    // Comes after the surface is finished, when the job has received the last bytes of the PDF.
    job.finish();
}

// Splits the wanted pages into one job per section, keeping their order and repeats. Pages 1, 2
// and 5 with sections 1-3 and 4-6 become the jobs {1, 2} and {5}.
void GDIPageEngine::printPages(const std::vector<int>& pages)
{
    const std::vector<PageSection>& all = sections();
    struct Job {
        const PageSection* section;
        std::vector<int> pages;
        bool landscape;
    };
    std::vector<Job> jobs;
    // Sections and setups are walked in step. releaseDevice empties the setups but the base keeps
    // its sections, so setup 0 belongs to section firstLiveSection_.
    for (size_t s = firstLiveSection_, k = 0; s < all.size() && k < printerSetups_.size(); ++s, ++k) {
        const PageSection& section = all[s];
        std::vector<int> inSection;
        for (int p : pages)
            if (p >= section.firstPage && p <= section.lastPage && p <= static_cast<int>(pages_.pageCount()))
                inSection.push_back(p);
        if (!inSection.empty())
            jobs.push_back({&section, std::move(inSection), printerSetups_[k].landscape});
    }
    // The later jobs' files are made beside the first: a "file:" printer
    // that takes one job only (a pipe, a device) is refused before any.
    if (jobs.size() > 1 && isFilePrinter(printerName_))
        filePrinterPath(printerName_, static_cast<int>(jobs.size()));
    // Jobs are numbered from 1, and sections without a wanted page take no number.
    int jobIndex = 0;
    for (const Job& job : jobs)
        printSection(*job.section, job.pages, job.landscape, ++jobIndex);
}

int GDIPageEngine::previewPage(int page, cairo_t* dc, int top, int bottom, int left, int right)
{
    if (!dc || page < 1 || page > static_cast<int>(pages_.pageCount()))
        return 0;
    const DeviceCaps& caps = printerSetups_[static_cast<size_t>(pageSetups_[static_cast<size_t>(page - 1)])].caps;
    const int W = caps.physicalWidth;
    const int Ht = caps.physicalHeight;
    const double pageRatio = static_cast<double>(W) / Ht;
    const double boxRatio = static_cast<double>(right) / bottom;
    int pl, pt, pr, pb;
    // A tall page in a wide box is fitted by height and centred sideways. With left 0, right 1000,
    // bottom 800 and a 5100 x 6600 page, w is 602 and spare 398, so the paper runs from 209 to
    // 791.
    if (boxRatio > 1 && pageRatio < 1) {
        const int w = truncated((bottom - 20) * pageRatio);
        const int spare = right - w;
        pl = left + spare / 2 + 10;
        pt = 10;
        pr = right - spare / 2 - 10;
        pb = bottom - 10;
    } else {
        // Otherwise the paper is fitted by width and centred vertically: with top 0, right 600,
        // bottom 1000 and the same page, h is 750 and spare 250, so it runs from 135 to 865.
        const int h = truncated((right - 20) / pageRatio);
        const int spare = bottom - h;
        pl = 10;
        pt = top + spare / 2 + 10;
        pr = right - 10;
        pb = bottom - spare / 2 - 10;
    }
    cairo_save(dc);
    // cairo_get_source hands over no reference of its own, so one is taken to keep the caller's
    // source usable while gray and white replace it.
    cairo_pattern_t* pen = cairo_pattern_reference(cairo_get_source(dc));
    cairo_set_line_width(dc, 1);
    // Gray box, white paper, each outlined with the context's own source.
    cairo_rectangle(dc, left, top, right - left, bottom - top);
    cairo_set_source_rgb(dc, 0.5, 0.5, 0.5);
    // Keeps the path after filling, so the stroke that follows outlines the same rectangle.
    cairo_fill_preserve(dc);
    cairo_set_source(dc, pen);
    cairo_stroke(dc);
    cairo_rectangle(dc, pl, pt, pr - pl, pb - pt);
    cairo_set_source_rgb(dc, 1, 1, 1);
    cairo_fill_preserve(dc);
    cairo_set_source(dc, pen);
    cairo_stroke(dc);
    cairo_pattern_destroy(pen);
    // The underlay goes on before the page, so the recorded drawing lies on top of it, in the same
    // order as in printSection.
    playUnderlay(dc, page, pl, pt, pr - pl, pb - pt);
    playPage(dc, page, pl, pt, pr - pl, pb - pt);
    cairo_restore(dc);
    return 0;
}
