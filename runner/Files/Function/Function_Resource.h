#pragma once
// The resource group: the built-ins through which scripts query and manage assets of
// every kind, the lookup of an asset by name across every asset table, and the small
// argument helpers the asset built-ins share. Game thread only.
#include <cstdint>

#include "Files/Code/CallFrame.h"

// Asset type codes (asset_get_type, the tag built-ins).
constexpr int ASSET_NONE = -1;
constexpr int ASSET_OBJECT = 0;
constexpr int ASSET_SPRITE = 1;
constexpr int ASSET_SOUND = 2;
constexpr int ASSET_ROOM = 3;
constexpr int ASSET_BACKGROUND = 4;
constexpr int ASSET_PATH = 5;
constexpr int ASSET_SCRIPT = 6;
constexpr int ASSET_FONT = 7;
constexpr int ASSET_TIMELINE = 8;
constexpr int ASSET_TILESET = 9;
constexpr int ASSET_SHADER = 10;
constexpr int ASSET_SEQUENCE = 11;
constexpr int ASSET_ANIMCURVE = 12;
constexpr int ASSET_PARTICLESYSTEM = 13;

// Registers the group in its fixed order (the five newer-runtime blocks only with the
// newer-runtime flag). Names whose implementation has not landed are left out.
void Resource_RegisterFunctions();
// The number of names the group's order lists (with and without the newer runtime).
int Resource_ListedCount(bool modern);
// The name at a position of the group's order, or none past its end.
const char* Resource_ListedName(int position, bool modern);

// The index of the first asset with exactly that name and its type code; -1 (type
// untouched) when no table holds it. A script answers its id (index + 100000).
int Asset_FindByName(const char* name, int* type);
// The name of an asset, or none for an unknown type or an asset that does not exist.
const char* Asset_GetName(int index, int type);

// Reads a string or an array of strings: a new list (MemFree it, not the texts) and its
// count; none after a log line naming the built-in and the 1-based position.
const char** Resource_GetStringListArg(RValue* args, int position, const char* builtin, int* count);

// The implementations each module of the group offers by name (none for other names).
TRoutine ResourceScript_FindBuiltin(const char* name);
TRoutine ResourcePathRoom_FindBuiltin(const char* name);
TRoutine ResourceSprite_FindBuiltin(const char* name);
TRoutine Tags_FindBuiltin(const char* name);
TRoutine AnimCurve_FindBuiltin(const char* name);
// The sequence and effect built-ins.
TRoutine Sequence_FindBuiltin(const char* name);
TRoutine Effect_FindBuiltin(const char* name);
// Blocks registered by their owners at their places in the group.
void SpriteQuery_RegisterFunctions();
void TextureGroup_RegisterFunctions();
void Font_RegisterFunctions();
