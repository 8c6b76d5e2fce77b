#pragma once
// The line-based description the gamedata command reads (see README.md).
#include <string>

#include "tools/gamedata/GameDataWriter.h"

namespace gamedata {

// Adds what the text describes to `data`. False with "line N: why" in `error` for a
// line it cannot read.
bool ParseDescription(const std::string& text, GameData* data, std::string* error);

}  // namespace gamedata
