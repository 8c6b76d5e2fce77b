#include "host/HostShell.h"

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {
std::mutex s_lock;
std::string s_lastUrl;
std::string s_clipboard;

bool StartsWithIgnoringCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (c != *prefix) return false;
  }
  return true;
}

// A display a person sees: a window on a video driver other than the offscreen and
// dummy ones.
bool RealDisplay() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) return false;
  return true;
}

// --- SHA-256 and HMAC (FIPS 180-4, RFC 2104) -------------------------------------------------
struct Sha256 {
  uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  uint8_t block[64];
  size_t used = 0;
  uint64_t length = 0;

  static uint32_t Rot(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
  void Compress() {
    static const uint32_t k[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
    uint32_t w[64];
    for (int i = 0; i < 16; ++i) {
      w[i] = (uint32_t)block[4 * i] << 24 | (uint32_t)block[4 * i + 1] << 16 | (uint32_t)block[4 * i + 2] << 8 |
             block[4 * i + 3];
    }
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rot(w[i - 15], 7) ^ Rot(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rot(w[i - 2], 17) ^ Rot(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = hh + (Rot(e, 6) ^ Rot(e, 11) ^ Rot(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
      const uint32_t t2 = (Rot(a, 2) ^ Rot(a, 13) ^ Rot(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      hh = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
  }
  void Update(const void* data, size_t n) {
    const uint8_t* p = (const uint8_t*)data;
    length += n;
    while (n--) {
      block[used++] = *p++;
      if (used == 64) {
        Compress();
        used = 0;
      }
    }
  }
  void Final(uint8_t out[32]) {
    const uint64_t bits = length * 8;
    const uint8_t one = 0x80, zero = 0;
    Update(&one, 1);
    while (used != 56) Update(&zero, 1);
    for (int i = 7; i >= 0; --i) {
      const uint8_t b = (uint8_t)(bits >> (8 * i));
      Update(&b, 1);
    }
    for (int i = 0; i < 8; ++i) {
      out[4 * i] = (uint8_t)(h[i] >> 24);
      out[4 * i + 1] = (uint8_t)(h[i] >> 16);
      out[4 * i + 2] = (uint8_t)(h[i] >> 8);
      out[4 * i + 3] = (uint8_t)h[i];
    }
  }
};

void HmacSha256(const std::string& key, const std::string& message, uint8_t out[32]) {
  uint8_t k[64] = {};
  if (key.size() > 64) {
    Sha256 s;
    s.Update(key.data(), key.size());
    s.Final(k);
  } else {
    std::memcpy(k, key.data(), key.size());
  }
  uint8_t ipad[64], opad[64];
  for (int i = 0; i < 64; ++i) {
    ipad[i] = k[i] ^ 0x36;
    opad[i] = k[i] ^ 0x5c;
  }
  uint8_t inner[32];
  Sha256 a;
  a.Update(ipad, 64);
  a.Update(message.data(), message.size());
  a.Final(inner);
  Sha256 b;
  b.Update(opad, 64);
  b.Update(inner, 32);
  b.Final(out);
}

std::string ReadMachineId() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) continue;
    char text[128] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    std::string id(text, n);
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) id.pop_back();
    if (!id.empty()) return id;
  }
  return std::string();
}
}  // namespace

int Host_OpenURL(const char* url, bool headless) {
  if (!url) return 1;
  if (!StartsWithIgnoringCase(url, "http:") && !StartsWithIgnoringCase(url, "https:") &&
      !StartsWithIgnoringCase(url, "mailto:")) {
    return 1;
  }
  if (headless || !RealDisplay()) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_lastUrl = url;
    return 0;
  }
  return SDL_OpenURL(url) == 0 ? 0 : 1;
}

const char* Host_LastOpenedURL() {
  std::lock_guard<std::mutex> lock(s_lock);
  static thread_local std::string copy;
  copy = s_lastUrl;
  return copy.c_str();
}

bool Host_ClipboardHasText() {
  if (RealDisplay()) return SDL_HasClipboardText() == SDL_TRUE;
  std::lock_guard<std::mutex> lock(s_lock);
  return !s_clipboard.empty();
}

char* Host_ClipboardGetText() {
  if (RealDisplay()) {
    char* sdl = SDL_GetClipboardText();
    char* copy = strdup(sdl ? sdl : "");
    SDL_free(sdl);
    return copy;
  }
  std::lock_guard<std::mutex> lock(s_lock);
  return strdup(s_clipboard.c_str());
}

void Host_ClipboardSetText(const char* text) {
  if (!text) text = "";
  if (RealDisplay()) {
    SDL_SetClipboardText(text);
    return;
  }
  std::lock_guard<std::mutex> lock(s_lock);
  s_clipboard = text;
}

void Host_ClipboardReset() {
  std::lock_guard<std::mutex> lock(s_lock);
  s_clipboard.clear();
  s_lastUrl.clear();
}

const char* Host_MachineKey() {
  static const std::string key = [] {
    const std::string id = ReadMachineId();
    if (id.empty()) return std::string("kettleworks-no-machine-id");
    uint8_t mac[32];
    HmacSha256(id, "Kettleworks runner machine key", mac);
    char hex[33];
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", mac[i]);
    return std::string(hex, 32);
  }();
  return key.c_str();
}
