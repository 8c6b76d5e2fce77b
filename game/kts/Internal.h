#pragma once
// What the layer's own files share: the collected units, scripts and handles, the
// built-in slots and the stand-ins. Not for game code.
#include <cstdint>

#include "Files/Code/CallFrame.h"
#include "game/kts/kts.h"

namespace kts::internal {

// The heads of the lists the static constructors fill.
UnitDef*& UnitList();
ScriptDef*& ScriptList();
VarHandle*& HandleList();

// One built-in the game calls: its name, its place in the link record and what the
// load made of it.
struct BuiltinSlot {
  const char* name;
  bool fast;           // called through its typed entry point, never through the table
  int32_t link;        // position in the link record's function list
  int32_t index;       // call index resolved by the load; -1 none
  TRoutine standIn;    // the layer's stand-in, when the runner lacks the built-in
};
enum BuiltinId : int {
#define KTS_BUILTIN_NAMED(cname, text, req, opt) BI_##cname,
#define KTS_BUILTIN(name, req, opt) KTS_BUILTIN_NAMED(name, #name, req, opt)
#define KTS_BUILTIN_FAST(name, req, opt) KTS_BUILTIN_NAMED(name, #name, req, opt)
#define KTS_BUILTIN_VAR_NAMED(cname, text)
#define KTS_BUILTIN_VAR(name)
#include "game/kts/builtins.def"
#undef KTS_BUILTIN
#undef KTS_BUILTIN_FAST
#undef KTS_BUILTIN_NAMED
#undef KTS_BUILTIN_VAR
#undef KTS_BUILTIN_VAR_NAMED
  BI_COUNT
};
extern BuiltinSlot g_Builtins[BI_COUNT];

// The stand-in for a built-in the runner does not have yet; null when there is none.
TRoutine StandIn_Find(const char* name);

// Calls a built-in slot with the arguments given.
Value CallBuiltin(int slot, int argc, const RValue* const* args);
// Calls a function value (method, built-in or script number) with self and other.
Value CallFunctionValue(const RValue* callee, int argc, const RValue* const* args);

}  // namespace kts::internal
