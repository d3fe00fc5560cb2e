// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/sha256_hex.h"

#include <nettle/sha2.h>

#include <cstdint>

std::string Sha256Hex(std::string_view bytes)
{
    sha256_ctx ctx;
    sha256_init(&ctx);
    sha256_update(&ctx, bytes.size(), reinterpret_cast<const std::uint8_t *>(bytes.data()));
    std::uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&ctx, sizeof digest, digest);
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    // Each digest byte gives two hex digits, high nibble first: byte 0x3c gives "3c", so the
    // 32-byte digest becomes 64 characters.
    for (const std::uint8_t b : digest) {
        text += Hex[b >> 4];
        text += Hex[b & 0x0F];
    }
    return text;
}
