#pragma once
// Image files and run-time sprites for the game's tests, in place of the engine's: the
// sprite built-ins the image registry calls replaced by fakes over a table of files
// (path -> image size). An immediate add of a known file makes a live sprite at once;
// a background add reserves a live sprite and waits until the test delivers its
// image-loaded event, as the engine's loader would, through the asynchronous stage.
// Sprite indices are handed out from 300 up and never again.
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Run/Async.h"
#include "game/core/TablesWorld.h"

namespace kwtest {

struct FakeImages {
  // The files that exist, by path: width and height of the whole strip.
  std::map<std::string, std::pair<int, int>> files;
  // Every call, as "name arg arg ..." (numbers as %.10g).
  std::vector<std::string> calls;
  std::set<int> alive;
  // Per live sprite: frame width and height, origin.
  std::map<int, std::pair<int, int>> size;
  std::map<int, std::pair<int, int>> origin;
  // Background requests not yet delivered: index -> path.
  std::map<int, std::string> pending;
  int next = 300;

  static FakeImages& Get() {
    static FakeImages images;
    return images;
  }
  std::string Origin(int index) const {
    auto o = origin.find(index);
    return o == origin.end() ? "none" : std::to_string(o->second.first) + "," + std::to_string(o->second.second);
  }
};

namespace fakeimages {
inline std::string Text(const RValue* v) {
  const uint32_t kind = RValue_Kind(*v);
  if (kind == VALUE_STRING) return RefString_Text(v->pRefString);
  if (kind == VALUE_UNDEFINED) return "undefined";
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", RValue_ToReal(v));
  return text;
}
inline void Record(const char* name, int argc, RValue* args) {
  std::string line = name;
  for (int i = 0; i < argc; ++i) line += " " + Text(&args[i]);
  FakeImages::Get().calls.push_back(line);
}
inline int Make(const std::string& path, int frames) {
  FakeImages& f = FakeImages::Get();
  auto file = f.files.find(path);
  if (file == f.files.end()) return -1;
  const int index = f.next++;
  f.alive.insert(index);
  f.size[index] = {file->second.first / (frames > 0 ? frames : 1), file->second.second};
  f.origin[index] = {0, 0};
  return index;
}
inline void Add(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("sprite_add", argc, args);
  RValue_SetReal(&result, Make(Text(&args[0]), RValue_ToInt32(&args[1])));
}
inline void AddExt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("sprite_add_ext", argc, args);
  FakeImages& f = FakeImages::Get();
  const std::string path = Text(&args[0]);
  if (!f.files.count(path)) {
    RValue_SetReal(&result, -1);
    return;
  }
  const int index = Make(path, RValue_ToInt32(&args[1]));
  f.origin[index] = {RValue_ToInt32(&args[2]), RValue_ToInt32(&args[3])};
  f.pending[index] = path;
  RValue_SetReal(&result, index);
}
inline void Delete(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("sprite_delete", argc, args);
  const int index = RValue_ToInt32(&args[0]);
  RValue_SetReal(&result, FakeImages::Get().alive.erase(index) ? 1 : -1);
}
inline void Exists(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, FakeImages::Get().alive.count(RValue_ToInt32(&args[0])) > 0);
}
inline void SetOffset(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  FakeImages& f = FakeImages::Get();
  const int index = RValue_ToInt32(&args[0]);
  if (f.alive.count(index)) f.origin[index] = {RValue_ToInt32(&args[1]), RValue_ToInt32(&args[2])};
}
inline void Width(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  FakeImages& f = FakeImages::Get();
  const int index = RValue_ToInt32(&args[0]);
  RValue_SetReal(&result, f.alive.count(index) ? f.size[index].first : -1);
}
inline void Height(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  FakeImages& f = FakeImages::Get();
  const int index = RValue_ToInt32(&args[0]);
  RValue_SetReal(&result, f.alive.count(index) ? f.size[index].second : -1);
}
}  // namespace fakeimages

// Replaces the sprite built-ins for this test (call after the world's Load) and makes
// the registry's maps.
inline void FakeImages_Install() {
  FakeImages::Get() = FakeImages{};
  Function_Replace("sprite_add", fakeimages::Add);
  Function_Replace("sprite_add_ext", fakeimages::AddExt);
  Function_Replace("sprite_delete", fakeimages::Delete);
  Function_Replace("sprite_exists", fakeimages::Exists);
  Function_Replace("sprite_set_offset", fakeimages::SetOffset);
  Function_Replace("sprite_get_width", fakeimages::Width);
  Function_Replace("sprite_get_height", fakeimages::Height);
  kts::scr_loadsprite_init();
}

// Registers a key as loaded under a live sprite of that index, as a finished load leaves
// it.
inline void FakeImages_Register(const char* key, int index) {
  FakeImages::Get().alive.insert(index);
  Builtin("ds_map_replace", {kts::global::loadedSpriteMap, key, index});
}

// Delivers the image-loaded event of a background request through the runner's
// asynchronous stage: status 0 for the request's image, or a failure code.
inline void FakeImages_Deliver(int index, int status, const std::string& filename) {
  if (status < 0) FakeImages::Get().alive.erase(index);
  FakeImages::Get().pending.erase(index);
  kts::Value map = Builtin("ds_map_create");
  Builtin("ds_map_add", {map, "id", index});
  Builtin("ds_map_add", {map, "status", status});
  Builtin("ds_map_add", {map, "filename", filename.c_str()});
  Async_PostMapEvent(map.AsInt(), 60);
  Http_ProcessRequests();
}

// Delivers every request still waiting, oldest first, with its image.
inline void FakeImages_DeliverAll() {
  while (!FakeImages::Get().pending.empty()) {
    const auto first = *FakeImages::Get().pending.begin();
    FakeImages_Deliver(first.first, 0, first.second);
  }
}

}  // namespace kwtest
