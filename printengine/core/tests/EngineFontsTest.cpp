// Face mapping, Windows-style metrics from FreeType, the font cache and
// SimpleFont.
#include "printengine/core/EngineFonts.h"
#include "printengine/core/FontCache.h"
#include "printengine/core/SimpleFont.h"
#include "printengine/core/TextMetrics.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pango/pangocairo.h>

#include <filesystem>

// Each row asks for a face at 12 pt and checks both the face and the size that come back. Rows
// with an unchanged name pin down the misses: "courier" shows that the match is case-sensitive,
// "Couri" that a shortened name is not enough, while "Courier New Bold" still maps as Courier
// does.
TEST(EngineFonts, FaceMappingTable)
{
    struct Case {
        const char* requested;
        const char* used;
        // Expected size in points after mapping. It differs from the requested 12 only for I2of5,
        // where 12 / 2.66 gives about 4.511.
        double size;
    } cases[] = {
        {"Courier", "Bitstream Vera Sans Mono Bold", 12},
        {"Courier New", "Bitstream Vera Sans Mono Bold", 12},
        {"Courier New Bold", "Bitstream Vera Sans Mono Bold", 12},
        {"courier", "courier", 12},
        {"Couri", "Couri", 12},
        {"Mono", "Bitstream Vera Sans Mono", 12},
        {"I2of5", "IDAutomationI25L", 12 / 2.66},
        {"Planet", "IDAutomationPLANET", 12},
        {"Postnet", "IDAutomationPOSTNET", 12},
        {"usps4cb", "usps4cb", 12},
        {"Arial", "Arial", 12},
    };
    for (const Case& c : cases) {
        const MappedFace m = mapFontFace(c.requested, points(12));
        EXPECT_EQ(m.face, c.used) << c.requested;
        EXPECT_DOUBLE_EQ(m.size.in(UNIT_PT), c.size) << c.requested;
    }
    // The key is the face followed directly by the size in points, with six significant digits:
    // 4.5112781... becomes 4.51128, and 10.5 gets no trailing zeros. The mapped size goes in here,
    // not the requested 12.
    EXPECT_EQ(FontCache::fontKey("IDAutomationI25L", mapFontFace("I2of5", points(12)).size), "IDAutomationI25L4.51128");
    EXPECT_EQ(FontCache::fontKey("usps4cb", points(10.5)), "usps4cb10.5");
}

// At 2048 pixels per em the scale is 1, so the font's own units come back unrounded. Height is
// 1901 + 483 = 2384, internal leading is what exceeds the em, 2384 - 2048 = 336, and a line adds
// that leading once more: 2384 + 336 = 2720.
TEST(TextMetrics, LineHeightComesFromTheWindowsAscentAndDescent)
{
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face), 0);
    // DejaVu Sans: 2048 units per em, OS/2 Windows ascent 1901 and descent 483.
    const TextMetric m = textMetricOf(face, 2048);
    EXPECT_EQ(m.ascent, 1901);
    EXPECT_EQ(m.descent, 483);
    EXPECT_EQ(m.height, 2384);
    EXPECT_EQ(m.internalLeading, 336);
    EXPECT_EQ(lineHeightDots(m), 2720);
    const TextMetric small = textMetricOf(face, 100);  // 12 pt at 600 dpi
    // Ascent and descent are rounded separately before they are added: 1901 * 100 / 2048 = 92.8
    // gives 93, and 483 * 100 / 2048 = 23.6 gives 24.
    EXPECT_EQ(small.height, 93 + 24);
    // The face goes first, because closing the library also destroys the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// Fixture with engine fonts registered from an empty folder, so that no font file of the engine's
// own can be found there. Registration outlasts a single test, hence the matching removal in
// TearDown.
class FontCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerEngineFonts(emptyFolder.string() + "/");
        context = pango_font_map_create_context(engineFontMap());
    }
    void TearDown() override
    {
        // The cached fonts are dropped while the context still exists; the cache member itself is
        // destroyed only after TearDown.
        cache.clearFontCache();
        g_object_unref(context);
        removeEngineFonts(emptyFolder.string() + "/");
    }
    const VxTempFolder tmp;
    const std::filesystem::path emptyFolder = tmp.Path();
    PangoContext* context = nullptr;
    const CachedFont* font = nullptr;
    TextMetric metric;
    int resolution = 600;
    // Declared last because members are initialised in order and this one is built from those
    // above. Selecting a font updates the fixture's font and metric, which the tests then read.
    FontCache cache{font, metric, resolution, context};
};

// The repeated Mono is already current, so it does not count as a selection. Going back to Mono
// after DejaVu Sans is a third selection, yet creates nothing: two fonts serve all three.
TEST_F(FontCacheTest, SameFaceAndSizeSelectsOnceAndCachedFontsAreReused)
{
    cache.selectCachedFont("Mono", points(12));
    cache.selectCachedFont("Mono", points(12));
    EXPECT_EQ(cache.selections(), 1);
    cache.selectCachedFont("DejaVu Sans", points(12));
    cache.selectCachedFont("Mono", points(12));
    EXPECT_EQ(cache.fontsCreated(), 2);
    EXPECT_EQ(cache.selections(), 3);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(metric.height, 0);
}

TEST_F(FontCacheTest, CachedLineHeightIsKeptUnderTheUnmappedFace)
{
    cache.selectCachedFont("Courier", points(12));
    // The height is stored under the mapped face, so asking for "Courier" finds no entry and gets
    // the plain font size, 12 pt. DejaVu Sans keeps its name in the mapping, so its measured
    // height is found.
    EXPECT_EQ(cache.cachedLineHeight("Courier", points(12)), points(12));
    cache.selectCachedFont("DejaVu Sans", points(12));
    // em 100 dots: cell 117, internal leading 17, line 134 dots = 16.08 pt
    EXPECT_DOUBLE_EQ(cache.cachedLineHeight("DejaVu Sans", points(12)).in(UNIT_PT), 134 * 72.0 / 600);
    EXPECT_EQ(lineHeightDots(metric), 134);
}

TEST_F(FontCacheTest, TextFacesFallBackToMetricCompatibleFonts)
{
    // No Vera or narrow file in the folder: the faces come from the system's
    // metric-compatible families.
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"Mono", "DejaVu Sans Mono"},
        {"Courier", "DejaVu Sans Mono"},
        {"SwitzerlandNarrow", "Liberation Sans Narrow"},
        {"IDAutomationOCRa", "OCRA"},
        {"Arial", "Liberation Sans"},
    };
    for (const Case& c : cases) {
        cache.selectCachedFont(c.face, points(12));
        // Loading the description makes Pango choose a real font, and describing the result tells
        // which family it chose. The requested description alone would not show the substitution.
        PangoFont* loaded = pango_font_map_load_font(engineFontMap(), context, font->description);
        PangoFontDescription* d = pango_font_describe(loaded);
        EXPECT_EQ(std::string(pango_font_description_get_family(d)), c.family) << c.face;
        // The family string belongs to the description, so it is compared before this call frees
        // it.
        pango_font_description_free(d);
        g_object_unref(loaded);
    }
}

// Barcode faces get no substitute, unlike text faces. This holds for usps4cb too, whose name the
// mapping leaves alone.
TEST_F(FontCacheTest, MissingBarcodeFontFileIsAnError)
{
    EXPECT_THROW(cache.selectCachedFont("Postnet", points(12)), EngineFontMissingException);
    EXPECT_THROW(cache.selectCachedFont("usps4cb", points(12)), EngineFontMissingException);
    try {
        cache.selectCachedFont("I2of5", points(12));
        FAIL();
    } catch (const EngineFontMissingException& e) {
        // The message names the file of the mapped face, not the "I2of5" that was asked for.
        EXPECT_NE(std::string(e.what()).find("IDAutomationI25L.ttf"), std::string::npos);
    }
}

TEST(SimpleFont, StyleSizeAndChangedFlag)
{
    SimpleFont f;
    // A new font counts as changed, and the flag stays up until clearChanged. Setting the size it
    // already has does not raise it.
    EXPECT_TRUE(f.isChanged());
    EXPECT_EQ(f.getSize(), 12);
    f.clearChanged();
    f.setSize(12);
    EXPECT_FALSE(f.isChanged());
    // Sizes are held within 6 to 72: 4 becomes 6 and 100 becomes 72.
    f.setSize(4);
    EXPECT_EQ(f.getSize(), 6);
    f.setSize(100);
    EXPECT_EQ(f.getSize(), 72);
    EXPECT_TRUE(f.isChanged());

    // Style 1 is a text style, so setting it again leaves the flag down; style 2, Postnet, raises
    // it even when nothing differs.
    f.setStyle(1);
    f.clearChanged();
    f.setStyle(1);
    EXPECT_FALSE(f.isChanged());
    f.setStyle(2);
    f.clearChanged();
    f.setStyle(2);
    EXPECT_TRUE(f.isChanged());  // bar-code styles always resend

    const char* faces[] = {"Courier", "Mono", "Postnet", "Planet", "I2of5", "IMb", "usps4cb", "Courier", "Courier"};
    for (int style = 0; style <= 8; ++style) {
        // The last round tries 9 instead of 8, so the final two entries check that styles 7 and 9
        // both give Courier.
        f.setStyle(style == 8 ? 9 : style);
        EXPECT_EQ(f.faceName(), faces[style]);
    }
    EXPECT_EQ(f.convertText("abc"), "abc");
}

TEST(EngineFonts, BarcodeFacesFromTheFontFolder)
{
    registerEngineFonts(std::string(VX_PROGRAM_DIR) + "/fonts/");
    PangoContext* context = pango_font_map_create_context(engineFontMap());
    const CachedFont* font = nullptr;
    TextMetric metric;
    int resolution = 600;
    {
        // The inner block destroys the cache before the context it was given is released.
        FontCache cache(font, metric, resolution, context);
        cache.selectCachedFont("I2of5", points(12));
        cache.selectCachedFont("I2of5", points(12));
        EXPECT_EQ(cache.fontsCreated(), 1);
        EXPECT_EQ(cache.selections(), 1);
        ASSERT_NE(font, nullptr);
        // The advance table is indexed by character code; the cast keeps an index from going
        // negative where char is signed.
        EXPECT_GT(font->advance[static_cast<unsigned char>('A')], 0);

        cache.selectCachedFont("usps4cb", points(12));
        // The metric now describes usps4cb, the latest selection, so its line height in dots,
        // turned into points at 600 dpi, must match the stored one.
        EXPECT_DOUBLE_EQ(cache.cachedLineHeight("usps4cb", points(12)).in(UNIT_PT),
                         lineHeightDots(metric) * 72.0 / 600);
        EXPECT_EQ(cache.cachedLineHeight("I2of5", points(12)), points(12));  // stored under the mapped face
        // Each bar letter of the Intelligent Mail face has the same advance.
        EXPECT_EQ(font->advance['A'], font->advance['T']);
        EXPECT_EQ(font->advance['D'], font->advance['F']);
    }
    g_object_unref(context);
    // Without this, the barcode fonts would stay registered for later tests in the process,
    // including those that expect them to be missing.
    removeEngineFonts("");
}
