// The generated bar-code fonts: each file loads with its family name and the
// glyphs the font texts use, and texts set in them draw the same modules as
// zint's symbols of the same data, at the sizes the USPS asks for.
#include "printengine/core/BarcodeFontText.h"
#include "printengine/core/IntelligentMailBarcode.h"
#include "printengine/core/tests/ZintDump.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The box around one drawn bar. x includes the pen position of its glyph, so bars of a whole text
// share one axis and can be compared with each other.
struct Bar {
    long x0, x1, y0, y1; // font units, y upward from the baseline
};

// Opens one generated font and reads its outlines in unscaled font units, so the tests compare
// exact integers and no hinting or rounding to pixels can move an edge. Check loaded() first: the
// other accessors use the face without testing it.
class FontFile {
public:
    explicit FontFile(const std::string& fileName)
    {
        std::string path = std::string(VX_PROGRAM_DIR) + "/fonts/" + fileName;
        // The face is only opened when the library started. Either failure leaves the face null,
        // which is what loaded() reports.
        if (FT_Init_FreeType(&library_) != 0 || FT_New_Face(library_, path.c_str(), 0, &face_) != 0)
            face_ = nullptr;
    }
    ~FontFile()
    {
        // The face goes before the library that it was opened from, because closing the library
        // also discards its faces.
        if (face_)
            FT_Done_Face(face_);
        if (library_)
            FT_Done_FreeType(library_);
    }
    // A copy would hold the same two handles and release them a second time.
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    bool loaded() const { return face_ != nullptr; }
    std::string family() const { return face_->family_name ? face_->family_name : ""; }
    long unitsPerEm() const { return face_->units_per_EM; }
    long ascent() const { return face_->ascender; }
    bool hasGlyph(unsigned long codePoint) const { return FT_Get_Char_Index(face_, codePoint) != 0; }

    // The bars of one glyph, placed at pen; advances pen.
    std::vector<Bar> glyphBars(unsigned long codePoint, long& pen) const
    {
        // Each contour of the outline is taken as one bar and reduced to its bounding box. A
        // missing glyph records a test failure, gives no bars and leaves pen where it was.
        std::vector<Bar> bars;
        FT_UInt index = FT_Get_Char_Index(face_, codePoint);
        EXPECT_NE(index, 0u) << "no glyph for " << codePoint << " in " << family();
        if (index == 0 || FT_Load_Glyph(face_, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            return bars;
        const FT_Outline& outline = face_->glyph->outline;
        int first = 0;
        for (int c = 0; c < outline.n_contours; ++c) {
            // Starts inside out, so the first point sets all four edges.
            Bar bar{LONG_MAX, LONG_MIN, LONG_MAX, LONG_MIN};
            for (int p = first; p <= outline.contours[c]; ++p) {
                bar.x0 = std::min(bar.x0, outline.points[p].x + pen);
                bar.x1 = std::max(bar.x1, outline.points[p].x + pen);
                bar.y0 = std::min(bar.y0, outline.points[p].y);
                bar.y1 = std::max(bar.y1, outline.points[p].y);
            }
            // FreeType stores the index of the last point of each contour, so the next one starts
            // one further on.
            first = outline.contours[c] + 1;
            bars.push_back(bar);
        }
        // Contours may be stored in any order, while modulesOf takes the last element as the right
        // end and the height comparisons read bars from left to right.
        std::sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) { return a.x0 < b.x0; });
        // With FT_LOAD_NO_SCALE the advance is in font units too, so it can be added to the same
        // pen as the outline points.
        pen += face_->glyph->metrics.horiAdvance;
        return bars;
    }

    // The bars of a text of 8-bit characters, glyph after glyph.
    std::vector<Bar> textBars(const std::string& text) const
    {
        std::vector<Bar> bars;
        long pen = 0;
        for (char c : text) {
            // Without the cast, a byte such as 0xCB would be negative where char is signed and
            // turn into a huge code point instead of 203.
            std::vector<Bar> glyph = glyphBars(static_cast<unsigned char>(c), pen);
            bars.insert(bars.end(), glyph.begin(), glyph.end());
        }
        return bars;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// Bars as modules ('1' bar, '0' space) of the narrowest bar's width.
std::string modulesOf(const std::vector<Bar>& bars)
{
    // The narrowest bar gives the module width, and one sample is taken in the middle of each
    // module. With bars at 0-200 and 300-400 the module is 100, the samples fall at 50, 150, 250
    // and 350, and the result is "1101". Sampling starts at x 0 and stops at the right edge of the
    // last bar, so the blank after it is not counted.
    if (bars.empty())
        return {};
    long module = LONG_MAX;
    for (const Bar& b : bars)
        module = std::min(module, b.x1 - b.x0);
    std::string modules;
    for (long x = module / 2; x < bars.back().x1; x += module) {
        bool inBar = std::any_of(bars.begin(), bars.end(),
                                 [x](const Bar& b) { return b.x0 <= x && x < b.x1; });
        modules += inBar ? '1' : '0';
    }
    return modules;
}

// Full ('F') and half ('H') bars of a POSTNET or PLANET text.
std::string heightsOf(const std::vector<Bar>& bars)
{
    // Heights are judged against the tallest bar of the same text, so the text needs at least one
    // full bar. The frame bars that postnetFontText puts around the digits provide it.
    long tallest = 0;
    for (const Bar& b : bars)
        tallest = std::max(tallest, b.y1);
    std::string heights;
    for (const Bar& b : bars)
        heights += b.y1 == tallest ? 'F' : 'H';
    return heights;
}

// Gives zint's symbol in the letters of heightsOf. The lower row holds every bar and the upper row
// only the full ones, with bars in every second column: an upper row "10001" over a lower row
// "10101" reads "FHF".
std::string zintHeights(int symbology, const std::string& digits)
{
    std::vector<std::string> rows = zintRows(symbology, digits);
    // An unexpected row count comes back as text, so the comparison in the test fails and prints
    // the reason.
    if (rows.size() != 2)
        return "zint gave " + std::to_string(rows.size()) + " rows";
    std::string heights;
    for (size_t m = 0; m < rows[1].size(); m += 2)
        if (rows[1][m] == '1')
            heights += rows[0][m] == '1' ? 'F' : 'H';
    return heights;
}

// Length in inches of `units` when the face is set at `points`.
double inches(const FontFile& font, long units, double points)
{
    // One em is as tall as the point size, and 72 points make an inch: half an em at 12 points is
    // 0.5 * 12 / 72 = 0.083 in.
    return static_cast<double>(units) / static_cast<double>(font.unitsPerEm()) * points / 72.0;
}

// Set B text including start, check and stop characters. If encoding fails, the zeroed buffer
// gives the empty text along with the recorded failure.
std::string code128(const std::string& text)
{
    char out[512] = {};
    EXPECT_EQ(code128Text(text.c_str(), out, sizeof out), 0);
    return out;
}

// As code128, but with the sets chosen automatically. The null argument leaves the ~ escapes off,
// so a tilde is plain data.
std::string code128Auto(const std::string& text)
{
    char out[512] = {};
    EXPECT_EQ(code128AutoText(text.c_str(), nullptr, out, sizeof out), 0);
    return out;
}

// Both ends are included.
std::vector<unsigned long> range(unsigned long first, unsigned long last)
{
    std::vector<unsigned long> codes;
    for (unsigned long c = first; c <= last; ++c)
        codes.push_back(c);
    return codes;
}

} // namespace

TEST(BarcodeFonts, EveryFileLoadsWithItsFamilyAndGlyphs)
{
    // Covers the data characters and the second codes from 194 on, which stand for values whose
    // plain byte is a space or lies above 126, followed by the start and stop characters.
    std::vector<unsigned long> code128 = range(32, 134);
    for (unsigned long c : range(194, 206))
        code128.push_back(c);
    // the same glyphs under the Windows-1252 meaning of bytes 128-134
    for (unsigned long c : {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020})
        code128.push_back(c);
    // A digit pair up to 93 is written as the pair plus 33, giving 33-126. Pairs 94-99 are written
    // as the pair plus 103, giving 197-202, and 203 and 204 are start and stop.
    std::vector<unsigned long> i25 = range(33, 126);
    for (unsigned long c : range(197, 204))
        i25.push_back(c);
    std::vector<unsigned long> postnet = range('0', '9');
    postnet.push_back('(');
    postnet.push_back(')');

    struct Face {
        const char* file;
        const char* family;
        std::vector<unsigned long> codes;
    };
    const Face faces[] = {
        {"IDAutomationC128L.ttf", "IDAutomationC128L", code128},
        {"IDAutomationC128S.ttf", "IDAutomationC128S", code128},
        {"IDAutomationFIM.ttf", "IDAutomationFIM", range('A', 'E')},
        {"IDAutomationI25L.ttf", "IDAutomationI25L", i25},
        {"IDAutomationPLANET.ttf", "IDAutomationPLANET", postnet},
        {"IDAutomationPLANETn.ttf", "IDAutomationPLANETn", postnet},
        {"IDAutomationPOSTNET.ttf", "IDAutomationPOSTNET", postnet},
        {"IDAutomationPOSTNETn.ttf", "IDAutomationPOSTNETn", postnet},
        {"usps4cb.ttf", "usps4cb", {'A', 'D', 'F', 'T'}},
    };
    for (const Face& face : faces) {
        SCOPED_TRACE(face.file);
        FontFile font(face.file);
        // Leaves the whole test at the first file that does not load, since the checks after it
        // would use a null face.
        ASSERT_TRUE(font.loaded());
        EXPECT_EQ(font.family(), face.family);
        for (unsigned long c : face.codes) {
            long pen = 0;
            EXPECT_FALSE(font.glyphBars(c, pen).empty()) << "character " << c;
            EXPECT_GT(pen, 0) << "character " << c;
        }
    }
}

TEST(BarcodeFonts, Code128TextsDrawZintsSymbols)
{
    // Two characters with each check value 0-102, so every symbol character
    // is drawn at least once as a check character.
    std::vector<std::string> texts = {"ABC", "Hello World", "a~|}`"};
    for (int value = 0; value <= 102; ++value) {
        bool found = false;
        // Searches for the first pair whose check sum is value: start B counts 104, the first
        // character once and the second twice. For value 0 the search ends at a quote and R: 104 +
        // 2 + 2 * 50 = 206, which is 2 * 103. Testing found in both loop conditions ends both
        // loops at the first hit.
        for (int a = 33; a <= 126 && !found; ++a)
            for (int b = 32; b <= 126 && !found; ++b)
                if ((104 + (a - 32) + 2 * (b - 32)) % 103 == value && !std::isdigit(a) &&
                    !std::isdigit(b) && a != '\\' && b != '\\') {
                    texts.push_back({static_cast<char>(a), static_cast<char>(b)});
                    found = true;
                }
    }
    for (const char* file : {"IDAutomationC128L.ttf", "IDAutomationC128S.ttf"}) {
        FontFile font(file);
        ASSERT_TRUE(font.loaded());
        // zint gets the bare text and works out its own check character, so this compares the
        // encoder's check character as well as the glyphs.
        for (const std::string& text : texts)
            EXPECT_EQ(modulesOf(font.textBars(code128(text))), zintModules(ZintCode128, text))
                << file << " \"" << text << '"';
        // start A and C, the switches to C and B
        for (std::string text : {"\tAB", "123456", "A123456", "1234AB"})
            EXPECT_EQ(modulesOf(font.textBars(code128Auto(text))), zintModules(ZintCode128, text))
                << file << " \"" << text << '"';
    }
}

TEST(BarcodeFonts, Code128BytesOfOneValueDrawAlike)
{
    FontFile font("IDAutomationC128L.ttf");
    ASSERT_TRUE(font.loaded());
    // Each glyph is drawn from its own pen at 0, so the module strings can be compared directly.
    auto modules = [&font](unsigned long c) {
        long pen = 0;
        return modulesOf(font.glyphBars(c, pen));
    };
    EXPECT_EQ(modules(32), modules(194));
    // The low bytes count their code minus 32 and the high ones their code minus 100, hence the
    // distance of 68: 127 and 195 both have the value 95, 134 and 202 both 102.
    for (unsigned long c = 127; c <= 134; ++c)
        EXPECT_EQ(modules(c), modules(c + 68)) << c;
    EXPECT_EQ(modules(0x20AC), modules(128));
    EXPECT_EQ(modules(0x2020), modules(134));
    EXPECT_EQ(modules(206).size(), 13u); // the stop is two modules longer
}

TEST(BarcodeFonts, Interleaved2of5TextsDrawZintsSymbols)
{
    FontFile font("IDAutomationI25L.ttf");
    ASSERT_TRUE(font.loaded());
    // every digit pair 00-99, ten pairs a symbol
    for (int first = 0; first < 100; first += 10) {
        std::string digits;
        // Tens and units are added separately to keep the leading zero: pair 7 becomes "07".
        // Twenty digits are an even count, so no padding digit is added.
        for (int pair = first; pair < first + 10; ++pair)
            digits += std::to_string(pair / 10) + std::to_string(pair % 10);
        EXPECT_EQ(modulesOf(font.textBars(interleaved2of5FontText(digits))),
                  zintModules(ZintInterleaved2of5, digits))
            << digits;
    }
    // the page engine sets the face at the wanted height / 2.66: a 0.72 in
    // bar code gets bars close to 0.72 in tall and 0.020 in narrow bars
    std::vector<Bar> bars = font.textBars(interleaved2of5FontText("12"));
    // 0.72 * 72 / 2.66 is about 19.5 points.
    double points = 0.72 * 72 / 2.66;
    EXPECT_NEAR(inches(font, bars[0].y1 - bars[0].y0, points), 0.70, 0.02);
    EXPECT_NEAR(inches(font, bars[0].x1 - bars[0].x0, points), 0.020, 0.001);
    EXPECT_EQ(bars[0].y1, font.ascent());
}

TEST(BarcodeFonts, PostnetAndPlanetTextsDrawZintsBars)
{
    struct Case {
        const char* file;
        int symbology;
        const char* digits;
    };
    // POSTNET with 5, 9 and 11 digits, PLANET with 11 and 13. Both sides add the check digit
    // themselves, so it is compared too.
    const Case cases[] = {
        {"IDAutomationPOSTNET.ttf", ZintPostnet, "01234"},
        {"IDAutomationPOSTNET.ttf", ZintPostnet, "567890123"},
        {"IDAutomationPOSTNET.ttf", ZintPostnet, "45678901234"},
        {"IDAutomationPOSTNETn.ttf", ZintPostnet, "45678901234"},
        {"IDAutomationPLANET.ttf", ZintPlanet, "12345678901"},
        {"IDAutomationPLANET.ttf", ZintPlanet, "0987654321098"},
        {"IDAutomationPLANETn.ttf", ZintPlanet, "0987654321098"},
    };
    for (const Case& c : cases) {
        FontFile font(c.file);
        ASSERT_TRUE(font.loaded()) << c.file;
        EXPECT_EQ(heightsOf(font.textBars(postnetFontText(c.digits))), zintHeights(c.symbology, c.digits))
            << c.file << " " << c.digits;
    }
}

TEST(BarcodeFonts, PostnetBarsMeasureAsTheUspsAsksAtTwelvePoints)
{
    for (const char* file : {"IDAutomationPOSTNET.ttf", "IDAutomationPLANET.ttf",
                             "IDAutomationPOSTNETn.ttf", "IDAutomationPLANETn.ttf"}) {
        SCOPED_TRACE(file);
        FontFile font(file);
        ASSERT_TRUE(font.loaded());
        std::vector<Bar> bars = font.textBars("(1)"); // full, 3 half, 2 full, full in both
        // The frame gives two bars and the digit five. The pitch below reads the first two, so the
        // test must stop here if they are missing.
        ASSERT_GE(bars.size(), 7u);
        long full = 0, half = LONG_MAX;
        for (const Bar& b : bars) {
            EXPECT_EQ(b.y0, 0);
            full = std::max(full, b.y1);
            half = std::min(half, b.y1);
            double width = inches(font, b.x1 - b.x0, 12);
            EXPECT_TRUE(width >= 0.015 && width <= 0.025) << width;
        }
        double fullInches = inches(font, full, 12);
        double halfInches = inches(font, half, 12);
        // The pitch runs from left edge to left edge, so it includes the space between the bars.
        double barsPerInch = 1.0 / inches(font, bars[1].x0 - bars[0].x0, 12);
        EXPECT_TRUE(fullInches >= 0.115 && fullInches <= 0.135) << fullInches;
        EXPECT_TRUE(halfInches >= 0.040 && halfInches <= 0.060) << halfInches;
        EXPECT_TRUE(barsPerInch >= 20 && barsPerInch <= 24) << barsPerInch;
        EXPECT_EQ(full, font.ascent());
    }
}

TEST(BarcodeFonts, Usps4cbDrawsTheFourStateBars)
{
    FontFile font("usps4cb.ttf");
    ASSERT_TRUE(font.loaded());
    // 20 tracking digits and 11 routing digits, giving one letter for each of the 65 bars.
    std::string letters = encodeIntelligentMail("0123456709498765432101234567891");
    ASSERT_EQ(letters.size(), 65u);
    std::vector<Bar> bars = font.textBars(letters);
    ASSERT_EQ(bars.size(), 65u);
    long top = 0;
    for (const Bar& b : bars)
        top = std::max(top, b.y1);
    std::string drawn;
    for (const Bar& b : bars) {
        // The baseline lies at the foot of the full bars, so a bar with a descender starts at
        // exactly 0 and the others start above it. Reaching both ends is F, only the top A, only
        // the foot D, neither T.
        bool ascender = b.y1 == top, descender = b.y0 == 0;
        drawn += ascender && descender ? 'F' : ascender ? 'A' : descender ? 'D' : 'T';
    }
    EXPECT_EQ(drawn, letters);

    // at the 16 pt the label widgets use
    long pen = 0;
    Bar full = font.glyphBars('F', pen)[0];
    Bar tracker = font.glyphBars('T', pen)[0];
    Bar ascender = font.glyphBars('A', pen)[0];
    // The pen has passed three glyphs by now, so a third of it is the advance of one bar.
    double pitch = inches(font, pen, 16) / 3;
    EXPECT_TRUE(inches(font, full.y1 - full.y0, 16) >= 0.125 && inches(font, full.y1 - full.y0, 16) <= 0.165);
    EXPECT_TRUE(inches(font, tracker.y1 - tracker.y0, 16) >= 0.039 &&
                inches(font, tracker.y1 - tracker.y0, 16) <= 0.057);
    EXPECT_TRUE(inches(font, ascender.y1 - ascender.y0, 16) >= 0.085 &&
                inches(font, ascender.y1 - ascender.y0, 16) <= 0.115);
    EXPECT_TRUE(inches(font, full.x1 - full.x0, 16) >= 0.015 && inches(font, full.x1 - full.x0, 16) <= 0.025);
    EXPECT_TRUE(1 / pitch >= 20 && 1 / pitch <= 24) << 1 / pitch;
    EXPECT_EQ(full.y1, font.ascent());
}

TEST(BarcodeFonts, FimLettersDrawZintsMarks)
{
    FontFile font("IDAutomationFIM.ttf");
    ASSERT_TRUE(font.loaded());
    // One letter draws a complete mark, so the text is a single glyph without start, stop or check
    // character.
    for (const char* letter : {"A", "B", "C", "D", "E"})
        EXPECT_EQ(modulesOf(font.textBars(letter)), zintModules(ZintFim, letter)) << letter;
    long pen = 0;
    Bar bar = font.glyphBars('A', pen)[0];
    // 45 points are 45 / 72 = 0.625 in, so the bars are one em tall, and 1/32 in is a twentieth of
    // the em.
    EXPECT_NEAR(inches(font, bar.y1 - bar.y0, 45), 0.625, 0.005);
    EXPECT_NEAR(inches(font, bar.x1 - bar.x0, 45), 1.0 / 32, 0.001);
}
