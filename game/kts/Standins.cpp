// Stand-ins for built-ins the game calls that the runner does not register yet. Each
// behaves as the built-in is described, over the runner's own operations; the load
// uses one only while the runner lacks the built-in of that name, and lists it. Delete
// a stand-in when its built-in lands in the runner.
#include <cstring>

#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Object/Event.h"
#include "Files/Object/Object.h"
#include "Files/Script/Script.h"
#include "game/kts/Internal.h"

namespace kts::internal {
namespace {

// script_execute(id, arguments...): a built-in by its position, or a script by its
// function id with the arguments after the id.
void ScriptExecute(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  if (argc < 1) {
    ReportRuntimeError("Trying to execute non-existing script.");
    return;
  }
  const int id = RValue_ToInt32(&args[0]);
  const int n = argc - 1;
  if (id >= 0 && id < FUNCTION_INDEX_SCRIPT_BASE && id < g_Functions.count) {
    RValue* pointers[32];
    for (int i = 0; i < n && i < 32; ++i) pointers[i] = &args[1 + i];
    Builtin_CallByIndex(self, other, &result, n < 32 ? n : 32, id, pointers);
    return;
  }
  if (id < FUNCTION_INDEX_SCRIPT_BASE || !Script_Exists(id)) {
    ReportRuntimeError("Trying to execute non-existing script.");
    return;
  }
  RValueHolder scratch;
  ScriptArgBlock block{n, args + 1};
  Script_CallByIndex(id, self, other, n, scratch.get(), &block);
  RValue_FreeIfCounted(&result);
  result = *scratch.get();
  RValue_InitUndefined(scratch.get());
}

struct StandIn {
  const char* name;
  TRoutine fn;
};
const StandIn kStandIns[] = {
    {"script_execute", ScriptExecute},
};
}  // namespace

TRoutine StandIn_Find(const char* name) {
  for (const StandIn& s : kStandIns) {
    if (std::strcmp(s.name, name) == 0) return s.fn;
  }
  return nullptr;
}

}  // namespace kts::internal
