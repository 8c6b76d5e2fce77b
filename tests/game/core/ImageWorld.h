#pragma once
// The world of the run-time image tests: the sprite manager, the loading screen, its
// prefetcher, the text-sprite loader and the quest controller at their indices of the
// game (the other objects as places), the fake image files and sprites, a frame clock
// for current_time, the room index the test chooses, room changes recorded instead of
// made, and instance_create making real instances.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room.h"
#include "fixtures/FrameClock.h"
#include "game/core/FakeImages.h"
#include "game/settings/settings.h"

namespace kwtest {

class ImageWorld : public TablesWorld {
 public:
  static std::vector<int>& RoomsRequested() {
    static std::vector<int> rooms;
    return rooms;
  }

 protected:
  std::vector<ObjectSpec> Objects() const override {
    static const std::vector<std::string> names = [] {
      const std::map<int, std::string> fixed = {
          {kts::obj_loadsprite_manager, "obj_loadsprite_manager"},
          {kts::obj_loading_screen, "obj_loading_screen"},
          {kts::obj_asset_loader, "obj_asset_loader"},
          {kts::obj_stringsprite_loader, "obj_stringsprite_loader"},
          {kts::obj_questController, "obj_questController"},
      };
      std::vector<std::string> n;
      for (int i = 0; i <= fixed.rbegin()->first; ++i) {
        auto f = fixed.find(i);
        n.push_back(f != fixed.end() ? f->second : "obj_place_" + std::to_string(i));
      }
      // The tables' world runs as a reader of its own.
      n.push_back("obj_tableReader");
      n.push_back("obj_hotbarStatus");
      return n;
    }();
    std::vector<ObjectSpec> objects;
    for (const std::string& n : names) objects.push_back({n.c_str()});
    return objects;
  }

  void SetUp() override {
    TablesWorld::SetUp();
    FakeImages_Install();
    clock_.Install();
    clock_.Advance(10000000);
    RoomsRequested().clear();
    Function_Replace("room_goto", [](RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
      RoomsRequested().push_back(RValue_ToInt32(&args[0]));
    });
    StandIn("instance_create", [this](const kts::Args& a) {
      CInstance* made = Instance_CreateDepth(a[2].AsInt(), (float)a[0].AsReal(), (float)a[1].AsReal(), 0, nullptr,
                                             nullptr);
      return kts::Value(made ? made->id : -4);
    });
    SetRoom(2);
    // Game time starts as a reset leaves it; a step of the clock is a sixtieth of a second.
    kts::scr_reset_game_time();
    kts::global::percentStepCt = 1;
    kts::global::debugLog = false;
  }
  void TearDown() override {
    clock_.Uninstall();
    TablesWorld::TearDown();
  }

  void SetRoom(int index) { g_Room.currentIndex = index; }
  // Milliseconds pass on current_time.
  void Wait(double ms) { clock_.Advance(int64_t(ms * 1000)); }
  double Now() const { return double(clock_.Now() / 1000); }

  static void Event(CInstance* inst, int type, int sub) { Perform_Event(inst, inst, type, sub); }
  static void Step(CInstance* inst) { Event(inst, EVENT_STEP, 0); }
  static void RoomStart(CInstance* inst) { Event(inst, EVENT_OTHER, 4); }

  // A variable of an instance, as text.
  static std::string Var(CInstance* inst, const kts::InstVar& var) {
    kts::Value target(inst->id);
    return Show(var.of(target));
  }

  FrameClock clock_{16667, 0};
};

}  // namespace kwtest
