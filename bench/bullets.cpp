// The bullet frame: 10,000 bullets in a 2000 x 2000 room, each moved every frame and,
// once it leaves the room, destroyed and replaced by a new one at a random place
// (about 35 a frame). Three ways of moving them:
//   handler       a Step event in game code: x += lengthdir_x(spd, dir) and the same
//                 for y through the variable handles and the built-in, a bounds check,
//                 instance_destroy and instance_create_depth;
//   direct_field  a Step event that reads spd and dir from the instance's slots and
//                 sets the position fields itself;
//   motion        speed and direction of the runner's own motion, no Step event, and
//                 an Outside Room event that replaces the bullet.
// Each frame is the step, the removal pass and the frame's collection; 600 frames,
// process CPU time per frame (mean, 99th percentile, the first and last 100 frames).
// bullets.lua runs the same workload (same random numbers) under lua5.4 and luajit
// in the same run, for comparison. Goals: handler at least 2x faster than Lua 5.4
// and within 1.5x LuaJIT, motion ahead of LuaJIT, p99 within 1.5x the mean, and the
// last frames no slower than the first.
//
// A fourth run adds collisions: every bullet has a 4 x 4 mask and a collision event
// with a player object of which 4 instances stand in the room.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchWorld.h"
#include "Files/Code/Code.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Object/Instance.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Room/Room.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Step.h"
#include "Files/Run/TimeSource.h"
#include "Files/Script/Script.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Files/Code/Variable.h"
#include "game/common/common.h"
#include "game/kts/Link.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {
constexpr double kRoom = 2000;
constexpr int kBullets = 10000;
constexpr int kFrames = 600;

// The Lua script's generator: a 32-bit LCG.
uint64_t s_seed = 12345;
double Rand01() {
  s_seed = (s_seed * 1664525u + 1013904223u) % 4294967296u;
  return (double)s_seed / 4294967296.0;
}
int s_object = -1;  // the bullet object of the running variant
int64_t s_destroyed = 0;

bool Outside(double x, double y) { return x < 0 || x > kRoom || y < 0 || y > kRoom; }
}  // namespace

namespace kts {
InstVar bench_spd("bench_spd");
InstVar bench_dir("bench_dir");
}  // namespace kts

// --- the handler variant: game code through the variable handles ------------------------------

KTS_EVENT(bench_bullet, Create, 0) {
  kts::bench_spd = 2 + Rand01() * 4;
  kts::bench_dir = Rand01() * 360;
}

KTS_EVENT(bench_bullet, Step, 0) {
  using namespace kts;
  x += lengthdir_x(bench_spd, bench_dir);
  y += lengthdir_y(bench_spd, bench_dir);
  if (x < 0 || x > kRoom || y < 0 || y > kRoom) {
    instance_destroy();
    ++s_destroyed;
    const double nx = Rand01() * kRoom, ny = Rand01() * kRoom;
    instance_create_depth(nx, ny, 0, s_object);
  }
}

// --- the direct-field variant: the instance record's fields --------------------------------------

KTS_EVENT(bench_bulletfield, Create, 0) {
  kts::bench_spd = 2 + Rand01() * 4;
  kts::bench_dir = Rand01() * 360;
}

KTS_EVENT(bench_bulletfield, Step, 0) {
  CInstance* self = static_cast<CInstance*>(g_Call.self);
  const double spd = self->GetVarRef(kts::bench_spd.id)->val;
  const double dir = self->GetVarRef(kts::bench_dir.id)->val * (3.14159265358979323846 / 180);
  const double nx = self->x + spd * std::cos(dir), ny = self->y - spd * std::sin(dir);
  self->SetPosition((float)nx, (float)ny);
  if (Outside(nx, ny)) {
    Instance_Destroy(self);
    ++s_destroyed;
    const double cx = Rand01() * kRoom, cy = Rand01() * kRoom;
    Instance_CreateDepth(s_object, (float)cx, (float)cy, 0, nullptr, nullptr);
  }
}

// --- the built-in motion variant -------------------------------------------------------------------

KTS_EVENT(bench_bulletmotion, Create, 0) {
  CInstance* self = static_cast<CInstance*>(g_Call.self);
  self->SetSpeed((float)(2 + Rand01() * 4));
  self->SetDirection((float)(Rand01() * 360));
}

KTS_EVENT(bench_bulletmotion, Other, 0) {
  Instance_Destroy(g_Call.self);
  ++s_destroyed;
  const double cx = Rand01() * kRoom, cy = Rand01() * kRoom;
  Instance_CreateDepth(s_object, (float)cx, (float)cy, 0, nullptr, nullptr);
}

// --- collisions: built-in motion, and a collision event with the player -----------------------------

KTS_EVENT(bench_bullethit, Create, 0) {
  CInstance* self = static_cast<CInstance*>(g_Call.self);
  self->SetSpeed((float)(2 + Rand01() * 4));
  self->SetDirection((float)(Rand01() * 360));
}

KTS_EVENT(bench_bullethit, Other, 0) {
  Instance_Destroy(g_Call.self);
  ++s_destroyed;
  const double cx = Rand01() * kRoom, cy = Rand01() * kRoom;
  Instance_CreateDepth(s_object, (float)cx, (float)cy, 0, nullptr, nullptr);
}

KTS_EVENT(bench_bullethit, Collision, bench_player) { ++s_destroyed; }

KTS_EVENT(bench_player, Step, 0) {}

namespace {
enum Variant { HANDLER, DIRECT_FIELD, MOTION, COLLISIONS };
const char* const kObjects[] = {"bench_bullet", "bench_bulletfield", "bench_bulletmotion", "bench_bullethit"};

// The game linked and loaded with the bench's objects; a room of n bullets of one
// variant (and, for collisions, 4 players in the room's corners' quarters).
struct World {
  std::vector<uint8_t> image;
  std::vector<std::string> names;
  CRoom* room = nullptr;

  World(Variant variant, int n) {
    Variable_InitBuiltIns();
    kts::Link_Init();
    gamedata::GameData g;
    g.header.gameName = "bench";
    const kts::LinkNames link = kts::Link_Names();
    for (size_t code = 0; code < link.units.size(); ++code) {
      if (link.units[code].rfind("kts_Script_", 0) == 0) g.scripts.push_back({link.units[code], (uint32_t)code, true});
    }
    names = {"bench_bullet", "bench_bulletfield", "bench_bulletmotion", "bench_bullethit", "bench_player"};
    for (const std::string& name : names) {
      gamedata::Object obj;
      obj.name = name;
      obj.parent = -1;
      for (size_t code = 0; code < link.units.size(); ++code) {
        std::string object, subtype;
        int type = -1;
        if (!kts::Link_ParseEventUnit(link.units[code], &object, &type, &subtype) || object != name) continue;
        const int sub = subtype == "bench_player" ? 4 : std::atoi(subtype.c_str());
        obj.events.push_back(gamedata::ObjectEvent{type, (uint32_t)sub, (int32_t)code, 1});
      }
      g.objects.push_back(obj);
    }
    image = gamedata::Write(g);
    GameFile_UseImage(image.data(), (uint32_t)image.size());
    g_GameFile.link = CodeLink_Record();
    if (!GameFile_RunStage(GameFile_ReadHeader) || !GameFile_RunStage(LoadGameData) ||
        !GameFile_RunStage(Script_Prepare)) {
      std::abort();
    }
    GC_StartThread();
    TimeSource_Init();
    CreateObjectLists();
    room = new CRoom();
    room->m_width = room->m_height = (int)kRoom;
    g_Room.current = room;
    s_seed = 12345;
    s_object = variant;
    if (variant == COLLISIONS) {
      const int sprite = BenchWorld_AddBoxSprite(4);
      for (int o : {3, 4}) Object_FindByIndex(o)->m_sprite = sprite;
      for (int i = 0; i < 4; ++i) Instance_CreateDepth(4, (float)(500 + (i & 1) * 1000), (float)(500 + (i >> 1) * 1000), 0, nullptr, nullptr);
    }
    for (int i = 0; i < n; ++i) {
      const double x = Rand01() * kRoom, y = Rand01() * kRoom;
      Instance_CreateDepth(s_object, (float)x, (float)y, 0, nullptr, nullptr);
    }
    s_destroyed = 0;
  }
  ~World() {
    delete room;
    g_Room.current = nullptr;
    TimeSource_Free();
    RTree_Free();
    FreeObjectLists();
    Script_Free();
    CodeLink_Clear();
    BenchWorld_Release();
    GC_StopThread();
    GameFile_Free();
    GameChunks_Free();
    Variable_FreeNames();
    Variable_FreeBuiltIns();
  }

  // One frame's game work: the step, the removal pass, the deferred changes, the
  // collection.
  void Frame() {
    Run_Step();
    room->RemoveDeadInstances();
    Instance_ApplyDeferredChanges();
    GC_Collect(-1);
  }
};

double ProcessMicros() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

void Report(benchmark::State& state, const std::vector<double>& frames, double destroyedPerFrame) {
  if (frames.empty()) return;
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double f : frames) sum += f;
  auto meanOf = [&](size_t from, size_t to) {
    double s = 0;
    for (size_t i = from; i < to; ++i) s += frames[i];
    return s / (double)(to - from);
  };
  const size_t tail = std::min<size_t>(100, frames.size());
  state.counters["mean_us"] = sum / (double)frames.size();
  state.counters["p99_us"] = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
  state.counters["first100_us"] = meanOf(0, tail);
  state.counters["last100_us"] = meanOf(frames.size() - tail, frames.size());
  state.counters["destroyed_per_frame"] = destroyedPerFrame;
}

void BM_Bullets(benchmark::State& state) {
  const Variant variant = (Variant)state.range(0);
  World world(variant, (int)state.range(1));
  std::vector<double> frames;
  frames.reserve(kFrames);
  for (auto _ : state) {
    const double t0 = ProcessMicros();
    world.Frame();
    const double t1 = ProcessMicros();
    state.SetIterationTime((t1 - t0) * 1e-6);
    frames.push_back(t1 - t0);
  }
  Report(state, frames, (double)s_destroyed / (double)frames.size());
  state.counters["instances"] = world.room->m_active.count;
  // What the collector still holds at the end, against the live instances.
  state.counters["registered"] = g_GC.table.liveCount;
  state.SetLabel(kObjects[variant]);
}
BENCHMARK(BM_Bullets)
    ->Args({HANDLER, kBullets})
    ->Args({DIRECT_FIELD, kBullets})
    ->Args({MOTION, kBullets})
    ->Args({COLLISIONS, kBullets})
    // A room that stays in the core's own caches: the code's cost without the memory's.
    ->Args({HANDLER, 1000})
    ->Args({DIRECT_FIELD, 1000})
    ->Args({MOTION, 1000})
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Run_Step alone with collisions, at sizes that double: its cost should grow about
// with the number of instances.
void BM_BulletsCollisionStep(benchmark::State& state) {
  World world(COLLISIONS, (int)state.range(0));
  for (auto _ : state) {
    world.Frame();
  }
  state.counters["instances"] = world.room->m_active.count;
}
BENCHMARK(BM_BulletsCollisionStep)->RangeMultiplier(2)->Range(2500, 40000)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The same workload under a Lua interpreter: bullets.lua prints its own frame times.
void BM_BulletsLua(benchmark::State& state, const char* interpreter) {
  const std::string command = std::string(interpreter) + " " KW_BENCH_DIR "/bullets.lua " + std::to_string(kBullets) +
                              " " + std::to_string(kFrames) + " 2>/dev/null";
  for (auto _ : state) {
    FILE* p = popen(command.c_str(), "r");
    double mean = 0, p99 = 0, first = 0, last = 0, destroyed = 0;
    const int got = p ? std::fscanf(p, "%lf %lf %lf %lf %lf", &mean, &p99, &first, &last, &destroyed) : 0;
    if (p) pclose(p);
    if (got != 5) {
      state.SkipWithError((std::string(interpreter) + " not found (scripts/bench installs it)").c_str());
      return;
    }
    state.SetIterationTime(mean * 1e-6);
    state.counters["mean_us"] = mean;
    state.counters["p99_us"] = p99;
    state.counters["first100_us"] = first;
    state.counters["last100_us"] = last;
    state.counters["destroyed_per_frame"] = destroyed;
  }
  state.SetLabel(interpreter);
}
BENCHMARK_CAPTURE(BM_BulletsLua, lua54, "lua5.4")->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BulletsLua, luajit, "luajit")->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
}  // namespace
