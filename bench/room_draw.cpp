// The frame's drawing of a room: 50 layers holding 5,000 sprite instances (100 each,
// drawn by their sprites: no Draw events) through Draw_Screen with one view and with
// four, on a device that rasterises nothing; and a 1,000 x 1,000 tilemap of 16-pixel
// tiles drawn through a 640 x 368 culling rectangle (40 x 23 cells visible) against a
// 100 x 100 map under the same rectangle.
// Goals: the 5,000-instance frame under 2 ms of CPU with one view; the tilemap's cost
// follows the visible cells, not the map size; no heap allocation in a steady frame
// (malloc, calloc and realloc are counted over the timed frames: heap_calls/frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchWorld.h"
#include "Files/Background/Background.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/GameFile.h"
#include "NullGpu.h"
#include "Platform/MemoryManager.h"

// Every heap request of the process passes here on its way to the C library's allocator.
namespace {
int64_t s_heapCalls = 0;
}
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* malloc(size_t size) {
  ++s_heapCalls;
  return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
  ++s_heapCalls;
  return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
  ++s_heapCalls;
  return __libc_realloc(block, size);
}
}

namespace {
constexpr int kLayers = 50, kPerLayer = 100;

struct World {
  CRoom* room = nullptr;
  int object = -1;
  int page = -1;
  World() {
    MemoryManager_Init();
    GC_CreateGlobals();
    Object_Init();
    Graphics_ResetAll();
    Gpu_SetDevice(&nullgpu::kNull);
    GR_DisplayM_Init(1280, 720, 0);
    g_GameFile.modernRuntime = false;
    std::vector<uint8_t> texels(256 * 256 * 4, 255);
    page = GR_Texture_Create_From_Data(256, 256, texels.data(), (int)texels.size(), 6);
    CSprite* s = new CSprite();
    s->m_width = s->m_height = 16;
    s->m_xOrigin = s->m_yOrigin = 8;
    s->m_numFrames = 1;
    s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*));
    TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
    t->w = t->h = t->cropWidth = t->cropHeight = t->fullWidth = t->fullHeight = 16;
    t->tp = int16_t(page);
    s->m_ppTPE[0] = t;
    s->m_ownsTPE = true;
    s->m_numOwnedTPE = 1;
    s->ComputeCullRadius();
    const int sprite = Sprite_Add(s, "spr_thing");
    object = Object_Add();
    Object_FindByIndex(object)->m_sprite = sprite;
    Object_LinkParents();
    CreateObjectLists();
    room = new CRoom();
    room->m_width = 1280;
    room->m_height = 720;
    g_Room.current = room;
    for (int l = 0; l < kLayers; ++l) {
      CLayer* layer = AddLayer(room, l * 10, "layer");
      for (int i = 0; i < kPerLayer; ++i) {
        const int n = l * kPerLayer + i;
        room->CreateInstanceOnLayer(float((n * 37) % 1280), float((n * 53) % 720), layer, object);
      }
    }
    GR_AppSurface_Enable();
  }
  void Views(int count) {
    room->m_viewsEnabled = count > 0;
    for (int v = 0; v < ROOM_VIEW_COUNT; ++v) room->m_views[v].visible = v < count;
    if (count == 1) {
      room->m_views[0].x = room->m_views[0].y = 0;
      room->m_views[0].width = 1280, room->m_views[0].height = 720;
      room->m_views[0].portX = room->m_views[0].portY = 0;
      room->m_views[0].portWidth = 1280, room->m_views[0].portHeight = 720;
    }
    for (int v = 0; count == 4 && v < 4; ++v) {
      CRoomView& view = room->m_views[v];
      view.x = float(640 * (v % 2)), view.y = float(360 * (v / 2));
      view.width = 640, view.height = 360;
      view.portX = 640 * (v % 2), view.portY = 360 * (v / 2);
      view.portWidth = 640, view.portHeight = 360;
    }
  }
};

World& TheWorld() {
  static World w;
  return w;
}

void Frame() {
  Graphics_StartFrame();
  Draw_Screen();
  GR_Vertex_Flush();
  GR_Vertex_FrameEnd();
}

// range(0): the number of views.
void BM_RoomFrame(benchmark::State& state) {
  World& w = TheWorld();
  w.Views(int(state.range(0)));
  for (int i = 0; i < 3; ++i) Frame();  // warm-up: surfaces, batches and walk buffers grown
  const int64_t draws = nullgpu::s_draws;
  const int64_t heap = s_heapCalls;
  for (auto _ : state) Frame();
  const double frames = double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kLayers * kPerLayer);
  state.counters["draws/frame"] = double(nullgpu::s_draws - draws) / frames;
  state.counters["heap_calls/frame"] = double(s_heapCalls - heap) / frames;
}
BENCHMARK(BM_RoomFrame)->ArgName("views")->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// range(0): the map's side in cells; the culling rectangle shows 40 x 23 of them.
void BM_Tilemap(benchmark::State& state) {
  World& w = TheWorld();
  const int side = int(state.range(0));
  static uint32_t ids[4] = {0, 1, 2, 3};
  CBackground* tiles = new CBackground();
  TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
  t->w = t->h = t->cropWidth = t->cropHeight = t->fullWidth = t->fullHeight = 64;
  t->tp = int16_t(w.page);
  tiles->tpe = t;
  tiles->tileWidth = tiles->tileHeight = 16;
  tiles->columns = 4;
  tiles->framesPerTile = 1;
  tiles->tileCount = 4;
  tiles->tileIds = reinterpret_cast<const uint8_t*>(ids);
  Background_ClearTable();
  g_Backgrounds.records = (CBackground**)MemAllocZero_CodeMain(sizeof(CBackground*));
  g_Backgrounds.names = (char**)MemAllocZero_CodeMain(sizeof(char*));
  g_Backgrounds.records[0] = tiles;
  g_Backgrounds.names[0] = MemoryManager_StrDup("ts_bench");
  g_Backgrounds.count = 1;
  CLayerTilemapElement map;
  map.tileset = 0;
  map.width = map.height = side;
  map.cells = (uint32_t*)MemAlloc_CodeMain(sizeof(uint32_t) * size_t(side) * size_t(side));
  for (int i = 0; i < side * side; ++i) map.cells[i] = uint32_t(1 + i % 3);
  const GraphicsClipRect cull{3200, 3200, 3200 + 640, 3200 + 368};
  const GraphicsClipRect small{0, 0, 640, 368};
  const GraphicsClipRect& r = side > 200 ? cull : small;
  Graphics_StartFrame();
  Graphics_SetView2D(r.left, r.top, 640, 368, 0);
  DrawTilemapElement(r, nullptr, &map, 0, 0, 0);  // warm-up
  const int64_t heap = s_heapCalls;
  for (auto _ : state) {
    DrawTilemapElement(r, nullptr, &map, 0, 0, 0);
    GR_Vertex_Flush();
  }
  GR_Vertex_FrameEnd();
  state.SetItemsProcessed(state.iterations() * 40 * 23);
  state.counters["heap_calls/frame"] = double(s_heapCalls - heap) / double(state.iterations());
  MemFree(map.cells);
  map.cells = nullptr;
  Background_ClearTable();
}
BENCHMARK(BM_Tilemap)->ArgName("side")->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace
