// The main menu's images streamed in the built game from the generated files beside the
// data file: the placed sprite manager takes one entry a step, the engine decodes in the
// background, and each key reads as the placeholder 105 until its image has arrived.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "GameBoot.h"
#include "game/kts/Link.h"
#include "game/presentation/presentation.h"

namespace kwtest {
namespace {

using kts::Value;

class SpriteStreamingTest : public GameBoot {};

TEST_F(SpriteStreamingTest, TheMainMenusImagesArriveOneRequestPerStep) {
  // The press-start screen's placement asks the manager for the title's images as the
  // adventure room starts; the manager's steps there issue them.
  ASSERT_GT(RunUntil([] { return Room() == kts::AdventureRoom; }, 60), 0);
  Value id;
  {
    kts::UnitFrame frame("kts_Test", 0, nullptr, nullptr);
    ASSERT_EQ(kts::instance_number(kts::obj_loadsprite_manager).AsInt(), 1);
    kts::with(kts::obj_loadsprite_manager, [&] { id = kts::id; });
  }
  auto queued = [&] { return kts::ds_map_size(kts::requiredSprites.of(id)).AsInt(); };
  // The story's first picture too once the story has been seen.
  const int wanted = 2 + (kts::Value(kts::global::saveInfo[0]).AsReal() > 0.5 ? 1 : 0);
  ASSERT_EQ(queued(), wanted);
  for (int left = wanted - 1; left >= 0; --left) {
    ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
    EXPECT_EQ(queued(), left);
  }
  EXPECT_EQ(kts::scr_loadsprite_get("logo_char").AsInt(), 105);

  // The decoding runs beside the frames: each key turns from the placeholder to its
  // image, cut and placed as the set asks.
  for (int i = 0; i < 600 && !(kts::scr_loadsprite_is_loaded("logo_char") && kts::scr_loadsprite_is_loaded("logo_title"));
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    RunUntil([] { return true; }, 1);
  }
  const Value figures = kts::scr_loadsprite_get("logo_char");
  const Value title = kts::scr_loadsprite_get("logo_title");
  ASSERT_NE(figures.AsInt(), 105);
  ASSERT_NE(title.AsInt(), 105);
  EXPECT_EQ(kts::sprite_get_number(figures).AsInt(), 5);
  EXPECT_EQ(kts::sprite_get_width(figures).AsInt(), 600);
  EXPECT_EQ(kts::sprite_get_height(title).AsInt(), 374);
  EXPECT_FALSE(Value(kts::isLoading.of(id)));
  const Value percent = kts::loadPercentStr.of(id);
  ASSERT_NE(percent.Text(), nullptr);
  EXPECT_STREQ(percent.Text(), "100%");
}

}  // namespace
}  // namespace kwtest
