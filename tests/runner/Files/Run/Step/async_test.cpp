// Asynchronous results: the subtypes that are delivered, async_load while the event
// runs, the map destroyed afterwards, results posted during a delivery (delivered in
// the same pass), and a handler's error.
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

void NoteLoad(QXObjectBase*, QXObjectBase*) {
  Note(std::to_string(g_Error.eventSubtype) + " load " + std::to_string(g_Async.loadMap));
}
int s_posted = -1;
int s_postsLeft = 0;
void PostAnother(QXObjectBase* self, QXObjectBase* other) {
  NoteLoad(self, other);
  if (s_postsLeft-- <= 0) return;
  s_posted = DsMap_Create();
  Async_PostMapEvent(s_posted, 62);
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
    kwtest::Fakes().Sequence_PerformEvent = [](int type, int subtype) {
      Note("seq " + std::to_string(type) + "." + std::to_string(subtype));
    };
    o = world.AddObject("o");
  }
  Lines Stage() {
    Trace().clear();
    Http_ProcessRequests();
    return Trace();
  }
  static std::string Load(int subtype, int map) { return std::to_string(subtype) + " load " + std::to_string(map); }
  static bool Exists(int map) { return DsMap_Get(map) != nullptr; }
};

TEST_F(AsyncTest, OnlyAsynchronousSubtypesAreDeliveredAndEveryMapIsDestroyed) {
  for (int subtype : {59, 62, 65, 75, 77, 81}) world.Handle(o, EVENT_OTHER, subtype, NoteLoad);
  world.Link();
  world.Create(o);
  world.Create(o);
  std::vector<int> maps;
  for (int subtype : {62, 65, 75, 77, 59, 81}) {
    maps.push_back(DsMap_Create());
    Async_PostMapEvent(maps.back(), subtype);
  }
  Async_PostMapEvent(-1, 62);  // a result without a map
  EXPECT_EQ(Async_PendingCount(), 7);
  // Delivered even while a room change is pending.
  g_Room.changeRequest = 2;
  EXPECT_EQ(Stage(), (Lines{"seq 7.62", Load(62, maps[0]), Load(62, maps[0]), "seq 7.75", Load(75, maps[2]),
                            Load(75, maps[2]), "seq 7.62", Load(62, -1), Load(62, -1)}));
  for (int map : maps) EXPECT_FALSE(Exists(map)) << map;
  EXPECT_EQ(g_Async.loadMap, -1);
  EXPECT_EQ(Async_PendingCount(), 0);
  EXPECT_EQ(Stage(), (Lines{}));
}

TEST_F(AsyncTest, ResultsPostedDuringADeliveryAreDeliveredInTheSamePass) {
  world.Handle(o, EVENT_OTHER, 62, PostAnother);
  world.Link();
  world.Create(o);
  s_postsLeft = 2;
  const int first = DsMap_Create();
  Async_PostMapEvent(first, 62);
  const Lines lines = Stage();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[1], Load(62, first));
  EXPECT_EQ(Async_PendingCount(), 0);
  EXPECT_FALSE(Exists(s_posted));
  EXPECT_EQ(Stage(), (Lines{}));

  // A result left in the list when the game ends is dropped with its map.
  s_postsLeft = 0;
  const int left = DsMap_Create();
  Async_PostMapEvent(left, 62);
  Async_Clear();
  EXPECT_FALSE(Exists(left));
  EXPECT_EQ(Async_PendingCount(), 0);
}

// The result maps are ds_maps: made by CreateDsMap on whatever thread finished the work,
// read through async_load while the event runs, destroyed after it.
void NoteStatus(QXObjectBase*, QXObjectBase*) {
  const CDS_Map* map = DsMap_Get(g_Async.loadMap);
  RValue key;
  RValue_InitString(&key, "status");
  const CHashNode* n = map ? map->Find(&key) : nullptr;
  RValue_Clear(&key);
  Note(n ? "status " + std::to_string((int)n->value.val) : "no status");
}

TEST_F(AsyncTest, ResultMapsAreDsMapsDestroyedAfterTheirEvent) {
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
  const int failing = DsMap_Create(), later = DsMap_Create(), last = DsMap_Create();
  Async_PostMapEvent(failing, 63);
  Async_PostMapEvent(later, 62);
  Async_PostMapEvent(last, 62);
  std::string message;
  try {
    Http_ProcessRequests();
  } catch (const QXKTSException& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "bad result");
  EXPECT_EQ(g_Async.loadMap, -1);
  EXPECT_FALSE(Exists(failing));
  EXPECT_TRUE(Exists(later));
  EXPECT_TRUE(Exists(last));
  EXPECT_EQ(Async_PendingCount(), 2);
  const int posted = DsMap_Create();
  Async_PostMapEvent(posted, 62);
  EXPECT_EQ(Stage(), (Lines{"seq 7.62", Load(62, later), "seq 7.62", Load(62, last), "seq 7.62", Load(62, posted)}));
}
}  // namespace
