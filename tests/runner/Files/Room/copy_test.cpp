// Whole-room layer operations: the copy a room start makes of its template, and a layer
// read back from a saved game.
#include "Files/Buffer/Buffer.h"
#include "Files/Code/GC.h"
#include "Files/Code/ScriptRef.h"
#include "LayerWorld.h"

namespace layertest {
namespace {

class CopyTest : public LayerTest {
 protected:
  CRoom source;
  CRoom copy;
  ~CopyTest() override {
    Room_FreeAllLayers(&copy);
    Room_FreeAllLayers(&source);
  }
  template <typename T>
  T* Element(CRoom* room, CLayer* layer, uint32_t kind) {
    for (CLayerElementBase* e = layer->elements.first; e; e = e->next) {
      if (e->kind == kind) return static_cast<T*>(e);
    }
    return nullptr;
  }
};

TEST_F(CopyTest, LayersAreCopiedWithTheirIdsAndNeverDynamic) {
  CLayer* a = AddLayer(&source, 0, "A");
  CLayer* b = AddLayer(&source, 100, "B");
  CLayer* d = Layer_CreateAtDepth(&source, 200);
  a->xOffset = 3;
  b->visible = false;
  Room_CopyLayers(&copy, &source);
  EXPECT_EQ(Order(&copy), (std::vector<std::string>{"A", "B", "#" + std::to_string(d->id)}));
  CLayer* ca = GetLayerFromID(&copy, a->id);
  CLayer* cb = GetLayerFromID(&copy, b->id);
  CLayer* cd = GetLayerFromID(&copy, d->id);
  ASSERT_TRUE(ca && cb && cd);
  EXPECT_NE(ca, a);
  EXPECT_EQ(ca->xOffset, 3);
  EXPECT_FALSE(cb->visible);
  EXPECT_FALSE(cd->dynamic);
  EXPECT_EQ(cd->depth, 200);
  // An owned name is copied, not shared.
  EXPECT_NE(ca->name, a->name);
  EXPECT_STREQ(ca->name, "A");
}

TEST_F(CopyTest, ElementsKeepTheirIdsAndTheirValues) {
  CLayer* layer = AddLayer(&source, 0, "A");
  auto* tilemap = static_cast<CLayerTilemapElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILEMAP));
  tilemap->tileset = 2;
  tilemap->width = 3;
  tilemap->height = 2;
  tilemap->mask = 0xFF;
  tilemap->cells = (uint32_t*)MemAllocZero_CodeMain(sizeof(uint32_t) * 6);
  tilemap->cells[4] = 7;
  const int32_t tilemapId = AddLayerElement(&source, layer, tilemap, false);
  auto* sprite = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
  sprite->frame = 3;
  sprite->spriteIndex = 9;
  const int32_t spriteId = AddLayerElement(&source, layer, sprite, false);
  const int32_t next = g_Layer.nextElementId;

  Room_CopyLayers(&copy, &source);
  EXPECT_EQ(g_Layer.nextElementId, next);  // no new ids
  CLayer* copied = GetLayerFromID(&copy, layer->id);
  auto* t = static_cast<CLayerTilemapElement*>(GetLayerElementFromID(&copy, tilemapId));
  auto* s = static_cast<CLayerSpriteElement*>(GetLayerElementFromID(&copy, spriteId));
  ASSERT_TRUE(t && s);
  EXPECT_EQ(t->layer, copied);
  EXPECT_EQ(t->mask, 0x7FFFFFFFu);  // the mask is not copied
  EXPECT_EQ(t->cells[4], 7u);
  t->cells[4] = 8;  // the cells are the copy's own
  EXPECT_EQ(tilemap->cells[4], 7u);
  EXPECT_EQ(s->spriteIndex, 9);
  EXPECT_EQ(s->sequenceHead, 3);  // the head starts at the frame
  // Each copy goes in front of the earlier ones: the order reverses.
  EXPECT_EQ(Elements(layer), (std::vector<int>{spriteId, tilemapId}));
  EXPECT_EQ(Elements(copied), (std::vector<int>{tilemapId, spriteId}));
}

TEST_F(CopyTest, MethodScriptsGetAProxyAndMakeTheScriptInstance) {
  CLayer* plain = AddLayer(&source, 0, "plain");
  Room_CopyLayers(&copy, &source);
  EXPECT_EQ(GetLayerFromID(&copy, plain->id)->proxy, nullptr);
  EXPECT_EQ(g_Layer.scriptInstance, nullptr);

  CLayer* scripted = AddLayer(&source, 0, "scripted");
  CScriptRef* method = new CScriptRef(0, VALUE_UNSET);
  GC_AddRoot(method);
  RValue value;
  RValue_InitObject(&value, method);
  scripted->SetEndScript(&value);
  ASSERT_NE(scripted->proxy, nullptr);
  Room_CopyLayers(&copy, &source);
  CLayer* c = GetLayerFromID(&copy, scripted->id);
  EXPECT_NE(c->proxy, nullptr);
  EXPECT_NE(c->proxy, scripted->proxy);
  EXPECT_TRUE(c->HasEndScript());
  EXPECT_NE(g_Layer.scriptInstance, nullptr);
  Room_FreeAllLayers(&copy);
  Room_FreeAllLayers(&source);
  Layer_ReleaseScriptInstance();
  ObjectContainer_Remove(method);
}

TEST_F(CopyTest, ASavedLayerComesBackWithNewElementIds) {
  // One layer as the game save writes it: id, name, depth, offsets and speeds, flags,
  // scripts, effect, shader; no backgrounds or tilemaps, no sprites, two tiles.
  IBuffer b(0, BUFFER_GROW, 1);
  auto s32 = [&](int32_t v) {
    RValue r;
    RValue_InitInt32(&r, v);
    b.Write(BUFFER_S32, &r);
  };
  auto f32 = [&](float v) {
    RValue r;
    RValue_InitReal(&r, v);
    b.Write(BUFFER_F32, &r);
  };
  s32(77);
  b.WriteString("saved");
  s32(15);
  for (float f : {1.f, 2.f, 3.f, 4.f}) f32(f);
  s32(1);   // visible
  s32(0);   // not dynamic
  s32(-1);  // no begin script
  s32(-1);  // no end script
  s32(-1);  // no effect
  s32(4);   // shader
  s32(0);   // backgrounds
  s32(0);   // tilemaps
  s32(0);   // sprites
  s32(2);   // tiles
  for (int k = 0; k < 2; ++k) {
    s32(1);
    s32(3 + k);
    f32(10);
    f32(20);
    s32(16);
    s32(16);
    f32(1);
    f32(1);
    f32(0);
    s32(0xFFFFFF);
    f32(1);
    s32(0);
    s32(0);
  }
  b.Seek(BUFFER_SEEK_START, 0);
  ASSERT_TRUE(Layer_Deserialise(Room(), &b));
  CLayer* layer = GetLayerFromID(Room(), 77);
  ASSERT_NE(layer, nullptr);
  EXPECT_STREQ(layer->name, "saved");
  EXPECT_EQ(layer->depth, 15);
  EXPECT_EQ(layer->vspeed, 4);
  EXPECT_EQ(layer->shader, 4);
  const std::vector<int> ids = Elements(layer);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);
  for (int id : ids) EXPECT_EQ(GetLayerElementFromID(Room(), id)->kind, (uint32_t)LAYER_ELEMENT_TILE);
  // In reverse of the stored order: the second tile's index comes first.
  EXPECT_EQ(static_cast<CLayerTileElement*>(GetLayerElementFromID(Room(), ids[0]))->index, 4);

  // Cut short, it is refused and leaves nothing behind.
  IBuffer cut(40, BUFFER_FIXED, 1);
  b.Seek(BUFFER_SEEK_START, 0);
  for (int i = 0; i < 40; ++i) {
    RValue byte;
    b.Read(BUFFER_U8, &byte);
    cut.Write(BUFFER_U8, &byte);
  }
  cut.Seek(BUFFER_SEEK_START, 0);
  const int layers = Room()->m_layers.count;
  EXPECT_FALSE(Layer_Deserialise(Room(), &cut));
  EXPECT_EQ(Room()->m_layers.count, layers);
}

TEST_F(CopyTest, ASavedTilemapTooLargeForTheBufferIsRefused) {
  IBuffer b(0, BUFFER_GROW, 1);
  auto s32 = [&](int32_t v) {
    RValue r;
    RValue_InitInt32(&r, v);
    b.Write(BUFFER_S32, &r);
  };
  s32(5);
  b.WriteString("map");
  s32(0);
  for (int i = 0; i < 4; ++i) s32(0);  // offsets and speeds (f32 0 is s32 0)
  for (int v : {1, 0, -1, -1, -1, -1, 0, 1}) s32(v);  // flags, scripts, effect, shader, no backgrounds, 1 tilemap
  s32(0);       // tile set
  b.WriteString("map");
  s32(0);
  s32(0);       // x, y
  s32(100000);  // width
  s32(100000);  // height: ten billion cells
  s32(0);       // animation frame
  b.Seek(BUFFER_SEEK_START, 0);
  EXPECT_FALSE(Layer_Deserialise(Room(), &b));
  EXPECT_EQ(GetLayerFromID(Room(), 5), nullptr);
}

TEST_F(CopyTest, EffectParameterBlocksAreCopiedDeeplyByType) {
  // Entries of every value type, and two types that carry no data.
  LayerParams* source = new LayerParams();
  source->effectType = nullptr;
  source->applies = false;
  const uint32_t types[] = {LAYER_PARAM_NUMBERS, LAYER_PARAM_INTS, LAYER_PARAM_BYTES, LAYER_PARAM_TEXTURES, 0, 5};
  source->count = 6;
  source->entries = (LayerParam*)MemAlloc_CodeMain(sizeof(LayerParam) * 6);
  for (int i = 0; i < 6; ++i) {
    LayerParam& p = source->entries[i];
    LayerParam_Init(&p);
    p.name = MemoryManager_StrDup(("p" + std::to_string(i)).c_str());
    p.valueType = types[i];
    p.count = 3;
  }
  const float floats[3] = {0.5f, -1, 2};
  const int32_t ints[3] = {7, -8, 9};
  const uint8_t bytes[3] = {1, 0, 1};
  source->entries[0].data = MemAlloc_CodeMain(sizeof floats);
  std::memcpy(source->entries[0].data, floats, sizeof floats);
  source->entries[1].data = MemAlloc_CodeMain(sizeof ints);
  std::memcpy(source->entries[1].data, ints, sizeof ints);
  source->entries[2].data = MemAlloc_CodeMain(sizeof bytes);
  std::memcpy(source->entries[2].data, bytes, sizeof bytes);
  char** texts = (char**)MemAlloc_CodeMain(sizeof(char*) * 3);
  texts[0] = MemoryManager_StrDup("a");
  texts[1] = MemoryManager_StrDup("bb");
  texts[2] = MemoryManager_StrDup("ccc");
  source->entries[3].data = texts;

  LayerParams* copy = LayerParams_Copy(source);
  LayerParams_Free(source);  // the copy owns all of its own
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->effectType, nullptr);
  EXPECT_FALSE(copy->applies);
  ASSERT_EQ(copy->count, 6);
  EXPECT_EQ(std::memcmp(copy->entries[0].data, floats, sizeof floats), 0);
  EXPECT_EQ(std::memcmp(copy->entries[1].data, ints, sizeof ints), 0);
  EXPECT_EQ(std::memcmp(copy->entries[2].data, bytes, sizeof bytes), 0);
  EXPECT_STREQ(copy->entries[3].Texts()[2], "ccc");
  for (int i : {4, 5}) {
    EXPECT_STREQ(copy->entries[i].name, ("p" + std::to_string(i)).c_str());
    EXPECT_EQ(copy->entries[i].valueType, types[i]);
    EXPECT_EQ(copy->entries[i].count, 3);
    EXPECT_EQ(copy->entries[i].data, nullptr);
  }
  LayerParams_Free(copy);

  LayerParams empty;
  empty.applies = true;
  LayerParams* emptyCopy = LayerParams_Copy(&empty);
  EXPECT_EQ(emptyCopy->count, 0);
  EXPECT_EQ(emptyCopy->entries, nullptr);
  EXPECT_TRUE(emptyCopy->applies);
  LayerParams_Free(emptyCopy);
}

}  // namespace
}  // namespace layertest
