// The on-screen keyboard of a player on a controller: the highlight's moves over the grid,
// typing with confirm and with the shortcut buttons, the hand-over to the keyboard control
// and what it draws. The pad's presses go through the real sampling, past the input lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TextEntryWorld.h"

namespace {
namespace g = kts::global;
using kts::Value;
using kwtest::Completions;
using kwtest::Drawn;
using kwtest::Show;

class OnScreenKeyboard : public kwtest::TextEntryWorld {
 protected:
  Value box;
  CInstance* osk = nullptr;

  // A box on the pad's port, its keyboard made and the box shown.
  void OpenOnPad(double y = 300) {
    box = Open(kPadPort, 960, y);
    Steps(5);
    osk = One(kts::obj_text_entry_controller_control);
    ASSERT_NE(osk, nullptr);
  }
  Value Osk() const { return Id(osk); }
  // "text|caret|shift caps", shift and caps as 1 or 0.
  std::string State() const {
    return Text(box) + "|" + Show(kts::cursorPos.of(box)) + "|" + (kts::isShift.of(Osk()) ? "1" : "0") +
           (kts::isCaps.of(Osk()) ? "1" : "0");
  }
};

TEST_F(OnScreenKeyboard, TheHighlightWrapsAndStepsOverTheCoveredKeys) {
  OpenOnPad();
  EXPECT_EQ(Show(kts::hoverPos.of(Osk())), "49") << "a new keyboard highlights ENTER";
  struct Case {
    const char* what;
    int from, button, want;
  };
  const std::vector<Case> cases = {
      {"left from the first key", 0, kLeft, 49},
      {"right from the end of a row", 9, kRight, 10},
      {"right from ENTER", 49, kRight, 0},
      {"down from the bottom row", 40, kDown, 0},
      {"up from the top row", 0, kUp, 40},
      {"up from 3 lands under SPACE", 2, kUp, 45},
      {"down from the underscore lands under ENTER", 38, kDown, 49},
      {"left from SPACE", 45, kLeft, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kts::hoverPos.of(Osk()) = c.from;
    Tap({c.button});
    EXPECT_EQ(Show(kts::hoverPos.of(Osk())), std::to_string(c.want));
  }
  // The port is locked: the keyboard read the press past the lock, no one else saw it.
  kts::hoverPos.of(Osk()) = 0;
  Tap({kRight});
  EXPECT_EQ(Show(kts::hoverPos.of(Osk())), "1");
  EXPECT_FALSE(kts::scr_input_check_i(4, 0, kPadPort));
  EXPECT_TRUE(kts::scr_input_check_iil(4, 0, kPadPort));
}

TEST_F(OnScreenKeyboard, TypingWithConfirmAndTheShortcuts) {
  OpenOnPad();
  struct Case {
    const char* what;
    int hover;  // -1 leaves the highlight where it is
    std::vector<int> taps;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"openItems: shift", -1, {kRT}, "|0|10"},
      {"one capital", 10, {kA}, "Q|1|00"},
      {"then small again", 11, {kA}, "Qw|2|00"},
      {"shift twice: caps lock", -1, {kRT, kRT}, "Qw|2|01"},
      {"capitals", 12, {kA}, "QwE|3|01"},
      {"digits stay", 0, {kA}, "QwE1|4|01"},
      {"shift a third time: off", -1, {kRT}, "QwE1|4|00"},
      {"small", 13, {kA}, "QwE1r|5|00"},
      {"npcTalk: a space", -1, {kLT}, "QwE1r |6|00"},
      {"cancel: delete", -1, {kB}, "QwE1r|5|00"},
      {"caret left", 46, {kA}, "QwE1r|4|00"},
      {"delete before the caret", -1, {kB}, "QwEr|3|00"},
      {"caret right", 47, {kA}, "QwEr|4|00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.hover >= 0) kts::hoverPos.of(Osk()) = c.hover;
    for (int b : c.taps) {
      Tap({b});
      Steps(4);  // past the 80 ms after a confirm
    }
    EXPECT_EQ(State(), c.want);
  }

  // Presses in the 80 ms after a confirm are dropped, shortcuts too.
  kts::hoverPos.of(Osk()) = 14;
  Tap({kA});
  Steps(2);
  Tap({kA});   // 60 ms after
  Tap({kLT});  // 80 ms after
  EXPECT_EQ(State(), "QwErt|5|00");

  Steps(4);
  Tap({kStart});  // pause: ENTER
  EXPECT_EQ(Completions(), (std::vector<std::string>{"'QwErt' 0"}));
  EXPECT_TRUE(Live(kts::obj_text_entry_controller_control).empty());
}

TEST_F(OnScreenKeyboard, EnterOnAnEmptyBoxKeepsTheKeyboardAndOneCommitEndsTheStep) {
  OpenOnPad();
  Tap({kStart});
  EXPECT_TRUE(Completions().empty());
  EXPECT_NE(One(kts::obj_text_entry_controller_control), nullptr) << "the box refused: the keyboard stays";
  Steps(4);
  kts::hoverPos.of(Osk()) = 20;
  Tap({kA});
  Steps(4);
  // Confirm on ENTER and the pause button in one step: one commit, and nothing typed after.
  kts::hoverPos.of(Osk()) = 49;
  Tap({kA, kStart, kLT});
  EXPECT_EQ(Completions(), (std::vector<std::string>{"'a' 0"}));
  EXPECT_EQ(Text(box), "a");
}

TEST_F(OnScreenKeyboard, TheKeyboardsOwnPlayerTypingHandsOverToTheKeyboardControl) {
  // Single-player: one port, a controller on it, the keyboard's port too.
  g::multiplayerMode = false;
  g::playerInputs = 1;
  g::playerInputType[0] = 1;
  g::playerInputControllerSlot[0] = 0;
  g::playerInputForController[0] = 0;
  box = Open(0);
  Steps(5);
  ASSERT_NE(One(kts::obj_text_entry_controller_control), nullptr);
  InputScript s;
  s.Frame().KeyDown(65).Char('a')  // this typing makes the hand-over and is dropped
      .Frame().KeyUp(65)
      .Frame().KeyDown(66).Char('b');
  Run(s);
  EXPECT_TRUE(Live(kts::obj_text_entry_controller_control).empty());
  CInstance* control = One(kts::obj_text_entry_keyboard_control);
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(Show(kts::inputId.of(Id(control))), "0");
  EXPECT_EQ(Text(box), "b");
}

TEST_F(OnScreenKeyboard, AnotherPlayersTypingDoesNotHandOver) {
  OpenOnPad();
  InputScript s;
  s.Frame().KeyDown(65).Char('a').Frame().KeyUp(65);
  Run(s);
  EXPECT_NE(One(kts::obj_text_entry_controller_control), nullptr);
  EXPECT_TRUE(Live(kts::obj_text_entry_keyboard_control).empty());
  EXPECT_EQ(Text(box), "");
}

TEST_F(OnScreenKeyboard, TheKeyboardAtThreeQuarters) {
  OpenOnPad(300);  // the keyboard 200 below: at 960, 500
  RecordDrawing();
  // The calls of one kind, the glyphs' own lettering (on the row under the keys) left out.
  auto lines = [](const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& l : Drawn()) {
      if (l.rfind(prefix, 0) == 0 && (prefix != "text " || l.find(" 642.50 ") == std::string::npos)) {
        out.push_back(l);
      }
    }
    return out;
  };
  const std::string no = Show(Value(false));
  Draw(osk, 75);
  // A panel of 600 by 225 with a margin of 25 round it, cells of 60 by 45.
  const std::vector<std::string> sprites = lines("sprite ");
  ASSERT_GE(sprites.size(), 2u);
  EXPECT_EQ(sprites[0], "sprite 129 0 960 500 13 5.50 0 0 0.90");
  EXPECT_EQ(sprites[1], "sprite 160 0 960 500 13 5.50 0 16777215 1");
  // ENTER highlighted: two cells wide, 26.25 left of column 9's centre.
  EXPECT_EQ(lines("rect "), (std::vector<std::string>{
                                "rect 1143.75 567.50 1263.75 612.50 16777215 16777215 16777215 16777215 " + no,
                                "rect 1145.75 569.50 1261.75 610.50 0 0 0 0 " + no}));
  const std::vector<std::string> texts = lines("text ");
  ASSERT_EQ(texts.size(), 50u);
  EXPECT_EQ(texts[10], "text 690 455 'q' 0.60 0.60 0 16777215 16777215 16777215 16777215 1");
  EXPECT_EQ(texts[40], "text 690 590 'SHFT' 0.27 0.60 0 16777215 16777215 16777215 16777215 1");
  EXPECT_EQ(texts[45], "text 911.25 590 'SPACE' 0.60 0.60 0 16777215 16777215 16777215 16777215 1");
  EXPECT_EQ(texts[49], "text 1203.75 590 'ENTER' 0.36 0.60 0 16777215 16777215 16777215 16777215 1");
  // The button of each shortcut under its key: SHFT, DEL, SPACE and ENTER.
  std::vector<std::string> glyphs;
  for (const std::string& l : sprites) {
    if (l.find(" 642.50 0.75 0.75 ") != std::string::npos) glyphs.push_back(l.substr(0, l.find(" 642.50")));
  }
  ASSERT_EQ(glyphs.size(), 4u);
  EXPECT_NE(glyphs[0].find(" 690"), std::string::npos);
  EXPECT_NE(glyphs[3].find(" 1203.75"), std::string::npos);

  // Caps lock: capitals in pink.
  kts::isCaps.of(Osk()) = true;
  Drawn().clear();
  Draw(osk, 75);
  EXPECT_EQ(lines("text ")[10], "text 690 455 'Q' 0.60 0.60 0 11513855 11513855 11513855 11513855 1");
}

}  // namespace
