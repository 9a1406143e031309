// PBKDF2-HMAC-SHA256 through OpenSSL, compared in constant time.
#include "platform/fb/VxPasswordHash.h"

#include "base/VxException.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <vector>

namespace {

// Makes and checks salted password hashes kept as one text of four fields parted by '$'. Hashing
// writes the scheme, iteration count, salt and hash; checking reads them back and derives again
// with the stored count, salt and length. A changed kIterations therefore affects new hashes only,
// while a changed kScheme makes the stored ones stop matching. Malformed stored text gives false,
// but a failure inside OpenSSL throws.
constexpr const char* kScheme = "pbkdf2-sha256";
constexpr int kIterations = 60000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string ToHex(const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Empty text succeeds with no bytes, so the caller tests for that itself. After a false result the
// output may hold a decoded part.
bool FromHex(const std::string& text, std::vector<unsigned char>& bytes)
{
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // from_chars stops at the first character that is no hex digit: "4g" yields 4 without an
        // error, and only the end check rejects it.
        if (ec != std::errc() || end != text.data() + i + 2) return false;
        bytes.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

std::vector<unsigned char> Derive(const std::string& password, const std::vector<unsigned char>& salt, int iterations,
                                  std::size_t length)
{
    std::vector<unsigned char> out(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(length),
                          out.data()) != 1) {
        throw EVxException("Unable to hash the password");
    }
    return out;
}

}  // namespace

std::string VxHashPassword(const std::string& password)
{
    std::vector<unsigned char> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), kSaltBytes) != 1) throw EVxException("Unable to make a password salt");
    // With the present constants this is 13 + 1 + 5 + 1 + 32 + 1 + 64 = 117 characters.
    return std::string(kScheme) + "$" + std::to_string(kIterations) + "$" + ToHex(salt) + "$" +
           ToHex(Derive(password, salt, kIterations, kHashBytes));
}

bool VxPasswordMatches(const std::string& password, const std::string& stored)
{
    const std::size_t a = stored.find('$');
    // A missing separator carries npos through to c, so one test covers all three.
    const std::size_t b = a == std::string::npos ? a : stored.find('$', a + 1);
    const std::size_t c = b == std::string::npos ? b : stored.find('$', b + 1);
    if (c == std::string::npos || stored.compare(0, a, kScheme) != 0) return false;
    int iterations = 0;
    const char* first = stored.data() + a + 1;
    auto [end, ec] = std::from_chars(first, stored.data() + b, iterations);
    // The count must fill its whole field, and its upper limit bounds the time one check can take.
    if (ec != std::errc() || end != stored.data() + b || iterations < 1 || iterations > 10000000) return false;
    std::vector<unsigned char> salt, expected;
    if (!FromHex(stored.substr(b + 1, c - b - 1), salt) || !FromHex(stored.substr(c + 1), expected) ||
        salt.empty() || expected.empty()) {
        return false;
    }
    const std::vector<unsigned char> actual = Derive(password, salt, iterations, expected.size());
    // Both buffers have the same length because the derivation was asked for expected.size()
    // bytes.
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}
