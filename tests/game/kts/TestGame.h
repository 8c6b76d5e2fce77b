#pragma once
// The small game the layer's tests run: objects with a three-level parent chain, an
// enemy, scripts of every shape and the variables they use, written in the layer as
// game code is. The objects are loaded from a data file made of the link names.
#include <string>
#include <vector>

#include "fixtures/game/GameWorld.h"
#include "game/common/common.h"

namespace kts {
extern InstVar hp;
extern InstVar arr;
extern InstVar data;
extern InstVar shared;
extern InstVar nothing;
extern InstVar idVar;
namespace global {
extern GlobalVar g_points;
extern GlobalVar shared;
extern GlobalVar table;
extern GlobalVar test_self_hp;  // where its binder puts the script
}  // namespace global

Value test_args(Value a, Value b, Value c);
Value test_count(const Args& args);
Value test_self_hp();
Value test_sum(const Value& a, const Value& b);
Value test_fail();
}  // namespace kts

namespace kwtest {

// What the test game's events and scripts did, in order.
std::vector<std::string>& GameTrace();

class TestGame : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    GameTrace().clear();
    // The test game's test_fail calls it to raise the error of a built-in the runner lacks.
    hiddenBuiltins = {"show_debug_message"};
    Load({{"obj_base"}, {"obj_mid", "obj_base"}, {"obj_leaf", "obj_mid"}, {"obj_enemy"}, {"obj_empty"}});
  }
};

}  // namespace kwtest
