// The font built-ins: adding, replacing, deleting and querying fonts (the resource
// group), and looking inside them (texture coordinates, glyph metrics, the glyph cache
// and distance-field rendering; the graphics group).
#include <cstring>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/Property.h"
#include "Files/Code/RValue.h"
#include "Files/Font/Font.h"
#include "Files/Function/Function_String.h"
#include "Files/Graphics/Texture.h"
#include "Files/Sprite/Sprite.h"

namespace {

#define BUILTIN(name) void name(RValue& result, QXObjectBase* self, QXObjectBase*, int argc, RValue* args)
#define UNUSED (void)result, (void)self, (void)argc, (void)args

constexpr int kSpreadMin = 2, kSpreadMax = 32;

int I(RValue* a, int i) { return QXGetArgInt32(a, i); }

void Put(RValue* s, const char* name, const RValue& v) { Object_Put(s->pObj, &v, name, false); }
void PutReal(RValue* s, const char* name, double d) {
  RValue v;
  RValue_InitReal(&v, d);
  Put(s, name, v);
}
void PutBool(RValue* s, const char* name, bool b) {
  RValue v;
  RValue_InitBool(&v, b);
  Put(s, name, v);
}

// --- the resource group -------------------------------------------------------------------------

BUILTIN(F_FontExists) {
  UNUSED;
  RValue_SetReal(&result, Font_Exists(I(args, 0)) ? 1 : 0);
}
BUILTIN(F_FontGetName) {
  UNUSED;
  RValue_SetStringCopy(&result, Font_GetName(I(args, 0)));
}
BUILTIN(F_FontGetFontname) {
  UNUSED;
  const CFontKW* f = Font_Get(I(args, 0));
  RValue_SetStringCopy(&result, f && f->m_name ? f->m_name : "");
}
BUILTIN(F_FontGetSize) {
  UNUSED;
  const CFontKW* f = Font_Get(I(args, 0));
  RValue_SetReal(&result, f ? f->GetSize() : 0);
}
BUILTIN(F_FontGetBold) {
  UNUSED;
  const CFontKW* f = Font_Get(I(args, 0));
  RValue_SetReal(&result, f && f->GetBold() ? 1 : 0);
}
BUILTIN(F_FontGetItalic) {
  UNUSED;
  const CFontKW* f = Font_Get(I(args, 0));
  RValue_SetReal(&result, f && f->GetItalic() ? 1 : 0);
}
BUILTIN(F_FontGetFirst) {
  UNUSED;
  const CFontKW* f = Font_Get(I(args, 0));
  RValue_SetReal(&result, f ? f->m_first : -1);
}
BUILTIN(F_FontGetLast) {
  UNUSED;
  const CFontKW* f = Font_Get(I(args, 0));
  RValue_SetReal(&result, f ? f->GetLast() : -1);
}
BUILTIN(F_FontAddEnableAA) {
  UNUSED;
  g_Fonts.addAntiAlias = QXGetArgBool(args, 0);
}
BUILTIN(F_FontAddGetEnableAA) {
  UNUSED;
  RValue_SetReal(&result, g_Fonts.addAntiAlias ? 1 : 0);
}
BUILTIN(F_FontAdd) {
  UNUSED;
  RValue_SetReal(&result, -1);
  const char* name = QXGetArgString(args, 0);
  const float size = QXGetArgFloat(args, 1);
  const bool bold = QXGetArgBool(args, 2), italic = QXGetArgBool(args, 3);
  const int first = I(args, 4), last = I(args, 5);
  RValue_SetReal(&result, Font_Add(name ? name : "", size, bold, italic, first, last));
}
BUILTIN(F_FontAddSprite) {
  UNUSED;
  RValue_SetReal(&result, -1);
  const int sprite = I(args, 0);
  if (!Sprite_Exists(sprite)) {
    ReportRuntimeError("Trying to create font from non-existing sprite.");
    return;
  }
  RValue_SetReal(&result, Font_AddSprite(sprite, I(args, 1), QXGetArgBool(args, 2), I(args, 3)));
}
BUILTIN(F_FontAddSpriteExt) {
  UNUSED;
  RValue_SetReal(&result, -1);
  const int sprite = I(args, 0);
  if (!Sprite_Exists(sprite)) {
    ReportRuntimeError("Trying to create font from non-existing sprite.");
    return;
  }
  const char* chars = QXGetArgString(args, 1);
  RValue_SetReal(&result, Font_AddSpriteExt(sprite, chars ? chars : "", QXGetArgBool(args, 2), I(args, 3)));
}
// The checks both replacing built-ins make; false when the sprite is missing.
bool CanReplace(RValue& result, int font, int sprite) {
  RValue_SetReal(&result, 0);
  if (!Font_Exists(font)) ReportRuntimeError("Trying to replace non-existing font.");
  if (!Sprite_Exists(sprite)) {
    ReportRuntimeError("Trying to replace font from non-existing sprite.");
    return false;
  }
  return true;
}
BUILTIN(F_FontReplaceSprite) {
  UNUSED;
  const int font = I(args, 0), sprite = I(args, 1);
  if (!CanReplace(result, font, sprite)) return;
  RValue_SetReal(&result, Font_ReplaceSprite(font, sprite, I(args, 2), QXGetArgBool(args, 3), I(args, 4)) ? 1 : 0);
}
BUILTIN(F_FontReplaceSpriteExt) {
  UNUSED;
  const int font = I(args, 0), sprite = I(args, 1);
  if (!CanReplace(result, font, sprite)) return;
  const char* chars = QXGetArgString(args, 2);
  RValue_SetReal(&result,
                 Font_ReplaceSpriteExt(font, sprite, chars ? chars : "", QXGetArgBool(args, 3), I(args, 4)) ? 1 : 0);
}
BUILTIN(F_FontDelete) {
  UNUSED;
  RValue_SetReal(&result, 0);
  const int font = I(args, 0);
  if (!Font_Exists(font)) {
    ReportRuntimeError("Trying to delete non-existing font.");
    return;
  }
  RValue_SetReal(&result, Font_Delete(font) ? 1 : 0);
}

// --- the graphics group -------------------------------------------------------------------------

// The font of the first argument, or none after the error that names the built-in.
CFontKW* FontArg(RValue* args, const char* missing) {
  CFontKW* f = Font_Get(I(args, 0));
  if (!f) ReportRuntimeError("%s", missing);
  return f;
}
constexpr const char* kNoTextureFont = "trying to get texture from non-existing font";

// The page entry the font's texture handle is, or none when it is a texture id.
const TPE* PageOf(const CFontKW* f) { return GR_Texture_IsTextureId(f->GetTexture()) ? nullptr : f->m_pTPE; }

BUILTIN(F_FontGetInfo) {
  UNUSED;
  const CFontKW* f = Font_Get(I(args, 0));
  if (!f) return;
  Object_NewPlain(&result);
  PutReal(&result, "ascenderOffset", f->m_ascenderOffset);
  PutReal(&result, "ascender", f->m_ascender);
  PutReal(&result, "size", f->GetSize());
  PutReal(&result, "spriteIndex", f->m_sprite);
  PutReal(&result, "texture", f->m_pTPE ? f->m_pTPE->tp : f->m_texture);
  RValue name;
  RValue_InitUndefined(&name);
  RValue_SetStringCopy(&name, f->m_name ? f->m_name : "");
  Put(&result, "name", name);
  RValue_Free(&name);
  PutBool(&result, "bold", f->GetBold());
  PutBool(&result, "italic", f->GetItalic());
  PutBool(&result, "freetype", f->IsFreeType());
  PutReal(&result, "sdfSpread", f->GetSDFSpread());
  PutBool(&result, "sdfEnabled", f->GetSDFEnabled());
  const TPE* page = PageOf(f);
  const int px = page ? page->x : 0, py = page ? page->y : 0;
  RValue glyphs;
  RValue_InitUndefined(&glyphs);
  Object_NewPlain(&glyphs);
  for (int i = 0; i < f->m_glyphCount; ++i) {
    const FontGlyph* g = f->m_glyphs[i];
    char key[8];
    char* k = key;
    UTF8_PutChar(&k, g->ch);
    *k = 0;
    RValue one;
    RValue_InitUndefined(&one);
    Object_NewPlain(&one);
    if (f->m_sprite >= 0) {
      PutReal(&one, "char", g->w);
    } else {
      PutReal(&one, "char", g->ch);
      PutReal(&one, "x", g->x + px);
      PutReal(&one, "y", g->y + py);
      PutReal(&one, "w", g->w);
      PutReal(&one, "h", g->h);
      PutReal(&one, "shift", g->shift);
      PutReal(&one, "offset", g->offset);
      if (g->kerningCount) {
        std::vector<double> pairs;
        for (int p = 0; p < 2 * g->kerningCount; ++p) pairs.push_back(g->Kerning()[p]);
        RValue kerning;
        RValue_InitUndefined(&kerning);
        Array_CreateReals(&kerning, int32_t(pairs.size()), pairs.data());
        Put(&one, "kerning", kerning);
        RValue_Free(&kerning);
      }
    }
    Put(&glyphs, key, one);
    RValue_Free(&one);
  }
  Put(&result, "glyphs", glyphs);
  RValue_Free(&glyphs);
}

BUILTIN(F_FontGetUVs) {
  UNUSED;
  const CFontKW* f = FontArg(args, kNoTextureFont);
  if (!f) return;
  const TPE* page = PageOf(f);
  const TextureEntry* e = page ? GR_Texture_Find(page->tp) : nullptr;
  double uvs[4] = {0, 0, 1, 1};
  if (page && e && e->width > 0 && e->height > 0) {
    const float w = float(e->width), h = float(e->height);
    uvs[0] = float(page->x) / w;
    uvs[1] = float(page->y) / h;
    uvs[2] = float(page->x + page->cropWidth) / w;
    uvs[3] = float(page->y + page->cropHeight) / h;
  }
  Array_CreateReals(&result, 4, uvs);
}

BUILTIN(F_FontGetTexture) {
  UNUSED;
  const CFontKW* f = FontArg(args, kNoTextureFont);
  if (!f) return;
  RValue_SetPointer(&result, reinterpret_cast<void*>(f->GetTexture()));
}

BUILTIN(F_FontCacheGlyph) {
  UNUSED;
  CFontKW* f = FontArg(args, kNoTextureFont);
  if (!f) return;
  const FontGlyph* g = f->GetGlyph(uint32_t(I(args, 1)));
  if (!g) return;
  const TPE* page = PageOf(f);
  Object_NewPlain(&result);
  PutReal(&result, "x", g->x + (page ? page->x : 0));
  PutReal(&result, "y", g->y + (page ? page->y : 0));
}

BUILTIN(F_FontEnableSDF) {
  UNUSED;
  CFontKW* f = FontArg(args, "font_enable_sdf() - font not found");
  if (!f) return;
  if (!f->IsFreeType()) {
    ReportRuntimeError(
        "font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for freetype fonts added "
        "using font_add()");
    return;
  }
  f->EnableSDF(QXGetArgBool(args, 1));
}

BUILTIN(F_FontGetSDFEnabled) {
  UNUSED;
  const CFontKW* f = FontArg(args, "font_get_sdf_enabled() - font not found");
  if (!f) return;
  RValue_SetReal(&result, f->GetSDFEnabled() ? 1 : 0);
}

BUILTIN(F_FontSDFSpread) {
  UNUSED;
  CFontKW* f = FontArg(args, "font_sdf_spread() - font not found");
  if (!f) return;
  if (!f->IsFreeType()) {
    ReportRuntimeError(
        "font_sdf_spread() - SDF spread value can only be changed for freetype fonts added using font_add()");
    return;
  }
  const int spread = I(args, 1);
  if (uint32_t(spread) - kSpreadMin > uint32_t(kSpreadMax - kSpreadMin)) {
    g_pReleaseConsole->Output("font_sdf_spread() - specified spread value %d out of range (must be between %d and %d)\n",
                              spread, kSpreadMin, kSpreadMax);
    return;
  }
  f->SetSDFSpread(spread);
}

BUILTIN(F_FontGetSDFSpread) {
  UNUSED;
  const CFontKW* f = FontArg(args, "font_get_sdf_spread() - font not found");
  if (!f) return;
  RValue_SetReal(&result, f->GetSDFSpread());
}

struct Named {
  const char* name;
  FontBuiltin fn;
  int argc;
};

const Named kGraphicsFont[] = {
    {"font_get_uvs", F_FontGetUVs, 2},
    {"font_get_info", F_FontGetInfo, 1},
    {"font_cache_glyph", F_FontCacheGlyph, 2},
    {"font_get_texture", F_FontGetTexture, 1},
    {"font_enable_sdf", F_FontEnableSDF, 2},
    {"font_get_sdf_enabled", F_FontGetSDFEnabled, 1},
    {"font_sdf_spread", F_FontSDFSpread, 2},
    {"font_get_sdf_spread", F_FontGetSDFSpread, 1},
};

const Named kResourceFont[] = {
    {"font_exists", F_FontExists, 1},
    {"font_get_name", F_FontGetName, 1},
    {"font_get_fontname", F_FontGetFontname, 1},
    {"font_get_size", F_FontGetSize, 1},
    {"font_get_bold", F_FontGetBold, 1},
    {"font_get_italic", F_FontGetItalic, 1},
    {"font_get_first", F_FontGetFirst, 1},
    {"font_get_last", F_FontGetLast, 1},
    {"font_add_enable_aa", F_FontAddEnableAA, 1},
    {"font_add_get_enable_aa", F_FontAddGetEnableAA, 0},
    {"font_add", F_FontAdd, 6},
    {"font_add_sprite", F_FontAddSprite, 4},
    {"font_add_sprite_ext", F_FontAddSpriteExt, 4},
    {"font_replace_sprite", F_FontReplaceSprite, 5},
    {"font_replace_sprite_ext", F_FontReplaceSpriteExt, 5},
    {"font_delete", F_FontDelete, 1},
};

}  // namespace

FontBuiltin Font_FindBuiltin(const char* name) {
  for (const Named& n : kGraphicsFont) {
    if (std::strcmp(n.name, name) == 0) return n.fn;
  }
  return nullptr;
}

void Font_RegisterFunctions() {
  for (const Named& n : kResourceFont) Function_Register(n.name, n.fn, n.argc, true);
}
