// scrdt_trinket, the first script of the game written in the layer, step by step: a
// trinket object loads its row of the trinket table. The scripts of later subsystems
// it calls are stubbed through the layer's stub table; its sprites are real sprite
// records of the runner's sprite table, measured by the runner's sprite built-ins.
#include "Files/Object/Instance.h"
#include "Files/Room/Layer.h"
#include "fixtures/FakeSprites.h"
#include "fixtures/game/GameWorld.h"
#include "game/core/core.h"

using kts::Args;
using kts::Value;
namespace g = kts::global;

namespace {
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}
bool s_local = true;

Value CheckStub(const Args& a) {
  Calls().push_back("check " + kwtest::Show(a[0]) + " " + kwtest::Show(a[1]));
  return s_local;
}
Value DeregisterStub(const Args&) {
  Calls().push_back("deregister");
  return Value();
}
Value AddStub(const Args& a) {
  Calls().push_back("add " + kwtest::Show(a[0]) + " " + kwtest::Show(a[1]));
  return Value();
}

// The sprites of the test: 42 x 20 and 10 x 10, made once the game data is loaded.
int s_wide = -1, s_small = -1;

struct Row {
  bool under = true;
  int flags = 8;
  int sprite = s_wide;
  int particles = 3;
  std::vector<int> programs = {7, 9};
};

class TrinketTest : public kwtest::GameWorld {
 protected:
  CInstance* ally = nullptr;
  CInstance* trinket = nullptr;

  void SetUp() override {
    GameWorld::SetUp();
    Load({{"obj_trinket"}, {"obj_ally"}});
    s_wide = kwtest::AddSprite(0, 0, 41, 19);
    s_small = kwtest::AddSprite(0, 0, 9, 9);
    Calls().clear();
    s_local = true;
    kts::Stub_Install("scr_client_plbin_check", CheckStub);
    kts::Stub_Install("scr_triggerrecp_deregister", DeregisterStub);
    kts::Stub_Install("scr_triggerrecp_add_trigger_id", AddStub);
    // The trinket layers of the game's room, at depth 0 so that a layer change alone
    // leaves the depth where it was.
    for (const char* name : {"AllyTrinket", "AllyTrinketUnder", "AllyNetworkTrinket", "AllyNetworkTrinketUnder"}) {
      AddLayer(room, 0, name);
    }
    ally = Create("obj_ally");
    trinket = Create("obj_trinket", 100, 200);
    kwtest::AsSelf self(trinket);
    kts::depth.of(ally->id) = 50;
    g::player[0][1] = ally->id;
    g::clientOwnId = 0;
    kts::drawScale = 2;
    kts::playerId = 1;
    kts::teamId = 0;
  }

  // Writes row t of the trinket table as the row routines leave it.
  void WriteRow(int t, const Row& r) {
    kwtest::AsSelf self(trinket);
    Value fields[] = {"tr_star", "", "", "", r.sprite, 4, 255, 0, 0, 1, r.particles, true, r.under, 100004, 100005,
                      r.flags, 0, 0, 0, 0};
    for (int i = 0; i < 20; ++i) g::trinketData[t][i] = fields[i];
    for (size_t i = 0; i < r.programs.size(); ++i) g::trinketData[t][20 + (int)i] = r.programs[i];
  }

  void LoadTrinket(int t) {
    kwtest::AsSelf self(trinket);
    kts::scrdt_trinket(t);
  }

  // The name of the layer the trinket is on.
  std::string LayerName() {
    const CLayer* layer = GetLayerFromID(room, trinket->m_layerId);
    return layer && layer->name ? layer->name : "";
  }

  std::string Var(kts::InstVar& v) {
    kwtest::AsSelf self(trinket);
    return kwtest::Show(v);
  }
};

TEST_F(TrinketTest, LoadsTheRowStepByStep) {
  WriteRow(0, Row{});
  WriteRow(1, Row{});
  LoadTrinket(1);
  // 1, 2: identity, trigger state, scripts, colour and particles.
  EXPECT_EQ(Var(kts::trinketId), "1");
  EXPECT_EQ(Var(kts::lastTrigger), "-10000");
  EXPECT_EQ(Var(kts::triggerCount), "0");
  EXPECT_EQ(Var(kts::condFunc), "100004");
  EXPECT_EQ(Var(kts::drawScript), "100005");
  EXPECT_EQ(Var(kts::color), "255");
  EXPECT_EQ(Var(kts::particleNum), "3");
  EXPECT_EQ(Var(kts::particleCurr), "0");
  EXPECT_EQ(Var(kts::particleAlpha), "0");
  // 3: the particle area is the sprite (42 x 20) at the draw scale (2), less 10.
  EXPECT_EQ(Var(kts::particleWidth), "74");
  EXPECT_EQ(Var(kts::particleHeight), "30");
  // 4: condition, counter, the secondary part at the object's position.
  EXPECT_EQ(Var(kts::cond), "0");
  EXPECT_EQ(Var(kts::counter), "0");
  EXPECT_EQ(Var(kts::hasSecondary), "1");
  EXPECT_EQ(Var(kts::secondaryX), "100");
  EXPECT_EQ(Var(kts::secondaryY), "200");
  // 5, 6: this machine's player, drawn under: its layer.
  EXPECT_EQ(LayerName(), "AllyTrinketUnder");
  // 7: flag 8 follows the owner's depth (50), behind it when under.
  EXPECT_FLOAT_EQ(trinket->depth, 52.0f);
  // 8: every particle parked out of sight.
  EXPECT_EQ(Var(kts::pX), "[ -10000,-10000,-10000 ]");
  EXPECT_EQ(Var(kts::pY), "[ -10000,-10000,-10000 ]");
  EXPECT_EQ(Var(kts::pSt), "[ 1000,1000,1000 ]");
  // 9, 10: receptors dropped, then one per program reference from field 20 on.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"check 0 1", "deregister", "check 0 1", "add 7 1", "add 9 1"}));
}

TEST_F(TrinketTest, LayerAndDepthFollowUnderLocalAndTheFlag) {
  struct Case {
    bool under, local;
    int flags;
    const char* layer;
    float depth;
  } cases[] = {
      {true, true, 8, "AllyTrinketUnder", 52},
      {false, true, 8, "AllyTrinket", 48},
      {false, false, 8, "AllyNetworkTrinket", 48},
      {true, false, 8, "AllyNetworkTrinketUnder", 52},
      {true, true, 16 | 2, "AllyTrinketUnder", 0},  // no flag 8: the depth stays
  };
  for (const Case& c : cases) {
    trinket->depth = 0;
    s_local = c.local;
    Row r;
    r.under = c.under;
    r.flags = c.flags;
    WriteRow(1, r);
    LoadTrinket(1);
    EXPECT_EQ(LayerName(), c.layer);
    EXPECT_FLOAT_EQ(trinket->depth, c.depth) << c.layer;
  }
}

TEST_F(TrinketTest, EdgesOfTheRow) {
  // A sprite 10 pixels wide at draw scale 1 leaves no particle area.
  {
    kwtest::AsSelf self(trinket);
    kts::drawScale = 1;
  }
  Row small;
  small.sprite = s_small;
  WriteRow(1, small);
  LoadTrinket(1);
  EXPECT_EQ(Var(kts::particleWidth), "0");
  EXPECT_EQ(Var(kts::particleHeight), "0");

  // A sprite that does not exist measures -1.
  Row missing;
  missing.sprite = s_small + 10;
  WriteRow(1, missing);
  LoadTrinket(1);
  EXPECT_EQ(Var(kts::particleWidth), "-11");
  EXPECT_EQ(Var(kts::particleHeight), "-11");

  // The first trinket never listens to triggers, whatever its row references.
  Calls().clear();
  WriteRow(0, Row{});
  LoadTrinket(0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"check 0 1", "deregister"}));

  // Without particles no particle array is made.
  Row none;
  none.particles = 0;
  CInstance* fresh = Create("obj_trinket");
  {
    kwtest::AsSelf self(fresh);
    kts::drawScale = 1;
    kts::playerId = 1;
    kts::teamId = 0;
  }
  WriteRow(2, none);
  {
    kwtest::AsSelf self(fresh);
    kts::scrdt_trinket(2);
    EXPECT_EQ(kwtest::Raised([] { Value v = kts::pX; }), "Variable obj_trinket.pX not set before reading it.");
  }
}
}  // namespace
