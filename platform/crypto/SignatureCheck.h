// Checks a detached signature of a file: SHA-256 with RSA (PKCS #1 v1.5),
// as `openssl dgst -sha256 -sign key.pem -out file.sig file` makes it,
// against a PEM public key.
#pragma once

#include <string>

namespace vxcrypto {

// True when `signatureFile` holds a good signature of `file` by the key of
// `publicKeyPem`; otherwise false with the reason in `error`.
bool VerifyFileSignature(const std::string& file, const std::string& signatureFile, const std::string& publicKeyPem,
                         std::string& error);

}  // namespace vxcrypto
