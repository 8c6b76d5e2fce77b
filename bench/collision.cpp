// The instance index and the collision step: moving one entry in a tree of 10,000,
// building and emptying trees, the collision step over rooms of moving instances,
// and point and line queries over 10,000 instances. The step's cost should follow
// the changed instances and their overlapping pairs, not the square of the room.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "BenchWorld.h"
#include "Files/Code/Code.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Object/CollisionQueries.h"
#include "Files/Object/Event.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

namespace {
int64_t s_events = 0;
void CollisionHandler(QXObjectBase*, QXObjectBase*) { ++s_events; }

// Addresses in this array stand for instances: the tree never looks inside them.
std::vector<uint64_t> s_fake(100000);
CInstance* Fake(int i) { return reinterpret_cast<CInstance*>(&s_fake[(size_t)i]); }

RTreeRect RandomRect(std::mt19937& rng, float world) {
  std::uniform_real_distribution<float> d(0, world);
  const float x = d(rng), y = d(rng);
  return RTreeRect{{x, y}, {x + 16, y + 16}};
}

// One tree of 10,000 entries; each iteration moves one of them (remove, insert).
void BM_IndexMove(benchmark::State& state) {
  std::mt19937 rng(1);
  const int n = 10000;
  RTree tree;
  std::vector<RTreeRect> rects((size_t)n);
  for (int i = 0; i < n; ++i) tree.Insert(rects[(size_t)i] = RandomRect(rng, 4000), Fake(i));
  int i = 0;
  for (auto _ : state) {
    tree.Remove(rects[(size_t)i], Fake(i));
    tree.Insert(rects[(size_t)i] = RandomRect(rng, 4000), Fake(i));
    i = (i + 1) % n;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexMove);

// Building a tree of n entries, then removing every one.
void BM_IndexInsertAndRemove(benchmark::State& state) {
  std::mt19937 rng(2);
  const int n = (int)state.range(0);
  std::vector<RTreeRect> rects((size_t)n);
  for (auto& r : rects) r = RandomRect(rng, 4000);
  for (auto _ : state) {
    RTree tree;
    for (int i = 0; i < n; ++i) tree.Insert(rects[(size_t)i], Fake(i));
    for (int i = 0; i < n; ++i) tree.Remove(rects[(size_t)i], Fake(i));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_IndexInsertAndRemove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// A room of 16 x 16 squares: `movers` instances of an object with a Collision handler
// for the target object, and `targets` still target instances, spread over a square
// big enough that few of them overlap.
struct World {
  CRoom* room;
  std::vector<CInstance*> movers;
  std::vector<CInstance*> all;
  World(int moverCount, int targetCount, float size) {
    MemoryManager_Init();
    GC_CreateGlobals();
    Object_Init();
    const int mover = Object_Add();
    const int target = Object_Add();
    const int sprite = BenchWorld_AddBoxSprite(16);
    Object_FindByIndex(mover)->m_sprite = sprite;
    Object_FindByIndex(target)->m_sprite = sprite;
    CEvent* handler = new CEvent();
    handler->SetCode(CodeLink_Register("kts_Object_bench_Collision", CollisionHandler));
    Object_FindByIndex(mover)->AddEvent(EVENT_COLLISION, target, handler);
    Object_LinkParents();
    CreateObjectLists();
    room = new CRoom();
    g_Room.current = room;
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(0, size);
    for (int i = 0; i < targetCount; ++i) all.push_back(room->CreateInstance(d(rng), d(rng), target));
    for (int i = 0; i < moverCount; ++i) {
      movers.push_back(room->CreateInstance(d(rng), d(rng), mover));
      all.push_back(movers.back());
    }
    Step_Collisions();
  }
  ~World() {
    delete room;
    g_Room.current = nullptr;
    RTree_Free();
    FreeObjectLists();
    BenchWorld_Release();
    CodeLink_Clear();
  }
};

// Args: moving instances, still targets. Each step moves every mover by a pixel and
// runs the collision step; the density stays the same as the room grows.
void BM_CollisionStep(benchmark::State& state) {
  const int movers = (int)state.range(0), targets = (int)state.range(1);
  World world(movers, targets, 60.0f * std::sqrt((float)(movers + targets)));
  float dx = 1;
  s_events = 0;
  for (auto _ : state) {
    for (CInstance* m : world.movers) m->SetPosition(m->x + dx, m->y);
    dx = -dx;
    Step_Collisions();
  }
  state.counters["events_per_step"] = (double)s_events / (double)state.iterations();
  state.SetItemsProcessed(state.iterations() * movers);
}
BENCHMARK(BM_CollisionStep)
    ->Args({1000, 1000})
    ->Args({4000, 4000})
    ->Args({1000, 20000})
    ->Unit(benchmark::kMicrosecond);

World* s_queryWorld = nullptr;
World& QueryWorld() {
  if (!s_queryWorld) s_queryWorld = new World(0, 10000, 6000);
  return *s_queryWorld;
}

// collision_point: always a walk over the target's instances.
void BM_PointQuery(benchmark::State& state) {
  World& world = QueryWorld();
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> d(0, 6000);
  int64_t hits = 0;
  for (auto _ : state) hits += CInstance::CollisionPointQuery(nullptr, d(rng), d(rng), 1, false, false, nullptr) ? 1 : 0;
  benchmark::DoNotOptimize(hits);
  state.counters["instances"] = (double)world.all.size();
}
BENCHMARK(BM_PointQuery)->Unit(benchmark::kMicrosecond);

// collision_line: the segment search of the index.
void BM_LineQuery(benchmark::State& state) {
  World& world = QueryWorld();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> d(0, 6000);
  int64_t hits = 0;
  for (auto _ : state) {
    const float x = d(rng), y = d(rng);
    hits += CInstance::CollisionLineQuery(nullptr, x, y, x + 300, y + 200, 1, false, false, nullptr) ? 1 : 0;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["instances"] = (double)world.all.size();
}
BENCHMARK(BM_LineQuery)->Unit(benchmark::kMicrosecond);
}  // namespace
