// The main menu's images streamed in the built game from the generated files beside the
// data file: the sprite manager takes one entry a step, the engine decodes in the
// background, and each key reads as the placeholder 105 until its image has arrived.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Files/Object/Instance.h"
#include "GameBoot.h"
#include "fixtures/Raised.h"
#include "game/kts/Link.h"
#include "game/presentation/presentation.h"

namespace kwtest {
namespace {

using kts::Value;
namespace g = kts::global;

bool IsSet(const kts::GlobalVar& var) {
  return RaisedMessage([&] { Value v = var; }, "set") == "set";
}

class SpriteStreamingTest : public GameBoot {};

TEST_F(SpriteStreamingTest, TheMainMenusImagesArriveOneRequestPerStep) {
  ASSERT_GT(RunUntil([] { return Room() == kts::AdventureRoom; }, 60), 0);
  // The GUI size the progress text is placed in.
  kts::global::gameResX = 1920;
  kts::global::gameResY = 1080;
  // What the start-up sets, where it does not yet: game time, the step fractions and
  // the registry's maps.
  if (!IsSet(g::gametime)) kts::scr_reset_game_time();
  if (!IsSet(g::percentStepCt)) g::percentStepCt = 1;
  if (!IsSet(g::loadedSpriteMap)) kts::scr_loadsprite_init();
  CInstance* manager = Instance_CreateDepth(kts::obj_loadsprite_manager, 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(manager, nullptr);
  const Value id(manager->id);
  {
    kts::UnitFrame frame("kts_Test", 0, manager, nullptr);
    g::saveInfo[0] = false;
    kts::lsm_sprites_startup();
    kts::lsm_delete_other_sprites();
  }
  auto queued = [&] { return kts::ds_map_size(kts::requiredSprites.of(id)).AsInt(); };
  ASSERT_EQ(queued(), 2);
  for (int left = 1; left >= 0; --left) {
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
