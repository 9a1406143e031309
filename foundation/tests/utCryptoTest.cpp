// The password cipher and the hexadecimal text it is written in.
#include "foundation/system/utCrypto.h"
#include "foundation/text/vxBinHex.h"
#include "platform/registry/Registry.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestErrors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

// The key every installation used so far; cipher text in existing
// configurations was written with it.
const std::string kBuiltInKey = "Qp7#wL2^tB9&nR4*vX6@hJ1!cF8$mZ3%";

void SetMachineKey(const std::string& key)
{
    vxreg::Registry reg(vxreg::RootKey::LocalMachine);
    ASSERT_TRUE(reg.OpenKey(TvxCrypto::kKeyPath, true));
    reg.WriteString(TvxCrypto::kKeyValueName, key);
}

}  // namespace

TEST(TvxCrypto, CipherTextLengthsAndPaddingDigits)
{
    VxTestHives hives;
    const TvxCrypto crypto;
    EXPECT_EQ(crypto.EncryptString(""), "");
    EXPECT_EQ(crypto.DecryptString(""), "");

    const std::string one = crypto.EncryptString("x");
    const std::string sixteen = crypto.EncryptString(std::string(16, 's'));
    const std::string seventeen = crypto.EncryptString(std::string(17, 's'));
    EXPECT_EQ(one.size(), 66u);
    EXPECT_EQ(sixteen.size(), 66u);
    EXPECT_EQ(seventeen.size(), 132u);
    EXPECT_EQ(one.substr(0, 2), "0F");
    EXPECT_EQ(sixteen.substr(0, 2), "00");
    EXPECT_EQ(seventeen.substr(0, 2), "00");
    EXPECT_EQ(seventeen.substr(66, 2), "0F");
    EXPECT_EQ(seventeen.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(TvxCrypto, EveryTextRoundTripsThroughFreshCipherTexts)
{
    VxTestHives hives;
    const TvxCrypto crypto;
    std::string text;
    for (int length = 1; length <= 49; ++length) {
        text += static_cast<char>(length % 3 == 0 ? 0x80 + length : (length % 7 == 0 ? '\0' : 'a' + length % 26));
        const std::string cipher = crypto.EncryptString(text);
        ASSERT_EQ(cipher.size() % 66, 0u);
        EXPECT_EQ(crypto.DecryptString(cipher), text) << length;
    }
    const std::string first = crypto.EncryptString("P@ssw0rd");
    const std::string second = crypto.EncryptString("P@ssw0rd");
    EXPECT_NE(first, second);
    EXPECT_EQ(crypto.DecryptString(first), "P@ssw0rd");
    EXPECT_EQ(crypto.DecryptString(second), "P@ssw0rd");
}

TEST(TvxCrypto, DecryptsAChunkBuiltByHandWithTheBuiltInKey)
{
    VxTestHives hives;
    // Padding count 11, random bytes 1..16, the block = 11 random bytes then
    // "Hello", encrypted 2,000 times.
    std::array<uint8_t, 33> chunk {};
    chunk[0] = 11;
    for (int i = 1; i <= 16; ++i)
        chunk[i] = static_cast<uint8_t>(i);
    std::memcpy(&chunk[17], &chunk[1], 11);
    std::memcpy(&chunk[28], "Hello", 5);
    vxcrypto::Aes256Block aes(reinterpret_cast<const uint8_t*>(kBuiltInKey.data()));
    aes.Encrypt(&chunk[17], 2000);
    const std::string cipher = TvxBinHex::Bytes2Hex({chunk.begin(), chunk.end()});

    EXPECT_EQ(TvxCrypto().DecryptString(cipher), "Hello");
    EXPECT_EQ(TvxCrypto(kBuiltInKey).DecryptString(cipher + cipher), "HelloHello");
}

TEST(TvxCrypto, MalformedChunksDecryptToNothingAndMisuseRaises)
{
    VxTestHives hives;
    const TvxCrypto crypto;
    const std::string good = crypto.EncryptString("abc");
    EXPECT_EQ(crypto.DecryptChunk("10" + good.substr(2)), "");   // padding count 16
    EXPECT_EQ(crypto.DecryptChunk("FF" + good.substr(2)), "");
    EXPECT_EQ(crypto.DecryptChunk(good.substr(0, 64)), "");      // short chunk
    EXPECT_EQ(crypto.DecryptString(good + good.substr(0, 10)), "abc");
    EXPECT_EQ(ErrorOf([&] { crypto.EncryptChunk(std::string(17, 'x')); }), "Bad plain text length.");
    EXPECT_EQ(ErrorOf([] { TvxCrypto(std::string(31, 'k')); }), "Bad crypto key length");
    EXPECT_EQ(ErrorOf([] { TvxCrypto(std::string(33, 'k')); }), "Bad crypto key length");
}

TEST(TvxCrypto, TheMachineSettingReplacesTheBuiltInKey)
{
    VxTestHives hives;
    const std::string fromBuiltIn = TvxCrypto(kBuiltInKey).EncryptString("secret");
    EXPECT_EQ(TvxCrypto().DecryptString(fromBuiltIn), "secret");

    SetMachineKey("0123456789abcdef0123456789ABCDEF");
    const std::string fromSetting = TvxCrypto().EncryptString("secret");
    EXPECT_EQ(TvxCrypto().DecryptString(fromSetting), "secret");
    EXPECT_NE(TvxCrypto(kBuiltInKey).DecryptString(fromSetting), "secret");
    EXPECT_EQ(TvxCrypto("0123456789abcdef0123456789ABCDEF").DecryptString(fromSetting), "secret");

    SetMachineKey("");
    EXPECT_EQ(TvxCrypto().DecryptString(fromBuiltIn), "secret");
    SetMachineKey("too short");
    EXPECT_EQ(ErrorOf([] { TvxCrypto(); }), "Bad crypto key length");
}

TEST(TvxBinHex, ConvertsBothWaysWithLenientDigits)
{
    EXPECT_EQ(TvxBinHex::Bin2Hex(std::string("\x00\x0F\xFF", 3)), "000FFF");
    EXPECT_EQ(TvxBinHex::Bytes2Hex({0x00, 0x0F, 0xFF, 0xA5}), "000FFFA5");
    EXPECT_EQ(TvxBinHex::Bin2Hex(""), "");
    EXPECT_EQ(TvxBinHex::Hex2Bin("4a4B4"), "JK");   // the odd last digit is ignored
    EXPECT_EQ(TvxBinHex::Hex2Bytes("00fF7f"), (std::vector<uint8_t>{0x00, 0xFF, 0x7F}));
    EXPECT_EQ(TvxBinHex::Hex2Bytes("zG1x"), (std::vector<uint8_t>{0x00, 0x10}));   // others count 0
    EXPECT_EQ(TvxBinHex::Hex2Char("4A"), 'J');
    EXPECT_EQ(TvxBinHex::Hex2Char("4a"), 'J');
    for (const char* bad : {"4", "", "4A0"})
        EXPECT_EQ(ErrorOf([&] { TvxBinHex::Hex2Char(bad); }),
                  "The TvxBinHex.Hex2Char argument must be a two character string");
}
