/*
 * Computes MD5 digests through OpenSSL's EVP interface and writes them as 32 uppercase hex
 * characters.
 */
#include <openssl/evp.h>

#include "common/feedback.h"

CTextString Md5DigestToHex(const unsigned char* digest) {
    static const char kHex[] = "0123456789ABCDEF";
    CTextString hex;
    hex.reserve(32);
    for (int i = 0; i < 16; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

CTextString Md5HexData(uint32_t length, const unsigned char* bytes) {
    static const unsigned char kNothing = 0;
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int size = 0;
    // For empty or null input EVP_Digest gets a valid one-byte address with length 0, so the
    // digest of nothing is produced. A null pointer with a nonzero length is hashed as empty too.
    if (EVP_Digest(length == 0 || bytes == nullptr ? &kNothing : bytes,
                   bytes == nullptr ? 0 : length, digest, &size, EVP_md5(), nullptr) != 1 ||
        size != 16) {
        // Any failure returns an empty text rather than partial hex.
        return CTextString();
    }
    return Md5DigestToHex(digest);
}

CTextString Md5Hex(const CTextString& text) {
    return Md5HexData(static_cast<uint32_t>(text.size()),
                      reinterpret_cast<const unsigned char*>(text.data()));
}
