// The password cipher: chunking, padding, iteration and the hexadecimal form
// around the AES-256 block cipher.
#include "foundation/system/utCrypto.h"

#include "foundation/system/VxRegistry.h"
#include "base/VxException.h"
#include "foundation/text/vxBinHex.h"

#include <array>
#include <cstring>

namespace {

constexpr size_t kChunkChars = 16;
constexpr size_t kChunkBytes = 33;
constexpr size_t kChunkDigits = 2 * kChunkBytes;
constexpr int kRounds = 2000;

// The key the program has always used; the fallback of the machine setting.
constexpr const char* kBuiltInKey = "Qp7#wL2^tB9&nR4*vX6@hJ1!cF8$mZ3%";

}  // namespace

std::string TvxCrypto::ConfiguredKey()
{
    TVxRegString setting(vxreg::RootKey::LocalMachine, true, std::string(kBuiltInKey), kKeyValueName, kKeyPath);
    const std::string key = setting.GetValue();
    return key.empty() ? std::string(kBuiltInKey) : key;
}

TvxCrypto::TvxCrypto() : TvxCrypto(ConfiguredKey()) {}

TvxCrypto::TvxCrypto(const std::string& key)
{
    if (key.size() != vxcrypto::Aes256Block::kKeySize)
        throw EVxException("Bad crypto key length");
    aes_ = std::make_unique<vxcrypto::Aes256Block>(reinterpret_cast<const uint8_t*>(key.data()));
}

std::string TvxCrypto::EncryptChunk(const std::string& plain) const
{
    if (plain.empty())
        return {};
    if (plain.size() > kChunkChars)
        throw EVxException("Bad plain text length.");
    std::array<uint8_t, kChunkBytes> chunk {};
    const size_t padding = kChunkChars - plain.size();
    chunk[0] = static_cast<uint8_t>(padding);
    if (!vxcrypto::RandomBytes(&chunk[1], 16))
        throw EVxException("No random bytes for the cipher.");
    uint8_t* block = &chunk[17];
    std::memcpy(block, &chunk[1], padding);
    std::memcpy(block + padding, plain.data(), plain.size());
    aes_->Encrypt(block, kRounds);
    return TvxBinHex::Bytes2Hex(std::vector<uint8_t>(chunk.begin(), chunk.end()));
}

std::string TvxCrypto::DecryptChunk(const std::string& cipher) const
{
    if (cipher.size() < kChunkDigits)
        return {};
    std::vector<uint8_t> chunk = TvxBinHex::Hex2Bytes(cipher.substr(0, kChunkDigits));
    const size_t padding = chunk[0];
    if (padding > 15)
        return {};
    uint8_t* block = &chunk[17];
    aes_->Decrypt(block, kRounds);
    return std::string(reinterpret_cast<const char*>(block) + padding, kChunkChars - padding);
}

std::string TvxCrypto::EncryptString(const std::string& plain) const
{
    std::string cipher;
    for (size_t at = 0; at < plain.size(); at += kChunkChars)
        cipher += EncryptChunk(plain.substr(at, kChunkChars));
    return cipher;
}

std::string TvxCrypto::DecryptString(const std::string& cipher) const
{
    std::string plain;
    for (size_t at = 0; at < cipher.size(); at += kChunkDigits)
        plain += DecryptChunk(cipher.substr(at, kChunkDigits));
    return plain;
}
