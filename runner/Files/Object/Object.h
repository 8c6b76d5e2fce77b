#pragma once
// Objects: the classes of instances defined in the game data file ("OBJT"), with
// their default sprite, mask, depth and flags, their parent, their event handlers
// (own and inherited) and the lists of their instances; the object table; and
// InstanceIterator, which walks the instances a script target names.
#include <cstdint>

#include "Files/Object/WalkLookahead.h"
#include "Platform/HashMap.h"

class CEvent;
class CInstance;
class CObject;
class QXObjectBase;
struct GameFileChunk;

// Event-map key: (type << 32) | subtype.
inline int64_t EventKey(int type, int subtype) { return (int64_t)(((uint64_t)(uint32_t)type << 32) | (uint32_t)subtype); }
inline int EventKey_Type(int64_t key) { return (int)(key >> 32); }
inline int EventKey_Subtype(int64_t key) { return (int)(uint32_t)key; }
inline uint32_t EventKey_Hash(int64_t key) {
  uint64_t h = (uint64_t)key * 0x9E3779B97F4A7C15ull;
  return (uint32_t)(h >> 32) + 1u;
}
typedef CHashMap<int64_t, CEvent*, EventKey_Hash> CEventMap;
typedef CHashMap<int32_t, CObject*, HashMap_HashInt> CObjectChildMap;

// Bits of CObject::m_flags.
enum eObjectFlags : uint32_t {
  OBJECTFLAG_SOLID = 0x1,
  OBJECTFLAG_VISIBLE = 0x2,
  OBJECTFLAG_PERSISTENT = 0x4,
  OBJECTFLAG_COLLISION_PAIR = 0x8,   // named in a collision event (per-event object lists)
  OBJECTFLAG_MAY_COLLIDE = 0x10,     // may enter the collision index (set on every object)
  OBJECTFLAG_COLLIDABLE = 0x20,      // its instances belong in the collision index
  OBJECTFLAG_COLLISIONS_EXPANDED = 0x40,
  OBJECTFLAG_MANAGED = 0x80,
};

// An object's list of instances, oldest first. Every node is also on its instance's
// own chain (CInstance::m_pObjectNodes, oldest first), so that taking an instance off
// a list costs the few lists the instance is on, not the length of the list.
struct CObjectInstanceList;
struct CObjectInstanceNode {
  CObjectInstanceNode* next;
  CObjectInstanceNode* prev;
  CInstance* inst;
  CObjectInstanceList* list;         // the list the node is on
  CObjectInstanceNode* instanceNext;  // the instance's next node
  int32_t slot;                       // the node's place in its list's lookahead
};
struct CObjectInstanceList {
  CObjectInstanceNode* first = nullptr;
  CObjectInstanceNode* last = nullptr;
  int count = 0;
  WalkLookahead lookahead;  // the nodes (and their instances) in list order

  void Append(CInstance* inst);
  // Removes the first node holding the instance; false when none does.
  bool Remove(CInstance* inst);
  // Every instance on the list must still be alive: its chain loses the node.
  void Clear();
};
// Takes the instance off every object list it is still on.
void ObjectInstanceNodes_RemoveAll(CInstance* inst);

struct CObjectPhysics {
  bool enabled = false;
  bool sensor = false;
  bool awake = true;
  bool kinematic = false;
  int32_t shape = 0;  // 0 circle, 1 box, 2 polygon
  int32_t group = 0;
  float density = 0;
  float restitution = 0;
  float linearDamping = 0;
  float angularDamping = 0;
  float friction = 0.2f;
  int32_t pointCount = 0;
  float* points = nullptr;  // pointCount x {x, y}
};

class CObject {
 public:
  explicit CObject(int index);
  ~CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  // Back to an empty object: flags 0x12, no sprite, depth 0, no parent or mask, no
  // name, handlers or instances.
  void Reset();
  void SetName(const char* name);

  CEvent* FindEvent(int type, int subtype);
  CEvent* FindOwnEvent(int type, int subtype);
  bool HasEvent(int type, int subtype);
  // Stores an own handler (the object becomes its owner); one it replaces is deleted.
  void AddEvent(int type, int subtype, CEvent* handler);

  void InheritParentEvents();
  void RemoveInheritedEvents();
  void MarkCollidable();

  void AddInstance(CInstance* inst);
  void RemoveInstance(CInstance* inst);

  char* m_pName = nullptr;
  CObject* m_pParent = nullptr;
  CObjectChildMap m_children{4};
  CEventMap m_events{8};
  CObjectPhysics m_physics;
  CObjectInstanceList m_instances;     // instances of this object
  CObjectInstanceList m_allInstances;  // instances of this object and every descendant
  uint32_t m_flags = OBJECTFLAG_VISIBLE | OBJECTFLAG_MAY_COLLIDE;
  int32_t m_sprite = -1;
  int32_t m_depth = 0;
  int32_t m_parentIndex = -1;
  int32_t m_mask = -1;
  int32_t m_index;
};

// --- the object table -------------------------------------------------------------------
struct ObjectTableState {
  CObject** objects = nullptr;  // by index; capacity entries, null past the count
  int capacity = 0;
  int count = 0;           // also the next free index
  int internalIndex = -1;  // the object added after the loaded ones
  bool anyManaged = false;  // some object of the game data is managed
  bool operator==(const ObjectTableState&) const = default;
};
extern ObjectTableState g_Objects;

// Empties the table (every object deleted, the table freed) and installs the object
// and event names that runtime errors print.
void Object_Init();
// The "OBJT" reader. A damaged chunk, or a parent chain that loops, fails the load.
bool Object_Load(const GameFileChunk& chunk);
bool Object_Prepare();
int Object_Add();
bool Object_Delete(int index);
bool Object_Exists(int index);
int Object_FindByName(const char* name);
const char* Object_GetName(int index);
CObject* Object_FindByIndex(int index);
void Object_ClearInstanceLists();
bool Object_IsChildOf(CObject* object, int ancestorIndex);

// The parent and event pass of the load (also run by tests that build objects in
// memory): parent links and children, inherited handlers, collision expansion.
// Refuses a parent chain that loops: answers the index of an object on the loop
// (nothing linked) or -1 when the pass ran.
int Object_LinkParents();
// Gives an object a new parent (-1: none), as object_set_parent does: an unknown
// parent and a parent that would close a loop are runtime errors.
void Object_SetParent(int index, int parentIndex);

// --- walking the instances a target names ----------------------------------------------
constexpr int TARGET_SELF = -1;
constexpr int TARGET_OTHER = -2;
constexpr int TARGET_ALL = -3;
constexpr int TARGET_NOONE = -4;
constexpr int TARGET_GLOBAL = -5;

class InstanceIterator {
 public:
  void Init(int target, QXObjectBase* self, QXObjectBase* other, bool includeDeactivated = false);
  // The object at the cursor, or null at the end. Inactive instances are not
  // skipped: callers test IsActive themselves.
  QXObjectBase* Current();
  void Next();

 private:
  enum Phase { PHASE_END, PHASE_SINGLE, PHASE_ALL, PHASE_OBJECT, PHASE_CHANGED, PHASE_ACTIVATED, PHASE_DEACTIVATED };
  bool Matches(CInstance* inst) const;
  void Settle();  // moves past non-matching entries and empty phases
  // After the object's own list: the pending lists, then the deactivated list.
  void EnterChangedPhase();

  CObjectInstanceNode* m_node = nullptr;
  CInstance* m_active = nullptr;
  CInstance* m_deactivated = nullptr;
  CObject* m_object = nullptr;
  QXObjectBase* m_single = nullptr;
  int m_cursor = 0;
  int m_target = 0;
  Phase m_phase = PHASE_END;
  bool m_includeDeactivated = false;
};
