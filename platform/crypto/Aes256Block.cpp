// AES-256 single-block cipher over OpenSSL's EVP interface in ECB mode
// without padding: each update of exactly one block is one raw block
// encryption, the context holding the expanded key schedule.
#include "platform/crypto/Aes256Block.h"

#include "base/VxException.h"

#include <cstring>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace vxcrypto {

// Both contexts start as null so that the destructor also works when only the first was made:
// OpenSSL's free function accepts null.
struct Aes256Block::Schedules {
    EVP_CIPHER_CTX* encrypt = nullptr;
    EVP_CIPHER_CTX* decrypt = nullptr;
    ~Schedules()
    {
        EVP_CIPHER_CTX_free(encrypt);
        EVP_CIPHER_CTX_free(decrypt);
    }
};

namespace {

EVP_CIPHER_CTX* MakeContext(const uint8_t* key, bool encrypt)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr ||
        EVP_CipherInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx, 0) != 1) {
        EVP_CIPHER_CTX_free(ctx);
        throw EVxException("The AES cipher could not be set up.");
    }
    return ctx;
}

// Each round takes the previous round's output as its input, so three times gives E(E(E(block))).
// With `times` at zero or below, the block stays as it was.
void Apply(EVP_CIPHER_CTX* ctx, uint8_t* block, int times)
{
    uint8_t out[Aes256Block::kBlockSize];
    for (int i = 0; i < times; ++i) {
        int written = 0;
        if (EVP_CipherUpdate(ctx, out, &written, block, Aes256Block::kBlockSize) != 1 ||
            written != static_cast<int>(Aes256Block::kBlockSize))
            throw EVxException("The AES cipher failed.");
        std::memcpy(block, out, Aes256Block::kBlockSize);
    }
}

}  // namespace

// When the second MakeContext throws, schedules_ is already a complete member, so its destructor
// frees the first context.
Aes256Block::Aes256Block(const uint8_t* key) : schedules_(std::make_unique<Schedules>())
{
    schedules_->encrypt = MakeContext(key, true);
    schedules_->decrypt = MakeContext(key, false);
}

// Defined here because unique_ptr needs the complete Schedules type to delete it.
Aes256Block::~Aes256Block() = default;

void Aes256Block::Encrypt(uint8_t* block, int times) const { Apply(schedules_->encrypt, block, times); }

void Aes256Block::Decrypt(uint8_t* block, int times) const { Apply(schedules_->decrypt, block, times); }

bool RandomBytes(uint8_t* out, size_t size)
{
    return RAND_bytes(out, static_cast<int>(size)) == 1;
}

}  // namespace vxcrypto
