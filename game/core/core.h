#pragma once
// Script utilities, data sheets, save files, configuration and the game's start-up:
// the scripts of these subsystems and their variables.
#include "game/common/common.h"

namespace kts {
#include "game/kts/vars_begin.h"
#include "game/core/vars.def"
#include "game/kts/vars_end.h"

// --- the trinket table -------------------------------------------------------------------------
Value scrdt_trinket(const Value& t);

// --- scripts of later subsystems, stubbed until they land (stubs.cpp) ---------------------------
Value scr_client_plbin_check(const Value& client, const Value& player);
Value scr_triggerrecp_deregister();
Value scr_triggerrecp_add_trigger_id(const Value& program, const Value& always);
}  // namespace kts
