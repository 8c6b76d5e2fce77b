// Instances on layers: creating 10,000 instances on a named layer (instance_create_layer's
// path) against creating them at a depth, with layers (each goes on the dynamic layer of
// its depth) and without (as before rooms had layers); depth changes that move instances
// between dynamic layers; and a room start that copies a template of 50 layers and makes
// 5,000 instances bound to their layers' elements. The goal: an instance made on a named
// layer costs no more than 1.5 times one made at a depth without layers.
#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "Files/Code/Code.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Step.h"
#include "Platform/MemoryManager.h"

namespace {
int64_t s_created = 0;
void Created(QXObjectBase*, QXObjectBase*) { ++s_created; }

constexpr int kInstances = 10000;

// One object with a Create event, and a current room.
struct World {
  CRoom* room = nullptr;
  int object = -1;
  explicit World(bool layers) {
    MemoryManager_Init();
    GC_CreateGlobals();
    Object_Init();
    g_GameFile.modernRuntime = layers;
    object = Object_Add();
    CEvent* handler = new CEvent();
    handler->SetCode(CodeLink_Register("kts_Object_bench_Create", Created));
    Object_FindByIndex(object)->AddEvent(EVENT_CREATE, 0, handler);
    Object_LinkParents();
    CreateObjectLists();
    NewRoom();
  }
  void NewRoom() {
    room = new CRoom();
    room->m_width = room->m_height = 100000;
    g_Room.current = room;
  }
  void DropRoom() {
    delete room;
    room = nullptr;
    g_Room.current = nullptr;
    RTree_Free();
    GC_CollectAll();
  }
  ~World() {
    DropRoom();
    Layer_ResetState();
    FreeObjectLists();
    BenchWorld_Release();
    CodeLink_Clear();
    g_GameFile.modernRuntime = false;
  }
};

// One creation each, apart so that scripts/bench-kernels can count their instructions.
[[gnu::noinline]] CInstance* Kernel_CreateWithoutLayers(int object, int i) {
  return Instance_CreateDepth(object, (float)(i % 100), (float)(i / 100), 0, nullptr, nullptr);
}
[[gnu::noinline]] CInstance* Kernel_CreateAtDepth(int object, int i) {
  return Instance_CreateDepth(object, (float)(i % 100), (float)(i / 100), 0, nullptr, nullptr);
}
[[gnu::noinline]] CInstance* Kernel_CreateOnNamedLayer(int object, int i) {
  return Instance_CreateLayerByName(object, (float)(i % 100), (float)(i / 100), "Instances", nullptr, nullptr);
}

// kind 0: at a depth without layers; 1: at a depth with layers; 2: on a named layer.
void BM_CreateInstances(benchmark::State& state) {
  const int kind = (int)state.range(0);
  World world(kind != 0);
  for (auto _ : state) {
    state.PauseTiming();
    world.DropRoom();
    world.NewRoom();
    CLayer* layer = AddLayer(world.room, 0, "Instances");
    (void)layer;
    state.ResumeTiming();
    for (int i = 0; i < kInstances; ++i) {
      if (kind == 2) {
        Kernel_CreateOnNamedLayer(world.object, i);
      } else if (kind == 1) {
        Kernel_CreateAtDepth(world.object, i);
      } else {
        Kernel_CreateWithoutLayers(world.object, i);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_CreateInstances)
    ->ArgName("depth_nolayers0_depth1_named2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// 10,000 instances over 100 depths; every step each moves 50 deeper or back, leaving
// the dynamic layer of its old depth for that of its new one.
void BM_DepthChanges(benchmark::State& state) {
  World world(true);
  std::vector<CInstance*> instances;
  for (int i = 0; i < kInstances; ++i) {
    instances.push_back(Instance_CreateDepth(world.object, 0, 0, (i % 100) * 100, nullptr, nullptr));
  }
  float offset = 50;
  for (auto _ : state) {
    for (CInstance* inst : instances) {
      inst->depth += offset;
      InstanceArray_Append(&g_Instances.pendingDepth, inst);
    }
    Instance_ApplyDeferredChanges();
    offset = -offset;
  }
  state.SetItemsProcessed(state.iterations() * kInstances);
}
BENCHMARK(BM_DepthChanges)->Unit(benchmark::kMillisecond);

// A template of 50 named layers holding 5,000 placed instances (100 each) and a sprite
// each, started: the layers copied, the instances made and bound to their elements.
void BM_RoomStart(benchmark::State& state) {
  World world(true);
  constexpr int kLayers = 50, kPerLayer = 100;
  CRoom* templ = new CRoom();
  templ->m_ownsRecords = true;
  templ->m_pInstanceRecords = (RoomInstanceRecord*)MemAlloc_CodeMain(sizeof(RoomInstanceRecord) * kLayers * kPerLayer);
  for (int l = 0; l < kLayers; ++l) {
    CLayer* layer = AddLayer(templ, l * 10, "layer");
    AddLayerElement(templ, layer, LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE), false);
    for (int k = 0; k < kPerLayer; ++k) {
      const int32_t id = 100001 + l * kPerLayer + k;
      auto* e = static_cast<CLayerInstanceElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_INSTANCE));
      e->instanceId = id;
      AddLayerElement(templ, layer, e, false);
      RoomInstanceRecord& r = templ->m_pInstanceRecords[templ->m_instanceRecordCount++];
      r = RoomInstanceRecord{};
      r.x = (float)k;
      r.y = (float)l;
      r.objectIndex = world.object;
      r.id = id;
    }
  }
  g_Room.lastInstanceId = 100001 + kLayers * kPerLayer;
  for (auto _ : state) {
    state.PauseTiming();
    world.DropRoom();
    world.room = new CRoom();
    g_Room.current = world.room;
    state.ResumeTiming();
    world.room->CopyFrom(templ, false, true);
    CreateRoomSequenceInstances(world.room);
  }
  state.SetItemsProcessed(state.iterations() * kLayers * kPerLayer);
  delete templ;
}
BENCHMARK(BM_RoomStart)->Unit(benchmark::kMillisecond);
}  // namespace
