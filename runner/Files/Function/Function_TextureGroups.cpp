// The texture and texture-group built-ins of the resource group: making textures and
// whole groups resident on the GPU or letting them go, asking whether they are ready,
// loading and unloading groups, listing their members, and the loading mode.
#include "Files/Function/Function_TextureGroups.h"

#include <cstring>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Sprite/Sprite.h"

namespace {

#define BUILTIN(name) void name(RValue& result, QXObjectBase* self, QXObjectBase*, int argc, RValue* args)
#define UNUSED (void)result, (void)self, (void)argc, (void)args

void Log(const char* format, const char* name) { g_pReleaseConsole->Output(format, name ? name : ""); }

bool IsName(RValue* arg) { return RValue_Kind(arg) == VALUE_STRING; }

const char* Name(RValue* arg) { return QXGetArgString(arg, 0); }

// A texture is ready when its own device texture has its device objects.
bool Ready(int id) {
  const TextureEntry* e = GR_Texture_Find(id);
  return e && !e->substituted && e->texture && (e->texture->flags & TEXTURE_FLAG_RESIDENT);
}

// The entry of a texture id made ready to draw, when it is not lent another's texture.
TextureEntry* OwnEntry(int id) {
  TextureEntry* e = GR_Texture_Get(id, true, true, false, false);
  return e && !e->substituted ? e : nullptr;
}

void Flush(int id) {
  const TextureEntry* e = GR_Texture_Find(id);
  if (e && !e->substituted && e->texture) GR_Texture_Flush(e->texture);
}

BUILTIN(F_TextureDebugMessages) {
  UNUSED;
  RValue_SetReal(&result, -1);
  Texture_SetDebugLevel(QXGetArgInt32(args, 0));
}

BUILTIN(F_TexturePrefetch) {
  UNUSED;
  RValue_SetReal(&result, -1);
  if (IsName(&args[0])) {
    int index = -1;
    const TextureGroupInfo* g = TextureGroup_FindByName(Name(args), &index);
    if (!g) {
      Log("texture_prefetch(): Texture group %s not found\n", Name(args));
      return;
    }
    for (int i = 0; i < g->textureCount; ++i) {
      TextureEntry* e = OwnEntry(g->textures[i]);
      if (e && e->texture) GR_Texture_Prefetch(e->texture);
    }
    TextureGroup_UpdateStatus(index);
    return;
  }
  TextureEntry* e = OwnEntry(QXGetArgInt32(args, 0));
  if (!e) return;
  if (e->texture) GR_Texture_Prefetch(e->texture);
  TextureGroup_UpdateStatus(e->group);
}

BUILTIN(F_TextureFlush) {
  UNUSED;
  RValue_SetReal(&result, -1);
  if (IsName(&args[0])) {
    int index = -1;
    const TextureGroupInfo* g = TextureGroup_FindByName(Name(args), &index);
    if (!g) {
      Log("texture_flush(): Texture group %s not found\n", Name(args));
      return;
    }
    if (g_pTextureLoadManager) g_pTextureLoadManager->CancelGroupLoads(index, true);
    for (int i = 0; i < g->textureCount; ++i) Flush(g->textures[i]);
    return;
  }
  const int id = QXGetArgInt32(args, 0);
  if (g_pTextureLoadManager) g_pTextureLoadManager->CancelTextureLoads(id, true);
  Flush(id);
}

BUILTIN(F_TextureIsReady) {
  UNUSED;
  RValue_SetReal(&result, 0);
  if (IsName(&args[0])) {
    const TextureGroupInfo* g = TextureGroup_FindByName(Name(args), nullptr);
    if (!g) {
      Log("texture_is_ready(): Texture group %s not found\n", Name(args));
      return;
    }
    bool all = true;
    for (int i = 0; i < g->textureCount && all; ++i) all = Ready(g->textures[i]);
    RValue_SetReal(&result, all ? 1 : 0);
    return;
  }
  RValue_SetReal(&result, Ready(QXGetArgInt32(args, 0)) ? 1 : 0);
}

// The members of a group as an array of reals; `what` picks the list.
enum Members { TEXTURES, SPRITES, FONTS, TILESETS };
template <Members what>
void GroupMembers(RValue& result, int argc, RValue* args, const char* error) {
  RValue_SetReal(&result, -1);
  if (argc != 1) {
    ReportRuntimeError("%s", error);
    return;
  }
  const TextureGroupInfo* g = TextureGroup_FindByName(Name(args), nullptr);
  std::vector<double> values;
  if (g && what == TEXTURES) {
    for (int i = 0; i < g->textureCount; ++i) values.push_back(g->textures[i]);
  } else if (g) {
    const uint8_t* list = what == SPRITES ? g->sprites : what == FONTS ? g->fonts : g->tilesets;
    const int count = what == SPRITES ? g->spriteCount : what == FONTS ? g->fontCount : g->tilesetCount;
    // Each list is its count and then the members.
    for (int i = 0; list && i < count; ++i) {
      uint32_t v = 0;
      std::memcpy(&v, list + 4 + 4 * size_t(i), 4);
      values.push_back(v);
    }
  }
  Array_CreateReals(&result, int32_t(values.size()), values.data());
}
BUILTIN(F_TexturegroupGetTextures) {
  (void)self;
  GroupMembers<TEXTURES>(result, argc, args, "texturegroup_get_textures() - needs the name of the texture group");
}
BUILTIN(F_TexturegroupGetSprites) {
  (void)self;
  GroupMembers<SPRITES>(result, argc, args, "texturegroup_get_sprites() - needs the name of the texture group");
}
BUILTIN(F_TexturegroupGetFonts) {
  (void)self;
  GroupMembers<FONTS>(result, argc, args, "texturegroup_get_fonts() - needs the name of the texture group");
}
BUILTIN(F_TexturegroupGetTilesets) {
  (void)self;
  GroupMembers<TILESETS>(result, argc, args, "texturegroup_get_tilesets() - needs the name of the texture group");
}

BUILTIN(F_TexturegroupLoad) {
  UNUSED;
  RValue_SetReal(&result, -1);
  if (argc < 1 || !IsName(&args[0])) return;
  int index = -1;
  if (!TextureGroup_FindByName(Name(args), &index)) {
    Log("texturegroup_load(): Texture group %s not found\n", Name(args));
    return;
  }
  const bool prefetch = argc < 2 || QXGetArgBool(args, 1);
  if (g_pTextureLoadManager &&
      g_pTextureLoadManager->LoadGroup(index, prefetch, g_pTextureLoadManager->queueByDefault)) {
    RValue_SetReal(&result, 0);
  }
}

BUILTIN(F_TexturegroupUnload) {
  UNUSED;
  RValue_SetReal(&result, -1);
  if (!IsName(&args[0])) return;
  int index = -1;
  if (!TextureGroup_FindByName(Name(args), &index)) {
    Log("texturegroup_unload(): Texture group %s not found\n", Name(args));
    return;
  }
  if (g_pTextureLoadManager && g_pTextureLoadManager->UnloadGroup(index)) RValue_SetReal(&result, 0);
}

BUILTIN(F_TexturegroupGetStatus) {
  UNUSED;
  RValue_SetReal(&result, -1);
  if (!IsName(&args[0])) return;
  int index = -1;
  if (!TextureGroup_FindByName(Name(args), &index)) {
    Log("texturegroup_get_status(): Texture group %s not found\n", Name(args));
    return;
  }
  const int status = TextureGroup_GetStatus(index);
  if (status == TEXGROUP_UNKNOWN) {
    Log("texturegroup_get_status(): Cannot determine status of texture group %s\n", Name(args));
    return;
  }
  RValue_SetReal(&result, status);
}

BUILTIN(F_TexturegroupSetMode) {
  UNUSED;
  RValue_SetReal(&result, -1);
  TextureLoadManager* m = g_pTextureLoadManager;
  if (!m) return;
  if (argc >= 1) m->automaticLoading = !QXGetArgBool(args, 0);
  if (argc >= 2) {
    m->debug = QXGetArgBool(args, 1);
    // The debug overlay shows the table while its bit is set.
    if (m->debug) g_Options.debugFlags |= RUNNER_DEBUG_OVERLAY_ON | RUNNER_DEBUG_TEXTURE_GROUPS;
    else g_Options.debugFlags &= ~RUNNER_DEBUG_TEXTURE_GROUPS;
  }
  if (argc >= 3) {
    int sprite = QXGetArgInt32(args, 2);
    if (!Sprite_Exists(sprite)) {
      g_pReleaseConsole->Output("texturegroup_mode: Specified sprite %d does not exist, switching back to default\n",
                                sprite);
      sprite = -1;
    }
    m->placeholderSprite = sprite;
  }
}

struct Named {
  const char* name;
  TRoutine fn;
  int argc;
};
const Named kTextureGroup[] = {
    {"texture_is_ready", F_TextureIsReady, 1},
    {"texture_prefetch", F_TexturePrefetch, 1},
    {"texture_flush", F_TextureFlush, 1},
    {"texturegroup_get_textures", F_TexturegroupGetTextures, 1},
    {"texturegroup_get_sprites", F_TexturegroupGetSprites, 1},
    {"texturegroup_get_fonts", F_TexturegroupGetFonts, 1},
    {"texturegroup_get_tilesets", F_TexturegroupGetTilesets, 1},
    {"texturegroup_load", F_TexturegroupLoad, -1},
    {"texturegroup_unload", F_TexturegroupUnload, 1},
    {"texturegroup_get_status", F_TexturegroupGetStatus, 1},
    {"texturegroup_set_mode", F_TexturegroupSetMode, -1},
    {"texture_debug_messages", F_TextureDebugMessages, 1},
};

}  // namespace

void TextureGroup_RegisterFunctions() {
  // Only the newer runtime knows these names.
  if (!g_GameFile.modernRuntime) return;
  for (const Named& n : kTextureGroup) Function_Register(n.name, n.fn, n.argc, true);
}
