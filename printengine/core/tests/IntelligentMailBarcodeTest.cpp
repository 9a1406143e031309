// Intelligent Mail encoder: the published examples, agreement with zint on a
// table of random inputs, and the argument checks in their order.
#include "printengine/core/IntelligentMailBarcode.h"
#include "printengine/core/tests/ZintDump.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Gives the bar letters, or an empty string when the encoder returns anything but ImbOk. The code
// is handed back through result in both cases, so a caller can tell which check failed.
std::string bars(const char* tracking, const char* routing, int* result = nullptr)
{
    // One character more than there are bars, zero-filled, so the buffer always ends the string
    // built from it.
    char out[IntelligentMailBarCount + 1] = {};
    int code = encodeIntelligentMailBars(tracking, routing, out);
    if (result)
        *result = code;
    return code == ImbOk ? std::string(out) : std::string();
}

struct Example {
    const char* routing;
    const char* bars;
};

// One example for each routing length, 0, 5, 9 and 11 digits, all with the same tracking number. A
// later test picks entries by index, so their order matters.
const Example publishedExamples[] = {
    {"", "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
    {"01234", "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
    {"012345678", "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
    {"01234567891", "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
};

} // namespace

TEST(IntelligentMailBarcode, PublishedExamplesGiveTheirBarsAndAgreeWithZint)
{
    for (const Example& example : publishedExamples) {
        SCOPED_TRACE(example.routing);
        // Starts at a value other than the expected code, so a result that was never written
        // cannot pass.
        int result = -1;
        EXPECT_EQ(bars("01234567094987654321", example.routing, &result), example.bars);
        EXPECT_EQ(result, ImbOk); // the self-test passed too
        EXPECT_EQ(zintIntelligentMailLetters("01234567094987654321", example.routing), example.bars);
    }
}

TEST(IntelligentMailBarcode, RandomInputsAgreeWithZint)
{
    // The fixed seed makes a failing input turn up again on the next run.
    std::mt19937 random(20240613);
    std::uniform_int_distribution<int> digit(0, 9);
    // The second tracking digit may only be 0 to 4. A 5 there is refused with
    // ImbBarcodeIdentifier, as the argument checks below show.
    std::uniform_int_distribution<int> identifierDigit(0, 4);
    const size_t routingLengths[] = {0, 5, 9, 11};
    // The remainder of i by 4 picks the routing length, so the four lengths take turns. The fixed
    // inputs near the end replace digits already drawn, which leaves the random sequence for the
    // following rounds unchanged.
    for (int i = 0; i < 48; ++i) {
        std::string tracking;
        for (int d = 0; d < 20; ++d)
            tracking += static_cast<char>('0' + (d == 1 ? identifierDigit(random) : digit(random)));
        std::string routing;
        for (size_t d = 0; d < routingLengths[i % 4]; ++d)
            routing += static_cast<char>('0' + digit(random));
        // The extremes of the routing ranges, where the offsets matter most.
        if (i == 44)
            routing = "99999999999";
        if (i == 45)
            routing = "00000000000";
        // A 4 is the highest second digit allowed; every other digit is 9. Round 46 keeps its
        // random 9-digit routing, and round 47 takes the largest one.
        if (i == 46 || i == 47)
            tracking = "94999999999999999999";
        if (i == 47)
            routing = "99999999999"; // the largest value there is
        SCOPED_TRACE(tracking + "-" + routing);
        std::string ours = bars(tracking.c_str(), routing.c_str());
        // A refused input gives an empty string and stops the test here, before the comparison
        // with zint.
        ASSERT_EQ(ours.size(), 65u);
        EXPECT_EQ(ours, zintIntelligentMailLetters(tracking, routing));
    }
}

TEST(IntelligentMailBarcode, ArgumentChecksGiveTheirCodes)
{
    const char* good = "01234567094987654321";
    char out[IntelligentMailBarCount + 1];
    EXPECT_EQ(encodeIntelligentMailBars(nullptr, "", out), ImbNullTracking);
    EXPECT_EQ(encodeIntelligentMailBars(good, nullptr, out), ImbNullRouting);
    EXPECT_EQ(encodeIntelligentMailBars(good, "", nullptr), ImbNullOutput);
    // null tracking is reported before null routing
    EXPECT_EQ(encodeIntelligentMailBars(nullptr, nullptr, nullptr), ImbNullTracking);

    struct Case {
        const char* tracking;
        const char* routing;
        int code;
    };
    // Each row breaks a rule, and the rows with two faults fix the order: tracking length,
    // tracking digits, barcode identifier, then routing. So "0A..." is reported as a non-digit
    // rather than a bad identifier, and "05..." with a 4-digit routing as a bad identifier.
    const Case cases[] = {
        {"0123456709498765432", "", ImbTrackingLength},
        {"012345670949876543210", "", ImbTrackingLength},
        {"0123456709498765432100000", "", ImbTrackingLength},
        {"0123456709498765432A", "", ImbTrackingNotDigit},
        {"05234567094987654321", "", ImbBarcodeIdentifier},
        {"01234567094987654321", "012345", ImbRoutingLength},
        {"01234567094987654321", "0123456789012345", ImbRoutingLength},
        {"01234567094987654321", "1234A", ImbRoutingNotDigit},
        // length is checked before the characters
        {"A123456709498765432", "", ImbTrackingLength},
        {"0A234567094987654321", "", ImbTrackingNotDigit},
        {"05234567094987654321", "1234", ImbBarcodeIdentifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tracking) + "/" + c.routing);
        EXPECT_EQ(encodeIntelligentMailBars(c.tracking, c.routing, out), c.code);
    }
}

// Calls the building step directly instead of going through encodeIntelligentMailBars; a 3-digit
// routing must still come back as an error code.
TEST(IntelligentMailBarcode, BuildReportsAnUnknownRoutingLength)
{
    char out[IntelligentMailBarCount + 1];
    EXPECT_EQ(buildIntelligentMailBars("01234567094987654321", "123", out), ImbRoutingLength);
}

TEST(IntelligentMailBarcode, EncodeIntelligentMailSplitsTrackingAndRouting)
{
    // The first 20 digits are the tracking number and the rest the routing: 25 digits leave 5, and
    // 31 leave 11. This form has no error code, so input that cannot be encoded gives an empty
    // string.
    EXPECT_EQ(encodeIntelligentMail("01234567094987654321"), publishedExamples[0].bars);
    EXPECT_EQ(encodeIntelligentMail("0123456709498765432101234"), publishedExamples[1].bars);
    EXPECT_EQ(encodeIntelligentMail("0123456709498765432101234567891"), publishedExamples[3].bars);
    // at most 11 routing digits are taken
    EXPECT_EQ(encodeIntelligentMail("01234567094987654321012345678919"), publishedExamples[3].bars);
    EXPECT_EQ(encodeIntelligentMail("0123456709498765432112"), ""); // 2-digit routing
    EXPECT_EQ(encodeIntelligentMail("0123456709498765432"), "");
    EXPECT_EQ(encodeIntelligentMail(""), "");
}
