// Detached file signatures over OpenSSL (see SignatureCheck.h).
#include "platform/crypto/SignatureCheck.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace vxcrypto {

// Every way out but the last sets `error` and answers false; on success `error` is left as the
// caller passed it. The smart pointers release the key file, key and context on each early return.
bool VerifyFileSignature(const std::string& file, const std::string& signatureFile, const std::string& publicKeyPem,
                         std::string& error)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pem(std::fopen(publicKeyPem.c_str(), "r"), std::fclose);
    if (!pem) {
        error = "the public key " + publicKeyPem + " cannot be read";
        return false;
    }
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(PEM_read_PUBKEY(pem.get(), nullptr, nullptr, nullptr),
                                                      EVP_PKEY_free);
    if (!key) {
        error = "the public key " + publicKeyPem + " is not a PEM public key";
        return false;
    }
    std::ifstream signatureIn(signatureFile, std::ios::binary);
    // A file that cannot be opened yields no bytes, so the one test for empty covers a missing
    // signature too.
    const std::vector<unsigned char> signature((std::istreambuf_iterator<char>(signatureIn)),
                                               std::istreambuf_iterator<char>());
    if (signature.empty()) {
        error = "the signature " + signatureFile + " is missing or empty";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    // Tested before the loop, which would otherwise run no round and leave the digest that of an
    // empty file.
    if (!in) {
        error = "the file " + file + " cannot be read";
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        error = "the signature check cannot start";
        return false;
    }
    std::vector<char> buffer(1 << 16);
    // The last read usually comes up short and ends the loop, yet its bytes still count: 100000
    // bytes arrive as 65536 and then 34464, which is why gcount is used and not the buffer size.
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0 &&
            EVP_DigestVerifyUpdate(context.get(), buffer.data(), static_cast<std::size_t>(in.gcount())) != 1) {
            error = "the signature check failed";
            return false;
        }
    }
    // Only 1 means a match; 0 (mismatch) and negative results (errors) are both refused.
    if (EVP_DigestVerifyFinal(context.get(), signature.data(), signature.size()) != 1) {
        error = "the signature of " + file + " does not match";
        return false;
    }
    return true;
}

}  // namespace vxcrypto
