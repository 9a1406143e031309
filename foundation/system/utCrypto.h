// TvxCrypto: the cipher the program keeps passwords in its configuration
// with. A text becomes upper-case hexadecimal cipher text and back.
//
// The text is cut into chunks of 16 characters (the last holds the rest).
// Each chunk becomes 33 bytes, written as 66 hexadecimal digits:
//   byte 0       padding count p = 16 - the chunk's length (0 to 15)
//   bytes 1-16   16 fresh random bytes
//   bytes 17-32  the plain block (the first p random bytes, then the chunk)
//                encrypted with AES-256 2,000 times in a row
// Decryption needs only the padding count and the cipher block.
//
// The 32-character key is a machine setting (Machine.PasswordCipherKey: the
// value "PasswordCipherKey" under SOFTWARE\Vextorial\Roriravidev in the
// machine hive) so an installation can change it; when it is not set the
// built-in key is used, so cipher text written with the built-in key
// decrypts with it.
#pragma once

#include "platform/crypto/Aes256Block.h"

#include <memory>
#include <string>

class TvxCrypto {
public:
    // Where an installation sets its own key.
    static constexpr const char* kKeyPath = "SOFTWARE\\Vextorial\\Roriravidev";
    static constexpr const char* kKeyValueName = "PasswordCipherKey";

    // The key from the machine setting, else the built-in key. Raises
    // EVxException "Bad crypto key length" for a key that is not 32 characters.
    TvxCrypto();
    explicit TvxCrypto(const std::string& key);

    // The cipher text of `plain`; the empty text gives the empty text.
    std::string EncryptString(const std::string& plain) const;
    // The plain text of `cipher`, read in chunks of 66 digits; the empty
    // text gives the empty text. Never raises for cipher text.
    std::string DecryptString(const std::string& cipher) const;

    // One chunk of at most 16 characters (more raise "Bad plain text length.").
    std::string EncryptChunk(const std::string& plain) const;
    // One chunk of 66 digits. A padding count above 15, or a chunk shorter
    // than 66 digits, gives the empty text.
    std::string DecryptChunk(const std::string& cipher) const;

    // The key the default constructor uses.
    static std::string ConfiguredKey();

private:
    std::unique_ptr<vxcrypto::Aes256Block> aes_;
};
