// Byte sizes as the program writes them.
#include "shell/window/VxSystemFacts.h"

#include <gtest/gtest.h>

// Checks the unit limits, with KB starting at 10240 bytes, and that numbers are cut to five
// characters, not rounded: 1048575 / 1024 is 1023.999 and gives "1023.".
TEST(SystemFacts, ByteSizesTakeTheirUnitAndFiveCharacters)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 bytes"},           {10239, "10239 bytes"},     {10240, "10 KB"},
        {1048575, "1023. KB"},    {1048576, "1 MB"},          {1572864, "1.5 MB"},
        {1073741824, "1 GB"},     {3000000000ULL, "2.793 GB"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
    EXPECT_GT(TotalMemoryBytes(), 0u);
    EXPECT_GE(DiskSizeBytes(), DiskFreeBytes());
}
