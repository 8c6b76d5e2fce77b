#pragma once
// The world of the legacy drawing pixel tests: the game loaded with one object whose
// instance is self, drawing for real on the GL device of an offscreen window, with
// sprites whose texels the test chose, and the frame read back.
#include <cstdint>
#include <functional>
#include <vector>

#include "LegacyWorld.h"

namespace kwtest {

class Pixels3DWorld : public LegacyWorld {
 protected:
  static constexpr int W = 96, H = 64;
  static constexpr uint32_t kBack = 0x000000;

  void SetUp() override;
  void TearDown() override;
  // A sprite of one frame with a texture page of its own, texels from fn(x, y) as
  // 0xAARRGGBB (alpha 0 is clear).
  int MakeSprite(int width, int height, const std::function<uint32_t(int, int)>& fn);
  // Starts a frame cleared to kBack: a 2D view over the window, texture repeat off,
  // white ink at full alpha.
  void StartFrame();
  // The frame drawn so far, as 0xRRGGBB.
  std::vector<uint32_t> Read();
  static uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y) * W + size_t(x)]; }
  // Whether stage 0 wraps its texture coordinates.
  static bool Wrapping();
};

}  // namespace kwtest
