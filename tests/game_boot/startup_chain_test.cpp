// The game's start-up chain, run from the built data file: each start-up room's object
// asks for the next room at its alarm, counted in steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "GameBoot.h"
#include "game/assets.h"

namespace kwtest {
namespace {

class StartupChainTest : public GameBoot {};

TEST_F(StartupChainTest, RoomsZeroThreeOneTwoAtTheAlarmSteps) {
  // Each room the game plays, with the frame after which it is the room.
  std::vector<std::pair<int, int>> rooms{{Room(), 0}};
  const int ran = RunUntil(
      [&] {
        if (Room() != rooms.back().first) rooms.push_back({Room(), frames});
        return frames >= 40;
      },
      40);
  ASSERT_EQ(ran, 40);
  // The splash's alarm 0 is 2 steps; the initialiser's and the loader's alarm 1 are 4
  // steps after their Create. A room asked for in a step starts after that step, and
  // the adventure room is the last of the chain.
  const std::vector<std::pair<int, int>> expected{
      {kts::rm_splash, 0}, {kts::rm_globalInit, 2}, {kts::rm_dataLoader, 6}, {kts::AdventureRoom, 10}};
  EXPECT_EQ(rooms, expected);
  // The initialiser logs an empty line at its Create and "----" on a line of its own
  // when it moves on ('#' is the line break of the game's texts).
  std::string log;
  for (const std::string& line : Console()) log += line;
  const size_t empty = log.find("\r\n\n"), dashes = log.find("\r\n----\n");
  EXPECT_NE(empty, std::string::npos) << log;
  EXPECT_NE(dashes, std::string::npos) << log;
  EXPECT_LT(empty, dashes);
}

}  // namespace
}  // namespace kwtest
