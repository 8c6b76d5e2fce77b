#pragma once
// The garbage-collected base of every object scripts can hold: structs, instances,
// method values, weak references, the object side of arrays and engine objects.
#include <cstdint>

#include "Files/Code/RValue.h"

class CWeakRef;
class CSlotMap;  // variable id -> value slot (Platform/HashMap.h)
struct GCDeferredList;

enum OBJECT_KIND : int32_t {
  OBJECT_KIND_STRUCT = 0,
  OBJECT_KIND_INSTANCE = 1,
  OBJECT_KIND_ACCESSOR = 2,
  OBJECT_KIND_SCRIPTREF = 3,
  OBJECT_KIND_PROPERTY = 4,
  OBJECT_KIND_ARRAY = 5,
  OBJECT_KIND_WEAKREF = 6,
  OBJECT_KIND_CONTAINER = 7,
  OBJECT_KIND_SEQUENCE = 8,
  OBJECT_KIND_SEQUENCEINSTANCE = 9,
  OBJECT_KIND_SEQUENCETRACK = 10,
  OBJECT_KIND_ANIMCURVE = 11,
  OBJECT_KIND_ANIMCURVECHANNEL = 12,
  OBJECT_KIND_ANIMCURVEPOINT = 13,
  OBJECT_KIND_KEYFRAMESTORE = 14,
  OBJECT_KIND_KEYFRAME = 15,
  OBJECT_KIND_TRACKKEY = 16,
  OBJECT_KIND_EVALNODE = 18,
  OBJECT_KIND_NINESLICE = 20,
  OBJECT_KIND_FILTERHOST = 21,
  OBJECT_KIND_EFFECTINSTANCE = 22,
  OBJECT_KIND_SKELETONSKIN = 23,
  OBJECT_KIND_AUDIOBUS = 26,
  OBJECT_KIND_AUDIOEFFECT = 27,
  OBJECT_KIND_ZIPFILE = 28,
  OBJECT_KIND_COUNT = 29,
};

// Object flags.
constexpr uint32_t OBJFLAG_MEMBERS_WRITABLE = 0x1;
constexpr uint32_t OBJFLAG_DISPOSED = 0x2;
constexpr uint32_t OBJFLAG_METHOD_NEGATIVE_INDEX = 0x4;
constexpr uint32_t OBJFLAG_QUEUED = 0x10;
constexpr uint32_t OBJFLAG_REMEMBERED = 0x20;

// Default slot count of structs made by the runtime.
constexpr uint32_t DEFAULT_SLOT_COUNT = 4;

// Property hooks of the name-keyed protocol (Files/Code/Property.h).
// Get: fills out with a borrowed view of the member, unset when there is none.
typedef void (*PropertyGetHook)(QXObjectBase* obj, RValue* out, const char* name);
// Delete: out becomes a bool; strict scripts get an error for a fixed member.
typedef bool (*PropertyDeleteHook)(QXObjectBase* obj, RValue* out, const char* name, bool strict);
// Put: defines the member with the attribute bits in value->flags; 1 stored,
// 0 refused quietly, 2 refused with the throw flag set.
typedef int (*PropertyPutHook)(QXObjectBase* obj, RValue* value, const char* name, bool throwFlag);

class CInstanceBase {
 public:
  RValue* m_pDense = nullptr;  // dense slot array, indexed by variable id (unused by default)

  virtual ~CInstanceBase() {}
  virtual RValue* GetVarRef(int id) = 0;
  virtual RValue* GetVarRefForWrite(int id) = 0;
};

class QXObjectBase : public CInstanceBase {
 public:
  QXObjectBase* m_pPoolNext = nullptr;
  QXObjectBase* m_pPoolPrev = nullptr;
  QXObjectBase* m_pPrototype = nullptr;
  const char* m_pClassName = nullptr;
  PropertyGetHook m_getHook = nullptr;
  PropertyDeleteHook m_deleteHook = nullptr;
  PropertyPutHook m_putHook = nullptr;
  CSlotMap* m_pSlotMap = nullptr;
  CWeakRef** m_pWeakRefs = nullptr;
  uint32_t m_numWeakRefs = 0;
  uint32_t m_slotCount;
  uint32_t m_flags = OBJFLAG_MEMBERS_WRITABLE;
  uint32_t m_denseCapacity;
  uint32_t m_markStamp = 0;
  int32_t m_generation = 0;
  uint32_t m_creationStamp = 0;
  int32_t m_gcIndex = -1;
  int32_t m_kind = OBJECT_KIND_STRUCT;
  int32_t m_defaultSlotKind;

  QXObjectBase(uint32_t slotCount, int32_t defaultSlotKind);
  ~QXObjectBase() override;

  RValue* GetVarRef(int id) override;
  RValue* GetVarRefForWrite(int id) override;

  // Collector operations; derived classes add their children or own teardown.
  virtual bool Mark(uint32_t* bitset, int bitsetSize);
  virtual bool MarkBit(uint32_t* bitset, int bitsetSize);
  virtual void MarkChildren(uint32_t* bitset, int bitsetSize);
  virtual void Free(bool keepSmallMap);
  virtual void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred);
  virtual void ClearWeakRefs();
  virtual RValue* GetDisposeSlot();

  RValue* GetOrCreateSlot(int id);
  RValue* FindSlot(int id);
  // Takes the slot of the id out of the slot map, releasing its value; false when the
  // map has no entry for it.
  bool RemoveSlot(int id);
  RValue* FindMember(const char* name);
  RValue* GetMemberForWrite(const char* name);
  bool HasMember(const char* name);
  // The validated write of compiled code (Files/Code/VariableAccess.cpp): built-in
  // variables of instances go to their setters, anything else to the object's slot.
  bool SetVariable(int id, int arrayIndex, RValue* value);
  void SetMemberReal(const char* name, double value, uint32_t flags);
  void SetMemberPointer(const char* name, void* value, uint32_t flags);
  void SetMemberObject(const char* name, QXObjectBase* value, uint32_t flags);
  void SetMemberInt64(const char* name, int64_t value, uint32_t flags);
  void SetMemberBool(const char* name, bool value, uint32_t flags);
  bool IsMembersWritable() const { return (m_flags & OBJFLAG_MEMBERS_WRITABLE) != 0; }
  bool IsScriptRef() const { return m_kind == OBJECT_KIND_SCRIPTREF; }
  void AddWeakRef(CWeakRef* ref);
  void SetPrototype(QXObjectBase* prototype);
  void FreeSlots(bool keepSmallMap, GCDeferredList* deferred);

  // Registers a freshly constructed object with the collector (table index,
  // creation generation and stamp) and sets its kind.
  void RegisterWithCollector(int32_t kind);

  // Queues an object for marking (not when queued or marked already, nor, unless
  // forced, when it is older than the generations being collected).
  static void GCRemember(QXObjectBase* obj, bool forced);
  // Makes the object class-like; the prototype held at *prototypeHolder is made
  // once, with one native property per table entry, and kept alive as a root.
  void InitClass(QXObjectBase** prototypeHolder, const char* className, const char* prototypeClassName,
                 const struct ObjectPropertyEntry* properties, int count);
};

// Native property accessors (object kind 4): getters receive the index in args[0],
// setters the value in args[0] and the index in args[1] (the same type as Array.h's).
typedef void (*PFUNC_NativeProperty)(QXObjectBase* target, QXObjectBase* self, RValue* result, int argc,
                                     RValue* args);
struct ObjectPropertyEntry {
  const char* name;
  PFUNC_NativeProperty getter;
  PFUNC_NativeProperty setter;
};

// Hooks that class set-up installs: the property protocol's defaults. The get hook
// copies an own member bitwise (unset when absent).
extern PropertyGetHook g_pDefaultGetHook;
extern PropertyPutHook g_pDefaultPutHook;
extern PropertyDeleteHook g_pDefaultDeleteHook;
void QXObjectBase_DefaultGet(QXObjectBase* obj, RValue* out, const char* name);

// The script world's shared objects. GC_CreateGlobals makes the global struct and its
// root container; GC_ReleaseGlobals forgets them all.
struct GlobalObjects {
  QXObjectBase* global = nullptr;  // the global-variables object, once the game data is loaded
  QXObjectBase* rootContainer = nullptr;  // the engine-held objects (GC_AddRoot), a member of global
  QXObjectBase* globalScope = nullptr;
  int32_t globalScopeVarId = -1;
  QXObjectBase* objectPrototype = nullptr;    // "Object"
  QXObjectBase* functionPrototype = nullptr;  // functions
  QXObjectBase* methodPrototype = nullptr;    // "[[Method]]", of every method value
  QXObjectBase* structPrototype = nullptr;    // "[[Object]]", of structs set up by InitGenericObject
  bool operator==(const GlobalObjects&) const = default;
};
extern GlobalObjects g_Globals;

// Free lists of pooled objects, one per kind, doubly linked through the pool links.
struct ObjectPoolState {
  QXObjectBase* heads[OBJECT_KIND_COUNT] = {};
  bool operator==(const ObjectPoolState&) const = default;
};
extern ObjectPoolState g_ObjectPool;

// Gives a slot of the object back: to the instance's inline slots when it is one of
// them, else to the slot pool.
void QXObjectBase_FreeSlot(QXObjectBase* obj, RValue* slot);

// Allocator of plain objects, accessor pairs and properties (reused per kind).
QXObjectBase* QXObjectBase_AllocPooled(uint32_t slotCount, int32_t defaultSlotKind, int32_t kind, bool dense);
// Deletes every object still waiting on the per-kind free lists: the start values.
void ObjectPool_FreeAll();
// Deletes pooled objects, kind by kind, until the budget (microseconds) is spent; the
// clock is read after every 8th deletion of a list. Returns the budget left, never
// negative. The frame loop spends the idle time before a frame on it.
int64_t ObjectPool_TrimWithinBudget(int64_t budgetMicros);
