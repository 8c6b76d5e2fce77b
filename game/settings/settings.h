#pragma once
// The game's options and their two files, the developer options, the save file with its
// progress counters, and the three settings holders: the scripts and their variables.
#include "game/core/core.h"
#include "game/input/input.h"
#include "game/net/net.h"

namespace kts {
#include "game/kts/vars_begin.h"
#include "game/settings/vars.def"
#include "game/kts/vars_end.h"

// --- the options and their files, on the configuration holder (config.cpp) ---------------------
Value scr_init_config();
Value scr_config_read_save();
Value scr_config_save();

// --- the developer options (devoptions.cpp) ----------------------------------------------------
Value scr_init_dev_options();

// --- the save file: its tables and its reading (savefile.cpp) --------------------------------------
Value scr_init_save();
Value scr_save_read();
Value scr_save_read_itemdiscovery();
Value scr_save_read_characterwin();

// --- writing the save file and the progress counters (savewriter.cpp) ----------------------------
Value scr_save_save();
Value scr_save_charinfo(const Value& port);
Value scr_save_increment_stagevisit();
Value scr_save_increment_stagewin();
Value scr_save_increment_charwin();

// --- scripts of later subsystems (stubs.cpp) -----------------------------------------------------
Value scr_difficulty();
Value scr_stagefirst_credits();
}  // namespace kts
