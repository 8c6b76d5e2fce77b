// Game and room start and end: the order of the creation, game, room and clean-up
// events, persistent rooms and persistent instances, room changes asked for while a
// room starts, and games that cannot start.
#include <string>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Layer.h"
#include "fixtures/FrameWorld.h"

namespace {
using kwtest::FrameWorld;
using kwtest::MiniWorld;
using kwtest::Note;
using kwtest::RecordSpec;
using kwtest::Trace;
typedef std::vector<std::string> Lines;

void RoomCode(QXObjectBase*, QXObjectBase*) {
  Note("room code type=" + std::to_string(g_Error.eventType) + " number=" + std::to_string(g_Error.eventSubtype) +
       " object=" + std::to_string(g_Error.eventObjectIndex));
}
void InstanceCode(QXObjectBase* self, QXObjectBase*) {
  Note("code " + std::to_string(static_cast<CInstance*>(self)->id));
}
void PreCode(QXObjectBase* self, QXObjectBase*) { Note("precode " + std::to_string(static_cast<CInstance*>(self)->id)); }

class RoomLifeTest : public FrameWorld {
 protected:
  // An object whose every start, end and clean-up event writes to the trace.
  int Logger(const char* name, bool persistent = false) {
    const int o = world.AddObject(name);
    if (persistent) world.Object(o)->m_flags |= OBJECTFLAG_PERSISTENT;
    for (auto [type, subtype] : std::vector<std::pair<int, int>>{{EVENT_PRE_CREATE, 0},
                                                                {EVENT_CREATE, 0},
                                                                {EVENT_OTHER, 2},
                                                                {EVENT_OTHER, 3},
                                                                {EVENT_OTHER, 4},
                                                                {EVENT_OTHER, 5},
                                                                {EVENT_CLEANUP, 0}}) {
      world.Handle(o, type, subtype);
    }
    return o;
  }
  void Order(std::initializer_list<int32_t> rooms) {
    std::vector<int32_t> order(rooms);
    Room_SetOrder(order.data(), (int)order.size());
  }
};

TEST_F(RoomLifeTest, GameStartComesBeforeTheRoomCreationCodeAndRoomStart) {
  const int o = Logger("o");
  world.Link();
  const int code = AddCode("kts_Room_first_Create", InstanceCode);
  const int pre = AddCode("kts_Room_first_PreCreate", PreCode);
  const int room = AddCode("kts_Room_first", RoomCode);
  AddRoom("first", {{o, 100001, code, pre}, {o, 100002}, {-1, 100003}}, room);
  Order({0});
  StartGame();
  EXPECT_EQ(Trace(), (Lines{"o:14.0@o", "precode 100001", "o:0.0@o", "code 100001",  // the first record
                            "o:14.0@o", "o:0.0@o",                                   // the second
                            "o:7.2@o",  "o:7.2@o",                                   // Game Start
                            "room code type=-2 number=-1 object=-1",                 // creation code
                            "o:7.4@o",  "o:7.4@o"}));                                // Room Start
  // The record without an object made nothing.
  EXPECT_EQ(g_Room.current->m_active.count, 2);
  EXPECT_EQ(CInstance_FindById(100003), nullptr);
  EXPECT_TRUE(CInstance_FindById(100001)->m_instFlags & INSTFLAG_CREATED);
  EXPECT_EQ(g_Error.eventType, 0);  // the context is back

  Trace().clear();
  EndGame();
  // Room End before Game End; Clean Up of the room's instances as it goes, once each.
  EXPECT_EQ(Trace(), (Lines{"o:7.5@o", "o:7.5@o", "o:7.3@o", "o:7.3@o", "o:12.0@o", "o:12.0@o"}));
  EXPECT_EQ(g_Room.current, nullptr);
}

TEST_F(RoomLifeTest, APersistentRoomEnteredAgainKeepsItsInstancesAndGetsNoCreate) {
  const int o = Logger("o");
  world.Link();
  AddRoom("kept", {{o, 100001}}, -1, true);
  AddRoom("other", {});
  Order({0, 1});
  StartGame();
  CInstance* inst = CInstance_FindById(100001);
  ASSERT_NE(inst, nullptr);
  inst->SetPosition(77, 88);
  SwitchRoom(1);
  // Out of every table while the other room runs, without Clean Up.
  EXPECT_EQ(CInstance_FindById(100001), nullptr);
  EXPECT_EQ(world.Object(o)->m_instances.count, 0);
  Trace().clear();
  SwitchRoom(0);
  EXPECT_EQ(Trace(), (Lines{"o:7.4@o"}));  // Room Start only
  EXPECT_EQ(CInstance_FindById(100001), inst);
  EXPECT_EQ(inst->x, 77);
  EXPECT_EQ(world.Object(o)->m_instances.count, 1);
}

TEST_F(RoomLifeTest, APersistentInstanceTravelsWithoutCreationEvents) {
  const int keeper = Logger("keeper", true);
  const int o = Logger("o");
  world.Link();
  AddRoom("first", {{keeper, 100001}, {o, 100002}});
  // The second room's template holds an instance with the keeper's id: the keeper
  // takes its place.
  AddRoom("second", {{keeper, 100001}, {o, 100003}});
  Order({0, 1});
  StartGame();
  CInstance* inst = CInstance_FindById(100001);
  Trace().clear();
  SwitchRoom(1);
  EXPECT_EQ(Trace(), (Lines{"keeper:7.5@keeper", "o:7.5@o", "o:12.0@o",  // first room ends
                            "o:14.0@o", "o:0.0@o",                       // only the new instance is made
                            "o:7.4@o", "keeper:7.4@keeper"}));
  EXPECT_EQ(CInstance_FindById(100001), inst);
  EXPECT_EQ(g_Room.current->m_active.count, 2);
  EXPECT_EQ(world.Object(keeper)->m_instances.count, 1);
}

void GotoSecondOnCreate(QXObjectBase* self, QXObjectBase* other) {
  MiniWorld::Trace(self, other);
  Room_RequestGoto(1);
}

TEST_F(RoomLifeTest, ARoomGotoInTheFirstRoomsCreateWaitsUntilThatRoomHasStarted) {
  const int o = Logger("o");
  world.Handle(o, EVENT_CREATE, 0, GotoSecondOnCreate);
  world.Link();
  AddRoom("first", {{o, 100001}});
  AddRoom("second", {});
  Order({0, 1});
  StartGame();
  EXPECT_EQ(Trace(), (Lines{"o:14.0@o", "o:0.0@o", "o:7.2@o", "o:7.4@o",  // the first room starts
                            "o:7.5@o", "o:12.0@o"}));                    // and is left at once
  EXPECT_EQ(g_Room.currentIndex, 1);
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_NONE);
}

TEST_F(RoomLifeTest, AGameWithoutItsFirstRoomDoesNotStart) {
  world.Link();
  AddRoom("only", {});
  Order({5});
  StartGame();
  EXPECT_FALSE(g_FrameLoop.running);
  EXPECT_EQ(g_Room.currentIndex, -1);
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_ABORT);

  g_FrameLoop.running = true;
  Order({0});
  g_Room.changeRequest = ROOM_CHANGE_END_GAME;  // game_end before the first room
  StartGame();
  EXPECT_FALSE(g_FrameLoop.running);
  EXPECT_EQ(g_Room.currentIndex, -1);
  EXPECT_EQ(RunRoom_Get(0), nullptr);
  g_Room.changeRequest = ROOM_CHANGE_NONE;
}

TEST_F(RoomLifeTest, ARestartLetsThePersistentInstancesOfTheEarlierGameGo) {
  const int keeper = Logger("keeper", true);
  world.Handle(keeper, EVENT_STEP, EVENT_STEP_NORMAL);
  world.Link();
  AddRoom("first", {{keeper, 100001}});
  Order({0});
  StartGame();
  g_Room.changeRequest = ROOM_CHANGE_RESTART;
  ASSERT_FALSE(Run_HandleRoomChange());
  // One keeper: the new game's, not a second one left in the object's lists.
  EXPECT_EQ(world.Object(keeper)->m_instances.count, 1);
  Trace().clear();
  Run_Step();
  EXPECT_EQ(Trace(), (Lines{"keeper:3.0@keeper"}));
}

// A creation code that adds records to the template of the room being started.
void AddRecords(QXObjectBase* self, QXObjectBase*) {
  Note("code " + std::to_string(static_cast<CInstance*>(self)->id));
  for (int i = 0; i < 20; ++i) Room_Data(g_Room.currentIndex)->AddInstanceRecord(0, 0, 0);
}

TEST_F(RoomLifeTest, CreationCodesMayChangeTheTemplatesRecordsWhileTheRoomStarts) {
  const int o = world.AddObject("o");
  world.Link();
  const int grow = AddCode("kts_Room_first_Grow", AddRecords);
  const int pre = AddCode("kts_Room_first_PreCreate", PreCode);
  AddRoom("first", {{o, 100001, grow}, {o, 100002, -1, pre}});
  Order({0});
  StartGame();
  EXPECT_EQ(Trace(), (Lines{"code 100001", "precode 100002"}));
  EXPECT_EQ(Room_Data(0)->m_instanceRecordCount, 22);
}

// Places an instance element for the id on a new named layer of the template.
CLayer* LayerWith(int room, int32_t depth, const char* name, int32_t id) {
  CLayer* layer = AddLayer(Room_Data(room), depth, name);
  auto* e = static_cast<CLayerInstanceElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_INSTANCE));
  e->instanceId = id;
  AddLayerElement(Room_Data(room), layer, e, false);
  return layer;
}

TEST_F(RoomLifeTest, APersistentInstanceGoesOnTheLayerOfItsLayersNameInTheNextRoom) {
  const int keeper = Logger("keeper", true);
  world.Link();
  AddRoom("first", {{keeper, 100001}});
  AddRoom("second", {});
  AddRoom("third", {});
  LayerWith(0, 40, "Heroes", 100001);
  CLayer* heroes = AddLayer(Room_Data(1), 70, "heroes");  // the name matches ignoring case
  Order({0, 1, 2});
  StartGame();
  CInstance* inst = CInstance_FindById(100001);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->depth, 40);
  SwitchRoom(1);
  EXPECT_EQ(inst->m_layerId, heroes->id);  // the running copy keeps the template's ids
  EXPECT_EQ(inst->depth, 70);
  EXPECT_TRUE(inst->m_instFlags & INSTFLAG_ON_LAYER);
  // A room without a layer of that name gets one at the instance's depth.
  SwitchRoom(2);
  const CLayer* made = GetLayerFromID(g_Room.current, inst->m_layerId);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->name, "heroes");
  EXPECT_FALSE(made->dynamic);
  EXPECT_EQ(made->depth, 70);
}

TEST_F(RoomLifeTest, APersistentRoomPutsItsInstancesBackOnTheirLayers) {
  const int o = Logger("o");
  world.Link();
  AddRoom("kept", {{o, 100001}, {o, 100002}}, -1, true);
  AddRoom("other", {});
  const int32_t named = LayerWith(0, 5, "Stay", 100001)->id;
  Order({0, 1});
  StartGame();
  CInstance* onNamed = CInstance_FindById(100001);
  CInstance* onDynamic = CInstance_FindById(100002);
  ASSERT_TRUE(onNamed && onDynamic);
  const int32_t dynamic = onDynamic->m_layerId;
  EXPECT_EQ(onNamed->m_layerId, named);
  SwitchRoom(1);
  SwitchRoom(0);
  EXPECT_EQ(onNamed->m_layerId, named);
  EXPECT_TRUE(onNamed->m_instFlags & INSTFLAG_ON_LAYER);
  EXPECT_EQ(GetLayerFromID(g_Room.current, named)->elements.count, 1);
  // The dynamic layer went when the room ended; a new one of the depth takes it.
  EXPECT_TRUE(onDynamic->m_instFlags & INSTFLAG_ON_LAYER);
  EXPECT_NE(onDynamic->m_layerId, dynamic);
  EXPECT_TRUE(GetLayerFromID(g_Room.current, onDynamic->m_layerId)->dynamic);
}

}  // namespace
