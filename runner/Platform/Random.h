#pragma once
// The engine's one pseudo-random generator (WELL512a). Online peers replay the
// same draws, so every operation consumes exactly the draws it documents.
#include <cstdint>

struct RandomState {
  uint32_t words[16];
  uint32_t index;
  uint32_t seed;
};

uint32_t Random_SetSeed(uint32_t seed);
uint32_t Random_GetSeed();
uint32_t Random_Next32();
// A draw in [0, |n|); n = 0 still consumes its draw and gives 0.
uint32_t Random_IntBelow(int32_t n);
// A draw in [0, x) for positive x.
double Random_Real(double x);
void Random_SaveState(RandomState* out);
void Random_RestoreState(const RandomState* in);
