// The tag built-ins of the resource group.
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/RValue.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Tags/Tags.h"
#include "Platform/MemoryManager.h"

namespace {

std::vector<const std::string*> Intern(const char* const* tags, int n, bool create) {
  return TagManager_InternTags(tags, n, create);
}
bool Contains(const TagAssetList& l, const std::string* tag) { return TagAssetList_Has(l, tag); }

#define KW_ARGS RValue &result, QXObjectBase *, QXObjectBase *, int argc, RValue *args

// The asset an argument names: by name (its type found with it), else an index whose
// type the last argument gives. False after the error of a missing type.
bool AssetArg(RValue* args, int argc, int typePosition, const char* builtin, int* index, int* type) {
  if (RValue_Kind(args[0]) == VALUE_STRING) {
    *type = ASSET_NONE;
    *index = Asset_FindByName(QXGetArgString(args, 0), type);
    return true;
  }
  if (argc <= typePosition) {
    ReportRuntimeError("%s() - asset type argument is required", builtin);
    return false;
  }
  *index = QXGetArgInt32(args, 0);
  *type = QXGetArgInt32(args, typePosition);
  return true;
}

bool CountIn(int argc, int low, int high, const char* builtin) {
  if (argc >= low && argc <= high) return true;
  ReportRuntimeError("%s() - wrong number of arguments", builtin);
  return false;
}

struct TagList {
  const char** items = nullptr;
  int count = 0;
  ~TagList() { MemFree(items); }
};

// The tag-changing and testing built-ins: asset, tags, [type].
enum class TagOp { Add, Remove, Has, HasAny };
void TagBuiltin(RValue& result, int argc, RValue* args, TagOp op, const char* builtin) {
  RValue_SetReal(&result, 0);
  if (!CountIn(argc, 2, 3, builtin)) return;
  int index = -1, type = ASSET_NONE;
  if (!AssetArg(args, argc, 2, builtin, &index, &type)) return;
  TagList tags;
  tags.items = Resource_GetStringListArg(args, 1, builtin, &tags.count);
  if (!tags.items) return;
  bool r = false;
  switch (op) {
    case TagOp::Add: r = TagManager_AddTags(index, type, tags.items, tags.count); break;
    case TagOp::Remove: r = TagManager_RemoveTags(index, type, tags.items, tags.count); break;
    case TagOp::Has: r = TagManager_HasTags(index, type, tags.items, tags.count, true); break;
    case TagOp::HasAny: r = TagManager_HasTags(index, type, tags.items, tags.count, false); break;
  }
  RValue_SetReal(&result, r ? 1 : 0);
}

void F_AssetAddTags(KW_ARGS) { TagBuiltin(result, argc, args, TagOp::Add, "asset_add_tags"); }
void F_AssetRemoveTags(KW_ARGS) { TagBuiltin(result, argc, args, TagOp::Remove, "asset_remove_tags"); }
void F_AssetHasTags(KW_ARGS) { TagBuiltin(result, argc, args, TagOp::Has, "asset_has_tag"); }
void F_AssetHasAnyTag(KW_ARGS) { TagBuiltin(result, argc, args, TagOp::HasAny, "asset_has_any_tag"); }

void F_AssetClearTags(KW_ARGS) {
  RValue_SetReal(&result, 0);
  if (!CountIn(argc, 1, 2, "asset_clear_tags")) return;
  int index = -1, type = ASSET_NONE;
  if (!AssetArg(args, argc, 1, "asset_clear_tags", &index, &type)) return;
  RValue_SetReal(&result, TagManager_ClearTags(index, type) ? 1 : 0);
}

// A new array value holding the texts or reals pushed.
struct ArrayOut {
  RefDynamicArrayOfRValue* a = RefArray_New();
  int n = 0;
  void Text(const char* t) {
    RefArray_Resize(a, n + 1);
    RValue_SetStringCopy(RefArray_Element(a, n++), t);
  }
  void Real(double v) {
    RefArray_Resize(a, n + 1);
    RValue_SetReal(RefArray_Element(a, n++), v);
  }
};

void F_AssetGetTags(KW_ARGS) {
  ArrayOut out;
  RValue_SetArray(&result, out.a);
  if (!CountIn(argc, 1, 2, "asset_get_tags")) return;
  int index = -1, type = ASSET_NONE;
  if (!AssetArg(args, argc, 1, "asset_get_tags", &index, &type)) return;
  if (const TagAssetList* l = TagManager_GetTags(index, type)) {
    for (const std::string* t : l->tags) out.Text(t->c_str());
  }
}

// The assets having any of the tags: names (existing assets only) or indices.
void Assets(RValue& result, int argc, RValue* args, bool ids) {
  const char* builtin = ids ? "tag_get_asset_ids" : "tag_get_assets";
  ArrayOut out;
  RValue_SetArray(&result, out.a);
  if (argc != (ids ? 2 : 1)) {
    ReportRuntimeError("%s() - wrong number of arguments", builtin);
    return;
  }
  TagList tags;
  tags.items = Resource_GetStringListArg(args, 0, builtin, &tags.count);
  if (!tags.items) return;
  const int wanted = ids ? QXGetArgInt32(args, 1) : -1;
  const std::vector<const std::string*> interned = Intern(tags.items, tags.count, false);
  if (interned.empty()) return;
  for (const TagAssetList& l : g_Tags.assets) {
    const int type = int(uint32_t(l.key) >> 24), index = l.key & 0xFFFFFF;
    if (ids && wanted != -1 && type != wanted) continue;
    bool match = false;
    for (const std::string* t : interned) match = match || Contains(l, t);
    if (!match) continue;
    if (ids) {
      out.Real(index);
    } else if (const char* name = Asset_GetName(index, type)) {
      out.Text(name);
    }
  }
}

void F_TagGetAssets(KW_ARGS) { Assets(result, argc, args, false); }
void F_TagGetAssetIds(KW_ARGS) { Assets(result, argc, args, true); }

}  // namespace

TRoutine Tags_FindBuiltin(const char* name) {
  static const struct {
    const char* name;
    TRoutine fn;
  } kBuiltins[] = {
      {"tag_get_asset_ids", F_TagGetAssetIds}, {"tag_get_assets", F_TagGetAssets},
      {"asset_get_tags", F_AssetGetTags},      {"asset_add_tags", F_AssetAddTags},
      {"asset_remove_tags", F_AssetRemoveTags}, {"asset_has_tags", F_AssetHasTags},
      {"asset_has_any_tag", F_AssetHasAnyTag}, {"asset_clear_tags", F_AssetClearTags},
  };
  for (const auto& b : kBuiltins) {
    if (!std::strcmp(b.name, name)) return b.fn;
  }
  return nullptr;
}
