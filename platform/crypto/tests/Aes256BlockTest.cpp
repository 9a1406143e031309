// The single-block cipher against the published AES-256 test vector.
#include "platform/crypto/Aes256Block.h"

#include <gtest/gtest.h>

#include <array>

TEST(Aes256Block, MatchesTheStandardVectorAndInvertsRepeatedRounds)
{
    // FIPS-197 appendix C.3.
    std::array<uint8_t, 32> key {};
    // The key is the bytes 00, 01 and so on up to 1f.
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(i);
    const std::array<uint8_t, 16> plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                           0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const std::array<uint8_t, 16> cipher = {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf,
                                            0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89};
    vxcrypto::Aes256Block aes(key.data());
    // A copy, because the cipher works in place and `plain` is still needed for the comparisons.
    auto block = plain;
    aes.Encrypt(block.data());
    EXPECT_EQ(block, cipher);
    aes.Decrypt(block.data());
    EXPECT_EQ(block, plain);

    // The block equals `plain` again here. Undoing 2000 chained encryptions takes exactly as many
    // decryptions, so a miscounted round in either direction shows up.
    aes.Encrypt(block.data(), 2000);
    EXPECT_NE(block, plain);
    aes.Decrypt(block.data(), 2000);
    EXPECT_EQ(block, plain);
}

// Two equal draws of 128 random bits are practically impossible, while a generator that left both
// zeroed arrays untouched would fail here.
TEST(RandomBytes, DrawsFreshBytes)
{
    std::array<uint8_t, 16> a {}, b {};
    ASSERT_TRUE(vxcrypto::RandomBytes(a.data(), a.size()));
    ASSERT_TRUE(vxcrypto::RandomBytes(b.data(), b.size()));
    EXPECT_NE(a, b);
}
