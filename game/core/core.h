#pragma once
// Script utilities, data sheets, save files, configuration and the game's start-up:
// the scripts of these subsystems and their variables.
#include "game/common/common.h"

namespace kts {
#include "game/kts/vars_begin.h"
#include "game/core/vars.def"
#include "game/kts/vars_end.h"

// --- the trinket table -------------------------------------------------------------------------
Value scrdt_trinket(Value t);

// --- scripts of later subsystems, stubbed until they land (stubs.cpp) ---------------------------
Value scr_client_plbin_check(Value client, Value player);
Value scr_triggerrecp_deregister();
Value scr_triggerrecp_add_trigger_id(Value program, Value always);
}  // namespace kts
