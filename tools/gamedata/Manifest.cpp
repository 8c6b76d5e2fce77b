// Reading and checking the asset manifest, and the asset header made from it.
#include "tools/gamedata/Manifest.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tools/gamedata/TextTokens.h"

namespace gamedata {
namespace {

constexpr int kMaxFrameSide = 4096;
constexpr int kMaxFrames = 256;
constexpr int kMaxStripSide = 16384;
constexpr int64_t kMaxSpritePixels = int64_t(1) << 26;

using Tokens = std::vector<Token>;

bool IsCName(const std::string& s) {
  if (s.empty() || !(std::isalpha((unsigned char)s[0]) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum((unsigned char)c) || c == '_'; });
}

// "<w>x<h>"
void Size(const std::string& s, int* w, int* h) {
  const size_t x = s.find('x');
  if (x == std::string::npos) throw std::runtime_error("'" + s + "' is not <width>x<height>");
  *w = (int)Int(s.substr(0, x));
  *h = (int)Int(s.substr(x + 1));
  if (*w <= 0 || *h <= 0) throw std::runtime_error("'" + s + "' is not a size");
}

// "<x>,<y>"
void IntPair(const std::string& s, int* x, int* y) {
  const size_t comma = s.find(',');
  if (comma == std::string::npos) throw std::runtime_error("'" + s + "' is not <x>,<y>");
  *x = (int)Int(s.substr(0, comma));
  *y = (int)Int(s.substr(comma + 1));
}

// A finite real number.
double Real(const std::string& s) {
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (s.empty() || *end || !std::isfinite(v)) throw std::runtime_error("bad number '" + s + "'");
  return v;
}

// A path relative to the program folder that stays inside it.
std::string ProgramPath(const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos || path.find('\\') != std::string::npos) {
    throw std::runtime_error("'" + path + "' is not a path inside the program folder");
  }
  return path;
}

int Type(const std::string& s) {
  if (s == "string") return 1;
  if (s == "real") return 2;
  throw std::runtime_error("'" + s + "' is not a value type (string or real)");
}

// The key=value and flag words after the fixed values of a line. Every one must be
// taken by the command, so a misspelt option is an error rather than a silent default.
class Options {
 public:
  Options(const Tokens& t, size_t from) {
    for (size_t i = from; i < t.size(); ++i) {
      const std::string& s = t[i].text;
      const size_t eq = t[i].quoted ? std::string::npos : s.find('=');
      if (eq == std::string::npos) {
        if (t[i].quoted) throw std::runtime_error("unexpected text \"" + s + "\"");
        flags_.insert(s);
      } else {
        values_[s.substr(0, eq)] = s.substr(eq + 1);
      }
    }
  }
  bool Has(const std::string& key) const { return values_.count(key) > 0; }
  std::string Text(const std::string& key, const std::string& otherwise = "") {
    auto it = values_.find(key);
    if (it == values_.end()) return otherwise;
    std::string v = it->second;
    values_.erase(it);
    return v;
  }
  std::string Required(const std::string& key) {
    if (!Has(key)) throw std::runtime_error("needs " + key + "=");
    return Text(key);
  }
  bool Flag(const std::string& name) { return flags_.erase(name) > 0; }
  void Done() const {
    if (!values_.empty()) throw std::runtime_error("unknown option '" + values_.begin()->first + "='");
    if (!flags_.empty()) throw std::runtime_error("unknown option '" + *flags_.begin() + "'");
  }

 private:
  std::map<std::string, std::string> values_;
  std::set<std::string> flags_;
};

class Reader {
 public:
  Reader(Manifest* m, const std::string& file) : m_(*m), file_(file) {}

  void Line(const Tokens& t, int line) {
    at_ = ManifestLine{file_, line};
    const std::string& cmd = t[0].text;
    if (cmd == "game") return Game(t);
    if (cmd == "object") return Object(t);
    if (cmd == "sprite") return Sprite(t);
    if (cmd == "sound") return Sound(t);
    if (cmd == "font") return Font(t);
    if (cmd == "shader") return Named(t, &m_.shaders);
    if (cmd == "texturegroup") return Named(t, &m_.textureGroups);
    if (cmd == "audiogroup") return Named(t, &m_.audioGroups);
    if (cmd == "room") return Room(t);
    if (cmd == "layer") return Layer(t);
    if (cmd == "instance") return Instance(t);
    if (cmd == "file") return File(t);
    if (cmd == "extension") return Extension(t);
    if (cmd == "extfunc") return ExtFunc(t);
    throw std::runtime_error("unknown command '" + cmd + "'");
  }

 private:
  Manifest& m_;
  std::string file_;
  ManifestLine at_;

  static const std::string& Arg(const Tokens& t, size_t i) {
    if (i >= t.size()) throw std::runtime_error("'" + t[0].text + "' needs more values");
    return t[i].text;
  }
  // "<command> <index> <name>", the start of every asset line.
  void Head(const Tokens& t, ManifestAsset* a) const {
    const int64_t index = Int(Arg(t, 1));
    if (index < 0 || index > 99999) throw std::runtime_error("index " + Arg(t, 1) + " is outside 0 to 99999");
    a->index = (int)index;
    a->name = Arg(t, 2);
    if (!IsCName(a->name)) throw std::runtime_error("'" + a->name + "' is not a name the asset header can give");
    a->at = at_;
  }

  void Game(const Tokens& t) {
    Options o(t, 1);
    m_.game.name = o.Required("name");
    m_.game.display = o.Text("display");
    if (o.Has("window")) Size(o.Text("window"), &m_.game.windowWidth, &m_.game.windowHeight);
    if (o.Has("speed")) m_.game.speed = Float(o.Text("speed"));
    o.Done();
    m_.game.at = at_;
  }

  void Object(const Tokens& t) {
    ManifestObject a;
    Head(t, &a);
    Options o(t, 3);
    a.parent = o.Text("parent");
    a.sprite = o.Text("sprite");
    a.mask = o.Text("mask");
    if (o.Has("depth")) a.depth = (int)Int(o.Text("depth"));
    a.persistent = o.Flag("persistent");
    a.solid = o.Flag("solid");
    a.visible = !o.Flag("invisible");
    o.Done();
    m_.objects.push_back(a);
  }

  void Sprite(const Tokens& t) {
    ManifestSprite a;
    Head(t, &a);
    Options o(t, 3);
    Size(o.Required("size"), &a.width, &a.height);
    a.frames = (int)Int(o.Required("frames"));
    if (a.frames < 1) throw std::runtime_error("a sprite has at least one frame");
    // Bounds of what the generator draws and a texture page holds.
    if (a.width > kMaxFrameSide || a.height > kMaxFrameSide || a.frames > kMaxFrames) {
      throw std::runtime_error("a sprite frame is at most " + std::to_string(kMaxFrameSide) + " pixels a side, and at most " +
                               std::to_string(kMaxFrames) + " frames");
    }
    if ((int64_t)a.width * a.height * a.frames > kMaxSpritePixels) {
      throw std::runtime_error("a sprite's frames hold at most " + std::to_string(kMaxSpritePixels) + " pixels together");
    }
    IntPair(o.Required("origin"), &a.originX, &a.originY);
    a.group = o.Required("group");
    o.Done();
    m_.sprites.push_back(a);
  }

  void Sound(const Tokens& t) {
    ManifestSound a;
    Head(t, &a);
    Options o(t, 3);
    if (o.Has("kind")) a.kind = (int)Int(o.Text("kind"));
    if (a.kind < 100 || a.kind > 103) throw std::runtime_error("sound kind " + std::to_string(a.kind) + " is not 100 to 103");
    a.group = o.Text("group");
    if (o.Has("volume")) a.volume = Float(o.Text("volume"));
    a.file = o.Text("file");
    if (a.kind == 100) a.file = ProgramPath(a.file.empty() ? a.name + ".ogg" : a.file);
    a.silent = o.Flag("silent");
    if (o.Has("tempo") != o.Has("loop")) throw std::runtime_error("music needs both tempo= and loop=");
    if (o.Has("tempo")) {
      a.tempo = Real(o.Text("tempo"));
      if (!(a.tempo > 0 && a.tempo <= 1000)) throw std::runtime_error("a tempo is above 0 and at most 1000 beats a minute");
      const std::string loop = o.Text("loop");
      const size_t comma = loop.find(',');
      if (comma == std::string::npos) throw std::runtime_error("'" + loop + "' is not <start>,<end>");
      a.loopStart = Real(loop.substr(0, comma));
      a.loopEnd = Real(loop.substr(comma + 1));
      // The generator holds a whole recording in memory: this bounds what a line can ask.
      if (!(a.loopStart >= 0 && a.loopStart < a.loopEnd && a.loopEnd <= 900)) {
        throw std::runtime_error("a loop runs forward within 0 to 900 seconds");
      }
    }
    o.Done();
    m_.sounds.push_back(a);
  }

  void Font(const Tokens& t) {
    ManifestFont a;
    Head(t, &a);
    Options o(t, 3);
    a.face = o.Text("face");
    if (o.Has("size")) a.size = (int)Int(o.Text("size"));
    a.bold = o.Flag("bold");
    a.italic = o.Flag("italic");
    a.group = o.Text("group");
    if (a.size < 0 || a.size > 128) throw std::runtime_error("a font size is 0 to 128 pixels");
    o.Done();
    m_.fonts.push_back(a);
  }

  void Named(const Tokens& t, std::vector<ManifestAsset>* list) {
    ManifestAsset a;
    Head(t, &a);
    Options(t, 3).Done();
    list->push_back(a);
  }

  void Room(const Tokens& t) {
    ManifestRoom a;
    Head(t, &a);
    Options o(t, 3);
    if (o.Has("size")) Size(o.Text("size"), &a.width, &a.height);
    if (o.Has("speed")) a.speed = (int)Int(o.Text("speed"));
    if (o.Has("colour")) a.colour = U32(o.Text("colour"));
    a.persistent = o.Flag("persistent");
    o.Done();
    m_.rooms.push_back(a);
  }

  ManifestRoom& LastRoom(const Tokens& t) {
    if (m_.rooms.empty() || m_.rooms.back().at.file != file_) {
      throw std::runtime_error("'" + t[0].text + "' belongs to a room: put it after its room line");
    }
    return m_.rooms.back();
  }

  void Layer(const Tokens& t) {
    ManifestRoom& r = LastRoom(t);
    ManifestLayer l;
    l.name = Arg(t, 1);
    l.depth = (int)Int(Arg(t, 2));
    Options(t, 3).Done();
    l.at = at_;
    r.layers.push_back(l);
  }

  void Instance(const Tokens& t) {
    ManifestRoom& r = LastRoom(t);
    ManifestInstance i;
    i.object = Arg(t, 1);
    i.x = (int)Int(Arg(t, 2));
    i.y = (int)Int(Arg(t, 3));
    Options o(t, 4);
    i.layer = o.Text("layer");
    if (o.Has("code")) {
      i.code = (int)Int(o.Text("code"));
      if (i.code < 0) throw std::runtime_error("a creation code number is 0 or more");
    }
    o.Done();
    i.at = at_;
    r.instances.push_back(i);
  }

  void File(const Tokens& t) {
    ManifestFile f;
    f.path = ProgramPath(Arg(t, 1));
    Options o(t, 2);
    f.source = o.Text("source");
    if (o.Has("frames")) f.frames = (int)Int(o.Text("frames"));
    if (o.Has("size")) Size(o.Text("size"), &f.width, &f.height);
    if (o.Has("origin")) IntPair(o.Text("origin"), &f.originX, &f.originY);
    f.ttf = o.Text("ttf");
    f.bold = o.Flag("bold");
    o.Done();
    if (f.frames < 0 || f.frames > kMaxFrames) throw std::runtime_error("a strip has 0 to " + std::to_string(kMaxFrames) + " frames");
    if (f.frames > 0 && (f.width == 0 || !f.source.empty() || !f.ttf.empty())) {
      throw std::runtime_error("an image strip has size= and frames= and no source= or ttf=");
    }
    // The runner takes images up to its largest texture side.
    if (f.frames > 0 && ((int64_t)f.width * f.frames > kMaxStripSide || f.height > kMaxStripSide)) {
      throw std::runtime_error("a strip is at most " + std::to_string(kMaxStripSide) + " pixels a side");
    }
    if (!f.ttf.empty() && !f.source.empty()) throw std::runtime_error("a file has source= or ttf=, not both");
    f.at = at_;
    m_.files.push_back(f);
  }

  void Extension(const Tokens& t) {
    ManifestExtension e;
    e.name = Arg(t, 1);
    Options o(t, 2);
    e.version = o.Text("version", e.version);
    o.Done();
    e.at = at_;
    m_.extensions.push_back(e);
  }

  void ExtFunc(const Tokens& t) {
    if (m_.extensions.empty() || m_.extensions.back().at.file != file_) {
      throw std::runtime_error("'extfunc' belongs to an extension: put it after its extension line");
    }
    ManifestExtensionFunction f;
    f.name = Arg(t, 1);
    if (!IsCName(f.name)) throw std::runtime_error("'" + f.name + "' is not a function name");
    f.resultType = Type(Arg(t, 2));
    for (size_t i = 3; i < t.size(); ++i) f.argTypes.push_back(Type(t[i].text));
    if (f.argTypes.size() > 16) throw std::runtime_error("an extension function takes at most 16 arguments");
    f.at = at_;
    m_.extensions.back().functions.push_back(f);
  }
};

// Index and name of every entry of one kind given once; names also once across the
// kinds that share the header's namespace.
template <class T>
void Unique(const char* kind, const std::vector<T>& list, std::map<std::string, const ManifestLine*>* names,
            const std::string& prefix = "") {
  std::map<int, const T*> byIndex;
  for (const T& a : list) {
    auto [it, fresh] = byIndex.emplace(a.index, &a);
    if (!fresh) {
      throw std::runtime_error(a.at.Where() + ": " + kind + " index " + std::to_string(a.index) + " is already " +
                               it->second->name + " (" + it->second->at.Where() + ")");
    }
    auto [nt, freshName] = names->emplace(prefix + a.name, &a.at);
    if (!freshName) {
      throw std::runtime_error(a.at.Where() + ": the name " + a.name + " is already given (" + nt->second->Where() + ")");
    }
  }
}

template <class T>
const T* Find(const std::vector<T>& list, const std::string& name) {
  for (const T& a : list) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

void CheckOrThrow(const Manifest& m) {
  std::map<std::string, const ManifestLine*> names;
  Unique("object", m.objects, &names);
  Unique("sprite", m.sprites, &names);
  Unique("sound", m.sounds, &names);
  Unique("font", m.fonts, &names);
  Unique("shader", m.shaders, &names);
  Unique("room", m.rooms, &names);
  Unique("audio group", m.audioGroups, &names);
  Unique("texture group", m.textureGroups, &names, "tg_");

  for (const ManifestObject& o : m.objects) {
    if (!o.parent.empty() && !Find(m.objects, o.parent)) {
      throw std::runtime_error(o.at.Where() + ": the parent " + o.parent + " of " + o.name + " is not an object");
    }
    if (!o.sprite.empty() && !Find(m.sprites, o.sprite)) {
      throw std::runtime_error(o.at.Where() + ": the sprite " + o.sprite + " of " + o.name + " is not a sprite");
    }
    if (!o.mask.empty() && !Find(m.sprites, o.mask)) {
      throw std::runtime_error(o.at.Where() + ": the mask " + o.mask + " of " + o.name + " is not a sprite");
    }
    // A loop would send the runner's parent walks round for ever.
    const ManifestObject* p = &o;
    for (size_t steps = 0; p && !p->parent.empty(); ++steps) {
      if (steps > m.objects.size()) throw std::runtime_error(o.at.Where() + ": the parents of " + o.name + " loop");
      p = Find(m.objects, p->parent);
    }
  }
  for (const ManifestSprite& s : m.sprites) {
    if (!Find(m.textureGroups, s.group)) {
      throw std::runtime_error(s.at.Where() + ": the texture group " + s.group + " of " + s.name + " is not a texture group");
    }
  }
  for (const ManifestFont& f : m.fonts) {
    if (!f.group.empty() && !Find(m.textureGroups, f.group)) {
      throw std::runtime_error(f.at.Where() + ": the texture group " + f.group + " of " + f.name + " is not a texture group");
    }
  }
  for (const ManifestSound& s : m.sounds) {
    if (!s.group.empty() && !Find(m.audioGroups, s.group)) {
      throw std::runtime_error(s.at.Where() + ": the audio group " + s.group + " of " + s.name + " is not an audio group");
    }
  }
  for (const ManifestRoom& r : m.rooms) {
    std::map<std::string, const ManifestLayer*> layers;
    for (const ManifestLayer& l : r.layers) {
      if (!layers.emplace(l.name, &l).second) {
        throw std::runtime_error(l.at.Where() + ": " + r.name + " already has a layer " + l.name);
      }
    }
    std::map<int, const ManifestInstance*> codes;
    for (const ManifestInstance& i : r.instances) {
      if (!Find(m.objects, i.object)) throw std::runtime_error(i.at.Where() + ": " + i.object + " is not an object");
      if (r.layers.empty()) throw std::runtime_error(i.at.Where() + ": " + r.name + " has no layer for its instances");
      if (!i.layer.empty() && !layers.count(i.layer)) {
        throw std::runtime_error(i.at.Where() + ": " + r.name + " has no layer " + i.layer);
      }
      if (i.code >= 0) {
        auto [it, fresh] = codes.emplace(i.code, &i);
        if (!fresh) {
          throw std::runtime_error(i.at.Where() + ": creation code " + std::to_string(i.code) + " of " + r.name +
                                   " is already placed (" + it->second->at.Where() + ")");
        }
      }
    }
  }
  // Every file beside the data file has one source.
  std::map<std::string, const ManifestLine*> paths;
  for (const ManifestSound& s : m.sounds) {
    if (s.kind != 100) continue;
    auto [it, fresh] = paths.emplace(s.file, &s.at);
    if (!fresh) throw std::runtime_error(s.at.Where() + ": the file " + s.file + " is already listed (" + it->second->Where() + ")");
  }
  for (const ManifestFile& f : m.files) {
    auto [it, fresh] = paths.emplace(f.path, &f.at);
    if (!fresh) throw std::runtime_error(f.at.Where() + ": the file " + f.path + " is already listed (" + it->second->Where() + ")");
  }
  std::map<std::string, const ManifestLine*> functions;
  for (const ManifestExtension& e : m.extensions) {
    for (const ManifestExtensionFunction& f : e.functions) {
      auto [it, fresh] = functions.emplace(f.name, &f.at);
      if (!fresh) {
        throw std::runtime_error(f.at.Where() + ": the extension function " + f.name + " is already declared (" +
                                 it->second->Where() + ")");
      }
    }
  }
}

template <class T>
void Constants(std::ostringstream& out, const char* title, std::vector<T> list, const std::string& prefix = "") {
  if (list.empty()) return;
  std::sort(list.begin(), list.end(), [](const T& a, const T& b) { return a.index < b.index; });
  out << "\n// " << title << "\n";
  for (const T& a : list) out << "inline constexpr int " << prefix << a.name << " = " << a.index << ";\n";
}

template <class T>
int FreeIndex(const std::vector<T>& list) {
  std::set<int> used;
  for (const T& a : list) used.insert(a.index);
  int i = 0;
  while (used.count(i)) ++i;
  return i;
}

}  // namespace

bool Manifest_Parse(const std::string& text, const std::string& fileName, Manifest* manifest, std::string* error) {
  Reader reader(manifest, fileName);
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    try {
      const Tokens tokens = Tokenize(line);
      if (!tokens.empty()) reader.Line(tokens, number);
    } catch (const std::exception& e) {
      if (error) *error = fileName + ":" + std::to_string(number) + ": " + e.what();
      return false;
    }
  }
  return true;
}

bool Manifest_Read(const std::string& folder, Manifest* manifest, std::string* error, std::vector<std::string>* files) {
  namespace fs = std::filesystem;
  std::vector<fs::path> paths;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (e.is_regular_file() && e.path().extension() == ".txt") paths.push_back(e.path());
  }
  if (ec) {
    if (error) *error = folder + ": " + ec.message();
    return false;
  }
  if (paths.empty()) {
    if (error) *error = folder + ": no manifest files (*.txt)";
    return false;
  }
  std::sort(paths.begin(), paths.end());
  for (const fs::path& p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
      if (error) *error = p.string() + ": cannot be read";
      return false;
    }
    if (files) files->push_back(p.string());
    if (!Manifest_Parse(text.str(), p.string(), manifest, error)) return false;
  }
  return Manifest_Check(*manifest, error);
}

bool Manifest_Check(const Manifest& manifest, std::string* error) {
  try {
    CheckOrThrow(manifest);
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

std::string Manifest_Header(const Manifest& m) {
  std::ostringstream out;
  out << "#pragma once\n"
         "// The game's asset indices, written by gamedata --header from assets/manifest/.\n"
         "// Do not edit: change the manifest.\n\n"
         "namespace kts {\n";
  Constants(out, "Objects", m.objects);
  Constants(out, "Rooms", m.rooms);
  Constants(out, "Sprites", m.sprites);
  Constants(out, "Sounds", m.sounds);
  Constants(out, "Audio groups", m.audioGroups);
  Constants(out, "Fonts", m.fonts);
  Constants(out, "Shaders", m.shaders);
  Constants(out, "Texture groups", m.textureGroups, "tg_");
  out << "\n}  // namespace kts\n";
  return out.str();
}

std::string Manifest_SoundFile(const ManifestSound& sound) { return sound.name + (sound.kind == 101 ? ".wav" : ".ogg"); }

int Manifest_FreeIndex(const Manifest& m, const std::string& kind) {
  if (kind == "object") return FreeIndex(m.objects);
  if (kind == "sprite") return FreeIndex(m.sprites);
  if (kind == "sound") return FreeIndex(m.sounds);
  if (kind == "font") return FreeIndex(m.fonts);
  if (kind == "shader") return FreeIndex(m.shaders);
  if (kind == "room") return FreeIndex(m.rooms);
  if (kind == "texturegroup") return FreeIndex(m.textureGroups);
  if (kind == "audiogroup") return FreeIndex(m.audioGroups);
  return -1;
}

}  // namespace gamedata
