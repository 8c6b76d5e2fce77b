// Built-ins the layer calls through the runner's typed entry points rather than
// through the function table.
#include <cstring>

#include "Files/Function/Function_Game.h"
#include "game/kts/Internal.h"

namespace kts {

namespace {
Value Destroy(int argc, const Value* a0, const Value* a1) {
  RValue args[2];
  if (a0) std::memcpy(&args[0], &a0->v, sizeof(RValue));
  if (a1) std::memcpy(&args[1], &a1->v, sizeof(RValue));
  KTS_instance_destroy(g_Call.self, g_pCurrentOther, argc, args);
  return Value();
}
}  // namespace

Value instance_destroy() { return Destroy(0, nullptr, nullptr); }
Value instance_destroy(const Value& a0) { return Destroy(1, &a0, nullptr); }
Value instance_destroy(const Value& a0, const Value& a1) { return Destroy(2, &a0, &a1); }

}  // namespace kts
