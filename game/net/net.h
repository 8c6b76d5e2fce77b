#pragma once
// The online message codec and session: the scripts of these subsystems.
#include "game/common/common.h"

namespace kts {
// --- map text (dsmap.cpp) ------------------------------------------------------------------------
Value scr_dsmap_encode(const Value& map);
Value scr_dsmap_decode(const Value& map, const Value& text, const Value& numbers);
}  // namespace kts
