// The game group's registration and its instance, room and game built-ins: creating,
// copying, changing, destroying, counting and finding instances, activating and
// deactivating them, room navigation, ending, restarting, changing, saving and loading
// the game, the scheduler resolution and sleeping.
#include "Files/Function/Function_Game.h"

#include "Files/Run/FrameLoop.h"
#include "RunnerMain.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Function/Function_GameTable.h"
#include "Files/Object/CollisionQueries.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/InstanceServices.h"
#include "Files/Object/Object.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameSave.h"
#include "Files/Run/RoomChange.h"
#include "Files/Sprite/Sprite.h"
#include "Platform/Timing.h"

GameFunctionState g_GameFunctions;

void GameFunctions_ResetState() {
  InstanceArray_Free(&g_GameFunctions.activeSnapshot);
  InstanceArray_Free(&g_GameFunctions.deactivatedSnapshot);
  g_GameFunctions = GameFunctionState{};
}

// --- registration -----------------------------------------------------------------------------

void InitGameFunctions() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
#define KW_GAME_BUILTIN_ENTRY(name, fn, argc) {name, fn, argc},
  static const Entry kEntries[] = {KW_GAME_BUILTINS(KW_GAME_BUILTIN_ENTRY)};
#undef KW_GAME_BUILTIN_ENTRY
  static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == GAME_BUILTIN_COUNT, "the game group has 101 built-ins");
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}

// --- shared helpers ---------------------------------------------------------------------------

void RValue_SetInstanceOrNone(RValue* result, const CInstance* inst) {
  if (inst) {
    RValue_SetInstanceRef(result, inst->id);
  } else {
    RValue_SetReal(result, INSTANCE_NONE);
  }
}

CInstance* GameBuiltin_SelfInstance(QXObjectBase* self) {
  if (self && self->m_kind == OBJECT_KIND_INSTANCE) return static_cast<CInstance*>(self);
  ReportRuntimeError("current self is not an instance");
  return nullptr;
}

bool GameBuiltin_IsActiveInstance(const QXObjectBase* obj) {
  return obj && obj->m_kind == OBJECT_KIND_INSTANCE && static_cast<const CInstance*>(obj)->IsActive();
}

bool GameBuiltin_HasSpriteOrMask(const CInstance* inst) {
  auto valid = [](int index) { return index >= 0 && Sprite_Exists(index); };
  return valid(inst->sprite_index) || valid(inst->mask_index);
}

namespace {
constexpr uint32_t kGone = INSTFLAG_DESTROYED | INSTFLAG_DESTROY_DEFERRED;
// Deactivated and neither destroyed nor waiting for a deferred destruction.
inline bool Reactivatable(const CInstance* inst) {
  return (inst->m_instFlags & INSTFLAG_INACTIVE_MASK) == INSTFLAG_DEACTIVATED;
}

inline bool ManagedLockHeld() {
  const RollbackManagedObjectLock& lock = g_VariableAccess.rollbackLock;
  return lock.managedSession && lock.lockCount > 0;
}

inline bool IsInstanceOf(const CInstance* inst, int objectIndex) {
  return inst->object_index == objectIndex || Object_IsChildOf(inst->m_pObject, objectIndex);
}

// --- activation snapshots -----------------------------------------------------------------

const InstanceArray& ActiveSnapshot() {
  g_GameFunctions.activeSnapshot.count = 0;
  if (g_Room.current) {
    for (CInstance* c = g_Room.current->m_active.head; c; c = c->m_pRoomNext)
      InstanceArray_Append(&g_GameFunctions.activeSnapshot, c);
  }
  g_Instances.activeListDirty = false;
  return g_GameFunctions.activeSnapshot;
}

// With a test, each instance is handed to it before it is appended.
template <typename Test>
const InstanceArray& DeactivatedSnapshot(Test test) {
  g_GameFunctions.deactivatedSnapshot.count = 0;
  if (g_Room.current) {
    // Instances deactivated during this stage are still on the active list.
    if (g_Instances.pendingActivation.count > 0) {
      for (CInstance* c = g_Room.current->m_active.head; c; c = c->m_pRoomNext) {
        if (!(c->m_instFlags & INSTFLAG_DEACTIVATED)) continue;
        test(c);
        InstanceArray_Append(&g_GameFunctions.deactivatedSnapshot, c);
      }
    }
    for (CInstance* c = g_Room.current->m_deactivated.head; c; c = c->m_pRoomNext) {
      test(c);
      InstanceArray_Append(&g_GameFunctions.deactivatedSnapshot, c);
    }
  }
  g_Instances.deactivatedListDirty = false;
  return g_GameFunctions.deactivatedSnapshot;
}
const InstanceArray& DeactivatedSnapshot() {
  return DeactivatedSnapshot([](CInstance*) {});
}


void StoreRegion(const RValue* args) {
  g_GameFunctions.region.left = QXGetArgFloat(args, 0);
  g_GameFunctions.region.top = QXGetArgFloat(args, 1);
  g_GameFunctions.region.right = g_GameFunctions.region.left + QXGetArgFloat(args, 2);
  g_GameFunctions.region.bottom = g_GameFunctions.region.top + QXGetArgFloat(args, 3);
  g_GameFunctions.region.inside = QXGetArgBool(args, 4);
}

// Strict comparisons: a box that only touches the region is inside it.
bool BoxOutsideRegion(CInstance* inst) {
  inst->UpdateBBox(true);
  const GameRegion& r = g_GameFunctions.region;
  return inst->bbox_top > r.bottom || r.top > inst->bbox_bottom || inst->bbox_left > r.right ||
         r.left > inst->bbox_right;
}

// --- creation ---------------------------------------------------------------------------------

// The init struct of the creation built-ins: a fifth argument must be one.
QXObjectBase* InitStructArgument(int argc, RValue* args) {
  if (argc < 5) return nullptr;
  const RValue& v = args[4];
  if ((v.kind & KIND_MASK) == VALUE_OBJECT && v.pObj) return v.pObj;
  ReportRuntimeError("argument 5 needs to be a struct");
  return nullptr;
}

bool CheckObjectForCreation(int objectIndex) {
  if (Object_Exists(objectIndex)) return true;
  ReportRuntimeError("Creating instance for non-existing object: %d", objectIndex);
  return false;
}

void GameEnd(int argc, const RValue* args) {
  if (argc > 0) g_ProcessExitCode = QXGetArgInt32(args, 0);
  if (g_Room.gameEnding) return;
  Game_End();
  Console_DebugPrintf("###game_end###%d\n", g_ProcessExitCode);
}

int CountForTarget(QXObjectBase* self, QXObjectBase* other, int target) {
  if (target == TARGET_OTHER) return GameBuiltin_IsActiveInstance(other) ? 1 : 0;
  if (target == TARGET_SELF) return GameBuiltin_IsActiveInstance(self) ? 1 : 0;
  return Instance_Number(target);
}
}  // namespace

CInstance* Instance_CreateLayer(int objectIndex, float x, float y, int layerId, QXObjectBase* sequenceInstance,
                                QXObjectBase* initStruct) {
  CRoom* room = g_Room.current;
  if (!room || !CheckObjectForCreation(objectIndex)) return nullptr;
  CLayer* layer = GetLayerFromID(room, layerId);
  if (!layer) {
    Console_DebugPrintf("Specified layer does not exist\n");
    return nullptr;
  }
  return Instance_FinishCreation(room->CreateInstanceOnLayer(x, y, layer, objectIndex), sequenceInstance, initStruct);
}

CInstance* Instance_CreateLayerByName(int objectIndex, float x, float y, const char* layerName,
                                      QXObjectBase* sequenceInstance, QXObjectBase* initStruct) {
  CRoom* room = g_Room.current;
  if (!room || !CheckObjectForCreation(objectIndex)) return nullptr;
  CLayer* layer = GetLayerFromName(room, layerName);
  if (!layer) {
    ReportRuntimeError("instance_create_layer :: specified layer \"%s\" does not exist", layerName);
    return nullptr;
  }
  return Instance_FinishCreation(room->CreateInstanceOnLayer(x, y, layer, objectIndex), sequenceInstance, initStruct);
}

// --- destruction ------------------------------------------------------------------------------

void Instance_Destroy(QXObjectBase* self, QXObjectBase* other, int target, bool executeEvent, bool noDefer) {
  InstanceIterator it;
  it.Init(target, self, other);
  for (QXObjectBase* obj; (obj = it.Current()) != nullptr; it.Next()) {
    if (obj->m_kind != OBJECT_KIND_INSTANCE) {
      ReportRuntimeError("not an instance");
      continue;
    }
    CInstance* inst = static_cast<CInstance*>(obj);
    if (inst->m_pObject && (inst->m_pObject->m_flags & OBJECTFLAG_MANAGED) && ManagedLockHeld()) {
      ReportRuntimeError(
          "Unable to destroy managed object during draw or destroy event and before the rollback start event.");
      continue;
    }
    if (inst->m_instFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED)) continue;
    if (!noDefer && (inst->m_instFlags & INSTFLAG_MANAGED) && g_GameFunctions.rollbackDestroy.active) {
      // The room's removal pass destroys it once the frame is confirmed.
      if (!(inst->m_instFlags & INSTFLAG_DESTROY_DEFERRED)) {
        inst->m_instFlags |= INSTFLAG_DESTROY_DEFERRED;
        ++g_GameFunctions.rollbackDestroy.deferredDestroyCount;
        inst->m_deferredDestroyFrame = g_GameFunctions.rollbackDestroy.destroyFrame;
        if (executeEvent) {
          inst->m_instFlags |= INSTFLAG_DEFERRED_DESTROY_EVENTS;
        } else {
          inst->m_instFlags &= ~INSTFLAG_DEFERRED_DESTROY_EVENTS;
        }
      }
      continue;
    }
    if (executeEvent) {
      inst->Destroy();
    } else {
      Perform_Event(inst, inst, EVENT_CLEANUP, 0);
      Instance_MarkDestroyed(inst);
    }
  }
}

void KTS_instance_destroy(QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  int target = TARGET_SELF;
  bool executeEvent = true;
  if (argc >= 2) {
    target = RValue_ToInt32(&args[0]);
    executeEvent = RValue_ToBool(&args[1]);
  } else if (argc == 1) {
    target = RValue_ToInt32(&args[0]);
  }
  Instance_Destroy(self, other, target, executeEvent, false);
}

int32_t KTS_instance_exists(QXObjectBase* self, QXObjectBase* other, int32_t id) {
  return CountForTarget(self, other, id);
}

void KTS_game_end(int argc, RValue* args) { GameEnd(argc, args); }

// --- instance built-ins -------------------------------------------------------------------------

void F_InstanceCreateDepth(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  const float x = QXGetArgFloat(args, 0);
  const float y = QXGetArgFloat(args, 1);
  const int depth = QXGetArgInt32(args, 2);
  const int object = QXGetArgInt32(args, 3);
  QXObjectBase* initStruct = InitStructArgument(argc, args);
  CInstance* inst = Instance_CreateDepth(object, x, y, depth, nullptr, initStruct);
  RValue_SetInstanceRef(&result, inst ? inst->id : -1);
}

void F_InstanceCreateLayer(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  const float x = QXGetArgFloat(args, 0);
  const float y = QXGetArgFloat(args, 1);
  const int object = QXGetArgInt32(args, 3);
  QXObjectBase* initStruct = InitStructArgument(argc, args);
  CInstance* inst;
  if ((args[2].kind & KIND_MASK) == VALUE_STRING) {
    inst = Instance_CreateLayerByName(object, x, y, QXGetArgString(args, 2), nullptr, initStruct);
  } else {
    inst = Instance_CreateLayer(object, x, y, QXGetArgInt32(args, 2), nullptr, initStruct);
  }
  RValue_SetInstanceRef(&result, inst ? inst->id : INSTANCE_NONE);
}

void F_InstanceCopy(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const bool performEvent = QXGetArgBool(args, 0);
  if (!g_Room.current) {
    RValue_SetReal(&result, -1);
    return;
  }
  if (!self || self->m_kind != OBJECT_KIND_INSTANCE) {
    ReportRuntimeError("not an instance");
    RValue_SetReal(&result, -1);
    return;
  }
  CInstance* copy = Instance_Copy(static_cast<CInstance*>(self), performEvent);
  RValue_SetInstanceOrNone(&result, copy);
}

void F_InstanceChange(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const int object = QXGetArgInt32(args, 0);
  const bool performEvents = QXGetArgBool(args, 1);
  if (self && self->m_kind == OBJECT_KIND_INSTANCE) {
    CObject* own = static_cast<CInstance*>(self)->m_pObject;
    if (own && (own->m_flags & OBJECTFLAG_MANAGED) && ManagedLockHeld()) {
      ReportRuntimeError("Unable to change managed object: %s", g_VariableAccess.rollbackLock.reason);
      return;
    }
  }
  Instance_ChangeObject(self, object, performEvents);
}

void F_InstanceDestroy(RValue&, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  int target = TARGET_SELF;
  bool executeEvent = true;
  if (argc >= 1) target = QXGetArgInt32(args, 0);
  if (argc >= 2) executeEvent = QXGetArgBool(args, 1);
  Instance_Destroy(self, other, target, executeEvent, false);
}

void F_InstanceExists(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  // Undefined and arrays name no instance; the lists are not walked for them.
  if (args[0].kind == VALUE_UNDEFINED || args[0].kind == VALUE_ARRAY) {
    RValue_SetReal(&result, 0);
    return;
  }
  InstanceIterator it;
  it.Init(QXGetArgInt32(args, 0), self, other);
  bool found = false;
  for (QXObjectBase* obj; !found && (obj = it.Current()) != nullptr; it.Next())
    found = GameBuiltin_IsActiveInstance(obj);
  RValue_SetReal(&result, found ? 1 : 0);
}

void F_InstanceNumber(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  RValue_SetReal(&result, CountForTarget(self, other, QXGetArgInt32(args, 0)));
}

void F_InstanceFind(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  const int target = QXGetArgInt32(args, 0);
  const int n = QXGetArgInt32(args, 1);
  InstanceIterator it;
  it.Init(target, self, other);
  int counter = -1;
  for (QXObjectBase* obj; (obj = it.Current()) != nullptr; it.Next()) {
    if (!GameBuiltin_IsActiveInstance(obj)) continue;
    if (++counter == n) {
      RValue_SetInstanceRef(&result, static_cast<CInstance*>(obj)->id);
      return;
    }
  }
  RValue_SetReal(&result, INSTANCE_NONE);
}

void F_InstanceNearest(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  RValue_SetInstanceOrNone(&result, Instance_Nearest(x, y, QXGetArgInt32(args, 2)));
}

void F_InstanceFurthest(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  RValue_SetInstanceOrNone(&result, Instance_Furthest(x, y, QXGetArgInt32(args, 2)));
}

void F_InstanceIdGet(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int n = QXGetArgInt32(args, 0);
  CRoom* room = g_Room.current;
  if (room && n >= 0 && n < room->m_active.count) {
    CInstance* c = room->m_active.head;
    for (int i = 0; i < n && c; ++i) c = c->m_pRoomNext;
    if (c) {
      RValue_SetReal(&result, c->id);
      return;
    }
  }
  RValue_SetReal(&result, INSTANCE_NONE);
}

// --- activation ---------------------------------------------------------------------------------

void F_InstanceDeactivateAll(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const bool notMe = QXGetArgBool(args, 0);
  const InstanceArray& active = ActiveSnapshot();
  for (int i = 0; i < active.count; ++i) {
    if (active.items[i]->IsActive()) active.items[i]->Deactivate();
  }
  if (notMe && self && self->m_kind == OBJECT_KIND_INSTANCE) {
    CInstance* me = static_cast<CInstance*>(self);
    if (!(me->m_instFlags & kGone)) me->Activate();
  }
}

void F_InstanceDeactivateObject(RValue&, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  InstanceIterator it;
  it.Init(QXGetArgInt32(args, 0), self, other);
  for (QXObjectBase* obj; (obj = it.Current()) != nullptr; it.Next()) {
    if (GameBuiltin_IsActiveInstance(obj)) static_cast<CInstance*>(obj)->Deactivate();
  }
}

void F_InstanceDeactivateRegion(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  StoreRegion(args);
  const bool notMe = QXGetArgBool(args, 5);
  g_GameFunctions.activeSnapshot.count = 0;
  g_Instances.activeListDirty = true;
  CRoom* room = g_Room.current;
  if (!room) return;
  auto consider = [](CInstance* c) {
    if (BoxOutsideRegion(c) != g_GameFunctions.region.inside) c->Deactivate();
  };
  for (CInstance* c = room->m_active.head; c; c = c->m_pRoomNext) {
    if (c->IsActive()) consider(c);
  }
  // Instances reactivated during this stage are still on the deactivated list.
  if (g_Instances.pendingActivation.count > 0) {
    for (CInstance* c = room->m_deactivated.head; c; c = c->m_pRoomNext) {
      if (c->IsActive()) consider(c);
    }
  }
  if (notMe && self && self->m_kind == OBJECT_KIND_INSTANCE && Reactivatable(static_cast<CInstance*>(self))) {
    static_cast<CInstance*>(self)->Activate();
  }
}

void F_InstanceActivateAll(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {
  const InstanceArray& deactivated = DeactivatedSnapshot();
  for (int i = 0; i < deactivated.count; ++i) {
    CInstance* c = deactivated.items[i];
    if (!Reactivatable(c)) continue;
    InstanceArray_Append(&g_Instances.pendingActivation, c);
    c->SetDeactivated(false);
  }
}

void F_InstanceActivateObject(RValue&, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  const int target = QXGetArgInt32(args, 0);
  if (target == TARGET_SELF || target == TARGET_OTHER) {
    QXObjectBase* obj = target == TARGET_SELF ? self : other;
    if (obj && obj->m_kind == OBJECT_KIND_INSTANCE && !(static_cast<CInstance*>(obj)->m_instFlags & kGone)) {
      static_cast<CInstance*>(obj)->Activate();
    }
    return;
  }
  if (target >= INSTANCE_ID_BASE) {
    CInstance* c = CInstance_FindById(target);
    if (c && Reactivatable(c)) c->Activate();
    return;
  }
  if (target != TARGET_ALL && target < 0) return;
  const InstanceArray& deactivated = DeactivatedSnapshot();
  for (int i = 0; i < deactivated.count; ++i) {
    CInstance* c = deactivated.items[i];
    if (Reactivatable(c) && (target == TARGET_ALL || IsInstanceOf(c, target))) c->Activate();
  }
}

void F_InstanceActivateRegion(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  StoreRegion(args);
  DeactivatedSnapshot([](CInstance* c) {
    bool outside;
    if (GameBuiltin_HasSpriteOrMask(c)) {
      outside = BoxOutsideRegion(c);
    } else {
      const GameRegion& r = g_GameFunctions.region;
      outside = c->y > r.bottom || r.top > c->y || c->x > r.right || c->x < r.left;
    }
    if (outside != g_GameFunctions.region.inside && Reactivatable(c)) c->Activate();
  });
}

// --- rooms ----------------------------------------------------------------------------------------

void F_RoomGoto(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) { Room_RequestGoto(QXGetArgInt32(args, 0)); }
void F_RoomGotoNext(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) { Room_RequestNext(); }
void F_RoomGotoPrevious(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) { Room_RequestPrevious(); }
void F_RoomRestart(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) { Room_RequestGoto(g_Room.currentIndex); }
void F_RoomNext(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, Room_Next(QXGetArgInt32(args, 0)));
}
void F_RoomPrevious(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, Room_Previous(QXGetArgInt32(args, 0)));
}

// --- the game -------------------------------------------------------------------------------------

void F_GameEnd(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) { GameEnd(argc, args); }
void F_GameRestart(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) { Game_RequestRestart(); }

void F_GameChange(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* workingDirectory = QXGetArgString(args, 0);
  const char* parameters = QXGetArgString(args, 1);
  if (Runner_RequestRestartWith(workingDirectory, parameters)) Game_End();
}

void F_GameSave(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* file = QXGetArgString(args, 0);
  GameSave_SaveToFile(file);
}
void F_GameSaveBuffer(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int buffer = QXGetArgInt32(args, 0);
  GameSave_SaveToBuffer(buffer);
}
void F_GameLoad(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* file = QXGetArgString(args, 0);
  GameSave_QueueLoad(file);
}
void F_GameLoadBuffer(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int buffer = QXGetArgInt32(args, 0);
  GameSave_QueueLoadBuffer(buffer);
}

void F_TransitionNoOp(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetReal(&result, -1); }

void F_Sleep(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Timing_WaitMicroseconds(Real_TruncInt64(QXGetArgReal(args, 0) * 1000.0), false);
}

void F_SchedulerResolutionSet(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int ms = QXGetArgInt32(args, 0);
  SetSchedulerResolution(ms);
}
void F_SchedulerResolutionGet(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, GetSchedulerResolution());
}
