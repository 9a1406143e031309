// MD5 digests of data fed in pieces, as the online service checks its
// transfers with them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace vxcrypto {

class TMd5 {
public:
    TMd5();
    ~TMd5();
    TMd5(const TMd5&) = delete;
    TMd5& operator=(const TMd5&) = delete;

    void Update(const void* data, std::size_t size);
    // 32 lower-case hexadecimal digits; ends the digest.
    std::string HexDigest();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vxcrypto
