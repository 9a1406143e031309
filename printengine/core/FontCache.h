// Fonts of a Cairo page engine, made once per document and face/size. A
// cache is bound to its owner's slots: the font it selects and that font's
// metrics land there, and the owner's vertical resolution turns point sizes
// into device heights.
#pragma once

#include "printengine/core/LinearScaleableDouble.h"
#include "printengine/core/TextMetrics.h"

#include <map>
#include <string>

#include <array>

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

// A font made for one face and size. Single lines are measured and drawn
// from its per-character table, as the system's text output did: the width
// of a text is the sum of its characters' advances (no kerning).
struct CachedFont {
    PangoFontDescription* description = nullptr;  // owned by the cache
    cairo_scaled_font_t* scaledFont = nullptr;    // a reference owned by the cache
    TextMetric metric;
    LinearScaleableDouble lineHeight{0, UNIT_PT};
    std::array<unsigned long, 256> glyph{};  // glyph index of each Windows-1252 byte
    std::array<double, 256> advance{};       // its advance in device dots

    double widthDots(const std::string& text) const;
};

class FontCache {
public:
    FontCache(const CachedFont*& fontSlot, TextMetric& metricSlot, const int& verticalResolution, PangoContext*& context);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    void selectCachedFont(const std::string& face, const LinearScaleableDouble& size);
    // Stored under the face as given (not mapped): a face the mapping
    // replaces always answers its size.
    LinearScaleableDouble cachedLineHeight(const std::string& face, const LinearScaleableDouble& size) const;
    void clearFontCache();

    static std::string fontKey(const std::string& face, const LinearScaleableDouble& size);
    int fontsCreated() const { return created_; }
    int selections() const { return selections_; }

private:
    CachedFont createFont(const std::string& face, const LinearScaleableDouble& size) const;

    const CachedFont*& fontSlot_;
    TextMetric& metricSlot_;
    const int& resolution_;
    PangoContext*& context_;
    std::map<std::string, CachedFont> fonts_;
    std::string currentFace_;
    LinearScaleableDouble currentSize_{0, UNIT_PT};
    int created_ = 0;
    int selections_ = 0;
};
