// AES-256 on single 16-byte blocks (no chaining, no padding), with the key
// schedules expanded once at construction, and random bytes from the system's
// cryptographic generator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vxcrypto {

class Aes256Block {
public:
    static constexpr size_t kKeySize = 32;
    static constexpr size_t kBlockSize = 16;

    // `key` holds kKeySize bytes. Throws EVxException when OpenSSL refuses.
    explicit Aes256Block(const uint8_t* key);
    ~Aes256Block();
    Aes256Block(const Aes256Block&) = delete;
    Aes256Block& operator=(const Aes256Block&) = delete;

    // Encrypts or decrypts one block in place, `times` times in a row.
    void Encrypt(uint8_t* block, int times = 1) const;
    void Decrypt(uint8_t* block, int times = 1) const;

private:
    struct Schedules;
    std::unique_ptr<Schedules> schedules_;
};

// Fills `out` with `size` bytes from OpenSSL's generator; false on failure.
bool RandomBytes(uint8_t* out, size_t size);

}  // namespace vxcrypto
