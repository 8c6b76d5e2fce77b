// The "ROOM" chunk with what the older entries lack: legacy backgrounds and tiles, the
// physics settings and, from entry format 2, layers with their elements; damaged layer
// data; the room table's operations; a room started from a template with layers.
#include <cstring>
#include <functional>

#include "Files/Code/Code.h"
#include "Files/Code/GC.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerMaps.h"
#include "Files/Room/Room.h"
#include "fixtures/GameDataFixture.h"
#include "tools/gamedata/TextFormat.h"

namespace {

class RoomLoadTest : public GameFileFixture {
 protected:
  void SetUp() override {
    GameFileFixture::SetUp();
    Room_RegisterChunkReader();
  }
  void TearDown() override {
    Chunk_RegisterReader("ROOM", nullptr);
    GameFileFixture::TearDown();
  }
  bool Load(const gamedata::GameData& g) {
    bytes_ = gamedata::Write(g);
    return PrePass(bytes_) && MainPass();
  }
  bool LoadText(const std::string& text, int version = 17) {
    gamedata::GameData g = GameData_Minimal(version);
    std::string error;
    EXPECT_TRUE(gamedata::ParseDescription(text, &g, &error)) << error;
    return Load(g);
  }
  static std::vector<std::string> Order(const CRoom* room) {
    std::vector<std::string> out;
    for (const CLayer* l = room->m_layers.first; l; l = l->next) out.push_back(l->name ? l->name : "");
    return out;
  }
  template <typename T>
  static T* First(CLayer* layer, uint32_t kind) {
    for (CLayerElementBase* e = layer ? layer->elements.first : nullptr; e; e = e->next) {
      if (e->kind == kind) return static_cast<T*>(e);
    }
    return nullptr;
  }
  std::vector<uint8_t> bytes_;
};

TEST_F(RoomLoadTest, TheTableCountsHolesAndFindsNamesExactly) {
  ASSERT_TRUE(LoadText("room rm_a\nroom -\nroom Room_A\nroom rm_a\n"));
  EXPECT_EQ(Room_Number(), 4);
  EXPECT_EQ(Room_Count(), 3);
  EXPECT_FALSE(Room_Exists(1));
  EXPECT_STREQ(Room_Name(1), "<undefined>");
  EXPECT_EQ(Room_Find("room_a"), -1);
  EXPECT_EQ(Room_Find("Room_A"), 2);
  EXPECT_EQ(Room_Find("rm_a"), 0);

  EXPECT_EQ(Room_Add(), 4);
  EXPECT_STREQ(Room_Name(4), "__newroom4");
  EXPECT_EQ(Room_Duplicate(1), -1);
  EXPECT_EQ(Room_Duplicate(99), -1);
  EXPECT_FALSE(Room_Assign(1, 0));
  EXPECT_FALSE(Room_Assign(0, 1));
  EXPECT_EQ(Room_Number(), 5);
}

TEST_F(RoomLoadTest, DuplicatesAndAssignmentsOwnTheirRecords) {
  ASSERT_TRUE(LoadText("room a size=100x50\ninstance 1 2 0 100001\ntile 0 0 3 0 0 8 8 id=7\n"
                       "layer L 4 assets 10\nlayersprite s 2 5 6\nroom b\n"));
  const int copy = Room_Duplicate(0);
  ASSERT_EQ(copy, 2);
  CRoom* d = Room_Data(copy);
  EXPECT_STREQ(d->m_pName, "__newroom2");
  EXPECT_EQ(d->m_width, 100);
  ASSERT_EQ(d->m_instanceRecordCount, 1);
  EXPECT_NE(d->m_pInstanceRecords, Room_Data(0)->m_pInstanceRecords);
  EXPECT_EQ(d->m_pInstanceRecords[0].id, 100001);
  ASSERT_EQ(d->m_tileRecordCount, 1);
  EXPECT_EQ(d->m_pTileRecords[0].id, 7);
  EXPECT_EQ(Order(d), (std::vector<std::string>{"L"}));
  EXPECT_EQ(d->m_active.count, 0);  // a template: no instances

  ASSERT_TRUE(Room_Assign(1, 0));
  CRoom* b = Room_Data(1);
  EXPECT_STREQ(Room_Name(1), "b");  // the slot keeps its name
  EXPECT_EQ(b->m_width, 100);
  EXPECT_NE(b->m_pInstanceRecords, Room_Data(0)->m_pInstanceRecords);
  EXPECT_TRUE(Room_Assign(0, 0));  // a room assigned from itself
  EXPECT_EQ(Room_Data(0)->m_instanceRecordCount, 1);

  // A record added to a template is the template's own; its id comes from the counter.
  g_Room.lastInstanceId = 100050;
  EXPECT_EQ(b->AddInstanceRecord(10.7f, 20.2f, 3), 100051);
  EXPECT_EQ(g_Room.lastInstanceId, 100051);
  EXPECT_EQ(b->m_pInstanceRecords[1].x, 10);
  EXPECT_EQ(b->m_pInstanceRecords[1].y, 20);
  EXPECT_EQ(b->m_pInstanceRecords[1].colour, 0xFFFFFFFFu);
  b->ClearInstanceRecords();
  EXPECT_EQ(b->m_instanceRecordCount, 0);
}

TEST_F(RoomLoadTest, BackgroundsTilesAndPhysicsOfAnEntryWithoutLayers) {
  ASSERT_TRUE(LoadText("room a physics gravity=0,9.8 ptm=0.05\n"
                       "background 1 0 4 10 -20 0 1 2 3\n"
                       "tile 5 6 2 16 32 8 9 depth=100 id=42 scale=2,3 colour=0x80FF0000\n"));
  const CRoom* a = Room_Data(0);
  EXPECT_TRUE(a->m_physicsEnabled);
  EXPECT_EQ(a->m_gravityX, 0);
  EXPECT_EQ(a->m_gravityY, 9);
  EXPECT_FLOAT_EQ(a->m_pixelsToMetres, 0.05f);
  const CRoomBackground& b = a->m_backgrounds[0];
  EXPECT_TRUE(b.visible);
  EXPECT_EQ(b.index, 4);
  EXPECT_EQ(b.y, -20);
  EXPECT_FALSE(b.htiled);
  EXPECT_TRUE(b.vtiled);
  EXPECT_EQ(b.vspeed, 3);
  EXPECT_EQ(b.blend, 0xFFFFFF);
  EXPECT_FALSE(a->m_backgrounds[1].visible);
  EXPECT_EQ(a->m_backgrounds[1].index, -1);
  ASSERT_EQ(a->m_tileRecordCount, 1);
  EXPECT_EQ(a->m_pTileRecords[0].sourceY, 32);
  EXPECT_EQ(a->m_pTileRecords[0].depth, 100);
  EXPECT_EQ(a->m_layers.count, 0);

  // Before byte-code version 6 the physics words are not read.
  Room_DeleteAll();
  ASSERT_TRUE(LoadText("room a physics gravity=1,2\n", 5));
  EXPECT_FALSE(Room_Data(0)->m_physicsEnabled);
  EXPECT_EQ(Room_Data(0)->m_gravityY, 10);
}

TEST_F(RoomLoadTest, LayersAreReadWithTheirElementsInDepthOrder) {
  ASSERT_TRUE(LoadText(
      "room a\n"
      "layer Five 5 instances 100 offset=1,2 speed=0.5,-1\nlayerinstances 100001 100002\n"
      "layer Nine 9 background 100 hidden\nlayerbackground 3 htile stretch colour=0x80102030 image=2 imagespeed=0.5 "
      "speedtype=1\n"
      "layer Assets 12 assets -50\nlayertile 1 2 3 4 5 6 7 colour=0xFF00FF00\nlayersprite spr 6 10 20 frame=3 "
      "angle=45\nlayersequence seq 2 30 40 speed=2 frame=1.5\nlayerparticle fx 1 5 6\n"
      "layer Map 31 tilemap 0\ntilemap 2 3 2 1 2 3 4 5 6\n"
      "layer NoMap 7 tilemap 0\ntilemap -1 2 2 1 2 3 4\n"
      "layer Glow 8 effect 0 effect=_filter_glow\n"
      "effectparam 1 colour \"#FF0000FF\"\neffectparam 0 size -2.5\neffectparam 0 size 4\neffectparam 2 tex a.png\n"
      "effectparam 2 texture noise\n"));
  CRoom* a = Room_Data(0);
  EXPECT_EQ(Order(a), (std::vector<std::string>{"Assets", "Map", "NoMap", "Glow", "Five", "Nine"}));
  EXPECT_EQ(g_Layer.largestLoadedId, 31);

  CLayer* five = GetLayerFromID(a, 5);
  ASSERT_NE(five, nullptr);
  EXPECT_STREQ(five->name, "Five");
  EXPECT_EQ(five->yOffset, 2);
  EXPECT_EQ(five->vspeed, -1);
  EXPECT_FALSE(five->dynamic);
  EXPECT_EQ(five->elements.count, 2);
  EXPECT_EQ(Layer_GetInstanceLayerID(a, 100002), 5);
  EXPECT_FALSE(GetLayerFromID(a, 9)->visible);

  auto* bg = First<CLayerBackgroundElement>(GetLayerFromID(a, 9), LAYER_ELEMENT_BACKGROUND);
  ASSERT_TRUE(bg && bg->info);
  EXPECT_EQ(bg->info->spriteIndex, 3);
  EXPECT_TRUE(bg->info->htiled);
  EXPECT_FALSE(bg->info->vtiled);
  EXPECT_TRUE(bg->info->stretch);
  EXPECT_EQ(bg->info->blend, 0x102030u);
  EXPECT_FLOAT_EQ(bg->info->alpha, 128.0f / 255.0f);
  EXPECT_EQ(bg->info->speedType, 1);
  EXPECT_STREQ(bg->name, "Nine");

  CLayer* assets = GetLayerFromID(a, 12);
  auto* tile = First<CLayerTileElement>(assets, LAYER_ELEMENT_TILE);
  auto* sprite = First<CLayerSpriteElement>(assets, LAYER_ELEMENT_SPRITE);
  auto* seq = First<CLayerSequenceElement>(assets, LAYER_ELEMENT_SEQUENCE);
  auto* fx = First<CLayerParticleElement>(assets, LAYER_ELEMENT_PARTICLE_SYSTEM);
  ASSERT_TRUE(tile && sprite && seq && fx);
  EXPECT_TRUE(tile->visible);
  EXPECT_EQ(tile->index, 3);
  EXPECT_EQ(tile->height, 7);
  EXPECT_EQ(tile->blend, 0x00FF00u);
  EXPECT_EQ(tile->alpha, 1.0f);
  EXPECT_STREQ(sprite->name, "spr");
  EXPECT_EQ(sprite->frame, 3);
  EXPECT_EQ(sprite->sequenceHead, 3);
  EXPECT_EQ(sprite->angle, 45);
  EXPECT_EQ(seq->sequenceIndex, 2);
  EXPECT_EQ(seq->animationSpeed, 2);
  EXPECT_EQ(seq->headPosition, 1.5f);
  EXPECT_EQ(fx->assetIndex, 1);
  EXPECT_EQ(fx->systemIndex, -1);
  EXPECT_EQ(fx->y, 6);
  // Added one in front of the other: the read order reversed (the room start turns it back).
  EXPECT_EQ(assets->elements.first, fx);

  auto* map = First<CLayerTilemapElement>(GetLayerFromID(a, 31), LAYER_ELEMENT_TILEMAP);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->tileset, 2);
  EXPECT_EQ(map->width, 3);
  EXPECT_EQ(map->height, 2);
  EXPECT_EQ(map->cells[5], 6u);
  EXPECT_EQ(GetLayerFromID(a, 7)->elements.count, 0);  // tile set -1: no tilemap

  const LayerParams* params = GetLayerFromID(a, 8)->initialParams;
  ASSERT_NE(params, nullptr);
  EXPECT_STREQ(params->effectType, "_filter_glow");
  EXPECT_FALSE(params->applies);  // an effect layer's parameters do not apply
  ASSERT_EQ(params->count, 3);
  const LayerParam& colour = params->entries[0];
  ASSERT_EQ(colour.count, 4);
  EXPECT_EQ(std::vector<float>(colour.Numbers(), colour.Numbers() + 4), (std::vector<float>{1, 0, 0, 1}));
  const LayerParam& size = params->entries[1];
  EXPECT_STREQ(size.name, "size");
  ASSERT_EQ(size.count, 2);
  EXPECT_EQ(size.Numbers()[0], -2.5f);
  EXPECT_EQ(size.Numbers()[1], 4.0f);
  EXPECT_STREQ(params->entries[2].name, "texture");  // the .png one is left out entirely
  EXPECT_EQ(params->entries[2].valueType, LAYER_PARAM_TEXTURES);
  EXPECT_STREQ(params->entries[2].Texts()[0], "noise");
}

TEST_F(RoomLoadTest, LayersOfOneDepthKeepTheirStoredOrder) {
  ASSERT_TRUE(LoadText("room a\nlayer X 9 instances 100\nlayer Y 5 instances 100\nlayer Z 1 instances 50\n"));
  EXPECT_EQ(Order(Room_Data(0)), (std::vector<std::string>{"Z", "X", "Y"}));
  // Format 1 has no layers even when the room lists some.
  Room_DeleteAll();
  ASSERT_TRUE(LoadText("room a format=1\nlayer X 9 instances 100\n"));
  EXPECT_EQ(Room_Data(0)->m_layers.count, 0);
}

TEST_F(RoomLoadTest, ANumberParameterThatIsNoNumberFailsTheLoad) {
  EXPECT_FALSE(LoadText("room a\nlayer G 1 effect 0 effect=e\neffectparam 0 size big\n"));
  EXPECT_EQ(g_GameFile.exitCode, 1);
  g_GameFile.exitCode = 0;
}

// File offsets inside the written ROOM chunk of room 0.
struct Places {
  std::vector<uint8_t>& b;
  uint32_t Entry() const {
    const uint32_t chunk = gamedata::FindChunk(b, "ROOM");
    return gamedata::GetU32(b, chunk + 4);
  }
  uint32_t LayerList() const { return gamedata::GetU32(b, Entry() + 88); }
  uint32_t Layer(int k) const { return gamedata::GetU32(b, LayerList() + 4 + 4 * (uint32_t)k); }
};

TEST_F(RoomLoadTest, DamagedLayerDataFailsTheLoadWithAClearError) {
  const std::string text =
      "room a\nlayer I 1 instances 0\nlayerinstances 100001\n"
      "layer M 2 tilemap 0\ntilemap 0 2 2 1 2 3 4\n"
      "layer A 3 assets 0\nlayersprite s 1 0 0\n"
      "layer E 4 effect 0 effect=glow\neffectparam 0 size 1\n";
  const struct {
    const char* what;
    std::function<void(Places)> damage;
    const char* message;
  } cases[] = {
      {"layer list past the end", [](Places p) { gamedata::PutU32(p.b, p.Entry() + 88, 0xFFFFFF00u); },
       "the layer list of room 0 lies outside the file"},
      {"layer record past the end", [](Places p) { gamedata::PutU32(p.b, p.LayerList() + 4, (uint32_t)p.b.size() - 4); },
       "the record of layer 0 of room 0 lies outside the file"},
      {"parameter count beyond the file", [](Places p) { gamedata::PutU32(p.b, p.Layer(3) + 44, 0x20000000u); },
       "the record of layer 3 of room 0 lies outside the file"},
      {"parameter text past the end", [](Places p) { gamedata::PutU32(p.b, p.Layer(3) + 56, 0xFFFFFFF0u); },
       "an effect parameter text of layer 3 of room 0 lies outside the file"},
      {"instance count beyond the file", [](Places p) { gamedata::PutU32(p.b, p.Layer(0) + 48, 0x40000000u); },
       "the instance list of layer 0 of room 0 lies outside the file"},
      {"tilemap larger than the file",
       [](Places p) {
         gamedata::PutU32(p.b, p.Layer(1) + 52, 4096);
         gamedata::PutU32(p.b, p.Layer(1) + 56, 4096);
       },
       "the tilemap's cell block of layer 1 of room 0 lies outside the file"},
      {"tilemap of ten billion cells",
       [](Places p) {
         gamedata::PutU32(p.b, p.Layer(1) + 52, 100000);
         gamedata::PutU32(p.b, p.Layer(1) + 56, 100000);
       },
       "the tilemap's cell block of layer 1 of room 0 lies outside the file"},
      {"tilemap of negative width", [](Places p) { gamedata::PutU32(p.b, p.Layer(1) + 52, 0xFFFFFFFFu); },
       "the tilemap's cell block of layer 1 of room 0 lies outside the file"},
      {"sprite list past the end", [](Places p) { gamedata::PutU32(p.b, p.Layer(2) + 52, (uint32_t)p.b.size()); },
       "a sprite of layer 2 of room 0 lies outside the file"},
      {"sprite record past the end",
       [](Places p) {
         const uint32_t list = gamedata::GetU32(p.b, p.Layer(2) + 52);
         gamedata::PutU32(p.b, list + 4, (uint32_t)p.b.size() - 8);
       },
       "a sprite of layer 2 of room 0 lies outside the file"},
  };
  gamedata::GameData g = GameData_Minimal();
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(text, &g, &error)) << error;
  for (const auto& c : cases) {
    bytes_ = gamedata::Write(g);
    c.damage(Places{bytes_});
    Log().clear();
    EXPECT_TRUE(PrePass(bytes_)) << c.what;
    EXPECT_FALSE(MainPass()) << c.what;
    EXPECT_EQ(g_GameFile.exitCode, 1) << c.what;
    EXPECT_TRUE(Logged(std::string("Damaged game data file: ") + c.message)) << c.what;
    g_GameFile.exitCode = 0;
    Room_DeleteAll();
  }
}


TEST_F(RoomLoadTest, AStartedRoomBindsItsRecordsToTheirElementsInStoredOrder) {
  gamedata::GameData g = GameData_Minimal();
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription("object thing\nroom a\ninstance 0 0 0 100001\ninstance 0 0 0 100002\n"
                                         "instance 0 0 0 100003\n"
                                         "layer A 4 instances 30\nlayerinstances 100001 100002\n"
                                         "layer B 6 assets 40\nlayersprite one 1 0 0\nlayersprite two 2 0 0\n",
                                         &g, &error))
      << error;
  ASSERT_TRUE(Load(g));
  CRoom* previous = g_Room.current;
  auto* running = new CRoom();
  g_Room.current = running;
  running->CopyFrom(Room_Data(0), false, true);
  CreateRoomSequenceInstances(running);
  CLayer* a = GetLayerFromID(running, 4);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->elements.count, 2);
  for (int32_t id : {100001, 100002}) {
    CInstance* inst = CInstance_FindById(id);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->m_layerId, 4);
    EXPECT_EQ(inst->depth, 30);
    EXPECT_TRUE(inst->m_instFlags & INSTFLAG_ON_LAYER);
  }
  EXPECT_EQ(static_cast<CLayerInstanceElement*>(a->elements.first)->instanceId, 100001);
  // The third is on no layer of the data: the room start puts it on a dynamic one.
  CInstance* third = CInstance_FindById(100003);
  ASSERT_NE(third, nullptr);
  const CLayer* dynamic = GetLayerFromID(running, third->m_layerId);
  ASSERT_NE(dynamic, nullptr);
  EXPECT_TRUE(dynamic->dynamic);
  // The asset layer's elements stand as stored again.
  CLayer* b = GetLayerFromID(running, 6);
  EXPECT_STREQ(b->elements.first->name, "one");
  EXPECT_STREQ(b->elements.last->name, "two");
  delete running;
  g_Room.current = previous;
}

}  // namespace
