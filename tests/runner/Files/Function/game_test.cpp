// The game group's table and its instance, room and game built-ins, each reached by
// name through the function table.
#include <string>
#include <vector>

#include "BuiltinWorld.h"
#include "Files/Code/Array.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Object/Event.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "RunnerMain.h"
#include "fixtures/FrameClock.h"

namespace {
using namespace bitest;

std::vector<std::string>& Trace() { return kwtest::MiniWorld::TraceLog(); }

TEST(GameTable, RegistersTheWholeGroupInOrder) {
  Function_FreeTable();
  InitGameFunctions();
  ASSERT_EQ(g_Functions.count, 101);
  struct Entry {
    int position;
    const char* name;
    int argc;
  } spots[] = {
      {0, "move_random", 2},        {11, "move_and_collide", 5},   {41, "mp_grid_to_ds_grid", 1},
      {42, "collision_point", 5},   {65, "instance_destroy", -1},  {83, "game_end", -1},
      {90, "transition_define", 2}, {95, "point_in_rectangle", 6}, {100, "rectangle_in_circle", 7},
  };
  for (const Entry& e : spots) {
    const char* name = nullptr;
    int argc = 0;
    ASSERT_TRUE(Function_GetInfo(e.position, &name, nullptr, &argc));
    EXPECT_STREQ(name, e.name);
    EXPECT_EQ(argc, e.argc) << e.name;
  }
  TRoutine define = nullptr, exists = nullptr;
  Function_GetInfo(90, nullptr, &define, nullptr);
  Function_GetInfo(91, nullptr, &exists, nullptr);
  EXPECT_EQ(define, exists);
  Function_FreeTable();
}

class GameBuiltins : public BuiltinTest {
 protected:
  int thing = world.AddObject("thing");
  int child = world.AddObject("child", thing);
  int other = world.AddObject("other");
  int box = kwtest::AddSprite(0, 0, 9, 9);
  void SetUp() override {
    for (int o : {thing, child, other}) {
      world.Handle(o, EVENT_CREATE, 0);
      world.Handle(o, EVENT_DESTROY, 0);
      world.Handle(o, EVENT_CLEANUP, 0);
    }
    world.Link();
  }
};

TEST_F(GameBuiltins, CreationAnswersReferencesAndFailuresAsTheirIds) {
  const RValue& made = Call("instance_create_depth", {Real(4), Real(5), Real(-3), Real(thing)});
  ASSERT_EQ(made.kind, (uint32_t)VALUE_REF);
  EXPECT_EQ((uint64_t)made.v64 >> 32, 0x7FF80000u);
  CInstance* inst = CInstance_FindById(made.v32);
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->object_index, thing);
  EXPECT_EQ(inst->depth, -3);
  EXPECT_EQ(inst->x, 4);
  EXPECT_TRUE(inst->m_instFlags & INSTFLAG_CREATED);

  CRoom* room = g_Room.current;
  g_Room.current = nullptr;
  EXPECT_EQ(Text("instance_create_depth", {Real(0), Real(0), Real(0), Real(thing)}), RefText(-1));
  EXPECT_EQ(Text("instance_create_layer", {Real(0), Real(0), Real(3), Real(thing)}), RefText(-4));
  g_Room.current = room;

  // No layer exists: an id only logs, a name is an error.
  EXPECT_EQ(Text("instance_create_layer", {Real(0), Real(0), Real(3), Real(thing)}), RefText(-4));
  EXPECT_EQ(Log().back(), "Specified layer does not exist\n");
  EXPECT_EQ(ErrorOf([&] {
              Call("instance_create_layer", {Real(0), Real(0), Str("Ground"), Real(thing)});
            }),
            "instance_create_layer :: specified layer \"Ground\" does not exist");
  EXPECT_EQ(ErrorOf([&] {
              Call("instance_create_depth", {Real(0), Real(0), Real(0), Real(thing), Real(7)});
            }),
            "argument 5 needs to be a struct");
  EXPECT_EQ(ErrorOf([&] {
              Call("instance_create_depth", {Real(0), Real(0), Real(0), Real(99)});
            }),
            "Creating instance for non-existing object: 99");
  g_Error.suppressErrors = true;
  EXPECT_EQ(Text("instance_create_depth", {Real(0), Real(0), Real(0), Real(99)}), RefText(-1));
  EXPECT_EQ(Text("instance_create_layer", {Real(0), Real(0), Str("Ground"), Real(thing)}), RefText(-4));
  g_Error.suppressErrors = false;
}

TEST_F(GameBuiltins, CreationOnALayerTakesItsDepthAndJoinsIt) {
  CLayer* layer = AddLayer(&world.Room(), 250, "Instances");
  for (bool byName : {false, true}) {
    const RValue& made =
        Call("instance_create_layer", {Real(1), Real(2), byName ? Str("instances") : Real(layer->id), Real(thing)});
    CInstance* inst = CInstance_FindById(made.v32);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->depth, 250);
    EXPECT_EQ(inst->m_layerId, layer->id);
    EXPECT_TRUE(inst->m_instFlags & INSTFLAG_ON_LAYER);
    EXPECT_EQ(Layer_GetInstanceLayerID(&world.Room(), inst->id), layer->id);
    EXPECT_EQ(Trace().back(), "thing:0.0@thing");
  }
  EXPECT_EQ(layer->elements.count, 2);
}

TEST_F(GameBuiltins, ArgumentErrorsNameTheBuiltIn) {
  struct Case {
    const char* name;
    std::vector<RValue> args;
    const char* message;
  } cases[] = {
      {"instance_find",
       {Str("many"), Real(0)},
       "instance_find argument 1 incorrect type (string) expecting a Number (QXGI32)"},
      {"instance_nearest",
       {Real(0), Undefined(), Real(thing)},
       "instance_nearest argument 2 incorrect type (undefined) expecting a Number (QXGF)"},
      {"room_goto", {Str("next")}, "room_goto argument 1 incorrect type (string) expecting a Number (QXGI32)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { Call(c.name, c.args); }), c.message);
  }
}

TEST_F(GameBuiltins, ExistsNumberFindAndIdGet) {
  CInstance* a = Make(thing, 0, 0);
  CInstance* b = Make(child, 0, 0);
  CInstance* c = Make(thing, 0, 0);
  CInstance* o = Make(other, 0, 0);
  a->SetDeactivated(true);
  RValueHolder array;
  RValue_SetArray(array.get(), RefArray_New());
  struct Case {
    const char* name;
    std::vector<RValue> args;
    QXObjectBase* self;
    std::string expected;
  } cases[] = {
      {"instance_exists", {Undefined()}, nullptr, RealText(0)},
      {"instance_exists", {*array.get()}, nullptr, RealText(0)},
      {"instance_exists", {Real(thing)}, nullptr, RealText(1)},
      {"instance_exists", {Ref(a->id)}, nullptr, RealText(0)},
      {"instance_exists", {Ref(b->id)}, nullptr, RealText(1)},
      {"instance_exists", {Real(TARGET_SELF)}, o, RealText(1)},
      {"instance_exists", {Real(TARGET_SELF)}, a, RealText(0)},
      {"instance_exists", {Real(TARGET_ALL)}, nullptr, RealText(1)},
      {"instance_number", {Real(thing)}, nullptr, RealText(2)},
      {"instance_number", {Real(child)}, nullptr, RealText(1)},
      {"instance_number", {Real(TARGET_ALL)}, nullptr, RealText(3)},
      {"instance_number", {Real(TARGET_SELF)}, a, RealText(0)},
      {"instance_number", {Real(TARGET_OTHER)}, nullptr, RealText(0)},
      // n counts active instances: the deactivated first one is skipped.
      {"instance_find", {Real(thing), Real(0)}, nullptr, RefText(b->id)},
      {"instance_find", {Real(thing), Real(1)}, nullptr, RefText(c->id)},
      {"instance_find", {Real(thing), Real(2)}, nullptr, RealText(-4)},
      {"instance_find", {Real(thing), Real(-1)}, nullptr, RealText(-4)},
      {"instance_find", {Real(TARGET_ALL), Real(2)}, nullptr, RefText(o->id)},
      {"instance_id_get", {Real(0)}, nullptr, RealText(a->id)},
      {"instance_id_get", {Real(3)}, nullptr, RealText(o->id)},
      {"instance_id_get", {Real(4)}, nullptr, RealText(-4)},
      {"instance_id_get", {Real(-1)}, nullptr, RealText(-4)},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(Text(k.name, k.args, k.self), k.expected) << k.name << " " << Describe(k.args[0]);
  }
  EXPECT_EQ(KTS_instance_exists(o, a, TARGET_OTHER), 0);
  EXPECT_EQ(KTS_instance_exists(o, a, TARGET_SELF), 1);
  EXPECT_EQ(KTS_instance_exists(nullptr, nullptr, thing), 2);
  EXPECT_EQ(KTS_instance_exists(nullptr, nullptr, a->id), 0);
}

TEST_F(GameBuiltins, NearestAndFurthestAnswerReferencesOrNone) {
  CInstance* left = Make(thing, -10, 0);
  Make(thing, 10, 0);
  CInstance* far = Make(other, 0, 300);
  EXPECT_EQ(Text("instance_nearest", {Real(0), Real(0), Real(thing)}), RefText(left->id));
  EXPECT_EQ(Text("instance_furthest", {Real(0), Real(0), Real(TARGET_ALL)}), RefText(far->id));
  EXPECT_EQ(Text("instance_nearest", {Real(0), Real(0), Ref(left->id)}), RealText(-4));
  EXPECT_EQ(Text("instance_furthest", {Real(0), Real(0), Real(child)}), RealText(-4));
}

TEST_F(GameBuiltins, DestroyRunsItsEventsOnceAndOnlyCleanUpWithoutThem) {
  CInstance* a = Make(thing, 0, 0);
  CInstance* b = Make(child, 0, 0);
  CInstance* o = Make(other, 0, 0);
  Trace().clear();
  Call("instance_destroy", {}, a);
  Call("instance_destroy", {Real(TARGET_SELF)}, a);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"thing:1.0@thing", "thing:12.0@thing"}));
  EXPECT_TRUE(a->m_instFlags & INSTFLAG_DESTROYED);
  Trace().clear();
  Call("instance_destroy", {Ref(b->id), Bool(false)});
  EXPECT_EQ(Trace(), std::vector<std::string>{"child:12.0@child"});
  EXPECT_TRUE(b->m_instFlags & INSTFLAG_DESTROYED);
  EXPECT_EQ(g_Instances.destroyedCount, 2);
  // A deactivated instance is skipped; the typed entry point reads its arguments alike.
  o->SetDeactivated(true);
  Trace().clear();
  RValue args[] = {Real(other), Bool(true)};
  KTS_instance_destroy(nullptr, nullptr, 2, args);
  EXPECT_TRUE(Trace().empty());
  o->SetDeactivated(false);
  KTS_instance_destroy(o, nullptr, 0, nullptr);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"other:1.0@other", "other:12.0@other"}));
  QXObjectBase notAnInstance(4, VALUE_UNSET);
  EXPECT_EQ(ErrorOf([&] { Call("instance_destroy", {}, &notAnInstance); }), "not an instance");
}

TEST_F(GameBuiltins, ManagedInstancesAreDeferredOrRefusedUnderRollback) {
  CInstance* m = Make(thing, 0, 0);
  m->m_instFlags |= INSTFLAG_MANAGED;
  g_GameFunctions.rollbackDestroy.active = true;
  g_GameFunctions.rollbackDestroy.destroyFrame = 42;
  Trace().clear();
  Call("instance_destroy", {Ref(m->id), Bool(false)});
  Call("instance_destroy", {Ref(m->id)});
  EXPECT_TRUE(Trace().empty());
  EXPECT_TRUE(m->m_instFlags & INSTFLAG_DESTROY_DEFERRED);
  EXPECT_FALSE(m->m_instFlags & INSTFLAG_DEFERRED_DESTROY_EVENTS);  // the first request decides
  EXPECT_EQ(m->m_deferredDestroyFrame, 42);
  EXPECT_EQ(g_GameFunctions.rollbackDestroy.deferredDestroyCount, 1);
  // Callers that must destroy at once do not defer.
  CInstance* n = Make(thing, 0, 0);
  n->m_instFlags |= INSTFLAG_MANAGED;
  Instance_Destroy(nullptr, nullptr, n->id, true, true);
  EXPECT_TRUE(n->m_instFlags & INSTFLAG_DESTROYED);

  world.Object(thing)->m_flags |= OBJECTFLAG_MANAGED;
  g_VariableAccess.rollbackLock.managedSession = true;
  g_VariableAccess.rollbackLock.lockCount = 1;
  g_VariableAccess.rollbackLock.reason = "(drawing)";
  CInstance* k = Make(thing, 0, 0);
  EXPECT_EQ(ErrorOf([&] { Call("instance_destroy", {}, k); }),
            "Unable to destroy managed object during draw or destroy event and before the rollback start event.");
  EXPECT_EQ(ErrorOf([&] {
              Call("instance_change", {Real(other), Bool(true)}, k);
            }),
            "Unable to change managed object: (drawing)");
  g_VariableAccess.rollbackLock = RollbackManagedObjectLock{};
  world.Object(thing)->m_flags &= ~OBJECTFLAG_MANAGED;
}

TEST_F(GameBuiltins, CopyAndChange) {
  CInstance* a = Make(thing, 5, 6);
  Trace().clear();
  const RValue& copied = Call("instance_copy", {Bool(true)}, a);
  CInstance* copy = CInstance_FindById(copied.v32);
  ASSERT_EQ(copied.kind, (uint32_t)VALUE_REF);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->id, a->id);
  EXPECT_EQ(copy->x, 5);
  EXPECT_EQ(Trace(), std::vector<std::string>{"thing:0.0@thing"});
  Trace().clear();
  Call("instance_copy", {Bool(false)}, a);
  EXPECT_TRUE(Trace().empty());
  CRoom* room = g_Room.current;
  g_Room.current = nullptr;
  EXPECT_EQ(Text("instance_copy", {Bool(true)}, a), RealText(-1));
  g_Room.current = room;

  Trace().clear();
  Call("instance_change", {Real(other), Bool(true)}, a);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"thing:1.0@thing", "thing:12.0@thing", "other:0.0@other"}));
  EXPECT_EQ(a->object_index, other);
  EXPECT_EQ(ErrorOf([&] {
              Call("instance_change", {Real(55), Bool(true)}, a);
            }),
            "Asking to change into non-existing object: 55");
}

TEST_F(GameBuiltins, DeactivationAndActivationByTargetAndAll) {
  CInstance* a = Make(thing, 0, 0);
  CInstance* b = Make(child, 0, 0);
  CInstance* o = Make(other, 0, 0);
  Call("instance_deactivate_all", {Bool(true)}, a);
  EXPECT_TRUE(a->IsActive());
  EXPECT_FALSE(b->IsActive());
  EXPECT_FALSE(o->IsActive());
  world.Room().ApplyPendingActivations();
  Call("instance_activate_object", {Real(thing)});
  EXPECT_TRUE(b->IsActive());
  EXPECT_FALSE(o->IsActive());
  Call("instance_deactivate_object", {Real(thing)});
  EXPECT_FALSE(a->IsActive());
  EXPECT_FALSE(b->IsActive());
  // Deactivated this stage, still on the active list: activate_all finds them too.
  Call("instance_activate_all", {});
  EXPECT_TRUE(a->IsActive() && b->IsActive() && o->IsActive());
  world.Room().ApplyPendingActivations();
  EXPECT_EQ(world.Room().m_active.count, 3);

  Call("instance_deactivate_object", {Ref(o->id)});
  world.Room().ApplyPendingActivations();
  o->m_instFlags |= INSTFLAG_DESTROYED;
  Call("instance_activate_object", {Ref(o->id)});
  EXPECT_TRUE(o->m_instFlags & INSTFLAG_DEACTIVATED) << "a destroyed instance stays as it is";
  o->m_instFlags &= ~INSTFLAG_DESTROYED;
  Call("instance_activate_object", {Ref(o->id)});
  EXPECT_TRUE(o->IsActive());
  b->SetDeactivated(true);
  Call("instance_activate_object", {Real(TARGET_OTHER)}, nullptr, b);
  EXPECT_TRUE(b->IsActive());
}

TEST_F(GameBuiltins, RegionsUseTheBoxOrThePosition) {
  const int sprite = kwtest::AddSprite(0, 0, 9, 9);
  // The region is (100, 100) to (200, 200); boxes reach 9 pixels right and down.
  CInstance* touching = Make(thing, 200, 150, sprite);  // box starts on the right edge
  CInstance* inside = Make(thing, 150, 150, sprite);
  CInstance* outside = Make(thing, 300, 300, sprite);
  Call("instance_deactivate_region", {Real(100), Real(100), Real(100), Real(100), Bool(true), Bool(false)});
  EXPECT_FALSE(touching->IsActive());
  EXPECT_FALSE(inside->IsActive());
  EXPECT_TRUE(outside->IsActive());
  Call("instance_activate_all", {});
  Call("instance_deactivate_region", {Real(100), Real(100), Real(100), Real(100), Bool(false), Bool(true)}, outside);
  EXPECT_TRUE(touching->IsActive());
  EXPECT_TRUE(inside->IsActive());
  EXPECT_TRUE(outside->IsActive()) << "notme keeps the caller";
  world.Room().ApplyPendingActivations();

  // Without sprite or mask the position decides.
  CInstance* bare = Make(other, 150, 150);
  CInstance* bareOut = Make(other, 250, 150);
  bare->Deactivate();
  bareOut->Deactivate();
  world.Room().ApplyPendingActivations();
  Call("instance_activate_region", {Real(100), Real(100), Real(100), Real(100), Bool(true)});
  EXPECT_TRUE(bare->IsActive());
  EXPECT_FALSE(bareOut->IsActive());
  Call("instance_activate_region", {Real(100), Real(100), Real(100), Real(100), Bool(false)});
  EXPECT_TRUE(bareOut->IsActive());
}

TEST_F(GameBuiltins, RoomsAndTheGame) {
  const int r0 = Room_Add(new CRoom()), r1 = Room_Add(new CRoom()), r2 = Room_Add(new CRoom());
  const int32_t order[] = {r0, r1, r2};
  Room_SetOrder(order, 3);
  g_Room.currentIndex = r1;
  EXPECT_EQ(Text("room_next", {Real(r0)}), RealText(r1));
  EXPECT_EQ(Text("room_next", {Real(r2)}), RealText(-1));
  EXPECT_EQ(Text("room_previous", {Real(r0)}), RealText(-1));
  EXPECT_EQ(Text("room_previous", {Real(17)}), RealText(-1));
  Call("room_goto_next", {});
  EXPECT_EQ(g_Room.changeRequest, r2);
  Call("room_restart", {});
  EXPECT_EQ(g_Room.changeRequest, r1);
  Call("room_goto", {Real(r0)});
  EXPECT_EQ(g_Room.changeRequest, r0);
  Call("game_restart", {});
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_RESTART);
  EXPECT_EQ(Text("transition_exists", {Real(1)}), RealText(-1));

  g_Room.gameEnding = true;
  Call("game_end", {Real(3)});
  EXPECT_EQ(g_ProcessExitCode, 3);
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_RESTART) << "inside the game-end scripts only the code is kept";
  g_Room.gameEnding = false;
  Call("game_end", {Real(7)});
  EXPECT_EQ(g_ProcessExitCode, 7);
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_END_GAME);
  EXPECT_EQ(Log().back(), "###game_end###7\n");
  RValue code = Real(9);
  KTS_game_end(1, &code);
  EXPECT_EQ(g_ProcessExitCode, 9);
  g_Room.changeRequest = ROOM_CHANGE_NONE;
  g_Room.currentIndex = -1;
  Room_SetOrder(nullptr, 0);
  Room_DeleteAll();
}

TEST_F(GameBuiltins, ChangeAndTheSchedulerGoThroughTheirServices) {
  // The save and load built-ins are exercised end to end by the saved-game tests.
  // game_change ends this game and starts the executable again in place with the
  // parameters once it has ended.
  Call("game_change", {Str(""), Str("-game x.win")});
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_END_GAME);
  Runner_SetupRestart();
  EXPECT_TRUE(g_fRestart);
  const std::string line = Runner_CommandLine();
  EXPECT_EQ(line.substr(line.size() - 11), "-game x.win");
  g_fRestart = false;
  g_Room.changeRequest = ROOM_CHANGE_NONE;
  Runner_SetCommandLine(nullptr);

  EXPECT_EQ(Text("scheduler_resolution_get", {}), RealText(-1));
  Call("scheduler_resolution_set", {Real(2)});
  EXPECT_EQ(Text("scheduler_resolution_get", {}), RealText(2));
  Call("scheduler_resolution_set", {Real(0)});
  EXPECT_EQ(Text("scheduler_resolution_get", {}), RealText(-1));
}

TEST_F(GameBuiltins, SleepWaitsAtMostThreeSeconds) {
  FrameClock clock;
  clock.Install();
  Call("sleep", {Real(5000)});
  EXPECT_EQ(clock.SleptMicros(), 3000000);
  Call("sleep", {Real(20)});
  EXPECT_EQ(clock.SleptMicros(), 3020000);
}
}  // namespace
