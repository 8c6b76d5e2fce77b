// The sprite built-ins of the resource group that edit, make, copy, save and delete
// sprites and keep their textures resident.
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Platform/TBitmap.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Sprite/SpriteRuntime.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Platform/MemoryManager.h"

namespace {

#define KW_ARGS RValue &result, QXObjectBase *, QXObjectBase *, int argc, RValue *args

CSprite* SpriteArg(RValue* args) { return Sprite_Get(QXGetArgInt32(args, 0)); }
bool Positive(RValue* args, int i) { return QXGetArgInt32(args, i) > 0; }

void F_SpriteCollisionMask(KW_ARGS) {
  (void)result, (void)argc;
  CSprite* s = SpriteArg(args);
  if (!s || s->m_numFrames <= 0) return;
  if (s->m_spriteType != SPRITE_KIND_BITMAP) {
    ReportRuntimeError("sprite_collision_mask: not supported for vector sprites");
    return;
  }
  const bool separate = Positive(args, 1);
  const int mode = QXGetArgInt32(args, 2);
  const float box[4] = {QXGetArgFloat(args, 3), QXGetArgFloat(args, 4), QXGetArgFloat(args, 5),
                        QXGetArgFloat(args, 6)};
  const int kind = QXGetArgInt32(args, 7);
  const uint32_t tolerance = uint32_t(QXGetArgInt32(args, 8));
  s->m_collisionCheck = kind == 1 ? 0 : 1;
  s->BuildCollisionMasks(separate, mode, box, kind, tolerance << 24);
}

void F_SpriteSetOffset(KW_ARGS) {
  (void)result, (void)argc;
  const int index = QXGetArgInt32(args, 0);
  CSprite* s = Sprite_Get(index);
  if (!s) return;
  s->m_xOrigin = QXGetArgInt32(args, 1);
  s->m_yOrigin = QXGetArgInt32(args, 2);
  s->ComputeCullRadius();
  Sprite_RefreshInstanceBBoxes(index);
}

void F_SpriteSetBBoxMode(KW_ARGS) {
  (void)result, (void)argc;
  const int index = QXGetArgInt32(args, 0);
  CSprite* s = Sprite_Get(index);
  if (!s) return;
  s->SetBBoxMode(QXGetArgInt32(args, 1));
  Sprite_RefreshInstanceBBoxes(index);
}

void F_SpriteSetBBox(KW_ARGS) {
  (void)result, (void)argc;
  const int index = QXGetArgInt32(args, 0);
  CSprite* s = Sprite_Get(index);
  if (!s) return;
  const float box[4] = {QXGetArgFloat(args, 1), QXGetArgFloat(args, 2), QXGetArgFloat(args, 3),
                        QXGetArgFloat(args, 4)};
  s->SetBBox(box);
  Sprite_RefreshInstanceBBoxes(index);
}

void F_SpriteSetAlphaFromSprite(KW_ARGS) {
  (void)result, (void)argc;
  CSprite* d = SpriteArg(args);
  CSprite* src = Sprite_Get(QXGetArgInt32(args, 1));
  if (!d || !src) return;
  if (d->m_spriteType != SPRITE_KIND_BITMAP) {
    ReportRuntimeError(
        "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite");
    return;
  }
  if (src->m_spriteType != SPRITE_KIND_BITMAP) {
    ReportRuntimeError(
        "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a "
        "vector sprite");
    return;
  }
  if (src->m_numFrames <= 0) return;
  if (!d->m_ppBitmaps) {
    ReportRuntimeError("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated");
    return;
  }
  if (!src->m_ppBitmaps) {
    ReportRuntimeError("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated");
    return;
  }
  for (int i = 0; i < d->m_numBitmaps; ++i) {
    const CBitmap32* from = src->m_ppBitmaps[i % src->m_numBitmaps];
    if (d->m_ppBitmaps[i] && from && from != d->m_ppBitmaps[i]) d->m_ppBitmaps[i]->CombineAlphaFrom(from);
  }
  d->InitTexture();
  d->InitTPE();
}

void F_SpriteAdd(KW_ARGS) {
  (void)argc;
  const char* name = QXGetArgString(args, 0);
  RValue_SetReal(&result, Sprite_Add(name, QXGetArgInt32(args, 1), false, Positive(args, 2), Positive(args, 3),
                                     QXGetArgInt32(args, 4), QXGetArgInt32(args, 5)));
}

void F_SpriteAddExt(KW_ARGS) {
  (void)argc;
  const char* name = QXGetArgString(args, 0);
  RValue_SetReal(&result, Sprite_AddExt(name, QXGetArgInt32(args, 1), QXGetArgInt32(args, 2), QXGetArgInt32(args, 3),
                                        QXGetArgBool(args, 4)));
}

// A copy of a surface rectangle, or none.
CBitmap32* SurfaceRect(RValue* args, int first, bool removeBackground, bool smooth) {
  TBitmap* shot = GR_Surface_Screenshot_Part(QXGetArgInt32(args, first), QXGetArgInt32(args, first + 1),
                                             QXGetArgInt32(args, first + 2), QXGetArgInt32(args, first + 3),
                                             QXGetArgInt32(args, first + 4));
  if (!shot) return nullptr;
  CBitmap32* b = removeBackground ? CBitmap32::CBitmap32_FromTBitmap(shot, true, smooth)
                                  : CBitmap32::CBitmap32_CopyTBitmap(shot, false, false);
  delete shot;
  if (b && !b->IsValid()) {
    delete b;
    b = nullptr;
  }
  return b;
}

void F_SpriteCreateFromSurface(KW_ARGS) {
  (void)argc;
  const bool removeBackground = Positive(args, 5), smooth = Positive(args, 6);
  // The surface is read first: a surface that cannot be read makes no sprite.
  CBitmap32* b = SurfaceRect(args, 0, removeBackground, smooth);
  if (!b) {
    RValue_SetReal(&result, -1);
    return;
  }
  const int index = Sprite_AddNew();
  if (CSprite* s = Sprite_Get(index)) {
    Sprite_CreateFromBitmap(s, b, true, QXGetArgInt32(args, 7), QXGetArgInt32(args, 8));
    s->m_transparent = removeBackground;
    s->m_smooth = smooth;
  }
  delete b;
  RValue_SetReal(&result, index);
}

void F_SpriteAddFromSurface(KW_ARGS) {
  (void)result, (void)argc;
  CSprite* s = SpriteArg(args);
  if (!s) return;
  if (s->m_spriteType != SPRITE_KIND_BITMAP) {
    ReportRuntimeError("sprite_add_from_surface: not supported with vector sprites");
    return;
  }
  if (!s->m_ppBitmaps) {
    ReportRuntimeError("sprite_add_from_surface() requires the destination sprite to have been duplicated");
    return;
  }
  CBitmap32* b = SurfaceRect(args, 1, Positive(args, 6), Positive(args, 7));
  if (!b) return;
  Sprite_AddFrameBitmap(s, b);
  delete b;
}

void F_SpriteReplace(KW_ARGS) {
  (void)argc;
  const int index = QXGetArgInt32(args, 0);
  if (!Sprite_Get(index)) {
    RValue_SetReal(&result, -1);
    return;
  }
  const char* name = QXGetArgString(args, 1);
  RValue_SetReal(&result, Sprite_Replace(index, name, QXGetArgInt32(args, 2), true, Positive(args, 3),
                                         Positive(args, 4), QXGetArgInt32(args, 5), QXGetArgInt32(args, 6))
                              ? 1
                              : 0);
}

void F_SpriteDelete(KW_ARGS) {
  (void)argc;
  const int index = QXGetArgInt32(args, 0);
  if (!Sprite_Get(index)) {
    RValue_SetReal(&result, -1);
    return;
  }
  RValue_SetReal(&result, Sprite_Delete(index) ? 1 : 0);
}

void F_SpriteDuplicate(KW_ARGS) {
  (void)argc;
  CSprite* s = SpriteArg(args);
  if (!s) {
    RValue_SetReal(&result, -1);
    return;
  }
  if (s->m_spriteType == SPRITE_KIND_VECTOR) {
    ReportRuntimeError("sprite_duplicate: not supported for vector sprites");
    return;
  }
  if (s->m_spriteType == SPRITE_KIND_SKELETON) {
    ReportRuntimeError("sprite_duplicate: not supported for skeleton based sprites");
    return;
  }
  RValue_SetReal(&result, Sprite_Duplicate(QXGetArgInt32(args, 0)));
}

// The checks sprite_assign and sprite_merge share; false after the error.
bool CheckPair(CSprite* d, CSprite* s, const char* verb) {
  if (!d || !s) {
    ReportRuntimeError("Cannot %s to or from non-existing sprite", verb);
    return false;
  }
  const char* name = !std::strcmp(verb, "assign") ? "sprite_assign" : "sprite_merge";
  if (d->m_spriteType == SPRITE_KIND_VECTOR) {
    ReportRuntimeError("%s: not supported for vector sprites - destination sprite is a vector sprite", name);
    return false;
  }
  if (s->m_spriteType == SPRITE_KIND_VECTOR) {
    ReportRuntimeError("%s: not supported for vector sprites - source sprite is a vector sprite", name);
    return false;
  }
  if (d->m_spriteType == SPRITE_KIND_SKELETON) {
    ReportRuntimeError("%s: not supported for skeleton based sprites - destination sprite is a skeleton sprite", name);
    return false;
  }
  if (s->m_spriteType == SPRITE_KIND_SKELETON) {
    ReportRuntimeError("%s: not supported for skeleton based sprites - source sprite is a skeleton sprite", name);
    return false;
  }
  return true;
}

void F_SpriteAssign(KW_ARGS) {
  (void)result, (void)argc;
  const int destination = QXGetArgInt32(args, 0), source = QXGetArgInt32(args, 1);
  if (!CheckPair(Sprite_Get(destination), Sprite_Get(source), "assign")) return;
  if (!Sprite_Assign(destination, source)) ReportRuntimeError("Error assigning a sprite.");
}

void F_SpriteMerge(KW_ARGS) {
  (void)result, (void)argc;
  CSprite* d = SpriteArg(args);
  CSprite* s = Sprite_Get(QXGetArgInt32(args, 1));
  if (!CheckPair(d, s, "merge")) return;
  Sprite_AddFromSprite(d, s);
}

// Writes a bitmap as a PNG file in the save area.
void SaveBitmap(const CBitmap32* b, const char* name) {
  int size = 0;
  const uint32_t* bits = b->GetBits(&size);
  write_png_file(name, reinterpret_cast<const uint8_t*>(bits), b->GetWidth(), b->GetHeight());
}

void F_SpriteSave(KW_ARGS) {
  (void)result, (void)argc;
  CSprite* s = SpriteArg(args);
  if (!s) return;
  if (s->m_spriteType != SPRITE_KIND_BITMAP) {
    ReportRuntimeError("sprite_save: not supported for vector sprites");
    return;
  }
  const int frame = QXGetArgInt32(args, 1);
  const char* name = QXGetArgString(args, 2);
  if (!s->m_ppBitmaps || frame < 0 || frame >= s->m_numFrames || frame >= s->m_numBitmaps || !s->m_ppBitmaps[frame]) {
    g_pReleaseConsole->Output("sprite_save() failed - no bitmap data available\n");
    return;
  }
  SaveBitmap(s->m_ppBitmaps[frame], name);
}

void F_SpriteSaveStrip(KW_ARGS) {
  (void)result, (void)argc;
  CSprite* s = SpriteArg(args);
  if (!s) return;
  if (s->m_spriteType != SPRITE_KIND_BITMAP) {
    ReportRuntimeError("sprite_save_strip: not supported for vector sprites");
    return;
  }
  const char* name = QXGetArgString(args, 1);
  if (s->m_numFrames <= 0) return;
  const int w = s->m_width, h = s->m_height;
  CBitmap32 strip(w * s->m_numFrames, h, 0);
  uint32_t* out = strip.Pixels();
  for (int i = 0; i < s->m_numFrames; ++i) {
    const CBitmap32* f = s->m_ppBitmaps && i < s->m_numBitmaps ? s->m_ppBitmaps[i] : nullptr;
    if (!f) {
      g_pReleaseConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
      return;
    }
    const uint32_t* in = f->GetBits(nullptr);
    const int fw = f->GetWidth() < w ? f->GetWidth() : w, fh = f->GetHeight() < h ? f->GetHeight() : h;
    for (int y = 0; y < fh; ++y) {
      std::memcpy(out + size_t(y) * size_t(strip.GetWidth()) + size_t(i) * size_t(w), in + size_t(y) * size_t(f->GetWidth()),
                  sizeof(uint32_t) * size_t(fw));
    }
  }
  SaveBitmap(&strip, name);
}

// --- residency ------------------------------------------------------------------------------------

// Makes a bitmap sprite's textures resident (prefetch) or drops their device objects.
void Residency(CSprite* s, bool prefetch) {
  int group = -1;
  for (int i = 0; i < s->m_numFrames; ++i) {
    const intptr_t t = s->GetTexture(i);
    const int id = s->m_ppTPE ? (s->FrameTPE(i) ? s->FrameTPE(i)->tp : -1) : int(t);
    if (id < 0) continue;
    TextureEntry* e = prefetch ? GR_Texture_Get(id, true, true, false, false) : GR_Texture_Find(id);
    if (!e || !e->texture || e->substituted) continue;
    if (prefetch) {
      group = e->group;
      GR_Texture_Prefetch(e->texture);
    } else {
      GR_Texture_Flush(e->texture);
    }
  }
  if (prefetch && group >= 0) TextureGroup_UpdateStatus(group);
}

// One sprite of a residency built-in; false when the walk of a _multi built-in ends.
bool ResidencyOne(int index, bool prefetch, const char* name, double* result) {
  CSprite* s = Sprite_Get(index);
  if (!s) {
    g_pReleaseConsole->Output("%s: Sprite id %d not found\n", name, index);
    *result = 0;
    return true;
  }
  if (s->m_spriteType == SPRITE_KIND_VECTOR) {
    g_pReleaseConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", name, index);
    *result = -1;
    return false;
  }
  if (s->m_spriteType == SPRITE_KIND_SKELETON) {
    // No skeleton runtime is linked: a skeletal sprite never has a skeleton.
    g_pReleaseConsole->Output("%s: spine sprite does not have skeleton (sprite id %d)\n", name, index);
    *result = -1;
    return false;
  }
  Residency(s, prefetch);
  *result = 0;
  return true;
}

void Residency1(RValue& result, RValue* args, bool prefetch) {
  const char* name = prefetch ? "sprite_prefetch" : "sprite_flush";
  double r = -1;
  const int index = QXGetArgInt32(args, 0);
  if (!prefetch && Sprite_Get(index)) GR_Vertex_Flush();
  ResidencyOne(index, prefetch, name, &r);
  RValue_SetReal(&result, r);
}

void ResidencyMulti(RValue& result, RValue* args, bool prefetch) {
  const char* name = prefetch ? "sprite_prefetch_multi" : "sprite_flush_multi";
  RValue_SetReal(&result, -1);
  if (RValue_Kind(args[0]) != VALUE_ARRAY) {
    g_pReleaseConsole->Output("%s: parameter should be array of sprite indices\n", name);
    return;
  }
  RefDynamicArrayOfRValue* a = args[0].pArray;
  if (!a || !a->m_pElements) {
    g_pReleaseConsole->Output("%s: array parameter invalid\n", name);
    return;
  }
  if (!prefetch) GR_Vertex_Flush();
  for (int i = 0; i < RefArray_Length(a); ++i) {
    double r = 0;
    if (!ResidencyOne(RValue_ToInt32(RefArray_Element(a, i)), prefetch, name, &r)) return;
  }
  RValue_SetReal(&result, 0);
}

void F_SpritePrefetch(KW_ARGS) {
  (void)argc;
  Residency1(result, args, true);
}
void F_SpriteFlush(KW_ARGS) {
  (void)argc;
  Residency1(result, args, false);
}
void F_SpritePrefetchMulti(KW_ARGS) {
  (void)argc;
  ResidencyMulti(result, args, true);
}
void F_SpriteFlushMulti(KW_ARGS) {
  (void)argc;
  ResidencyMulti(result, args, false);
}

// --- speed and nine-slice -------------------------------------------------------------------------

void F_SpriteSetSpeed(KW_ARGS) {
  (void)result, (void)argc;
  const int index = QXGetArgInt32(args, 0);
  CSprite* s = Sprite_Get(index);
  if (!s) {
    g_pReleaseConsole->Output("Sprite id %d not found\n", index);
    return;
  }
  s->m_playbackSpeed = QXGetArgFloat(args, 1);
  s->m_playbackSpeedType = QXGetArgInt32(args, 2);
  if (s->m_pSequence) {
    s->m_pSequence->m_playbackSpeed = s->m_playbackSpeed;
    s->m_pSequence->m_playbackSpeedType = s->m_playbackSpeedType;
  }
}

template <bool Type>
void F_SpriteGetSpeed(KW_ARGS) {
  (void)argc;
  const int index = QXGetArgInt32(args, 0);
  CSprite* s = Sprite_Get(index);
  if (!s) {
    g_pReleaseConsole->Output("Sprite id %d not found\n", index);
    RValue_SetReal(&result, -1);
    return;
  }
  if (Type) RValue_SetReal(&result, s->m_pSequence ? s->m_pSequence->m_playbackSpeedType : s->m_playbackSpeedType);
  else RValue_SetReal(&result, s->m_pSequence ? s->m_pSequence->m_playbackSpeed : s->m_playbackSpeed);
}

void F_SpriteGetNineSlice(KW_ARGS) {
  RValue_SetReal(&result, -1);
  if (argc != 1) {
    ReportRuntimeError("Invalid number of arguments to sprite_get_nineslice() - should be 1 argument");
    return;
  }
  const int index = QXGetArgInt32(args, 0);
  CSprite* s = Sprite_Get(index);
  if (!s) {
    g_pReleaseConsole->Output("Sprite id %d not found\n", index);
    return;
  }
  if (!s->m_pNineSlice) s->SetNineSliceData(new CNineSliceData());
  RValue_SetObject(&result, s->m_pNineSlice);
}

void F_SpriteSetNineSlice(KW_ARGS) {
  RValue_SetReal(&result, -1);
  if (argc != 2) {
    ReportRuntimeError("Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
    return;
  }
  const int index = QXGetArgInt32(args, 0);
  CSprite* s = Sprite_Get(index);
  if (!s) {
    g_pReleaseConsole->Output("Sprite id %d not found\n", index);
    return;
  }
  const bool object = RValue_Kind(args[1]) == VALUE_OBJECT;
  if (!object && RValue_ToInt32(&args[1]) == -1) {
    s->SetNineSliceData(nullptr);
  } else if (object && args[1].pObj && args[1].pObj->m_kind == OBJECT_KIND_NINESLICE) {
    s->SetNineSliceData(static_cast<CNineSliceData*>(args[1].pObj));
  } else {
    g_pReleaseConsole->Output("Invalid second argument passed to sprite_set_nineslice() - should be a nineslice object\n");
  }
}

void F_SpriteNineSliceCreate(KW_ARGS) {
  (void)argc, (void)args;
  RValue_SetObject(&result, new CNineSliceData());
}

struct Named {
  const char* name;
  TRoutine fn;
};
const Named kBuiltins[] = {
    {"sprite_collision_mask", F_SpriteCollisionMask},
    {"sprite_set_offset", F_SpriteSetOffset},
    {"sprite_set_bbox_mode", F_SpriteSetBBoxMode},
    {"sprite_set_bbox", F_SpriteSetBBox},
    {"sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite},
    {"sprite_add", F_SpriteAdd},
    {"sprite_add_ext", F_SpriteAddExt},
    {"sprite_create_from_surface", F_SpriteCreateFromSurface},
    {"sprite_add_from_surface", F_SpriteAddFromSurface},
    {"sprite_replace", F_SpriteReplace},
    {"sprite_save_strip", F_SpriteSaveStrip},
    {"sprite_delete", F_SpriteDelete},
    {"sprite_duplicate", F_SpriteDuplicate},
    {"sprite_assign", F_SpriteAssign},
    {"sprite_merge", F_SpriteMerge},
    {"sprite_save", F_SpriteSave},
    {"sprite_prefetch", F_SpritePrefetch},
    {"sprite_prefetch_multi", F_SpritePrefetchMulti},
    {"sprite_flush", F_SpriteFlush},
    {"sprite_flush_multi", F_SpriteFlushMulti},
    {"sprite_set_speed", F_SpriteSetSpeed},
    {"sprite_get_speed_type", F_SpriteGetSpeed<true>},
    {"sprite_get_speed", F_SpriteGetSpeed<false>},
    {"sprite_get_nineslice", F_SpriteGetNineSlice},
    {"sprite_set_nineslice", F_SpriteSetNineSlice},
    {"sprite_nineslice_create", F_SpriteNineSliceCreate},
};

}  // namespace

TRoutine ResourceSprite_FindBuiltin(const char* name) {
  for (const Named& n : kBuiltins) {
    if (!std::strcmp(n.name, name)) return n.fn;
  }
  return nullptr;
}
