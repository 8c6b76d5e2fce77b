#pragma once
// The built game booted to its press-start screen in the adventure room, with the menu
// controller's title-menu scripts recorded as they are called, and times counted from
// the screen's creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "GameBoot.h"
#include "fixtures/InputScript.h"
#include "game/input/input.h"
#include "game/kts/Link.h"
#include "game/presentation/presentation.h"

namespace kwtest {

class PressStartBoot : public GameBoot {
 public:
  // The menu scripts called so far, each as "<name> <id of self>".
  static std::vector<std::string>& MenuCalls() {
    static std::vector<std::string> calls;
    return calls;
  }

 protected:
  void SetUp() override {
    GameBoot::SetUp();
    MenuCalls().clear();
    kts::Stub_Install("scr_runmenu_main_setup", [](const kts::Args&) { return Note("scr_runmenu_main_setup"); });
    kts::Stub_Install("scr_runmenu_add_menu_fadein",
                      [](const kts::Args&) { return Note("scr_runmenu_add_menu_fadein"); });
    kts::Stub_Install("scr_runmenu_main_startrun_multi",
                      [](const kts::Args&) { return Note("scr_runmenu_main_startrun_multi"); });
    kts::Stub_Install("scr_difficulty_change", [](const kts::Args& a) {
      return Note("scr_difficulty_change " + std::string(kts::string(a[0]).Text()));
    });
  }
  void TearDown() override {
    kts::Stub_ClearAll();
    GameBoot::TearDown();
  }

  // Boots to the adventure room and finds the press-start screen made there.
  void ToPressStart() {
    ASSERT_GT(RunUntil([] { return Room() == kts::AdventureRoom; }, 100), 0);
    screen = Find(kts::obj_pressStart);
    ASSERT_FALSE(kts::is_undefined(screen)) << "no press-start screen in the adventure room";
    loaded = kts::Value(kts::timeLoaded.of(screen)).AsReal();
  }
  // The first instance of an object, or undefined.
  static kts::Value Find(int object) {
    kts::UnitFrame frame("kts_Test", 0, nullptr, nullptr);
    kts::Value found;
    bool first = true;
    kts::with(object, [&] {
      if (first) found = kts::id;
      first = false;
    });
    return found;
  }
  bool Alive() const { return kts::instance_exists(screen).AsReal() > 0.5; }
  // Milliseconds since the screen was made.
  double Since() const { return kts::Value(kts::current_time).AsReal() - loaded; }
  // Runs frames until `ms` have passed since the screen was made.
  void RunTo(double ms) { ASSERT_GT(RunUntil([&] { return Since() >= ms; }, 2000), 0) << ms; }
  void Key(bool down, int key = 65) {
    InputScript s;
    if (down) {
      s.Frame().KeyDown(key);
    } else {
      s.Frame().KeyUp(key);
    }
    s.Feed(0);
  }
  // A built-in of the runner by name (what no game code here calls); -1e9 for undefined.
  static double Call(const char* name, std::vector<double> args) {
    int index = -1;
    EXPECT_TRUE(Function_ResolveName(name, &index)) << name;
    std::vector<RValue> values(args.size());
    std::vector<RValue*> pointers;
    for (size_t i = 0; i < args.size(); ++i) {
      RValue_InitReal(&values[i], args[i]);
      pointers.push_back(&values[i]);
    }
    RValue result;
    RValue_InitUndefined(&result);
    if (index >= 0) Builtin_CallByIndex(nullptr, nullptr, &result, (int)args.size(), index, pointers.data());
    const double v = RValue_Kind(result) == VALUE_UNDEFINED ? -1e9 : RValue_AsReal(&result);
    RValue_Clear(&result);
    return v;
  }
  // A click reported by the cursor system.
  void Click() {
    kts::UnitFrame frame("kts_Test", 0, nullptr, nullptr);
    kts::with(screen, [] { kts::event_user(1); });
  }

  kts::Value screen;
  double loaded = 0;

 private:
  static kts::Value Note(const std::string& what) {
    MenuCalls().push_back(what + " " + std::string(kts::string(kts::id).Text()));
    return kts::undefined;
  }
};

}  // namespace kwtest
