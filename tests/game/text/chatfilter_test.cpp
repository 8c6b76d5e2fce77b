// The chat filter: the markup stage, the word stage's two lists and its switch.
#include "TextWorld.h"

using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class ChatFilter : public kwtest::TextWorld {
 protected:
  void SetUp() override {
    TextWorld::SetUp();
    g::onlineSwearFilter = true;
    kts::scr_stringsanitize_init_swears();
  }
  static std::string Human(const char* text) { return Show(kts::scr_stringsanitize_human(text)); }
};

TEST_F(ChatFilter, TheListsHoldThirtyNineAnywhereAndSixStandaloneWordsInNormalForm) {
  ASSERT_EQ(Show(kts::array_length(g::swearList)), "39");
  ASSERT_EQ(Show(kts::array_length(g::swearListSingle)), "6");
  int ascii = 0;
  for (int i = 0; i < 39; ++i) {
    Value w = g::swearList[i];
    EXPECT_EQ(Show(kts::scr_stringsanitize_lowercase_letters(w)), Show(w));
    const std::string s = Show(w);
    if (s.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) {
      ++ascii;
      EXPECT_GE(s.size(), 3u);
      EXPECT_LE(s.size(), 11u);
    }
  }
  EXPECT_EQ(ascii, 35);
  for (int i = 0; i < 6; ++i) {
    const std::string s = Show(g::swearListSingle[i]);
    EXPECT_EQ(s.find_first_not_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << s;
    EXPECT_GE(s.size(), 4u);
    EXPECT_LE(s.size(), 6u);
  }
}

TEST_F(ChatFilter, AnywhereWordsAreMaskedInEveryDisguise) {
  struct Case {
    const char* text;
    const char* masked;
  } cases[] = {
      {"what the fuck", "what the ????"},
      {"What The FUCK Man", "What The ???? Man"},
      {"b1tch", "?????"},
      {"b!tch please", "????? please"},
      {"b a s t 4 r d", "?????????????"},
      {"a fuck and a fuck", "a ???? and a ????"},
      {"bollocks!", "????????!"},
      {"motherfucker", "??????????er"},
      {"ちんこだ", "???だ"},
      {"ok 🖕 ok", "ok ? ok"},
      {"perfectly fine words", "perfectly fine words"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Human(c.text), c.masked) << c.text;
}

TEST_F(ChatFilter, StandaloneWordsAreMaskedOnlyWhereTheyStandAlone) {
  struct Case {
    const char* text;
    const char* masked;
  } cases[] = {
      {"shit", "????"},
      {"oh shit.", "oh ????."},
      {"shit happens, shit", "???? happens, ????"},
      {"7dick?", "7?????"},
      {"日dick日", "日????日"},
      {"dickens", "dickens"},
      {"dickens and dick", "dickens and dick"},  // only the first occurrence is tested
      {"dick!", "dick!"},                         // "!" reads as a letter
      {"1dick", "1dick"},
      {"d i c k", "d i c k"},
      {"the cockpit", "the cockpit"},
      {"wash it", "wash it"},
  };
  for (const Case& c : cases) EXPECT_EQ(Human(c.text), c.masked) << c.text;
}

TEST_F(ChatFilter, MaskingKeepsTheLengthAndTheTextAround) {
  const std::string in = "Well, F U C K that. Still Here";
  const std::string out = Human(in.c_str());
  EXPECT_EQ(out, "Well, ??????? that. Still Here");
  EXPECT_EQ(out.size(), in.size());
}

TEST_F(ChatFilter, TheSwitchTurnsOnlyTheWordStageOff) {
  g::onlineSwearFilter = false;
  EXPECT_EQ(Human("fuck"), "fuck");
  EXPECT_EQ(Show(kts::scr_string_sanitize("{fu|ck} #1 \\ok")), "fuck 1 ok");
  g::onlineSwearFilter = true;
  EXPECT_EQ(Show(kts::scr_string_sanitize("{fu|ck} #1 \\ok")), "???? 1 ok");
  EXPECT_EQ(Show(kts::scr_stringsanitize_computer("a#b{c}d|e\\f")), "abcdef");
}

TEST_F(ChatFilter, WordCharactersAndNormalForm) {
  for (auto [c, letter] : std::vector<std::pair<const char*, bool>>{
           {"a", true}, {"Z", true}, {"z", true}, {"@", false}, {"[", false}, {"`", false}, {"{", false}, {"1", false}, {"é", false}, {"", false}}) {
    EXPECT_EQ(static_cast<bool>(kts::scr_stringsanitize_is_char(c)), letter) << c;
  }
  EXPECT_EQ(Show(kts::scr_stringsanitize_lowercase_letters("H3LL0 W0RLD 4@1!")), "hell0 w0rld aaii");
  EXPECT_EQ(Show(kts::scr_stringsanitize_remove_word("X F u C k y", "fuck")), "X ??????? y");
}

// Received text can hold any bytes: the filter ends, raises nothing and keeps the length.
TEST_F(ChatFilter, AnyBytesEndWithTheirLength) {
  const char* const kPieces[] = {"fuck", "f u", "ck", "shit", " ", "\xC3", "\xA9", "\xE3\x81", "ちんこ", "1", "!", "#", "{", "a"};
  uint32_t state = 99;
  auto next = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int pieces = (int)(next() % 12);
    for (int i = 0; i < pieces; ++i) text += kPieces[next() % 14];
    Value out;
    ASSERT_EQ(kwtest::Raised([&] { out = kts::scr_string_sanitize(text.c_str()); }), "") << round;
    const Value computer = kts::scr_stringsanitize_computer(text.c_str());
    EXPECT_EQ(Show(kts::string_length(out)), Show(kts::string_length(computer))) << round;
  }
}

}  // namespace
