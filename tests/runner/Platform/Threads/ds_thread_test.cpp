// Containers filled from other threads: result maps made and published by workers,
// locked adders and list services on shared containers, while the game thread reads,
// destroys and collects (the "DsMutex").
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/GC.h"
#include "Files/Code/RefString.h"
#include "Files/Support/Support_Data_Structures.h"
#include "fixtures/RunnerTest.h"

namespace {

TEST(DsMutexTest, MapsMadeAndFilledByWorkersWhileTheGameThreadReadsThem) {
  g_GCFlags.enabled = true;
  g_GCFlags.threadedSweep = false;
  GC_CreateGlobals();
  const int shared = DsMap_Create();
  const int list = DsList_Create();
  // A collected value makes the shared map's proxy: the collector marks the map while
  // workers add to it.
  {
    RValue array;
    RValue_InitUndefined(&array);
    RValue one;
    RValue_InitReal(&one, 1);
    RefArray_SetElement(&array, &one, nullptr, 0);
    RValue key;
    RValue_InitString(&key, "array");
    DsMutexScope lock;
    DsMap_Get(shared)->Add(&key, &array);
    RValue_Clear(&key);
    RValue_Clear(&array);
  }

  constexpr int kWorkers = 4, kMaps = 200;
  std::atomic<int> published{0};
  std::vector<std::vector<int>> made(kWorkers);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < kMaps; ++i) {
        const std::string id = std::to_string(w) + ":" + std::to_string(i);
        const int map = CreateDsMap(2, "id", 0.0, id.c_str(), "n", (double)i, (const char*)nullptr);
        made[w].push_back(map);
        DsMap_AddStringLocked(shared, ("s" + id).c_str(), id.c_str());
        DsMap_AddDoubleLocked(shared, ("d" + id).c_str(), i);
        DsList_AddMapLocked(list, map);
        published.fetch_add(1);
      }
    });
  }

  // The game thread meanwhile: reads the shared map, makes and destroys maps of its own
  // and collects.
  int rounds = 0;
  while (published.load() < kWorkers * kMaps || rounds < 5) {
    {
      DsMutexScope lock;
      const CDS_Map* m = DsMap_Get(shared);
      int n = 0;
      for (const CHashNode* node = m->FindFirst(); node; node = m->FindNext(node)) ++n;
      EXPECT_EQ(n, m->Size());
    }
    DsMap_Destroy(DsMap_Create());
    GC_CollectAll();
    ++rounds;
  }
  for (std::thread& t : workers) t.join();

  EXPECT_EQ(DsMap_Get(shared)->Size(), 1 + 2 * kWorkers * kMaps);
  EXPECT_EQ(DsList_Find(list)->Size(), kWorkers * kMaps);
  for (int w = 0; w < kWorkers; ++w) {
    for (int i = 0; i < kMaps; ++i) {
      const CDS_Map* map = DsMap_Get(made[w][(size_t)i]);
      ASSERT_NE(map, nullptr);
      RValue key;
      RValue_InitString(&key, "id");
      const CHashNode* n = map->Find(&key);
      RValue_Clear(&key);
      ASSERT_NE(n, nullptr);
      EXPECT_EQ(std::string(RefString_Text(n->value.pRefString)), std::to_string(w) + ":" + std::to_string(i));
    }
  }
  // The list owns every map it was given: destroying it takes them all.
  DsList_Destroy(list);
  int highest = 0, slots = 0;
  EXPECT_EQ(DsMap_CountInUse(&highest, &slots), 1);
  kwtest::ResetRunner();
}

}  // namespace
