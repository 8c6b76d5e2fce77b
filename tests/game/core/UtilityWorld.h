#pragma once
// The world of the utility scripts' tests: the game loaded with one object, an instance
// of it as self, and helpers for the shared random generator.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Random.h"
#include "fixtures/game/GameWorld.h"
#include "game/core/core.h"

namespace kwtest {

class UtilityWorld : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    Load({{"obj_utility"}});
    self_ = std::make_unique<AsSelf>(Create("obj_utility"));
    Random_SetSeed(1);
  }
  void TearDown() override {
    self_.reset();
    GameWorld::TearDown();
  }

 private:
  std::unique_ptr<AsSelf> self_;
};

inline const double kNaN = std::nan("");
inline const double kInf = INFINITY;

// A value's real, for comparisons with formulas.
inline double Real(const kts::Value& v) { return v.AsReal(); }
inline bool IsBool(const kts::Value& v) { return v.Kind() == VALUE_BOOL; }

// Sets the generator so that its next 32-bit value is `next`: every word 0 but the
// one the step after the current index reads, which WELL512a then returns as
// a ^ (a << 2); that is solved for a bit by bit from the bottom.
inline void ForceNextDraw(uint32_t next) {
  uint32_t a = 0;
  for (int bit = 0; bit < 32; ++bit) {
    const uint32_t below = bit >= 2 ? (a >> (bit - 2)) & 1u : 0u;
    a |= (((next >> bit) & 1u) ^ below) << bit;
  }
  RandomState state{};
  state.index = 5;
  state.words[4] = a;
  Random_RestoreState(&state);
  RandomState check;
  Random_SaveState(&check);
  EXPECT_EQ(Random_Next32(), next) << "the generator is no longer WELL512a";
  Random_RestoreState(&check);
}
// Makes the next random(range) draw `draw` (to within a part in 2^32 of the range).
inline void ForceNextRandom(double draw, double range) {
  ForceNextDraw((uint32_t)std::llround(draw / range * 4294967296.0));
}

}  // namespace kwtest
