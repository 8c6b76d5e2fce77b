// The game's data file from the manifest and the link dump.
#include "tools/gamedata/GameBuild.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "game/kts/UnitNames.h"
#include "tools/gamedata/TextTokens.h"

namespace gamedata {
namespace {

namespace un = kts::unitnames;

std::string At(const LinkDumpName& n) { return "link dump line " + std::to_string(n.line) + ": "; }

template <class T>
const T* Find(const std::vector<T>& list, const std::string& name) {
  for (const T& a : list) {
    if (a.name == name) return &a;
  }
  return nullptr;
}
template <class T>
int IndexOf(const std::vector<T>& list, const std::string& name) {
  const T* a = name.empty() ? nullptr : Find(list, name);
  return a ? a->index : -1;
}
template <class T>
int Slots(const std::vector<T>& list) {
  int n = 0;
  for (const T& a : list) n = std::max(n, a.index + 1);
  return n;
}

// What the unit names say, by kind: each unit with its code index.
struct Units {
  struct Event {
    const LinkDumpName* unit;
    int code;
    std::string object;
    int type;
    std::string subtype;
  };
  struct RoomCode {
    const LinkDumpName* unit;
    int code;
    std::string room;
    int number;  // -1: the room's own creation code
  };
  std::vector<Script> scripts;
  std::vector<int32_t> globals;
  std::vector<Event> events;
  std::vector<RoomCode> roomCodes;
};

Units Sort(const LinkDump& dump) {
  Units u;
  for (size_t code = 0; code < dump.units.size(); ++code) {
    const LinkDumpName& unit = dump.units[code];
    const std::string& n = unit.name;
    std::string object, subtype, room;
    int type = -1, number = -1;
    if (un::StartsWith(n, un::kScriptPrefix)) {
      // The script table carries the full unit names: the runner binds them by name.
      u.scripts.push_back(Script{n, (uint32_t)code, true});
    } else if (un::StartsWith(n, un::kGlobalScriptPrefix)) {
      u.globals.push_back((int32_t)code);
    } else if (un::ParseEventUnit(n, &object, &type, &subtype)) {
      u.events.push_back(Units::Event{&unit, (int)code, object, type, subtype});
    } else if (un::ParseRoomCodeUnit(n, &room, &number)) {
      u.roomCodes.push_back(Units::RoomCode{&unit, (int)code, room, number});
    } else if (un::ParseRoomUnit(n, &room)) {
      u.roomCodes.push_back(Units::RoomCode{&unit, (int)code, room, -1});
    } else {
      throw std::runtime_error(At(unit) + "the unit " + n +
                               " is no script, global script, object event or room creation code");
    }
  }
  return u;
}

void Objects(const Manifest& m, const Units& u, GameData* g) {
  g->objects.assign((size_t)Slots(m.objects), Object{});
  for (Object& o : g->objects) o.present = false;
  for (const ManifestObject& a : m.objects) {
    Object& o = g->objects[(size_t)a.index];
    o.present = true;
    o.name = a.name;
    o.parent = IndexOf(m.objects, a.parent);
    o.sprite = IndexOf(m.sprites, a.sprite);
    o.mask = IndexOf(m.sprites, a.mask);
    o.depth = a.depth;
    o.persistent = a.persistent;
    o.solid = a.solid;
    o.visible = a.visible;
  }
  for (const Units::Event& e : u.events) {
    const ManifestObject* o = Find(m.objects, e.object);
    if (!o) throw std::runtime_error(At(*e.unit) + "the unit " + e.unit->name + " names " + e.object + ", which is not an object");
    uint32_t subtype = 0;
    if (un::AllDigits(e.subtype) && e.subtype.size() > 9) {
      throw std::runtime_error(At(*e.unit) + "the unit " + e.unit->name + " names the subtype " + e.subtype +
                               ", which is too large");
    }
    if (un::AllDigits(e.subtype)) {
      subtype = (uint32_t)std::stoul(e.subtype);
    } else {
      const ManifestObject* with = Find(m.objects, e.subtype);
      if (!with) {
        throw std::runtime_error(At(*e.unit) + "the collision unit " + e.unit->name + " names " + e.subtype +
                                 ", which is not an object");
      }
      subtype = (uint32_t)with->index;
    }
    if (e.type == 2 && subtype > 11) {
      throw std::runtime_error(At(*e.unit) + "the unit " + e.unit->name + " names alarm " + e.subtype + " (0 to 11)");
    }
    g->objects[(size_t)o->index].events.push_back(ObjectEvent{e.type, subtype, e.code, 1});
  }
}

void Rooms(const Manifest& m, const Units& u, GameData* g) {
  // Which unit each placed creation code is, by room and number.
  std::map<std::pair<std::string, int>, const Units::RoomCode*> codes;
  for (const Units::RoomCode& c : u.roomCodes) {
    const ManifestRoom* r = Find(m.rooms, c.room);
    if (!r) throw std::runtime_error(At(*c.unit) + "the unit " + c.unit->name + " names " + c.room + ", which is not a room");
    if (c.number >= 0) {
      const bool placed = std::any_of(r->instances.begin(), r->instances.end(),
                                      [&](const ManifestInstance& i) { return i.code == c.number; });
      if (!placed) {
        throw std::runtime_error(At(*c.unit) + "the creation code " + c.unit->name + " is never placed: no instance of " +
                                 c.room + " (" + r->at.Where() + ") has code=" + std::to_string(c.number));
      }
    }
    codes[{c.room, c.number}] = &c;
  }

  g->rooms.assign((size_t)Slots(m.rooms), Room{});
  for (Room& r : g->rooms) r.present = false;
  int32_t nextInstance = 100001;
  int32_t nextLayer = 1;
  std::vector<const ManifestRoom*> order;
  for (const ManifestRoom& a : m.rooms) order.push_back(&a);
  std::sort(order.begin(), order.end(), [](const ManifestRoom* x, const ManifestRoom* y) { return x->index < y->index; });
  for (const ManifestRoom* a : order) {
    Room& r = g->rooms[(size_t)a->index];
    r.present = true;
    r.name = a->name;
    r.width = a->width;
    r.height = a->height;
    r.speed = a->speed;
    r.colour = a->colour;
    r.persistent = a->persistent;
    auto own = codes.find({a->name, -1});
    r.creationCode = own != codes.end() ? own->second->code : -1;
    for (const ManifestLayer& l : a->layers) {
      RoomLayer layer;
      layer.name = l.name;
      layer.id = nextLayer++;
      layer.type = 2;
      layer.depth = l.depth;
      r.layers.push_back(layer);
    }
    for (const ManifestInstance& i : a->instances) {
      RoomInstance inst;
      inst.x = i.x;
      inst.y = i.y;
      inst.object = IndexOf(m.objects, i.object);
      inst.id = nextInstance++;
      if (i.code >= 0) {
        auto c = codes.find({a->name, i.code});
        if (c == codes.end()) {
          throw std::runtime_error(i.at.Where() + ": the instance of " + i.object + " is placed with code=" +
                                   std::to_string(i.code) + ", but no unit " + un::kRoomCodePrefix + a->name + "_" +
                                   std::to_string(i.code) + un::kCreateSuffix + " exists");
        }
        inst.creationCode = c->second->code;
      }
      r.instances.push_back(inst);
      size_t layer = 0;
      if (!i.layer.empty()) {
        while (layer < a->layers.size() && a->layers[layer].name != i.layer) ++layer;
      }
      r.layers[layer].instances.push_back(inst.id);
    }
  }
  g->header.lastInstanceId = (uint32_t)(nextInstance - 1);
  for (const ManifestRoom* a : order) g->header.roomOrder.push_back(a->index);
}

void Sounds(const Manifest& m, GameData* g) {
  // Group 0 is the data file's own; the manifest may name it.
  const int groups = std::max(1, Slots(m.audioGroups));
  g->audioGroups.assign((size_t)groups, std::string());
  g->audioGroups[0] = "audiogroup_default";
  for (const ManifestAsset& a : m.audioGroups) g->audioGroups[(size_t)a.index] = a.name;
  for (size_t i = 0; i < g->audioGroups.size(); ++i) {
    if (g->audioGroups[i].empty()) g->audioGroups[i] = "audiogroup_" + std::to_string(i);
  }
  if (m.sounds.empty()) {
    g->audioGroups.clear();
    return;
  }
  g->sounds.assign((size_t)Slots(m.sounds), Sound{});
  for (Sound& s : g->sounds) s.present = false;
  for (const ManifestSound& a : m.sounds) {
    Sound& s = g->sounds[(size_t)a.index];
    s.present = true;
    s.name = a.name;
    s.kind = a.kind;
    s.fileName = a.file;
    s.volume = a.volume;
    s.group = std::max(0, IndexOf(m.audioGroups, a.group));
    s.audioData = -1;  // Game_AddAudio gives it its entry
  }
}

// The runner's start values of every setting, with audio on (without the chunk the
// runner keeps audio off).
Options GameOptions() {
  Options o;
  for (int bit : {2, 4, 9, 10, 11, 12, 13, 14, 16, 18, 29}) o.flags |= uint64_t(1) << bit;
  return o;
}

// The whole file; false when it cannot be read.
bool ReadBytes(const std::string& path, std::vector<uint8_t>* bytes) {
  if (!std::filesystem::is_regular_file(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool StartsWith(const std::vector<uint8_t>& bytes, size_t at, const char* text) {
  const size_t n = std::char_traits<char>::length(text);
  return bytes.size() >= at + n && std::equal(text, text + n, bytes.begin() + (ptrdiff_t)at);
}

void Extensions(const Manifest& m, GameData* g) {
  int32_t id = 0;
  for (const ManifestExtension& a : m.extensions) {
    Extension e;
    e.name = a.name;
    e.version = a.version;
    ExtensionFile file;
    file.fileName = a.name;
    for (const ManifestExtensionFunction& f : a.functions) {
      ExtensionFunction fn;
      fn.name = f.name;
      fn.id = id++;
      fn.resultType = f.resultType;
      fn.externalName = f.name;
      fn.argTypes.assign(f.argTypes.begin(), f.argTypes.end());
      file.functions.push_back(fn);
    }
    e.files.push_back(file);
    g->extensions.push_back(e);
  }
}

}  // namespace

bool LinkDump_Parse(const std::string& text, LinkDump* dump, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  try {
    while (std::getline(in, line)) {
      ++number;
      const std::vector<Token> t = Tokenize(line);
      if (t.empty()) continue;
      const std::string where = "link dump line " + std::to_string(number) + ": ";
      if (t.size() != 2) throw std::runtime_error(where + "'" + line + "' is not a kind and a name");
      const LinkDumpName n{t[1].text, number};
      const std::string& kind = t[0].text;
      if (kind == "unit") {
        if (!dump->units.empty() && !(dump->units.back().name < n.name)) {
          throw std::runtime_error(where + "the unit " + n.name + " is not after " + dump->units.back().name +
                                   ": the units come once each, in name order");
        }
        dump->units.push_back(n);
      } else if (kind == "global") {
        dump->globals.push_back(n);
      } else if (kind == "variable") {
        dump->variables.push_back(n);
      } else if (kind == "builtinvar") {
        dump->builtinVariables.push_back(n);
      } else if (kind == "builtin") {
        dump->builtins.push_back(n);
      } else {
        throw std::runtime_error(where + "unknown kind '" + kind + "'");
      }
    }
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

bool Game_Build(const Manifest& m, const LinkDump& dump, GameData* out, std::string* error) {
  try {
    const Units units = Sort(dump);
    GameData g;
    g.header.version = 17;
    g.header.gameName = m.game.name;
    g.header.displayName = m.game.display;
    g.header.windowWidth = (uint32_t)m.game.windowWidth;
    g.header.windowHeight = (uint32_t)m.game.windowHeight;
    g.header.gameSpeed = m.game.speed;
    g.scripts = units.scripts;
    g.globals = units.globals;
    Objects(m, units, &g);
    Rooms(m, units, &g);
    Sounds(m, &g);
    g.options = GameOptions();
    Extensions(m, &g);
    *out = std::move(g);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

bool Game_AddAudio(const Manifest& m, const std::string& folder, GameData* g, GameAudio* out, std::string* error) {
  namespace fs = std::filesystem;
  GameAudio audio;
  audio.groupFiles.resize(g->audioGroups.empty() ? 1 : g->audioGroups.size());
  std::vector<const ManifestSound*> order;
  for (const ManifestSound& a : m.sounds) order.push_back(&a);
  std::sort(order.begin(), order.end(), [](const ManifestSound* x, const ManifestSound* y) { return x->index < y->index; });
  for (const ManifestSound* a : order) {
    const std::string path = (fs::path(folder) / Manifest_SoundFile(*a)).string();
    if ((size_t)a->index >= g->sounds.size()) {
      if (error) *error = a->at.Where() + ": " + a->name + " is not a sound of the data file";
      return false;
    }
    Sound& s = g->sounds[(size_t)a->index];
    if (a->kind == 100) {
      if (!fs::is_regular_file(path)) {
        if (error) *error = a->at.Where() + ": " + a->name + " has no generated audio (" + path + ")";
        return false;
      }
      audio.streamed.push_back(GameAudio::Copy{path, a->file});
      continue;
    }
    std::vector<uint8_t> bytes;
    if (!ReadBytes(path, &bytes)) {
      if (error) *error = a->at.Where() + ": " + a->name + " has no generated audio (" + path + ")";
      return false;
    }
    const bool wav = a->kind == 101;
    if (wav ? !(StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE")) : !StartsWith(bytes, 0, "OggS")) {
      if (error) *error = a->at.Where() + ": " + path + " is not " + (wav ? "a WAV" : "an Ogg") + " file";
      return false;
    }
    std::vector<AudioEntry>& entries = s.group == 0 ? g->audio : audio.groupFiles[(size_t)s.group];
    s.audioData = (int32_t)entries.size();
    AudioEntry e;
    e.bytes = std::move(bytes);
    entries.push_back(std::move(e));
  }
  *out = std::move(audio);
  return true;
}

}  // namespace gamedata
