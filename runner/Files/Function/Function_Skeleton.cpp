// The skeleton built-ins: driving, querying and drawing skeletal sprites through the
// skeletal runtime. Each sets its default result first; without a skeleton state (always,
// under the null runtime) that default is the answer and nothing changes.
#include <cmath>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/RValue.h"
#include "Files/Object/Instance.h"
#include "Files/Sprite/SkeletonRuntime.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Support/Support_Data_Structures.h"

namespace {

#define BUILTIN(name) void name(RValue& result, QXObjectBase* self, QXObjectBase*, int argc, RValue* args)
#define UNUSED (void)self, (void)argc, (void)args

ISkeletonRuntime& Rt() { return *Skeleton_Runtime(); }
CInstance* Inst(QXObjectBase* o) {
  return o && o->m_kind == OBJECT_KIND_INSTANCE ? static_cast<CInstance*>(o) : nullptr;
}
SkeletonState* State(QXObjectBase* self) {
  CInstance* inst = Inst(self);
  return inst ? Rt().StateOf(inst) : nullptr;
}
int I(RValue* a, int i) { return QXGetArgInt32(a, i); }
float F(RValue* a, int i) { return QXGetArgFloat(a, i); }
const char* S(RValue* a, int i) {
  const char* s = QXGetArgString(a, i);
  return s ? s : "";
}
bool Loop(RValue* a, int argc, int i) { return argc > i ? QXGetArgBool(a, i) : true; }

// A list argument that names no list raises; false then.
bool ListOk(RValue* a, int i) {
  if (DsList_Exists(I(a, i))) return true;
  ReportRuntimeError("Data structure with index does not exist.");
  return false;
}
// A sprite argument that is no skeletal sprite raises the built-in's message.
CSprite* SkeletonSprite(RValue* a, int i, const char* message) {
  CSprite* s = Sprite_Get(I(a, i));
  if (s && s->m_spriteType == SPRITE_KIND_SKELETON) return s;
  ReportRuntimeError("%s", message);
  return nullptr;
}

void SetString(RValue& r, const char* s) { RValue_SetStringCopy(&r, s ? s : ""); }

// --- animations ------------------------------------------------------------------------------

BUILTIN(F_AnimationSet) {
  RValue_SetReal(&result, 0);
  SkeletonState* st = State(self);
  if (!st) return;
  if (!Rt().SetAnimation(st, 0, S(args, 0), Loop(args, argc, 1))) {
    Inst(self)->image_index = 0;
    Rt().SetAnimationFrame(st, 0, 0);
  }
  RValue_SetReal(&result, 1);
}
BUILTIN(F_AnimationSetExt) {
  RValue_SetReal(&result, -1);
  SkeletonState* st = State(self);
  if (!st) return;
  const int track = I(args, 1);
  if (!Rt().SetAnimation(st, track, S(args, 0), Loop(args, argc, 2)) && track == 0) {
    Inst(self)->image_index = 0;
    Rt().SetAnimationFrame(st, 0, 0);
  }
  RValue_SetReal(&result, 1);
}
BUILTIN(F_AnimationGet) {
  SetString(result, "");
  SkeletonState* st = State(self);
  if (st) SetString(result, Rt().AnimationName(st, argc > 0 ? I(args, 0) : 0));
}
BUILTIN(F_AnimationClear) {
  UNUSED;
  RValue_SetReal(&result, 0);
  if (SkeletonState* st = State(self)) Rt().ClearTrack(st, I(args, 0));
}
BUILTIN(F_AnimationMix) {
  UNUSED;
  RValue_SetReal(&result, -1);
  SkeletonState* st = State(self);
  if (!st) return;
  Rt().SetMix(st, S(args, 0), S(args, 1), F(args, 2));
  RValue_SetReal(&result, 1);
}
BUILTIN(F_AnimationGetFrame) {
  UNUSED;
  RValue_SetReal(&result, -1);
  if (SkeletonState* st = State(self)) RValue_SetReal(&result, Rt().AnimationFrame(st, I(args, 0)));
}
BUILTIN(F_AnimationSetFrame) {
  UNUSED;
  RValue_SetReal(&result, 0);
  if (SkeletonState* st = State(self)) Rt().SetAnimationFrame(st, I(args, 0), F(args, 1));
}
BUILTIN(F_AnimationGetPosition) {
  UNUSED;
  RValue_SetReal(&result, -1);
  SkeletonState* st = State(self);
  if (!st) return;
  const int track = I(args, 0);
  const int n = Rt().TrackFrameCount(st, track);
  if (n == 0) return;
  double p = std::trunc(double(Rt().AnimationFrame(st, track))) / n;
  RValue_SetReal(&result, p < 0 ? 0 : (p > 1 ? 1 : p));
}
BUILTIN(F_AnimationSetPosition) {
  UNUSED;
  RValue_SetReal(&result, 0);
  SkeletonState* st = State(self);
  const double position = QXGetArgReal(args, 1);
  if (!st || !std::isfinite(position)) return;
  double fraction = position - std::trunc(position);
  if (fraction < 0) fraction += 1;
  const int track = I(args, 0);
  const int n = Rt().TrackFrameCount(st, track);
  if (n <= 0) return;
  double frame = std::floor(n * fraction);
  frame = frame < 0 ? 0 : (frame > n - 1 ? n - 1 : frame);
  Rt().SetAnimationFrame(st, track, float(frame));
}
BUILTIN(F_AnimationGetDuration) {
  UNUSED;
  RValue_SetReal(&result, 0);
  if (SkeletonState* st = State(self)) RValue_SetReal(&result, Rt().AnimationDuration(st, S(args, 0)));
}
BUILTIN(F_AnimationGetFrames) {
  UNUSED;
  RValue_SetReal(&result, 0);
  if (SkeletonState* st = State(self)) RValue_SetReal(&result, Rt().AnimationFrames(st, S(args, 0)));
}
BUILTIN(F_AnimationIsFinished) {
  UNUSED;
  RValue_SetBool(&result, false);
  if (SkeletonState* st = State(self)) RValue_SetBool(&result, Rt().AnimationFinished(st, I(args, 0)));
}
BUILTIN(F_AnimationIsLooping) {
  UNUSED;
  RValue_SetBool(&result, false);
  if (SkeletonState* st = State(self)) RValue_SetBool(&result, Rt().AnimationLooping(st, I(args, 0)));
}
BUILTIN(F_AnimationGetEventFrames) {
  UNUSED;
  // The runtime interface reports no event frames: [-1] whether or not there is a state.
  const double none = -1;
  Array_CreateReals(&result, 1, &none);
}

// --- setup data lists ----------------------------------------------------------------------------

void SetupList(RValue& result, RValue* args, const char* message, double answer) {
  RValue_SetReal(&result, -1);
  if (!SkeletonSprite(args, 0, message) || !ListOk(args, 1)) return;
  // The sprite's setup data lives in its skeleton, which the null runtime never builds:
  // the list stays as it was.
  RValue_SetReal(&result, answer);
}
BUILTIN(F_AnimationList) {
  UNUSED;
  SetupList(result, args, "skeleton_animation_list: Sprite is not a Skeleton", -1);
}
BUILTIN(F_SkinList) {
  UNUSED;
  SetupList(result, args, "skeleton_skin_list: Sprite is not a Skeleton", -1);
}
BUILTIN(F_BoneList) {
  UNUSED;
  SetupList(result, args, "skeleton_bone_list: Sprite is not a Skeleton", -1);
}
BUILTIN(F_SlotList) {
  UNUSED;
  SetupList(result, args, "skeleton_slot_list: Sprite is not a Skeleton", -1);
}
BUILTIN(F_SlotData) {
  UNUSED;
  SetupList(result, args, "skeleton_slot_map: Sprite is not a Skeleton", 1);
}
BUILTIN(F_SlotDataInstance) {
  UNUSED;
  RValue_SetReal(&result, -1);
  if (!ListOk(args, 0)) return;
  if (State(self)) RValue_SetReal(&result, 1);
}

// --- skins and attachments -----------------------------------------------------------------------

BUILTIN(F_SkinGet) {
  UNUSED;
  SetString(result, "");
  if (SkeletonState* st = State(self)) SetString(result, Rt().Skin(st));
}
BUILTIN(F_SkinSet) {
  UNUSED;
  RValue_SetReal(&result, -1);
  SkeletonState* st = State(self);
  if (!st) return;
  // Skin objects come only from skeleton_skin_create, which needs a runtime's skins.
  if (RValue_Kind(args[0]) == VALUE_STRING) {
    Rt().SetSkinByName(st, S(args, 0));
    RValue_SetReal(&result, 1);
  }
}
BUILTIN(F_SkinCreate) {
  UNUSED;
  RValue_SetUndefined(&result);
  if (!State(self)) return;
  if (RValue_Kind(args[1]) != VALUE_ARRAY) {
    ReportRuntimeError("skeleton_skin_create argument 2 incorrect type (%s) expecting an Array",
                       RValue_KindName(&args[1]));
    return;
  }
  for (int i = 0; i < RefArray_Length(args[1].pArray); ++i) {
    const RValue* e = RefArray_Element(args[1].pArray, i);
    if (RValue_Kind(*e) != VALUE_STRING) {
      ReportRuntimeError("skeleton_skin_create argument 2 [array element %d] incorrect type (%s) expecting a String", i,
                         RValue_KindName(e));
      return;
    }
  }
}

void CreateAttachment(RValue& result, QXObjectBase* self, RValue* args, bool coloured, bool replace) {
  RValue_SetReal(&result, -1);
  SkeletonState* st = State(self);
  if (!st) return;
  CSprite* sprite = Sprite_Get(I(args, 1));
  const int sub = I(args, 2);
  if (!sprite || sub < 0) return;
  if (sprite->m_spriteType != SPRITE_KIND_BITMAP) {
    g_pDebugConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment (must be a bitmap)\n",
                            sprite->m_pName ? sprite->m_pName : "");
    return;
  }
  Rt().CreateAttachment(st, S(args, 0), sprite, sub, F(args, 3), F(args, 4), F(args, 5), F(args, 6), F(args, 7),
                        coloured ? uint32_t(I(args, 8)) : 0xFFFFFFFFu, coloured ? F(args, 9) : 1.0f, replace);
  RValue_SetReal(&result, 1);
}
BUILTIN(F_AttachmentCreate) {
  UNUSED;
  CreateAttachment(result, self, args, false, false);
}
BUILTIN(F_AttachmentCreateColour) {
  UNUSED;
  CreateAttachment(result, self, args, true, false);
}
BUILTIN(F_AttachmentReplace) {
  UNUSED;
  CreateAttachment(result, self, args, false, true);
}
BUILTIN(F_AttachmentReplaceColour) {
  UNUSED;
  CreateAttachment(result, self, args, true, true);
}
BUILTIN(F_AttachmentDestroy) {
  UNUSED;
  RValue_SetUndefined(&result);
  SkeletonState* st = State(self);
  if (st && !Rt().DestroyAttachment(st, S(args, 0))) {
    g_pDebugConsole->Output("skeleton_attachment_destroy: Attempted to destroy non-existant attachment '%s'\n",
                            S(args, 0));
  }
}
BUILTIN(F_AttachmentExists) {
  UNUSED;
  RValue_SetUndefined(&result);
  if (SkeletonState* st = State(self)) RValue_SetBool(&result, Rt().HasCreatedAttachment(st, S(args, 0)));
}
BUILTIN(F_AttachmentGet) {
  UNUSED;
  SetString(result, "");
  if (SkeletonState* st = State(self)) SetString(result, Rt().Attachment(st, S(args, 0)));
}
BUILTIN(F_AttachmentSet) {
  UNUSED;
  RValue_SetReal(&result, -1);
  SkeletonState* st = State(self);
  if (!st) return;
  const char* name = "";
  if (RValue_Kind(args[1]) == VALUE_STRING) {
    name = S(args, 1);
  } else if (CSprite* sprite = Sprite_Get(I(args, 1))) {
    name = sprite->m_pName ? sprite->m_pName : "";
    if (!Rt().HasCreatedAttachment(st, name)) {
      Rt().CreateAttachment(st, name, sprite, 0, float(sprite->m_xOrigin), float(sprite->m_yOrigin), 1, 1, 0,
                            0xFFFFFFFFu, 1, false);
    }
  }
  Rt().SetAttachment(st, S(args, 0), name);
  RValue_SetReal(&result, 1);
}

// --- bones and slots -----------------------------------------------------------------------------

BUILTIN(F_BoneData) {
  UNUSED;
  RValue_SetReal(&result, -1);
  // Bones are the runtime's: with a state, no bone of the name is known.
  if (State(self)) RValue_SetReal(&result, 0);
}
BUILTIN(F_SlotColourGet) {
  UNUSED;
  RValue_SetReal(&result, -1);
  if (SkeletonState* st = State(self)) RValue_SetReal(&result, Rt().SlotColour(st, S(args, 0)));
}
BUILTIN(F_SlotAlphaGet) {
  UNUSED;
  RValue_SetReal(&result, -1);
  if (SkeletonState* st = State(self)) RValue_SetReal(&result, Rt().SlotAlpha(st, S(args, 0)));
}
BUILTIN(F_SlotColourSet) {
  UNUSED;
  RValue_SetReal(&result, -1);
  SkeletonState* st = State(self);
  if (!st) return;
  Rt().SetSlotColour(st, S(args, 0), uint32_t(I(args, 1)), F(args, 2));
  RValue_SetReal(&result, 1);
}
BUILTIN(F_CollisionDrawSet) {
  UNUSED;
  RValue_SetReal(&result, -1);
  SkeletonState* st = State(self);
  if (!st) return;
  Rt().SetDrawCollision(st, QXGetArgBool(args, 0));
  RValue_SetReal(&result, 1);
}

// --- bounds --------------------------------------------------------------------------------------

BUILTIN(F_GetMinMax) {
  UNUSED;
  float box[4] = {};
  SkeletonState* st = State(self);
  if (st && !Rt().MinMax(st, box)) box[0] = box[1] = box[2] = box[3] = 0;
  const double v[4] = {box[0], box[1], box[2], box[3]};
  Array_CreateReals(&result, 4, v);
}
BUILTIN(F_GetNumBounds) {
  UNUSED;
  RValue_SetReal(&result, 0);
  if (SkeletonState* st = State(self)) RValue_SetReal(&result, Rt().NumBounds(st));
}
BUILTIN(F_GetBounds) {
  UNUSED;
  // [vertex count, name, points...]: no polygon is known to the engine's side.
  const double v[2] = {0, 0};
  Array_CreateReals(&result, 2, v);
  RValue_SetStringCopy(RefArray_ElementForWrite(&result, 1), "");
}
BUILTIN(F_FindSlot) {
  UNUSED;
  RValue_SetUndefined(&result);
  ListOk(args, 2);
}

// --- drawing -------------------------------------------------------------------------------------

BUILTIN(F_DrawSkeleton) {
  UNUSED;
  // A sprite without skeleton data draws nothing, silently.
  RValue_SetReal(&result, -1);
}
BUILTIN(F_DrawSkeletonInstance) {
  UNUSED;
  RValue_SetReal(&result, -1);
  const int id = I(args, 0);
  CInstance* inst = id >= 0 ? CInstance_FindById(id) : nullptr;
  if (!inst) {
    g_pDebugConsole->Output("skeleton_draw_instance: could not find specified instance %d\n", id);
    return;
  }
  if (!Rt().StateOf(inst)) {
    g_pDebugConsole->Output("skeleton_draw_instance: specified instance %d does not have skeleton data\n", id);
  }
}

struct Named {
  const char* name;
  SkeletonBuiltin fn;
};
const Named kSkeleton[] = {
    {"skeleton_animation_set", F_AnimationSet},
    {"skeleton_animation_get", F_AnimationGet},
    {"skeleton_animation_mix", F_AnimationMix},
    {"skeleton_animation_set_ext", F_AnimationSetExt},
    {"skeleton_animation_get_ext", F_AnimationGet},
    {"skeleton_animation_get_duration", F_AnimationGetDuration},
    {"skeleton_animation_get_frames", F_AnimationGetFrames},
    {"skeleton_animation_clear", F_AnimationClear},
    {"skeleton_skin_set", F_SkinSet},
    {"skeleton_skin_get", F_SkinGet},
    {"skeleton_skin_create", F_SkinCreate},
    {"skeleton_attachment_set", F_AttachmentSet},
    {"skeleton_attachment_get", F_AttachmentGet},
    {"skeleton_attachment_create", F_AttachmentCreate},
    {"skeleton_attachment_create_colour", F_AttachmentCreateColour},
    {"skeleton_attachment_create_color", F_AttachmentCreateColour},
    {"skeleton_attachment_replace", F_AttachmentReplace},
    {"skeleton_attachment_replace_colour", F_AttachmentReplaceColour},
    {"skeleton_attachment_replace_color", F_AttachmentReplaceColour},
    {"skeleton_attachment_destroy", F_AttachmentDestroy},
    {"skeleton_attachment_exists", F_AttachmentExists},
    {"skeleton_collision_draw_set", F_CollisionDrawSet},
    {"skeleton_bone_data_get", F_BoneData},
    {"skeleton_bone_data_set", F_BoneData},
    {"skeleton_bone_state_get", F_BoneData},
    {"skeleton_bone_state_set", F_BoneData},
    {"draw_skeleton", F_DrawSkeleton},
    {"draw_skeleton_time", F_DrawSkeleton},
    {"draw_skeleton_instance", F_DrawSkeletonInstance},
    {"draw_skeleton_collision", F_DrawSkeleton},
    {"skeleton_animation_list", F_AnimationList},
    {"skeleton_skin_list", F_SkinList},
    {"skeleton_bone_list", F_BoneList},
    {"skeleton_slot_list", F_SlotList},
    {"skeleton_slot_data", F_SlotData},
    {"skeleton_slot_data_instance", F_SlotDataInstance},
    {"skeleton_slot_colour_set", F_SlotColourSet},
    {"skeleton_slot_color_set", F_SlotColourSet},
    {"skeleton_slot_colour_get", F_SlotColourGet},
    {"skeleton_slot_color_get", F_SlotColourGet},
    {"skeleton_slot_alpha_get", F_SlotAlphaGet},
    {"skeleton_animation_get_frame", F_AnimationGetFrame},
    {"skeleton_animation_set_frame", F_AnimationSetFrame},
    {"skeleton_animation_is_looping", F_AnimationIsLooping},
    {"skeleton_animation_is_finished", F_AnimationIsFinished},
    {"skeleton_animation_get_position", F_AnimationGetPosition},
    {"skeleton_animation_set_position", F_AnimationSetPosition},
    {"skeleton_animation_get_event_frames", F_AnimationGetEventFrames},
    {"skeleton_get_minmax", F_GetMinMax},
    {"skeleton_get_num_bounds", F_GetNumBounds},
    {"skeleton_get_bounds", F_GetBounds},
    {"skeleton_find_slot", F_FindSlot},
};

}  // namespace

SkeletonBuiltin Skeleton_FindBuiltin(const char* name) {
  for (const Named& n : kSkeleton) {
    if (!std::strcmp(n.name, name)) return n.fn;
  }
  return nullptr;
}
