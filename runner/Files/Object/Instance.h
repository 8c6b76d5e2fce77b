#pragma once
// The instance record: one live copy of an object in the current room. It carries
// the built-in instance variables, the links that put it on the room's and the
// object's lists, and the setters whose side effects keep derived state (speed
// against velocity, the bounding-box-dirty flag, the simple-draw flag) consistent.
// Script-defined instance variables live in the base object's slots.
#include <cstdint>

#include "Files/Code/QXObjectBase.h"

class CInstance;
class CObject;
struct CObjectInstanceNode;
class CRoom;
class IBuffer;
class IQueryList;
struct OrientedBox;
struct SpriteCollisionInfo;
struct SpriteMaskPlacement;

// Bits of CInstance::m_instFlags.
enum eInstanceFlags : uint32_t {
  INSTFLAG_DESTROYED = 0x1,             // Destroy and Clean Up have run, removal pending
  INSTFLAG_DEACTIVATED = 0x2,
  INSTFLAG_CREATED = 0x4,               // Create event of a scripted creation has run
  INSTFLAG_BBOX_DIRTY = 0x8,
  INSTFLAG_VISIBLE = 0x10,
  INSTFLAG_SOLID = 0x20,
  INSTFLAG_PERSISTENT = 0x40,
  INSTFLAG_DESTROY_BEGUN = 0x80,        // the Destroy event has been performed
  INSTFLAG_PRECISE_COLLISION = 0x200,
  INSTFLAG_ON_LAYER = 0x400,
  INSTFLAG_TIMELINE_RUNNING = 0x800,
  INSTFLAG_TIMELINE_LOOP = 0x1000,
  INSTFLAG_OUTSIDE_ROOM = 0x2000,
  INSTFLAG_SIMPLE_DRAW = 0x4000,
  INSTFLAG_IN_COLLISION_TREE = 0x8000,
  INSTFLAG_SEQUENCE_MADE = 0x10000,
  INSTFLAG_IN_SEQUENCE = 0x20000,
  INSTFLAG_CHANGE_PENDING = 0x40000,
  INSTFLAG_ON_DEACTIVATED_LIST = 0x80000,
  INSTFLAG_DESTROY_DEFERRED = 0x100000,
  INSTFLAG_MANAGED = 0x200000,
  INSTFLAG_DEFERRED_DESTROY_EVENTS = 0x400000,
  INSTFLAG_SEQUENCE_MADE2 = 0x800000,
  INSTFLAG_DRAWN_BY_SEQUENCE = 0x1000000,
};
// An instance with any of these is not active: event loops over instance lists skip it.
constexpr uint32_t INSTFLAG_INACTIVE_MASK = INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED | INSTFLAG_DESTROY_DEFERRED;

constexpr int INSTANCE_ALARM_COUNT = 12;

// A direct-mapped cache of slot-map entries: entry id & 3; id 0 marks an empty entry
// (script variable ids are far above it).
struct InstanceSlotCache {
  int32_t ids[4] = {0, 0, 0, 0};
  RValue* slots[4] = {nullptr, nullptr, nullptr, nullptr};
  RValue* Find(int32_t id) const { return ids[id & 3] == id ? slots[id & 3] : nullptr; }
  void Put(int32_t id, RValue* slot) {
    ids[id & 3] = id;
    slots[id & 3] = slot;
  }
  void Forget(int32_t id) {
    if (ids[id & 3] == id) ids[id & 3] = 0;
  }
  void Clear() { *this = InstanceSlotCache{}; }
};
constexpr int INSTANCE_ID_BASE = 100000;

// Path and time-line state, made on the first write of any of its fields.
struct CInstancePathState {
  int32_t path_index = -1;
  float path_position = 0;
  float path_positionprevious = 0;
  float path_speed = 0;
  float path_scale = 0;
  float path_orientation = 0;
  int32_t path_endaction = 0;  // 0 stop, 1 restart, 2 continue from the end, 3 reverse
  float path_xstart = 0;       // where the path's first point is placed
  float path_ystart = 0;
  int32_t timeline_index = -1;
  float timeline_positionprevious = 0;
  float timeline_position = 0;
  float timeline_speed = 1;
};

// A bounding box as the collision code reads it (left <= right, top <= bottom).
struct InstanceBox {
  float left, top, right, bottom;
};

// A link of the with-loops' collect list. `list` names the list the link is on; null
// when it is on none.
struct CInstanceLink {
  CInstance* next = nullptr;
  CInstance* prev = nullptr;
  void* list = nullptr;
};

class alignas(64) CInstance : public QXObjectBase {
 public:
  // A free inline slot (marked taken), or null when all are taken.
  RValue* TakeInlineSlot() {
    if (!m_inlineFree) return nullptr;
    const int k = __builtin_ctz(m_inlineFree);
    m_inlineFree &= (uint8_t)~(1u << k);
    return &m_inlineSlots[k];
  }
  // Marks the slot free again when it is one of the record's own; false otherwise.
  bool GiveInlineSlot(const RValue* slot) {
    const uintptr_t k = (reinterpret_cast<uintptr_t>(slot) - reinterpret_cast<uintptr_t>(m_inlineSlots)) / sizeof(RValue);
    if (k >= (uintptr_t)kInlineSlots) return false;
    m_inlineFree |= (uint8_t)(1u << k);
    return true;
  }
  bool IsInlineSlot(const RValue* slot) const {
    return (reinterpret_cast<uintptr_t>(slot) - reinterpret_cast<uintptr_t>(m_inlineSlots)) / sizeof(RValue) <
           (uintptr_t)kInlineSlots;
  }

  // The object is bound with SetObjectIndex(objectIndex, addToObjectLists).
  CInstance(float x, float y, int id, int objectIndex, bool addToObjectLists);
  ~CInstance() override;
  CInstance(const CInstance&) = delete;
  CInstance& operator=(const CInstance&) = delete;

  // Collector operations: the attached sequence instance is marked with the record;
  // freeing deletes the record; releasing attached resources unlinks it first.
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;
  void ClearWeakRefs() override;

  // --- setters with side effects (a NaN always counts as a change) -------------------------
  void SetPosition(float newX, float newY);
  void SetHspeed(float v);
  void SetVspeed(float v);
  void SetSpeed(float v);
  void SetDirection(float v);
  void SetImageAngle(float v);
  void SetImageXScale(float v);
  void SetImageYScale(float v);
  void SetMaskIndex(int v);
  void SetSpriteIndex(int s);
  void SetObjectIndex(int o, bool addToLists);
  // Clearing the flag takes the instance out of the collision index unless its object
  // takes part in collisions or every instance stays there.
  void SetSolid(bool solid);
  void SetAlarm(int i, int v);
  int GetAlarm(int i) const;
  void SetPathPosition(float p);
  void SetPathPositionPrevious(float p);
  // The path and time-line record, made (with its initial values) when absent.
  CInstancePathState* PathState();

  void UpdateSpeedDirection();
  void UpdateVelocity();
  void UpdateSimpleDrawFlag();
  // Queues the instance for a bounding-box refresh when it takes part in collisions.
  void MarkCollisionDirty();
  // Takes the instance out of the collision index and the refresh list.
  void RemoveFromRTree();

  // --- motion (InstanceMotion.cpp) and animation (Files/Run/Step.cpp) --------------------------
  // Friction slows speed toward 0; gravity adds to hspeed and vspeed.
  void ApplyFrictionGravity();
  // One step along the path; true when an end was reached this step (with a speed).
  bool FollowPath();
  // Starts a path (a negative index stops it). Relative: the path starts where the
  // instance is; absolute: the instance moves to the path's start.
  void StartPath(int path, float pathSpeed, float scale, float orientation, bool relative, int endAction);
  // Aims hspeed and vspeed at the point, then sets the speed.
  void MoveTowardsPoint(float px, float py, float newSpeed);
  // Rounds the position to the nearest multiples (halves to even); 0 or less leaves that axis.
  void MoveSnap(double hsnap, double vsnap);
  // The movement cores that test the places around the instance: against every
  // instance (againstAll) or against solid ones only.
  // Bounce: back to the previous position when stuck, then reverse the blocked part of
  // the velocity; advanced scans directions 10 degrees apart for a free way out.
  void MoveBounce(bool advanced, bool againstAll);
  // Steps of length 1 in the direction (degrees) while the next place is free, at most
  // the rounded maximum distance (1000 when it is 0 or less).
  void MoveContact(float directionDegrees, float maxDistance, bool againstAll);
  // Steps of length 1 out of whatever the instance stands in, until it stands free.
  void MoveOutside(float directionDegrees, float maxDistance, bool againstAll);
  // image_index moves by image_speed and wraps once around the frame count, with the
  // animation-end event after a wrap.
  void AdvanceAnimation();

  // --- activation ------------------------------------------------------------------------
  void Activate();
  void Deactivate();
  void SetDeactivated(bool deactivated);
  bool IsActive() const { return (m_instFlags & INSTFLAG_INACTIVE_MASK) == 0; }

  // --- change and destruction (sequences in InstanceLife.cpp) --------------------------------
  void ChangeObject(int newIndex, bool performEvents);
  void ChangeObjectDeferred(int newIndex);
  void RelinkAfterChange();
  void Destroy();
  // Takes the instance off the pending lists, the collision index and its objects'
  // lists (the room's own lists and the id table are the room's to leave).
  void Unlink();

  // --- fields -----------------------------------------------------------------------------
  // What every step walk reads comes first: the record is aligned to a cache line and
  // the motion walks' fields fill the first line of the instance's own fields; the
  // second holds the links and the slot cache, the next ones the inline slots, then
  // the line of the box and the collision index, so that the walks touch as few lines
  // of each instance as they can.
  int64_t m_creationStep;  // stage counter at creation: walks begun earlier skip it
  uint32_t m_instFlags = INSTFLAG_DRAWN_BY_SEQUENCE;
  int32_t object_index = 0;
  float x = 0, y = 0;
  float xprevious = 0, yprevious = 0;
  float hspeed = 0, vspeed = 0;
  float friction = 0;
  float gravity = 0;
  float image_index = 0;
  float image_speed = 1;
  int32_t sprite_index = -1;
  int32_t mask_index = -1;
  CInstance* m_pRoomNext = nullptr;  // the room's active or deactivated list
  CObject* m_pObject = nullptr;
  CInstancePathState* m_pPathState = nullptr;
  void* m_pSkeleton = nullptr;
  float direction = 0;
  float gravity_direction = 270;
  float speed = 0;
  int32_t m_roomSlot = -1;  // the instance's place in its room list's lookahead (WalkLookahead.h)
  // The instance's places on the collision step's refresh and check lists
  // (SpatialIndex.h); -1 when on neither.
  int32_t m_refreshSlot = -1;
  int32_t m_checkSlot = -1;
  // The slots of the variables the instance's code read last, by id (slot addresses
  // never change while the slot exists): a hit spares the walk through the slot map.
  InstanceSlotCache m_slotCache;
  // The first variables the instance makes live in the record itself, beside the
  // fields its code reads with them; the others come from the slot pool.
  static constexpr int kInlineSlots = 4;
  uint8_t m_inlineFree = (1u << kInlineSlots) - 1;  // bit k: m_inlineSlots[k] is free
  RValue m_inlineSlots[kInlineSlots];
  // The collision index's leaf that holds the instance's entry (SpatialIndex.cpp): a
  // hint that the index checks before it trusts it.
  void* m_indexLeaf = nullptr;
  // What the box refresh and the collision step read fill one cache line of their own.
  alignas(64) float bbox_left = 0;
  float bbox_top = 0, bbox_right = 0, bbox_bottom = 0;
  float image_xscale = 1;
  float image_yscale = 1;
  float image_angle = 0;
  int32_t m_collisionStamp = -1;
  // While in the collision index: the box the index took last (sorted) and the
  // enlarged box its entry stands under (SpatialIndex.cpp).
  InstanceBox m_indexBox = {0, 0, 0, 0};
  InstanceBox m_indexEntry = {0, 0, 0, 0};
  CInstance* m_pRoomPrev = nullptr;
  void* m_pPhysicsBody = nullptr;
  QXObjectBase* m_pSequenceInstance = nullptr;
  int32_t id = 0;
  float m_sequenceHead = 0;
  float m_sequenceHeadPrevious = 0;
  float m_animSpeedScale = 1;
  float image_alpha = 1;
  uint32_t image_blend = 0xFFFFFF;
  float xstart = 0, ystart = 0;
  int32_t alarm[INSTANCE_ALARM_COUNT];
  int32_t m_deferredDestroyFrame = -1;
  CObject* m_pPreviousObject = nullptr;  // whose lists still hold the instance during a change
  int32_t m_layerId = -1;
  float depth = 0;
  float m_cachedFrameCount = -1;
  // Mouse enter and leave: bits 0-1 inside (1) or outside (2) at the latest test, bits
  // 2-3 what changed since the test before. A new instance starts outside.
  uint32_t m_mouseOver = 2;
  bool m_unlinked = false;  // Unlink has run: the collector must not touch the lists again
  bool m_removalListed = false;  // on g_Instances.pendingRemoval
  // The nodes of the object lists the instance is on, oldest first (Object.h).
  CObjectInstanceNode* m_pObjectNodes = nullptr;
  // The room list the instance is on (CRoom::m_active or m_deactivated), or null.
  const void* m_pRoomList = nullptr;

  // --- bounding box and collision tests (BBox.cpp, CollisionTests.cpp) ------------------------
  // The mask sprite: mask_index when set, else sprite_index.
  int MaskSprite() const { return mask_index >= 0 ? mask_index : sprite_index; }
  InstanceBox BBox() const { return InstanceBox{bbox_left, bbox_top, bbox_right, bbox_bottom}; }
  // Recomputes the box and clears the dirty flag; with updateTree the instance moves
  // in the collision index.
  void Compute_BoundingBox(bool updateTree);
  // Compute_BoundingBox when the box is out of date (or skeleton bounds changed).
  void UpdateBBox(bool updateTree);
  bool UsesSkeletonBounds();
  // The mask rectangle as placed in the room: corners top-left, top-right,
  // bottom-right, bottom-left.
  void ComputeMaskBBox(OrientedBox* out);
  bool Collision_Point(float px, float py, bool precise);
  bool Collision_Rectangle(float x1, float y1, float x2, float y2, bool precise);
  bool Collision_Line(float x1, float y1, float x2, float y2, bool precise);
  // The ellipse inscribed in the rectangle.
  bool Collision_Ellipse(float x1, float y1, float x2, float y2, bool precise);
  bool Collision_Instance(CInstance* other, bool refreshBoxes);

  // --- the collision index (SpatialIndex.cpp) ------------------------------------------------
  // Puts the instance on the collision-check list when its object is in a collision pair.
  void QueueCollisionCheck();
  // Moves the instance in the index from the old box to its current one.
  void UpdateRTree(const InstanceBox& oldBox);

  // --- small services (InstanceServices.cpp) ----------------------------------------------------
  // The with-loops' collect list: (re)appends the instance at the end; Move also
  // answers whether it was on the list before.
  static void CollectListAppend(CInstance* inst);
  static bool CollectListMove(CInstance* inst);
  // image_index kept in step with the frame count of a skeleton animation; 0 for an
  // object that is not an instance.
  static float GetImageIndex(QXObjectBase* obj);
  int GetSpriteFrameCount();
  // depth, or the default depth for an object that is not an instance.
  static float GetDepth(QXObjectBase* obj);
  void AddMotion(float directionDegrees, float amount);

  // --- the save record and copying (InstanceSave.cpp) -------------------------------------------
  void WriteToBuffer(IBuffer* buffer);
  // False (after a runtime error) when the record is damaged or cut short.
  bool ReadFromBuffer(IBuffer* buffer, bool addToObjectLists);
  void CopyFrom(CInstance* source, bool addToObjectLists);

  // --- collision and proximity queries (CollisionQueries.cpp) -------------------------------------
  // Static because the calling self may be a struct. Each answers the first instance
  // of target found, or null; with a list every hit is appended and null returned.
  static CInstance* CollisionPointQuery(QXObjectBase* self, float x, float y, int target, bool precise, bool notMe,
                                        IQueryList* list);
  static CInstance* CollisionCircleQuery(QXObjectBase* self, float x1, float y1, float x2, float y2, int target,
                                         bool precise, bool notMe, IQueryList* list);
  static CInstance* CollisionLineQuery(QXObjectBase* self, float x1, float y1, float x2, float y2, int target,
                                       bool precise, bool notMe, IQueryList* list);
  static CInstance* CollisionRectangleQuery(QXObjectBase* self, float x1, float y1, float x2, float y2, int target,
                                            bool precise, bool notMe, IQueryList* list);
  // An instance of target that self would meet at (x, y).
  static CInstance* InstancePlace(QXObjectBase* self, float x, float y, int target, IQueryList* list);
  static bool PlaceMeeting(QXObjectBase* self, float x, float y, int target);
  // Whether self at (x, y) would meet no instance of target / no solid instance.
  static bool PlaceEmpty(QXObjectBase* self, float x, float y, int target);
  static bool PlaceFree(QXObjectBase* self, float x, float y);

  CInstanceLink m_collectLink;  // the with-loops' collect list
};


// --- process-wide instance state --------------------------------------------------------------
// Growable instance arrays whose capacity doubles when full.
struct InstanceArray {
  CInstance** items = nullptr;
  int count = 0;
  int capacity = 0;
  bool operator==(const InstanceArray&) const = default;
};
void InstanceArray_Append(InstanceArray* a, CInstance* inst);
bool InstanceArray_Contains(const InstanceArray* a, CInstance* inst);
void InstanceArray_Remove(InstanceArray* a, CInstance* inst);  // every occurrence, order kept
void InstanceArray_Free(InstanceArray* a);

struct InstanceIdTable;

// The with-loops' collect list, linked through the instances' collect links.
struct InstanceCollectList {
  CInstance* first = nullptr;
  CInstance* last = nullptr;
  bool operator==(const InstanceCollectList&) const = default;
};

struct InstanceState {
  // The stage counter: walks take it as their threshold (and advance it); instances
  // stamped above the threshold were made during the walk.
  int64_t stageCounter = 0;
  // Drained after every step stage.
  InstanceArray pendingActivation;
  InstanceArray pendingDepth;
  InstanceArray pendingObjectChange;
  // The cached snapshots of the room's active and deactivated instances are out of date.
  bool activeListDirty = false;
  bool deactivatedListDirty = false;
  // Destroyed instances awaiting the room's removal pass, in the order they were
  // destroyed.
  int destroyedCount = 0;
  InstanceArray pendingRemoval;
  // Set once a query has asked for all instances: every instance stays in the index.
  bool collisionAllInstancesMode = false;
  // Instances by id, and how many ids it holds.
  InstanceIdTable* idTable = nullptr;
  int idCount = 0;
  // The shared "[[Instance]]" prototype, made with the first instance and kept as a
  // collector root, and the root container it was made for: a new collector world
  // needs a new one.
  QXObjectBase* prototype = nullptr;
  QXObjectBase* prototypeRoot = nullptr;
  InstanceCollectList collect;
  bool operator==(const InstanceState&) const = default;
};
extern InstanceState g_Instances;

void Instance_RemoveFromPendingQueues(CInstance* inst);
// Sets the destroyed flag and lists the instance for the room's removal pass; also for
// an instance whose flags were copied with the destroyed flag set.
void Instance_MarkDestroyed(CInstance* inst);
void Instance_ListForRemoval(CInstance* inst);
// Re-links every instance that changed its object during the stage and clears the flag.
void Instance_ApplyPendingObjectChanges();

// --- the instance-id table -------------------------------------------------------------
CInstance* CInstance_FindById(int id);
void Instance_AddToIdTable(CInstance* inst);
void Instance_RemoveFromIdTable(CInstance* inst);
int Instance_IdTableCount();

// Whoever releases the collector's globals forgets the instance prototype too.
void Instance_ForgetPrototype();
// Frees the pending lists and the id table and puts back the start values (game end
// and tests).
void Instance_ResetGlobals();

// --- creation, change and destruction from scripts ---------------------------------------------
// A new instance of the object in the current room: Pre-Create, then the init
// struct's variables, then Create. Null without a room or (after a runtime error) for
// an object index that names no object.
CInstance* Instance_CreateDepth(int objectIndex, float x, float y, int depth, QXObjectBase* sequenceInstance,
                                QXObjectBase* initStruct);
// Copies the struct's variables into the instance; method values bound to the struct
// are bound to the instance.
void Instance_CopyStructVariables(CInstance* inst, QXObjectBase* initStruct);
// The common end of every creation: the sequence link, Pre-Create, the init struct's
// variables, Create. Returns the instance.
CInstance* Instance_FinishCreation(CInstance* inst, QXObjectBase* sequenceInstance, QXObjectBase* initStruct);
// instance_change and instance_destroy on a script's self: "not an instance" for a
// self that is not one.
void Instance_ChangeObject(QXObjectBase* self, int newIndex, bool performEvents);
void Instance_Destroy(QXObjectBase* self);
// move_snap on a script's self: "current self is not an instance" for one that is not.
void Instance_MoveSnap(QXObjectBase* self, double hsnap, double vsnap);
