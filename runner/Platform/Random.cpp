// WELL512a with a linear congruential seed fill.
#include "Platform/Random.h"

namespace {
// The linear congruential fill of a seed.
constexpr RandomState SeededState(uint32_t seed) {
  RandomState state{{}, 0, seed};
  uint32_t x = seed;
  for (uint32_t& w : state.words) {
    x = (x * 214013u + 2531011u) >> 16;
    w = x;
  }
  return state;
}

// The generator starts seeded with 0 at program start.
constinit RandomState s_rng = SeededState(0);
}  // namespace

uint32_t Random_SetSeed(uint32_t seed) {
  s_rng = SeededState(seed);
  return seed;
}

uint32_t Random_GetSeed() { return s_rng.seed; }

uint32_t Random_Next32() {
  uint32_t* s = s_rng.words;
  uint32_t i = s_rng.index;
  uint32_t a = s[i];
  uint32_t c = s[(i - 3) & 15];
  uint32_t b = a ^ (a << 16) ^ c ^ (c << 15);
  c = s[(i - 7) & 15];
  c ^= c >> 11;
  s[i] = b ^ c;
  uint32_t d = s[i] ^ ((s[i] << 5) & 0xDA442D24u);
  i = (i - 1) & 15;
  a = s[i];
  s[i] = a ^ b ^ d ^ (a << 2) ^ (b << 18) ^ (c << 28);
  s_rng.index = i;
  return s[i];
}

uint32_t Random_IntBelow(int32_t n) {
  uint32_t draw = Random_Next32();
  // A bound of 0 has no range: the draw is still consumed so that peers stay in step.
  if (n == 0) return 0;
  uint32_t divisor = n < 0 ? (uint32_t)0 - (uint32_t)n : (uint32_t)n;
  return draw % divisor;
}

double Random_Real(double x) {
  double unit = (double)Random_Next32() * (1.0 / 4294967296.0);
  return x == 1.0 ? unit : unit * x;
}

void Random_SaveState(RandomState* out) { *out = s_rng; }

void Random_RestoreState(const RandomState* in) {
  s_rng = *in;
  s_rng.index &= 15;  // a damaged record must not index past the state
}
