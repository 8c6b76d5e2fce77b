// The resource group's registration in its fixed order, the lookup of assets by name
// across every asset table, asset_get_index and asset_get_type, the no-op built-ins and
// the argument helpers the asset built-ins share.
#include "Files/Function/Function_Resource.h"

#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Background/Background.h"
#include "Files/Font/Font.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Path/Path.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "Files/Script/Script.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/TimeLine.h"
#include "Platform/MemoryManager.h"

// Tables whose readers have not landed: nothing is found in them yet.
int ShaderAsset_FindByName(const char* name);
const char* ShaderAsset_GetName(int index);
int ParticleSystemAsset_FindByName(const char* name);
const char* ParticleSystemAsset_GetName(int index);

namespace {

// The group in registration order: name, argument count (-1 any) and whether only the
// newer runtime has it.
struct Listed {
  const char* name;
  int argc;
  bool modern;
};

// Positions where a block registered by its owner goes (in the order below).
constexpr const char* kSpriteQueries = "(sprite queries)";
constexpr const char* kTextures = "(textures)";
constexpr const char* kFonts = "(fonts)";

const Listed kOrder[] = {
    {kSpriteQueries, 12, false},
    {"sprite_collision_mask", 9, false},
    {"sprite_set_cache_size", 2, false},
    {"sprite_set_cache_size_ext", 3, false},
    {"font_set_cache_size", 2, false},
    {"sprite_get_tpe", 2, false},
    {"sprite_set_offset", 3, false},
    {"sprite_set_bbox_mode", 2, false},
    {"sprite_set_bbox", 5, false},
    {"sprite_set_alpha_from_sprite", 2, false},
    {"sprite_add", 6, false},
    {"sprite_add_ext", 5, false},
    {"sprite_create_from_surface", 9, false},
    {"sprite_add_from_surface", 8, false},
    {"sprite_replace", 7, false},
    {"sprite_save_strip", 2, false},
    {"sprite_delete", 1, false},
    {"sprite_duplicate", 1, false},
    {"sprite_assign", 2, false},
    {"sprite_merge", 2, false},
    {"sprite_save", 3, false},
    {"sprite_prefetch", 1, false},
    {"sprite_prefetch_multi", 1, false},
    {"sprite_flush", 1, false},
    {"sprite_flush_multi", 1, false},
    {"sprite_set_speed", 3, true},
    {"sprite_get_speed_type", 1, true},
    {"sprite_get_speed", 1, true},
    {"sprite_get_nineslice", 1, false},
    {"sprite_set_nineslice", 2, false},
    {"sprite_nineslice_create", 0, false},
    {kTextures, 12, true},
    {kFonts, 16, false},
    {"script_exists", 1, false},
    {"script_get_name", 1, false},
    {"script_execute", -1, false},
    {"script_execute_ext", -1, false},
    {"path_exists", 1, false},
    {"path_get_name", 1, false},
    {"path_get_length", 1, false},
    {"path_get_kind", 1, false},
    {"path_get_closed", 1, false},
    {"path_get_precision", 1, false},
    {"path_get_number", 1, false},
    {"path_get_point_x", 2, false},
    {"path_get_point_y", 2, false},
    {"path_get_point_speed", 2, false},
    {"path_get_x", 2, false},
    {"path_get_y", 2, false},
    {"path_get_speed", 2, false},
    {"path_set_kind", 2, false},
    {"path_set_closed", 2, false},
    {"path_set_precision", 2, false},
    {"path_add", 0, false},
    {"path_duplicate", 1, false},
    {"path_assign", 2, false},
    {"path_append", 2, false},
    {"path_delete", 1, false},
    {"path_add_point", 4, false},
    {"path_insert_point", 5, false},
    {"path_change_point", 5, false},
    {"path_delete_point", 2, false},
    {"path_clear_points", 1, false},
    {"path_reverse", 1, false},
    {"path_mirror", 1, false},
    {"path_flip", 1, false},
    {"path_rotate", 2, false},
    {"path_rescale", 3, false},
    {"path_shift", 3, false},
    {"timeline_exists", 1, false},
    {"timeline_get_name", 1, false},
    {"timeline_add", 0, false},
    {"timeline_delete", 1, false},
    {"timeline_moment_clear", 2, false},
    {"timeline_clear", 1, false},
    {"timeline_moment_add", 3, false},
    {"timeline_moment_add_script", 3, false},
    {"timeline_size", 1, false},
    {"timeline_max_moment", 1, false},
    {"object_exists", 1, false},
    {"object_get_name", 1, false},
    {"object_get_sprite", 1, false},
    {"object_get_solid", 1, false},
    {"object_get_visible", 1, false},
    {"object_get_persistent", 1, false},
    {"object_get_mask", 1, false},
    {"object_get_parent", 1, false},
    {"object_get_physics", 1, false},
    {"object_is_ancestor", 2, false},
    {"object_set_sprite", 2, false},
    {"object_set_solid", 2, false},
    {"object_set_visible", 2, false},
    {"object_set_persistent", 2, false},
    {"object_set_mask", 2, false},
    {"object_set_parent", 2, false},
    {"object_add", 0, false},
    {"object_delete", 1, false},
    {"object_event_clear", 3, false},
    {"object_event_add", 4, false},
    {"room_exists", 1, false},
    {"room_get_name", 1, false},
    {"room_set_width", 2, false},
    {"room_set_height", 2, false},
    {"room_set_caption", 2, false},
    {"room_set_persistent", 2, false},
    {"room_set_background_color", 3, false},
    {"room_set_background_colour", 3, false},
    {"room_set_viewport", 7, true},
    {"room_get_viewport", 2, true},
    {"room_set_view_enabled", 2, false},
    {"room_add", 0, false},
    {"room_duplicate", 1, false},
    {"room_assign", 2, false},
    {"room_instance_add", 4, false},
    {"room_instance_clear", 1, false},
    {"room_get_camera", 2, true},
    {"room_set_camera", 3, true},
    {"asset_get_index", 1, false},
    {"asset_get_type", 1, false},
    {"sequence_length", 2, true},
    {"sequence_fps", 2, true},
    {"sequence_loopmode", 2, true},
    {"sequence_name", 2, true},
    {"sequence_get_length", 1, true},
    {"sequence_get_fps", 1, true},
    {"sequence_get_loopmode", 1, true},
    {"sequence_get_name", 1, true},
    {"sequence_get_tracks", 1, true},
    {"sequence_track_get_name", 1, true},
    {"sequence_track_get_type", 1, true},
    {"sequence_track_get_animcurves", 1, true},
    {"sequence_track_get_numkeyframes", 1, true},
    {"sequence_track_get_keyframe", 2, true},
    {"sequence_track_get_tracks", 1, true},
    {"animcurve_get", 1, true},
    {"animcurve_get_channel", 2, true},
    {"animcurve_get_channel_index", 2, true},
    {"animcurve_channel_evaluate", 2, true},
    {"sequence_create", 0, true},
    {"sequence_destroy", 1, true},
    {"sequence_get", 1, true},
    {"sequence_exists", 1, true},
    {"animcurve_create", 0, true},
    {"animcurve_destroy", 1, true},
    {"animcurve_exists", 1, true},
    {"animcurve_channel_new", 0, true},
    {"animcurve_point_new", 0, true},
    {"sequence_keyframe_new", 1, true},
    {"sequence_keyframedata_new", 1, true},
    {"sequence_track_new", 1, true},
    {"sequence_get_objects", 1, true},
    {"sequence_instance_override_object", 3, true},
    {"fx_create", 1, true},
    {"fx_get_name", 1, true},
    {"fx_get_parameter_names", 1, true},
    {"fx_get_parameter", 2, true},
    {"fx_get_parameters", 1, true},
    {"fx_get_single_layer", 1, true},
    {"fx_set_parameter", -1, true},
    {"fx_set_parameters", 2, true},
    {"fx_set_single_layer", 2, true},
    {"layer_set_fx", 2, true},
    {"layer_get_fx", 1, true},
    {"layer_clear_fx", 1, true},
    {"layer_enable_fx", 2, true},
    {"layer_fx_is_enabled", 1, true},
    {"tag_get_asset_ids", 2, false},
    {"tag_get_assets", 1, false},
    {"asset_get_tags", 1, false},
    {"asset_add_tags", 2, false},
    {"asset_remove_tags", 2, false},
    {"asset_has_tags", 2, false},
    {"asset_has_any_tag", 2, false},
    {"asset_clear_tags", 1, false},
};

bool IsBlock(const Listed& l) { return l.name[0] == '('; }

// --- asset_get_index, asset_get_type and the no-ops -------------------------------------------

void F_AssetGetIndex(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  int type = ASSET_NONE;
  const int index = Asset_FindByName(QXGetArgString(args, 0), &type);
  if (index >= 0) RValue_SetReal(&result, index);
}

void F_AssetGetType(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  int type = ASSET_NONE;
  if (Asset_FindByName(QXGetArgString(args, 0), &type) >= 0) RValue_SetReal(&result, type);
}

void F_ResourceNoOp(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetReal(&result, 0); }

TRoutine Lookup_FindBuiltin(const char* name) {
  if (!std::strcmp(name, "asset_get_index")) return F_AssetGetIndex;
  if (!std::strcmp(name, "asset_get_type")) return F_AssetGetType;
  if (!std::strcmp(name, "sprite_set_cache_size") || !std::strcmp(name, "sprite_set_cache_size_ext") ||
      !std::strcmp(name, "font_set_cache_size") || !std::strcmp(name, "sprite_get_tpe")) {
    return F_ResourceNoOp;
  }
  return nullptr;
}

TRoutine FindImplementation(const char* name) {
  TRoutine (*const finders[])(const char*) = {Lookup_FindBuiltin,        ResourceSprite_FindBuiltin,
                                              ResourceScript_FindBuiltin, ResourcePathRoom_FindBuiltin,
                                              Tags_FindBuiltin,           AnimCurve_FindBuiltin,
                                              Sequence_FindBuiltin,       Effect_FindBuiltin};
  for (auto find : finders) {
    if (TRoutine fn = find(name)) return fn;
  }
  return nullptr;
}

int ScriptFindByName(const char* name) {
  // From the last script down; the compiled name carries a prefix.
  static const char kPrefix[] = "kts_Script_";
  const size_t prefix = sizeof(kPrefix) - 1;
  for (int i = Script_Count() - 1; i >= 0; --i) {
    CScript* s = Script_GetByIndex(i);
    if (!s || !s->m_pName) continue;
    const char* stored = s->m_pName;
    if (!std::strcmp(stored, name)) return i;
    if (!std::strncmp(stored, kPrefix, prefix) && !std::strcmp(stored + prefix, name)) return i;
    if (!std::strncmp(name, kPrefix, prefix) && !std::strcmp(stored, name + prefix)) return i;
  }
  return -1;
}

int SoundFindByName(const char* name) {
  for (int64_t i = int64_t(g_Audio.names.length) - 1; i >= 0; --i) {
    const char* n = g_Audio.names.Get(i);
    if (n && !std::strcmp(n, name)) return int(i);
  }
  return -1;
}

}  // namespace

void Resource_RegisterFunctions() {
  const bool modern = g_GameFile.modernRuntime;
  for (const Listed& l : kOrder) {
    if (l.modern && !modern) continue;
    if (l.name == kSpriteQueries) {
      SpriteQuery_RegisterFunctions();
    } else if (l.name == kTextures) {
      TextureGroup_RegisterFunctions();
    } else if (l.name == kFonts) {
      Font_RegisterFunctions();
    } else if (TRoutine fn = FindImplementation(l.name)) {
      Function_Register(l.name, fn, l.argc, true);
    }
  }
}

int Resource_ListedCount(bool modern) {
  int n = 0;
  for (const Listed& l : kOrder) {
    if (l.modern && !modern) continue;
    n += IsBlock(l) ? l.argc : 1;
  }
  return n;
}

const char* Resource_ListedName(int position, bool modern) {
  int at = 0;
  for (const Listed& l : kOrder) {
    if (l.modern && !modern) continue;
    if (IsBlock(l)) {
      if (position < at + l.argc) return l.name;
      at += l.argc;
      continue;
    }
    if (position == at) return l.name;
    ++at;
  }
  return nullptr;
}

// --- lookup -------------------------------------------------------------------------------------

int Asset_FindByName(const char* name, int* type) {
  if (!name) return -1;
  int index;
  const auto found = [&](int kind) {
    *type = kind;
    return index;
  };
  if ((index = Object_FindByName(name)) >= 0) return found(ASSET_OBJECT);
  if ((index = Sprite_FindByName(name)) >= 0) return found(ASSET_SPRITE);
  if ((index = SoundFindByName(name)) >= 0) return found(ASSET_SOUND);
  if ((index = Background_FindByName(name)) >= 0) {
    return found(g_GameFile.modernRuntime ? ASSET_TILESET : ASSET_BACKGROUND);
  }
  if ((index = Path_FindByName(name)) >= 0) return found(ASSET_PATH);
  if ((index = Font_FindByName(name)) >= 0) return found(ASSET_FONT);
  if ((index = TimeLine_Find(name)) >= 0) return found(ASSET_TIMELINE);
  if ((index = ScriptFindByName(name)) >= 0) {
    index += SCRIPT_ID_BASE;
    return found(ASSET_SCRIPT);
  }
  if ((index = Room_Find(name)) >= 0) return found(ASSET_ROOM);
  if ((index = ShaderAsset_FindByName(name)) >= 0) return found(ASSET_SHADER);
  if ((index = Sequence_Find(name)) >= 0) return found(ASSET_SEQUENCE);
  if ((index = AnimCurve_Find(name)) >= 0) return found(ASSET_ANIMCURVE);
  if ((index = ParticleSystemAsset_FindByName(name)) >= 0) return found(ASSET_PARTICLESYSTEM);
  return -1;
}

const char* Asset_GetName(int index, int type) {
  switch (type) {
    case ASSET_OBJECT:
      return Object_Exists(index) ? Object_GetName(index) : nullptr;
    case ASSET_SPRITE:
      return Sprite_Get(index) ? Sprite_GetName(index) : nullptr;
    case ASSET_SOUND:
      return index >= 0 ? g_Audio.names.Get(index) : nullptr;
    case ASSET_ROOM:
      return Room_Exists(index) ? Room_Name(index) : nullptr;
    case ASSET_BACKGROUND:
    case ASSET_TILESET:
      return Background_Exists(index) ? Background_GetName(index) : nullptr;
    case ASSET_PATH:
      return Path_Exists(index) ? Path_GetName(index) : nullptr;
    case ASSET_SCRIPT: {
      const int id = index >= SCRIPT_ID_BASE ? index : index + SCRIPT_ID_BASE;
      return Script_GetName(id);
    }
    case ASSET_FONT:
      return Font_Exists(index) ? Font_GetName(index) : nullptr;
    case ASSET_TIMELINE:
      return TimeLine_Exists(index) ? TimeLine_Name(index) : nullptr;
    case ASSET_SHADER:
      return ShaderAsset_GetName(index);
    case ASSET_SEQUENCE:
      return Sequence_Exists(index) ? Sequence_Name(index) : nullptr;
    case ASSET_ANIMCURVE:
      return AnimCurve_Exists(index) ? AnimCurve_Name(index) : nullptr;
    case ASSET_PARTICLESYSTEM:
      return ParticleSystemAsset_GetName(index);
  }
  return nullptr;
}

int ParticleSystemAsset_FindByName(const char* name) {
  const auto& assets = g_Particles.systemAssets;
  for (size_t i = 0; i < assets.size(); ++i) {
    if (assets[i] && assets[i]->name == name) return int(i);
  }
  return -1;
}

const char* ParticleSystemAsset_GetName(int index) {
  const auto& assets = g_Particles.systemAssets;
  if (index < 0 || size_t(index) >= assets.size() || !assets[size_t(index)]) return nullptr;
  return assets[size_t(index)]->name.c_str();
}

// --- shared helpers ---------------------------------------------------------------------------

const char** Resource_GetStringListArg(RValue* args, int position, const char* builtin, int* count) {
  *count = 0;
  RValue* v = &args[position];
  if (RValue_Kind(*v) == VALUE_ARRAY) {
    RefDynamicArrayOfRValue* a = v->pArray;
    if (!a || !a->m_pElements) {
      g_pReleaseConsole->Output("%s: array parameter %d invalid\n", builtin, position + 1);
      return nullptr;
    }
    const int n = RefArray_Length(a);
    const char** list = (const char**)MemAlloc_CodeMain(sizeof(const char*) * size_t(n > 0 ? n : 1));
    for (int i = 0; i < n; ++i) {
      RValue* e = RefArray_Element(a, i);
      if (RValue_Kind(*e) == VALUE_STRING) list[(*count)++] = RefString_Text(e->pRefString);
    }
    return list;
  }
  if (RValue_Kind(*v) == VALUE_STRING) {
    const char** list = (const char**)MemAlloc_CodeMain(sizeof(const char*));
    list[0] = RefString_Text(v->pRefString);
    *count = 1;
    return list;
  }
  g_pReleaseConsole->Output("%s: parameter %d should be string or array of strings\n", builtin, position + 1);
  return nullptr;
}
