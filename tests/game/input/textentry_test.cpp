// The text entry box, its keyboard control and the hand-offs: typing on the runner's own
// keyboard into a box, the editing rules, the commit, the layout and drawing, and the input
// lock from the box's opening to its release.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TextEntryWorld.h"

namespace {
namespace g = kts::global;
using kts::Value;
using kwtest::Completions;
using kwtest::Drawn;
using kwtest::Show;

class TextEntry : public kwtest::TextEntryWorld {
 protected:
  // A box on the keyboard's port, fully shown, with its keyboard control.
  Value OpenShown(double x = 960, double y = 300) {
    Value box = Open(kKeyboardPort, x, y);
    Steps(5);
    return box;
  }
  // "message|caret".
  static std::string State(const Value& box) { return Text(box) + "|" + Show(kts::cursorPos.of(box)); }
  static std::string Lock(int port) { return g::inputLock[port] ? "locked" : "free"; }
};

TEST_F(TextEntry, TypingOnTheKeyboardEditsCommitsAndReleasesTheLock) {
  Value box = Open(kKeyboardPort);
  InputScript s;
  s.Frame().Text("x")                 // 0: before the control: never reaches the box
      .Frame().Text("a")              // 1: the box is still fading in
      .Frame().Frame()                // 2, 3
      .Frame().Text("Hi")             // 4: shown
      .Frame().Text("!#")             // 5: the hash is no character a box takes
      .Frame().KeyDown(37)            // 6: left
      .Frame().KeyUp(37).KeyDown(8)   // 7: backspace
      .Frame().KeyUp(8).Text("ey")    // 8: typed at the caret
      .Frame().KeyDown(39).KeyDown(46)  // 9: right; delete at the end deletes nothing
      .Frame().KeyUp(39).KeyUp(46).KeyDown(13)  // 10: Enter commits
      .Frame().KeyUp(13)              // 11: the box goes, its unlocker comes
      .Frame()                        // 12: the unlocker frees the port
      .Frame().KeyDown(90);           // 13: Z is a confirm press again
  std::vector<std::string> seen;
  Run(s, [&](int frame) {
    const bool alive = kts::instance_exists(box).AsReal() > 0.5;
    std::string line = std::to_string(frame) + " " + (alive ? State(box) : "gone") + " " + Lock(kKeyboardPort) +
                       " control " + std::to_string(Live(kts::obj_text_entry_keyboard_control).size());
    if (frame == 10) {
      line += kts::scr_input_check_confirm_i(0, kKeyboardPort) ? " game:Enter" : " game:-";
      line += kts::scr_input_check_confirm_iil(0, kKeyboardPort) ? " owner:Enter" : " owner:-";
    }
    if (frame == 13) line += kts::scr_input_check_confirm_i(0, kKeyboardPort) ? " game:Z" : " game:-";
    seen.push_back(line);
  });
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "0 |0 locked control 1",
                      "1 |0 locked control 1",
                      "2 |0 locked control 1",
                      "3 |0 locked control 1",
                      "4 Hi|2 locked control 1",
                      "5 Hi!|3 locked control 1",
                      "6 Hi!|2 locked control 1",
                      "7 H!|1 locked control 1",
                      "8 Hey!|3 locked control 1",
                      "9 Hey!|4 locked control 1",
                      "10 Hey!|4 locked control 0 game:- owner:Enter",
                      "11 gone locked control 0",
                      "12 gone free control 0",
                      "13 gone free control 0 game:Z",
                  }));
  EXPECT_EQ(Completions(), (std::vector<std::string>{"'Hey!' 0"}));
  EXPECT_TRUE(Live(kts::obj_text_entry_input_unlocker).empty());
}

TEST_F(TextEntry, EditingKeepsTheLimitTheFiltersAndTheCaretInRange) {
  struct Case {
    const char* what;
    const char* preset;
    double caret, limit;
    bool english, numbers;
    std::function<void()> edit;
    const char* want;  // message|caret
  };
  using namespace kts;
  const std::vector<Case> cases = {
      {"one short of the limit", "123456789", 9, 10, true, false, [] { scr_textbox_add_text("abc"); },
       "123456789a|10"},
      {"at the limit", "1234567890", 10, 10, true, false, [] { scr_textbox_add_text("x"); }, "1234567890|10"},
      {"the cut comes before the filter", "abcdefg", 7, 10, true, false, [] { scr_textbox_add_text("h\xC3\xA9lo"); },
       "abcdefghl|9"},
      {"a longer preset takes nothing", "abcdefghijkl", 12, 10, true, false, [] { scr_textbox_add_text("x"); },
       "abcdefghijkl|12"},
      {"but still deletes", "abcdefghijkl", 12, 10, true, false, [] { scr_textbox_backspace(); }, "abcdefghijk|11"},
      {"digits only", "", 0, 10, true, true, [] { scr_textbox_add_text("a1b2"); }, "12|2"},
      {"markup characters out", "", 0, 10, false, false, [] { scr_textbox_add_text("a{b}c|d\\e#f"); },
       "abcdef|6"},
      {"unfiltered keeps other scripts", "", 0, 10, false, false, [] { scr_textbox_add_text("\xC3\xA9t\xC3\xA9"); },
       "\xC3\xA9t\xC3\xA9|3"},
      {"typed at the caret", "held", 2, 10, true, false, [] { scr_textbox_add_text("xy"); }, "hexyld|4"},
      {"left from the start", "abc", 0, 10, true, false, [] { scr_textbox_move_cursor(-1); }, "abc|0"},
      {"right from the end", "abc", 3, 10, true, false, [] { scr_textbox_move_cursor(1); }, "abc|3"},
      {"a long move is clamped", "abc", 1, 10, true, false, [] { scr_textbox_move_cursor(-5); }, "abc|0"},
      {"backspace at the start", "abc", 0, 10, true, false, [] { scr_textbox_backspace(); }, "abc|0"},
      {"delete at the end", "abc", 3, 10, true, false, [] { scr_textbox_delete(); }, "abc|3"},
      {"backspace in the middle", "abc", 1, 10, true, false, [] { scr_textbox_backspace(); }, "bc|0"},
      {"delete in the middle", "abc", 1, 10, true, false, [] { scr_textbox_delete(); }, "ac|1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value box = Open(kKeyboardPort);
    message.of(box) = c.preset;
    cursorPos.of(box) = c.caret;
    characterLimit.of(box) = c.limit;
    englishOnly.of(box) = c.english;
    numbersOnly.of(box) = c.numbers;
    alpha.of(box) = 1;
    As(box, [&] { c.edit(); });
    EXPECT_EQ(State(box), c.want);
    As(box, [] { instance_destroy(); });
  }
}

// Typed text is the player's: whatever arrives, in whatever order, the box keeps its
// limit, its filters and its caret.
TEST_F(TextEntry, SeededRandomTypingKeepsTheBoxsRules) {
  const std::vector<std::string> pieces = {"a", "Z", "9", " ", "~", "!", "\"", "/", "\\", "#", "{", "}", "|",
                                           "\t", "\x01", "\x7f", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80"};
  std::mt19937 random(57);
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const double limit = 1 + random() % 16;
    const bool english = round % 3 != 2, numbers = round % 4 == 3;
    Value box = Open(kKeyboardPort);
    kts::characterLimit.of(box) = limit;
    kts::englishOnly.of(box) = english;
    kts::numbersOnly.of(box) = numbers;
    kts::alpha.of(box) = 1;
    for (int op = 0; op < 150; ++op) {
      As(box, [&] {
        switch (random() % 4) {
          case 0: {
            std::string chunk;
            for (unsigned n = random() % 5; n > 0; --n) chunk += pieces[random() % pieces.size()];
            kts::scr_textbox_add_text(chunk.c_str());
            break;
          }
          case 1: kts::scr_textbox_move_cursor(double(int(random() % 7) - 3)); break;
          case 2: kts::scr_textbox_backspace(); break;
          default: kts::scr_textbox_delete(); break;
        }
      });
      const std::string text = Text(box);
      const double length = kts::string_length(kts::message.of(box)).AsReal();
      const double caret = Value(kts::cursorPos.of(box)).AsReal();
      ASSERT_LE(length, limit) << text;
      ASSERT_GE(caret, 0);
      ASSERT_LE(caret, length);
      for (unsigned char ch : text) {
        ASSERT_EQ(std::string("\\{}|#").find(char(ch)), std::string::npos) << text;
        if (english) {
          ASSERT_TRUE(ch >= 32 && ch <= 126 && ch != '"' && ch != '/') << text;
        }
        if (numbers) {
          ASSERT_TRUE(ch >= '0' && ch <= '9') << text;
        }
      }
    }
    As(box, [] { kts::instance_destroy(); });
  }
}

TEST_F(TextEntry, EditsAndCommitsWaitForTheFadeIn) {
  Value box = Open(kKeyboardPort);
  kts::message.of(box) = "ab";
  kts::cursorPos.of(box) = 2;
  Steps(4);  // 80 ms
  EXPECT_LT(Value(kts::alpha.of(box)).AsReal(), 1);
  Value committed;
  As(box, [&] {
    kts::scr_textbox_add_text("c");
    kts::scr_textbox_move_cursor(-1);
    kts::scr_textbox_backspace();
    kts::scr_textbox_delete();
    committed = kts::scr_textbox_select();
  });
  EXPECT_EQ(State(box), "ab|2");
  EXPECT_EQ(Show(committed), Show(Value(false)));
  EXPECT_TRUE(Completions().empty());
}

TEST_F(TextEntry, CommitRules) {
  struct Case {
    const char* what;
    const char* text;
    bool emptyOk;
    int commits;  // scr_textbox_select calls
    const char* results;
    std::vector<std::string> completions;
  };
  const std::vector<Case> cases = {
      {"an empty text is refused", "", false, 1, "0", {}},
      {"unless the box takes one", "", true, 1, "1", {"'' 7"}},
      {"a text runs the completion", "abc", false, 1, "1", {"'abc' 7"}},
      // The menus commit every open box when they are left: a box the player already
      // committed runs its completion only once.
      {"a second commit before the box goes", "abc", false, 2, "11", {"'abc' 7"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Completions().clear();
    Value box = OpenShown();
    kts::message.of(box) = c.text;
    kts::emptyStringOk.of(box) = c.emptyOk;
    kts::vars.of(box)[0] = 7;
    std::string results;
    for (int i = 0; i < c.commits; ++i) As(box, [&] { results += kts::scr_textbox_select() ? "1" : "0"; });
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(Completions(), c.completions);
    Steps();
    EXPECT_EQ(kts::instance_exists(box).AsReal() > 0.5, std::string(c.results) == "0") << "goes the step after";
    As(box, [] { kts::instance_destroy(); });
  }
  Value none = OpenShown();
  kts::completionScript.of(none) = -1;
  kts::message.of(none) = "x";
  Value committed;
  As(none, [&] { committed = kts::scr_textbox_select(); });
  EXPECT_EQ(Show(committed), Show(Value(true))) << "a box with no completion script still commits";
}

TEST_F(TextEntry, TheBoxGrowsWithItsTextThenSqueezesIt) {
  struct Case {
    const char* what;
    int chars;
    bool hidden;
    double maxSize, scale;
    const char* want;  // sizeX strScaleX drawX messageStartX cursorPosX drawWidth
  };
  const std::vector<Case> cases = {
      {"empty", 0, false, 1000, 1, "600 1 960 690 690 600"},
      // 40 characters at 16 units: 700 wide, the left edge where it was.
      {"grown", 40, false, 1000, 1, "700 1 1010 690 1330 700"},
      // 70 characters are 1120 units: squeezed into 940, ending 30 before the right edge.
      {"squeezed", 70, false, 1000, 1, "1000 0.84 1160 690 1630 1000"},
      {"hidden text is sized by its marks", 40, true, 1000, 1, "700 1 1010 690 1330 700"},
      {"half size", 40, false, 1000, 0.5, "700 1 1010 865 1185 350"},
      // A creator that keeps the box narrower than its default: nothing to squeeze.
      {"narrower than the default", 0, false, 500, 1, "500 1 910 690 690 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Value box = Open(kKeyboardPort);
    kts::message.of(box) = std::string(size_t(c.chars), 'w').c_str();
    kts::cursorPos.of(box) = c.chars;
    kts::hiddenTyping.of(box) = c.hidden;
    kts::maxSizeX.of(box) = c.maxSize;
    kts::scale.of(box) = c.scale;
    Steps();
    using kts::round;
    const std::string got = Show(kts::sizeX.of(box)) + " " + Show(round(kts::strScaleX.of(box) * 100) / 100) + " " +
                            Show(kts::drawX.of(box)) + " " + Show(kts::messageStartX.of(box)) + " " +
                            Show(round(kts::cursorPosX.of(box))) + " " + Show(kts::drawWidth.of(box));
    EXPECT_EQ(got, c.want);
    if (c.hidden) {
      EXPECT_EQ(Show(kts::drawMessage.of(box)), std::string(size_t(c.chars), '*'));
    }
    As(box, [] { kts::instance_destroy(); });
  }
}

TEST_F(TextEntry, WhatIsDrawnFollowsTheTextTheHidingAndTheCaret) {
  Value box = Open(kKeyboardPort);
  kts::message.of(box) = "preset";
  kts::cursorPos.of(box) = 6;
  Steps();
  EXPECT_EQ(Show(kts::drawMessage.of(box)), "preset") << "a preset text shows from the first step";
  kts::hiddenTyping.of(box) = true;
  Steps();
  EXPECT_EQ(Show(kts::drawMessage.of(box)), "preset") << "hiding waits for a refresh or a change";
  As(box, [] { kts::scr_textbox_refresh_drawmessage(); });
  EXPECT_EQ(Show(kts::drawMessage.of(box)), "******");
  kts::hiddenTyping.of(box) = false;
  Steps(4);  // shown

  // The caret after typing and after moving, by the milliseconds since.
  RecordDrawing();
  CInstance* inst = One(kts::obj_text_entry_box);
  ASSERT_NE(inst, nullptr);
  auto caretShown = [&] {
    Drawn().clear();
    Draw(inst, 75);
    for (const std::string& line : Drawn()) {
      if (line.rfind("rect ", 0) == 0) return true;
    }
    return false;
  };
  std::string afterTyping, afterMoving;
  As(box, [] { kts::scr_textbox_add_text("x"); });
  for (int ms : {0, 480, 10, 499, 1}) {  // 0, 480, 490, 989, 990
    clock.Advance(ms * 1000);
    afterTyping += caretShown() ? "1" : "0";
  }
  As(box, [] { kts::scr_textbox_move_cursor(-1); });
  for (int ms : {0, 499, 1, 500}) {  // 0, 499, 500, 1000
    clock.Advance(ms * 1000);
    afterMoving += caretShown() ? "1" : "0";
  }
  EXPECT_EQ(afterTyping, "00110");
  EXPECT_EQ(afterMoving, "1101");

  // At the limit: the box, its frame, the text and the label over the box.
  Steps();
  kts::message.of(box) = "abcdefghij";
  Steps();
  Drawn().clear();
  Draw(inst, 75);
  std::vector<std::string> sprites, label;
  for (const std::string& line : Drawn()) {
    if (line.rfind("sprite ", 0) == 0) sprites.push_back(line);
    if (line.find("'FULL'") != std::string::npos) label.push_back(line);
  }
  EXPECT_EQ(sprites, (std::vector<std::string>{"sprite 129 0 960 300 12 2 0 0 0.90",
                                               "sprite 160 0 960 300 12 2 0 16777215 1"}));
  ASSERT_EQ(label.size(), 11u) << "ten border copies and the label";
  EXPECT_EQ(label.back(), "text 960 230 'FULL' 1.60 1.60 0 11513855 11513855 11513855 11513855 1");
  kts::numbersOnly.of(box) = true;
  Drawn().clear();
  Draw(inst, 75);
  for (const std::string& line : Drawn()) EXPECT_EQ(line.find("'FULL'"), std::string::npos) << "not for digits";
}

TEST_F(TextEntry, EscapeCommitsAnEmptyTextWhereTheBoxTakesOne) {
  struct Case {
    const char* what;
    bool emptyOk;
    const char* text;
    std::vector<std::string> completions;
    const char* left;  // the text the box holds afterwards, or "gone"
  };
  const std::vector<Case> cases = {
      {"empty allowed", true, "abc", {"'' 0"}, "gone"},
      {"not allowed, a text: committed as it is", false, "abc", {"'abc' 0"}, "gone"},
      {"not allowed, no text: nothing", false, "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Completions().clear();
    Value box = OpenShown();
    kts::message.of(box) = c.text;
    kts::emptyStringOk.of(box) = c.emptyOk;
    InputScript s;
    s.Frame().KeyDown(27).Frame().KeyUp(27).Frame();
    Run(s);
    EXPECT_EQ(Completions(), c.completions);
    EXPECT_EQ(kts::instance_exists(box).AsReal() > 0.5 ? Text(box) : "gone", c.left);
    if (kts::instance_exists(box).AsReal() > 0.5) As(box, [] { kts::instance_destroy(); });
    Steps(2);
  }
}

TEST_F(TextEntry, KeyboardControlKeys) {
  Value box = OpenShown();
  kts::message.of(box) = "abcd";
  kts::cursorPos.of(box) = 2;
  InputScript s;
  s.Frame().KeyDown(37).KeyDown(39)  // both in one step: left only
      .Frame().KeyUp(37).KeyUp(39).Text("xy");  // one chunk, in the order typed
  Run(s);
  EXPECT_EQ(State(box), "axybcd|3");
}

TEST_F(TextEntry, HeldBackspaceAndDeleteRepeatAfterAWait) {
  Value box = OpenShown();
  kts::characterLimit.of(box) = 200;
  kts::message.of(box) = std::string(100, 'a').c_str();
  kts::cursorPos.of(box) = 50;
  CInstance* control = One(kts::obj_text_entry_keyboard_control);
  ASSERT_NE(control, nullptr);
  // The control's clock started at the box's first step: it reads 80 now.
  InputScript s;
  s.Frame().KeyDown(8);
  for (int i = 0; i < 29; ++i) s.Frame();   // held for 600 ms
  s.Frame().KeyUp(8).Frame().KeyDown(8);     // let go for a step, then again
  for (int i = 0; i < 21; ++i) s.Frame();   // 440 ms more
  s.Frame().KeyDown(46);                     // both held: both repeat
  for (int i = 0; i < 4; ++i) s.Frame();
  std::string deleted;
  int length = 100;
  Run(s, [&](int) {
    const int now = int(kts::string_length(kts::message.of(box)).AsReal());
    deleted += std::to_string(length - now);
    length = now;
  });
  // One at the press; none while the 400 ms wait runs; then one in each step in which the
  // control's clock passes a multiple of 35 ms: the first step past the wait reads 500,
  // the one before 480, and 490 lies between.
  EXPECT_EQ(deleted.substr(0, 30), "100000000000000000001011010101");
  EXPECT_EQ(deleted.substr(30, 2), "01") << "let go, then pressed: one at once";
  EXPECT_EQ(deleted.substr(32, 21), "000000000000000000010") << "and the wait starts again";
  EXPECT_EQ(deleted.substr(53), "20202") << "Backspace and Delete in the same steps";
}

TEST_F(TextEntry, AClickOnTheButtonCommitsForTheOwnerOnly) {
  Value box = OpenShown();
  CInstance* control = One(kts::obj_text_entry_keyboard_control);
  ASSERT_NE(control, nullptr);
  const Value id = Id(control);
  auto click = [&](int port) {
    kts::mouse_input.of(id) = port;
    Perform_Event(control, control, EVENT_OTHER, 11);
  };
  click(kKeyboardPort);  // nothing to commit yet: not taken
  kts::message.of(box) = "ok";
  Steps();
  EXPECT_TRUE(Completions().empty());
  click(kPadPort);  // another player's cursor
  Steps();
  EXPECT_TRUE(Completions().empty());
  click(kKeyboardPort);
  Steps();
  EXPECT_EQ(Completions(), (std::vector<std::string>{"'ok' 0"}));
}

TEST_F(TextEntry, TheConfirmButtonPulsesDimsAndLightsUnderTheCursor) {
  Value box = OpenShown(960, 300);
  CInstance* control = One(kts::obj_text_entry_keyboard_control);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(Show(control->x), "1290") << "30 right of the box";
  EXPECT_EQ(Show(control->y), "300");
  RecordDrawing();
  Draw(control, 64);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"sprite 108 12 1290 300 0.60 0.60 0 0 1",
                                               "sprite 108 12 1290 300 0.60 0.60 0 16777215 0.50"}))
      << "dimmed while there is nothing to commit";
  kts::message.of(box) = "a";
  Steps();
  kts::mouse_focus_i.of(Id(control))[kKeyboardPort] = true;
  Drawn().clear();
  Draw(control, 64);
  ASSERT_EQ(Drawn().size(), 5u);
  EXPECT_EQ(Drawn()[2], "fog " + Show(Value(true)) + " 16777215 0 0");
  EXPECT_EQ(Drawn()[4], "fog " + Show(Value(false)) + " 16777215 0 0");
  const double pulse = std::stod(Drawn()[1].substr(Drawn()[1].rfind(' ')));
  EXPECT_GE(pulse, 0.8);
  EXPECT_LE(pulse, 1.0);
}

TEST_F(TextEntry, TheHandOffChoosesTheControlByThePortsKind) {
  struct Case {
    const char* what;
    int port;
    double type, y;
    const char* want;  // object x y scale depth
  };
  const std::vector<Case> cases = {
      {"controller, high box: keyboard below", kPadPort, 1, 400, "osk 960 600 0.75 -15002"},
      {"controller, low box: keyboard above", kPadPort, 1, 401, "osk 960 101 0.75 -15002"},
      {"keyboard", kKeyboardPort, 0, 300, "kbd 0 0"},
      {"remote", 9, 2, 300, "kbd 0 0"},
      // A creator that never set the port: no port to read, the keyboard control.
      {"no port", -1, 0, 300, "kbd 0 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.port >= 0) g::playerInputType[c.port] = c.type;
    Value box = Open(c.port, 960, c.y);
    clock.NextFrame();
    IO_Update();
    Run_Step();
    std::string got;
    if (CInstance* osk = One(kts::obj_text_entry_controller_control)) {
      const Value k = Id(osk);
      got = "osk " + Show(osk->x) + " " + Show(osk->y) + " " + Show(kts::scale.of(k)) + " " + Show(osk->depth);
    }
    if (CInstance* kbd = One(kts::obj_text_entry_keyboard_control)) {
      got = "kbd " + Show(kts::inputId.of(Id(kbd)) == c.port ? 0 : 1) + " " +
            Show(kts::textBox.of(Id(kbd)) == box ? 0 : 1);
    }
    EXPECT_EQ(got, c.want);
    // Taken away by its creator: the control follows and the lock goes a step later.
    As(box, [] { kts::instance_destroy(); });
    Steps();
    EXPECT_TRUE(Live(kts::obj_text_entry_controller_control).empty());
    EXPECT_TRUE(Live(kts::obj_text_entry_keyboard_control).empty());
    EXPECT_TRUE(Live(kts::obj_text_entry_input_unlocker).empty());
    if (c.port >= 0) {
      EXPECT_EQ(Lock(c.port), "free");
    }
    EXPECT_EQ(Unhandled(), std::vector<std::string>{});
  }
}

}  // namespace
