#pragma once
// The game booted in this process: the built data.win (beside the game executable) is
// loaded under a frame clock, as a game process with KW_FRAME_CLOCK_US runs, and the
// test runs frames until a condition holds or a frame limit is reached.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fixtures/RunnerTest.h"

namespace kwtest {

class GameBoot : public RunnerTest {
 public:
  // The lines the game wrote to the debug console so far.
  static std::vector<std::string>& Console();

 protected:
  static constexpr int64_t kFrameMicros = 16667;

  void SetUp() override;
  void TearDown() override;

  // Runs frames until `done` holds after a frame or `limit` frames have run; the
  // number of frames run, or -1 when the limit came first (or the game ended).
  int RunUntil(const std::function<bool()>& done, int limit);
  // The index of the room being played; -1 before the first.
  static int Room();
  // A built-in called by name with real arguments, as the game's code calls it (no self);
  // its result as a real, -1e9 when it is undefined. A name not found fails the test.
  static double Call(const char* name, std::vector<double> args);
  int frames = 0;

 private:
  std::string saveRoot_;
  bool started_ = false;
};

}  // namespace kwtest
