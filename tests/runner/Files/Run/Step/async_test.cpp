// Asynchronous results: the subtypes that are delivered, async_load while the event
// runs, the map destroyed afterwards, results posted during a delivery, and a
// handler's error.
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Run/RoomChange.h"
#include "Files/Support/Support_Data_Structures.h"
#include "runner/Files/Run/Step/StepWorld.h"

namespace {
using kwtest::MiniWorld;
using kwtest::Note;
using kwtest::StepWorld;
using kwtest::Trace;
typedef std::vector<std::string> Lines;

std::vector<int> s_destroyed;

void NoteLoad(QXObjectBase*, QXObjectBase*) {
  Note(std::to_string(g_CurrentEventSubtype) + " load " + std::to_string(g_AsyncLoadMap));
}
void PostAnother(QXObjectBase* self, QXObjectBase* other) {
  NoteLoad(self, other);
  Async_PostMapEvent(99, 62);
}
void Fail(QXObjectBase* self, QXObjectBase* other) {
  NoteLoad(self, other);
  ReportRuntimeError("bad result");
}

class AsyncTest : public StepWorld {
 protected:
  int o = -1;
  void SetUp() override {
    StepWorld::SetUp();
    s_destroyed.clear();
    g_pfnAsyncDestroyMap = [](int map) { s_destroyed.push_back(map); };
    g_StepServices.sequenceEvent = [](int type, int subtype) {
      Note("seq " + std::to_string(type) + "." + std::to_string(subtype));
    };
    o = world.AddObject("o");
  }
  Lines Stage() {
    Trace().clear();
    Http_ProcessRequests();
    return Trace();
  }
};

TEST_F(AsyncTest, OnlyAsynchronousSubtypesAreDeliveredAndEveryMapIsDestroyed) {
  for (int subtype : {59, 62, 65, 75, 77, 81}) world.Handle(o, EVENT_OTHER, subtype, NoteLoad);
  world.Link();
  world.Create(o);
  world.Create(o);
  for (int subtype : {62, 65, 75, 77, 59, 81}) Async_PostMapEvent(subtype * 10, subtype);
  Async_PostMapEvent(-1, 62);  // a result without a map
  EXPECT_EQ(Async_PendingCount(), 7);
  // Delivered even while a room change is pending.
  g_RoomChangeRequest = 2;
  EXPECT_EQ(Stage(), (Lines{"seq 7.62", "62 load 620", "62 load 620", "seq 7.75", "75 load 750", "75 load 750",
                            "seq 7.62", "62 load -1", "62 load -1"}));
  EXPECT_EQ(s_destroyed, (std::vector<int>{620, 650, 750, 770, 590, 810}));
  EXPECT_EQ(g_AsyncLoadMap, -1);
  EXPECT_EQ(Async_PendingCount(), 0);
  EXPECT_EQ(Stage(), (Lines{}));
}

TEST_F(AsyncTest, ResultsPostedDuringADeliveryWaitForTheNextStage) {
  world.Handle(o, EVENT_OTHER, 62, PostAnother);
  world.Link();
  world.Create(o);
  Async_PostMapEvent(1, 62);
  EXPECT_EQ(Stage(), (Lines{"seq 7.62", "62 load 1"}));
  EXPECT_EQ(Async_PendingCount(), 1);
  EXPECT_EQ(Stage(), (Lines{"seq 7.62", "62 load 99"}));
  Async_Clear();
  EXPECT_EQ(s_destroyed, (std::vector<int>{1, 99, 99}));
}

// The result maps are ds_maps: made by CreateDsMap on whatever thread finished the work,
// read through async_load while the event runs, destroyed after it.
void NoteStatus(QXObjectBase*, QXObjectBase*) {
  const CDS_Map* map = DsMap_Get(g_AsyncLoadMap);
  RValue key;
  RValue_InitString(&key, "status");
  const CHashNode* n = map ? map->Find(&key) : nullptr;
  RValue_Clear(&key);
  Note(n ? "status " + std::to_string((int)n->value.val) : "no status");
}

TEST_F(AsyncTest, ResultMapsAreDsMapsDestroyedAfterTheirEvent) {
  g_pfnAsyncDestroyMap = DsMap_Destroy;
  world.Handle(o, EVENT_OTHER, 62, NoteStatus);
  world.Link();
  world.Create(o);
  int map = -1;
  std::thread worker([&] { map = CreateDsMap(1, "status", 7.0, (const char*)nullptr); });
  worker.join();
  Async_PostMapEvent(map, 62);
  EXPECT_EQ(Stage(), (Lines{"seq 7.62", "status 7"}));
  EXPECT_EQ(DsMap_Get(map), nullptr);
}

TEST_F(AsyncTest, AHandlersErrorLeavesTheLaterResultsQueued) {
  world.Handle(o, EVENT_OTHER, 63, Fail);
  world.Handle(o, EVENT_OTHER, 62, NoteLoad);
  world.Link();
  world.Create(o);
  Async_PostMapEvent(1, 63);
  Async_PostMapEvent(2, 62);
  Async_PostMapEvent(3, 62);
  std::string message;
  try {
    Http_ProcessRequests();
  } catch (const QXKTSException& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "bad result");
  EXPECT_EQ(g_AsyncLoadMap, -1);
  EXPECT_EQ(s_destroyed, (std::vector<int>{1}));
  EXPECT_EQ(Async_PendingCount(), 2);
  Async_PostMapEvent(4, 62);
  EXPECT_EQ(Stage(), (Lines{"seq 7.62", "62 load 2", "seq 7.62", "62 load 3", "seq 7.62", "62 load 4"}));
}
}  // namespace
