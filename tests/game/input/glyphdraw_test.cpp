// Drawing glyphs: what a controller button or a key cap draws in each set, which port's
// binding a row shows and where, and one glyph all the way to the recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "InputWorld.h"
#include "Platform/MemoryManager.h"
#include "fixtures/DrawnVertices.h"
#include "fixtures/RecordingGpu.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

std::vector<std::string>& Drawn() {
  static std::vector<std::string> log;
  return log;
}

// "name arg arg ...", texts in quotes.
template <const char* Name>
void Record(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  std::string line = Name;
  for (int i = 0; i < argc; ++i) {
    kts::Value v;
    RValue_Assign(&v.v, &args[i]);
    line += v.Kind() == VALUE_STRING ? " '" + Show(v) + "'" : " " + Show(v);
  }
  Drawn().push_back(line);
  RValue_SetReal(&result, -1);
}
constexpr char kSprite[] = "sprite";
constexpr char kHAlign[] = "halign";
constexpr char kVAlign[] = "valign";
constexpr char kFont[] = "font";
constexpr char kText[] = "text";

class GlyphDrawing : public kwtest::InputWorld {
 protected:
  static constexpr int kWhite = 16777215;

  void SetUp() override {
    InputWorld::SetUp();
    g::showfloorNoKeyboard = false;
    g::config[41] = 0;
    Drawn().clear();
  }
  void Record() {
    Function_Replace("draw_sprite_ext", ::Record<kSprite>);
    Function_Replace("draw_set_halign", ::Record<kHAlign>);
    Function_Replace("draw_set_valign", ::Record<kVAlign>);
    Function_Replace("draw_set_font", ::Record<kFont>);
    Function_Replace("draw_text_transformed_colour", ::Record<kText>);
  }
  // Only the sprite draws, as "subimage@x".
  static std::vector<std::string> Glyphs() {
    std::vector<std::string> out;
    for (const std::string& line : Drawn()) {
      if (line.rfind("sprite ", 0) != 0) continue;
      std::vector<std::string> w;
      size_t at = 0;
      while (at <= line.size()) {
        size_t sp = line.find(' ', at);
        if (sp == std::string::npos) sp = line.size();
        w.push_back(line.substr(at, sp - at));
        at = sp + 1;
      }
      out.push_back(w[1] + ":" + w[2] + "@" + w[3]);
    }
    return out;
  }
  using Lines = std::vector<std::string>;
};

TEST_F(GlyphDrawing, ControllerButtonsInBothSets) {
  Record();
  const std::string centred = "halign 1|valign 1|font 3|";
  struct Case {
    double button, slot;
    bool ps4Option;
    std::string want;  // calls joined with |
  };
  const Case cases[] = {
      {32769, 0, false,
       "sprite 107 0 100 50 2 2 0 255 0.50|" + centred + "text 100 50 'A' 1.40 1.40 0 255 255 255 255 0.50"},
      {32769, 5, false, "sprite 107 2 100 50 2 2 0 255 0.50"},
      {32769, 0, true, "sprite 107 2 100 50 2 2 0 255 0.50"},
      {32772, 3, false,
       "sprite 107 0 100 50 2 2 0 255 0.50|" + centred + "text 100 50 'Y' 1.40 1.40 0 255 255 255 255 0.50"},
      {32781, 0, false, "sprite 107 15 100 50 2 2 0 255 0.50"},
      {32781, 6, false, "sprite 107 15 100 50 2 2 0 255 0.50"},
      {32779, 4, false, "sprite 107 19 100 50 2 2 0 255 0.50"},
      {32785, 0, false, ""},
      {-1, 5, false, ""},
  };
  for (const Case& c : cases) {
    Drawn().clear();
    g::config[37] = c.ps4Option;
    kts::scr_input_draw_sprite_controller_input(c.button, c.slot, 100, 50, 2, 255, 0.5);
    std::string got;
    for (const std::string& l : Drawn()) got += (got.empty() ? "" : "|") + l;
    EXPECT_EQ(got, c.want) << c.button << " slot " << c.slot;
  }
}

TEST_F(GlyphDrawing, KeyCapsAlwaysDrawTheirTextBelowTheCentre) {
  Record();
  struct Case {
    double key;
    const char* subimg;
    const char* text;
  };
  const Case cases[] = {{90, "0", "Z"}, {97, "0", "1"},  {106, "0", "*"}, {222, "0", ""}, {46, "9", "."},
                        {91, "0", "["}, {16, "8", ""},   {161, "8", ""},  {-1, "0", ""}};
  for (const Case& c : cases) {
    Drawn().clear();
    kts::scr_input_draw_sprite_keyboard_input(c.key, 100, 50, 2, kWhite, 1);
    EXPECT_EQ(Drawn(), (Lines{std::string("sprite 108 ") + c.subimg + " 100 50 2 2 0 16777215 1", "halign 1",
                            "valign 1", "font 3",
                            std::string("text 100 56 '") + c.text + "' 1.30 1.30 0 16777215 16777215 16777215 16777215 1"}))
        << c.key;
  }
}

TEST_F(GlyphDrawing, AnActionDrawsWhatItsPortIsBoundTo) {
  Record();
  kts::scr_input_setup_ports_mult();
  kts::scr_input_assign_slot_keyboard();        // port 0
  kts::scr_input_assign_slot_controller(1);     // port 1
  kts::scr_input_assign_slot_controller(6);     // port 2, PS4 pictures
  g::playerInputType[3] = 2;                    // a remote player
  g::inputP2I[0] = 2;
  g::inputP2I[1] = 3;
  g::playerInputKeybind[1][12] = -1;            // confirm unbound on the first pad
  struct Case {
    int port;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0, {"108:0@0"}},   // Z on the blank cap
      {1, {}},            // unbound on a controller: nothing
      {2, {"107:2@0"}},
      {3, {}},
      {4, {}},            // no device
      {-1, {}},
  };
  for (const Case& c : cases) {
    Drawn().clear();
    kts::scr_input_draw_sprite(12, c.port, 0, 0, 1, kWhite, 1);
    EXPECT_EQ(Glyphs(), c.want) << "port " << c.port;
  }
  // An unbound key still shows the blank cap.
  g::playerInputKeybind[8][12] = -1;
  Drawn().clear();
  kts::scr_input_draw_sprite(12, 0, 0, 0, 1, kWhite, 1);
  EXPECT_EQ(Glyphs(), Lines{"108:0@0"});
  // Players by their port.
  Drawn().clear();
  kts::scr_input_draw_sprite_p(1, 0, 0, 0, 1, kWhite, 1);
  kts::scr_input_draw_sprite_p(1, 1, 0, 0, 1, kWhite, 1);
  EXPECT_EQ(Glyphs(), Lines{"107:15@0"});
  // A code on a port goes to the drawer of the port's device.
  Drawn().clear();
  kts::scr_input_draw_sprite_vkey(32770, 2, 0, 0, 1, kWhite, 1);
  kts::scr_input_draw_sprite_vkey(32770, 0, 0, 0, 1, kWhite, 1);
  EXPECT_EQ(Glyphs(), (Lines{"107:3@0", "108:0@0"}));
}

TEST_F(GlyphDrawing, ARowDrawsEachDistinctGlyphOnceInPortOrder) {
  Record();
  kts::scr_input_setup_ports_mult();
  kts::scr_input_assign_slot_controller(0);  // port 0, standard
  kts::scr_input_assign_slot_controller(1);  // port 1, standard, same binding
  kts::scr_input_assign_slot_keyboard();     // port 2
  kts::scr_input_assign_slot_controller(5);  // port 3, PS4
  kts::scr_input_assign_slot_controller(2);  // port 4, standard, rebound
  g::playerInputKeybind[2][12] = 32770;
  struct Case {
    double mask;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {0b00011, {"107:0@100"}},
      {0b00110, {"107:0@100", "108:0@170"}},
      {0b01001, {"107:0@100", "107:2@170"}},
      {0b10001, {"107:0@100", "107:0@170"}},  // B on the second: same picture, other letter
      {0b11111, {"107:0@100", "108:0@170", "107:2@240", "107:0@310"}},
      {0, {}},
  };
  for (const Case& c : cases) {
    Drawn().clear();
    kts::scr_input_draw_sprite_all_inputs(12, 100, 50, 1, kWhite, 1, c.mask, 0);
    EXPECT_EQ(Glyphs(), c.want) << "mask " << c.mask;
  }
  // Left out: a locked port, and the keyboard in a multiplayer game on a show floor or
  // in handheld mode.
  g::inputLock[0] = true;
  Drawn().clear();
  kts::scr_input_draw_sprite_all_inputs(12, 100, 50, 1, kWhite, 1, 0b111, 0);
  EXPECT_EQ(Glyphs(), (Lines{"107:0@100", "108:0@170"}));
  g::inputLock[0] = false;
  for (int which = 0; which < 2; ++which) {
    g::showfloorNoKeyboard = which == 0;
    g::config[41] = which == 1;
    Drawn().clear();
    kts::scr_input_draw_sprite_all_inputs(12, 100, 50, 1, kWhite, 1, 0b100, 0);
    EXPECT_EQ(Glyphs(), Lines{}) << which;
  }
  g::multiplayerMode = false;
  Drawn().clear();
  kts::scr_input_draw_sprite_all_inputs(12, 100, 50, 1, kWhite, 1, 0b100, 0);
  EXPECT_EQ(Glyphs(), Lines{"108:0@100"});
}

TEST_F(GlyphDrawing, RowAlignmentAndTheXAfterIt) {
  Record();
  kts::scr_input_setup_ports_mult();
  kts::scr_input_assign_slot_controller(0);  // standard
  kts::scr_input_assign_slot_keyboard();
  kts::scr_input_assign_slot_controller(5);  // PS4
  struct Case {
    double mask, scale, align;
    std::vector<std::string> want;
    const char* after;
  };
  const Case cases[] = {
      {0b111, 1, 0, {"107:0@200", "108:0@270", "107:2@340"}, "410"},
      {0b111, 1, 1, {"107:0@130", "108:0@200", "107:2@270"}, "340"},
      {0b111, 1, 2, {"107:0@200", "108:0@130", "107:2@60"}, "-10"},
      {0b011, 2, 1, {"107:0@130", "108:0@270"}, "410"},
      {0b111, 1, 7, {"107:0@200", "108:0@270", "107:2@340"}, "410"},
      {0, 1, 0, {}, "200"},
      {0, 1, 2, {}, "200"},
      {0, 2, 1, {}, "270"},
  };
  for (const Case& c : cases) {
    Drawn().clear();
    const kts::Value after = kts::scr_input_draw_sprite_all_inputs(12, 200, 50, c.scale, kWhite, 1, c.mask, c.align);
    EXPECT_EQ(Glyphs(), c.want) << "mask " << c.mask << " align " << c.align;
    EXPECT_EQ(Show(after), c.after) << "mask " << c.mask << " align " << c.align;
  }
}

TEST_F(GlyphDrawing, PlayersNameTheirLocalPortsOnce) {
  Record();
  kts::scr_input_setup_ports_mult();
  kts::scr_input_assign_slot_controller(0);  // port 0
  kts::scr_input_assign_slot_keyboard();     // port 1
  g::playerInputType[2] = 2;                 // remote
  g::playerInputs = 3;
  g::playerNum[0] = 4;
  for (int i = 0; i < 4; ++i) g::inputP2I[i] = std::vector<int>{1, 2, 0, 1}[size_t(i)];
  struct Case {
    double mask;
    std::vector<std::string> want;
    const char* after;
  };
  const Case cases[] = {
      {0, {}, "10"},                                 // at once: not the empty row's x + 17.5
      {0b0010, {}, "27.50"},                         // the remote player alone: an empty row
      {0b1001, {"108:0@10"}, "45"},                  // two players on one port
      {0b1111, {"107:0@-7.50", "108:0@27.50"}, "62.50"},
  };
  for (const Case& c : cases) {
    Drawn().clear();
    const kts::Value after = kts::scr_input_draw_sprite_all_players(12, 10, 50, 0.5, kWhite, 1, c.mask, 1);
    EXPECT_EQ(Glyphs(), c.want) << "mask " << c.mask;
    EXPECT_EQ(Show(after), c.after) << "mask " << c.mask;
  }
}

// The glyph sprites as real sprites with a texture page per subimage, drawn on the
// recording device.
class GlyphDevice : public kwtest::InputWorld {
 protected:
  std::unique_ptr<kwtest::RecordingDisplay> display;
  std::vector<int> pages;

  void SetUp() override {
    InputWorld::SetUp();
    display = std::make_unique<kwtest::RecordingDisplay>(320, 240);
    Graphics_SetView2D(0, 0, 320, 240, 0);
    while (Sprite_Count() < kts::spr_glyph_buttons) Sprite_Add(new CSprite(), "spr_filler");
    ASSERT_EQ(GlyphSprite(25), kts::spr_glyph_buttons);
  }
  void TearDown() override {
    Sprite_FreeAll();
    display.reset();
    InputWorld::TearDown();
  }
  // 64 x 64, origin at the centre, one 4 x 4 page per frame.
  int GlyphSprite(int frames) {
    CSprite* s = new CSprite();
    s->m_width = s->m_height = 64;
    s->m_xOrigin = s->m_yOrigin = 32;
    s->m_numFrames = frames;
    s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * size_t(frames));
    std::vector<uint8_t> texels(4 * 4 * 4, 255);
    for (int f = 0; f < frames; ++f) {
      const int page = GR_Texture_Create_From_Data(4, 4, texels.data(), int(texels.size()), 6);
      pages.push_back(page);
      TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
      t->w = t->cropWidth = t->fullWidth = 64;
      t->h = t->cropHeight = t->fullHeight = 64;
      t->tp = int16_t(page);
      s->m_ppTPE[f] = t;
    }
    s->m_ownsTPE = true;
    s->m_numOwnedTPE = frames;
    s->ComputeCullRadius();
    return Sprite_Add(s, "spr_glyph_buttons");
  }
};

TEST_F(GlyphDevice, APs4ConfirmIsOneQuadOfItsOwnPictureScaledAboutItsCentre) {
  kts::scr_input_setup_ports_mult();
  kts::scr_input_assign_slot_controller(5);
  display->gpu.Clear();
  kts::scr_input_draw_sprite(12, 0, 100, 60, 0.5, 0x0000FF, 1);
  const std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
  ASSERT_EQ(v.size(), 6u) << "two triangles, and no text on a PS4 button";
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const kwtest::DrawnVertex& p : v) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    EXPECT_EQ(p.colour, 0xFF0000FFu) << "red (the low byte), opaque";
  }
  EXPECT_EQ(x0, 84);
  EXPECT_EQ(y0, 44);
  EXPECT_EQ(x1, 116);
  EXPECT_EQ(y1, 76);
  DeviceTexture* picture = GR_Texture_Get_Device(pages[2]);
  ASSERT_TRUE(picture && picture->resources);
  EXPECT_EQ(v[0].texture, picture->resources->texture) << "subimage 2's page";
}

}  // namespace
