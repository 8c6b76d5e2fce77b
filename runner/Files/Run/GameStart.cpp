// Game and room start and end.
#include "Files/Run/GameStart.h"

#include "Files/Buffer/Buffer_Table.h"

#include <cstdio>

#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Debug/Debugger.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/EffectsManager.h"
#include "Files/Run/Options.h"
#include "Files/Extension/Extension.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics/Camera.h"
#include "Files/IO/IO.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Particle/Particle.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/PointerArray.h"
#include "Files/Run/RoomChange.h"
#include "Files/Run/Step.h"
#include "Platform/Timing.h"
#include "RunnerMain.h"

namespace {
// Instance flag of a persistent instance that arrived from the previous room: it gets
// no creation events.
constexpr uint32_t INSTFLAG_CARRIED = 0x100;
// Destroyed, deactivated, persistent or awaiting deferred destruction.
constexpr uint32_t ROOM_END_MASK = INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED | INSTFLAG_PERSISTENT |
                                   INSTFLAG_DESTROY_DEFERRED;

// Other event subtypes of game and room start and end.
constexpr int OTHER_GAME_START = 2;
constexpr int OTHER_GAME_END = 3;
constexpr int OTHER_ROOM_START = 4;
constexpr int OTHER_ROOM_END = 5;

void ApplyAndRemove(CRoom* room) {
  Instance_ApplyDeferredChanges();
  if (room) room->RemoveDeadInstances();
}

void RunCode(CInstance* inst, int position) {
  CCode* code = Code_GetByIndex(position);
  if (!code) return;
  RValueHolder result;
  Code_Execute(inst, inst, code, result.get());
}

// Lets a carried instance go: to the collector, or deleted when the collector does not
// know it.
void DiscardCarried(CInstance* inst) {
  inst->Unlink();
  if (inst->m_gcIndex >= 0) {
    ObjectContainer_Remove(inst);
  } else {
    delete inst;
  }
}

// Lets persistent instances of an earlier game go: they would otherwise stay in
// their objects' lists and keep receiving events after a restart.
void ReleaseCarried() {
  for (int i = 0; i < g_Room.carry.count; ++i) {
    CInstance* inst = g_Room.carry.instances[i];
    g_Room.carry.instances[i] = nullptr;
    if (inst) DiscardCarried(inst);
  }
  RoomCarry_Free();
}

// The event context of room creation code: type -2, number and object -1.
struct RoomCreationContext {
  int type = g_Error.eventType, subtype = g_Error.eventSubtype, object = g_Error.eventObjectIndex;
  RoomCreationContext() {
    g_Error.eventObjectIndex = -1;
    g_Error.eventType = EVENT_CONTEXT_ROOM_CREATION;
    g_Error.eventSubtype = -1;
  }
  ~RoomCreationContext() {
    g_Error.eventType = type;
    g_Error.eventSubtype = subtype;
    g_Error.eventObjectIndex = object;
  }
  RoomCreationContext(const RoomCreationContext&) = delete;
  RoomCreationContext& operator=(const RoomCreationContext&) = delete;
};

void RunRoomCreationCode(CRoom* room) {
  CCode* code = Code_GetByIndex(room->m_creationCode);
  if (!code) return;
  RoomCreationContext context;
  const int slots =
      g_GameChunks.globalCount > g_GameChunks.instanceCount ? g_GameChunks.globalCount : g_GameChunks.instanceCount;
  QXObjectBase* self = QXObjectBase_AllocPooled((uint32_t)(slots > 0 ? slots : 1), VALUE_UNSET, OBJECT_KIND_STRUCT,
                                                false);
  RValueHolder result;
  Code_Execute(self, self, code, result.get());
}

// A persistent room entered again: its instances go back into their objects' lists,
// the id table and the collision index.
void ReenterPersistentRoom(CRoom* room) {
  for (CInstance* inst = room->m_active.head; inst; inst = inst->m_pRoomNext) {
    if (inst->m_pObject) inst->m_pObject->AddInstance(inst);
    Instance_AddToIdTable(inst);
    inst->m_instFlags &= ~INSTFLAG_IN_COLLISION_TREE;
  }
  for (CInstance* inst = room->m_deactivated.head; inst; inst = inst->m_pRoomNext) {
    inst->m_instFlags &= ~INSTFLAG_IN_COLLISION_TREE;
  }
  Instance_RebuildRTree(false);
}

CInstance* FindActiveById(CRoom* room, int32_t id) {
  for (CInstance* inst = room->m_active.head; inst; inst = inst->m_pRoomNext) {
    if (inst->id == id) return inst;
  }
  return nullptr;
}

// The layer a carried instance goes on: the room's layer of the carried name, made at
// the instance's depth when the room has none; -1 without a name.
int32_t CarriedLayer(CRoom* room, const char* name, float depth) {
  if (!name || !g_GameFile.modernRuntime) return -1;
  CLayer* layer = GetLayerFromName(room, name);
  if (!layer) layer = AddLayer(room, (int32_t)depth, name);
  return layer->id;
}

// Persistent instances from the previous room join this one.
void ReceiveCarried(CRoom* room) {
  for (int i = 0; i < g_Room.carry.count; ++i) {
    CInstance* inst = g_Room.carry.instances[i];
    g_Room.carry.instances[i] = nullptr;
    if (!inst) continue;
    const int32_t layerId = CarriedLayer(room, g_Room.carry.layerNames[i], inst->depth);
    if (CInstance* kept = FindActiveById(room, inst->id)) {
      // A persistent room that kept an instance with this id: it takes over the
      // arriving instance's state, and the arriving one goes.
      if (g_GameFile.modernRuntime) {
        kept->depth = inst->depth;
        RemoveInstanceFromLayer(room, kept);
      }
      kept->CopyFrom(inst, true);
      kept->m_instFlags = (kept->m_instFlags & ~(INSTFLAG_ON_LAYER | INSTFLAG_IN_COLLISION_TREE)) | INSTFLAG_CARRIED;
      kept->m_layerId = layerId;
      Layer_AddInstanceByDepth(room, kept);
      DiscardCarried(inst);
      continue;
    }
    // An element of the room data that names the instance's id gives way to it.
    if (g_GameFile.modernRuntime) {
      const int32_t holder = Layer_GetInstanceLayerID(room, inst->id);
      if (holder != -1) {
        CLayer* layer = GetLayerFromID(room, holder);
        for (CLayerElementBase* e = layer ? layer->elements.first : nullptr; e; e = e->next) {
          if (e->kind == LAYER_ELEMENT_INSTANCE && static_cast<CLayerInstanceElement*>(e)->instanceId == inst->id) {
            RemoveLayerElementByID(room, e->id, false, false);
            break;
          }
        }
      }
    }
    // The instance kept its object link while it waited.
    inst->m_instFlags |= INSTFLAG_BBOX_DIRTY;
    inst->MarkCollisionDirty();
    room->AppendActive(inst);
    Instance_AddToIdTable(inst);
    inst->m_instFlags = (inst->m_instFlags & ~(INSTFLAG_ON_LAYER | INSTFLAG_IN_COLLISION_TREE)) | INSTFLAG_CARRIED;
    inst->m_layerId = layerId;
    Layer_AddInstanceByDepth(room, inst);
    Instance_AddToRTree(inst);
    if (CObject* own = inst->m_pObject) {
      if (!(own->m_flags & (OBJECTFLAG_COLLISION_PAIR | OBJECTFLAG_COLLIDABLE))) {
        for (CObject* o = own->m_pParent; o; o = o->m_pParent) {
          if (o->m_flags & (OBJECTFLAG_COLLISION_PAIR | OBJECTFLAG_COLLIDABLE)) {
            own->m_flags |= OBJECTFLAG_COLLIDABLE;
            break;
          }
        }
      }
    }
  }
  RoomCarry_Free();
}

// The name of a persistent instance's layer for the next room; none for a layer made
// for a depth, or a layer that is gone.
const char* CarriedLayerName(CRoom* room, CInstance* inst) {
  if (!(inst->m_instFlags & INSTFLAG_ON_LAYER)) return nullptr;
  CLayer* layer = GetLayerFromID(room, inst->m_layerId);
  return layer && !layer->dynamic ? layer->name : nullptr;
}

// Pre-Create, pre-create code, Create and creation code of every instance the room
// made from its records, in the order they were made.
void PerformCreation(CRoom* room) {
  for (int k = 0; k < room->m_createdCount; ++k) {
    CInstance* inst = CInstance_FindById(room->m_pCreatedIds[k]);
    if (!inst) continue;
    if (inst->m_instFlags & INSTFLAG_CARRIED) {
      inst->m_instFlags &= ~INSTFLAG_CARRIED;
      continue;
    }
    if (inst->m_instFlags & (INSTFLAG_DESTROYED | INSTFLAG_DESTROY_DEFERRED)) continue;
    const CRoom::CreatedCodes codes = room->m_pCreatedCodes[k];
    Perform_Event_Object(inst, inst, inst->object_index, EVENT_PRE_CREATE, 0);
    RunCode(inst, codes.preCreateCode);
    Perform_Event_Object(inst, inst, inst->object_index, EVENT_CREATE, 0);
    RunCode(inst, codes.creationCode);
    inst->m_instFlags |= INSTFLAG_CREATED;
  }
  room->ClearCreatedList();
}
}  // namespace

CRoom* RunRoom_Get(int roomIndex) { return g_Room.runRooms.Get(roomIndex); }
int RunRoom_Count() { return (int)g_Room.runRooms.Length(); }

void RunRoom_FreeAll() {
  g_Room.runRooms.Clear();
  g_Room.current = nullptr;
  g_Room.currentIndex = -1;
}

void Room_SetCurrent(CRoom* room) { g_Room.current = room; }

void Run_Start() {
  if (!g_GameFile.debuggerDisabled) Profiler_Init(g_Options.profileDumpFile, g_Options.profileInterval);
  if (!g_FrameLoop.running) {
    g_FrameLoop.running = true;
    StartGame();
  }
  g_FrameLoop.pausedByDebugger = false;
  const int64_t now = Timing_Time();
  g_FrameLoop.frameStartTime = now;
  g_FrameLoop.secondStart = now;
  g_FrameLoop.fps = 0;
  g_FrameLoop.framesThisSecond = 0;
  ProcessMessages();
  Console_DebugPrintf("**********************************.\n");
  Console_DebugPrintf("Entering main loop.\n");
  Console_DebugPrintf("**********************************.\n");
  FrameBody_Start();
  g_GCFlags.mainLoopRunning = true;
}

void StartGame() {
  EffectsManager_Init();
  Console_DebugPrintf("Done g_EffectsManager.Init()\n");
  Console_DebugPrintf("Done RenderStateManager\n");
  CreateObjectLists();
  Console_DebugPrintf("Done ObjectLists\n");
  if (!Extension_Initialise()) return;
  Console_DebugPrintf("Done Extension_Initialize\n");
  if ((int)g_Room.runRooms.Length() < Room_Number()) g_Room.runRooms.SetLength((uint64_t)Room_Number());
  if (g_Room.carry.count > 0) {
    Console_DebugPrintf("Doing Persistent Instances\n");
    ReleaseCarried();
    Console_DebugPrintf("Done Persistent Instances\n");
  }
  RoomCarry_Free();

  int request = g_Room.changeRequest;
  if (request == ROOM_CHANGE_END_GAME || request == ROOM_CHANGE_ABORT) {
    Console_ReleasePrintf("Game ended before loading first room\n");
    g_FrameLoop.running = false;
    return;
  }
  // A standing request to load a saved game is not a room: the game starts at its
  // first room, and the load is dropped.
  if (request < 0) request = Room_First();
  if (!Room_Exists(request)) {
    Console_ReleasePrintf("ERROR!!! :: the game has no room %d to start in\n", request);
    g_Room.changeRequest = ROOM_CHANGE_ABORT;
    g_FrameLoop.running = false;
    return;
  }
  Console_DebugPrintf("About to startroom\n");
  StartRoom(request, true);
  if (g_Room.changeRequest >= 0) SwitchRoom(g_Room.changeRequest);
}

void StartRoom(int roomIndex, bool gameStart) {
  g_Room.changeRequest = ROOM_CHANGE_NONE;
  // Every room starts with the default text draw state; a new game also makes its
  // built-in font anew.
  if (gameStart) {
    Draw_ResetTextState();
  } else {
    Draw_ResetDefaults();
  }
  if (gameStart) IO_Clear();
  if (roomIndex >= (int)g_Room.runRooms.Length()) g_Room.runRooms.SetLength((uint64_t)roomIndex + 1);
  g_Room.currentIndex = roomIndex;
  CRoom* room = g_Room.runRooms.Get(roomIndex);
  const bool isNew = room == nullptr;
  if (room) {
    Room_SetCurrent(room);
    ReenterPersistentRoom(room);
  } else {
    room = new CRoom();
    g_Room.runRooms.Set(roomIndex, room);
    Room_SetCurrent(room);
    room->CopyFrom(Room_Data(roomIndex), false, true);
  }
  if (!Instance_GetRTree()) Instance_RebuildRTree(false);
  if (g_GameFile.modernRuntime) CameraManager().Init();
  Room_SetWindowSize();
  CreateRoomSequenceInstances(room);
  ParticleSystems_RoomStart();

  ReceiveCarried(room);
  if (isNew) PerformCreation(room);
  ApplyAndRemove(room);

  // A room change asked for while the room was being made waits until the room has
  // started: Game Start, the creation code and Room Start still run.
  const int pending = g_Room.changeRequest;
  g_Room.changeRequest = ROOM_CHANGE_NONE;
  if (gameStart) {
    Perform_Event_All(EVENT_OTHER, OTHER_GAME_START);
    ApplyAndRemove(room);
  }
  if (isNew) RunRoomCreationCode(room);
  Perform_Event_All(EVENT_OTHER, OTHER_ROOM_START);
  Layers_CallFXMethod("room_start", room, false);
  ApplyAndRemove(room);
  if (g_Room.changeRequest == ROOM_CHANGE_NONE) g_Room.changeRequest = pending;
}

void EndRoom(bool gameEnd) {
  CRoom* room = g_Room.current;
  if (!room) return;
  // The room's view cameras live on with a persistent room, for its next visit.
  for (const CRoomView& view : room->m_views) {
    if (view.cameraId == -1) continue;
    if (CCamera* camera = CameraManager().GetCamera(view.cameraId)) camera->m_persistent = room->m_persistent;
  }
  if (g_GameFile.modernRuntime) CameraManager().RoomEnd();
  ApplyAndRemove(room);
  const int saved = g_Room.changeRequest;
  g_Room.changeRequest = ROOM_CHANGE_NONE;
  Layers_CallFXMethod("room_end", room, false);
  Perform_Event_All(EVENT_OTHER, OTHER_ROOM_END);
  ApplyAndRemove(room);
  if (gameEnd) {
    Perform_Event_All(EVENT_OTHER, OTHER_GAME_END);
    room->PerformCleanUpEvents();
    ApplyAndRemove(room);
  }
  g_Room.changeRequest = saved;
  IO_VirtualKey_ClearAll();
  Instance_ApplyReactivations();

  ParticleSystems_RoomEnd();
  RoomCarry_Free();
  for (CInstance* inst = room->m_active.head; inst; inst = inst->m_pRoomNext) {
    if ((inst->m_instFlags & ROOM_END_MASK) == INSTFLAG_PERSISTENT) RoomCarry_Append(inst, CarriedLayerName(room, inst));
  }
  if (room->m_persistent) {
    for (int i = 0; i < g_Room.carry.count; ++i) room->DetachInstance(g_Room.carry.instances[i]);
  }
  ApplyAndRemove(room);
  g_Instances.activeListDirty = g_Instances.deactivatedListDirty = true;

  if (room->m_persistent) {
    // The room keeps its instances for the next visit, out of every table meanwhile;
    // each keeps the id of its layer, to go back on it when the room starts again.
    for (CInstance* inst = room->m_active.head; inst; inst = inst->m_pRoomNext) {
      if (inst->m_instFlags & ROOM_END_MASK) continue;
      if (inst->m_pObject) inst->m_pObject->RemoveInstance(inst);
      const int32_t layerId = inst->m_layerId;
      RemoveInstanceFromLayer(room, inst);
      inst->m_layerId = layerId;
      Instance_RemoveFromIdTable(inst);
    }
    FreeRoomLayerElements(room);
    RTree_Reset();
  } else {
    FreeRoomLayerElements(room);
    // The room's destructor performs Clean Up on the instances that stay behind.
    // A room that is not one of the running rooms belongs to whoever made it.
    const int index = g_Room.currentIndex;
    if (g_Room.runRooms.Get(index) == room) g_Room.runRooms.ReleaseElement(index);
    g_Room.current = nullptr;
    RTree_Reset();
  }
  g_Instances.pendingActivation.count = 0;
}

void SwitchRoom(int roomIndex) {
  if (g_GameFile.modernRuntime && !g_GameFile.debuggerDisabled) {
    char text[512];
    std::snprintf(text, sizeof(text), "Room switch from %s to %s", Room_Name(g_Room.currentIndex), Room_Name(roomIndex));
    Debug_AddMessage(text, 2);
  }
  EndRoom(false);
  StartRoom(roomIndex, false);
}

void EndGame() {
  try {
    EndRoom(true);
    RunRoom_FreeAll();
    // Buffers that pending loads still use go when their events are delivered.
    Buffer_FreeAll();
    if (Extension_Finalise()) {
      RTree_Reset();
      Layers_FreeAllFX();
      GC_Collect(4);
    }
  } catch (const QXKTSException& e) {
    Error_ReportUnhandledException(&e.value);
  }
}

void Instance_FreePersistent() { ReleaseCarried(); }
