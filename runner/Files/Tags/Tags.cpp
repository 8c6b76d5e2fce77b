// The tag store, its chunk reader and the tag built-ins.
#include "Files/Tags/Tags.h"

#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"

TagState g_Tags;

void Tags_ResetState() { g_Tags = TagState{}; }

namespace {

TagAssetList* FindList(int32_t key) {
  for (TagAssetList& l : g_Tags.assets) {
    if (l.key == key) return &l;
  }
  return nullptr;
}

}  // namespace

std::vector<const std::string*> TagManager_InternTags(const char* const* tags, int n, bool create) {
  std::vector<const std::string*> out;
  for (int i = 0; i < n; ++i) {
    if (!tags[i]) continue;
    auto it = g_Tags.names.find(tags[i]);
    if (it != g_Tags.names.end()) {
      out.push_back(&*it);
    } else if (create && tags[i][0]) {
      out.push_back(&*g_Tags.names.insert(tags[i]).first);
    }
  }
  return out;
}

bool TagAssetList_Has(const TagAssetList& l, const std::string* tag) {
  for (const std::string* t : l.tags) {
    if (t == tag) return true;
  }
  return false;
}

namespace {
std::vector<const std::string*> Intern(const char* const* tags, int n, bool create) {
  return TagManager_InternTags(tags, n, create);
}
bool Contains(const TagAssetList& l, const std::string* tag) { return TagAssetList_Has(l, tag); }
}  // namespace

bool TAGS_Load(const GameFileChunk& chunk) {
  g_Tags = TagState{};
  GameFileCursor c = chunk.Cursor();
  const uint32_t version = c.U32();
  if (!c.Ok()) return GameFile_Damaged("the tag chunk is too short");
  if (version != 1) {
    g_pReleaseConsole->Output("unknown TAGS_VERSION:%d expected:%d\n", int(version), 1);
    return true;
  }
  const GameFileReader& file = *chunk.file;
  const uint32_t tagCount = c.Count(4);
  for (uint32_t i = 0; i < tagCount && c.Ok(); ++i) {
    const char* name = nullptr;
    if (!file.Text(c.U32(), &name)) return GameFile_Damaged("tag name %u lies outside the file", i);
    if (name) g_Tags.names.insert(name);
  }
  const uint32_t assetCount = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the tag lists do not fit their chunk");
  for (uint32_t i = 0; i < assetCount; ++i) {
    const uint32_t at = c.U32();
    // Each entry's count is checked against what is left of the file.
    GameFileCursor e(file, at, file.Size());
    const int32_t key = e.S32();
    const uint32_t k = e.Count(4);
    if (!e.Ok() || !c.Ok()) return GameFile_Damaged("tag entry %u does not fit the file", i);
    TagAssetList list;
    list.key = key;
    for (uint32_t t = 0; t < k; ++t) {
      const char* name = nullptr;
      if (!file.Text(e.U32(), &name) || !e.Ok()) return GameFile_Damaged("a tag of entry %u lies outside the file", i);
      if (name) list.tags.push_back(&*g_Tags.names.insert(name).first);
    }
    if (TagAssetList* old = FindList(key)) *old = std::move(list);
    else g_Tags.assets.push_back(std::move(list));
  }
  return true;
}

void Tags_RegisterChunkReader() { Chunk_RegisterReader("TAGS", TAGS_Load); }

bool TagManager_AddTags(int index, int type, const char* const* tags, int n) {
  if (index < 0) return false;
  const int32_t key = Tag_AssetKey(type, index);
  TagAssetList* l = FindList(key);
  if (!l) {
    g_Tags.assets.push_back(TagAssetList{key, {}});
    l = &g_Tags.assets.back();
  }
  const size_t before = l->tags.size();
  for (const std::string* t : Intern(tags, n, true)) {
    if (!Contains(*l, t)) l->tags.push_back(t);
  }
  return l->tags.size() > before;
}

bool TagManager_RemoveTags(int index, int type, const char* const* tags, int n) {
  if (index < 0) return false;
  TagAssetList* l = FindList(Tag_AssetKey(type, index));
  if (!l) return false;
  bool removed = false;
  for (const std::string* t : Intern(tags, n, false)) {
    for (size_t i = 0; i < l->tags.size(); ++i) {
      if (l->tags[i] != t) continue;
      // The last tag takes the removed one's place.
      l->tags[i] = l->tags.back();
      l->tags.pop_back();
      removed = true;
      break;
    }
  }
  return removed;
}

bool TagManager_ClearTags(int index, int type) {
  if (index < 0) return false;
  TagAssetList* l = FindList(Tag_AssetKey(type, index));
  if (!l) return false;
  l->tags.clear();
  return true;
}

bool TagManager_HasTags(int index, int type, const char* const* tags, int n, bool all) {
  TagAssetList* l = FindList(Tag_AssetKey(type, index));
  if (!l) return false;
  if (all) {
    for (int i = 0; i < n; ++i) {
      if (tags[i] && !g_Tags.names.count(tags[i])) return false;
    }
  }
  const std::vector<const std::string*> interned = Intern(tags, n, false);
  if (interned.empty()) return all;
  for (const std::string* t : interned) {
    const bool has = Contains(*l, t);
    if (all && !has) return false;
    if (!all && has) return true;
  }
  return all;
}

const TagAssetList* TagManager_GetTags(int index, int type) { return FindList(Tag_AssetKey(type, index)); }

