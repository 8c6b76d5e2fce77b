// Description tokens: every token of the table by its coloured word, the palette
// placeholder, variants past a mechanic's count, and the split of highlighted spans.
#include <string>

#include "TextWorld.h"

using kts::Value;
namespace g = kts::global;

namespace {

// The dialogue's colour text, until the game has it: the digits of the colour value.
Value ColourText(const kts::Args& args) { return kts::string(args[0] + args[1] * 256 + args[2] * 65536); }

std::string Num(long n) { return std::to_string(n); }
long Rgb(long r, long g, long b) { return r + g * 256 + b * 65536; }

// The eleven mechanics with a colour per palette, in table order, and their keys.
const struct {
  const char* token;
  const char* key;
  kts::GlobalVar* count;
  kts::GlobalVar* colours;
} kVariants[] = {
    {"HASTE", "itdesc_haste", &g::hasteCount, &g::hasteColor},
    {"SMITE", "itdesc_smite", &g::smiteCount, &g::smiteColor},
    {"COUNTER", "itdesc_counter", &g::counterCount, &g::counterColor},
    {"SNARE", "itdesc_snare", &g::snareCount, &g::snareColor},
    {"SNARE2", "itdesc_snare2", &g::snareCount, &g::snareColor},
    {"POISON", "itdesc_poison", &g::poisonCount, &g::poisonColor},
    {"DECAY", "itdesc_decay", &g::decayCount, &g::decayColor},
    {"BURN", "itdesc_burn", &g::burnCount, &g::burnColor},
    {"CURSE", "itdesc_curse", &g::curseCount, &g::curseColor},
    {"BLEED", "itdesc_bleed", &g::bleedCount, &g::bleedColor},
    {"SPARK", "itdesc_spark", &g::sparkCount, &g::sparkColor},
    {"GHOSTFLAME", "itdesc_ghostflame", &g::ghostflameCount, &g::ghostflameColor},
};

class Descriptions : public kwtest::TextWorld {
 protected:
  void SetUp() override {
    TextWorld::SetUp();
    kts::Stub_Install("dialog_change_highlight_calc_color", ColourText);
    for (int i = 1; i <= 5; ++i) g::chargeColor[i] = 1000 * i;
    // Every variant mechanic has 3 colours, 100 x its place + the variant number (the two
  // snare families share theirs).
    for (size_t m = 0; m < std::size(kVariants); ++m) {
      *kVariants[m].count = 3;
      for (int n = 0; n < 3; ++n) (*kVariants[m].colours)[n] = double(100 * (m + 1) + n);
    }
    g::hasteCount = 2;
    g::playerNum[0] = 4;
    for (int p = 0; p < 4; ++p) g::playerPaletteId[p] = p;
    kts::playerId = 2;
  }
  // The word of a key (the language table holds only the key's text: "<key>").
  static void Words() {
    auto add = [](const char* key) { kts::ds_map_set(g::languageMap, key, (std::string("<") + key + ">").c_str()); };
    for (const char* key : {"itdesc_hex", "itdesc_hex_super", "itdesc_poison", "itdesc_sap"}) add(key);
  }
  static std::string Replace(const char* text) { return kwtest::Show(kts::scr_readsheet_desc_strreplace(text)); }
  static std::string Word(const std::string& word, long colour) {
    return "[$=" + Num(colour) + "]" + word + "[$=16777215]";
  }
};

// The whole table: each token alone, with the key's text (no language text, so the key
// itself) in its colour.
TEST_F(Descriptions, EveryTokenOfTheTable) {
  const struct {
    const char* token;
    const char* key;
    long colour;
  } fixed[] = {
      {"[CHARGE]", "itdesc_charge", 1000},
      {"[CHARGES]", "itdesc_charges", 1000},
      {"[SUPERCHARGE]", "itdesc_supercharge", 2000},
      {"[SUPERCHARGES]", "itdesc_supercharges", 2000},
      {"[ULTRACHARGE]", "itdesc_ultracharge", 3000},
      {"[ULTRACHARGES]", "itdesc_ultracharges", 3000},
      {"[OMEGACHARGE]", "itdesc_omegacharge", 4000},
      {"[OMEGACHARGES]", "itdesc_omegacharges", 4000},
      {"[DARKSPELL]", "itdesc_darkspell", 5000},
      {"[VANISH]", "itdesc_vanish", Rgb(164, 254, 255)},
      {"[GHOST]", "itdesc_ghost", Rgb(142, 146, 255)},
      {"[WARCRY]", "itdesc_warcry", Rgb(255, 118, 110)},
      {"[FLUTTERSTEP]", "itdesc_flutterstep", Rgb(116, 251, 156)},
      {"[LUCKY]", "itdesc_lucky", Rgb(255, 194, 160)},
      {"[STONESKIN]", "itdesc_stoneskin", Rgb(58, 247, 168)},
      {"[SUPER]", "itdesc_super", Rgb(242, 242, 150)},
      {"[BERSERK]", "itdesc_berserk", Rgb(255, 113, 113)},
      {"[ABYSSRAGE]", "itdesc_abyssrage", Rgb(118, 255, 190)},
      {"[HEX]", "itdesc_hex", Rgb(181, 75, 255)},
      {"[HEXS]", "itdesc_hex_super", Rgb(117, 222, 255)},
      {"[HEXP]", "itdesc_hex_poison", Rgb(108, 254, 139)},
      {"[ANTIHEX]", "itdesc_hex_anti", Rgb(249, 123, 175)},
      {"[ELEGY]", "itdesc_elegy", Rgb(110, 142, 255)},
      {"[BLACKSTRIKE]", "itdesc_blackstrike", Rgb(139, 170, 255)},
      {"[STILLNESS]", "itdesc_stillness", Rgb(71, 200, 156)},
      {"[QUICKNESS]", "itdesc_quickness", Rgb(255, 60, 139)},
      {"[REPEAT]", "itdesc_repeat", Rgb(255, 60, 139)},
      {"[FLOW-STR]", "itdesc_flowstr", Rgb(254, 76, 107)},
      {"[FLOW-DEX]", "itdesc_flowdex", Rgb(101, 227, 254)},
      {"[FLOW-INT]", "itdesc_flowint", Rgb(144, 117, 249)},
      {"[FLASH-STR]", "itdesc_flashstr", Rgb(255, 226, 198)},
      {"[FLASH-DEX]", "itdesc_flashdex", Rgb(222, 237, 216)},
      {"[FLASH-INT]", "itdesc_flashint", Rgb(255, 206, 221)},
      {"[SAP]", "itdesc_sap", Rgb(255, 60, 139)},
  };
  for (const auto& f : fixed) EXPECT_EQ(Replace(f.token), Word(f.key, f.colour)) << f.token;
  for (size_t m = 0; m < std::size(kVariants); ++m) {
    for (int n = 0; n < 3; ++n) {
      const std::string token = std::string("[") + kVariants[m].token + "-" + Num(n) + "]";
      const std::string want = n < kVariants[m].count->Get().AsInt() ? Word(kVariants[m].key, long(Value((*kVariants[m].colours)[n]).AsReal())) : token;
      EXPECT_EQ(Replace(token.c_str()), want) << token;
    }
  }
}

TEST_F(Descriptions, TokensInText) {
  Words();
  const struct {
    const char* text;
    std::string replaced;
  } cases[] = {
      {"[HEX] and [HEXS]", Word("<itdesc_hex>", Rgb(181, 75, 255)) + " and " + Word("<itdesc_hex_super>", Rgb(117, 222, 255))},
      // The palette placeholder takes the viewing player's palette (2 here).
      {"[POISON-X] x", Word("<itdesc_poison>", 602) + " x"},
      // A variant at or past the count stays.
      {"[BURN-9] [HASTE-2]", "[BURN-9] [HASTE-2]"},
      // A token inside a highlight leaves it; a "]" outside any span gets nothing.
      {"{x [HEX]} y [SAP]", "{x }" + Word("<itdesc_hex>", Rgb(181, 75, 255)) + "{} y " + Word("<itdesc_sap>", Rgb(255, 60, 139))},
      {"{a [WHAT] b}", "{a }[WHAT]{ b}"},
      {"no tokens] here", "no tokens] here"},
      {"[hex] [ HEX ] [HEX", "[hex] [ HEX ] [HEX"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Replace(c.text), c.replaced) << c.text;
}

TEST_F(Descriptions, APlayerOutsideTheTableUsesPaletteZero) {
  for (double player : {-1.0, 4.0}) {
    kts::playerId = player;
    EXPECT_EQ(Replace("[POISON-X]"), Word("itdesc_poison", 600)) << player;
  }
}

}  // namespace
