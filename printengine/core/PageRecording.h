// The compact recording of one printed page: the drawing operations of the
// Cairo page engine as a short list of bytes (texts as their 8-bit
// characters, rectangles as whole dots), replayed into any Cairo context when
// the page is printed or previewed. A page of thirty labels takes a few
// kilobytes where a Cairo recording surface took some hundred, so a job of a
// million labels fits in memory.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

struct CachedFont;
typedef struct _PangoContext PangoContext;

// The fonts a recording refers to by number; they outlive the font caches of
// the document that drew them and go with the engine's recorded pages.
class RecordedFonts {
public:
    RecordedFonts() = default;
    ~RecordedFonts();
    RecordedFonts(const RecordedFonts&) = delete;
    RecordedFonts& operator=(const RecordedFonts&) = delete;

    // The number of a font, held from now on.
    uint16_t numberOf(const CachedFont& font);
    const CachedFont& font(uint16_t number) const { return *fonts_[number]; }
    void clear();

private:
    std::vector<CachedFont*> fonts_;
};

class PageRecording {
public:
    PageRecording() = default;
    // A recording from the bytes of bytes() (a page read back from its spool).
    explicit PageRecording(std::string bytes) : bytes_(std::move(bytes)) {}

    // Operations, in the units of the recording (printer dots, y downward).
    void setGray(double level);
    void rectangle(int x, int y, int width, int height);
    void fill();
    void save();
    void restore();
    void clipRectangle(int x, int y, int width, int height);
    void strokeLine(double x0, double y0, double x1, double y1, double width);
    // One line of text from the font's character table, starting at x on the
    // baseline; xScale below 1 narrows it (a bar code fitted into its room).
    void showText(uint16_t font, double x, double baseline, const std::string& text, double xScale = 1.0);
    // Wrapped text in a box (word wrap, alignment 0 left, 1 centre, 2 right),
    // its first baseline cellTop below the box's top.
    void showWrapped(uint16_t font, int left, int top, int width, double cellTop, int alignment,
                     const std::string& text);

    // Plays the page into cr, in cr's current user space.
    void replay(cairo_t* cr, const RecordedFonts& fonts, PangoContext* context) const;

    size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    void clear() { bytes_.clear(); }
    const std::string& bytes() const { return bytes_; }

private:
    enum Op : uint8_t { Gray, Rect, Fill, Save, Restore, Clip, Line, Text, Wrapped };
    template <class T> void put(T value);
    void putText(const std::string& text);

    std::string bytes_;
};
