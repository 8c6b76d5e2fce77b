// Getters and setters of the instance list of the built-in variable table, and its
// registration in the fixed order that gives every variable its id.
#include "Files/Variable/InstanceVariables.h"

#include <cmath>

#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Variable.h"
#include "Files/Function/Function_Game.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Async.h"
#include "Files/Run/Step.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Variable/BuiltinVariables.h"


namespace {
// The accessors work on instances only: any other self reads and writes nothing.
inline CInstance* Inst(QXObjectBase* self) {
  return self && self->m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(self) : nullptr;
}

inline bool OutReal(RValue* out, double d) {
  RValue_FreeIfCounted(out);
  RValue_InitReal(out, d);
  return true;
}

inline bool OutUndefined(RValue* out) {
  RValue_FreeIfCounted(out);
  RValue_InitUndefined(out);
  return true;
}

inline bool OutFlag(RValue* out, const CInstance* inst, uint32_t flag) {
  return OutReal(out, (inst->m_instFlags & flag) ? 1.0 : 0.0);
}

inline void SetFlag(CInstance* inst, uint32_t flag, bool on) {
  if (on) {
    inst->m_instFlags |= flag;
  } else {
    inst->m_instFlags &= ~flag;
  }
}

// --- plain fields ----------------------------------------------------------------------------------

template <float CInstance::*F>
bool GetFloat(QXObjectBase* self, int, RValue* out) {
  CInstance* inst = Inst(self);
  return inst && OutReal(out, inst->*F);
}

template <float CInstance::*F>
bool SetFloat(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  inst->*F = BuiltinValue_Float(value);
  return true;
}

template <int32_t CInstance::*F>
bool GetInt(QXObjectBase* self, int, RValue* out) {
  CInstance* inst = Inst(self);
  return inst && OutReal(out, inst->*F);
}

template <uint32_t Flag>
bool GetFlag(QXObjectBase* self, int, RValue* out) {
  CInstance* inst = Inst(self);
  return inst && OutFlag(out, inst, Flag);
}

// flag (float, nonzero): visible, persistent.
template <uint32_t Flag>
bool SetFlagFloatNonzero(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  SetFlag(inst, Flag, BuiltinValue_FlagFloatNonzero(value));
  return true;
}

// flag (rounded): timeline_running, timeline_loop.
template <uint32_t Flag>
bool SetFlagRounded(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  SetFlag(inst, Flag, BuiltinValue_FlagRounded(value));
  return true;
}

// --- position and motion -----------------------------------------------------------------------------

bool SetX(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  inst->SetPosition(BuiltinValue_Float(value), inst->y);
  return true;
}

bool SetY(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  inst->SetPosition(inst->x, BuiltinValue_Float(value));
  return true;
}

// A setter that hands the float to one of the instance's own setters.
template <void (CInstance::*Setter)(float)>
bool SetThrough(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  (inst->*Setter)(BuiltinValue_Float(value));
  return true;
}

// --- flags and identity ---------------------------------------------------------------------------------

bool SetSolid(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  inst->SetSolid(BuiltinValue_FlagFloatNonzero(value));
  return true;
}

bool SetDrawnBySequence(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  SetFlag(inst, INSTFLAG_DRAWN_BY_SEQUENCE, BuiltinValue_BoolArg(value));
  return true;
}

bool GetSequenceInstance(QXObjectBase* self, int, RValue* out) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  if (!inst->m_pSequenceInstance) return OutUndefined(out);
  RValue_SetObject(out, inst->m_pSequenceInstance);
  return true;
}

bool GetId(QXObjectBase* self, int, RValue* out) {
  if (!self) return false;
  CInstance* inst = Inst(self);
  if (!inst) return OutReal(out, -1.0);
  RValue_SetInstanceRef(out, inst->id);
  return true;
}

// --- depth, layer and alarms ------------------------------------------------------------------------------

bool SetDepth(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  const float d = BuiltinValue_Float(value);
  if (d == inst->depth) return true;
  inst->depth = d;
  // Moved to the layer for its depth after the current step stage.
  if (!InstanceArray_Contains(&g_Instances.pendingDepth, inst)) InstanceArray_Append(&g_Instances.pendingDepth, inst);
  return true;
}

bool GetLayer(QXObjectBase* self, int, RValue* out) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  if (inst->m_instFlags & INSTFLAG_ON_LAYER) {
    const CLayer* layer = GetLayerFromID(g_Room.current, inst->m_layerId);
    if (layer && !layer->dynamic) return OutReal(out, inst->m_layerId);
  }
  return OutReal(out, -1.0);
}

bool SetLayer(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  const int32_t layerId = BuiltinValue_IntTowardZero(value);
  CRoom* room = g_Room.current;
  RemoveInstanceFromLayer(room, inst);
  // A layer the room lacks is kept as the id, with the instance on no layer.
  inst->m_layerId = layerId;
  if (CLayer* layer = GetLayerFromID(room, layerId)) Layer_AddInstance(room, layer, inst);
  return true;
}

inline int AlarmNumber(int arrayIndex) {
  return arrayIndex >= 0 && arrayIndex < INSTANCE_ALARM_COUNT ? arrayIndex : 0;
}

bool GetAlarm(QXObjectBase* self, int arrayIndex, RValue* out) {
  CInstance* inst = Inst(self);
  return inst && OutReal(out, inst->GetAlarm(AlarmNumber(arrayIndex)));
}

bool SetAlarm(QXObjectBase* self, int arrayIndex, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  inst->SetAlarm(AlarmNumber(arrayIndex), BuiltinValue_IntTowardZero(value));
  return true;
}

// --- sprite, image, mask and bounding box -----------------------------------------------------------------

bool LoadedSpriteMetrics(int sprite, SpriteMetrics* m) {
  *m = SpriteMetrics{0, 0, 0, 0};
  return Sprite_GetMetrics(sprite, m);
}

bool SetSpriteIndex(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  inst->SetSpriteIndex(BuiltinValue_Int32(value));
  return true;
}

// Without skeleton sprites the frame position is the stored field.
bool GetImageIndex(QXObjectBase* self, int, RValue* out) {
  if (!self) return false;
  CInstance* inst = Inst(self);
  return OutReal(out, inst ? inst->image_index : 0.0);
}

bool GetImageSingle(QXObjectBase* self, int, RValue* out) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  return OutReal(out, inst->image_speed != 0 ? -1.0 : (double)inst->image_index);
}

bool SetImageSingle(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  const double v = BuiltinValue_Real(value);
  if (v < 0) {
    inst->image_speed = 1;
  } else {
    inst->image_index = (float)v;
    inst->image_speed = 0;
  }
  return true;
}

bool GetImageNumber(QXObjectBase* self, int, RValue* out) {
  CInstance* inst = Inst(self);
  return inst && OutReal(out, inst->GetSpriteFrameCount());
}

enum SpriteMeasure { MEASURE_WIDTH, MEASURE_HEIGHT, MEASURE_XOFFSET, MEASURE_YOFFSET };

template <SpriteMeasure M>
bool GetSpriteMeasure(QXObjectBase* self, int, RValue* out) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  SpriteMetrics m;
  if (!LoadedSpriteMetrics(inst->sprite_index, &m)) return OutReal(out, 0.0);
  switch (M) {
    case MEASURE_WIDTH: return OutReal(out, (double)((float)m.width * inst->image_xscale));
    case MEASURE_HEIGHT: return OutReal(out, (double)((float)m.height * inst->image_yscale));
    case MEASURE_XOFFSET: return OutReal(out, (double)((float)m.xorigin * inst->image_xscale));
    case MEASURE_YOFFSET: return OutReal(out, (double)((float)m.yorigin * inst->image_yscale));
  }
  return false;
}

bool SetImageAlpha(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  inst->image_alpha = BuiltinValue_Float(value);
  inst->UpdateSimpleDrawFlag();
  return true;
}

bool GetImageBlend(QXObjectBase* self, int, RValue* out) {
  CInstance* inst = Inst(self);
  return inst && OutReal(out, inst->image_blend);
}

bool SetImageBlend(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  inst->image_blend = BuiltinValue_UInt32Arg(value);
  inst->UpdateSimpleDrawFlag();
  return true;
}

// real narrowed to float, then rounded as int (nearest).
inline int32_t FloatRoundedInt(const RValue* value) {
  return Real_RoundNearestInt32((double)BuiltinValue_Float(value));
}

bool SetMaskIndex(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  inst->SetMaskIndex(FloatRoundedInt(value));
  return true;
}

// --- paths and time lines ----------------------------------------------------------------------------------

// A record field with the value it reads as while the instance has no record.
template <typename T, T CInstancePathState::*F, int Absent>
bool GetPathField(QXObjectBase* self, int, RValue* out) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  return OutReal(out, inst->m_pPathState ? (double)(inst->m_pPathState->*F) : (double)Absent);
}

template <float CInstancePathState::*F>
bool SetPathFloat(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  const float v = BuiltinValue_Float(value);
  inst->PathState()->*F = v;
  return true;
}

template <int32_t CInstancePathState::*F>
bool SetPathRoundedInt(QXObjectBase* self, int, RValue* value) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  const int32_t v = FloatRoundedInt(value);
  inst->PathState()->*F = v;
  return true;
}

// --- runner values in the instance list --------------------------------------------------------------------

bool GetAsyncLoad(QXObjectBase*, int, RValue* out) { return OutReal(out, g_Async.loadMap); }
bool GetEventData(QXObjectBase*, int, RValue* out) { return OutReal(out, g_Published.eventDataMap); }
bool GetDisplayAA(QXObjectBase*, int, RValue* out) { return OutReal(out, g_Published.displayAAFlags); }
bool GetDeltaTime(QXObjectBase*, int, RValue* out) { return OutReal(out, (double)g_Step.deltaTimeMicros); }
bool GetWebGLEnabled(QXObjectBase*, int, RValue* out) { return OutReal(out, 1.0); }

// --- physics ------------------------------------------------------------------------------------------------
// No instance has a physics body and no room a physics world until the physics world
// exists: getters read undefined and setters report what is missing.

bool GetPhysicsAbsent(QXObjectBase*, int, RValue* out) { return OutUndefined(out); }

bool SetPhysicsBody(QXObjectBase* self, int, RValue*) {
  CInstance* inst = Inst(self);
  if (!inst) return false;
  ReportRuntimeError("Can not set the physics property for object \"%s\", as physics have not been enabled for this object.",
                     Object_GetName(inst->object_index));
  return false;
}

bool SetPhysicsWorld(QXObjectBase* self, int, RValue*) {
  if (!Inst(self)) return false;
  if (!g_Room.current) return true;
  ReportRuntimeError("Can not set any physics properties as physics has not been in this room.");
  return false;
}

template <int Which>
bool GetPhysicsContact(QXObjectBase*, int arrayIndex, RValue* out) {
  static const char* const kNames[] = {"phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y"};
  if (!g_Room.current) return OutUndefined(out);
  if (arrayIndex < 0) {
    ReportRuntimeError("Invalid index passed to %s %d", kNames[Which], arrayIndex);
    return false;
  }
  return OutUndefined(out);
}

struct Entry {
  const char* name;
  TGetVarRoutine getter;
  TSetVarRoutine setter;
};

typedef CInstancePathState PS;

const Entry kInstanceList[] = {
    {"x", GetFloat<&CInstance::x>, SetX},
    {"y", GetFloat<&CInstance::y>, SetY},
    {"xprevious", GetFloat<&CInstance::xprevious>, SetFloat<&CInstance::xprevious>},
    {"yprevious", GetFloat<&CInstance::yprevious>, SetFloat<&CInstance::yprevious>},
    {"xstart", GetFloat<&CInstance::xstart>, SetFloat<&CInstance::xstart>},
    {"ystart", GetFloat<&CInstance::ystart>, SetFloat<&CInstance::ystart>},
    {"hspeed", GetFloat<&CInstance::hspeed>, SetThrough<&CInstance::SetHspeed>},
    {"vspeed", GetFloat<&CInstance::vspeed>, SetThrough<&CInstance::SetVspeed>},
    {"direction", GetFloat<&CInstance::direction>, SetThrough<&CInstance::SetDirection>},
    {"speed", GetFloat<&CInstance::speed>, SetThrough<&CInstance::SetSpeed>},
    {"friction", GetFloat<&CInstance::friction>, SetFloat<&CInstance::friction>},
    {"gravity", GetFloat<&CInstance::gravity>, SetFloat<&CInstance::gravity>},
    {"gravity_direction", GetFloat<&CInstance::gravity_direction>, SetFloat<&CInstance::gravity_direction>},
    {"in_collision_tree", GetFlag<INSTFLAG_IN_COLLISION_TREE>, nullptr},
    {"object_index", GetInt<&CInstance::object_index>, nullptr},
    {"id", GetId, nullptr},
    {"alarm", GetAlarm, SetAlarm},
    {"solid", GetFlag<INSTFLAG_SOLID>, SetSolid},
    {"visible", GetFlag<INSTFLAG_VISIBLE>, SetFlagFloatNonzero<INSTFLAG_VISIBLE>},
    {"managed", GetFlag<INSTFLAG_MANAGED>, nullptr},
    {"persistent", GetFlag<INSTFLAG_PERSISTENT>, SetFlagFloatNonzero<INSTFLAG_PERSISTENT>},
    {"depth", GetFloat<&CInstance::depth>, SetDepth},
    // The bounding box as the instance holds it: the collision code recomputes a dirty
    // box before it uses it.
    {"bbox_left", GetFloat<&CInstance::bbox_left>, nullptr},
    {"bbox_right", GetFloat<&CInstance::bbox_right>, nullptr},
    {"bbox_top", GetFloat<&CInstance::bbox_top>, nullptr},
    {"bbox_bottom", GetFloat<&CInstance::bbox_bottom>, nullptr},
    {"sprite_index", GetInt<&CInstance::sprite_index>, SetSpriteIndex},
    {"image_index", GetImageIndex, SetFloat<&CInstance::image_index>},
    {"image_single", GetImageSingle, SetImageSingle},
    {"image_number", GetImageNumber, nullptr},
    {"sprite_width", GetSpriteMeasure<MEASURE_WIDTH>, nullptr},
    {"sprite_height", GetSpriteMeasure<MEASURE_HEIGHT>, nullptr},
    {"sprite_xoffset", GetSpriteMeasure<MEASURE_XOFFSET>, nullptr},
    {"sprite_yoffset", GetSpriteMeasure<MEASURE_YOFFSET>, nullptr},
    {"image_xscale", GetFloat<&CInstance::image_xscale>, SetThrough<&CInstance::SetImageXScale>},
    {"image_yscale", GetFloat<&CInstance::image_yscale>, SetThrough<&CInstance::SetImageYScale>},
    {"image_angle", GetFloat<&CInstance::image_angle>, SetThrough<&CInstance::SetImageAngle>},
    {"image_alpha", GetFloat<&CInstance::image_alpha>, SetImageAlpha},
    {"image_blend", GetImageBlend, SetImageBlend},
    {"image_speed", GetFloat<&CInstance::image_speed>, SetFloat<&CInstance::image_speed>},
    {"mask_index", GetInt<&CInstance::mask_index>, SetMaskIndex},
    {"path_index", GetPathField<int32_t, &PS::path_index, -1>, nullptr},
    {"path_position", GetPathField<float, &PS::path_position, 0>, SetThrough<&CInstance::SetPathPosition>},
    {"path_positionprevious", GetPathField<float, &PS::path_positionprevious, 0>,
     SetThrough<&CInstance::SetPathPositionPrevious>},
    {"path_speed", GetPathField<float, &PS::path_speed, 0>, SetPathFloat<&PS::path_speed>},
    {"path_scale", GetPathField<float, &PS::path_scale, 1>, SetPathFloat<&PS::path_scale>},
    {"path_orientation", GetPathField<float, &PS::path_orientation, 0>, SetPathFloat<&PS::path_orientation>},
    {"path_endaction", GetPathField<int32_t, &PS::path_endaction, 0>, SetPathRoundedInt<&PS::path_endaction>},
    {"timeline_index", GetPathField<int32_t, &PS::timeline_index, -1>, SetPathRoundedInt<&PS::timeline_index>},
    {"timeline_position", GetPathField<float, &PS::timeline_position, -1>, SetPathFloat<&PS::timeline_position>},
    {"timeline_speed", GetPathField<float, &PS::timeline_speed, -1>, SetPathFloat<&PS::timeline_speed>},
    {"timeline_running", GetFlag<INSTFLAG_TIMELINE_RUNNING>, SetFlagRounded<INSTFLAG_TIMELINE_RUNNING>},
    {"timeline_loop", GetFlag<INSTFLAG_TIMELINE_LOOP>, SetFlagRounded<INSTFLAG_TIMELINE_LOOP>},
    {"async_load", GetAsyncLoad, nullptr},
    {"event_data", GetEventData, nullptr},
    {"phy_rotation", GetPhysicsAbsent, SetPhysicsBody},
    {"phy_position_x", GetPhysicsAbsent, SetPhysicsWorld},
    {"phy_position_y", GetPhysicsAbsent, SetPhysicsWorld},
    {"phy_angular_velocity", GetPhysicsAbsent, SetPhysicsBody},
    {"phy_linear_velocity_x", GetPhysicsAbsent, SetPhysicsWorld},
    {"phy_linear_velocity_y", GetPhysicsAbsent, SetPhysicsWorld},
    {"phy_speed_x", GetPhysicsAbsent, SetPhysicsWorld},
    {"phy_speed_y", GetPhysicsAbsent, SetPhysicsWorld},
    {"phy_angular_damping", GetPhysicsAbsent, SetPhysicsBody},
    {"phy_linear_damping", GetPhysicsAbsent, SetPhysicsBody},
    {"phy_bullet", GetPhysicsAbsent, SetPhysicsBody},
    {"phy_fixed_rotation", GetPhysicsAbsent, SetPhysicsBody},
    {"phy_active", GetPhysicsAbsent, SetPhysicsBody},
    {"phy_mass", GetPhysicsAbsent, nullptr},
    {"phy_inertia", GetPhysicsAbsent, nullptr},
    {"phy_com_x", GetPhysicsAbsent, nullptr},
    {"phy_com_y", GetPhysicsAbsent, nullptr},
    {"phy_speed", GetPhysicsAbsent, nullptr},
    {"phy_dynamic", GetPhysicsAbsent, nullptr},
    {"phy_kinematic", GetPhysicsAbsent, nullptr},
    {"phy_sleeping", GetPhysicsAbsent, nullptr},
    {"phy_position_xprevious", GetPhysicsAbsent, nullptr},
    {"phy_position_yprevious", GetPhysicsAbsent, nullptr},
    {"phy_collision_points", GetPhysicsAbsent, nullptr},
    {"phy_collision_x", GetPhysicsContact<0>, nullptr},
    {"phy_collision_y", GetPhysicsContact<1>, nullptr},
    {"phy_col_normal_x", GetPhysicsContact<2>, nullptr},
    {"phy_col_normal_y", GetPhysicsContact<3>, nullptr},
    {"display_aa", GetDisplayAA, nullptr},
    {"delta_time", GetDeltaTime, nullptr},
    {"webgl_enabled", GetWebGLEnabled, nullptr},
    {"layer", GetLayer, SetLayer},
    {"in_sequence", GetFlag<INSTFLAG_IN_SEQUENCE>, nullptr},
    {"sequence_instance", GetSequenceInstance, nullptr},
    {"drawn_by_sequence", GetFlag<INSTFLAG_DRAWN_BY_SEQUENCE>, SetDrawnBySequence},
};
static_assert(sizeof(kInstanceList) / sizeof(kInstanceList[0]) == VARIABLE_INSTANCE_BUILTIN_COUNT,
              "the instance list has a fixed length");
}  // namespace

void Variable_RegisterInstanceBuiltIns() {
  for (const Entry& e : kInstanceList) Variable_RegisterBuiltIn(e.name, e.getter, e.setter, false);
}
