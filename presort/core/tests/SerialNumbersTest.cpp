// The serial after another: lengths by Mailer ID, wraparound, ranks.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "base/VxException.h"

#include "presort/core/VxSerialNumbers.h"

namespace {

// The arguments of one GetNextSerialWithRank call, apart from the fixed sort type, and the result
// it must give. A Next of -1 stands for refused arguments, here rank 10 and a Mailer ID of seven
// digits or none.
struct NextCase {
    std::int64_t Current;
    TVxSerialKind Kind;
    bool UseRank;
    std::int32_t Rank;
    const char* MailerId;
    std::int64_t Next;
};

// With rank 3 the leading digit stays 3 and the eight digits behind it count, so 399999999
// restarts at 300000001. Without a rank, 999999999 restarts at 1, not at 0.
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

// A serial prints as every digit of its bar code field, zeros in front; one
// with more digits is refused by its kind, never cut to its last digits.
TEST(SerialNumbers, SerialDigitsFillTheirFieldAndRefuseMore) {
    EXPECT_EQ(SerialDigits(vxPalletPlacard, 104294967296, 12), "104294967296");
    EXPECT_EQ(SerialDigits(vxPalletPlacard, 999999999999, 12), "999999999999");
    EXPECT_EQ(SerialDigits(vxTrayTag, 99999999, 8), "99999999");
    EXPECT_EQ(SerialDigits(vxMailPiece, 42, 6), "000042");
    // One digit too many for twelve and for five places, then a negative serial, which is refused
    // although its field has room.
    for (const auto& [kind, serial, length] : {std::tuple{vxPalletPlacard, 1000000000000LL, 12}, {vxTrayTag, 100000LL, 5},
                                               {vxMailPiece, -1LL, 9}}) {
        try {
            SerialDigits(kind, serial, length);
            // Reached only when no exception came; without it such a case would pass unnoticed.
            ADD_FAILURE() << serial;
        } catch (const EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find(SerialKindName(kind) + " serial " + std::to_string(serial)), std::string::npos)
                << e.what();
        }
    }
}

TEST(SerialNumbers, DebugLinesNameTheArgumentsAndTheResult) {
    std::vector<std::string> lines;
    // The rank's share, 3 times 100000000, is taken off first and leaves 99999999. Adding one
    // reaches the rank position, so the count restarts at 1 and the rank is put back in front.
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
