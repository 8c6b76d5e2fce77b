// Stand-ins for built-ins the game calls that the runner does not register yet. Each
// behaves as the built-in is described, over the runner's own operations; the load
// uses one only while the runner lacks the built-in of that name, and lists it. Delete
// a stand-in when its built-in lands in the runner.
#include <cstring>

#include "game/kts/Internal.h"

namespace kts::internal {
namespace {

struct StandIn {
  const char* name;
  TRoutine fn;
};
// None today: script_execute, the last, landed in the runner's resource group.
const StandIn kStandIns[] = {
    {nullptr, nullptr},
};
}  // namespace

TRoutine StandIn_Find(const char* name) {
  for (const StandIn& s : kStandIns) {
    if (s.name && std::strcmp(s.name, name) == 0) return s.fn;
  }
  return nullptr;
}

}  // namespace kts::internal
