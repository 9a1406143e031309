/*
 * Computes an MD5 digest through OpenSSL: the constructor starts it, Update adds bytes in call
 * order and HexDigest finishes it, so one object serves one digest.
 */
#include "platform/crypto/Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace vxcrypto {

struct TMd5::Impl {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~Impl() { EVP_MD_CTX_free(context); }
};

TMd5::TMd5() : impl_(std::make_unique<Impl>())
{
    if (!impl_->context || EVP_DigestInit_ex(impl_->context, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available.");
}

TMd5::~TMd5() = default;

void TMd5::Update(const void* data, std::size_t size)
{
    EVP_DigestUpdate(impl_->context, data, size);
}

std::string TMd5::HexDigest()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(impl_->context, digest, &length);
    static const char* const hex = "0123456789abcdef";
    std::string text;
    // Each byte gives two digits, high half first: 0xa7 becomes "a7", and MD5's 16 bytes give 32
    // digits.
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

}  // namespace vxcrypto
