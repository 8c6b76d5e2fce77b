// The sound-effect sets of the attack patterns: one definition script per set, run once
// each by the projectile data sheet in this file's order, which fixes every set's index.
// Rows go in ascending slot and variant; a pitch offset follows its slot's row, because
// the row resets it.
#include "game/presentation/presentation.h"

namespace kts {

Value sfxset_empty() {
  KTS_FRAME(sfxset_empty);
  sfxdt_data_set("sfxset_empty");
  sfxdt_data_row({0, 0, 23});
  sfxdt_data_row({0, 1, 23});
  sfxdt_data_row({1, 0, 23});
  sfxdt_data_row({1, 1, 23});
  sfxdt_data_row({2, 0, 23});
  sfxdt_data_row({2, 1, 23});
  sfxdt_data_row({3, 0, 23});
  sfxdt_data_row({3, 1, 23});
  sfxdt_data_row({4, 0, 23});
  sfxdt_data_row({4, 1, 23});
  sfxdt_data_row({5, 0, 23});
  sfxdt_data_row({5, 1, 23});
  sfxdt_data_row({6, 0, 23});
  sfxdt_data_row({6, 1, 23});
  return undefined;
}
KTS_SCRIPT(sfxset_empty);

Value sfxset_generic() {
  KTS_FRAME(sfxset_generic);
  sfxdt_data_set("sfxset_generic");
  sfxdt_data_row({0, 0, 74});
  sfxdt_data_row({1, 0, 67});
  sfxdt_data_row({1, 1, 218});
  sfxdt_data_row({2, 0, 107});
  sfxdt_pitch(2, 0, 0.2);
  return undefined;
}
KTS_SCRIPT(sfxset_generic);

Value sfxset_ray() {
  KTS_FRAME(sfxset_ray);
  sfxdt_data_set("sfxset_ray");
  sfxdt_data_row({0, 0, 15});
  sfxdt_data_row({0, 1, 149});
  sfxdt_data_row({1, 0, 15});
  sfxdt_data_row({1, 1, 149});
  sfxdt_data_row({2, 0, 53});
  sfxdt_data_row({3, 0, 167});
  sfxdt_data_row({4, 0, 217});
  sfxdt_data_row({4, 1, 138});
  return undefined;
}
KTS_SCRIPT(sfxset_ray);

Value sfxset_player_wizard() {
  KTS_FRAME(sfxset_player_wizard);
  sfxdt_data_set("sfxset_wizard");
  sfxdt_data_row({0, 0, 50});
  sfxdt_data_row({0, 1, 98, 111, 33});
  sfxdt_data_row({1, 0, 152});
  sfxdt_data_row({2, 0, 8});
  sfxdt_data_row({2, 1, 111});
  sfxdt_pitch(2, 1, 0.8);
  sfxdt_data_row({3, 0, 155});
  sfxdt_data_row({3, 1, 12});
  return undefined;
}
KTS_SCRIPT(sfxset_player_wizard);

Value sfxset_player_assassin() {
  KTS_FRAME(sfxset_player_assassin);
  sfxdt_data_set("sfxset_assassin");
  sfxdt_data_row({0, 0, 104, 145, 174, 108});
  sfxdt_data_row({0, 1, 80});
  sfxdt_data_row({0, 2, 82});
  sfxdt_data_row({0, 3, 20});
  sfxdt_data_row({1, 0, 215, 51, 147});
  sfxdt_data_row({2, 0, 83});
  sfxdt_data_row({2, 1, 117});
  sfxdt_data_row({2, 2, 19});
  sfxdt_data_row({3, 0, 206});
  sfxdt_data_row({4, 0, 127});
  sfxdt_pitch(4, 0, 0.8);
  sfxdt_data_row({5, 0, 52});
  return undefined;
}
KTS_SCRIPT(sfxset_player_assassin);

Value sfxset_player_hblade() {
  KTS_FRAME(sfxset_player_hblade);
  sfxdt_data_set("sfxset_hblade");
  sfxdt_data_row({0, 0, 184});
  sfxdt_data_row({0, 1, 18});
  sfxdt_data_row({1, 0, 29});
  sfxdt_data_row({1, 1, 129, 61, 102});
  sfxdt_data_row({2, 0, 35});
  sfxdt_data_row({2, 1, 186});
  sfxdt_data_row({3, 0, 155});
  sfxdt_data_row({3, 1, 12});
  sfxdt_data_row({4, 0, 186});
  sfxdt_data_row({4, 1, 146, 39, 178, 209, 185});
  return undefined;
}
KTS_SCRIPT(sfxset_player_hblade);

Value sfxset_player_dancer() {
  KTS_FRAME(sfxset_player_dancer);
  sfxdt_data_set("sfxset_dancer");
  sfxdt_data_row({0, 0, 76});
  sfxdt_data_row({0, 1, 146, 39, 178, 209, 185});
  sfxdt_data_row({1, 0, 76});
  sfxdt_pitch(1, 0, 0.3);
  sfxdt_data_row({1, 1, 146, 39, 178, 209, 185});
  sfxdt_pitch(1, 1, 0.3);
  sfxdt_data_row({2, 0, 118});
  sfxdt_data_row({3, 0, 164});
  return undefined;
}
KTS_SCRIPT(sfxset_player_dancer);

Value sfxset_player_druid() {
  KTS_FRAME(sfxset_player_druid);
  sfxdt_data_set("sfxset_druid");
  sfxdt_data_row({0, 0, 77});
  sfxdt_data_row({0, 1, 64});
  sfxdt_data_row({1, 0, 214});
  sfxdt_data_row({1, 1, 55});
  sfxdt_data_row({1, 2, 44});
  sfxdt_data_row({2, 0, 180});
  sfxdt_data_row({2, 1, 65});
  sfxdt_data_row({2, 2, 86});
  sfxdt_data_row({3, 0, 87});
  sfxdt_data_row({4, 0, 149});
  sfxdt_pitch(4, 0, -0.3);
  return undefined;
}
KTS_SCRIPT(sfxset_player_druid);

Value sfxset_player_spsword() {
  KTS_FRAME(sfxset_player_spsword);
  sfxdt_data_set("sfxset_spsword");
  sfxdt_data_row({0, 0, 132});
  sfxdt_data_row({0, 1, 19});
  sfxdt_data_row({0, 2, 146, 39, 178, 209, 185});
  sfxdt_data_row({1, 0, 72});
  sfxdt_data_row({1, 1, 90});
  sfxdt_data_row({1, 2, 0});
  sfxdt_data_row({2, 0, 168});
  sfxdt_data_row({2, 1, 212});
  sfxdt_data_row({3, 0, 182});
  sfxdt_data_row({3, 1, 70});
  return undefined;
}
KTS_SCRIPT(sfxset_player_spsword);

Value sfxset_player_sniper() {
  KTS_FRAME(sfxset_player_sniper);
  sfxdt_data_set("sfxset_sniper");
  sfxdt_data_row({0, 0, 105});
  sfxdt_data_row({0, 1, 198});
  sfxdt_data_row({1, 0, 125});
  sfxdt_data_row({1, 1, 103});
  sfxdt_data_row({2, 0, 34});
  sfxdt_data_row({2, 1, 82});
  sfxdt_data_row({3, 0, 155});
  return undefined;
}
KTS_SCRIPT(sfxset_player_sniper);

Value sfxset_player_bruiser() {
  KTS_FRAME(sfxset_player_bruiser);
  sfxdt_data_set("sfxset_bruiser");
  sfxdt_data_row({0, 0, 99});
  sfxdt_data_row({0, 1, 25});
  sfxdt_data_row({1, 0, 188});
  sfxdt_data_row({1, 1, 205});
  sfxdt_data_row({2, 0, 135});
  sfxdt_data_row({2, 1, 207});
  sfxdt_data_row({3, 0, 45, 154});
  return undefined;
}
KTS_SCRIPT(sfxset_player_bruiser);

Value sfxset_player_defender() {
  KTS_FRAME(sfxset_player_defender);
  sfxdt_data_set("sfxset_defender");
  sfxdt_data_row({0, 0, 79});
  sfxdt_data_row({0, 1, 19});
  sfxdt_data_row({0, 2, 146, 39, 178, 209, 185});
  sfxdt_data_row({1, 0, 47});
  sfxdt_data_row({1, 1, 90});
  sfxdt_data_row({2, 0, 21});
  sfxdt_data_row({2, 1, 187});
  sfxdt_data_row({3, 0, 125});
  sfxdt_pitch(3, 0, -0.1);
  sfxdt_data_row({3, 1, 155});
  sfxdt_data_row({3, 2, 125});
  sfxdt_pitch(3, 2, -0.2);
  return undefined;
}
KTS_SCRIPT(sfxset_player_defender);

Value sfxset_player_ancient() {
  KTS_FRAME(sfxset_player_ancient);
  sfxdt_data_set("sfxset_ancient");
  sfxdt_data_row({0, 0, 197});
  sfxdt_data_row({0, 1, 183});
  sfxdt_data_row({0, 2, 191});
  sfxdt_data_row({1, 0, 94});
  sfxdt_data_row({1, 1, 36});
  sfxdt_data_row({1, 2, 92});
  sfxdt_data_row({2, 0, 119});
  sfxdt_data_row({2, 1, 190});
  sfxdt_data_row({2, 2, 27});
  sfxdt_data_row({3, 0, 192});
  sfxdt_data_row({3, 1, 220});
  return undefined;
}
KTS_SCRIPT(sfxset_player_ancient);

Value sfxset_player_ancient_pet() {
  KTS_FRAME(sfxset_player_ancient_pet);
  sfxdt_data_set("sfxset_ancient_pet");
  sfxdt_data_row({0, 0, 23});
  sfxdt_data_row({0, 1, 109});
  sfxdt_data_row({1, 0, 23});
  sfxdt_data_row({1, 1, 208});
  sfxdt_data_row({2, 0, 106});
  sfxdt_data_row({2, 1, 112});
  sfxdt_data_row({3, 0, 12});
  sfxdt_data_row({3, 1, 23});
  return undefined;
}
KTS_SCRIPT(sfxset_player_ancient_pet);

Value sfxset_water() {
  KTS_FRAME(sfxset_water);
  sfxdt_data_set("sfxset_water");
  sfxdt_data_row({0, 0, 203});
  sfxdt_data_row({1, 0, 122});
  sfxdt_data_row({1, 1, 30});
  sfxdt_data_row({2, 0, 203});
  sfxdt_data_row({3, 0, 42});
  sfxdt_data_row({4, 0, 122});
  sfxdt_data_row({4, 1, 221});
  return undefined;
}
KTS_SCRIPT(sfxset_water);

Value sfxset_dark() {
  KTS_FRAME(sfxset_dark);
  sfxdt_data_set("sfxset_dark");
  sfxdt_data_row({0, 0, 122});
  sfxdt_data_row({0, 1, 30});
  sfxdt_data_row({1, 0, 67});
  sfxdt_data_row({1, 1, 218});
  sfxdt_data_row({2, 0, 151});
  sfxdt_data_row({3, 0, 58});
  sfxdt_data_row({3, 1, 151});
  sfxdt_data_row({4, 0, 122});
  sfxdt_data_row({4, 1, 30});
  return undefined;
}
KTS_SCRIPT(sfxset_dark);

Value sfxset_dark2() {
  KTS_FRAME(sfxset_dark2);
  sfxdt_data_set("sfxset_dark2");
  sfxdt_data_row({0, 0, 151});
  sfxdt_data_row({1, 0, 151});
  sfxdt_data_row({2, 0, 58});
  sfxdt_data_row({2, 1, 151});
  sfxdt_data_row({3, 0, 122});
  sfxdt_data_row({3, 1, 30});
  return undefined;
}
KTS_SCRIPT(sfxset_dark2);

Value sfxset_fire() {
  KTS_FRAME(sfxset_fire);
  sfxdt_data_set("sfxset_fire");
  sfxdt_data_row({0, 0, 151});
  sfxdt_data_row({1, 0, 151});
  sfxdt_data_row({1, 1, 151});
  sfxdt_data_row({2, 0, 203});
  sfxdt_data_row({3, 0, 15});
  sfxdt_data_row({3, 1, 149});
  sfxdt_data_row({4, 0, 66});
  sfxdt_data_row({4, 1, 149});
  return undefined;
}
KTS_SCRIPT(sfxset_fire);

Value sfxset_fire2() {
  KTS_FRAME(sfxset_fire2);
  sfxdt_data_set("sfxset_fire2");
  sfxdt_data_row({0, 0, 203});
  sfxdt_data_row({1, 0, 151});
  sfxdt_data_row({1, 1, 151});
  sfxdt_data_row({2, 0, 151});
  sfxdt_data_row({3, 0, 15});
  sfxdt_data_row({3, 1, 149});
  sfxdt_data_row({4, 0, 66});
  sfxdt_data_row({4, 1, 149});
  return undefined;
}
KTS_SCRIPT(sfxset_fire2);

Value sfxset_light() {
  KTS_FRAME(sfxset_light);
  sfxdt_data_set("sfxset_light");
  sfxdt_data_row({0, 0, 122});
  sfxdt_data_row({0, 1, 30});
  sfxdt_data_row({1, 0, 67});
  sfxdt_data_row({1, 1, 218});
  sfxdt_data_row({2, 0, 151});
  sfxdt_data_row({3, 0, 58});
  sfxdt_data_row({3, 1, 151});
  sfxdt_data_row({4, 0, 122});
  sfxdt_data_row({4, 1, 30});
  sfxdt_data_row({5, 0, 58});
  sfxdt_pitch(5, 0, -0.1);
  sfxdt_data_row({5, 1, 55});
  sfxdt_pitch(5, 1, -0.1);
  sfxdt_data_row({6, 0, 53});
  sfxdt_pitch(6, 0, 1);
  return undefined;
}
KTS_SCRIPT(sfxset_light);

Value sfxset_light2() {
  KTS_FRAME(sfxset_light2);
  sfxdt_data_set("sfxset_light2");
  sfxdt_data_row({0, 0, 151});
  sfxdt_data_row({1, 0, 2});
  sfxdt_data_row({2, 0, 151});
  sfxdt_data_row({3, 0, 58});
  sfxdt_data_row({3, 1, 151});
  sfxdt_data_row({4, 0, 122});
  sfxdt_data_row({4, 1, 30});
  return undefined;
}
KTS_SCRIPT(sfxset_light2);

Value sfxset_blade() {
  KTS_FRAME(sfxset_blade);
  sfxdt_data_set("sfxset_blade");
  sfxdt_data_row({0, 0, 2});
  sfxdt_data_row({1, 0, 2});
  sfxdt_data_row({2, 0, 151});
  sfxdt_data_row({3, 0, 58});
  sfxdt_data_row({3, 1, 151});
  sfxdt_data_row({4, 0, 122});
  sfxdt_data_row({4, 1, 30});
  return undefined;
}
KTS_SCRIPT(sfxset_blade);

// The enemies' field mechanics, a kind each: 0 circle and line warnings and bursts,
// 1 colour match, 2 clock spot, 3 tether, 4 thorns and movement checks, 5 synchronised
// status, 6 tailwind / repositioning / the wolf's teleport, 7 teleport, 8 field limits,
// 9 knockback, 10 steel, 11 cleave.
Value sfxset_enemy() {
  KTS_FRAME(sfxset_enemy);
  sfxdt_data_set("sfxset_enemy");
  sfxdt_data_row({0, 0, 176});
  sfxdt_data_row({0, 1, 167});
  sfxdt_data_row({1, 0, 32});
  sfxdt_data_row({1, 1, 107});
  sfxdt_data_row({2, 0, 115});
  sfxdt_data_row({2, 1, 200});
  sfxdt_data_row({3, 0, 26});
  sfxdt_data_row({3, 1, 196});
  sfxdt_data_row({4, 0, 169});
  sfxdt_data_row({4, 1, 169});
  sfxdt_data_row({4, 2, 74});
  sfxdt_data_row({5, 0, 53});
  sfxdt_pitch(5, 0, 0.2);
  sfxdt_data_row({6, 0, 107});
  sfxdt_pitch(6, 0, 0.3);
  sfxdt_data_row({6, 1, 53});
  sfxdt_data_row({6, 2, 107});
  sfxdt_pitch(6, 2, 0.3);
  sfxdt_data_row({7, 0, 107});
  sfxdt_data_row({7, 1, 169});
  sfxdt_pitch(7, 0, -0.2);
  sfxdt_pitch(7, 1, -0.3);
  sfxdt_data_row({8, 0, 113});
  sfxdt_pitch(8, 0, -0.2);
  sfxdt_data_row({9, 0, 169});
  sfxdt_pitch(9, 0, -0.2);
  sfxdt_data_row({9, 1, 3});
  sfxdt_data_row({10, 0, 110});
  sfxdt_data_row({10, 1, 169});
  sfxdt_pitch(10, 1, -0.3);
  sfxdt_data_row({10, 2, 199});
  sfxdt_pitch(10, 2, -0.1);
  sfxdt_data_row({10, 3, 199});
  sfxdt_pitch(10, 3, -0.05);
  sfxdt_data_row({11, 0, 179});
  return undefined;
}
KTS_SCRIPT(sfxset_enemy);

Value sfxset_item_hydra() {
  KTS_FRAME(sfxset_item_hydra);
  sfxdt_data_set("sfxset_hydra");
  sfxdt_data_row({0, 0, 221});
  sfxdt_data_row({1, 0, 221});
  return undefined;
}
KTS_SCRIPT(sfxset_item_hydra);

}  // namespace kts
