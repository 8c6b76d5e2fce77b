// Text sprites: requests queued on the loader, rendered in its Draw GUI Begin into
// sprites of the text's box with their origin at the text's anchor, the interface texts
// queued on entering the adventure room, freeing, and the three ways of drawing them.
// Text measures 10 pixels a character and 20 a line; drawing is recorded.
#include <cmath>

#include "game/core/ImageWorld.h"
#include "game/text/text.h"

using kts::Value;
namespace g = kts::global;

namespace kwtest {
namespace {

std::vector<std::string>& Drawn() { return FakeImages::Get().calls; }
bool s_surfaceLost = false;

void Rec(const char* name, int argc, RValue* args) { fakeimages::Record(name, argc, args); }

class StringSprites : public ImageWorld {
 protected:
  CInstance* loader = nullptr;

  void SetUp() override {
    ImageWorld::SetUp();
    // Language 0 plain, with font 3 and a plain offset of 2 per unit of scale; language
    // 1 full-width, with font 7 and an offset of 4.
    g::languageMax = 2;
    g::config[15] = 0;
    g::languageMap = kts::ds_map_create();
    kts::ds_map_add(g::languageMap, "tab_chat", "Chat");
    const double fullWidth[] = {0, 1}, offset[] = {2, 4}, font[] = {3, 7};
    for (int l = 0; l < 2; ++l) {
      for (int row = 0; row <= kts::LanguageParam::fontHandle; ++row) g::languageParams[row][l] = 0;
      g::languageParams[kts::LanguageParam::fullWidth][l] = fullWidth[l];
      g::languageParams[kts::LanguageParam::offsetPlain][l] = offset[l];
      g::languageParams[kts::LanguageParam::fontHandle][l] = font[l];
    }
    g::hbsInfo = 0;
    for (int i = 0; i < 3; ++i) g::hbsInfo[i][2] = ("status" + std::to_string(i)).c_str();
    s_surfaceLost = false;
    Function_Replace("string_width", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      RValue_SetReal(&r, 10.0 * double(fakeimages::Text(&a[0]).size()));
    });
    Function_Replace("string_height", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
      RValue_SetReal(&r, 20);
    });
    Function_Replace("surface_create", [](RValue& r, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Rec("surface_create", n, a);
      s_surfaceLost = false;
      RValue_SetReal(&r, 7);
    });
    Function_Replace("surface_exists", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
      RValue_SetBool(&r, !s_surfaceLost);
    });
    Function_Replace("surface_resize", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Rec("surface_resize", n, a);
    });
    Function_Replace("surface_set_target", [](RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {});
    Function_Replace("surface_reset_target", [](RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {});
    Function_Replace("draw_clear_alpha", [](RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {});
    Function_Replace("shader_set", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Rec("shader_set", n, a);
    });
    Function_Replace("shader_reset", [](RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {});
    Function_Replace("draw_set_font", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Rec("draw_set_font", n, a);
    });
    Function_Replace("draw_text_transformed_color", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Rec("draw_text", n, a);
    });
    Function_Replace("draw_sprite_ext", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Rec("draw_sprite_ext", n, a);
    });
    // The sprite made from the surface: its rectangle, flags and origin are recorded.
    Function_Replace("sprite_create_from_surface", [](RValue& r, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Rec("sprite_create_from_surface", n, a);
      FakeImages& f = FakeImages::Get();
      const int index = f.next++;
      f.alive.insert(index);
      RValue_SetReal(&r, index);
    });
    // The keypad alignment and the legacy fog reach these built-ins.
    Function_Replace("draw_set_halign", [](RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      Drawn().push_back("halign " + Show(Value(RValue_ToReal(&a[0]))));
    });
    Function_Replace("draw_set_valign", [](RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      Drawn().push_back("valign " + Show(Value(RValue_ToReal(&a[0]))));
    });
    Function_Replace("gpu_set_fog", [](RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      Drawn().push_back("fog " + Show(Value(RValue_ToReal(&a[0]))) + " " + Show(Value(RValue_ToReal(&a[1]))));
    });
    loader = Create("obj_stringsprite_loader");
    Drawn().clear();
  }

  void Render() { Event(loader, EVENT_DRAW, 74); }
  static std::string Get(const char* key) { return Show(kts::scr_stringsprite_get(key)); }
  // The recorded calls that begin with a prefix.
  static std::vector<std::string> Only(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : Drawn()) {
      if (c.rfind(prefix, 0) == 0) out.push_back(c.substr(prefix.size() + 1));
    }
    return out;
  }
  std::vector<std::string> Queued() {
    std::vector<std::string> out;
    const Value list = kts::entryList.of(Value(loader->id));
    for (int i = 0; i < kts::ds_list_size(list).AsInt(); ++i) {
      Value e = kts::ds_list_find_value(list, i);
      out.push_back(Show(e[0]) + " " + Show(e[2]) + " " + Show(e[6]));
    }
    return out;
  }
};

TEST_F(StringSprites, ARequestIsRenderedAtTheNextDrawGuiBeginIntoTheTextsBox) {
  kts::scr_stringsprite_load("k", "abcdefghij", 0.5, 0.5, 500, 300, 5);
  EXPECT_FALSE(kts::scr_stringsprite_is_loaded("k"));
  EXPECT_EQ(Get("k"), "105");
  Render();
  EXPECT_TRUE(kts::scr_stringsprite_is_loaded("k"));
  EXPECT_EQ(Get("k"), "300");
  // 100 x 20 at half scale is a 50 x 10 box with 5 pixels around it; the origin is the
  // centre across and the middle line of the language (half height plus its offset).
  EXPECT_EQ(Only("sprite_create_from_surface"), std::vector<std::string>{"7 0 0 60 20 0 1 30 11"});
  EXPECT_EQ(Only("surface_resize"), std::vector<std::string>{"7 60 20"});
  EXPECT_EQ(Only("shader_set"), std::vector<std::string>{"1"});
  // Keypad code 5: centred both ways.
  EXPECT_EQ(Only("halign"), std::vector<std::string>{"1"});
  EXPECT_EQ(Only("valign"), std::vector<std::string>{"1"});
  EXPECT_EQ(Only("draw_set_font"), std::vector<std::string>{"3"});
  // Drawn three times, white, at the anchor.
  EXPECT_EQ(Only("draw_text"), std::vector<std::string>(3, "30 11 abcdefghij 0.5 0.5 0 16777215 16777215 16777215 16777215 1"));
  EXPECT_EQ(Queued(), std::vector<std::string>{});
}

// A dialogue-style request is drawn by the dialogue drawing, with the whole text shown,
// into the same box.
TEST_F(StringSprites, ADialogueStyleRequestIsDrawnInTheDialogueStyle) {
  Function_Replace("draw_text_transformed", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
    Rec("dialog_text", n, a);
  });
  for (int i = 0; i < 3; ++i) g::dialogHighlightColor[i] = 255;
  kts::scr_stringsprite_load("d", "abcd", 1, 1, 500, 300, 7, true);
  ASSERT_EQ(Raised([&] { Render(); }), "");
  EXPECT_EQ(Only("sprite_create_from_surface"), std::vector<std::string>{"7 0 0 50 30 0 1 5 5"});
  EXPECT_EQ(Only("draw_text"), std::vector<std::string>{});
  EXPECT_FALSE(Only("dialog_text").empty());
  EXPECT_EQ(Get("d"), "300");
}

TEST_F(StringSprites, TheAnchorFollowsTheAlignmentAndALargeTextIsSqueezedOnItsAxis) {
  const struct {
    const char* text;
    double xs, ys, maxW, maxH;
    int align;
    const char* size;
    const char* origin;
    const char* scales;
  } cases[] = {
      {"abcd", 1, 1, 500, 300, 7, "50 30", "5 5", "1 1"},
      {"abcd", 1, 1, 500, 300, 1, "50 30", "5 25", "1 1"},
      {"abcd", 1, 1, 500, 300, 3, "50 30", "45 25", "1 1"},
      {"abcd", 1, 1, 500, 300, 9, "50 30", "45 5", "1 1"},
      {"abcd", 1, 1, 500, 300, 4, "50 30", "5 17", "1 1"},
      {"abcd", 1, 1, 500, 300, 8, "50 30", "25 5", "1 1"},
      {"abcd", 1, 1, 500, 300, 0, "50 30", "45 25", "1 1"},
      // 200 pixels into 100: the sprite is 110 wide, the text half as wide, as tall as ever.
      {"abcdefghijklmnopqrst", 1, 1, 100, 300, 5, "110 30", "55 17", "0.5 1"},
      {"ab", 2, 3, 500, 30, 5, "50 40", "25 26", "2 1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.align));
    Drawn().clear();
    kts::scr_stringsprite_load("k", c.text, c.xs, c.ys, c.maxW, c.maxH, c.align);
    Render();
    const std::vector<std::string> made = Only("sprite_create_from_surface");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], std::string("7 0 0 ") + c.size + " 0 1 " + c.origin);
    const std::string text = Only("draw_text")[0];
    EXPECT_NE(text.find(std::string(c.text) + " " + c.scales + " 0 "), std::string::npos) << text;
  }
}

TEST_F(StringSprites, ANewRenderingOfAKeyReplacesItsSpriteAndFreesTheOld) {
  kts::scr_stringsprite_load("k", "one", 1, 1, 500, 300, 5);
  Render();
  EXPECT_EQ(Get("k"), "300");
  // Asked again, the old sprite stays until the rendering; two requests in one frame
  // are both rendered and the second remains.
  kts::scr_stringsprite_load("k", "two", 1, 1, 500, 300, 5);
  kts::scr_stringsprite_load("k", "three", 1, 1, 500, 300, 5);
  EXPECT_EQ(Get("k"), "300");
  Render();
  EXPECT_EQ(Only("sprite_create_from_surface").size(), 3u);
  EXPECT_EQ(Get("k"), "302");
  EXPECT_EQ(FakeImages::Get().alive, (std::set<int>{302}));
}

TEST_F(StringSprites, TheLanguageIsTheOneOfTheRequestAndTheScaleFollowsFullWidth) {
  kts::scr_stringsprite_load("now", "abc", 1, 1, 500, 300, 5);
  kts::scr_stringsprite_load("given", "abc", 1, 1, 500, 300, 5, false, 1);
  kts::scr_stringsprite_load_lang("tab_chat", 0.5, 5);
  g::config[15] = 1;
  kts::scr_stringsprite_load_lang("tab_chat", 0.5, 5);
  kts::scr_stringsprite_load_lang("missing_key", 0.5, 4);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"now 1 5", "given 1 5", "tab_chat 0.50 5", "tab_chat 0.40 5",
                                                "missing_key 0.40 4"}));
  Render();
  EXPECT_EQ(Only("draw_set_font"), (std::vector<std::string>{"3", "7", "3", "7", "7"}));
  // A key missing from the language renders the key itself, at its maximum box.
  EXPECT_EQ(Only("draw_text").back(), "5 10.6 missing_key 0.4 0.4 0 16777215 16777215 16777215 16777215 1");
}

TEST_F(StringSprites, EnteringTheAdventureRoomQueuesTheStatusNamesAndTheInterfaceTexts) {
  SetRoom(1);
  RoomStart(loader);
  EXPECT_EQ(Queued(), std::vector<std::string>{});
  SetRoom(2);
  // A placeholder row, as the data loader leaves the table when no status is defined,
  // has no name to render.
  g::hbsInfo[3] = 0;
  g::hbsInfo[3][0] = 0;
  RoomStart(loader);
  std::vector<std::string> q = Queued();
  ASSERT_EQ(q.size(), 3u + 63u);
  EXPECT_EQ(q[0], "hbs_0 0.50 5");
  EXPECT_EQ(q[2], "hbs_2 0.50 5");
  EXPECT_EQ(q[3], "eff_player_left 0.50 5");
  EXPECT_EQ(q[3 + 10], "eff_remaining_health 0.40 6");
  EXPECT_EQ(q[3 + 46], "eff_loot_skipped 0.50 2");
  EXPECT_EQ(q[3 + 53], "menuchar_presstojoin1 0.40 8");
  EXPECT_EQ(q.back(), "eff_player_ko 0.40 5");
  // In a full-width language: the status names smaller, the remaining health centred,
  // the join prompts larger (before the full-width factor of the localised scale).
  kts::ds_list_clear(kts::entryList.of(Value(loader->id)));
  g::config[15] = 1;
  RoomStart(loader);
  q = Queued();
  EXPECT_EQ(q[0], "hbs_0 0.40 5");
  EXPECT_EQ(q[3 + 10], "eff_remaining_health 0.32 5");
  EXPECT_EQ(q[3 + 52], "menuchar_presstojoin0 0.40 2");
}

TEST_F(StringSprites, FreeingAndALostSurfaceAndNoLoader) {
  kts::scr_stringsprite_clear();
  kts::scr_stringsprite_delete("absent");
  EXPECT_EQ(Show(kts::ds_map_size(g::stringSpriteMap)), "0");
  kts::scr_stringsprite_load("a", "x", 1, 1, 500, 300, 5);
  kts::scr_stringsprite_load("b", "y", 1, 1, 500, 300, 5);
  s_surfaceLost = true;
  Render();
  EXPECT_EQ(Only("surface_create"), std::vector<std::string>{"500 50"});
  EXPECT_EQ(Get("b"), "301");
  kts::scr_stringsprite_delete("a");
  EXPECT_EQ(Get("a"), "105");
  EXPECT_EQ(Show(kts::ds_map_size(g::stringSpriteMap)), "1");
  kts::scr_stringsprite_clear();
  EXPECT_EQ(Get("b"), "105");
  EXPECT_TRUE(FakeImages::Get().alive.empty());
  // With no loader a request is lost.
  Instance_Destroy(loader);
  kts::scr_stringsprite_load("c", "z", 1, 1, 500, 300, 5);
  EXPECT_EQ(Get("c"), "105");
}

TEST_F(StringSprites, TheOutlinedDrawsRingTheTextAndLeaveTheFogOff) {
  kts::scr_stringsprite_load("k", "abc", 1, 1, 500, 300, 5);
  Render();
  Drawn().clear();
  kts::scr_stringsprite_draw(10, 20, "k", 255, 0.5);
  EXPECT_EQ(Drawn(), std::vector<std::string>{"draw_sprite_ext 300 0 10 20 1 1 0 255 0.5"});

  // Outline alpha: nothing up to a half, then rising to 1.
  const struct {
    double alpha, outline;
  } alphas[] = {{0.5, 0}, {0.25, 0}, {0.75, 0.5}, {1, 1}};
  for (const auto& c : alphas) {
    Drawn().clear();
    kts::scr_stringsprite_draw_b(100, 100, "k", 255, c.alpha, 2);
    const std::vector<std::string> sprites = Only("draw_sprite_ext");
    ASSERT_EQ(sprites.size(), 11u);
    double ox = 0, oy = 0;
    char colour[32];
    double a = 0;
    std::sscanf(sprites[0].c_str(), "300 0 %lf %lf 1 1 0 %31s %lf", &ox, &oy, colour, &a);
    EXPECT_DOUBLE_EQ(ox, 102);
    EXPECT_DOUBLE_EQ(oy, 100);
    EXPECT_STREQ(colour, "0");
    EXPECT_NEAR(a, c.outline, 1e-9);
    std::sscanf(sprites[3].c_str(), "300 0 %lf %lf", &ox, &oy);
    EXPECT_NEAR(ox, 100 + 2 * std::cos(3 * 0.6283185307179586), 1e-4);
    EXPECT_NEAR(oy, 100 + 2 * std::sin(3 * 0.6283185307179586), 1e-4);
    const Value alpha(c.alpha);
    EXPECT_EQ(sprites[10], "300 0 100 100 1 1 0 16777215 " + fakeimages::Text(&alpha.v));
    EXPECT_EQ(Only("fog"), (std::vector<std::string>{"1 255", "0 255"}));
  }
  // No border: no copies, the fill still tinted.
  Drawn().clear();
  kts::scr_stringsprite_draw_b(100, 100, "k", 255, 1, 0);
  EXPECT_EQ(Only("draw_sprite_ext").size(), 1u);
  EXPECT_EQ(Only("fog"), (std::vector<std::string>{"1 255", "0 255"}));

  // The transformed form: copies in the border colour at the text's scale and angle, on
  // a circle that neither turns nor grows.
  Drawn().clear();
  kts::scr_stringsprite_draw_b_ext(100, 100, "k", 255, 1, 3, 2, 45, 65280);
  const std::vector<std::string> sprites = Only("draw_sprite_ext");
  ASSERT_EQ(sprites.size(), 11u);
  EXPECT_EQ(sprites[0], "300 0 103 100 2 2 45 16777215 1");
  EXPECT_EQ(sprites[10], "300 0 100 100 2 2 45 16777215 1");
  EXPECT_EQ(Only("fog"), (std::vector<std::string>{"1 65280", "1 255", "0 255"}));
  // A key with no sprite draws the placeholder.
  Drawn().clear();
  kts::scr_stringsprite_draw(0, 0, "absent", 255, 1);
  EXPECT_EQ(Drawn(), std::vector<std::string>{"draw_sprite_ext 105 0 0 0 1 1 0 255 1"});
}

}  // namespace
}  // namespace kwtest
