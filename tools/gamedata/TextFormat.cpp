// Reading the gamedata description format.
#include "tools/gamedata/TextFormat.h"

#include "tools/gamedata/ImageWriter.h"
#include "tools/gamedata/TextTokens.h"

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace gamedata {
namespace {

void AppendHex(const std::string& s, std::vector<uint8_t>* out) {
  if (s.size() % 2) throw std::runtime_error("hex bytes '" + s + "' have an odd number of digits");
  for (size_t i = 0; i < s.size(); i += 2) {
    auto digit = [&](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      throw std::runtime_error("'" + s + "' is not hex bytes");
    };
    out->push_back((uint8_t)(digit(s[i]) * 16 + digit(s[i + 1])));
  }
}

void Append(std::vector<uint8_t>* out, const void* p, size_t n) {
  const uint8_t* b = (const uint8_t*)p;
  out->insert(out->end(), b, b + n);
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

using Tokens = std::vector<Token>;

class Reader {
 public:
  explicit Reader(GameData* data) : g_(*data) {}
  void Line(const Tokens& t);

 private:
  GameData& g_;

  const std::string& Arg(const Tokens& t, size_t i) const {
    if (i >= t.size()) throw std::runtime_error("'" + t[0].text + "' needs more values");
    return t[i].text;
  }
  int CodeIndex(const std::string& name) const {
    if (StartsWith(name, "#")) return (int)Int(name.substr(1));
    for (size_t i = 0; i < g_.code.size(); ++i) {
      if (g_.code[i].name == name) return (int)i;
    }
    throw std::runtime_error("no code entry named '" + name + "' (define it before using it)");
  }
  // name@offset references and the damage options of var and func.
  void LinkOptions(const Tokens& t, size_t from, Link* l) const {
    for (size_t i = from; i < t.size(); ++i) {
      const std::string& s = t[i].text;
      if (s == "loop") {
        l->loop = true;
      } else if (StartsWith(s, "count+=")) {
        l->extraCount = (int32_t)Int(s.substr(7));
      } else if (StartsWith(s, "first=")) {
        l->firstAddress = U32(s.substr(6));
      } else {
        size_t at = s.rfind('@');
        if (at == std::string::npos) throw std::runtime_error("'" + s + "' is not code@offset");
        l->refs.push_back(Ref{CodeIndex(s.substr(0, at)), U32(s.substr(at + 1))});
      }
    }
  }
  // "-" unquoted in place of a name: an entry the file lists as absent.
  static bool Absent(const Tokens& t) { return t.size() > 1 && t[1].text == "-" && !t[1].quoted; }

  void Header(const Tokens& t);
  void Raw(const Tokens& t);
  void Damage(const Tokens& t);
  void Option(const Tokens& t);
  void Version(const Tokens& t);
  void Code(const Tokens& t);
  void Var(const Tokens& t);
  void Func(const Tokens& t);
  void Vari(const Tokens& t);
  void Locals(const Tokens& t);
  void ScriptEntry(const Tokens& t);
  void Global(const Tokens& t);
  void TextureEntry(const Tokens& t);
  void Page(const Tokens& t);
  void SpriteEntry(const Tokens& t);
  void SpriteMask(const Tokens& t);
  void TilesetEntry(const Tokens& t);
  void FontEntry(const Tokens& t);
  void Glyph(const Tokens& t);
  void TextureGroupEntry(const Tokens& t);
  void Embedded(const Tokens& t);
  void ObjectEntry(const Tokens& t);
  void Event(const Tokens& t);
  void PathEntry(const Tokens& t);
  void Point(const Tokens& t);
  void RoomEntry(const Tokens& t);
  void View(const Tokens& t);
  void Instance(const Tokens& t);
  void ExtensionEntry(const Tokens& t);
  void ExtFile(const Tokens& t);
  void ExtFunc(const Tokens& t);
  void ExtOption(const Tokens& t);
  void SoundEntry(const Tokens& t);
  void Audio(const Tokens& t);
  void AudioGroup(const Tokens& t);
  void String(const Tokens& t);
  void Order(const Tokens& t);
  void ParticleEmitterEntry(const Tokens& t);
  void ParticleSystemEntry(const Tokens& t);
  // A room's legacy backgrounds and tiles, and its layers with their elements.
  Room& LastRoom(const Tokens& t);
  RoomLayer& LastLayer(const Tokens& t, int32_t type);
  void Background(const Tokens& t);
  void Tile(const Tokens& t);
  void Layer(const Tokens& t);
  void EffectParam(const Tokens& t);
  void LayerBackgroundLine(const Tokens& t);
  void LayerInstances(const Tokens& t);
  void LayerTile(const Tokens& t);
  void LayerSpriteLine(const Tokens& t);
  void LayerParticleLine(const Tokens& t);
  void Tilemap(const Tokens& t);
  void RoomSequences(const Tokens& t);

  struct Command {
    const char* name;
    void (Reader::*read)(const Tokens& t);
  };
  static const Command kCommands[];
};

// "<x>,<y>" of an option such as scale=2,3.
void Pair(const std::string& s, size_t from, float* x, float* y) {
  const size_t comma = s.find(',', from);
  if (comma == std::string::npos) throw std::runtime_error("'" + s + "' is not <x>,<y>");
  *x = Float(s.substr(from, comma - from));
  *y = Float(s.substr(comma + 1));
}

// A name value: "-" (unquoted) is none.
std::string NameArg(const Token& t) { return t.text == "-" && !t.quoted ? std::string() : t.text; }

Room& Reader::LastRoom(const Tokens& t) {
  if (g_.rooms.empty() || !g_.rooms.back().present) throw std::runtime_error(t[0].text + " before a room");
  return g_.rooms.back();
}

RoomLayer& Reader::LastLayer(const Tokens& t, int32_t type) {
  Room& r = LastRoom(t);
  if (r.layers.empty()) throw std::runtime_error(t[0].text + " before a layer");
  RoomLayer& l = r.layers.back();
  if (type && l.type != type) throw std::runtime_error(t[0].text + " on a layer of another type");
  return l;
}

void Reader::Background(const Tokens& t) {
  Room& r = LastRoom(t);
  RoomBackground b;
  b.visible = Int(Arg(t, 1)) != 0;
  b.foreground = Int(Arg(t, 2)) != 0;
  b.index = (int32_t)Int(Arg(t, 3));
  int32_t* ints[] = {&b.x, &b.y};
  for (size_t i = 0; i < 2 && 4 + i < t.size(); ++i) *ints[i] = (int32_t)Int(t[4 + i].text);
  bool* flags[] = {&b.tileH, &b.tileV};
  for (size_t i = 0; i < 2 && 6 + i < t.size(); ++i) *flags[i] = Int(t[6 + i].text) != 0;
  int32_t* speeds[] = {&b.speedX, &b.speedY};
  for (size_t i = 0; i < 2 && 8 + i < t.size(); ++i) *speeds[i] = (int32_t)Int(t[8 + i].text);
  if (t.size() > 10) b.stretch = Int(t[10].text) != 0;
  r.backgrounds.push_back(b);
}

// <x> <y> <background> <source x> <source y> <width> <height> [depth=] [id=] [scale=] [colour=]
RoomTile ReadTile(const Tokens& t) {
  RoomTile tile;
  if (t.size() < 8) throw std::runtime_error("'" + t[0].text + "' needs more values");
  int32_t* fields[] = {&tile.x, &tile.y, &tile.background, &tile.sourceX, &tile.sourceY, &tile.width, &tile.height};
  for (size_t i = 0; i < 7; ++i) *fields[i] = (int32_t)Int(t[1 + i].text);
  for (size_t i = 8; i < t.size(); ++i) {
    const std::string& s = t[i].text;
    if (StartsWith(s, "depth=")) {
      tile.depth = (int32_t)Int(s.substr(6));
    } else if (StartsWith(s, "id=")) {
      tile.id = (int32_t)Int(s.substr(3));
    } else if (StartsWith(s, "scale=")) {
      Pair(s, 6, &tile.xscale, &tile.yscale);
    } else if (StartsWith(s, "colour=")) {
      tile.colour = U32(s.substr(7));
    } else {
      throw std::runtime_error("unknown tile option '" + s + "'");
    }
  }
  return tile;
}

void Reader::Tile(const Tokens& t) { LastRoom(t).tiles.push_back(ReadTile(t)); }

void Reader::Layer(const Tokens& t) {
  Room& r = LastRoom(t);
  RoomLayer l;
  l.name = NameArg(t.at(1));
  l.id = (int32_t)Int(Arg(t, 2));
  const std::string& type = Arg(t, 3);
  static const std::pair<const char*, int32_t> kTypes[] = {
      {"background", 1}, {"instances", 2}, {"assets", 3}, {"tilemap", 4}, {"effect", 6}};
  l.type = 0;
  for (const auto& k : kTypes) {
    if (type == k.first) l.type = k.second;
  }
  if (!l.type) l.type = (int32_t)Int(type);
  l.depth = (int32_t)Int(Arg(t, 4));
  for (size_t i = 5; i < t.size(); ++i) {
    const std::string& s = t[i].text;
    if (StartsWith(s, "offset=")) {
      Pair(s, 7, &l.x, &l.y);
    } else if (StartsWith(s, "speed=")) {
      Pair(s, 6, &l.hspeed, &l.vspeed);
    } else if (s == "hidden") {
      l.visible = false;
    } else if (StartsWith(s, "effect=")) {
      l.effectType = s.substr(7);
    } else if (s == "fxoff") {
      l.effectEnabled = false;
    } else {
      throw std::runtime_error("unknown layer option '" + s + "'");
    }
  }
  r.layers.push_back(l);
}

void Reader::EffectParam(const Tokens& t) {
  RoomLayer& l = LastLayer(t, 0);
  LayerEffectParam param;
  param.kind = U32(Arg(t, 1));
  param.name = Arg(t, 2);
  param.value = t.size() > 3 ? t[3].text : std::string();
  l.params.push_back(param);
}

void Reader::LayerBackgroundLine(const Tokens& t) {
  LayerBackground& b = LastLayer(t, 1).background;
  b.sprite = (int32_t)Int(Arg(t, 1));
  for (size_t i = 2; i < t.size(); ++i) {
    const std::string& s = t[i].text;
    if (s == "hidden") {
      b.visible = false;
    } else if (s == "foreground") {
      b.foreground = true;
    } else if (s == "htile") {
      b.tileH = true;
    } else if (s == "vtile") {
      b.tileV = true;
    } else if (s == "stretch") {
      b.stretch = true;
    } else if (StartsWith(s, "colour=")) {
      b.colour = U32(s.substr(7));
    } else if (StartsWith(s, "image=")) {
      b.imageIndex = Float(s.substr(6));
    } else if (StartsWith(s, "imagespeed=")) {
      b.imageSpeed = Float(s.substr(11));
    } else if (StartsWith(s, "speedtype=")) {
      b.speedType = (int32_t)Int(s.substr(10));
    } else {
      throw std::runtime_error("unknown layerbackground option '" + s + "'");
    }
  }
}

void Reader::LayerInstances(const Tokens& t) {
  RoomLayer& l = LastLayer(t, 2);
  for (size_t i = 1; i < t.size(); ++i) l.instances.push_back((int32_t)Int(t[i].text));
}

void Reader::LayerTile(const Tokens& t) { LastLayer(t, 3).tiles.push_back(ReadTile(t)); }

// layersprite and layersequence: <name> <index> <x> <y> [scale=] [colour=] [speed=]
// [speedtype=] [frame=] [angle=]
void Reader::LayerSpriteLine(const Tokens& t) {
  RoomLayer& l = LastLayer(t, 3);
  LayerSprite s;
  s.name = NameArg(t.at(1));
  s.index = (int32_t)Int(Arg(t, 2));
  s.x = (int32_t)Int(Arg(t, 3));
  s.y = (int32_t)Int(Arg(t, 4));
  for (size_t i = 5; i < t.size(); ++i) {
    const std::string& o = t[i].text;
    if (StartsWith(o, "scale=")) {
      Pair(o, 6, &s.xscale, &s.yscale);
    } else if (StartsWith(o, "colour=")) {
      s.colour = U32(o.substr(7));
    } else if (StartsWith(o, "speed=")) {
      s.speed = Float(o.substr(6));
    } else if (StartsWith(o, "speedtype=")) {
      s.speedType = (int32_t)Int(o.substr(10));
    } else if (StartsWith(o, "frame=")) {
      s.frame = Float(o.substr(6));
    } else if (StartsWith(o, "angle=")) {
      s.angle = Float(o.substr(6));
    } else {
      throw std::runtime_error("unknown " + t[0].text + " option '" + o + "'");
    }
  }
  (t[0].text == "layersequence" ? l.sequences : l.sprites).push_back(s);
}

void Reader::LayerParticleLine(const Tokens& t) {
  RoomLayer& l = LastLayer(t, 3);
  LayerParticle p;
  p.name = NameArg(t.at(1));
  p.asset = (int32_t)Int(Arg(t, 2));
  p.x = (int32_t)Int(Arg(t, 3));
  p.y = (int32_t)Int(Arg(t, 4));
  for (size_t i = 5; i < t.size(); ++i) {
    const std::string& o = t[i].text;
    if (StartsWith(o, "scale=")) {
      Pair(o, 6, &p.xscale, &p.yscale);
    } else if (StartsWith(o, "colour=")) {
      p.colour = U32(o.substr(7));
    } else if (StartsWith(o, "angle=")) {
      p.angle = Float(o.substr(6));
    } else {
      throw std::runtime_error("unknown layerparticle option '" + o + "'");
    }
  }
  l.particles.push_back(p);
}

void Reader::Tilemap(const Tokens& t) {
  RoomLayer& l = LastLayer(t, 4);
  l.tileset = (int32_t)Int(Arg(t, 1));
  l.tilemapWidth = (int32_t)Int(Arg(t, 2));
  l.tilemapHeight = (int32_t)Int(Arg(t, 3));
  for (size_t i = 4; i < t.size(); ++i) l.cells.push_back(U32(t[i].text));
}

void Reader::RoomSequences(const Tokens& t) {
  Room& r = LastRoom(t);
  for (size_t i = 1; i < t.size(); ++i) r.sequences.push_back((int32_t)Int(t[i].text));
}

void Reader::Option(const Tokens& t) {
  if (!g_.options) g_.options.emplace();
  Options& o = *g_.options;
  const std::string& f = Arg(t, 1);
  if (f == "layout") {
    const std::string& layout = Arg(t, 2);
    if (layout != "current" && layout != "older") throw std::runtime_error("option layout is current or older");
    o.older = layout == "older";
  } else if (f == "version") {
    o.layoutVersion = U32(Arg(t, 2));
  } else if (f == "flags") {
    o.flags = (uint64_t)Int(Arg(t, 2));
  } else if (f == "numbers") {
    o.numberA = (int32_t)Int(Arg(t, 2));
    o.windowColour = U32(Arg(t, 3));
    o.numberB = (int32_t)Int(Arg(t, 4));
    o.numberC = (int32_t)Int(Arg(t, 5));
    o.flag56 = (int32_t)Int(Arg(t, 6));
  } else if (f == "text") {
    o.text = Arg(t, 2);
  } else if (f == "word") {
    uint32_t index = U32(Arg(t, 2));
    if (index >= 35 || index == 26) throw std::runtime_error("option word index must be 0 to 34, not 26 (the text)");
    o.words.push_back({index, U32(Arg(t, 3))});
  } else if (f == "constant") {
    o.constants.push_back({Arg(t, 2), Arg(t, 3)});
  } else {
    throw std::runtime_error("unknown option field '" + f + "'");
  }
}

void Reader::Header(const Tokens& t) {
  gamedata::Header& h = g_.header;
  const std::string& f = Arg(t, 1);
  if (f == "tag") {
    h.tag = Arg(t, 2);
  } else if (f == "debugger") {
    h.debuggerDisabled = (uint8_t)Int(Arg(t, 2));
  } else if (f == "config") {
    h.configName = Arg(t, 2);
  } else if (f == "name") {
    h.gameName = Arg(t, 2);
  } else if (f == "display") {
    h.displayName = Arg(t, 2);
  } else if (f == "lastinstance") {
    h.lastInstanceId = U32(Arg(t, 2));
  } else if (f == "lasttile") {
    h.lastTileId = U32(Arg(t, 2));
  } else if (f == "gameid") {
    h.gameId = U32(Arg(t, 2));
  } else if (f == "guid") {
    std::vector<uint8_t> bytes;
    AppendHex(Arg(t, 2), &bytes);
    if (bytes.size() != 16) throw std::runtime_error("guid needs 16 hex bytes");
    std::memcpy(h.guid, bytes.data(), 16);
  } else if (f == "major") {
    h.major = U32(Arg(t, 2));
  } else if (f == "window") {
    h.windowWidth = U32(Arg(t, 2));
    h.windowHeight = U32(Arg(t, 3));
  } else if (f == "flags") {
    h.flags = U32(Arg(t, 2));
  } else if (f == "features") {
    h.featureMask = (uint64_t)Int(Arg(t, 2));
  } else if (f == "rooms") {
    h.roomOrder.clear();
    for (size_t i = 2; i < t.size(); ++i) h.roomOrder.push_back((int32_t)Int(t[i].text));
  } else if (f == "speed") {
    h.gameSpeed = Float(Arg(t, 2));
  } else if (f == "word") {
    h.words.push_back({U32(Arg(t, 2)), U32(Arg(t, 3))});
  } else {
    throw std::runtime_error("unknown header field '" + f + "'");
  }
}

void Reader::Raw(const Tokens& t) {
  RawChunk r;
  r.tag = Arg(t, 1);
  if (r.tag.size() != 4) throw std::runtime_error("chunk tag '" + r.tag + "' is not four characters");
  for (size_t i = 2; i < t.size(); ++i) {
    const std::string& s = t[i].text;
    if (s == "u8") {
      uint8_t v = (uint8_t)Int(Arg(t, ++i));
      Append(&r.bytes, &v, 1);
    } else if (s == "u16") {
      uint16_t v = (uint16_t)Int(Arg(t, ++i));
      Append(&r.bytes, &v, 2);
    } else if (s == "u32" || s == "s32") {
      uint32_t v = (uint32_t)Int(Arg(t, ++i));
      Append(&r.bytes, &v, 4);
    } else if (s == "f32") {
      float v = Float(Arg(t, ++i));
      Append(&r.bytes, &v, 4);
    } else if (s == "str") {
      r.strings.push_back({(uint32_t)r.bytes.size(), Arg(t, ++i)});
      uint32_t zero = 0;
      Append(&r.bytes, &zero, 4);
    } else if (s == "zero") {
      r.bytes.resize(r.bytes.size() + (size_t)Int(Arg(t, ++i)), 0);
    } else {
      AppendHex(s, &r.bytes);
    }
  }
  g_.raw.push_back(r);
}

void Reader::Damage(const Tokens& t) {
  const std::string& kind = Arg(t, 1);
  if (kind == "formsize") {
    g_.damage.formSizeDelta = (int32_t)Int(Arg(t, 2));
  } else if (kind == "pastend") {
    g_.damage.pastEndTag = Arg(t, 2);
    g_.damage.pastEndBy = U32(Arg(t, 3));
  } else if (kind == "patch") {
    g_.damage.patches.push_back(Patch{Arg(t, 2), U32(Arg(t, 3)), U32(Arg(t, 4))});
  } else {
    throw std::runtime_error("unknown damage '" + kind + "'");
  }
}

void Reader::Version(const Tokens& t) {
  g_.header.version = (uint8_t)Int(Arg(t, 1));
}

void Reader::Code(const Tokens& t) {
  CodeEntry c;
  c.name = Arg(t, 1);
  for (size_t i = 2; i < t.size(); ++i) {
    const std::string& s = t[i].text;
    if (StartsWith(s, "locals=")) {
      c.locals = (uint16_t)Int(s.substr(7));
    } else if (StartsWith(s, "args=")) {
      c.args = (uint16_t)Int(s.substr(5));
    } else if (StartsWith(s, "start=")) {
      c.start = U32(s.substr(6));
    } else {
      AppendHex(s, &c.bytes);
    }
  }
  g_.code.push_back(c);
}

void Reader::Var(const Tokens& t) {
  Link l;
  l.name = Arg(t, 1);
  l.kind = (int32_t)Int(Arg(t, 2));
  l.id = (int32_t)Int(Arg(t, 3));
  LinkOptions(t, 4, &l);
  g_.variables.push_back(l);
}

void Reader::Func(const Tokens& t) {
  Link l;
  l.name = Arg(t, 1);
  LinkOptions(t, 2, &l);
  g_.functions.push_back(l);
}

void Reader::Vari(const Tokens& t) {
  g_.variGlobals = U32(Arg(t, 1));
  g_.variInstances = U32(Arg(t, 2));
  g_.variFlags = U32(Arg(t, 3));
}

void Reader::Locals(const Tokens& t) {
  CodeLocals c;
  c.code = Arg(t, 1);
  for (size_t i = 2; i < t.size(); ++i) c.names.push_back(t[i].text);
  g_.locals.push_back(c);
}

void Reader::ScriptEntry(const Tokens& t) {
  Script s;
  if (Absent(t)) {
    s.present = false;
  } else {
    s.name = Arg(t, 1);
    s.codeIndex = U32(Arg(t, 2));
  }
  g_.scripts.push_back(s);
}

void Reader::Global(const Tokens& t) {
  for (size_t i = 1; i < t.size(); ++i) g_.globals.push_back((int32_t)Int(t[i].text));
}

void Reader::TextureEntry(const Tokens& t) {
  Texture x;
  x.flags = U32(Arg(t, 1));
  x.mips = U32(Arg(t, 2));
  x.width = U32(Arg(t, 3));
  x.height = U32(Arg(t, 4));
  x.group = U32(Arg(t, 5));
  // "external": the page lives in a texture file; "png", "qoif", "qoz2": the hex bytes
  // are width x height RGBA texels, stored encoded.
  const std::string kind = t.size() > 6 && !t[6].quoted ? t[6].text : std::string();
  if (kind == "external") {
    x.external = true;
  } else if (kind == "png" || kind == "qoif" || kind == "qoz2") {
    std::vector<uint8_t> texels;
    for (size_t i = 7; i < t.size(); ++i) AppendHex(t[i].text, &texels);
    const int w = (int)x.width, h = (int)x.height;
    x.blob = kind == "png" ? EncodePNG(w, h, texels) : kind == "qoif" ? EncodeQOIF(w, h, texels) : EncodeQOZ2(w, h, texels);
  } else {
    for (size_t i = 6; i < t.size(); ++i) AppendHex(t[i].text, &x.blob);
  }
  g_.textures.push_back(x);
}

// texgroup <name> <directory> <extension> <load type> [textures=a,b] [sprites=..]
// [fonts=..] [tilesets=..]
void Reader::TextureGroupEntry(const Tokens& t) {
  TextureGroup g;
  g.name = Arg(t, 1);
  g.directory = NameArg(t.at(2));
  g.extension = NameArg(t.at(3));
  g.loadType = U32(Arg(t, 4));
  for (size_t i = 5; i < t.size(); ++i) {
    const std::string& w = t[i].text;
    const size_t eq = w.find('=');
    if (eq == std::string::npos) throw std::runtime_error("texgroup: expected list=values, got '" + w + "'");
    const std::string key = w.substr(0, eq);
    std::vector<uint32_t>* list = key == "textures" ? &g.textures
                                  : key == "sprites" ? &g.sprites
                                  : key == "fonts"   ? &g.fonts
                                  : key == "tilesets" ? &g.tilesets
                                                      : nullptr;
    if (!list) throw std::runtime_error("texgroup: unknown list '" + key + "'");
    std::string rest = w.substr(eq + 1);
    size_t at = 0;
    while (at < rest.size()) {
      size_t comma = rest.find(',', at);
      if (comma == std::string::npos) comma = rest.size();
      list->push_back(U32(rest.substr(at, comma - at)));
      at = comma + 1;
    }
  }
  g_.textureGroups.push_back(g);
}

// embedded <name> <11 numbers of the texture-page entry>
void Reader::Embedded(const Tokens& t) {
  EmbeddedImage e;
  e.name = Arg(t, 1);
  for (int i = 0; i < 11; ++i) e.tpe.fields[i] = (int16_t)Int(Arg(t, 2 + (size_t)i));
  g_.embedded.push_back(e);
}

// The numbers of a list value "a,b,c".
std::vector<int64_t> IntList(const std::string& text) {
  std::vector<int64_t> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) comma = text.size();
    out.push_back(Int(text.substr(at, comma - at)));
    at = comma + 1;
  }
  return out;
}

// sprite <name>|- <width> <height> [origin=x,y] [bbox=l,t,r,b] [bboxmode=n] [collision=n]
// [frames=a,b,..] [transparent=0|1] [smooth=0|1] [preload=0|1] [extended=V] [type=n]
// [speed=s,type] [nospeed] [countafter] [maskcount=n] [nineslice=l,t,r,b,on,m0,m1,m2,m3,m4]
void Reader::SpriteEntry(const Tokens& t) {
  Sprite s;
  if (Absent(t)) {
    s.present = false;
    g_.sprites.push_back(s);
    return;
  }
  s.name = Arg(t, 1);
  s.width = (int32_t)Int(Arg(t, 2));
  s.height = (int32_t)Int(Arg(t, 3));
  for (size_t i = 4; i < t.size(); ++i) {
    const std::string& w = t[i].text;
    const size_t eq = w.find('=');
    const std::string key = w.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : w.substr(eq + 1);
    const std::vector<int64_t> n = eq == std::string::npos || key == "speed" ? std::vector<int64_t>() : IntList(value);
    auto need = [&](size_t count) {
      if (n.size() != count) throw std::runtime_error("sprite: " + key + " takes " + std::to_string(count) + " numbers");
    };
    if (key == "origin") {
      need(2);
      s.xorigin = (int32_t)n[0], s.yorigin = (int32_t)n[1];
    } else if (key == "bbox") {
      need(4);
      s.bboxLeft = (int32_t)n[0], s.bboxTop = (int32_t)n[1], s.bboxRight = (int32_t)n[2], s.bboxBottom = (int32_t)n[3];
    } else if (key == "bboxmode") {
      need(1);
      s.bboxMode = (int32_t)n[0];
    } else if (key == "collision") {
      need(1);
      s.collision = (int32_t)n[0];
    } else if (key == "frames") {
      for (int64_t f : n) s.frames.push_back((int32_t)f);
    } else if (key == "transparent" || key == "smooth" || key == "preload") {
      need(1);
      (key == "transparent" ? s.transparent : key == "smooth" ? s.smooth : s.preload) = n[0] != 0;
    } else if (key == "extended") {
      need(1);
      s.extended = true;
      s.version = (uint32_t)n[0];
    } else if (key == "type") {
      need(1);
      s.type = (int32_t)n[0];
    } else if (key == "speed") {
      float speed = 0, type = 0;
      Pair(w, eq + 1, &speed, &type);
      s.speed = speed;
      s.speedType = (int32_t)type;
    } else if (key == "nospeed") {
      s.writeSpeed = false;
    } else if (key == "countafter") {
      s.countAfterHead = true;
    } else if (key == "maskcount") {
      need(1);
      s.maskCount = (int32_t)n[0];
    } else if (key == "nineslice") {
      need(10);
      NineSlice ns;
      ns.left = (int32_t)n[0], ns.top = (int32_t)n[1], ns.right = (int32_t)n[2], ns.bottom = (int32_t)n[3];
      ns.enabled = n[4] != 0;
      for (int m = 0; m < 5; ++m) ns.modes[m] = (int32_t)n[5 + (size_t)m];
      s.nineSlice = ns;
    } else {
      throw std::runtime_error("sprite: unknown option '" + w + "'");
    }
  }
  g_.sprites.push_back(s);
}

// spritemask <hex bytes>: a collision mask of the last sprite.
void Reader::SpriteMask(const Tokens& t) {
  if (g_.sprites.empty()) throw std::runtime_error("spritemask: no sprite before it");
  std::vector<uint8_t> bytes;
  for (size_t i = 1; i < t.size(); ++i) AppendHex(t[i].text, &bytes);
  g_.sprites.back().masks.push_back(bytes);
}

// tileset <name>|- <page> <tile w> <tile h> [border=x,y] [columns=n] [frames=n]
// [count=n] [frametime=us] [ids=a,b,..] [version=n] [notiles]: a background or tile set
// (BGND); without ids the tile ids count up from 0, framesPerTile per tile.
void Reader::TilesetEntry(const Tokens& t) {
  gamedata::Background b;
  if (Absent(t)) {
    b.present = false;
    g_.backgrounds.push_back(b);
    return;
  }
  b.name = Arg(t, 1);
  b.page = (int32_t)Int(Arg(t, 2));
  b.tileWidth = (uint32_t)Int(Arg(t, 3));
  b.tileHeight = (uint32_t)Int(Arg(t, 4));
  b.columns = 1;
  bool ids = false;
  for (size_t i = 5; i < t.size(); ++i) {
    const std::string& w = t[i].text;
    const size_t eq = w.find('=');
    const std::string key = w.substr(0, eq);
    const std::vector<int64_t> n = eq == std::string::npos ? std::vector<int64_t>() : IntList(w.substr(eq + 1));
    auto need = [&](size_t count) {
      if (n.size() != count) throw std::runtime_error("tileset: " + key + " takes " + std::to_string(count) + " numbers");
    };
    if (key == "border") {
      need(2);
      b.borderX = (uint32_t)n[0], b.borderY = (uint32_t)n[1];
    } else if (key == "columns") {
      need(1);
      b.columns = (uint32_t)n[0];
    } else if (key == "frames") {
      need(1);
      b.framesPerTile = (uint32_t)n[0];
    } else if (key == "count") {
      need(1);
      b.tileCount = (uint32_t)n[0];
    } else if (key == "frametime") {
      need(1);
      b.frameTime = (uint64_t)n[0];
    } else if (key == "version") {
      need(1);
      b.version = (uint32_t)n[0];
    } else if (key == "ids") {
      ids = true;
      for (int64_t v : n) b.tileIds.push_back((uint32_t)v);
    } else if (key == "notiles") {
      b.tileset = false;
    } else {
      throw std::runtime_error("tileset: unknown option '" + w + "'");
    }
  }
  if (!ids) {
    for (uint32_t k = 0; k < b.tileCount * b.framesPerTile; ++k) b.tileIds.push_back(k / b.framesPerTile);
  }
  g_.backgrounds.push_back(b);
}

// font <name>|- <face> <size> <page> [first=n] [last=n] [bold] [italic] [lineheight=n]
// [ascender=n]: a font (FONT); its glyphs follow as glyph lines.
void Reader::FontEntry(const Tokens& t) {
  Font f;
  if (Absent(t)) {
    f.present = false;
    g_.fonts.push_back(f);
    return;
  }
  f.name = Arg(t, 1);
  f.face = Arg(t, 2);
  f.size = (float)Int(Arg(t, 3));
  f.page = (int32_t)Int(Arg(t, 4));
  for (size_t i = 5; i < t.size(); ++i) {
    const std::string& w = t[i].text;
    const size_t eq = w.find('=');
    const std::string key = w.substr(0, eq);
    const int64_t n = eq == std::string::npos ? 0 : Int(w.substr(eq + 1));
    if (key == "first") {
      f.packed = (f.packed & ~0xFFFFu) | (uint32_t)(n & 0xFFFF);
    } else if (key == "last") {
      f.last = (uint32_t)n;
    } else if (key == "bold") {
      f.bold = true;
    } else if (key == "italic") {
      f.italic = true;
    } else if (key == "lineheight") {
      f.lineHeight = (int32_t)n;
    } else if (key == "ascender") {
      f.ascender = (int32_t)n;
    } else {
      throw std::runtime_error("font: unknown option '" + w + "'");
    }
  }
  g_.fonts.push_back(f);
}

// glyph <character code> <x> <y> <w> <h> <shift> [offset]: a glyph of the last font,
// its rectangle on the font's page item.
void Reader::Glyph(const Tokens& t) {
  if (g_.fonts.empty()) throw std::runtime_error("glyph: no font before it");
  FontGlyph gl;
  gl.ch = (uint16_t)Int(Arg(t, 1));
  gl.x = (int16_t)Int(Arg(t, 2));
  gl.y = (int16_t)Int(Arg(t, 3));
  gl.w = (int16_t)Int(Arg(t, 4));
  gl.h = (int16_t)Int(Arg(t, 5));
  gl.shift = (int16_t)Int(Arg(t, 6));
  if (t.size() > 7) gl.offset = (int16_t)Int(Arg(t, 7));
  g_.fonts.back().glyphs.push_back(gl);
}

void Reader::Page(const Tokens& t) {
  PageItem p;
  for (int i = 0; i < 11; ++i) p.fields[i] = (int16_t)Int(Arg(t, 1 + (size_t)i));
  g_.pages.push_back(p);
}

void Reader::ObjectEntry(const Tokens& t) {
  Object o;
  if (Absent(t)) {
    o.present = false;
  } else {
    o.name = Arg(t, 1);
    for (size_t i = 2; i < t.size(); ++i) {
      const std::string& s = t[i].text;
      if (StartsWith(s, "sprite=")) {
        o.sprite = (int32_t)Int(s.substr(7));
      } else if (StartsWith(s, "parent=")) {
        o.parent = (int32_t)Int(s.substr(7));
      } else if (StartsWith(s, "depth=")) {
        o.depth = (int32_t)Int(s.substr(6));
      } else if (StartsWith(s, "mask=")) {
        o.mask = (int32_t)Int(s.substr(5));
      } else if (s == "solid") {
        o.solid = true;
      } else if (s == "invisible") {
        o.visible = false;
      } else if (s == "persistent") {
        o.persistent = true;
      } else if (s == "managed") {
        o.managed = true;
      } else if (s == "physics") {
        o.physics = true;
      } else {
        throw std::runtime_error("unknown object option '" + s + "'");
      }
    }
  }
  g_.objects.push_back(o);
}

void Reader::Event(const Tokens& t) {
  if (g_.objects.empty() || !g_.objects.back().present) throw std::runtime_error("event before an object");
  ObjectEvent e;
  e.type = (int32_t)Int(Arg(t, 1));
  e.subtype = U32(Arg(t, 2));
  e.code = (int32_t)Int(Arg(t, 3));
  g_.objects.back().events.push_back(e);
}

void Reader::PathEntry(const Tokens& t) {
  Path path;
  if (Absent(t)) {
    path.present = false;
  } else {
    path.name = Arg(t, 1);
    for (size_t i = 2; i < t.size(); ++i) {
      const std::string& s = t[i].text;
      if (s == "smooth") {
        path.smooth = true;
      } else if (s == "open") {
        path.closed = false;
      } else if (StartsWith(s, "precision=")) {
        path.precision = U32(s.substr(10));
      } else {
        throw std::runtime_error("unknown path option '" + s + "'");
      }
    }
  }
  g_.paths.push_back(path);
}

void Reader::Point(const Tokens& t) {
  if (g_.paths.empty() || !g_.paths.back().present) throw std::runtime_error("point before a path");
  PathPoint pt;
  pt.x = Float(Arg(t, 1));
  pt.y = Float(Arg(t, 2));
  if (t.size() > 3) pt.speed = Float(Arg(t, 3));
  g_.paths.back().points.push_back(pt);
}

void Reader::RoomEntry(const Tokens& t) {
  Room r;
  if (Absent(t)) {
    r.present = false;
  } else {
    r.name = Arg(t, 1);
    for (size_t i = 2; i < t.size(); ++i) {
      const std::string& s = t[i].text;
      if (StartsWith(s, "size=")) {
        const size_t x = s.find('x', 5);
        if (x == std::string::npos) throw std::runtime_error("room size '" + s + "' is not <w>x<h>");
        r.width = (int32_t)Int(s.substr(5, x - 5));
        r.height = (int32_t)Int(s.substr(x + 1));
      } else if (StartsWith(s, "speed=")) {
        r.speed = (int32_t)Int(s.substr(6));
      } else if (StartsWith(s, "colour=")) {
        r.colour = U32(s.substr(7));
      } else if (StartsWith(s, "code=")) {
        r.creationCode = (int32_t)Int(s.substr(5));
      } else if (StartsWith(s, "caption=")) {
        r.caption = s.substr(8);
      } else if (StartsWith(s, "flags=")) {
        r.flags = (uint16_t)Int(s.substr(6));
      } else if (s == "persistent") {
        r.persistent = true;
      } else if (s == "nocolour") {
        r.showColour = false;
      } else if (StartsWith(s, "format=")) {
        r.format = (int16_t)Int(s.substr(7));
      } else if (s == "physics") {
        r.physics = true;
      } else if (StartsWith(s, "gravity=")) {
        Pair(s, 8, &r.gravityX, &r.gravityY);
      } else if (StartsWith(s, "ptm=")) {
        r.pixelsToMetres = Float(s.substr(4));
      } else {
        throw std::runtime_error("unknown room option '" + s + "'");
      }
    }
  }
  g_.rooms.push_back(r);
}

void Reader::View(const Tokens& t) {
  if (g_.rooms.empty() || !g_.rooms.back().present) throw std::runtime_error("view before a room");
  RoomView v;
  int32_t* fields[] = {&v.x, &v.y, &v.width, &v.height, &v.portX, &v.portY, &v.portWidth, &v.portHeight,
                       &v.borderX, &v.borderY, &v.speedX, &v.speedY, &v.follow};
  v.visible = Int(Arg(t, 1)) != 0;
  for (size_t i = 0; i < 13 && 2 + i < t.size(); ++i) *fields[i] = (int32_t)Int(t[2 + i].text);
  g_.rooms.back().views.push_back(v);
}

void Reader::Instance(const Tokens& t) {
  if (g_.rooms.empty() || !g_.rooms.back().present) throw std::runtime_error("instance before a room");
  RoomInstance in;
  in.x = (int32_t)Int(Arg(t, 1));
  in.y = (int32_t)Int(Arg(t, 2));
  in.object = (int32_t)Int(Arg(t, 3));
  in.id = (int32_t)Int(Arg(t, 4));
  for (size_t i = 5; i < t.size(); ++i) {
    const std::string& s = t[i].text;
    if (StartsWith(s, "code=")) {
      in.creationCode = (int32_t)Int(s.substr(5));
    } else if (StartsWith(s, "precode=")) {
      in.preCreateCode = (int32_t)Int(s.substr(8));
    } else if (StartsWith(s, "scale=")) {
      const size_t x = s.find(',', 6);
      if (x == std::string::npos) throw std::runtime_error("instance scale '" + s + "' is not <x>,<y>");
      in.xscale = Float(s.substr(6, x - 6));
      in.yscale = Float(s.substr(x + 1));
    } else if (StartsWith(s, "imagespeed=")) {
      in.imageSpeed = Float(s.substr(11));
    } else if (StartsWith(s, "image=")) {
      in.imageIndex = (int32_t)Int(s.substr(6));
    } else if (StartsWith(s, "colour=")) {
      in.colour = U32(s.substr(7));
    } else if (StartsWith(s, "angle=")) {
      in.angle = Float(s.substr(6));
    } else {
      throw std::runtime_error("unknown instance option '" + s + "'");
    }
  }
  g_.rooms.back().instances.push_back(in);
}

void Reader::ExtensionEntry(const Tokens& t) {
  Extension e;
  if (Absent(t)) {
    e.present = false;
  } else {
    e.maker = Arg(t, 1);
    e.name = Arg(t, 2);
    for (size_t i = 3; i < t.size(); ++i) {
      const std::string& s = t[i].text;
      if (StartsWith(s, "version=")) {
        e.version = s.substr(8);
      } else if (StartsWith(s, "class=")) {
        e.className = s.substr(6);
      } else {
        throw std::runtime_error("unknown extension option '" + s + "'");
      }
    }
  }
  g_.extensions.push_back(e);
}

void Reader::ExtFile(const Tokens& t) {
  if (g_.extensions.empty() || !g_.extensions.back().present) throw std::runtime_error("extfile before an extension");
  ExtensionFile f;
  f.fileName = Arg(t, 1);
  for (size_t i = 2; i < t.size(); ++i) {
    const std::string& s = t[i].text;
    if (StartsWith(s, "init=")) {
      f.initFunction = s.substr(5);
    } else if (StartsWith(s, "final=")) {
      f.finalFunction = s.substr(6);
    } else if (StartsWith(s, "kind=")) {
      f.kind = (int32_t)Int(s.substr(5));
    } else {
      throw std::runtime_error("unknown extfile option '" + s + "'");
    }
  }
  g_.extensions.back().files.push_back(f);
}

void Reader::ExtFunc(const Tokens& t) {
  if (g_.extensions.empty() || g_.extensions.back().files.empty()) throw std::runtime_error("extfunc before an extfile");
  ExtensionFunction fn;
  fn.name = Arg(t, 1);
  fn.id = (int32_t)Int(Arg(t, 2));
  fn.resultType = (int32_t)Int(Arg(t, 3));
  fn.externalName = Arg(t, 4);
  for (size_t i = 5; i < t.size(); ++i) {
    const std::string& s = t[i].text;
    if (StartsWith(s, "call=")) {
      fn.callKind = (int32_t)Int(s.substr(5));
    } else {
      fn.argTypes.push_back((int32_t)Int(s));
    }
  }
  g_.extensions.back().files.back().functions.push_back(fn);
}

void Reader::ExtOption(const Tokens& t) {
  if (g_.extensions.empty() || !g_.extensions.back().present) throw std::runtime_error("extoption before an extension");
  ExtensionOption o;
  o.name = Arg(t, 1);
  o.kind = (int32_t)Int(Arg(t, 2));
  o.value = Base64(Arg(t, 3));
  g_.extensions.back().options.push_back(o);
}

void Reader::SoundEntry(const Tokens& t) {
  Sound snd;
  if (Absent(t)) {
    snd.present = false;
  } else {
    snd.name = Arg(t, 1);
    for (size_t i = 2; i < t.size(); ++i) {
      const std::string& s = t[i].text;
      if (StartsWith(s, "kind=")) {
        snd.kind = (int32_t)Int(s.substr(5));
      } else if (StartsWith(s, "file=")) {
        snd.fileName = s.substr(5);
      } else if (StartsWith(s, "volume=")) {
        snd.volume = Float(s.substr(7));
      } else if (StartsWith(s, "group=")) {
        snd.group = (int32_t)Int(s.substr(6));
      } else if (StartsWith(s, "data=")) {
        snd.audioData = (int32_t)Int(s.substr(5));
      } else {
        throw std::runtime_error("unknown sound option '" + s + "'");
      }
    }
  }
  g_.sounds.push_back(snd);
}

void Reader::Audio(const Tokens& t) {
  AudioEntry a;
  if (Absent(t)) {
    a.present = false;
  } else if (Arg(t, 1) == "wav") {
    // audio wav <channels> <bits> <rate> <hex PCM bytes...>
    std::vector<uint8_t> pcm;
    for (size_t i = 5; i < t.size(); ++i) AppendHex(t[i].text, &pcm);
    a.bytes = WavImage((int)Int(Arg(t, 2)), (int)Int(Arg(t, 3)), (int)Int(Arg(t, 4)), pcm);
  } else {
    for (size_t i = 1; i < t.size(); ++i) AppendHex(t[i].text, &a.bytes);
  }
  g_.audio.push_back(a);
}

void Reader::AudioGroup(const Tokens& t) {
  g_.audioGroups.push_back(Arg(t, 1));
}

void Reader::String(const Tokens& t) {
  g_.strings.push_back(Arg(t, 1));
}

// The options of a particle emitter line: the word each starts at (in the entry after
// the name), how many comma-separated values it takes and whether they are floats.
struct EmitterOption {
  const char* key;
  int word, count;
  bool floats;
};
const EmitterOption kEmitterOptions[] = {
    {"enabled", 0, 1, false},     {"mode", 1, 1, false},       {"number", 2, 1, false},
    {"distribution", 3, 1, false}, {"region", 4, 1, false},    {"area", 5, 4, true},
    {"sprite", 10, 1, false},     {"shape", 11, 1, false},     {"frame", 12, 1, true},
    {"animate", 13, 1, false},    {"stretch", 14, 1, false},   {"random", 15, 1, false},
    {"colours", 16, 3, false},    {"additive", 19, 1, false},  {"life", 20, 2, true},
    {"scale", 22, 2, true},       {"size", 24, 4, true},       {"speed", 28, 4, true},
    {"gravity", 32, 2, true},     {"direction", 34, 4, true},  {"orientation", 38, 4, true},
    {"relative", 42, 1, false},   {"death", 43, 2, false},     {"step", 45, 2, false},
};

uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// partemitter <name> [option=value,...]: the defaults are those of a new particle type
// (white, opaque, life 100, size and scale 1, gravity pointing down) on an enabled
// streaming emitter of one particle.
void Reader::ParticleEmitterEntry(const Tokens& t) {
  ParticleEmitter e;
  e.name = NameArg(t.at(1));
  e.words.assign(47, 0);
  e.words[0] = 1;
  e.words[2] = 1;
  e.words[10] = uint32_t(-1);
  e.words[13] = 1;
  for (int k = 16; k < 19; ++k) e.words[size_t(k)] = 0xFFFFFFFFu;
  e.words[20] = e.words[21] = FloatBits(100);
  e.words[22] = e.words[23] = e.words[24] = e.words[25] = FloatBits(1);
  e.words[33] = FloatBits(270);
  for (size_t i = 2; i < t.size(); ++i) {
    const std::string& o = t[i].text;
    const size_t eq = o.find('=');
    const EmitterOption* opt = nullptr;
    for (const EmitterOption& c : kEmitterOptions)
      if (eq != std::string::npos && o.compare(0, eq, c.key) == 0 && std::strlen(c.key) == eq) opt = &c;
    if (!opt) throw std::runtime_error("unknown partemitter option '" + o + "'");
    std::vector<std::string> values;
    for (size_t at = eq + 1;;) {
      const size_t comma = o.find(',', at);
      values.push_back(o.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    if ((int)values.size() != opt->count)
      throw std::runtime_error("partemitter option '" + o + "' takes " + std::to_string(opt->count) + " values");
    for (int k = 0; k < opt->count; ++k)
      e.words[size_t(opt->word + k)] = opt->floats ? FloatBits(Float(values[size_t(k)])) : uint32_t(Int(values[size_t(k)]));
  }
  g_.particleEmitters.push_back(e);
}

// partsystem <name> [origin=x,y] [newestfirst] [emitters=a,b,..]
void Reader::ParticleSystemEntry(const Tokens& t) {
  ParticleSystem p;
  p.name = NameArg(t.at(1));
  for (size_t i = 2; i < t.size(); ++i) {
    const std::string& o = t[i].text;
    if (StartsWith(o, "origin=")) {
      const std::vector<int64_t> xy = IntList(o.substr(7));
      if (xy.size() != 2) throw std::runtime_error("'" + o + "' is not origin=<x>,<y>");
      p.xorigin = (int32_t)xy[0];
      p.yorigin = (int32_t)xy[1];
    } else if (o == "newestfirst") {
      p.newestFirst = 1;
    } else if (StartsWith(o, "emitters=")) {
      for (int64_t v : IntList(o.substr(9))) p.emitters.push_back((int32_t)v);
    } else {
      throw std::runtime_error("unknown partsystem option '" + o + "'");
    }
  }
  g_.particleSystems.push_back(p);
}

void Reader::Order(const Tokens& t) {
  g_.order.clear();
  for (size_t i = 1; i < t.size(); ++i) g_.order.push_back(t[i].text);
}

// The commands of the description, one reader each.
const Reader::Command Reader::kCommands[] = {
    {"version", &Reader::Version},
    {"header", &Reader::Header},
    {"code", &Reader::Code},
    {"var", &Reader::Var},
    {"func", &Reader::Func},
    {"vari", &Reader::Vari},
    {"locals", &Reader::Locals},
    {"script", &Reader::ScriptEntry},
    {"global", &Reader::Global},
    {"texture", &Reader::TextureEntry},
    {"page", &Reader::Page},
    {"sprite", &Reader::SpriteEntry},
    {"spritemask", &Reader::SpriteMask},
    {"tileset", &Reader::TilesetEntry},
    {"font", &Reader::FontEntry},
    {"glyph", &Reader::Glyph},
    {"texgroup", &Reader::TextureGroupEntry},
    {"embedded", &Reader::Embedded},
    {"object", &Reader::ObjectEntry},
    {"event", &Reader::Event},
    {"path", &Reader::PathEntry},
    {"point", &Reader::Point},
    {"room", &Reader::RoomEntry},
    {"view", &Reader::View},
    {"instance", &Reader::Instance},
    {"background", &Reader::Background},
    {"tile", &Reader::Tile},
    {"layer", &Reader::Layer},
    {"effectparam", &Reader::EffectParam},
    {"layerbackground", &Reader::LayerBackgroundLine},
    {"layerinstances", &Reader::LayerInstances},
    {"layertile", &Reader::LayerTile},
    {"layersprite", &Reader::LayerSpriteLine},
    {"layersequence", &Reader::LayerSpriteLine},
    {"layerparticle", &Reader::LayerParticleLine},
    {"tilemap", &Reader::Tilemap},
    {"roomsequences", &Reader::RoomSequences},
    {"extension", &Reader::ExtensionEntry},
    {"extfile", &Reader::ExtFile},
    {"extfunc", &Reader::ExtFunc},
    {"extoption", &Reader::ExtOption},
    {"sound", &Reader::SoundEntry},
    {"audio", &Reader::Audio},
    {"audiogroup", &Reader::AudioGroup},
    {"string", &Reader::String},
    {"partemitter", &Reader::ParticleEmitterEntry},
    {"partsystem", &Reader::ParticleSystemEntry},
    {"raw", &Reader::Raw},
    {"order", &Reader::Order},
    {"damage", &Reader::Damage},
    {"option", &Reader::Option},
};

void Reader::Line(const Tokens& t) {
  const std::string& cmd = t[0].text;
  for (const Command& c : kCommands) {
    if (cmd == c.name) return (this->*c.read)(t);
  }
  throw std::runtime_error("unknown command '" + cmd + "'");
}

}  // namespace

bool ParseDescription(const std::string& text, GameData* data, std::string* error) {
  Reader reader(data);
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    try {
      std::vector<Token> tokens = Tokenize(line);
      if (!tokens.empty()) reader.Line(tokens);
    } catch (const std::exception& e) {
      if (error) *error = "line " + std::to_string(number) + ": " + e.what();
      return false;
    }
  }
  return true;
}

}  // namespace gamedata
