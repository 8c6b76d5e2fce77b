// The trinket table: a trinket object loads its row.
#include "game/core/core.h"

namespace kts {

// Loads row t of the trinket table into the calling trinket object: its scripts and
// colour, its particle area from the sprite's size, its drawing layer (under or over
// the character, this machine's player or another's), its depth when it follows its
// owner's, its particles parked out of sight, and its trigger receptors.
Value scrdt_trinket(const Value& t) {
  KTS_FRAME(scrdt_trinket);
  Value row = global::trinketData[t];
  trinketId = t;
  lastTrigger = -10000;
  triggerCount = 0;

  condFunc = row[13];
  drawScript = row[14];
  color = row[6];
  particleNum = row[10];
  particleCurr = 0;
  particleAlpha = 0;

  particleWidth = sprite_get_width(row[4]) * drawScale - 10;
  particleHeight = sprite_get_height(row[4]) * drawScale - 10;

  cond = false;
  counter = 0;
  hasSecondary = row[11];
  secondaryX = x;
  secondaryY = y;

  Value local = scr_client_plbin_check(global::clientOwnId, playerId);

  Value layerName;
  if (row[12]) {
    layerName = local ? "AllyTrinketUnder" : "AllyNetworkTrinketUnder";
  } else {
    layerName = local ? "AllyTrinket" : "AllyNetworkTrinket";
  }
  layer = layer_get_id(layerName);

  // Following the owner's depth: just behind it when drawn under, just in front otherwise.
  if (row[15] & 8) {
    depth = depth.of(global::player[teamId][playerId]) + (row[12] ? 2 : -2);
  }

  for (Value i = 0; i < particleNum; ++i) {
    pX[i] = -10000;
    pY[i] = -10000;
    pSt[i] = 1000;
  }

  scr_triggerrecp_deregister();
  // The first trinket is "nothing": it never listens to triggers.
  if (t > 0) {
    local = scr_client_plbin_check(global::clientOwnId, playerId);
    for (Value i = 20; i < array_length(row); ++i) scr_triggerrecp_add_trigger_id(row[i], local);
  }
  return undefined;
}
KTS_SCRIPT(scrdt_trinket);

}  // namespace kts
