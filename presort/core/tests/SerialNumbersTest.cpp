// The serial after another: lengths by Mailer ID, wraparound, ranks.
#include <gtest/gtest.h>

#include <vector>

#include "presort/core/VxSerialNumbers.h"

namespace {

struct NextCase {
    std::int64_t Current;
    TVxSerialKind Kind;
    bool UseRank;
    std::int32_t Rank;
    const char* MailerId;
    std::int64_t Next;
};

TEST(SerialNumbers, NextSerialsWrapAroundBehindTheRank) {
    const NextCase cases[] = {
        {41, vxMailPiece, false, 0, "123456", 42},
        {99999, vxTrayTag, false, 0, "123456789", 1},
        {999999999, vxMailPiece, false, 0, "123456", 1},
        {399999999, vxMailPiece, true, 3, "123456", 300000001},
        {312345678, vxMailPiece, true, 3, "123456", 312345679},
        {12, vxPalletPlacard, true, 7, "123456789", 700000013},
        {41, vxMailPiece, true, 10, "123456", -1},
        {41, vxMailPiece, false, 0, "1234567", -1},
        {41, vxMailPiece, false, 0, "", -1},
    };
    for (const NextCase& c : cases)
        EXPECT_EQ(GetNextSerialWithRank(c.Current, c.Kind, vxPeriodicalPostalSort, c.UseRank, c.Rank, c.MailerId), c.Next)
            << c.Current << " " << c.MailerId;
}

TEST(SerialNumbers, DebugLinesNameTheArgumentsAndTheResult) {
    std::vector<std::string> lines;
    GetNextSerialWithRank(399999999, vxMailPiece, vxStandardPostalSort, true, 3, "123456",
                          [&](const std::string& line) { lines.push_back(line); });
    const std::vector<std::string> expected = {
        "GetNextSerialWithRank(399999999, vxMailPiece, vxStandardPostalSort, True, 3, 123456, TvxLogger)",
        "RankPosition is 100000000",
        "Serial Number before increment 99999999",
        "Serial Number after increment 100000000",
        "Serial Number after wraparound check 300000001",
        "GetNextSerialWithRank Result is 300000001",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
