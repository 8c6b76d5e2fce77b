// Base64 encoding and decoding on caller-provided buffers.
#include "Files/Code/Base64.h"

#include "Files/Code/Error.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of an alphabet character, -1 for anything else ('=' included).
int Sextet(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

void base64_encode(const void* bytes, int count, char* dest, int destSize) {
  if (count < 0) count = 0;
  const int encoded = 4 * ((count + 2) / 3);
  if (!dest || destSize < encoded + 1) {
    ReportRuntimeError(
        "base64_encode:: error too small a buffer passed in to base64_encode, encoded size %d, buffer size %d\n",
        encoded, destSize);
    return;
  }
  const unsigned char* in = (const unsigned char*)bytes;
  char* out = dest;
  int i = 0;
  for (; i + 3 <= count; i += 3) {
    unsigned b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
    *out++ = kAlphabet[b0 >> 2];
    *out++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *out++ = kAlphabet[((b1 & 15) << 2) | (b2 >> 6)];
    *out++ = kAlphabet[b2 & 63];
  }
  int rest = count - i;
  if (rest > 0) {
    unsigned b0 = in[i], b1 = rest > 1 ? in[i + 1] : 0;
    *out++ = kAlphabet[b0 >> 2];
    *out++ = kAlphabet[((b0 & 3) << 4) | (b1 >> 4)];
    *out++ = rest > 1 ? kAlphabet[(b1 & 15) << 2] : '=';
    *out++ = '=';
  }
  *out = 0;
}

int Base64_DecodedLength(const char* text) {
  if (!text) return 0;
  int len = 0;
  while (text[len]) ++len;
  if (len == 0) return 0;
  int rounded = (len + 3) / 4 * 4;
  int n = 3 * (rounded / 4 - 1);
  // Alphabet characters of the last group, from its second character on.
  for (int i = rounded - 3; i < len && Sextet((unsigned char)text[i]) >= 0; ++i) ++n;
  return n;
}

int base64_decode(const char* text, int destSize, void* dest, bool terminate) {
  unsigned char* out = (unsigned char*)dest;
  int limit = destSize - (terminate ? 1 : 0);
  if (!out || limit < 0) return 0;
  int written = 0;
  auto put = [&](unsigned value) {
    if (written < limit) out[written++] = (unsigned char)value;
  };
  int group[4];
  int n = 0;
  if (text) {
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
      int v = Sextet(*p);
      if (v < 0) break;
      group[n++] = v;
      if (n == 4) {
        put((unsigned)(group[0] << 2 | group[1] >> 4));
        put((unsigned)((group[1] & 15) << 4 | group[2] >> 2));
        put((unsigned)((group[2] & 3) << 6 | group[3]));
        n = 0;
      }
    }
  }
  if (n >= 2) put((unsigned)(group[0] << 2 | group[1] >> 4));
  if (n >= 3) put((unsigned)((group[1] & 15) << 4 | group[2] >> 2));
  if (terminate) out[written] = 0;
  return written;
}
