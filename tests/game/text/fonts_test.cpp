// Fonts and the text-style parameters: which font, scale, offset and character width a
// style uses, and when language fonts are loaded and freed.
#include "TextWorld.h"

using kts::Value;
using kwtest::GameBuiltins;
using kwtest::Show;
namespace g = kts::global;
namespace LP = kts::LanguageParam;

namespace {

// 0 plain, 1 full width with a font file, 2 with a font file that fails to load, 3 with
// a font file name that leaves the Fonts folder.
const char* const kTable =
    "param,A,B,C,D\n"
    "name,A,B,C,D\n"
    "enabled,1,1,1,1\n"
    "usesFontFile,0,1,1,1\n"
    "fontFile,,bfont,missing,../../secret\n"
    "fullWidth,0,1,0,0\n"
    "fontSize,12,20,22,24\n"
    "offsetPlain,1,2,3,4\n"
    "offsetFancy,5,6,7,8\n"
    "offsetDialog,9,10,11,12\n"
    "charWidthPlain,13,14,15,16\n"
    "charWidthFancy,17,18,19,20\n"
    "charWidthDialog,21,22,23,24\n";

class Fonts : public kwtest::TextWorld {
 protected:
  void SetUp() override {
    TextWorld::SetUp();
    kwtest::GameBuiltins_FakeFonts();
    Sheet("Data/LanguageEnable", kTable);
    kts::scr_lang_enable_init();
  }
  static std::string Fonts3() {
    return Show(kts::scr_lang_get_font()) + " " + Show(kts::scr_lang_get_font_fancy()) + " " +
           Show(kts::scr_lang_get_font_dialog());
  }
  static std::string State(int lang) {
    return Show(g::languageParams[LP::fontLoaded][lang]) + " " + Show(g::languageParams[LP::fontHandle][lang]);
  }
};

TEST_F(Fonts, StylesUseTheBuiltInFontsOrTheLanguagesOneFont) {
  EXPECT_EQ(Fonts3(), "3 2 4");
  EXPECT_EQ(Show(kts::scr_lang_get_font_ext(0)), "3");
  EXPECT_EQ(Show(kts::scr_lang_get_font_fancy_ext(0)), "2");
  g::config[15] = 1;
  EXPECT_EQ(Fonts3(), "3 3 3") << "the handle's value before the file is loaded";
  kts::scr_lang_font_load(1);
  EXPECT_EQ(Fonts3(), "10 10 10");
  EXPECT_EQ(Show(kts::scr_lang_get_font_fancy_ext(1)), "10");
  // An index among the copies after the last language answers language 0.
  EXPECT_EQ(Show(kts::scr_lang_get_font_ext(5)), "3");
}

TEST_F(Fonts, ScalesOffsetsAndWidthsPerStyle) {
  struct Case {
    int lang;
    const char* scales;  // plain, fancy, dialog of 2
    const char* rows;    // offsets and character widths of 2
  } cases[] = {{0, "2 2 1.80", "2 10 18 26 34 42"}, {1, "1.60 1.80 1.20", "4 12 20 28 36 44"}};
  for (const Case& c : cases) {
    g::config[15] = c.lang;
    EXPECT_EQ(Show(kts::scr_lang_get_scale(2)) + " " + Show(kts::scr_lang_get_scale_fancy(2)) + " " +
                  Show(kts::scr_lang_get_scale_dialog(2)),
              c.scales);
    EXPECT_EQ(Show(kts::scr_lang_get_scale_ext(c.lang, 2)) + " " + Show(kts::scr_lang_get_scale_fancy_ext(c.lang, 2)) +
                  " " + Show(kts::scr_lang_get_scale_dialog_ext(c.lang, 2)),
              c.scales);
    EXPECT_EQ(Show(kts::scr_lang_get_offset(2)) + " " + Show(kts::scr_lang_get_offset_fancy(2)) + " " +
                  Show(kts::scr_lang_get_offset_dialog(2)) + " " + Show(kts::scr_lang_get_char_width(2)) + " " +
                  Show(kts::scr_lang_get_char_width_fancy(2)) + " " + Show(kts::scr_lang_get_char_width_dialog(2)),
              c.rows);
    EXPECT_EQ(Show(kts::scr_lang_get_offset_ext(c.lang, 2)) + " " + Show(kts::scr_lang_get_offset_fancy_ext(c.lang, 2)),
              std::string(c.rows).substr(0, std::string(c.rows).find(' ', std::string(c.rows).find(' ') + 1)));
    EXPECT_EQ(Show(kts::scr_lang_fw_switch("a", "b")), c.lang == 1 ? "b" : "a");
    EXPECT_EQ(Show(kts::scr_lang_fe_switch("a", "b")), c.lang == 1 ? "b" : "a");
  }
  EXPECT_EQ(Show(kts::scr_lang_get_char_width_ext(3, 1)) + " " + Show(kts::scr_lang_get_char_width_fancy_ext(3, 1)),
            "16 20");
  EXPECT_EQ(Show(kts::scr_lang_fw_switch_ext(6, "a", "b")), "a");
}

TEST_F(Fonts, ALanguageFontLoadsOnceAndFailuresAreNotRetried) {
  kts::scr_lang_font_load(1);
  kts::scr_lang_font_load(1);
  kts::scr_lang_font_load(0);
  EXPECT_EQ(GameBuiltins().fontsAdded, (std::vector<std::string>{"Fonts/bfont.ttf 20 0 0 32 33"}));
  EXPECT_EQ(State(1), Show(Value(true)) + " 10");
  kts::scr_lang_font_load(2);
  kts::scr_lang_font_load(2);
  EXPECT_EQ(GameBuiltins().fontsAdded.size(), 2u);
  EXPECT_EQ(State(2), Show(Value(true)) + " -1");
  // A name that would leave the Fonts folder is never handed to the loader.
  kts::scr_lang_font_load(3);
  EXPECT_EQ(GameBuiltins().fontsAdded.size(), 2u);
  EXPECT_EQ(State(3), Show(Value(true)) + " -1");
}

TEST_F(Fonts, AnIndexOutsideTheTableLoadsLanguageZerosFont) {
  // Language 0 of this table needs no font: make it need one.
  g::languageParams[LP::usesFontFile][0] = 1;
  g::languageParams[LP::fontFile][0] = "zero";
  g::languageParams[LP::fontLoaded][0] = false;
  kts::scr_lang_font_load(-1);
  kts::scr_lang_font_unload();  // language 0 is current: kept
  g::languageParams[LP::fontLoaded][0] = false;
  kts::scr_lang_font_load(4);
  EXPECT_EQ(GameBuiltins().fontsAdded, (std::vector<std::string>{"Fonts/zero.ttf 12 0 0 32 33", "Fonts/zero.ttf 12 0 0 32 33"}));
}

TEST_F(Fonts, UnloadFreesEveryLanguageFontButTheCurrentOnes) {
  g::config[15] = 1;
  for (int lang : {1, 2, 3}) kts::scr_lang_font_load(lang);
  kts::scr_lang_font_unload();
  const std::string t = Show(Value(true)), f = Show(Value(false));
  EXPECT_EQ(State(0), t + " 3");
  EXPECT_EQ(State(1), t + " 10");
  EXPECT_EQ(State(2), f + " 3");
  EXPECT_EQ(State(3), f + " 3");
  EXPECT_TRUE(GameBuiltins().fontsDeleted.empty()) << "-1 names no font";
  // The next language change leaves the old font until the next loading screen.
  g::config[15] = 0;
  kts::scr_lang_font_load(0);
  EXPECT_EQ(State(1), t + " 10");
  kts::scr_lang_font_unload();
  EXPECT_EQ(GameBuiltins().fontsDeleted, (std::vector<int>{10}));
  EXPECT_EQ(State(1), f + " 3");
  // Loaded again on demand.
  kts::scr_lang_font_load(1);
  EXPECT_EQ(State(1), t + " 12");  // the third font_add call
}

}  // namespace
