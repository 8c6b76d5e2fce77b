#pragma once
// The world of the text entry tests: the settings world with the text entry objects at
// their game indices, the key-configuration holder and the input controller made, a frame
// clock of 20 ms steps, the runner's keyboard fed through the window's event queue, a pad
// of the test's own behind the gamepad built-ins, English with a string table, text 10
// units wide a character, and a recorder behind the drawing built-ins. A step is the
// runner's whole step, after the frame's input update.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/IO/IO.h"
#include "Files/Object/Event.h"
#include "Files/Run/Step.h"
#include "Window.h"
#include "fixtures/FrameClock.h"
#include "fixtures/InputScript.h"
#include "game/input/input.h"
#include "game/presentation/presentation.h"
#include "game/settings/SettingsWorld.h"
#include "game/text/text.h"

namespace kwtest {

// What the completion script saw, one line a commit: "'message' vars0".
std::vector<std::string>& Completions();

struct FakePad {
  std::set<int> pressed, held, released;
  static FakePad& Get() {
    static FakePad p;
    return p;
  }
};

// The drawing calls, "name arg arg ...", texts in quotes.
std::vector<std::string>& Drawn();

class TextEntryWorld : public SettingsWorld {
 protected:
  FrameClock clock{20000, 5000000};
  CInstance* controller = nullptr;
  static constexpr int kKeyboardPort = 0;
  static constexpr int kPadPort = 1;
  // The pad's buttons.
  static constexpr int kA = 32769, kB = 32770, kLT = 32775, kRT = 32776, kStart = 32778;
  static constexpr int kUp = 32781, kDown = 32782, kLeft = 32783, kRight = 32784;

  std::vector<ObjectSpec> WorldObjects() const override;
  void SetUp() override;
  void TearDown() override;

  // A box opened as its creators open one: made, its port and completion set, the port locked.
  kts::Value Open(int port, double x = 960, double y = 300);
  // n steps with no input.
  void Steps(int n = 1);
  // One step with these pad buttons pressed in it.
  void Tap(std::initializer_list<int> buttons);
  // The frames of a script of key and character events, a step each; after calls back.
  void Run(InputScript& script, const std::function<void(int frame)>& after = nullptr);

  // The live instances of an object.
  static std::vector<CInstance*> Live(int object);
  static kts::Value Id(CInstance* inst) { return kts::Value(double(inst->id)); }
  // The one live instance of an object (null when there is none or more).
  static CInstance* One(int object) {
    std::vector<CInstance*> all = Live(object);
    return all.size() == 1 ? all[0] : nullptr;
  }
  // Runs the body with the instance as self.
  template <typename F>
  static void As(const kts::Value& inst, F&& body) {
    kts::with(inst, std::forward<F>(body));
  }
  static std::string Text(const kts::Value& box) { return Show(kts::message.of(box)); }
  // Replaces the drawing built-ins with the recorder.
  static void RecordDrawing();
  // Draw GUI End (75) or Draw GUI (64) of one instance.
  static void Draw(CInstance* inst, int sub) { Perform_Event(inst, inst, EVENT_DRAW, sub); }
  static double Now() { return kts::Value(kts::current_time).AsReal(); }

 private:
  static std::vector<std::string> names_;
};

}  // namespace kwtest
