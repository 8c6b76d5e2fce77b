#pragma once
// Room layers and their elements. Every room keeps its layers in a list sorted by
// ascending depth (drawing walks it from the last layer to the first), and every layer
// its elements in drawing order: the elements of active instances first, the elements
// of deactivated instances last. Layers and elements are recycled through per-kind
// pools; ids are looked up through the room's maps (Files/Room/LayerMaps.h). Game
// thread only.
#include <cstdint>

#include "Files/Code/RValue.h"

class CInstance;
class CRoom;
class IBuffer;
class Layer_GCProxy;
struct CLayer;

enum eLayerElementType : uint32_t {
  LAYER_ELEMENT_UNDEFINED = 0,
  LAYER_ELEMENT_BACKGROUND = 1,
  LAYER_ELEMENT_INSTANCE = 2,
  LAYER_ELEMENT_TILE_BATCH = 3,  // carried through, never made from data or scripts
  LAYER_ELEMENT_SPRITE = 4,
  LAYER_ELEMENT_TILEMAP = 5,
  LAYER_ELEMENT_PARTICLE_SYSTEM = 6,
  LAYER_ELEMENT_TILE = 7,
  LAYER_ELEMENT_SEQUENCE = 8,
};
constexpr int LAYER_ELEMENT_KIND_COUNT = 9;

// Layer types of the "ROOM" chunk.
enum eLayerType : int32_t {
  LAYER_TYPE_BACKGROUND = 1,
  LAYER_TYPE_INSTANCES = 2,
  LAYER_TYPE_ASSETS = 3,
  LAYER_TYPE_TILEMAP = 4,
  LAYER_TYPE_EFFECT = 6,
};

// The largest tilemap, in cells, that a data file or a resize may make.
constexpr uint64_t TILEMAP_MAX_CELLS = 16u * 1024u * 1024u;

// --- the effect a layer declares in the game data ------------------------------------------
// One named parameter: numbers (value type 1; a colour gives four, red, green, blue and
// alpha in 0..1), int32s (2), one-byte flags (3) or texture names (4).
constexpr uint32_t LAYER_PARAM_NUMBERS = 1;
constexpr uint32_t LAYER_PARAM_INTS = 2;
constexpr uint32_t LAYER_PARAM_BYTES = 3;
constexpr uint32_t LAYER_PARAM_TEXTURES = 4;
struct LayerParam {
  char* name = nullptr;  // owned
  uint32_t valueType = LAYER_PARAM_NUMBERS;
  int32_t count = 0;
  // Owned: count floats, int32s or bytes, or count owned texts; none for other types.
  void* data = nullptr;
  float* Numbers() const { return static_cast<float*>(data); }
  char** Texts() const { return static_cast<char**>(data); }
};
// The values as the effect parameters take them (none for an unknown type).
inline const void* LayerParam_Data(const LayerParam& p) { return p.data; }
// Every field zero or none.
void LayerParam_Init(LayerParam* param);
struct LayerParams {
  char* effectType = nullptr;  // owned
  int32_t count = 0;
  LayerParam* entries = nullptr;  // owned
  bool applies = true;  // the effect works on its own layer only
};
// A deep copy; null for null.
LayerParams* LayerParams_Copy(const LayerParams* params);
void LayerParams_Free(LayerParams* params);

// --- elements -------------------------------------------------------------------------------
// The head of every element record. The name is never owned: it points into the game
// data (or is null).
struct CLayerElementBase {
  uint32_t kind = LAYER_ELEMENT_UNDEFINED;
  int32_t id = -1;
  bool bound = false;  // its run-time part exists
  const char* name = nullptr;
  CLayer* layer = nullptr;
  CLayerElementBase* next = nullptr;
  CLayerElementBase* prev = nullptr;
};

struct LayerBackgroundInfo {
  bool visible = true;
  bool foreground = false;
  int32_t spriteIndex = -1;
  bool htiled = false;
  bool vtiled = false;
  float xscale = 1, yscale = 1;
  bool stretch = false;
  uint32_t blend = 0xFFFFFF;
  float alpha = 1;
  float imageIndex = 0;
  float imageSpeed = 1;
  int32_t speedType = 0;  // 1: frames per step, otherwise frames per second
};

struct CLayerBackgroundElement : CLayerElementBase {
  LayerBackgroundInfo* info = nullptr;  // owned
  CLayerBackgroundElement() { kind = LAYER_ELEMENT_BACKGROUND; }
};

struct CLayerInstanceElement : CLayerElementBase {
  int32_t instanceId = -1;
  CInstance* instance = nullptr;  // null until bound
  CLayerInstanceElement() { kind = LAYER_ELEMENT_INSTANCE; }
};

// A legacy tile of a tile batch: the first eleven words of a 12-word tile record,
// then its colour split and a visible flag.
struct BatchTile {
  int32_t x, y, backgroundIndex, sourceX, sourceY, width, height, depth, tileId;
  float xscale, yscale;
  uint32_t blend;
  float alpha;
  int32_t visible;
};
constexpr int TILE_BLOCK_SIZE = 32;
struct TileBlock {
  BatchTile tiles[TILE_BLOCK_SIZE];
  int32_t used = 0;
  TileBlock* next = nullptr;
  TileBlock* prev = nullptr;
};
// The source tiles of a batch: 12-word legacy tile records.
struct TileBatchSource {
  int32_t count;
  struct Record {
    int32_t x, y, backgroundIndex, sourceX, sourceY, width, height, depth, tileId;
    float xscale, yscale;
    uint32_t colour;
  } records[1];
};
struct CLayerTileBatchElement : CLayerElementBase {
  TileBatchSource* source = nullptr;  // owned
  int32_t tileCount = 0;
  TileBlock* firstBlock = nullptr;
  TileBlock* lastBlock = nullptr;
  int32_t blockCount = 0;
  CLayerTileBatchElement() { kind = LAYER_ELEMENT_TILE_BATCH; }
};

struct CLayerSpriteElement : CLayerElementBase {
  int32_t spriteIndex = -1;
  float sequenceHead = 0;
  float sequenceDirection = 1;
  float frame = 0;
  float imageSpeed = 1;
  int32_t speedType = 0;
  float xscale = 1, yscale = 1;
  float angle = 0;
  uint32_t blend = 0xFFFFFFFF;
  float alpha = 1;
  float x = 0, y = 0;
  CLayerSpriteElement() { kind = LAYER_ELEMENT_SPRITE; }
};

// Cell words: tile index in bits 0-18 (0 empty), mirror bit 28, flip 29, rotate 30.
struct CLayerTilemapElement : CLayerElementBase {
  int32_t tileset = -1;
  float x = 0, y = 0;
  int32_t width = 0, height = 0;
  float animationFrame = 0;
  uint32_t* cells = nullptr;  // width x height, row by row; owned
  uint32_t mask = 0x7FFFFFFF;
  CLayerTilemapElement() { kind = LAYER_ELEMENT_TILEMAP; }
};

struct CLayerParticleElement : CLayerElementBase {
  int32_t systemIndex = -1;  // the running system, -1 until it exists
  int32_t assetIndex = -1;
  float xscale = 1, yscale = 1;
  float angle = 0;
  uint32_t blend = 0xFFFFFF;
  float alpha = 1;
  float x = 0, y = 0;
  CLayerParticleElement() { kind = LAYER_ELEMENT_PARTICLE_SYSTEM; }
};

struct CLayerTileElement : CLayerElementBase {
  bool visible = false;
  int32_t index = -1;  // background or sprite
  float x = 0, y = 0;
  int32_t width = 0, height = 0;
  float xscale = 1, yscale = 1;
  float angle = 0;
  uint32_t blend = 0xFFFFFFFF;
  float alpha = 1;
  int32_t sourceX = 0, sourceY = 0;
  CLayerTileElement() { kind = LAYER_ELEMENT_TILE; }
};

// Bits of changedParams: what scripts changed since the sequence instance last read them.
constexpr uint32_t SEQ_PARAM_ANGLE = 0x100;
constexpr uint32_t SEQ_PARAM_POSITION = 0x4000;
constexpr uint32_t SEQ_PARAM_SCALE = 0x8000;
constexpr uint32_t SEQ_PARAM_HEAD = 0x4000000;
struct CLayerSequenceElement : CLayerElementBase {
  int32_t sequenceIndex = -1;
  int32_t instanceId = -1;  // the sequence instance, -1 until bound
  float animationSpeed = 1;
  int32_t speedType = 0;
  float xscale = 1, yscale = 1;
  float angle = 0;
  uint32_t blend = 0xFFFFFFFF;
  float alpha = 1;
  float x = 0, y = 0;
  float headPosition = 0;
  uint32_t changedParams = 0;
  CLayerSequenceElement() { kind = LAYER_ELEMENT_SEQUENCE; }
};

struct CLayerElementList {
  CLayerElementBase* first = nullptr;
  CLayerElementBase* last = nullptr;
  int count = 0;
  // Backgrounds, sprites and tile maps: the elements the step animates. A layer of
  // instances alone (the usual bullet layer) is then passed over without a walk.
  int animatedCount = 0;
};

// Whether the step advances the element's frame (CRoom::UpdateLayers).
inline bool Layer_IsAnimatedElement(const CLayerElementBase* e) {
  return e->kind == LAYER_ELEMENT_BACKGROUND || e->kind == LAYER_ELEMENT_SPRITE || e->kind == LAYER_ELEMENT_TILEMAP;
}
// The animated elements of a chained run, first to last.
int Layer_CountAnimated(const CLayerElementBase* first, const CLayerElementBase* last);

// --- layers -----------------------------------------------------------------------------------
struct CLayer {
  int32_t id = -1;
  int32_t depth = 0;
  float xOffset = 0, yOffset = 0;
  float hspeed = 0, vspeed = 0;
  bool visible = true;
  bool beingDeleted = false;
  bool dynamic = false;  // made for a depth; goes when emptied
  // Owned (nameOwned), or pointing into the game data (never freed), or null.
  const char* name = nullptr;
  bool nameOwned = false;
  RValue beginScript;  // a script index (number) or a method; real -1 for none
  RValue endScript;
  bool effectEnabled = true;
  bool effectEnableRequested = true;
  RValue effect;  // the layer's effect object; undefined for none
  LayerParams* initialParams = nullptr;  // owned
  int32_t shader = -1;
  CLayerElementList elements;
  CLayer* next = nullptr;
  CLayer* prev = nullptr;
  Layer_GCProxy* proxy = nullptr;  // made when a script or effect value first holds an object

  CLayer() {
    RValue_InitReal(&beginScript, -1);
    RValue_InitReal(&endScript, -1);
    RValue_InitUndefined(&effect);
  }

  // Replace the begin or end script: a number or a script or method passes; anything
  // else raises "<builtin> :: invalid script reference" and keeps the old value.
  void SetBeginScript(const RValue* value, const char* builtinName = "layer_script_begin");
  void SetEndScript(const RValue* value, const char* builtinName = "layer_script_end");
  // Whether drawing runs the script: a script index of 0 or more, or a method.
  bool HasBeginScript() const;
  bool HasEndScript() const;
  // Replaces the effect value (the layer effects subsystem sets it).
  void SetEffect(const RValue* value);
  // Frees what the layer owns (its name unless it lies in the game data, its initial
  // effect parameters, its proxy's link) and empties its element list; deletes the
  // record when asked.
  void Free(bool deleteRecord);
};

// --- storage: ids, pools, lookups (Layer.cpp) --------------------------------------------
struct LayerRecordPool {
  void* first = nullptr;  // free records, chained through their next links
  int32_t freeCount = 0;
  int32_t refillSize = 32;
  int64_t made = 0;  // records taken from the memory manager so far
  bool operator==(const LayerRecordPool&) const = default;
};
// Pools 0 layers, 1-8 elements by kind, 9 tile blocks.
constexpr int LAYER_POOL_LAYERS = 0;
constexpr int LAYER_POOL_TILE_BLOCKS = 9;
constexpr int LAYER_POOL_COUNT = 10;

struct LayerState {
  int32_t largestLoadedId = 0;  // the largest layer id read from the game data
  int32_t lastLayerId = 0;      // the last layer id handed out
  int32_t nextElementId = 0;    // not reset between rooms: element ids are not reused
  int32_t targetRoom = -1;      // the room the layer built-ins act on; -1 the current room
  bool initialised = false;
  uint32_t tilemapMask = 0x7FFFFFFF;  // the runner-wide tilemap mask
  CInstance* scriptInstance = nullptr;  // the instance layer scripts run with
  bool forcedDepth = false;             // layer_force_draw_depth
  float forcedDepthValue = 0;
  LayerRecordPool pools[LAYER_POOL_COUNT];
  bool operator==(const LayerState&) const = default;
};
extern LayerState g_Layer;
// Frees every pooled record and the layer-script instance and puts back the start values
// (rooms must have given their layers back first).
void Layer_ResetState();

// First call: fills the pools (32 records each) and lets the layer-script instance go.
// Every call: the tilemap mask back to 0x7FFFFFFF.
void Layer_InitSystem();
void Layer_SetMaxLoadedID(int32_t id);
// The next layer id: one more than the larger of the last one handed out and the
// largest loaded one; it becomes the last one handed out.
int32_t Layer_NextId();
int32_t Layer_NextElementId();

CLayer* LayerPool_Alloc();
void LayerPool_Free(CLayer* layer);
// A fresh element of the kind (1..8); null for another kind.
CLayerElementBase* LayerElementPool_Alloc(uint32_t kind);
CLayerParticleElement* AllocParticleSystemElement();
CLayerSequenceElement* AllocSequenceElement();
// Resets the record to its kind's fresh values and gives it back (the room's element
// cache is the caller's to clear).
void LayerElementPool_Free(CLayerElementBase* element);
TileBlock* TileBlockPool_Alloc();
void TileBlockPool_Free(TileBlock* block);

CLayer* GetLayerFromID(CRoom* room, int32_t id);
// The first layer in list order whose name equals the text ignoring ASCII case.
CLayer* GetLayerFromName(CRoom* room, const char* name);
// The element (through the room's one-entry cache, then its element map) and its layer.
CLayerElementBase* GetLayerElementFromID(CRoom* room, int32_t id, CLayer** layer = nullptr);
// The layer a built-in's argument i names: by name when it is a string, else by id.
CLayer* GetLayerFromArg(CRoom* room, RValue* args, int i);
int32_t Layer_GetInstanceLayerID(CRoom* room, int32_t instanceId);
// The room the layer built-ins act on: the target room when it names one, else the
// current room.
CRoom* Layer_GetTargetRoom();
// Gives the layer an owned copy of the text (null: no name), freeing an owned old one.
void Layer_SetName(CLayer* layer, const char* name);

// List operations (the room's layer list, a layer's element list).
void LayerList_InsertFirst(CRoom* room, CLayer* layer);
void LayerList_InsertLast(CRoom* room, CLayer* layer);
void LayerList_InsertAfter(CRoom* room, CLayer* after, CLayer* layer);
void LayerList_Remove(CRoom* room, CLayer* layer);
void ElementList_InsertFirst(CLayerElementList* list, CLayerElementBase* element);
void ElementList_InsertLast(CLayerElementList* list, CLayerElementBase* element);
void ElementList_InsertAfter(CLayerElementList* list, CLayerElementBase* after, CLayerElementBase* element);
// Links an already chained run of n elements at the front.
void ElementList_InsertRangeFirst(CLayerElementList* list, CLayerElementBase* first, CLayerElementBase* last, int n);
void Layer_RemoveElement(CLayerElementList* list, CLayerElementBase* element);

// The layer built-ins (Files/Room/LayerFunctions.cpp).
void Layer_RegisterFunctions();
// The tile and tilemap built-ins (Files/Room/TilemapFunctions.cpp), registered with the
// layer built-ins.
void Tilemap_RegisterFunctions();
// The background, sprite and instance element built-ins (LayerElementFunctions.cpp).
void LayerElement_RegisterFunctions();
void SequenceElement_RegisterFunctions();
// The tile and tilemap element built-ins (TileElementFunctions.cpp).
void TileElement_RegisterFunctions();
// Resizes to at least 1 x 1, keeping the cells both sizes share and zeroing the rest;
// false (nothing changed) for a size beyond TILEMAP_MAX_CELLS.
bool Tilemap_Resize(CLayerTilemapElement* map, int32_t width, int32_t height);
// The cell under a room point of a tilemap on the layer with the tile set's tile size;
// false outside the grid.
class CBackground;
bool Tilemap_CellAtPixel(const CLayerTilemapElement* map, const CLayer* layer, const CBackground* tileset, float x,
                         float y, int32_t* cx, int32_t* cy);
// The marking step: the layer-script instance joins the generation's roots while a
// room is current.
void Layer_AddGCRoots(int generation);
// The instance layer scripts run with; made on first use.
CInstance* Layer_EnsureScriptInstance();
void Layer_ReleaseScriptInstance();

// --- the model (LayerModel.cpp) -------------------------------------------------------------
// Links the layer into the room's list before the first layer of greater depth and
// enters it in the layer map.
void Layer_LinkByDepth(CRoom* room, CLayer* layer);
// A non-dynamic layer with the next id and a copy of the name (null: none).
CLayer* AddLayer(CRoom* room, int32_t depth, const char* name);
// A dynamic, unnamed layer with the next id.
CLayer* Layer_CreateAtDepth(CRoom* room, int32_t depth);
// Links the element into the layer (append, or the ordinary place: instances at the
// front, others after the leading run of active instances) and enters it in the maps.
void Layer_AddElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool append);
// Gives the element the next element id, adds it and binds it when asked; -1 (and
// nothing added) when an argument is null.
int32_t AddLayerElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool bind);
int32_t AddLayerElementAtDepth(CRoom* room, int32_t depth, CLayerElementBase* element, bool bind, bool create);
void LayerElement_Bind(CRoom* room, CLayer* layer, CLayerElementBase* element);
void LayerElement_Unbind(CRoom* room, CLayerElementBase* element);
void Layer_DeleteElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool destroyInstance);
void RemoveLayerElementByID(CRoom* room, int32_t elementId, bool deleteEmptyLayer, bool destroyInstance);
void Layer_Delete(CRoom* room, int32_t layerId);
void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge);
// Room start: binds every element and puts every instance that is on no layer onto one.
void CreateRoomSequenceInstances(CRoom* room);
// Room end: unbinds every element and lets the layer-script instance go.
void FreeRoomLayerElements(CRoom* room);

// --- instances on layers (LayerInstances.cpp) -------------------------------------------------
// Onto the layer its layer id names, else onto a dynamic layer of its depth (truncated).
void Layer_AddInstanceByDepth(CRoom* room, CInstance* inst);
void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* inst);
// After the instance's depth changed.
void UpdateInstanceLayer(CRoom* room, CInstance* inst);
void RemoveInstanceFromLayer(CRoom* room, CInstance* inst);
void Layer_RemoveInstance(CRoom* room, CLayer* layer, CInstance* inst);
// After the instance's activation changed: its element to the end (deactivated) or the
// front (active).
void Layer_UpdateInstanceOrder(CRoom* room, CInstance* inst);

// --- whole rooms (LayerCopy.cpp) --------------------------------------------------------------
void Room_FreeAllLayers(CRoom* room);
void Room_CopyLayers(CRoom* destination, const CRoom* source);
// Reads one layer of a saved room with its stored elements (the game-save layout); false
// when the buffer ends or holds a count or size it cannot take.
bool Layer_Deserialise(CRoom* room, IBuffer* buffer);
