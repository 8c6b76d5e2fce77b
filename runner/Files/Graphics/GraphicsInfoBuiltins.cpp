// The coloured and transformed text built-ins, reading pixels and saving the screen,
// the sprite texture and information built-ins of the graphics group, and the plain
// sprite queries of the resource group.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Graphics/GraphicsInfoBuiltins.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Object/Instance.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/MemoryManager.h"

namespace {
#define BUILTIN(name) void name(RValue& result, QXObjectBase* self, QXObjectBase*, int argc, RValue* args)

int I(RValue* a, int i) { return QXGetArgInt32(a, i); }
uint32_t C(RValue* a, int i) { return uint32_t(QXGetArgInt32(a, i)); }
float F(RValue* a, int i) { return QXGetArgFloat(a, i); }
const char* S(RValue* a, int i) { return QXGetArgString(a, i); }

// --- text --------------------------------------------------------------------------------

BUILTIN(F_DrawTextColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Text_Colour(F(args, 0), F(args, 1), S(args, 2), -1, -1, C(args, 3), C(args, 4), C(args, 5), C(args, 6),
                      F(args, 7));
}
BUILTIN(F_DrawTextExtColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Text_Colour(F(args, 0), F(args, 1), S(args, 2), I(args, 3), I(args, 4), C(args, 5), C(args, 6), C(args, 7),
                      C(args, 8), F(args, 9));
}
BUILTIN(F_DrawTextTransformed) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Text_Transformed(F(args, 0), F(args, 1), S(args, 2), -1, -1, F(args, 3), F(args, 4), F(args, 5));
}
BUILTIN(F_DrawTextExtTransformed) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Text_Transformed(F(args, 0), F(args, 1), S(args, 2), I(args, 3), I(args, 4), F(args, 5), F(args, 6),
                           F(args, 7));
}
BUILTIN(F_DrawTextTransformedColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Text_Transformed_Colour(F(args, 0), F(args, 1), S(args, 2), -1, -1, F(args, 3), F(args, 4), F(args, 5),
                                  C(args, 6), C(args, 7), C(args, 8), C(args, 9), F(args, 10));
}
BUILTIN(F_DrawTextExtTransformedColour) {
  (void)result, (void)self, (void)argc;
  GR_Draw_Text_Transformed_Colour(F(args, 0), F(args, 1), S(args, 2), I(args, 3), I(args, 4), F(args, 5), F(args, 6),
                                  F(args, 7), C(args, 8), C(args, 9), C(args, 10), C(args, 11), F(args, 12));
}

// --- pixels and the screen ---------------------------------------------------------------

// A rectangle of the current render target (a surface while one is set, else the
// frame) and the target's format; none when nothing of it could be read.
uint8_t* ReadTarget(int x, int y, int w, int h, int* format) {
  DeviceTexture* target = GR_RenderTarget_Get(0);
  if (!target) return GR_Read_BackBuffer_Rect(x, y, w, h, format);
  *format = target->format;
  return GR_Texture_Read_Rect(target, x, y, w, h);
}

// The pixel under a room position, through the view being drawn.
void ReadPixel(RValue* result, float x, float y) {
  RValue_SetReal(result, 0);
  int px = 0, py = 0;
  GR_Room_To_Port(g_GlobalVars.viewCurrent, x, y, &px, &py);
  int format = 6;
  uint8_t* texel = ReadTarget(px, py, 1, 1, &format);
  if (!texel) return;
  Surface_PixelToValue(result, texel, format);
  MemFree(texel);
}
BUILTIN(F_DrawGetPixelExt) {
  (void)self, (void)argc;
  ReadPixel(&result, F(args, 0), F(args, 1));
}
// The colour without its alpha byte; arrays keep red, green and blue.
BUILTIN(F_DrawGetPixel) {
  (void)self, (void)argc;
  ReadPixel(&result, F(args, 0), F(args, 1));
  if ((result.kind & KIND_MASK) == VALUE_REAL) {
    RValue_SetReal(&result, double(uint32_t(int64_t(result.val)) & 0xFFFFFFu));
  } else if ((result.kind & KIND_MASK) == VALUE_ARRAY && result.pArray) {
    double v[3];
    for (int c = 0; c < 3; ++c) v[c] = RValue_AsReal(&result.pArray->m_pElements[c]);
    Array_CreateReals(&result, 3, v);
  }
}

void SaveScreen(const char* builtin, const char* name, int x, int y, int w, int h) {
  int format = 6;
  uint8_t* texels = ReadTarget(x, y, w, h, &format);
  if (!texels) return;
  if (format != 6) {
    MemFree(texels);
    ReportRuntimeError("%s trying to save screen from surface with unsupported format %s", builtin,
                       GR_Surface_Format_Name(format));
    return;
  }
  for (int i = 0; i < w * h; ++i) texels[4 * i + 3] = 255;
  write_png_file(name, texels, w, h);
  MemFree(texels);
}
BUILTIN(F_ScreenSave) {
  (void)result, (void)self, (void)argc;
  const char* name = S(args, 0);
  int left = 0, top = 0, right = 0, bottom = 0;
  GR_Get_App_Surface_Rect(&left, &top, &right, &bottom);
  if (right > left && bottom > top) SaveScreen("screen_save()", name, left, top, right - left, bottom - top);
}
BUILTIN(F_ScreenSavePart) {
  (void)result, (void)self, (void)argc;
  const char* name = S(args, 0);
  int x = I(args, 1), y = I(args, 2), w = I(args, 3), h = I(args, 4);
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  w = std::min(w, Window_GetClientWidth() - x);
  h = std::min(h, Window_GetClientHeight() - y);
  if (w <= 0 || h <= 0) return;
  SaveScreen("screen_save_part()", name, x, y, w, h);
}

// --- sprite textures and information -----------------------------------------------------

constexpr const char* kNoTextureSprite = "Trying to get texture from non-existing sprite.";

// A negative subimage is the calling instance's image index, rounded down.
int Subimage(QXObjectBase* self, RValue* args, int i) {
  const int sub = I(args, i);
  return sub < 0 ? int(std::floor(CInstance::GetImageIndex(self))) : sub;
}

BUILTIN(F_SpriteGetUVs) {
  (void)argc;
  RValue_SetReal(&result, -1);
  CSprite* s = Sprite_Get(I(args, 0));
  if (!s) {
    ReportRuntimeError("%s", kNoTextureSprite);
    return;
  }
  if (s->m_spriteType != SPRITE_KIND_BITMAP) {
    ReportRuntimeError("sprite_get_uvs: not supported for vector sprites");
    return;
  }
  double uv[8] = {0, 0, 1, 1, 0, 0, 1, 1};
  const TPE* t = s->HasPageEntries() && s->m_numFrames > 0
                     ? s->FrameTPE(Sprite_WrapIndex(Subimage(self, args, 1), s->m_numFrames))
                     : nullptr;
  const TextureEntry* page = t ? GR_Texture_Find(t->tp) : nullptr;
  if (page && page->textureWidth > 0 && page->textureHeight > 0) {
    const float W = page->textureWidth, H = page->textureHeight;
    uv[0] = float(t->x) / W;
    uv[1] = float(t->y) / H;
    uv[2] = float(t->x + t->cropWidth) / W;
    uv[3] = float(t->y + t->cropHeight) / H;
    uv[4] = t->xOffset;
    uv[5] = t->yOffset;
    uv[6] = t->fullWidth > 0 ? double(t->w) / t->fullWidth : 1;
    uv[7] = t->fullHeight > 0 ? double(t->h) / t->fullHeight : 1;
  }
  Array_CreateReals(&result, 8, uv);
}

BUILTIN(F_SpriteGetTexture) {
  (void)argc;
  RValue_SetReal(&result, -1);
  CSprite* s = Sprite_Get(I(args, 0));
  if (!s) {
    ReportRuntimeError("%s", kNoTextureSprite);
    return;
  }
  if (s->m_spriteType == SPRITE_KIND_VECTOR) {
    ReportRuntimeError("sprite_get_texture: not supported for vector sprites");
    return;
  }
  if (s->m_spriteType == SPRITE_KIND_SKELETON) {
    ReportRuntimeError("sprite_get_texture: not supported for skeleton based sprites");
    return;
  }
  const intptr_t texture = s->m_numFrames > 0 ? s->GetTexture(Sprite_WrapIndex(Subimage(self, args, 1), s->m_numFrames)) : -1;
  RValue_SetPointer(&result, reinterpret_cast<void*>(texture));
}

void SetText(QXObjectBase* obj, const char* name, const char* text) {
  RValue* slot = obj->GetMemberForWrite(name);
  RValue_FreeIfCounted(slot);
  RValue_InitString(slot, text ? text : "");
}
void SetUndefined(QXObjectBase* obj, const char* name) {
  RValue* slot = obj->GetMemberForWrite(name);
  RValue_FreeIfCounted(slot);
  RValue_InitUndefined(slot);
}
// A new plain struct in the slot (the slot keeps it reachable while it is filled).
QXObjectBase* NewStructIn(RValue* slot) {
  RValue_FreeIfCounted(slot);
  Object_NewPlain(slot);
  return slot->pObj;
}

// The first sprite-frames track of a track list and its sub-tracks.
CSequenceBaseTrack* FramesTrack(CSequenceBaseTrack* track) {
  for (; track; track = track->m_pNext) {
    if (track->m_type == SEQTRACK_SPRITEFRAMES) return track;
    if (CSequenceBaseTrack* sub = FramesTrack(track->m_pFirstSub)) return sub;
  }
  return nullptr;
}

// A sprite's sequence: every message of its message keyframes {frame, message}, and a
// {frame, duration, image_index} for each keyframe of its frame track.
void DescribeSequence(QXObjectBase* info, CSequence* seq) {
  struct Message {
    float frame;
    const char* text;
  };
  std::vector<Message> messages;
  if (CKeyFrameStore* store = seq->m_pMessageEvents) {
    for (int32_t k = 0; k < store->m_count; ++k) {
      Keyframe* kf = store->At(k);
      CTrackKeyBase* key = kf ? Keyframe_GetFirstChannelData(kf) : nullptr;
      if (!key || key->m_keyType != SEQKEY_MESSAGE) continue;
      const CMessageEventKey* m = static_cast<const CMessageEventKey*>(key);
      for (int32_t e = 0; e < m->m_eventCount; ++e) {
        if (m->m_events[e]) messages.push_back({kf->m_frame, m->m_events[e]});
      }
    }
  }
  RValue* list = info->GetMemberForWrite("messages");
  std::vector<double> zeros(messages.size(), 0.0);
  Array_CreateReals(list, int32_t(zeros.size()), zeros.data());
  for (size_t i = 0; i < messages.size(); ++i) {
    QXObjectBase* o = NewStructIn(RefArray_Element(list->pArray, int(i)));
    o->SetMemberReal("frame", messages[i].frame, 0);
    SetText(o, "message", messages[i].text);
  }

  CSequenceBaseTrack* track = FramesTrack(seq->m_pFirstTrack);
  CKeyFrameStore* store = track ? track->GetKeyframeStore() : nullptr;
  const int32_t count = store ? store->m_count : 0;
  list = info->GetMemberForWrite("frame_info");
  zeros.assign(size_t(count), 0.0);
  Array_CreateReals(list, count, zeros.data());
  for (int32_t k = 0; k < count; ++k) {
    Keyframe* kf = store->At(k);
    if (!kf) continue;
    CTrackKeyBase* key = Keyframe_GetFirstChannelData(kf);
    QXObjectBase* o = NewStructIn(RefArray_Element(list->pArray, k));
    o->SetMemberReal("frame", kf->m_frame, 0);
    o->SetMemberReal("duration", kf->m_length, 0);
    const bool index = key && key->m_keyType == SEQKEY_SPRITEFRAMES;
    o->SetMemberReal("image_index", index ? static_cast<const CIndexTrackKey*>(key)->m_index : 0, 0);
  }
}

BUILTIN(F_SpriteGetInfo) {
  (void)argc, (void)self;
  const int index = I(args, 0);
  CSprite* s = Sprite_Get(index);
  if (!s) return;
  QXObjectBase* info = NewStructIn(&result);
  info->SetMemberReal("width", s->m_width, 0);
  info->SetMemberReal("height", s->m_height, 0);
  info->SetMemberReal("xoffset", s->m_xOrigin, 0);
  info->SetMemberReal("yoffset", s->m_yOrigin, 0);
  info->SetMemberBool("transparent", s->m_transparent, 0);
  info->SetMemberBool("smooth", s->m_smooth, 0);
  info->SetMemberBool("preload", s->m_preload, 0);
  info->SetMemberReal("type", s->m_spriteType, 0);
  info->SetMemberReal("bbox_left", s->m_bbox[0], 0);
  info->SetMemberReal("bbox_top", s->m_bbox[1], 0);
  info->SetMemberReal("bbox_right", s->m_bbox[2], 0);
  info->SetMemberReal("bbox_bottom", s->m_bbox[3], 0);
  SetText(info, "name", Sprite_GetName(index));
  info->SetMemberReal("num_subimages", s->m_numFrames, 0);
  info->SetMemberReal("frame_speed", s->m_pSequence ? s->m_pSequence->m_playbackSpeed : 1, 0);
  info->SetMemberReal("frame_type", s->m_pSequence ? s->m_pSequence->m_playbackSpeedType : -1, 0);
  info->SetMemberBool("use_mask", s->m_collisionCheck == SPRITE_COLLISION_PRECISE, 0);
  info->SetMemberBool("rotated_bounds", s->m_collisionCheck == SPRITE_COLLISION_ROTATED_RECT, 0);
  info->SetMemberReal("num_masks", s->m_numMasks, 0);
  if (s->m_spriteType == SPRITE_KIND_BITMAP && s->HasPageEntries()) {
    RValue* frames = info->GetMemberForWrite("frames");
    std::vector<double> zeros(size_t(std::max(s->m_numFrames, 0)), 0.0);
    Array_CreateReals(frames, int32_t(zeros.size()), zeros.data());
    for (int f = 0; f < s->m_numFrames; ++f) {
      const TPE* t = s->FrameTPE(f);
      if (!t) continue;
      QXObjectBase* o = NewStructIn(RefArray_Element(frames->pArray, f));
      const struct {
        const char* name;
        int16_t value;
      } fields[] = {{"x", t->x},
                    {"y", t->y},
                    {"w", t->w},
                    {"h", t->h},
                    {"x_offset", t->xOffset},
                    {"y_offset", t->yOffset},
                    {"crop_width", t->cropWidth},
                    {"crop_height", t->cropHeight},
                    {"original_width", t->fullWidth},
                    {"original_height", t->fullHeight},
                    {"texture", t->tp}};
      for (const auto& field : fields) o->SetMemberReal(field.name, field.value, 0);
    }
  }
  if (s->m_pNineSlice) {
    info->SetMemberObject("nineslice", s->m_pNineSlice, 0);
  } else {
    SetUndefined(info, "nineslice");
  }
  if (s->m_pSequence) {
    DescribeSequence(info, s->m_pSequence);
  } else {
    SetUndefined(info, "frame_info");
    SetUndefined(info, "messages");
  }
}

struct Entry {
  const char* name;
  GraphicsInfoBuiltin fn;
};
const Entry kGraphics[] = {
    {"screen_save", F_ScreenSave},
    {"screen_save_part", F_ScreenSavePart},
    {"draw_getpixel", F_DrawGetPixel},
    {"draw_getpixel_ext", F_DrawGetPixelExt},
    {"sprite_get_uvs", F_SpriteGetUVs},
    {"sprite_get_texture", F_SpriteGetTexture},
    {"sprite_get_info", F_SpriteGetInfo},
    {"draw_text_transformed", F_DrawTextTransformed},
    {"draw_text_ext_transformed", F_DrawTextExtTransformed},
    {"draw_text_color", F_DrawTextColour},
    {"draw_text_colour", F_DrawTextColour},
    {"draw_text_transformed_color", F_DrawTextTransformedColour},
    {"draw_text_transformed_colour", F_DrawTextTransformedColour},
    {"draw_text_ext_color", F_DrawTextExtColour},
    {"draw_text_ext_colour", F_DrawTextExtColour},
    {"draw_text_ext_transformed_color", F_DrawTextExtTransformedColour},
    {"draw_text_ext_transformed_colour", F_DrawTextExtTransformedColour},
};

// --- the sprite queries of the resource group --------------------------------------------

// The field of a sprite as a real; -1 for a missing sprite.
template <typename Field>
void Query(RValue& result, RValue* args, Field field) {
  const CSprite* s = Sprite_Get(I(args, 0));
  RValue_SetReal(&result, s ? double(field(*s)) : -1.0);
}
BUILTIN(F_SpriteExists) {
  (void)self, (void)argc;
  RValue_SetReal(&result, Sprite_Exists(I(args, 0)) ? 1 : 0);
}
BUILTIN(F_SpriteGetName) {
  (void)self, (void)argc;
  const char* name = Sprite_Get(I(args, 0)) ? Sprite_GetName(I(args, 0)) : nullptr;
  RValue_SetStringCopy(&result, name ? name : "<undefined>");
}
BUILTIN(F_SpriteGetNumber) {
  (void)self, (void)argc;
  Query(result, args, [](const CSprite& s) { return s.m_numFrames; });
}
BUILTIN(F_SpriteGetWidth) {
  (void)self, (void)argc;
  Query(result, args, [](const CSprite& s) { return s.m_width; });
}
BUILTIN(F_SpriteGetHeight) {
  (void)self, (void)argc;
  Query(result, args, [](const CSprite& s) { return s.m_height; });
}
BUILTIN(F_SpriteGetXOffset) {
  (void)self, (void)argc;
  Query(result, args, [](const CSprite& s) { return s.m_xOrigin; });
}
BUILTIN(F_SpriteGetYOffset) {
  (void)self, (void)argc;
  Query(result, args, [](const CSprite& s) { return s.m_yOrigin; });
}
BUILTIN(F_SpriteGetBBoxMode) {
  (void)self, (void)argc;
  Query(result, args, [](const CSprite& s) { return s.m_bboxMode; });
}
BUILTIN(F_SpriteGetBBoxLeft) {
  (void)self, (void)argc;
  Query(result, args, [](const CSprite& s) { return s.m_bbox[0]; });
}
BUILTIN(F_SpriteGetBBoxRight) {
  (void)self, (void)argc;
  Query(result, args, [](const CSprite& s) { return s.m_bbox[2]; });
}
BUILTIN(F_SpriteGetBBoxTop) {
  (void)self, (void)argc;
  Query(result, args, [](const CSprite& s) { return s.m_bbox[1]; });
}
BUILTIN(F_SpriteGetBBoxBottom) {
  (void)self, (void)argc;
  Query(result, args, [](const CSprite& s) { return s.m_bbox[3]; });
}
}  // namespace

GraphicsInfoBuiltin GraphicsInfo_FindBuiltin(const char* name) {
  for (const Entry& e : kGraphics) {
    if (std::strcmp(e.name, name) == 0) return e.fn;
  }
  return nullptr;
}

void SpriteQuery_RegisterFunctions() {
  struct Registered {
    const char* name;
    GraphicsInfoBuiltin fn;
  };
  static const Registered kQueries[] = {
      {"sprite_exists", F_SpriteExists},           {"sprite_get_name", F_SpriteGetName},
      {"sprite_get_number", F_SpriteGetNumber},    {"sprite_get_width", F_SpriteGetWidth},
      {"sprite_get_height", F_SpriteGetHeight},    {"sprite_get_xoffset", F_SpriteGetXOffset},
      {"sprite_get_yoffset", F_SpriteGetYOffset},  {"sprite_get_bbox_mode", F_SpriteGetBBoxMode},
      {"sprite_get_bbox_left", F_SpriteGetBBoxLeft}, {"sprite_get_bbox_right", F_SpriteGetBBoxRight},
      {"sprite_get_bbox_top", F_SpriteGetBBoxTop}, {"sprite_get_bbox_bottom", F_SpriteGetBBoxBottom},
  };
  for (const Registered& q : kQueries) Function_Register(q.name, q.fn, 1, true);
}
