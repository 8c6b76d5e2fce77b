#pragma once
// Asset tags: text tags per asset, from the game data file's TAGS chunk and changed by
// scripts at run time. An asset is keyed by (type code << 24) | (index & 0xFFFFFF).
// Game thread only.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct GameFileChunk;

struct TagAssetList {
  int32_t key = 0;
  std::vector<const std::string*> tags;  // interned names
  bool operator==(const TagAssetList&) const = default;
};

struct TagState {
  std::set<std::string> names;      // the interned tag names; none is ever removed
  std::vector<TagAssetList> assets;  // in the order the assets got their lists
  bool operator==(const TagState&) const = default;
};
extern TagState g_Tags;

constexpr int32_t Tag_AssetKey(int type, int index) {
  return int32_t((uint32_t(type & 0xFF) << 24) | (uint32_t(index) & 0xFFFFFFu));
}

// The TAGS reader. A chunk of another version is logged and left unread; counts and
// offsets that do not fit the file fail the load.
bool TAGS_Load(const GameFileChunk& chunk);
void Tags_RegisterChunkReader();

bool TagManager_AddTags(int index, int type, const char* const* tags, int n);
bool TagManager_RemoveTags(int index, int type, const char* const* tags, int n);
bool TagManager_ClearTags(int index, int type);
bool TagManager_HasTags(int index, int type, const char* const* tags, int n, bool all);
const TagAssetList* TagManager_GetTags(int index, int type);
// The interned names of the texts, in order; unknown texts are added with create
// (empty ones never), else dropped.
std::vector<const std::string*> TagManager_InternTags(const char* const* tags, int n, bool create);
bool TagAssetList_Has(const TagAssetList& list, const std::string* tag);

void Tags_ResetState();
