// The room record: settings, the instance lists, making instances inside the room,
// moving them between the lists, removing destroyed ones, the per-step layer upkeep and
// starting a running copy of a template; the room table and the room order.
#include "Files/Room/Room.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Files/Code/Code.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/RefString.h"
#include "Files/Graphics/Camera.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Background/Background.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerMaps.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Sprite/Sprite.h"
#include "Platform/MemoryManager.h"
#include "Platform/StateReset.h"

RoomState g_Room;
static_assert(INSTANCE_ID_BASE == 100000, "RoomState::lastInstanceId starts at the instance id base");

void Room_SetLastIds(uint32_t lastInstanceId, uint32_t lastTileId) {
  g_Room.lastInstanceId = (int32_t)lastInstanceId;
  g_Room.lastTileId = (int32_t)lastTileId;
}

namespace {
void ListAppend(CRoomInstanceList& list, CInstance* inst) {
  inst->m_pRoomNext = nullptr;
  inst->m_pRoomPrev = list.tail;
  if (list.tail) {
    list.tail->m_pRoomNext = inst;
  } else {
    list.head = inst;
  }
  list.tail = inst;
  ++list.count;
  inst->m_pRoomList = &list;
  inst->m_roomSlot = list.lookahead.Append(inst, nullptr, [](const void* record, int32_t index) {
    static_cast<CInstance*>(const_cast<void*>(record))->m_roomSlot = index;
  });
}

void ListRemove(CRoomInstanceList& list, CInstance* inst) {
  if (inst->m_pRoomPrev) {
    inst->m_pRoomPrev->m_pRoomNext = inst->m_pRoomNext;
  } else if (list.head == inst) {
    list.head = inst->m_pRoomNext;
  } else {
    return;  // not on this list
  }
  if (inst->m_pRoomNext) {
    inst->m_pRoomNext->m_pRoomPrev = inst->m_pRoomPrev;
  } else {
    list.tail = inst->m_pRoomPrev;
  }
  inst->m_pRoomNext = inst->m_pRoomPrev = nullptr;
  inst->m_pRoomList = nullptr;
  list.lookahead.Remove(inst->m_roomSlot);
  inst->m_roomSlot = -1;
  --list.count;
}

void SetText(char** field, const char* text) {
  MemFree(*field);
  *field = text ? QXStrDup(text) : nullptr;
}

template <typename T>
T* CopyArray(const T* from, int count) {
  if (!from || count <= 0) return nullptr;
  T* to = (T*)MemAlloc_CodeMain(sizeof(T) * (size_t)count);
  std::memcpy((void*)to, (const void*)from, sizeof(T) * (size_t)count);
  return to;
}

void IdList_Append(RoomIdList& list, int32_t id) {
  if (list.count == list.capacity) {
    list.capacity = list.capacity ? list.capacity * 2 : 1;
    list.ids = (int32_t*)MemRealloc_CodeMain(list.ids, sizeof(int32_t) * (size_t)list.capacity);
  }
  list.ids[list.count++] = id;
}

// Removes the first equal entry by moving the last one into its place.
void IdList_Remove(RoomIdList& list, int32_t id) {
  for (int i = 0; i < list.count; ++i) {
    if (list.ids[i] == id) {
      list.ids[i] = list.ids[--list.count];
      return;
    }
  }
}

void IdList_Free(RoomIdList& list) {
  MemFree(list.ids);
  list = RoomIdList{};
}

// One step of an element's animation, wrapped once around the frame count.
float WrapFrame(float frame, int count) {
  const float n = (float)count;
  if (frame >= n) return frame - n;
  if (frame < 0) return frame + n;
  return frame;
}

// Clean Up of a dying room must not throw out of its destructor: an error goes to
// the unhandled-error report, as an event dispatched without a script frame does.
void CleanUp(CInstance* inst) {
  inst->m_instFlags |= INSTFLAG_DESTROY_BEGUN;
  try {
    Perform_Event(inst, inst, EVENT_CLEANUP, 0);
  } catch (const QXKTSException& e) {
    g_pfnReportUnhandledException(e);
  }
}
}  // namespace

CRoom::CRoom() : m_pLayerMaps(new RoomLayerMaps()) { Clear(); }

CRoom::~CRoom() {
  CRoom* previous = g_Room.current;
  g_Room.current = this;
  if (g_GameFile.modernRuntime) {
    for (CInstance* inst = m_active.head; inst;) {
      CInstance* next = inst->m_pRoomNext;
      if (!(inst->m_instFlags & (INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED | INSTFLAG_PERSISTENT))) CleanUp(inst);
      inst = next;
    }
    for (CInstance* inst = m_deactivated.head; inst;) {
      CInstance* next = inst->m_pRoomNext;
      if (!(inst->m_instFlags & (INSTFLAG_DESTROYED | INSTFLAG_PERSISTENT))) CleanUp(inst);
      inst = next;
    }
  }
  // Persistent instances on their way to the next room stay alive.
  for (int i = 0; i < g_Room.carry.count; ++i) {
    CInstance* inst = g_Room.carry.instances[i];
    if (!inst) continue;
    for (CInstance* c = m_active.head; c; c = c->m_pRoomNext) {
      if (c == inst) {
        DetachInstance(inst);
        break;
      }
    }
  }
  while (m_active.head) RemoveInstance(m_active.head);
  while (m_deactivated.head) RemoveInstance(m_deactivated.head);
  Room_FreeAllLayers(this);
  g_Room.current = previous == this ? nullptr : previous;
  FreeRecords();
  FreeCreatedList();
  SetTileCapacity(0);
  IdList_Free(m_sequenceElements);
  IdList_Free(m_effectLayers);
  delete m_pLayerMaps;
  MemFree(m_pName);
  MemFree(m_pCaption);
}

void CRoom::Clear() {
  SetText(&m_pCaption, nullptr);
  m_speed = 30;
  m_persistent = false;
  m_width = 640;
  m_height = 480;
  m_colour = 0xC0C0C0;
  m_showColour = true;
  m_viewsEnabled = false;
  m_clearWithWindowColour = false;
  m_clearDisplayBuffer = false;
  for (CRoomView& v : m_views) v = CRoomView{};
  for (CRoomBackground& b : m_backgrounds) b = CRoomBackground{};
  m_creationCode = -1;
  m_physicsEnabled = false;
  FreeCreatedList();
  SetTileCapacity(0);
  m_tileCount = 0;
  m_lastTileIndex = -1;
  Room_FreeAllLayers(this);
  m_sequenceElements.count = 0;
}

void CRoom::FreeCreatedList() {
  MemFree(m_pCreatedIds);
  MemFree(m_pCreatedCodes);
  m_pCreatedIds = nullptr;
  m_pCreatedCodes = nullptr;
  m_createdCount = 0;
}

void CRoom::FreeRecords() {
  if (m_ownsRecords) {
    MemFree(m_pInstanceRecords);
    MemFree(m_pTileRecords);
  }
  m_pInstanceRecords = nullptr;
  m_instanceRecordCount = 0;
  m_pTileRecords = nullptr;
  m_tileRecordCount = 0;
}

void CRoom::CopyRecords(const CRoom* source) {
  const bool owns = m_ownsRecords;
  FreeRecords();
  if (owns) {
    m_pInstanceRecords = CopyArray(source->m_pInstanceRecords, source->m_instanceRecordCount);
    m_pTileRecords = CopyArray(source->m_pTileRecords, source->m_tileRecordCount);
  } else {
    m_pInstanceRecords = source->m_pInstanceRecords;
    m_pTileRecords = source->m_pTileRecords;
  }
  m_instanceRecordCount = source->m_instanceRecordCount;
  m_tileRecordCount = source->m_tileRecordCount;
}

void CRoom::CopyFrom(const CRoom* source, bool clearFirst, bool createInstances) {
  if (clearFirst) Clear();
  if (!source) return;
  SetText(&m_pName, source->m_pName);
  SetText(&m_pCaption, source->m_pCaption);
  m_speed = source->m_speed;
  m_persistent = source->m_persistent;
  m_width = source->m_width;
  m_height = source->m_height;
  m_colour = source->m_colour;
  m_showColour = source->m_showColour;
  m_viewsEnabled = source->m_viewsEnabled;
  m_clearWithWindowColour = source->m_clearWithWindowColour;
  m_clearDisplayBuffer = source->m_clearDisplayBuffer;
  for (int i = 0; i < ROOM_VIEW_COUNT; ++i) {
    m_views[i] = source->m_views[i];
    // The running room's views get cameras of their own, copied from the template's.
    if (g_GameFile.modernRuntime) {
      const CCamera* camera = CameraManager().CopyCamera(source->m_views[i].cameraId);
      m_views[i].cameraId = camera ? camera->GetID() : -1;
    }
  }
  m_creationCode = source->m_creationCode;
  m_physicsEnabled = source->m_physicsEnabled;
  m_gravityX = source->m_gravityX;
  m_gravityY = source->m_gravityY;
  m_pixelsToMetres = source->m_pixelsToMetres;
  Room_CopyLayers(this, source);
  CopyRecords(source);
  if (createInstances) {
    CreateRecordInstances();
  } else if (!m_ownsRecords) {
    SetTileCapacity(source->m_tileCount);
    if (source->m_tileCount > 0) {
      std::memcpy((void*)m_pTiles, (const void*)source->m_pTiles, sizeof(RoomTile) * (size_t)source->m_tileCount);
    }
    m_tileCount = source->m_tileCount;
  }
}

void CRoom::CreateRecordInstances() {
  if (m_instanceRecordCount > 0) {
    FreeCreatedList();
    m_pCreatedIds = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)m_instanceRecordCount);
    m_pCreatedCodes = (CreatedCodes*)MemAlloc_CodeMain(sizeof(CreatedCodes) * (size_t)m_instanceRecordCount);
  }
  for (int i = 0; i < m_instanceRecordCount; ++i) {
    const RoomInstanceRecord& r = m_pInstanceRecords[i];
    if (r.objectIndex < 0) continue;
    // A carried persistent instance with this id takes the record's place.
    if (RoomCarry_ContainsId(r.id)) continue;
    CInstance* inst = new CInstance(r.x, r.y, r.id, r.objectIndex, true);
    inst->SetImageXScale(r.xscale);
    inst->SetImageYScale(r.yscale);
    inst->image_speed = r.imageSpeed;
    inst->image_index = (float)r.imageIndex;
    inst->image_blend = r.colour & 0xFFFFFF;
    inst->image_alpha = (float)(r.colour >> 24) / 255.0f;
    inst->UpdateSimpleDrawFlag();
    inst->SetImageAngle(r.angle);
    // Error texts of what follows name the instance's object.
    g_Error.eventObjectIndex = r.objectIndex;
    // The layer whose instance element carries the id; none for rooms without layers
    // (the room start places those by depth).
    Layer_AddInstance(this, GetLayerFromID(this, Layer_GetInstanceLayerID(this, r.id)), inst);
    LinkNew(inst);
    m_pCreatedIds[m_createdCount] = r.id;
    m_pCreatedCodes[m_createdCount++] = CreatedCodes{r.creationCode, r.preCreateCode};
  }
  m_tileCount = 0;
  SetTileCapacity(m_tileRecordCount);
  for (int i = 0; i < m_tileRecordCount; ++i) {
    const RoomTileRecord& r = m_pTileRecords[i];
    RoomTile& t = m_pTiles[m_tileCount++];
    t.x = (float)r.x;
    t.y = (float)r.y;
    t.backgroundIndex = r.backgroundIndex;
    t.sourceX = r.sourceX;
    t.sourceY = r.sourceY;
    t.width = r.width;
    t.height = r.height;
    t.depth = (float)r.depth;
    t.id = r.id;
    t.xscale = r.xscale;
    t.yscale = r.yscale;
    t.blend = r.colour & 0xFFFFFF;
    t.alpha = (float)(r.colour >> 24) / 255.0f;
    t.visible = true;
  }
}

void CRoom::SetTileCapacity(int capacity) {
  if (capacity <= 0) {
    MemFree(m_pTiles);
    m_pTiles = nullptr;
    m_tileCapacity = 0;
    m_tileCount = 0;
    return;
  }
  m_pTiles = (RoomTile*)MemRealloc_CodeMain(m_pTiles, sizeof(RoomTile) * (size_t)capacity);
  for (int i = m_tileCapacity; i < capacity; ++i) m_pTiles[i] = RoomTile{};
  m_tileCapacity = capacity;
  if (m_tileCount > capacity) m_tileCount = capacity;
}

int32_t CRoom::AddInstanceRecord(float x, float y, int objectIndex) {
  // The records become the room's own: the new array holds copies of the old ones.
  RoomInstanceRecord* records =
      (RoomInstanceRecord*)MemAlloc_CodeMain(sizeof(RoomInstanceRecord) * (size_t)(m_instanceRecordCount + 1));
  if (m_instanceRecordCount > 0) {
    std::memcpy(records, m_pInstanceRecords, sizeof(RoomInstanceRecord) * (size_t)m_instanceRecordCount);
  }
  if (!m_ownsRecords) m_pTileRecords = CopyArray(m_pTileRecords, m_tileRecordCount);
  if (m_ownsRecords) MemFree(m_pInstanceRecords);
  m_ownsRecords = true;
  RoomInstanceRecord& r = records[m_instanceRecordCount];
  r = RoomInstanceRecord{};
  r.x = std::trunc(x);
  r.y = std::trunc(y);
  r.objectIndex = objectIndex;
  r.id = ++g_Room.lastInstanceId;
  m_pInstanceRecords = records;
  ++m_instanceRecordCount;
  return r.id;
}

void CRoom::ClearInstanceRecords() {
  if (m_ownsRecords) MemFree(m_pInstanceRecords);
  m_pInstanceRecords = nullptr;
  m_instanceRecordCount = 0;
}

CInstance* CRoom::CreateInstance(float x, float y, int objectIndex) {
  CInstance* inst = new CInstance(x, y, ++g_Room.lastInstanceId, objectIndex, true);
  AddInstance(inst);
  return inst;
}

CInstance* CRoom::CreateInstanceAtDepth(float x, float y, int depth, int objectIndex) {
  CInstance* inst = new CInstance(x, y, ++g_Room.lastInstanceId, objectIndex, true);
  inst->depth = (float)depth;
  AddInstance(inst);
  return inst;
}

CInstance* CRoom::CreateInstanceOnLayer(float x, float y, CLayer* layer, int objectIndex) {
  if (!layer) return nullptr;
  CInstance* inst = new CInstance(x, y, ++g_Room.lastInstanceId, objectIndex, true);
  inst->depth = (float)layer->depth;
  LinkNew(inst);
  Layer_AddInstance(this, layer, inst);
  return inst;
}

void CRoom::AddInstance(CInstance* inst) {
  LinkNew(inst);
  Layer_AddInstanceByDepth(this, inst);
}

void CRoom::LinkNew(CInstance* inst) {
  if (g_GCFlags.enabled) GC_AddRoot(inst);
  Link(inst);
  Instance_AddToIdTable(inst);
  // An object whose ancestor takes part in collisions does too.
  if (CObject* own = inst->m_pObject) {
    for (CObject* o = own; o; o = o->m_pParent) {
      if (o->m_flags & (OBJECTFLAG_COLLISION_PAIR | OBJECTFLAG_COLLIDABLE)) {
        own->m_flags |= OBJECTFLAG_COLLIDABLE;
        break;
      }
    }
  }
  Instance_AddToRTree(inst);
}

void CRoom::Link(CInstance* inst) {
  inst->m_instFlags &= ~INSTFLAG_ON_DEACTIVATED_LIST;
  ListAppend(m_active, inst);
  // One that arrives destroyed leaves at this room's next removal pass.
  if (inst->m_instFlags & INSTFLAG_DESTROYED) Instance_ListForRemoval(inst);
}

void CRoom::AppendActive(CInstance* inst) { Link(inst); }

void CRoom::AppendDeactivated(CInstance* inst) {
  ListAppend(m_deactivated, inst);
  inst->m_instFlags |= INSTFLAG_ON_DEACTIVATED_LIST;
}

void CRoom::RemoveInstance(CInstance* inst) {
  RemoveInstanceFromLayer(this, inst);
  if (inst->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST) {
    ListRemove(m_deactivated, inst);
  } else {
    ListRemove(m_active, inst);
  }
  Instance_RemoveFromIdTable(inst);
  inst->Unlink();
  if ((inst->m_instFlags & INSTFLAG_DESTROYED) && g_Instances.destroyedCount > 0) --g_Instances.destroyedCount;
  if (inst->m_gcIndex >= 0) {
    ObjectContainer_Remove(inst);
  } else {
    delete inst;
  }
}

void CRoom::DetachInstance(CInstance* inst) {
  RemoveInstanceFromLayer(this, inst);
  if (inst->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST) {
    ListRemove(m_deactivated, inst);
  } else {
    ListRemove(m_active, inst);
  }
  inst->m_instFlags &= ~INSTFLAG_ON_DEACTIVATED_LIST;
  Instance_RemoveFromIdTable(inst);
  Instance_RemoveFromPendingQueues(inst);
  inst->RemoveFromRTree();
}

void CRoom::RemoveDeadInstances() {
  // The destroyed instances were listed as they were destroyed, so the pass costs the
  // dead, not the room. An instance on another room's lists waits for that room's pass.
  InstanceArray dead = g_Instances.pendingRemoval;
  g_Instances.pendingRemoval = InstanceArray{};
  for (int i = 0; i < dead.count; ++i) {
    CInstance* inst = dead.items[i];
    inst->m_removalListed = false;
    if (!(inst->m_instFlags & INSTFLAG_DESTROYED)) continue;
    if (inst->m_pRoomList == &m_active || inst->m_pRoomList == &m_deactivated) {
      RemoveInstance(inst);
    } else {
      Instance_ListForRemoval(inst);
    }
  }
  // The storage is kept for the next frame's dead.
  if (g_Instances.pendingRemoval.count == 0) {
    InstanceArray_Free(&g_Instances.pendingRemoval);
    dead.count = 0;
    g_Instances.pendingRemoval = dead;
  } else {
    InstanceArray_Free(&dead);
  }
}

void CRoom::ApplyPendingActivations() {
  for (int i = 0; i < g_Instances.pendingActivation.count; ++i) {
    CInstance* inst = g_Instances.pendingActivation.items[i];
    const bool deactivated = (inst->m_instFlags & INSTFLAG_DEACTIVATED) != 0;
    const bool onDeactivatedList = (inst->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST) != 0;
    if (deactivated && !onDeactivatedList) {
      ListRemove(m_active, inst);
      ListAppend(m_deactivated, inst);
      inst->m_instFlags |= INSTFLAG_ON_DEACTIVATED_LIST;
      Layer_UpdateInstanceOrder(this, inst);
    } else if (!deactivated && onDeactivatedList) {
      ListRemove(m_deactivated, inst);
      ListAppend(m_active, inst);
      inst->m_instFlags &= ~INSTFLAG_ON_DEACTIVATED_LIST;
      Layer_UpdateInstanceOrder(this, inst);
    }
  }
  g_Instances.pendingActivation.count = 0;
}

void CRoom::PerformCleanUpEvents() {
  for (CInstance* inst = m_active.head; inst;) {
    CInstance* next = inst->m_pRoomNext;
    if (inst->m_instFlags & INSTFLAG_PERSISTENT) Perform_Event(inst, inst, EVENT_CLEANUP, 0);
    inst = next;
  }
}

void CRoom::UpdateLayers() {
  if (!g_GameFile.modernRuntime) return;
  const double fps = FrameTimer_GetSpeed(&g_FrameLoop.timer);
  for (CLayer* layer = m_layers.first; layer; layer = layer->next) {
    layer->xOffset += layer->hspeed;
    layer->yOffset += layer->vspeed;
    // Only the animated elements change; instance elements merely end the walk early.
    if (layer->elements.animatedCount == 0) continue;
    for (CLayerElementBase* e = layer->elements.first; e; e = e->next) {
      if (e->kind == LAYER_ELEMENT_INSTANCE) {
        // The elements of deactivated instances close the list: the rest waits.
        const CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance;
        if (inst && (inst->m_instFlags & INSTFLAG_DEACTIVATED)) break;
      } else if (e->kind == LAYER_ELEMENT_BACKGROUND) {
        LayerBackgroundInfo* b = static_cast<CLayerBackgroundElement*>(e)->info;
        if (!b) continue;
        if (b->speedType == 1) {
          b->imageIndex += b->imageSpeed;
        } else if (fps != 0) {
          b->imageIndex += (float)(b->imageSpeed / fps);
        }
        b->imageIndex = WrapFrame(b->imageIndex, Sprite_GetFrameCount(b->spriteIndex));
      } else if (e->kind == LAYER_ELEMENT_SPRITE) {
        auto* s = static_cast<CLayerSpriteElement*>(e);
        if (fps != 0 && Sprite_Exists(s->spriteIndex)) {
          bool perSecond = false;
          const float speed = Sprite_GetPlaybackSpeed(s->spriteIndex, &perSecond);
          const double per = perSecond ? fps : 1.0;
          s->frame += (float)(speed / per) * s->imageSpeed;
        }
        s->frame = WrapFrame(s->frame, Sprite_GetFrameCount(s->spriteIndex));
      } else if (e->kind == LAYER_ELEMENT_TILEMAP) {
        auto* t = static_cast<CLayerTilemapElement*>(e);
        int64_t frameMicros = 0;
        int frames = 0;
        // A tile set without animation frames (or without a frame length) stays put.
        if (fps != 0 && Background_GetTileAnimation(t->tileset, &frameMicros, &frames) && frameMicros > 0 &&
            frames > 0) {
          t->animationFrame += (float)((1000000.0 / (double)frameMicros) / fps);
          t->animationFrame = std::fmod(t->animationFrame, (float)frames);
        }
      }
    }
  }
}

void CRoom::ScrollBackgrounds() {
  for (CRoomBackground& b : m_backgrounds) {
    b.x += b.hspeed;
    b.y += b.vspeed;
  }
}

void CRoom::AddEffectLayer(int32_t layerId) {
  for (int i = 0; i < m_effectLayers.count; ++i) {
    if (m_effectLayers.ids[i] == layerId) return;
  }
  IdList_Append(m_effectLayers, layerId);
}

void CRoom::RemoveEffectLayer(int32_t layerId) { IdList_Remove(m_effectLayers, layerId); }

void CRoom::AddSequenceElement(int32_t elementId) { IdList_Append(m_sequenceElements, elementId); }

void CRoom::RemoveSequenceElement(int32_t elementId) { IdList_Remove(m_sequenceElements, elementId); }

// --- persistent instances between rooms --------------------------------------------------------

void RoomCarry_Append(CInstance* inst, const char* layerName) {
  RoomCarryList& c = g_Room.carry;
  if (c.count == c.capacity) {
    c.capacity = c.capacity ? c.capacity + 5 : 10;
    c.instances = (CInstance**)MemRealloc_CodeMain(c.instances, sizeof(CInstance*) * (size_t)c.capacity);
    c.layerNames = (char**)MemRealloc_CodeMain(c.layerNames, sizeof(char*) * (size_t)c.capacity);
  }
  c.instances[c.count] = inst;
  c.layerNames[c.count] = layerName ? QXStrDup(layerName) : nullptr;
  ++c.count;
}

bool RoomCarry_Contains(const CInstance* inst) {
  for (int i = 0; i < g_Room.carry.count; ++i) {
    if (g_Room.carry.instances[i] == inst) return true;
  }
  return false;
}

bool RoomCarry_ContainsId(int32_t id) {
  for (int i = 0; i < g_Room.carry.count; ++i) {
    const CInstance* inst = g_Room.carry.instances[i];
    if (inst && inst->id == id) return true;
  }
  return false;
}

void RoomCarry_Free() {
  for (int i = 0; i < g_Room.carry.count; ++i) MemFree(g_Room.carry.layerNames[i]);
  MemFree(g_Room.carry.instances);
  MemFree(g_Room.carry.layerNames);
  g_Room.carry = RoomCarryList{};
}

// --- the room table and the room order ---------------------------------------------------------

namespace {
const char* CurrentRoomName() {
  CRoom* room = g_Room.current;
  if (room && room->m_pName) return room->m_pName;
  return Room_Name(g_Room.currentIndex);
}
}  // namespace

int Room_Add(CRoom* room) {
  if (g_Room.roomCount == g_Room.roomCapacity) {
    g_Room.roomCapacity = g_Room.roomCapacity ? g_Room.roomCapacity * 2 : 16;
    g_Room.rooms = (CRoom**)MemRealloc_CodeMain(g_Room.rooms, sizeof(CRoom*) * (size_t)g_Room.roomCapacity);
  }
  g_Room.rooms[g_Room.roomCount] = room;
  return g_Room.roomCount++;
}

int Room_Add() {
  CRoom* room = new CRoom();
  char name[128];
  std::snprintf(name, sizeof(name), "__newroom%d", g_Room.roomCount);
  room->m_pName = QXStrDup(name);
  room->m_ownsRecords = true;
  return Room_Add(room);
}

int Room_Duplicate(int index) {
  CRoom* source = Room_Data(index);
  if (!source) return -1;
  CRoom* room = new CRoom();
  room->m_ownsRecords = true;
  room->CopyFrom(source, false, false);
  char name[128];
  std::snprintf(name, sizeof(name), "__newroom%d", g_Room.roomCount);
  SetText(&room->m_pName, name);
  return Room_Add(room);
}

bool Room_Assign(int index, int source) {
  CRoom* from = Room_Data(source);
  if (!Room_Data(index) || !from) return false;
  // A template of its own, named as the slot it replaces; the old one goes after the
  // copy (it may be the source).
  CRoom* room = new CRoom();
  room->m_ownsRecords = true;
  room->CopyFrom(from, false, false);
  SetText(&room->m_pName, Room_Data(index)->m_pName);
  CRoom* old = g_Room.rooms[index];
  g_Room.rooms[index] = room;
  delete old;
  return true;
}

int Room_Number() { return g_Room.roomCount; }

int Room_Count() {
  int n = 0;
  for (int i = 0; i < g_Room.roomCount; ++i) {
    if (g_Room.rooms[i]) ++n;
  }
  return n;
}

int Room_Find(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < g_Room.roomCount; ++i) {
    if (g_Room.rooms[i] && g_Room.rooms[i]->m_pName && std::strcmp(g_Room.rooms[i]->m_pName, name) == 0) return i;
  }
  return -1;
}

bool Room_Exists(int index) { return Room_Data(index) != nullptr; }

CRoom* Room_Data(int index) {
  if (index < 0 || index >= g_Room.roomCount) return nullptr;
  return g_Room.rooms[index];
}

const char* Room_Name(int index) {
  CRoom* room = Room_Data(index);
  return room && room->m_pName ? room->m_pName : "<undefined>";
}

void Room_DeleteAll() {
  for (int i = 0; i < g_Room.roomCount; ++i) delete g_Room.rooms[i];
  MemFree(g_Room.rooms);
  g_Room.rooms = nullptr;
  g_Room.roomCount = g_Room.roomCapacity = 0;
}

void Room_ResetState() {
  g_Room.runRooms.Clear();
  Room_DeleteAll();
  Room_SetOrder(nullptr, 0);
  RoomCarry_Free();
  State_Renew(&g_Room);
}

void Room_Init() {
  Room_DeleteAll();
  Room_SetOrder(nullptr, 0);
  g_ErrorContextLookups.roomName = CurrentRoomName;
}

void Room_SetOrder(const int32_t* rooms, int count) {
  MemFree(g_Room.order);
  g_Room.order = nullptr;
  g_Room.orderCount = 0;
  if (!rooms || count <= 0) return;
  g_Room.order = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)count);
  for (int i = 0; i < count; ++i) g_Room.order[i] = rooms[i];
  g_Room.orderCount = count;
}

int Room_First() { return g_Room.orderCount > 0 ? g_Room.order[0] : -1; }

int Room_Last() { return g_Room.orderCount > 0 ? g_Room.order[g_Room.orderCount - 1] : -1; }

int Room_Next(int room) {
  // The last place the room holds in the order counts.
  for (int i = g_Room.orderCount - 2; i >= 0; --i) {
    if (g_Room.order[i] == room) return g_Room.order[i + 1];
  }
  return -1;
}

int Room_Previous(int room) {
  for (int i = 1; i < g_Room.orderCount; ++i) {
    if (g_Room.order[i] == room) return g_Room.order[i - 1];
  }
  return -1;
}
