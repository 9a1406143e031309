// Recording and replaying the drawing operations of one page.
#include "printengine/core/PageRecording.h"

#include "printengine/core/FontCache.h"
#include "printengine/core/WindowsText.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>

// Turns drawing calls into bytes and plays them back through Cairo and Pango. Each operation
// appends its code and then its operands in the machine's own binary form, and replay reads the
// code, then the same operands in the same order. Nothing in the bytes marks types or field
// limits, so a change to what is put must be matched in replay. Fonts are stored as numbers, so a
// recording can be replayed only with the RecordedFonts that issued them, and not after its
// clear().
RecordedFonts::~RecordedFonts() { clear(); }

// The number is the font's index in fonts_. A font already held, recognised by its scaled font,
// gets its earlier number back.
uint16_t RecordedFonts::numberOf(const CachedFont& font)
{
    // A held font keeps its scaled font referenced, so the address cannot be
    // reused by another font while the number is in use.
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (fonts_[i]->scaledFont == font.scaledFont)
            return static_cast<uint16_t>(i);
    // The copy shares its pointers with the caller's font, so the description is duplicated and
    // the scaled font referenced; the caller may then release its own.
    auto* held = new CachedFont(font);
    held->description = pango_font_description_copy(font.description);
    if (held->scaledFont)
        cairo_scaled_font_reference(held->scaledFont);
    fonts_.push_back(held);
    return static_cast<uint16_t>(fonts_.size() - 1);
}

void RecordedFonts::clear()
{
    // Gives back what numberOf took for each font. Numbers handed out earlier name nothing
    // afterwards.
    for (CachedFont* f : fonts_) {
        pango_font_description_free(f->description);
        if (f->scaledFont)
            cairo_scaled_font_destroy(f->scaledFont);
        delete f;
    }
    fonts_.clear();
}

// The argument's type decides how many bytes are written, which is why callers cast to fixed-width
// types.
template <class T> void PageRecording::put(T value)
{
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PageRecording::putText(const std::string& text)
{
    // The text ends at its first NUL: "AB", NUL, "C" is stored as length 2 and "AB". Without a
    // NUL, find gives npos and the minimum is the full size.
    const size_t end = std::min(text.find('\0'), text.size());
    put(static_cast<uint32_t>(end));
    bytes_.append(text, 0, end);
}

void PageRecording::setGray(double level)
{
    put(Gray);
    put(static_cast<float>(level));
}

void PageRecording::rectangle(int x, int y, int width, int height)
{
    put(Rect);
    put(static_cast<int32_t>(x));
    put(static_cast<int32_t>(y));
    put(static_cast<int32_t>(width));
    put(static_cast<int32_t>(height));
}

void PageRecording::fill() { put(Fill); }
void PageRecording::save() { put(Save); }
void PageRecording::restore() { put(Restore); }

void PageRecording::clipRectangle(int x, int y, int width, int height)
{
    // The rectangle becomes the path that Clip consumes on replay. The clip then holds until a
    // Restore matching an earlier Save.
    rectangle(x, y, width, height);
    put(Clip);
}

void PageRecording::strokeLine(double x0, double y0, double x1, double y1, double width)
{
    put(Line);
    for (double v : {x0, y0, x1, y1, width})
        put(static_cast<float>(v));
}

void PageRecording::showText(uint16_t font, double x, double baseline, const std::string& text, double xScale)
{
    // The fixed part takes 23 bytes: code 1, font 2, x and baseline 8 each, scale 4. The
    // length-prefixed text follows.
    put(Text);
    put(font);
    put(x);
    put(baseline);
    put(static_cast<float>(xScale));
    putText(text);
}

void PageRecording::showWrapped(uint16_t font, int left, int top, int width, double cellTop, int alignment,
                                const std::string& text)
{
    put(Wrapped);
    put(font);
    put(static_cast<int32_t>(left));
    put(static_cast<int32_t>(top));
    put(static_cast<int32_t>(width));
    put(cellTop);
    put(static_cast<uint8_t>(alignment));
    putText(text);
}

namespace {
// Reads the values of a recording in the order they were put.
class Reader {
public:
    // Points into the string without copying it, so the string must stay alive and unchanged while
    // it is read.
    explicit Reader(const std::string& bytes) : at_(bytes.data()), end_(bytes.data() + bytes.size()) {}
    bool more() const { return at_ < end_; }
    template <class T> T get()
    {
        // Values lie packed at odd addresses, so they are copied out; reading them through a cast
        // pointer would break alignment rules.
        T value;
        std::memcpy(&value, at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    std::string text()
    {
        const uint32_t length = get<uint32_t>();
        std::string s(at_, length);
        at_ += length;
        return s;
    }

private:
    const char* at_;
    const char* end_;
};

void showGlyphs(cairo_t* cr, const CachedFont& font, double x, double baseline, double xScale,
                const std::string& text, std::vector<cairo_glyph_t>& glyphs)
{
    if (!font.scaledFont || text.empty())
        return;
    // A narrowed text is set at the origin of a scaled user space.
    const bool scaled = xScale != 1.0;
    // Scaling from the text's own origin keeps its start at x and narrows only the advances: with
    // an advance of 10 and xScale 0.5, the second glyph stands 5 dots after x.
    double pen = scaled ? 0 : x;
    glyphs.clear();
    // Unsigned, so that characters above 127 index the font's tables from 128 up and not below
    // zero.
    for (unsigned char c : text) {
        glyphs.push_back({font.glyph[c], pen, scaled ? 0 : baseline});
        pen += font.advance[c];
    }
    if (scaled) {
        cairo_save(cr);
        cairo_translate(cr, x, baseline);
        cairo_scale(cr, xScale, 1);
    }
    cairo_set_scaled_font(cr, font.scaledFont);
    cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
    if (scaled)
        cairo_restore(cr);
}

void showLayout(cairo_t* cr, PangoContext* context, const CachedFont& font, int left, int top, int width,
                double cellTop, int alignment, const std::string& text)
{
    PangoLayout* layout = pango_layout_new(context);
    pango_layout_set_font_description(layout, font.description);
    // Pango takes UTF-8, while recorded texts hold one byte per character.
    const std::string utf8 = windows1252ToUtf8(text);
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    // Pango measures layout widths in units of 1/PANGO_SCALE.
    pango_layout_set_width(layout, width * PANGO_SCALE);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_alignment(layout, alignment == 1   ? PANGO_ALIGN_CENTER
                                       : alignment == 2 ? PANGO_ALIGN_RIGHT
                                                        : PANGO_ALIGN_LEFT);
    // Pango sets the layout's top left corner at the current point, so cellTop shifts the whole
    // text down from the box's top.
    cairo_move_to(cr, left, top + cellTop);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}
}  // namespace

void PageRecording::replay(cairo_t* cr, const RecordedFonts& fonts, PangoContext* context) const
{
    // One glyph buffer serves all texts of the page, which saves an allocation per text.
    std::vector<cairo_glyph_t> glyphs;
    Reader in(bytes_);
    // Paired with the restore at the end, so the caller's colour, clip and font return. Black
    // holds until the first Gray.
    cairo_save(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    while (in.more()) {
        switch (in.get<Op>()) {
        case Gray: {
            const double level = in.get<float>();
            cairo_set_source_rgb(cr, level, level, level);
            break;
        }
        case Rect: {
            // Declarators are evaluated left to right, which keeps the reads in recorded order; as
            // arguments of one call their order would be unspecified.
            const int x = in.get<int32_t>(), y = in.get<int32_t>();
            const int w = in.get<int32_t>(), h = in.get<int32_t>();
            cairo_rectangle(cr, x, y, w, h);
            break;
        }
        case Fill: cairo_fill(cr); break;
        case Save: cairo_save(cr); break;
        case Restore: cairo_restore(cr); break;
        case Clip: cairo_clip(cr); break;
        case Line: {
            const double x0 = in.get<float>(), y0 = in.get<float>(), x1 = in.get<float>(), y1 = in.get<float>();
            // The width is the fifth value put by strokeLine, so it is read after the four
            // coordinates.
            cairo_set_line_width(cr, in.get<float>());
            cairo_move_to(cr, x0, y0);
            cairo_line_to(cr, x1, y1);
            cairo_stroke(cr);
            break;
        }
        case Text: {
            const uint16_t font = in.get<uint16_t>();
            const double x = in.get<double>(), baseline = in.get<double>();
            const double xScale = in.get<float>();
            // in.text() is the only read among these arguments, so their evaluation order does not
            // matter.
            showGlyphs(cr, fonts.font(font), x, baseline, xScale, in.text(), glyphs);
            break;
        }
        case Wrapped: {
            const uint16_t font = in.get<uint16_t>();
            const int left = in.get<int32_t>(), top = in.get<int32_t>(), width = in.get<int32_t>();
            const double cellTop = in.get<double>();
            const int alignment = in.get<uint8_t>();
            showLayout(cr, context, fonts.font(font), left, top, width, cellTop, alignment, in.text());
            break;
        }
        }
    }
    cairo_restore(cr);
}
