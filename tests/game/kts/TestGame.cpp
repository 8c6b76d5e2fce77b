// The test game's units and variables, written as game code is.
#include "TestGame.h"

namespace kwtest {
std::vector<std::string>& GameTrace() {
  static std::vector<std::string> trace;
  return trace;
}
}  // namespace kwtest

namespace kts {

InstVar hp("hp");
InstVar arr("arr");
InstVar data("data");
InstVar shared("shared");
InstVar nothing("nothing");
InstVar idVar("id");
namespace global {
GlobalVar g_points("g_points");
GlobalVar shared("shared");
GlobalVar table("table");
GlobalVar test_self_hp("test_self_hp");
}  // namespace global

namespace {
void Note(const std::string& s) { kwtest::GameTrace().push_back(s); }
}  // namespace

KTS_EVENT(obj_base, Create, 0) { Note("base create"); }
KTS_EVENT(obj_mid, Create, 0) {
  Note("mid create");
  event_inherited();
}
KTS_EVENT(obj_leaf, Create, 0) {
  Note("leaf create");
  event_inherited();
}
KTS_EVENT(obj_base, Other, 12) { Note("base user 2"); }
KTS_ROOM_CC(rm_test, 0) { Note("room code"); }

// Its arguments as text: missing ones read undefined. (Parameters by value: a script
// that assigns to them.)
Value test_args(Value a, Value b, Value c) {
  KTS_FRAME(test_args);
  c = string(c);
  return string(a) + "," + string(b) + "," + c;
}
KTS_SCRIPT(test_args);

// How many arguments it was given, and that one past them reads undefined.
Value test_count(const Args& args) {
  KTS_FRAME(test_count);
  if (!args[args.count()].IsUndefined()) return -1;
  return args.count();
}
KTS_SCRIPT_ARGS(test_count);

// The usual form, parameters by reference.
Value test_sum(const Value& a, const Value& b) {
  KTS_FRAME(test_sum);
  return a + b;
}
KTS_SCRIPT(test_sum);

// Self's hp, whoever self is.
Value test_self_hp() {
  KTS_FRAME(test_self_hp);
  return hp;
}
KTS_SCRIPT(test_self_hp);

// Calls a built-in the runner lacks.
Value test_fail() {
  KTS_FRAME(test_fail);
  show_debug_message("never shown");
  return undefined;
}
KTS_SCRIPT(test_fail);

}  // namespace kts
