// The instance save record (the saved-game form of one instance) and copying one
// instance into another (instance_copy and the room copy at room start).
#include <cmath>
#include <initializer_list>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/Serialise.h"
#include "Files/Code/SlotMap.h"
#include "Files/Object/Event.h"
#include "Files/Object/InstanceServices.h"
#include "Files/Object/Object.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Room/Room.h"

namespace {
// Flags that describe the live instance's memberships (layer, collision index, the
// room's deactivated list) rather than its state: a record or a copy never carries
// them over, or the lists would lose track of the instance.
constexpr uint32_t kMembershipFlags = INSTFLAG_ON_LAYER | INSTFLAG_IN_COLLISION_TREE | INSTFLAG_ON_DEACTIVATED_LIST;

void WriteS32(IBuffer* b, int32_t v) {
  RValue r;
  RValue_InitInt32(&r, v);
  b->Write(BUFFER_S32, &r);
}
void WriteU32(IBuffer* b, uint32_t v) {
  RValue r;
  RValue_InitInt64(&r, (int64_t)v);
  b->Write(BUFFER_U32, &r);
}
void WriteF32(IBuffer* b, float v) {
  RValue r;
  RValue_InitReal(&r, v);
  b->Write(BUFFER_F32, &r);
}

// Sequential typed reads that remember the first failure (the record ran out).
class RecordReader {
 public:
  explicit RecordReader(IBuffer* b) : m_buffer(b) {}
  bool Ok() const { return m_ok; }
  int32_t S32() { return (int32_t)Number(BUFFER_S32); }
  uint32_t U32() { return (uint32_t)(int64_t)Number(BUFFER_U32); }
  float F32() { return (float)Number(BUFFER_F32); }

 private:
  double Number(int type) {
    if (!m_ok) return 0;
    if (m_buffer->Read(type, &m_buffer->m_scratch) != 0) {
      m_ok = false;
      return 0;
    }
    const RValue& v = m_buffer->m_scratch;
    switch (v.kind & KIND_MASK) {
      case VALUE_INT32: return v.v32;
      case VALUE_INT64: return (double)v.v64;
      case VALUE_REAL: return v.val;
      default: return 0;
    }
  }
  IBuffer* m_buffer;
  bool m_ok = true;
};

bool CutShort() {
  ReportRuntimeError("Unable to read instance from buffer: unexpected end of data");
  return false;
}
}  // namespace

void CInstance::WriteToBuffer(IBuffer* b) {
  if (m_instFlags & INSTFLAG_BBOX_DIRTY) Compute_BoundingBox(true);
  WriteS32(b, id);
  WriteU32(b, m_instFlags);
  WriteS32(b, object_index);
  WriteS32(b, sprite_index);
  for (float v : {image_index, image_speed, image_xscale, image_yscale, image_angle, image_alpha}) WriteF32(b, v);
  WriteU32(b, image_blend);
  WriteS32(b, mask_index);
  WriteF32(b, depth);
  for (float v : {x, y, xstart, ystart, xprevious, yprevious, direction, speed, friction, gravity_direction, gravity,
                  hspeed, vspeed}) {
    WriteF32(b, v);
  }
  for (float v : {bbox_left, bbox_right, bbox_top, bbox_bottom}) WriteF32(b, v);
  WriteS32(b, (m_instFlags & INSTFLAG_PERSISTENT) ? 1 : 0);
  for (int32_t a : alarm) WriteS32(b, a);
  if (const CInstancePathState* p = m_pPathState) {
    WriteS32(b, 1);
    WriteS32(b, p->path_index);
    for (float v : {p->path_position, p->path_positionprevious, p->path_speed, p->path_scale, p->path_orientation}) {
      WriteF32(b, v);
    }
    WriteS32(b, p->path_endaction);
    WriteF32(b, p->path_xstart);
    WriteF32(b, p->path_ystart);
    WriteS32(b, p->timeline_index);
    for (float v : {p->timeline_positionprevious, p->timeline_position, p->timeline_speed}) WriteF32(b, v);
  } else {
    WriteS32(b, 0);
  }
  WriteS32(b, m_layerId);
  if (!m_pSlotMap) {
    WriteS32(b, 0);
    return;
  }
  WriteS32(b, m_pSlotMap->Count());
  m_pSlotMap->ForEach([&](int32_t varId, RValue* slot) {
    WriteS32(b, varId);
    RValue_WriteToBuffer(slot, b);
  });
}

bool CInstance::ReadFromBuffer(IBuffer* b, bool addToObjectLists) {
  RecordReader r(b);
  const int32_t newId = r.S32();
  const uint32_t flags = r.U32();
  const int32_t objectIndex = r.S32();
  if (!r.Ok()) return CutShort();
  id = newId;
  m_instFlags = (flags & ~kMembershipFlags) | (m_instFlags & kMembershipFlags);
  if (m_instFlags & INSTFLAG_DESTROYED) Instance_ListForRemoval(this);
  SetObjectIndex(objectIndex, addToObjectLists && !(flags & INSTFLAG_DEACTIVATED));
  m_cachedFrameCount = -1;

  sprite_index = r.S32();
  for (float* f : {&image_index, &image_speed, &image_xscale, &image_yscale, &image_angle, &image_alpha}) *f = r.F32();
  image_blend = r.U32();
  mask_index = r.S32();
  depth = r.F32();
  for (float* f : {&x, &y, &xstart, &ystart, &xprevious, &yprevious, &direction, &speed, &friction,
                   &gravity_direction, &gravity, &hspeed, &vspeed}) {
    *f = r.F32();
  }
  for (float* f : {&bbox_left, &bbox_right, &bbox_top, &bbox_bottom}) *f = r.F32();
  const int32_t persistent = r.S32();
  int32_t alarms[INSTANCE_ALARM_COUNT];
  for (int32_t& a : alarms) a = r.S32();
  const int32_t hasPath = r.S32();
  if (!r.Ok()) return CutShort();
  m_instFlags = persistent ? (m_instFlags | INSTFLAG_PERSISTENT) : (m_instFlags & ~INSTFLAG_PERSISTENT);
  for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i) alarm[i] = alarms[i];

  if (hasPath) {
    CInstancePathState fields;
    fields.path_index = r.S32();
    fields.path_position = r.F32();
    fields.path_positionprevious = r.F32();
    fields.path_speed = r.F32();
    fields.path_scale = r.F32();
    fields.path_orientation = r.F32();
    fields.path_endaction = r.S32();
    fields.path_xstart = r.F32();
    fields.path_ystart = r.F32();
    fields.timeline_index = r.S32();
    fields.timeline_positionprevious = r.F32();
    fields.timeline_position = r.F32();
    fields.timeline_speed = r.F32();
    if (!r.Ok()) return CutShort();
    CInstancePathState* p = PathState();
    *p = fields;
    SetPathPosition(fields.path_position);
    SetPathPositionPrevious(fields.path_positionprevious);
  }
  m_layerId = r.S32();
  const int32_t count = r.S32();
  if (!r.Ok()) return CutShort();

  GCRootScope owner(this);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t varId = r.S32();
    if (!r.Ok()) return CutShort();
    if (m_pDense && (varId < 0 || (uint32_t)varId >= m_slotCount)) {
      ReportRuntimeError("Unable to read instance from buffer: variable %d out of range", varId);
      return false;
    }
    RValue value;
    bool read;
    try {
      read = RValue_ReadFromBuffer(&value, b);
    } catch (...) {
      RValue_FreeIfCounted(&value);
      throw;
    }
    if (read) RValue_Assign(m_pDense ? &m_pDense[varId] : GetVarRefForWrite(varId), &value);
    RValue_FreeIfCounted(&value);
    if (!read) return false;
  }
  return true;
}

void CInstance::CopyFrom(CInstance* source, bool addToObjectLists) {
  if (m_pObject) {
    m_pObject->RemoveInstance(this);
    m_pObject = nullptr;
  }
  m_cachedFrameCount = -1;
  id = source->id;
  sprite_index = source->sprite_index;
  m_sequenceHead = source->m_sequenceHead;
  m_sequenceHeadPrevious = source->m_sequenceHeadPrevious;
  m_animSpeedScale = source->m_animSpeedScale;
  image_index = source->image_index;
  image_speed = source->image_speed;
  image_xscale = source->image_xscale;
  image_yscale = source->image_yscale;
  image_angle = source->image_angle;
  image_alpha = source->image_alpha;
  image_blend = source->image_blend;
  mask_index = source->mask_index;
  depth = source->depth;
  x = source->x;
  y = source->y;
  xstart = source->xstart;
  ystart = source->ystart;
  xprevious = source->xprevious;
  yprevious = source->yprevious;
  direction = source->direction;
  speed = source->speed;
  friction = source->friction;
  gravity_direction = source->gravity_direction;
  gravity = source->gravity;
  hspeed = source->hspeed;
  vspeed = source->vspeed;

  object_index = source->object_index;
  m_pObject = source->m_pObject;
  Instance_IndexObjectChanged(this);
  if (source->m_instFlags & INSTFLAG_BBOX_DIRTY) {
    m_instFlags |= INSTFLAG_BBOX_DIRTY;
    MarkCollisionDirty();
  } else {
    m_instFlags &= ~INSTFLAG_BBOX_DIRTY;
  }
  bbox_left = source->bbox_left;
  bbox_top = source->bbox_top;
  bbox_right = source->bbox_right;
  bbox_bottom = source->bbox_bottom;
  if (addToObjectLists && m_pObject) m_pObject->AddInstance(this);
  for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i) alarm[i] = source->alarm[i];

  if (source->m_pSlotMap) {
    GCRootScope owner(this);
    // The copy ends with exactly the source's variables.
    if (m_pSlotMap) {
      m_pSlotMap->ForEach([](int32_t, RValue* slot) {
        RValue_FreeIfCounted(slot);
        RValue_InitUnset(slot);
      });
    }
    source->m_pSlotMap->ForEach([&](int32_t varId, RValue* value) { RValue_Assign(GetVarRefForWrite(varId), value); });
  }

  m_instFlags = (source->m_instFlags & ~kMembershipFlags) | (m_instFlags & kMembershipFlags);
  if (m_instFlags & INSTFLAG_DESTROYED) Instance_ListForRemoval(this);
  if (const CInstancePathState* sp = source->m_pPathState) {
    CInstancePathState* p = PathState();
    p->path_index = sp->path_index;
    SetPathPosition(sp->path_position);
    p->path_speed = sp->path_speed;
    p->path_scale = sp->path_scale;
    p->path_orientation = sp->path_orientation;
    p->path_endaction = sp->path_endaction;
    p->path_positionprevious = sp->path_positionprevious;
    // Without its origin the copy would jump to the path's unshifted place next step.
    p->path_xstart = sp->path_xstart;
    p->path_ystart = sp->path_ystart;
    p->timeline_index = sp->timeline_index;
    p->timeline_positionprevious = sp->timeline_positionprevious;
    p->timeline_position = sp->timeline_position;
    p->timeline_speed = sp->timeline_speed;
  }
  m_layerId = source->m_layerId;
}

CInstance* Instance_Copy(CInstance* self, bool performEvents) {
  CRoom* room = g_Room.current;
  if (!room || !self) return nullptr;
  const int newId = ++g_Room.lastInstanceId;
  CInstance* copy = new CInstance(self->x, self->y, newId, self->object_index, false);
  copy->CopyFrom(self, true);
  copy->id = newId;
  copy->m_instFlags &= ~INSTFLAG_ON_LAYER;
  room->AddInstance(copy);
  if (performEvents) {
    Perform_Event(copy, copy, EVENT_PRE_CREATE, 0);
    Perform_Event(copy, copy, EVENT_CREATE, 0);
    copy->m_instFlags |= INSTFLAG_CREATED;
  }
  return copy;
}
