// Document and page state, placement, page ranges and command decoding of the
// page engine base.
#include "RecordingPageEngine.h"
#include "printengine/core/LineEngine.h"

#include <gtest/gtest.h>

namespace {
// The list outlives a single test, so a test that reads it has to clear it before registering the
// callback.
std::vector<std::pair<int, int>> progress;
void recordProgress(int code, int value) { progress.emplace_back(code, value); }
}  // namespace

TEST(PageRanges, ReadAsTheRangeGrammarSays)
{
    // Order and repeats in the text survive: "3,1" gives 3 then 1, and "2 2" gives page 2 twice. A
    // missing end runs to the last page, and an end of 0 gives the same: in five pages "5-0"
    // yields 5. Text that holds no number, such as "x", selects the whole document, while an empty
    // text selects nothing.
    struct Case {
        const char* text;
        std::vector<int> pages;
    } cases[] = {
        {"1-3,5", {1, 2, 3, 5}}, {"2-", {2, 3, 4, 5}}, {"3-1", {}},         {"2 2", {2, 2}},
        {"1-3 5", {1, 2, 3, 5}}, {", ,3", {3}},        {"-3", {}},          {"3,1", {3, 1}},
        {"5-0", {5}},            {"x", {1, 2, 3, 4, 5}}, {"2-4x", {2, 3, 4}}, {"", {}},
        // Pages outside the document are dropped while the text is read, so a
        // huge range costs no more than the document's own pages.
        {"1-999999999", {1, 2, 3, 4, 5}}, {"4-2147483647", {4, 5}}, {"-2147483648-3", {}},
        {"2147483647", {}}, {"9999999999999", {}}, {"0-2", {1, 2}}, {"6", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsePageRanges(c.text, 5), c.pages) << c.text;
}

TEST(PageEngineBase, PagesReportProgressAndSectionsFollowDocuments)
{
    Rectangle r;
    // The engine works on the caller's rectangle and not on a copy, so the later r.setSize reaches
    // the next section.
    RecordingPageEngine e(r);
    progress.clear();
    e.setProgressCallback(recordProgress);
    for (int i = 0; i < 3; ++i) {
        e.beginPage();
        e.endPage();
    }
    e.endPage();  // already ended: no report
    e.endDoc();
    // Code 7 comes with the number of the page just ended.
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{7, 1}, {7, 2}, {7, 3}}));
    ASSERT_EQ(e.sections().size(), 1u);
    EXPECT_EQ(e.sections()[0].firstPage, 1);
    EXPECT_EQ(e.sections()[0].lastPage, 3);
    EXPECT_FALSE(e.isDocumentOpen());

    // The new size belongs to the second document. Its section starts at page 4 because numbering
    // runs on after endDoc, and the first section keeps the width it was begun with.
    r.setSize(Dimension(11, 8.5, UNIT_IN));
    e.beginPage();
    ASSERT_EQ(e.sections().size(), 2u);
    EXPECT_EQ(e.sections()[1].firstPage, 4);
    EXPECT_EQ(e.sections()[1].rectangle.size().width, inches(11));
    EXPECT_EQ(e.sections()[0].rectangle.size().width, inches(8.5));

    // Page 4 is begun but not ended, and the open-ended range still includes it.
    e.printPageRanges("2-");
    EXPECT_EQ(e.printed.back(), (std::vector<int>{2, 3, 4}));
    e.printDoc();
    EXPECT_EQ(e.printed.back(), (std::vector<int>{1, 2, 3, 4}));
    e.cancel();
    EXPECT_EQ(e.getPageCount(), 0);
    EXPECT_TRUE(e.isPageOpen());  // cancel keeps the open flags
}

TEST(PageEngineBase, MeasuringOnAFreshEngineBeginsPageOne)
{
    Rectangle r;
    r.setMargins(Margin(0.5, 0.5, 0.25, 0.25, UNIT_IN));
    RecordingPageEngine e(r);
    // Measuring needs a font and so a page: the call begins page 1 and opens a section as a side
    // effect. Since y counts up from the bottom edge, the 0.5 inch margin puts the pen at 11 - 0.5
    // = 10.5.
    e.textWidth("abc");
    EXPECT_EQ(e.getPageCount(), 1);
    ASSERT_EQ(e.sections().size(), 1u);
    EXPECT_EQ(e.sections()[0].firstPage, 1);
    EXPECT_EQ(r.position(), Point(0.25, 10.5, UNIT_IN));  // pen at the printable top-left
    EXPECT_EQ(e.calls.front(), "font Courier 12");
}

TEST(PageEngineBase, PlacementMovesThePenPastTheItem)
{
    Rectangle r;
    RecordingPageEngine e(r);
    e.setFont("Mono", points(10));
    e.placeText(Point(1, 5, UNIT_IN), "ABCD");  // 4 x 6 pt = 24 pt = 1/3 in
    EXPECT_NEAR(r.position().x.in(UNIT_IN), 1 + 24.0 / 72, 1e-12);
    EXPECT_EQ(r.position().y, inches(5));
    e.placePostnet(Point(2, 3, UNIT_IN), "12345");
    EXPECT_EQ(e.calls.back(), "postnet 2,3|12345");
    // A box leaves the pen on its own anchor point, whereas a line leaves it on the far end.
    e.placeBox(Point(1, 1, UNIT_IN), inches(0.5), inches(2), true, 0, inches(0.01));
    EXPECT_EQ(r.position(), Point(1, 1, UNIT_IN));
    e.placeLine(Point(1, 1, UNIT_IN), Point(3, 1, UNIT_IN), inches(0.01));
    EXPECT_EQ(r.position(), Point(3, 1, UNIT_IN));
}

TEST(PageEngineBase, ZeroPointFontIsSelectedBySetFontButNotByBeginPage)
{
    Rectangle r;
    RecordingPageEngine e(r);
    // On a fresh engine setFont first begins the page, and that beginning skips the zero-size
    // font. The one font entry therefore comes from setFont itself, after the device page.
    e.setFont("Courier", points(0));
    EXPECT_EQ(e.calls, (std::vector<std::string>{"beginDevicePage", "font Courier 0"}));
    e.endPage();
    e.beginPage();
    EXPECT_EQ(e.calls.back(), "beginDevicePage");
}

TEST(LineEngine, DecodesCommandTexts)
{
    struct Case {
        // Both are std::string because expected bytes may contain NUL, which would cut a C string
        // short. Numbers wrap to one byte, so 256 becomes 0. The split literal "\x1b" "ABC\r"
        // keeps the hex escape from swallowing the letters A, B and C.
        std::string text, bytes;
    } cases[] = {
        {"<27,64>", std::string("\x1b\x40")},
        {"<27>`ABC`<13>", std::string("\x1b" "ABC\r")},
        {"<>", ""},
        {"Hello", "Hello"},
        {"<256>", std::string(1, '\0')},
        {"<0,0>", std::string(2, '\0')},
        {"<27>`a,b<c>`", std::string("\x1b" "abc")},  // separators are never produced
        {"<A66>", "B"},
    };
    struct Decoder : LineEngine {} decoder;
    for (const Case& c : cases)
        EXPECT_EQ(decoder.decode(c.text), c.bytes) << c.text;
    // A run of digits is one number however long it is, so 5000 sevens give a single byte.
    EXPECT_EQ(decoder.decode("<" + std::string(5000, '7') + ">").size(), 1u);
    std::string many = "<";
    for (int i = 0; i < 5000; ++i)
        many += "1,";
    // Output stops at 4096 bytes although 5000 numbers are given, and the missing closing bracket
    // does not stop the decoding.
    EXPECT_EQ(decoder.decode(many).size(), 4096u);
}
