#pragma once
// The published MD5 (RFC 1321) and SHA-1 (FIPS 180-1) digests, fed in pieces.
#include <cstddef>
#include <cstdint>

struct MD5Context {
  uint32_t state[4];
  uint64_t length;  // bytes fed so far
  uint8_t block[64];
};
void MD5_Init(MD5Context* c);
void MD5_Update(MD5Context* c, const void* bytes, size_t length);
void MD5_Final(MD5Context* c, uint8_t digest[16]);

struct SHA1Context {
  uint32_t state[5];
  uint64_t length;
  uint8_t block[64];
};
void SHA1_Init(SHA1Context* c);
void SHA1_Update(SHA1Context* c, const void* bytes, size_t length);
// The five state words of the digest.
void SHA1_Final(SHA1Context* c, uint32_t words[5]);

// Lower-case hexadecimal texts: 32 digits ("%02x" per byte) and 40 digits ("%08x" per
// word), each followed by a zero byte.
void MD5_ToHex(const uint8_t digest[16], char text[33]);
void SHA1_ToHex(const uint32_t words[5], char text[41]);
