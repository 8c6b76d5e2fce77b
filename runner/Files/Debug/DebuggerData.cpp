#include "Files/Debug/DebuggerData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Array.h"
#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/SlotMap.h"
#include "Files/Code/VM.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Files/Script/Script.h"
#include "Files/Support/DS_Internal.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/TimeLine/TimeLine.h"

// --- reading -----------------------------------------------------------------------------------

uint32_t DebugReader::U32() {
  if (failed || Left() < 4) {
    failed = true;
    return 0;
  }
  const uint8_t* p = data + pos;
  pos += 4;
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

uint64_t DebugReader::U64() {
  const uint64_t low = U32();
  const uint64_t high = U32();
  return failed ? 0 : low | high << 32;
}

double DebugReader::F64() {
  const uint64_t bits = U64();
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

const uint8_t* DebugReader::Bytes(uint32_t* n) {
  *n = 0;
  const uint32_t length = U32();
  if (failed || length > Left()) {
    failed = true;
    return nullptr;
  }
  const uint8_t* p = data + pos;
  pos += length;
  *n = length;
  return p;
}

// --- writing -----------------------------------------------------------------------------------

void DebugW_Bytes(IBuffer* b, const void* bytes, int n) {
  if (n > 0) b->WriteRaw(bytes, 1, n);
}
void DebugW_U16(IBuffer* b, uint16_t v) {
  const uint8_t bytes[2] = {uint8_t(v), uint8_t(v >> 8)};
  DebugW_Bytes(b, bytes, 2);
}
void DebugW_U32(IBuffer* b, uint32_t v) {
  const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  DebugW_Bytes(b, bytes, 4);
}
void DebugW_U64(IBuffer* b, uint64_t v) {
  DebugW_U32(b, (uint32_t)v);
  DebugW_U32(b, (uint32_t)(v >> 32));
}
void DebugW_F32(IBuffer* b, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  DebugW_U32(b, bits);
}
void DebugW_F64(IBuffer* b, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  DebugW_U64(b, bits);
}
void Debug_WriteString(IBuffer* b, const char* text) {
  if (!text) text = "<null>";
  const size_t n = std::strlen(text) + 1;
  DebugW_U32(b, (uint32_t)n);
  DebugW_Bytes(b, text, (int)n);
}
int DebugW_Mark(IBuffer* b) { return b->m_position; }
void DebugW_Patch(IBuffer* b, int at, uint32_t v) {
  if (at < 0 || at + 4 > b->m_usedSize) return;
  const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::memcpy(b->m_pData + at, bytes, 4);
}

// --- handles -----------------------------------------------------------------------------------

namespace {
constexpr uint64_t kCodeTag = 0x4B43ull << 48;    // code handles: tag, slot + 1 in bits 32-47
constexpr uint64_t kObjectTag = 0x4B4Full << 48;  // object handles: tag, slot + 1 below
constexpr size_t kMaxCodes = 0xFFFE;
constexpr size_t kMaxObjects = size_t(1) << 20;

struct HandleTable {
  std::vector<CCode*> codes;
  std::unordered_map<CCode*, uint32_t> codeSlots;
  std::vector<QXObjectBase*> objects;
  std::unordered_map<QXObjectBase*, uint32_t> objectSlots;
};
HandleTable* s_handles = nullptr;

HandleTable& Handles() {
  if (!s_handles) s_handles = new HandleTable;
  return *s_handles;
}

bool IsLiveCode(const CCode* code) {
  for (CCode* c = Code_FirstLive(); c; c = c->m_pNext) {
    if (c == code) return true;
  }
  return false;
}
}  // namespace

uint64_t DebugHandle_ForCode(CCode* code) {
  if (!code) return 0;
  HandleTable& H = Handles();
  auto it = H.codeSlots.find(code);
  if (it != H.codeSlots.end()) return kCodeTag | (uint64_t)(it->second + 1) << 32;
  if (H.codes.size() >= kMaxCodes) return 0;
  const uint32_t slot = (uint32_t)H.codes.size();
  H.codes.push_back(code);
  H.codeSlots.emplace(code, slot);
  return kCodeTag | (uint64_t)(slot + 1) << 32;
}

bool DebugHandle_CodePosition(uint64_t handle, CCode** code, int32_t* offset) {
  if (!s_handles || (handle & (0xFFFFull << 48)) != kCodeTag) return false;
  const uint64_t slot = (handle >> 32 & 0xFFFF);
  if (slot == 0 || slot > s_handles->codes.size()) return false;
  CCode* c = s_handles->codes[slot - 1];
  // The object may have gone since the handle was given out: only a pointer still in
  // the live list is followed.
  if (!IsLiveCode(c) || !c->m_pVM || !c->m_pVM->m_pBuffer) return false;
  const uint32_t at = (uint32_t)handle;
  if (at >= (uint32_t)c->m_pVM->m_size || !VM_IsInstructionStart(c->m_pVM, (int32_t)at)) return false;
  *code = c;
  *offset = (int32_t)at;
  return true;
}

uint64_t DebugHandle_ForObject(QXObjectBase* object) {
  if (!object) return 0;
  HandleTable& H = Handles();
  auto it = H.objectSlots.find(object);
  if (it != H.objectSlots.end()) return kObjectTag | (uint64_t)(it->second + 1);
  if (H.objects.size() >= kMaxObjects) {
    // A session that saw a million objects starts its object handles anew: older ones
    // answer "not found".
    H.objects.clear();
    H.objectSlots.clear();
  }
  const uint32_t slot = (uint32_t)H.objects.size();
  H.objects.push_back(object);
  H.objectSlots.emplace(object, slot);
  return kObjectTag | (uint64_t)(slot + 1);
}

QXObjectBase* DebugHandle_Object(uint64_t handle) {
  if (!s_handles || (handle & (0xFFFFull << 48)) != kObjectTag) return nullptr;
  const uint64_t slot = handle & 0xFFFFFFFFFFFFull;
  if (slot == 0 || slot > s_handles->objects.size()) return nullptr;
  return s_handles->objects[slot - 1];
}

void DebugHandle_Clear() {
  delete s_handles;
  s_handles = nullptr;
}

int DebugHandle_Count() { return s_handles ? (int)(s_handles->codes.size() + s_handles->objects.size()) : 0; }

void DebugHandle_AddRoots(int generation) {
  // Objects the tool holds handles for stay alive until the session ends, so that a
  // handle never names freed memory.
  if (!s_handles || generation < 0 || generation >= GC_NUM_GENERATIONS) return;
  for (QXObjectBase* o : s_handles->objects) g_GC.generations[generation].AddRoot(o);
}

// --- values ------------------------------------------------------------------------------------

void Debug_WriteValue(IBuffer* b, const RValue* v) {
  DebugW_U32(b, v->kind);
  switch (v->kind & 0x0FFFFFFF) {
    case VALUE_REAL:
    case VALUE_BOOL:
      DebugW_F64(b, v->val);
      break;
    case VALUE_STRING:
      Debug_WriteString(b, (v->kind & KIND_MASK) == VALUE_STRING && v->pRefString ? v->pRefString->Text() : nullptr);
      break;
    case VALUE_ARRAY:
      DebugW_U64(b, DebugHandle_ForObject(v->pArray));
      break;
    case VALUE_PTR:
    case VALUE_INT64:
    case VALUE_REF:
      DebugW_U64(b, (uint64_t)v->v64);
      break;
    case VALUE_OBJECT:
      DebugW_U64(b, DebugHandle_ForObject(v->pObj));
      DebugW_S32(b, v->pObj ? v->pObj->m_kind : 0);
      break;
    case VALUE_INT32:
      DebugW_S32(b, v->v32);
      break;
    default:
      break;
  }
}

void Debug_WriteIdOrValue(IBuffer* b, QXObjectBase* object) {
  if (object && object->m_kind == OBJECT_KIND_INSTANCE) {
    DebugW_U32(b, (uint32_t)static_cast<CInstance*>(object)->id);
    return;
  }
  DebugW_U32(b, 0xFFFFFFFFu);
  RValue v;
  if (object) {
    RValue_InitWords(&v, VALUE_OBJECT, (int64_t)(intptr_t)object);
  } else {
    RValue_InitUnset(&v);
  }
  Debug_WriteValue(b, &v);
}

// --- instances ---------------------------------------------------------------------------------

namespace {
enum FieldType { F32, U32, S32 };
struct InstanceField {
  const char* name;
  FieldType type;
  int arrayIndex;
};

double BuiltIn(QXObjectBase* self, const char* name, int arrayIndex) {
  const int index = Variable_FindBuiltInIndex(name);
  if (index < 0) return 0;
  RValue v;
  RValue_InitReal(&v, 0);
  double d = 0;
  try {
    if (Variable_GetBuiltInByIndex(self, index, arrayIndex, &v)) {
      // An instance reference (id, object_index of some getters) gives its id.
      if (RValue_Kind(v) == VALUE_REF) {
        d = (double)(int32_t)(uint32_t)v.v64;
      } else if (RValue_IsNumber(v)) {
        d = RValue_ToReal(&v);
      }
    }
  } catch (...) {
    d = 0;
  }
  RValue_FreeIfCounted(&v);
  return d;
}

void Field(IBuffer* b, QXObjectBase* self, const char* name, FieldType type, int arrayIndex = INT32_MIN) {
  const double d = BuiltIn(self, name, arrayIndex);
  if (type == F32) {
    DebugW_F32(b, (float)d);
  } else if (std::isfinite(d) && std::fabs(d) < 9.2e18) {
    DebugW_U32(b, (uint32_t)(int64_t)d);
  } else {
    DebugW_U32(b, 0);
  }
}

const InstanceField kFieldsBeforeAlarms[] = {
    {"id", U32, 0}, {"object_index", U32, 0}, {"x", F32, 0}, {"y", F32, 0}, {"direction", F32, 0},
    {"friction", F32, 0}, {"gravity", F32, 0}, {"gravity_direction", F32, 0}, {"hspeed", F32, 0},
    {"vspeed", F32, 0}, {"speed", F32, 0}, {"xprevious", F32, 0}, {"yprevious", F32, 0},
    {"sprite_index", U32, 0}, {"image_alpha", F32, 0}, {"image_angle", F32, 0}, {"image_blend", U32, 0},
    {"image_index", F32, 0}, {"image_number", U32, 0}, {"image_speed", F32, 0}, {"image_xscale", F32, 0},
    {"image_yscale", F32, 0}};
const InstanceField kFieldsAfterAlarms[] = {
    {"path_index", U32, 0}, {"path_position", F32, 0}, {"path_positionprevious", F32, 0},
    {"path_endaction", U32, 0}, {"path_scale", F32, 0}, {"path_speed", F32, 0}, {"path_orientation", F32, 0},
    {"xstart", F32, 0}, {"ystart", F32, 0}, {"persistent", U32, 0}, {"depth", F32, 0}, {"visible", U32, 0},
    {"mask_index", S32, 0}, {"solid", U32, 0}, {"bbox_top", F32, 0}, {"bbox_bottom", F32, 0},
    {"bbox_left", F32, 0}, {"bbox_right", F32, 0}};
const InstanceField kPhysicsFields[] = {
    {"phy_active", U32, 0}, {"phy_fixed_rotation", U32, 0}, {"phy_angular_velocity", F32, 0},
    {"phy_linear_velocity_x", F32, 0}, {"phy_linear_velocity_y", F32, 0}, {"phy_speed_x", F32, 0},
    {"phy_speed_y", F32, 0}, {"phy_position_x", F32, 0}, {"phy_position_y", F32, 0}, {"phy_rotation", F32, 0},
    {"phy_bullet", U32, 0}, {"phy_com_x", F32, 0}, {"phy_com_y", F32, 0}, {"phy_dynamic", U32, 0},
    {"phy_kinematic", U32, 0}, {"phy_inertia", F32, 0}, {"phy_mass", F32, 0}, {"phy_sleeping", U32, 0}};
const InstanceField kTimelineFields[] = {{"timeline_index", U32, 0}, {"timeline_running", U32, 0},
                                         {"timeline_speed", F32, 0}, {"timeline_position", F32, 0},
                                         {"timeline_loop", U32, 0}};

void WriteInstanceVariables(IBuffer* b, CInstance* inst) {
  const int at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  uint32_t n = 0;
  const int sentNames = 100000 + Variable_NameTableCount();
  std::vector<std::pair<int32_t, RValue*>> slots;
  if (inst->m_pSlotMap) inst->m_pSlotMap->ForEach([&](int32_t id, RValue* slot) { slots.emplace_back(id, slot); });
  for (auto& [id, slot] : slots) {
    if ((slot->kind & KIND_MASK) == VALUE_UNSET) continue;
    if (id < sentNames) {
      DebugW_S32(b, id);
    } else {
      DebugW_S32(b, -1);
      Debug_WriteString(b, Variable_GetName(nullptr, id));
    }
    Debug_WriteValue(b, slot);
    ++n;
  }
  DebugW_Patch(b, at, n);
}
}  // namespace

void Debug_WriteInstance(IBuffer* b, QXObjectBase* object) {
  CInstance* inst = static_cast<CInstance*>(object);
  for (const InstanceField& f : kFieldsBeforeAlarms) Field(b, inst, f.name, f.type);
  for (int i = 0; i < 12; ++i) Field(b, inst, "alarm", U32, i);
  for (const InstanceField& f : kFieldsAfterAlarms) Field(b, inst, f.name, f.type);
  // The sprite's size and origin, scaled (0 without a sprite).
  const double xs = BuiltIn(inst, "image_xscale", INT32_MIN), ys = BuiltIn(inst, "image_yscale", INT32_MIN);
  const bool sprite = BuiltIn(inst, "sprite_index", INT32_MIN) >= 0;
  DebugW_F32(b, sprite ? (float)(BuiltIn(inst, "sprite_width", INT32_MIN)) : 0.0f);
  DebugW_F32(b, sprite ? (float)(BuiltIn(inst, "sprite_height", INT32_MIN)) : 0.0f);
  DebugW_F32(b, sprite ? (float)(BuiltIn(inst, "sprite_xoffset", INT32_MIN) * xs) : 0.0f);
  DebugW_F32(b, sprite ? (float)(BuiltIn(inst, "sprite_yoffset", INT32_MIN) * ys) : 0.0f);
  if (inst->m_pPhysicsBody) {
    for (const InstanceField& f : kPhysicsFields) Field(b, inst, f.name, f.type);
  } else {
    for (size_t i = 0; i < std::size(kPhysicsFields); ++i) DebugW_U32(b, 0);
  }
  for (const InstanceField& f : kTimelineFields) Field(b, inst, f.name, f.type);
  Field(b, inst, "layer", F32);
  RValue seq;
  RValue_InitReal(&seq, 0);
  const int index = Variable_FindBuiltInIndex("sequence_instance");
  if (index >= 0) {
    try {
      Variable_GetBuiltInByIndex(inst, index, INT32_MIN, &seq);
    } catch (...) {
      RValue_SetReal(&seq, 0);
    }
  }
  Debug_WriteValue(b, &seq);
  RValue_FreeIfCounted(&seq);
  WriteInstanceVariables(b, inst);
}

// --- structs and globals -----------------------------------------------------------------------

void Debug_WriteStruct(IBuffer* b, QXObjectBase* object) {
  const int at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  uint32_t n = 0;
  int depth = 0;
  for (QXObjectBase* o = object; o && depth < 64; o = o->m_pPrototype, ++depth) {
    if (!o->m_pSlotMap) continue;
    const char* cls = o->m_pClassName;
    if (cls && (std::strcmp(cls, "[[Instance]]") == 0 || std::strcmp(cls, "[[Method]]") == 0)) continue;
    std::vector<std::pair<int32_t, RValue*>> slots;
    o->m_pSlotMap->ForEach([&](int32_t id, RValue* slot) { slots.emplace_back(id, slot); });
    for (auto& [id, slot] : slots) {
      if ((slot->kind & KIND_MASK) == VALUE_UNSET) continue;
      Debug_WriteString(b, Variable_GetName(nullptr, id));
      RValue v;
      RValue_InitUndefined(&v);
      bool read = false;
      if ((slot->kind & KIND_MASK) != VALUE_UNDEFINED) {
        try {
          read = RValue_GetProperty(&v, slot, object, INT32_MIN, false, false);
        } catch (...) {
          read = false;
        }
      }
      Debug_WriteValue(b, read ? &v : slot);
      RValue_FreeIfCounted(&v);
      ++n;
    }
  }
  DebugW_Patch(b, at, n);
}

void Debug_WriteGlobals(IBuffer* b) {
  const int at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  uint32_t n = 0;
  QXObjectBase* g = g_Globals.global;
  if (g && g->m_pSlotMap) {
    std::vector<std::pair<int32_t, RValue*>> slots;
    g->m_pSlotMap->ForEach([&](int32_t id, RValue* slot) { slots.emplace_back(id, slot); });
    for (auto& [id, slot] : slots) {
      const uint32_t kind = slot->kind & KIND_MASK;
      if (id < 100000 || kind == VALUE_UNSET) continue;
      if (kind == VALUE_OBJECT && slot->pObj &&
          (slot->pObj->m_kind == OBJECT_KIND_SCRIPTREF || slot->pObj->m_kind == OBJECT_KIND_CONTAINER)) {
        continue;
      }
      DebugW_S32(b, id - 100000);
      Debug_WriteValue(b, slot);
      ++n;
    }
  }
  DebugW_Patch(b, at, n);
}

void Debug_WriteInstanceList(IBuffer* b) {
  const int at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  uint32_t n = 0;
  if (g_Room.current) {
    for (CInstance* i = g_Room.current->m_active.head; i; i = i->m_pRoomNext) {
      DebugW_U32(b, (uint32_t)i->id);
      DebugW_U32(b, (uint32_t)i->object_index);
      ++n;
    }
  }
  DebugW_Patch(b, at, n);
}

// --- game information --------------------------------------------------------------------------

namespace {
void WriteCodeRef(IBuffer* b, CCode* code) {
  DebugW_U32(b, code ? (uint32_t)code->m_codeIndex : 0xFFFFFFFFu);
  DebugW_U64(b, DebugHandle_ForCode(code));
}
}  // namespace

void Debug_WriteGameInfo(IBuffer* b) {
  DebugW_U32(b, 0x5645525Fu);
  DebugW_U32(b, 17);
  DebugW_U32(b, 0);

  DebugW_U32(b, 0x434F4445u);  // CODE
  int at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  uint32_t n = 0;
  for (CCode* c = Code_FirstLive(); c; c = c->m_pNext, ++n) {
    DebugW_U32(b, (uint32_t)c->m_codeIndex);
    Debug_WriteString(b, c->m_pName);
  }
  DebugW_Patch(b, at, n);
  Console_DebugPrintf("%d code buffers added (%d)\n", (int)n, b->m_usedSize);

  DebugW_U32(b, 0x4F424A5Fu);  // OBJ_
  at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  n = 0;
  for (int i = 0; i < g_Objects.count; ++i) {
    CObject* o = g_Objects.objects[i];
    if (!o) continue;
    ++n;
    DebugW_U32(b, (uint32_t)o->m_index);
    DebugW_U32(b, o->m_flags);
    DebugW_U32(b, (uint32_t)o->m_sprite);
    DebugW_U32(b, (uint32_t)o->m_mask);
    DebugW_U32(b, (uint32_t)o->m_depth);
    DebugW_U32(b, (uint32_t)o->m_parentIndex);
    Debug_WriteString(b, o->m_pName);
    std::vector<std::pair<int64_t, CEvent*>> events;
    o->m_events.ForEach([&](int64_t key, CEvent* e) { events.emplace_back(key, e); });
    std::sort(events.begin(), events.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (int type = 0; type <= 14; ++type) {
      const int countAt = DebugW_Mark(b);
      DebugW_U32(b, 0);
      uint32_t m = 0;
      for (auto& [key, e] : events) {
        if (EventKey_Type(key) != type || !e || !e->m_pCode || e->m_ownerIndex != o->m_index) continue;
        DebugW_U32(b, (uint32_t)EventKey_Subtype(key));
        WriteCodeRef(b, e->m_pCode);
        Debug_WriteString(b, e->m_pCode->m_pName);
        ++m;
      }
      DebugW_Patch(b, countAt, m);
    }
  }
  DebugW_Patch(b, at, n);

  DebugW_U32(b, 0x53435254u);  // SCRT
  const int scripts = Script_Count();
  DebugW_U32(b, (uint32_t)std::max(scripts, 0));
  for (int i = 0; i < scripts; ++i) {
    CScript* s = Script_GetByIndex(i);
    CCode* code = s ? s->m_pCode : nullptr;
    if (!code) {
      DebugW_U32(b, 0xFFFFFFFFu);
    } else {
      DebugW_U32(b, (uint32_t)code->m_codeIndex & 0x7FFFFFFFu);
      const uint64_t h = DebugHandle_ForCode(code);
      DebugW_U64(b, h);
      // The entry of a sub-function sharing its parent's code lies inside that code.
      const uint32_t entry = code->m_pVM && !code->m_pFunction && code->m_shape > 0 ? (uint32_t)code->m_shape : 0;
      DebugW_U64(b, h ? h + entry : 0);
    }
    Debug_WriteString(b, s ? s->m_pName : nullptr);
  }

  DebugW_U32(b, 0x46554E43u);  // FUNC
  DebugW_U32(b, (uint32_t)g_Functions.count);
  for (int i = 0; i < g_Functions.count; ++i) Debug_WriteString(b, g_Functions.entries[i].name);
  const int names = Variable_NameTableCount();
  at = DebugW_Mark(b);
  DebugW_S32(b, 0);
  n = 0;
  for (int i = 0; i < names; ++i) {
    const char* name = Variable_GetName(nullptr, 100000 + i);
    if (!name) continue;
    DebugW_S32(b, 100000 + i);
    Debug_WriteString(b, name);
    ++n;
  }
  DebugW_Patch(b, at, n);

  DebugW_U32(b, 0x43434F44u);  // CCOD
  const int rooms = Room_Number();
  DebugW_U32(b, (uint32_t)std::max(rooms, 0));
  for (int r = 0; r < rooms; ++r) {
    CRoom* room = Room_Data(r);
    Debug_WriteString(b, room ? room->m_pName : nullptr);
    CCode* creation = room ? Code_GetByIndex(room->m_creationCode) : nullptr;
    if (creation) {
      WriteCodeRef(b, creation);
    } else {
      DebugW_U32(b, 0xFFFFFFFFu);
    }
    const int countAt = DebugW_Mark(b);
    DebugW_U32(b, 0);
    uint32_t m = 0;
    for (int i = 0; room && i < room->m_instanceRecordCount; ++i) {
      const RoomInstanceRecord& rec = room->m_pInstanceRecords[i];
      CCode* code = Code_GetByIndex(rec.creationCode);
      if (!code) continue;
      WriteCodeRef(b, code);
      Debug_WriteString(b, code->m_pName);
      DebugW_U32(b, (uint32_t)rec.id);
      ++m;
    }
    DebugW_Patch(b, countAt, m);
  }

  DebugW_U32(b, 0x544D4C4Eu);  // TMLN
  const int lines = TimeLine_TableSize();
  at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  n = 0;
  for (int t = 0; t < lines; ++t) {
    CTimeLine* line = TimeLine_Data(t);
    if (!line) continue;
    ++n;
    Debug_WriteString(b, TimeLine_Name(t));
    DebugW_U32(b, (uint32_t)line->MomentCount());
    for (int m = 0; m < line->MomentCount(); ++m) {
      DebugW_U32(b, (uint32_t)line->GetMomentTime(m));
      const TimeLineMomentCode word = line->GetMomentEvent(m);
      CCode* code = word && !TimeLine_IsScriptCall(word) ? reinterpret_cast<CEvent*>(word)->m_pCode : nullptr;
      WriteCodeRef(b, code);
    }
  }
  DebugW_Patch(b, at, n);
}

// --- containers --------------------------------------------------------------------------------

namespace {
constexpr uint32_t kList = 0, kMap = 1, kStack = 2, kQueue = 3, kPriority = 4, kGrid = 5;

// k elements from start of a container of size n (start < 0: all of a small one).
void Window(int32_t size, int32_t start, int32_t* from, int32_t* count) {
  if (start < 0) {
    *from = 0;
    *count = size <= 50 ? size : 0;
  } else {
    *from = start;
    *count = std::clamp(size - start, 0, 50);
  }
}
}  // namespace

void Debug_WriteContainerRange(IBuffer* b, uint32_t kind, int32_t index, int32_t start) {
  switch (kind) {
    case kList: {
      CDS_List* l = (CDS_List*)DsTable_Find(DS_KIND_LIST, index);
      if (!l) break;
      int32_t from, k;
      Window(l->Size(), start, &from, &k);
      DebugW_U32(b, (uint32_t)l->Size());
      DebugW_U32(b, (uint32_t)k);
      for (int i = 0; i < k; ++i) Debug_WriteValue(b, &l->m_pElements[from + i]);
      return;
    }
    case kMap: {
      DsMutexScope lock;
      CDS_Map* m = (CDS_Map*)DsTable_Find(DS_KIND_MAP, index);
      if (!m) break;
      int32_t from, k;
      Window(m->Size(), start, &from, &k);
      DebugW_U32(b, (uint32_t)m->Size());
      const int countAt = DebugW_Mark(b);
      DebugW_U32(b, (uint32_t)k);
      CHashNode* node = m->FindFirst();
      for (int i = 0; i < from && node; ++i) node = m->FindNext(node);
      int written = 0;
      for (; written < k && node; ++written, node = m->FindNext(node)) {
        Debug_WriteValue(b, &node->key);
        Debug_WriteValue(b, &node->value);
      }
      if (written < k) {
        Console_DebugPrintf("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", m->Size(), from, k);
        DebugW_Patch(b, countAt, (uint32_t)written);
      }
      return;
    }
    case kStack: {
      CDS_Stack* s = (CDS_Stack*)DsTable_Find(DS_KIND_STACK, index);
      if (!s) break;
      int32_t from, k;
      Window(s->m_count, start, &from, &k);
      DebugW_U32(b, (uint32_t)s->m_count);
      DebugW_U32(b, (uint32_t)k);
      for (int i = 0; i < k; ++i) Debug_WriteValue(b, &s->m_pSlots[s->m_count - 1 - (from + i)]);
      return;
    }
    case kQueue: {
      CDS_Queue* q = (CDS_Queue*)DsTable_Find(DS_KIND_QUEUE, index);
      if (!q) break;
      int32_t from, k;
      Window(q->Size(), start, &from, &k);
      DebugW_U32(b, (uint32_t)q->Size());
      DebugW_U32(b, (uint32_t)k);
      for (int i = 0; i < k; ++i) Debug_WriteValue(b, &q->m_pSlots[q->m_head + from + i]);
      return;
    }
    case kPriority: {
      CDS_Priority* p = (CDS_Priority*)DsTable_Find(DS_KIND_PRIORITY, index);
      if (!p) break;
      int32_t from, k;
      Window(p->m_count, start, &from, &k);
      DebugW_U32(b, (uint32_t)p->m_count);
      DebugW_U32(b, (uint32_t)k);
      for (int i = 0; i < k; ++i) {
        Debug_WriteValue(b, &p->m_pValues[from + i]);
        DebugW_F64(b, RValue_ToReal(&p->m_pPriorities[from + i]));
      }
      return;
    }
    case kGrid: {
      CDS_Grid* g = (CDS_Grid*)DsTable_Find(DS_KIND_GRID, index);
      if (!g) break;
      const int32_t w = std::max(g->m_width, 0), h = std::max(g->m_height, 0);
      int32_t from = start, c = 1;
      if (start < 0) {
        from = 0;
        c = (int64_t)w * h <= 400 ? w : 0;
      } else if (start >= w) {
        c = 0;
      }
      DebugW_U32(b, (uint32_t)w);
      DebugW_U32(b, (uint32_t)h);
      DebugW_U32(b, (uint32_t)c);
      for (int x = from; x < from + c; ++x) {
        for (int y = 0; y < h; ++y) Debug_WriteValue(b, g->Cell(x, y));
      }
      return;
    }
    default:
      break;
  }
  DebugW_U32(b, 0xFFFFFFFFu);
}

bool Debug_SetContainerElement(uint32_t kind, int32_t index, uint32_t position, uint32_t row, const RValue* value) {
  const int64_t pos = position;
  switch (kind) {
    case kList: {
      CDS_List* l = (CDS_List*)DsTable_Find(DS_KIND_LIST, index);
      if (!l || pos >= l->Size()) return false;
      DS_Assign(&l->m_pElements[pos], value, &l->m_pProxy, DS_KIND_LIST, l);
      return true;
    }
    case kMap: {
      DsMutexScope lock;
      CDS_Map* m = (CDS_Map*)DsTable_Find(DS_KIND_MAP, index);
      if (!m || pos >= m->Size()) return false;
      CHashNode* node = m->FindFirst();
      for (int64_t i = 0; i < pos && node; ++i) node = m->FindNext(node);
      if (!node) return false;
      DS_Assign(&node->value, value, &m->m_pProxy, DS_KIND_MAP, m);
      return true;
    }
    case kStack: {
      CDS_Stack* s = (CDS_Stack*)DsTable_Find(DS_KIND_STACK, index);
      if (!s || pos >= s->m_count) return false;
      DS_Assign(&s->m_pSlots[s->m_count - 1 - pos], value, &s->m_pProxy, DS_KIND_STACK, s);
      return true;
    }
    case kQueue: {
      CDS_Queue* q = (CDS_Queue*)DsTable_Find(DS_KIND_QUEUE, index);
      if (!q || pos >= q->Size()) return false;
      DS_Assign(&q->m_pSlots[q->m_head + pos], value, &q->m_pProxy, DS_KIND_QUEUE, q);
      return true;
    }
    case kPriority: {
      CDS_Priority* p = (CDS_Priority*)DsTable_Find(DS_KIND_PRIORITY, index);
      if (!p || pos >= p->m_count) return false;
      DS_Assign(&p->m_pValues[pos], value, &p->m_pProxy, DS_KIND_PRIORITY, p);
      return true;
    }
    case kGrid: {
      CDS_Grid* g = (CDS_Grid*)DsTable_Find(DS_KIND_GRID, index);
      if (!g || pos >= g->m_width || (int64_t)row >= g->m_height) return false;
      DS_Assign(g->Cell((int)pos, (int)row), value, &g->m_pProxy, DS_KIND_GRID, g);
      return true;
    }
    default:
      return false;
  }
}

// --- buffers and images ------------------------------------------------------------------------

namespace {
// The tool reads a buffer in blocks of this many bytes.
constexpr int kBufferBlock = 16384;
}  // namespace

void Debug_WriteBuffers(IBuffer* b, DebugReader* r, IBuffer* own) {
  const int32_t n = r->S32();
  const int at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  uint32_t written = 0;
  for (int32_t i = 0; i < n && !r->failed; ++i) {
    const int32_t index = r->S32();
    const uint32_t block = r->U32();
    if (r->failed) break;
    ++written;
    DebugW_U32(b, (uint32_t)index);
    IBuffer* buffer = Buffer_Get(index);
    if (!buffer || buffer == own) {
      DebugW_U32(b, 0xFFFFFFFFu);
      continue;
    }
    const int64_t offset = (int64_t)block * kBufferBlock;
    const int64_t count = std::clamp<int64_t>((int64_t)buffer->m_usedSize - offset, 0, kBufferBlock);
    DebugW_U32(b, (uint32_t)buffer->m_size);
    DebugW_U32(b, (uint32_t)buffer->m_type);
    DebugW_U32(b, (uint32_t)buffer->m_alignment);
    DebugW_U32(b, (uint32_t)buffer->m_position);
    DebugW_U32(b, (uint32_t)std::min<int64_t>(offset, UINT32_MAX));
    DebugW_U32(b, (uint32_t)count);
    if (count > 0) DebugW_Bytes(b, buffer->m_pData + offset, (int)count);
  }
  DebugW_Patch(b, at, written);
}

void Debug_WriteImages(IBuffer* b, DebugReader* r) {
  const int32_t n = r->S32();
  const int at = DebugW_Mark(b);
  DebugW_U32(b, 0);
  uint32_t written = 0;
  for (int32_t i = 0; i < n && !r->failed; ++i) {
    r->U32();
    r->U32();
    if (r->failed) break;
    // Pixels are not read back for the tool on this platform: every image is
    // unavailable.
    DebugW_S32(b, -1);
    ++written;
  }
  DebugW_Patch(b, at, written);
}
