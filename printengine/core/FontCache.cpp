// Creating, caching and selecting the fonts of a Cairo page engine.
#include "printengine/core/FontCache.h"

#include "printengine/core/EngineFonts.h"
#include "printengine/core/WindowsText.h"

#include <cairo-ft.h>
#include <pango/pangocairo.h>

#include <iostream>
#include <sstream>

FontCache::FontCache(const CachedFont*& fontSlot, TextMetric& metricSlot, const int& verticalResolution,
                     PangoContext*& context)
    : fontSlot_(fontSlot), metricSlot_(metricSlot), resolution_(verticalResolution), context_(context) {}

FontCache::~FontCache() { clearFontCache(); }

std::string FontCache::fontKey(const std::string& face, const LinearScaleableDouble& size)
{
    std::ostringstream key;
    key << face << size.in(UNIT_PT);
    return key.str();
}

namespace {
void fillCharacterTable(CachedFont& font)
{
    for (int c = 1; c < 256; ++c) {
        const std::string utf8 = windows1252ToUtf8(std::string(1, static_cast<char>(c)));
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(font.scaledFont, 0, 0, utf8.c_str(), static_cast<int>(utf8.size()), &glyphs,
                                             &count, nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
            count == 1) {
            cairo_text_extents_t extents;
            cairo_scaled_font_glyph_extents(font.scaledFont, glyphs, 1, &extents);
            font.glyph[c] = glyphs[0].index;
            font.advance[c] = extents.x_advance;
        }
        cairo_glyph_free(glyphs);
    }
}
}  // namespace

double CachedFont::widthDots(const std::string& text) const
{
    double width = 0;
    for (unsigned char c : text)
        width += advance[c];
    return width;
}

CachedFont FontCache::createFont(const std::string& face, const LinearScaleableDouble& size) const
{
    requireEngineFace(face);
    // A font made for a character height: the em is the size in device dots,
    // truncated.
    const int emDots = static_cast<int>(size.in(UNIT_PT) * resolution_ / 72);
    CachedFont font;
    font.description = pango_font_description_new();
    std::string family = face;
    const std::string bold = " Bold";
    if (family.size() > bold.size() && family.compare(family.size() - bold.size(), bold.size(), bold) == 0) {
        family.erase(family.size() - bold.size());
        pango_font_description_set_weight(font.description, PANGO_WEIGHT_BOLD);
    }
    pango_font_description_set_family(font.description, family.c_str());
    // A face the system does not have prints in another: said, not hidden.
    const std::string standIn = unknownFaceStandIn(family);
    if (!standIn.empty())
        std::cerr << "The font face \"" << family << "\" is not installed: its text prints in \"" << standIn << "\"."
                  << std::endl;
    pango_font_description_set_absolute_size(font.description, static_cast<double>(emDots) * PANGO_SCALE);

    if (PangoFont* loaded = pango_font_map_load_font(engineFontMap(), context_, font.description)) {
        if (cairo_scaled_font_t* scaled = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(loaded))) {
            font.scaledFont = cairo_scaled_font_reference(scaled);
            if (FT_Face ft = cairo_ft_scaled_font_lock_face(scaled)) {
                font.metric = textMetricOf(ft, emDots);
                cairo_ft_scaled_font_unlock_face(scaled);
            }
            fillCharacterTable(font);
        }
        g_object_unref(loaded);
    }
    font.lineHeight = points(static_cast<double>(lineHeightDots(font.metric)) * 72 / resolution_);
    return font;
}

void FontCache::selectCachedFont(const std::string& requestedFace, const LinearScaleableDouble& requestedSize)
{
    const MappedFace mapped = mapFontFace(requestedFace, requestedSize);
    if (!fonts_.empty() && mapped.face == currentFace_ && mapped.size == currentSize_)
        return;
    const std::string key = fontKey(mapped.face, mapped.size);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        it = fonts_.emplace(key, createFont(mapped.face, mapped.size)).first;
        ++created_;
    }
    fontSlot_ = &it->second;
    metricSlot_ = it->second.metric;
    ++selections_;
    currentFace_ = mapped.face;
    currentSize_ = mapped.size;
    currentSize_.changeUnit(UNIT_PT);
}

LinearScaleableDouble FontCache::cachedLineHeight(const std::string& face, const LinearScaleableDouble& size) const
{
    auto it = fonts_.find(fontKey(face, size));
    if (it == fonts_.end())
        return size;
    return it->second.lineHeight;
}

void FontCache::clearFontCache()
{
    for (auto& [key, font] : fonts_) {
        pango_font_description_free(font.description);
        if (font.scaledFont)
            cairo_scaled_font_destroy(font.scaledFont);
    }
    fonts_.clear();
    currentFace_.clear();
    fontSlot_ = nullptr;
}
