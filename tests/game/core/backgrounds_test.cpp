// The older interface's backgrounds by slot: each a named layer of the current room
// holding one background element.
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "LegacyWorld.h"

namespace kwtest {
namespace {

using kts::Value;

class Backgrounds : public LegacyWorld {
 protected:
  void TearDown() override {
    Sprite_FreeAll();
    LegacyWorld::TearDown();
  }
  static Value Layer(const char* name) { return Builtin("layer_get_id", {name}); }
  static double DepthOf(const char* name) { return Builtin("layer_get_depth", {Layer(name)}).AsReal(); }
  // A property as the read answers it, looking the slot up (and making it) first.
  static Value Read(int code, int slot) {
    return kts::compat_background_get_internal(code, slot, Builtin("array_create", {3, -1}));
  }
  static int MakeSpriteOfSize(int w, int h) {
    CSprite* s = new CSprite();
    s->m_width = w;
    s->m_height = h;
    return Sprite_Add(s, "spr_background");
  }
  // A layer of the test's own, optionally with a background element.
  static Value AddLayer(double depth, const char* name, bool withBackground = true) {
    const Value layer = Builtin("layer_create", {depth, name});
    if (withBackground) Builtin("layer_background_create", {layer, -1});
    return layer;
  }
};

TEST_F(Backgrounds, SlotsAreMadeWithDefaultsAtTheirDepths) {
  // A room without layers of its own.
  EXPECT_EQ(kts::compat_background_set(0, 0, true).AsReal(), 1);
  kts::compat_background_set(1, 1, true);
  kts::compat_background_set(3, -1, 5);
  EXPECT_EQ(DepthOf("Compatibility_Background_0"), 2147483500);
  EXPECT_EQ(DepthOf("Compatibility_Foreground_1"), -2147482100);
  EXPECT_EQ(DepthOf("Compatibility_Colour"), 2147483600);

  // A fresh slot: behind, no sprite, at 0, 0, tiled, unscaled, still, white. Its
  // element is invisible, but code 0 reads the layer, which a new layer is.
  const struct {
    int code;
    double value;
  } defaults[] = {{0, 1}, {1, 0}, {2, -1}, {3, 0}, {4, 0}, {5, -1}, {6, -1}, {7, 1},
                  {8, 1}, {9, 1}, {10, 1}, {11, 0}, {12, 0}, {13, 16777215}, {14, 1}};
  for (const auto& d : defaults) EXPECT_EQ(Read(d.code, 5).AsReal(), d.value) << "code " << d.code;
  const Value element = kts::compat_background_get_element(5)[0];
  EXPECT_FALSE((bool)Builtin("layer_background_get_visible", {element}));
  EXPECT_FALSE((bool)Builtin("layer_background_get_stretch", {element}));
  EXPECT_EQ(DepthOf("Compatibility_Background_5"), 2147483600 - 100 - 500);
  // Every slot made since kept its place.
  EXPECT_EQ(DepthOf("Compatibility_Background_0"), 2147483500);
}

TEST_F(Backgrounds, DepthsStayOutsideTheRoomsOwnLayers) {
  AddLayer(-2147482500, "Front", false);
  AddLayer(300, "Back", false);
  kts::compat_background_set(0, 2, true);
  kts::compat_background_set(1, 1, true);
  // The nearest ordinary layer is in front of the usual limit: foregrounds go further.
  EXPECT_EQ(DepthOf("Compatibility_Foreground_1"), -2147482600 - 100);
  EXPECT_EQ(DepthOf("Compatibility_Background_2"), 2147483600 - 100 - 200);
}

TEST_F(Backgrounds, PropertiesWriteAndReadBack) {
  const int sprite = MakeSpriteOfSize(30, 20);
  const struct {
    int code;
    Value value;
    double back;
  } cases[] = {
      {0, true, 1}, {3, 12, 12}, {4, -8, -8}, {7, false, 0}, {8, false, 0}, {9, 2, 2}, {10, 0.5, 0.5},
      {11, 3, 3},   {12, -4, -4}, {13, 0x123456, 0x123456}, {14, 0.25, 0.25},
      {2, sprite, double(sprite)},
      {5, 99, 30}, {6, 99, 20},  // the sprite's size: writes change nothing
      {15, 1, -1}, {-1, 1, -1},  // no such property
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kts::compat_background_set(c.code, 3, c.value).AsReal(), c.back) << "code " << c.code;
  }
  EXPECT_EQ(Read(3, 3).AsReal(), 12);
  EXPECT_TRUE((bool)Builtin("layer_get_visible", {Layer("Compatibility_Background_3")}));
}

TEST_F(Backgrounds, ASpriteThatExistsResetsBlendAndAlpha) {
  const int sprite = MakeSpriteOfSize(8, 8);
  kts::compat_background_set(13, 0, 0x0000FF);
  kts::compat_background_set(14, 0, 0.5);
  kts::compat_background_set(2, 0, 999);  // no such sprite
  EXPECT_EQ(Read(13, 0).AsReal(), 0x0000FF);
  EXPECT_EQ(Read(14, 0).AsReal(), 0.5);
  kts::compat_background_set(2, 0, sprite);
  EXPECT_EQ(Read(13, 0).AsReal(), 16777215);
  EXPECT_EQ(Read(14, 0).AsReal(), 1);
}

TEST_F(Backgrounds, TheForegroundFlagMovesTheSlotKeepingItsProperties) {
  kts::compat_background_set(3, 4, 40);
  kts::compat_background_set(13, 4, 0x00FF00);
  kts::compat_background_set(11, 4, 2);
  const double before = Layer("Compatibility_Background_4").AsReal();
  // The same value after rounding changes nothing.
  EXPECT_EQ(kts::compat_background_set(1, 4, 0.4).AsReal(), 0);
  EXPECT_EQ(Layer("Compatibility_Background_4").AsReal(), before);

  EXPECT_EQ(kts::compat_background_set(1, 4, true).AsReal(), 1);
  EXPECT_EQ(Layer("Compatibility_Background_4").AsReal(), -1);
  EXPECT_EQ(DepthOf("Compatibility_Foreground_4"), -2147482000 - 400);
  EXPECT_EQ(Read(3, 4).AsReal(), 40);
  EXPECT_EQ(Read(13, 4).AsReal(), 0x00FF00);
  EXPECT_EQ(Read(11, 4).AsReal(), 2);
  // And back, at the background depth again.
  kts::compat_background_set(1, 4, 0);
  EXPECT_EQ(Layer("Compatibility_Foreground_4").AsReal(), -1);
  EXPECT_EQ(DepthOf("Compatibility_Background_4"), 2147483600 - 100 - 400);
}

TEST_F(Backgrounds, TheColourSlotIsMadeOnceAndKeepsItsProperties) {
  kts::compat_background_set(13, -1, 0x203040);
  const double layer = Layer("Compatibility_Colour").AsReal();
  kts::compat_background_set(0, -1, true);
  EXPECT_EQ(Layer("Compatibility_Colour").AsReal(), layer);
  EXPECT_EQ(Read(13, -1).AsReal(), 0x203040);
  // A colour layer already in the room is the slot.
  Builtin("layer_destroy", {layer});
  const Value own = AddLayer(0, "My_Compatibility_Colour");
  kts::compat_background_set(3, -1, 7);
  EXPECT_EQ(Builtin("layer_get_x", {own}).AsReal(), 7);
}

TEST_F(Backgrounds, TwoLayersForOneSlot) {
  const Value first = AddLayer(10, "Compatibility_Background_6");
  const Value second = AddLayer(20, "Compatibility_Background_6");
  // The walk takes the first in layer order.
  const Value info = kts::compat_background_get_element(6);
  const Value firstInOrder = Builtin("layer_get_all")[0];
  EXPECT_EQ(info[1].AsReal(), firstInOrder.AsReal());
  // Rebuilding records the last and destroys only that one.
  kts::compat_background_set_element({6, true, false, -1, 0, 0, true, true, 1, 1, false, 0, 0, 16777215, 1});
  const Value other = firstInOrder.AsReal() == first.AsReal() ? second : first;
  EXPECT_TRUE((bool)Builtin("layer_exists", {firstInOrder}));
  EXPECT_FALSE((bool)Builtin("layer_exists", {other}));
}

TEST_F(Backgrounds, SlotsWithoutAnElementAndBadSlots) {
  // A slot's layer with no background element: nothing to write, -1 read.
  AddLayer(0, "Compatibility_Background_2", false);
  EXPECT_EQ(Show(kts::compat_background_get_element(2)), Show(Builtin("array_create", {3, -1})));
  EXPECT_EQ(kts::compat_background_set(3, 2, 50).AsReal(), -1);
  // Outside -1 to 7 with no layer of that number the slot table has no entry.
  EXPECT_NE(Raised([] { kts::compat_background_set(0, 8, true); }), "");
  EXPECT_NE(Raised([] { kts::compat_background_set(0, -2, true); }), "");
  // A name going on with a character that is no digit stops the walk.
  AddLayer(0, "Compatibility_Background_x", false);
  EXPECT_NE(Raised([] { kts::compat_background_get_element(0); }), "");
  EXPECT_TRUE(kts::compat_init_background().IsUndefined());
}

}  // namespace
}  // namespace kwtest
