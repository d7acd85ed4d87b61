/*
 * Wraps nettle's SHA-256 context: add may be called any number of times, then hex once.
 */
#include "render/sha256.h"

namespace vtme::render {

Sha256::Sha256()
{
    sha256_init(&mContext);
}

void Sha256::add(std::string_view bytes)
{
    sha256_update(&mContext, bytes.size(), reinterpret_cast<const uint8_t *>(bytes.data()));
}

std::string Sha256::hex()
{
    uint8_t digest[SHA256_DIGEST_SIZE];
    // This also resets the context, so a second call would give the digest of no bytes.
    sha256_digest(&mContext, sizeof digest, digest);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * sizeof digest);
    for (const uint8_t byte : digest) {
        text += Hex[byte >> 4];
        text += Hex[byte & 15];
    }
    return text;
}

} // namespace vtme::render
