// The game data file writer.
#include "tools/gamedata/GameDataWriter.h"

#include <cstring>
#include <initializer_list>
#include <map>
#include <stdexcept>

namespace gamedata {
namespace {

struct Fixup {
  enum Kind { LOCAL, STRING, CODE, PAGE } kind;
  uint32_t at;  // position in the payload
  uint32_t a;   // LOCAL: payload offset; STRING: string index; CODE: code index; PAGE: page item
  uint32_t b;   // CODE: offset into the code bytes
};

struct Piece {
  std::string tag;
  std::vector<uint8_t> bytes;
  std::vector<Fixup> fixups;
  uint32_t pos = 0;  // file offset of the payload once laid out
  bool used = false;

  uint32_t Size() const { return (uint32_t)bytes.size(); }
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) { Raw(&v, 2); }
  void U32(uint32_t v) { Raw(&v, 4); }
  void S32(int32_t v) { Raw(&v, 4); }
  void F32(float v) { Raw(&v, 4); }
  void Raw(const void* p, size_t n) {
    const uint8_t* b = (const uint8_t*)p;
    bytes.insert(bytes.end(), b, b + n);
  }
  void Align4() {
    while (bytes.size() % 4) bytes.push_back(0);
  }
  void SetU32(uint32_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
  uint32_t GetU32(uint32_t at) const {
    uint32_t v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
  }
  // A u32 that will hold the file offset of a place in this payload.
  void Local(uint32_t offset) {
    fixups.push_back({Fixup::LOCAL, Size(), offset, 0});
    U32(0);
  }
  // Points the offset word at `at` to what is written next.
  void PointHere(uint32_t at) { fixups.push_back({Fixup::LOCAL, at, Size(), 0}); }
  // A pointer list: the count, a table of n record offsets, then the records. `write(i)`
  // writes record i, or writes nothing and returns false for a hole (its offset stays 0).
  template <typename Write>
  void PointerList(size_t n, Write&& write) {
    U32((uint32_t)n);
    const uint32_t table = Size();
    for (size_t i = 0; i < n; ++i) U32(0);
    for (size_t i = 0; i < n; ++i) {
      const uint32_t record = Size();
      if (write(i)) fixups.push_back({Fixup::LOCAL, table + 4 * (uint32_t)i, record, 0});
    }
  }
};

class Builder {
 public:
  explicit Builder(const GameData& g) : g_(g) {}

  std::vector<uint8_t> Build();

 private:
  const GameData& g_;
  std::vector<std::string> strings_;
  std::map<std::string, uint32_t> stringIndex_;
  std::map<std::string, Piece> pieces_;
  std::vector<Piece> raws_;
  std::vector<uint32_t> codePos_;  // where each code entry's bytes lie in the CODE payload
  std::vector<uint32_t> stringEntry_;  // where each string's entry lies in the STRG payload
  bool newFormat_ = true;

  uint32_t Intern(const std::string& text) {
    auto it = stringIndex_.find(text);
    if (it != stringIndex_.end()) return it->second;
    uint32_t i = (uint32_t)strings_.size();
    strings_.push_back(text);
    stringIndex_[text] = i;
    return i;
  }
  void Str(Piece& p, const std::string& text, bool emptyIsNull) {
    if (emptyIsNull && text.empty()) {
      p.U32(0);
      return;
    }
    p.fixups.push_back({Fixup::STRING, p.Size(), Intern(text), 0});
    p.U32(0);
  }
  void CodeAddress(Piece& p, const Ref& r) {
    p.fixups.push_back({Fixup::CODE, p.Size(), (uint32_t)r.code, r.offset});
    p.U32(0);
  }
  // A variable's or function's occurrence count and the address of its first
  // occurrence (0 when it has none).
  void Occurrences(Piece& p, const Link& l) {
    p.U32((uint32_t)((int64_t)l.refs.size() + l.extraCount));
    if (l.firstAddress) {
      p.U32(*l.firstAddress);
    } else if (l.refs.empty()) {
      p.U32(0);
    } else {
      CodeAddress(p, l.refs[0]);
    }
  }
  const CodeEntry& CodeOf(const Ref& r, const char* what, const std::string& name) const {
    if (r.code < 0 || (size_t)r.code >= g_.code.size()) {
      throw std::runtime_error(std::string(what) + " " + name + ": occurrence in a code entry that does not exist");
    }
    return g_.code[(size_t)r.code];
  }

  void BuildHeader();
  void BuildCode();
  void BuildChain(const Link& l, bool variable);
  void BuildVari();
  void BuildFunc();
  void BuildScripts();
  void BuildGlobals();
  void BuildPages();
  void BuildTextures();
  void BuildTextureGroups();
  void BuildEmbedded();
  void BuildSprites();
  void BuildFonts();
  void BuildBackgrounds();
  std::vector<uint32_t> pagePos_;  // where each page item lies in the TPAG payload
  void BuildOptions();
  void BuildObjects();
  void BuildPaths();
  void BuildShaders();
  void BuildParticles();
  void BuildExtensions();
  void BuildRooms();
  void TileList(Piece& p, const std::vector<RoomTile>& tiles);
  void Layer(Piece& p, const RoomLayer& l);
  void BuildSounds();
  void BuildAudio();
  void BuildAudioGroups();
  void BuildStrings();
  void BuildRaw();
  void BuildTimeLines();
  void BuildCurves();
  void CurveChannels(Piece& p, const std::vector<CurveChannel>& channels);
  void BuildSequences();
  void EventKeyframes(Piece& p, const std::vector<SequenceEventKeyframe>& list, bool moments);
  void Track(Piece& p, const SequenceTrack& t);
};

void Builder::BuildHeader() {
  const Header& h = g_.header;
  Piece& p = pieces_["GEN8"];
  p.tag = h.tag;
  const int v = h.version;
  uint32_t orderWord = v < 8 ? 11 : v < 10 ? 25 : v == 10 ? 26 : v == 11 ? 28 : v == 12 ? 30 : v == 13 ? 31 : 32;
  std::map<uint32_t, uint32_t> raw(h.words.begin(), h.words.end());
  for (uint32_t w = 0; w < orderWord; ++w) {
    if (raw.count(w)) {
      p.U32(raw[w]);
      continue;
    }
    switch (w) {
      case 0: p.U32((uint32_t)h.debuggerDisabled | ((uint32_t)h.version << 8)); break;
      case 2: Str(p, h.configName, true); break;
      case 3: p.U32(h.lastInstanceId); break;
      case 4: p.U32(h.lastTileId); break;
      case 5: p.U32(h.gameId); break;
      case 6: p.Raw(h.guid, 16); w = 9; break;
      case 10: Str(p, h.gameName, true); break;
      case 11: p.U32(h.major); break;
      case 15: p.U32(h.windowWidth); break;
      case 16: p.U32(h.windowHeight); break;
      case 17: p.U32(h.flags); break;
      case 25: v >= 10 ? Str(p, h.displayName, true) : p.U32(0); break;
      case 28: p.U32(v >= 12 ? (uint32_t)h.featureMask : 0); break;
      case 29: p.U32(v >= 12 ? (uint32_t)(h.featureMask >> 32) : 0); break;
      default: p.U32(0); break;
    }
  }
  p.U32((uint32_t)h.roomOrder.size());
  for (int32_t r : h.roomOrder) p.S32(r);
  if (v >= 14) {
    for (int i = 0; i < 10; ++i) p.U32(0);
    p.F32(h.gameSpeed);
  }
}

void Builder::BuildCode() {
  Piece& p = pieces_["CODE"];
  p.tag = "CODE";
  const size_t n = g_.code.size();
  p.U32((uint32_t)n);
  uint32_t table = p.Size();
  for (size_t i = 0; i < n; ++i) p.U32(0);
  codePos_.assign(n, 0);
  if (!newFormat_) {
    for (size_t i = 0; i < n; ++i) {
      const CodeEntry& c = g_.code[i];
      p.Align4();
      uint32_t entry = p.Size();
      Str(p, c.name, false);
      p.U32((uint32_t)c.bytes.size());
      codePos_[i] = p.Size();
      p.Raw(c.bytes.data(), c.bytes.size());
      p.fixups.push_back({Fixup::LOCAL, table + 4 * (uint32_t)i, entry, 0});
    }
    return;
  }
  // Newer format: the byte code first, then the entries that point back at it.
  for (size_t i = 0; i < n; ++i) {
    p.Align4();
    codePos_[i] = p.Size();
    p.Raw(g_.code[i].bytes.data(), g_.code[i].bytes.size());
  }
  p.Align4();
  for (size_t i = 0; i < n; ++i) {
    const CodeEntry& c = g_.code[i];
    uint32_t entry = p.Size();
    p.fixups.push_back({Fixup::LOCAL, table + 4 * (uint32_t)i, entry, 0});
    Str(p, c.name, false);
    p.U32((uint32_t)c.bytes.size());
    p.U16(c.locals);
    p.U16(c.args);
    p.S32((int32_t)codePos_[i] - (int32_t)p.Size());
    p.U32(c.start);
  }
}

// Writes the distances of a chain into the code bytes it runs through.
void Builder::BuildChain(const Link& l, bool variable) {
  const char* what = variable ? "variable" : "function";
  Piece& code = pieces_["CODE"];
  // The patched word: the operand after the instruction, except for functions in the
  // newer format, whose occurrence address is the word itself.
  const uint32_t wordAt = (!variable && newFormat_) ? 0 : 4;
  std::vector<int64_t> addr;
  for (const Ref& r : l.refs) {
    const CodeEntry& c = CodeOf(r, what, l.name);
    if ((uint64_t)r.offset + wordAt + 4 > c.bytes.size()) {
      throw std::runtime_error(std::string(what) + " " + l.name + ": occurrence past the end of " + c.name);
    }
    addr.push_back((int64_t)codePos_[(size_t)r.code] + r.offset);
  }
  for (size_t i = 0; i < addr.size(); ++i) {
    int64_t next = i + 1 < addr.size() ? addr[i + 1] : (l.loop ? addr[0] : addr[i]);
    uint32_t distance = (uint32_t)(next - addr[i]);
    uint32_t at = (uint32_t)addr[i] + wordAt;
    uint32_t word = code.GetU32(at);
    if (!variable) {
      word = distance;
    } else if (newFormat_) {
      word = (word & 0xF0000000u) | (distance & 0x0FFFFFFFu);
    } else {
      word = (word & 0xE0000000u) | (distance & 0x1FFFFFFFu);
    }
    code.SetU32(at, word);
  }
}

void Builder::BuildVari() {
  Piece& p = pieces_["VARI"];
  p.tag = "VARI";
  if (newFormat_) {
    p.U32(g_.variGlobals);
    p.U32(g_.variInstances);
    p.U32(g_.variFlags);
  }
  for (const Link& l : g_.variables) {
    BuildChain(l, true);
    Str(p, l.name, false);
    if (newFormat_) {
      p.S32(l.kind);
      p.S32(l.id);
    }
    Occurrences(p, l);
  }
}

void Builder::BuildFunc() {
  Piece& p = pieces_["FUNC"];
  p.tag = "FUNC";
  if (newFormat_) p.U32((uint32_t)g_.functions.size());
  for (const Link& l : g_.functions) {
    BuildChain(l, false);
    Str(p, l.name, false);
    Occurrences(p, l);
  }
  if (!newFormat_) return;
  p.U32((uint32_t)g_.locals.size());
  for (const CodeLocals& c : g_.locals) {
    p.U32((uint32_t)c.names.size());
    Str(p, c.code, false);
    for (size_t i = 0; i < c.names.size(); ++i) {
      p.U32((uint32_t)i);
      Str(p, c.names[i], false);
    }
  }
}

void Builder::BuildScripts() {
  Piece& p = pieces_["SCPT"];
  p.tag = "SCPT";
  p.PointerList(g_.scripts.size(), [&](size_t i) {
    const Script& s = g_.scripts[i];
    if (!s.present) return false;
    Str(p, s.name, false);
    p.U32(s.codeIndex);
    return true;
  });
}

void Builder::BuildGlobals() {
  Piece& p = pieces_["GLOB"];
  p.tag = "GLOB";
  p.U32((uint32_t)g_.globals.size());
  for (int32_t id : g_.globals) p.S32(id);
}

void Builder::BuildPages() {
  Piece& p = pieces_["TPAG"];
  p.tag = "TPAG";
  p.PointerList(g_.pages.size(), [&](size_t i) {
    pagePos_.push_back(p.Size());
    for (int16_t f : g_.pages[i].fields) p.U16((uint16_t)f);
    return true;
  });
}

void Builder::BuildBackgrounds() {
  if (g_.backgrounds.empty()) return;
  Piece& p = pieces_["BGND"];
  p.tag = "BGND";
  p.PointerList(g_.backgrounds.size(), [&](size_t i) {
    const Background& b = g_.backgrounds[i];
    if (!b.present) return false;
    Str(p, b.name, false);
    p.U32(b.transparent);
    p.U32(b.smooth);
    p.U32(b.preload);
    if (b.page < 0) {
      p.U32(0);
    } else {
      if ((size_t)b.page >= g_.pages.size()) throw std::runtime_error("background " + b.name + ": no page item " + std::to_string(b.page));
      p.fixups.push_back({Fixup::PAGE, p.Size(), (uint32_t)b.page, 0});
      p.U32(0);
    }
    if (b.tileset) {
      p.U32(b.version);
      for (uint32_t w : {b.tileWidth, b.tileHeight, b.borderX, b.borderY, b.columns, b.framesPerTile, b.tileCount, 0u}) p.U32(w);
      p.U32((uint32_t)(b.frameTime & 0xFFFFFFFFu));
      p.U32((uint32_t)(b.frameTime >> 32));
      for (uint32_t id : b.tileIds) p.U32(id);
    }
    return true;
  });
}

void Builder::BuildSprites() {
  if (g_.sprites.empty()) return;
  Piece& p = pieces_["SPRT"];
  p.tag = "SPRT";
  p.PointerList(g_.sprites.size(), [&](size_t i) {
    const Sprite& s = g_.sprites[i];
    if (!s.present) return false;
    Str(p, s.name, false);
    p.S32(s.width);
    p.S32(s.height);
    p.S32(s.bboxLeft);
    p.S32(s.bboxRight);
    p.S32(s.bboxBottom);
    p.S32(s.bboxTop);
    p.U32(s.transparent);
    p.U32(s.smooth);
    p.U32(s.preload);
    p.S32(s.bboxMode);
    p.S32(s.collision);
    p.S32(s.xorigin);
    p.S32(s.yorigin);
    uint32_t nineSliceField = 0;
    if (!s.extended) {
      // The newer runtime reads a count word after a head count of 0.
      const bool after = s.countAfterHead || (s.frames.empty() && g_.header.major > 1);
      p.S32(after ? 0 : (int32_t)s.frames.size());
      if (after) p.U32((uint32_t)s.frames.size());
    } else {
      p.S32(-1);
      p.U32(s.version);
      p.S32(s.type);
      if (s.writeSpeed) {
        p.F32(s.speed);
        p.S32(s.speedType);
        if (s.version >= 2) p.U32(0);
        if (s.version >= 3) {
          nineSliceField = p.Size();
          p.U32(0);
        }
      }
      // Vector and skeletal sprites: their type-specific part as given, in place of
      // frames and masks.
      if (s.type != 0) {
        p.Raw(s.typePayload.data(), s.typePayload.size());
        p.Align4();
        return true;
      }
      p.U32((uint32_t)s.frames.size());
    }
    for (int32_t f : s.frames) {
      if (f < 0) {
        p.U32(0);
        continue;
      }
      if ((size_t)f >= g_.pages.size()) throw std::runtime_error("sprite " + s.name + ": no page item " + std::to_string(f));
      p.fixups.push_back({Fixup::PAGE, p.Size(), (uint32_t)f, 0});
      p.U32(0);
    }
    p.S32(s.maskCount ? *s.maskCount : (int32_t)s.masks.size());
    for (const std::vector<uint8_t>& m : s.masks) p.Raw(m.data(), m.size());
    p.Align4();
    if (s.nineSlice && nineSliceField) {
      p.PointHere(nineSliceField);
      const NineSlice& n = *s.nineSlice;
      p.S32(n.left);
      p.S32(n.top);
      p.S32(n.right);
      p.S32(n.bottom);
      p.U32(n.enabled);
      for (int32_t m : n.modes) p.S32(m);
    }
    return true;
  });
}

void Builder::BuildFonts() {
  if (g_.fonts.empty()) return;
  Piece& p = pieces_["FONT"];
  p.tag = "FONT";
  const bool longer = g_.header.version >= 17;
  p.PointerList(g_.fonts.size(), [&](size_t i) {
    const Font& f = g_.fonts[i];
    if (!f.present) return false;
    Str(p, f.name, false);
    Str(p, f.face, false);
    if (longer) p.F32(f.size);
    else p.S32((int32_t)f.size);
    p.U32(f.bold);
    p.U32(f.italic);
    p.U32(f.packed);
    p.U32(f.last);
    if (f.page >= 0) {
      if ((size_t)f.page >= g_.pages.size()) throw std::runtime_error("font " + f.name + ": no page item");
      p.fixups.push_back({Fixup::PAGE, p.Size(), (uint32_t)f.page, 0});
    }
    p.U32(0);
    p.F32(f.xscale);
    p.F32(f.yscale);
    if (longer) {
      p.S32(f.ascenderOffset);
      p.S32(f.ascender);
      p.S32(f.spread);
      p.S32(f.lineHeight);
    }
    p.U32(f.glyphCount ? *f.glyphCount : (uint32_t)f.glyphs.size());
    const uint32_t table = p.Size();
    for (size_t k = 0; k < f.glyphs.size(); ++k) p.U32(0);
    for (size_t k = 0; k < f.glyphs.size(); ++k) {
      const FontGlyph& gl = f.glyphs[k];
      p.PointHere(table + 4 * (uint32_t)k);
      p.U16(gl.ch);
      for (int16_t v : {gl.x, gl.y, gl.w, gl.h, gl.shift, gl.offset}) p.U16((uint16_t)v);
      p.U16(gl.kerningCount ? *gl.kerningCount : (uint16_t)gl.kerning.size());
      for (auto [c, a] : gl.kerning) {
        p.U16((uint16_t)c);
        p.U16((uint16_t)a);
      }
    }
    return true;
  });
}

void Builder::BuildTextures() {
  Piece& p = pieces_["TXTR"];
  p.tag = "TXTR";
  const size_t n = g_.textures.size();
  std::vector<uint32_t> blobField(n);
  p.PointerList(n, [&](size_t i) {
    const Texture& t = g_.textures[i];
    p.U32(t.flags);
    p.U32(t.mips);
    p.U32((uint32_t)t.blob.size());
    p.U32(t.width);
    p.U32(t.height);
    p.U32(t.group);
    blobField[i] = p.Size();
    p.U32(0);
    return true;
  });
  for (size_t i = 0; i < n; ++i) {
    if (g_.textures[i].external) continue;
    p.Align4();
    p.PointHere(blobField[i]);
    p.Raw(g_.textures[i].blob.data(), g_.textures[i].blob.size());
  }
}

void Builder::BuildTextureGroups() {
  if (g_.textureGroups.empty()) return;
  Piece& p = pieces_["TGIN"];
  p.tag = "TGIN";
  p.U32(g_.textureGroupVersion);
  p.PointerList(g_.textureGroups.size(), [&](size_t i) {
    const TextureGroup& t = g_.textureGroups[i];
    Str(p, t.name, false);
    Str(p, t.directory, false);
    Str(p, t.extension, false);
    p.U32(t.loadType);
    const std::vector<uint32_t>* lists[4] = {&t.textures, &t.sprites, &t.fonts, &t.tilesets};
    const uint32_t at = p.Size();
    for (int l = 0; l < 4; ++l) p.U32(0);
    for (int l = 0; l < 4; ++l) {
      p.PointHere(at + 4 * (uint32_t)l);
      p.U32((uint32_t)lists[l]->size());
      for (uint32_t v : *lists[l]) p.U32(v);
    }
    return true;
  });
}

void Builder::BuildEmbedded() {
  if (g_.embedded.empty()) return;
  Piece& p = pieces_["EMBI"];
  p.tag = "EMBI";
  p.U32(g_.embeddedVersion);
  p.U32((uint32_t)g_.embedded.size());
  const uint32_t table = p.Size();
  for (size_t i = 0; i < g_.embedded.size(); ++i) {
    Str(p, g_.embedded[i].name, true);
    p.U32(0);
  }
  for (size_t i = 0; i < g_.embedded.size(); ++i) {
    p.PointHere(table + 8 * (uint32_t)i + 4);
    for (int16_t f : g_.embedded[i].tpe.fields) p.U16((uint16_t)f);
  }
}

void Builder::BuildOptions() {
  if (!g_.options) return;
  const Options& o = *g_.options;
  Piece& p = pieces_["OPTN"];
  p.tag = "OPTN";
  if (o.older) {
    std::map<uint32_t, uint32_t> words(o.words.begin(), o.words.end());
    for (uint32_t w = 0; w < 35; ++w) {
      if (w == 26) {
        Str(p, o.text, true);
      } else {
        p.U32(words.count(w) ? words[w] : 0);
      }
    }
  } else {
    p.U32(0x80000000u);
    p.U32(o.layoutVersion);
    p.U32((uint32_t)o.flags);
    p.U32((uint32_t)(o.flags >> 32));
    p.S32(o.numberA);
    p.U32(o.windowColour);
    while (p.Size() < 36) p.U32(0);
    p.S32(o.numberB);
    p.S32(o.numberC);
    while (p.Size() < 52) p.U32(0);
    Str(p, o.text, true);
    p.S32(o.flag56);
  }
  p.U32((uint32_t)o.constants.size());
  for (const auto& c : o.constants) {
    Str(p, c.first, false);
    Str(p, c.second, false);
  }
}

// Object entries, then per object its handler lists, handler entries and action
// records (each action record is sixteen words; word 8 is the code index).
void Builder::BuildObjects() {
  Piece& p = pieces_["OBJT"];
  p.tag = "OBJT";
  const int v = g_.header.version;
  p.PointerList(g_.objects.size(), [&](size_t i) {
    const Object& o = g_.objects[i];
    if (!o.present) return false;
    Str(p, o.name, false);
    p.S32(o.sprite);
    p.U32(o.visible);
    p.U32(o.managed);
    p.U32(o.solid);
    p.S32(o.depth);
    p.U32(o.persistent);
    p.S32(o.parent);
    p.S32(o.mask);
    if (v >= 6) {
      p.U32(o.physics);
      p.U32(o.sensor);
      p.S32(o.shape);
      p.F32(o.density);
      p.F32(o.restitution);
      p.S32(o.group);
      p.F32(o.linearDamping);
      p.F32(o.angularDamping);
      p.S32((int32_t)o.points.size());
      if (v >= 9) {
        p.F32(o.friction);
        p.U32(o.awake);
        p.U32(o.kinematic);
      }
      for (const auto& pt : o.points) {
        p.F32(pt.first);
        p.F32(pt.second);
      }
    }
    int32_t types = 0;
    for (const ObjectEvent& e : o.events) {
      if (e.type < 0) throw std::runtime_error("object " + o.name + ": negative event type");
      if (e.type + 1 > types) types = e.type + 1;
    }
    p.PointerList((size_t)types, [&](size_t t) {
      std::vector<const ObjectEvent*> handlers;
      for (const ObjectEvent& e : o.events) {
        if (e.type == (int32_t)t) handlers.push_back(&e);
      }
      p.PointerList(handlers.size(), [&](size_t h) {
        const ObjectEvent& e = *handlers[h];
        p.U32(e.subtype);
        p.PointerList(e.actions, [&](size_t) {
          for (int w = 0; w < 16; ++w) p.S32(w == 8 ? e.code : 0);
          return true;
        });
        return true;
      });
      return true;
    });
    return true;
  });
}

// Time lines {name, moment count, moments {step, event record}}; an event record is an
// action list of one action whose word 8 is the code index.
void Builder::BuildTimeLines() {
  Piece& p = pieces_["TMLN"];
  p.tag = "TMLN";
  p.PointerList(g_.timeLines.size(), [&](size_t i) {
    const TimeLine& t = g_.timeLines[i];
    if (!t.present) return false;
    Str(p, t.name, true);
    p.U32((uint32_t)t.moments.size());
    const uint32_t table = p.Size();
    for (const TimeLineMoment& m : t.moments) {
      p.S32(m.step);
      p.U32(0);
    }
    for (size_t j = 0; j < t.moments.size(); ++j) {
      if (t.moments[j].code < 0) continue;
      p.PointHere(table + 8 * (uint32_t)j + 4);
      p.PointerList(1, [&](size_t) {
        for (int w = 0; w < 16; ++w) p.S32(w == 8 ? t.moments[j].code : 0);
        return true;
      });
    }
    return true;
  });
}

void Builder::CurveChannels(Piece& p, const std::vector<CurveChannel>& channels) {
  p.U32((uint32_t)channels.size());
  for (const CurveChannel& c : channels) {
    Str(p, c.name, true);
    p.S32(c.type);
    p.U32(c.iterations);
    p.U32((uint32_t)c.points.size());
    for (const CurvePoint& pt : c.points) {
      p.F32(pt.x);
      p.F32(pt.value);
      p.F32(pt.inX);
      p.F32(pt.inY);
      p.F32(pt.outX);
      p.F32(pt.outY);
    }
  }
}

// Curves {name, unused word, channel count, channels {name, type, iterations, point
// count, points of six floats}}.
void Builder::BuildCurves() {
  Piece& p = pieces_["ACRV"];
  p.tag = "ACRV";
  p.U32(0);
  p.PointerList(g_.curves.size(), [&](size_t i) {
    const AnimCurve& c = g_.curves[i];
    if (!c.present) return false;
    Str(p, c.name, true);
    p.U32(0);
    CurveChannels(p, c.channels);
    return true;
  });
}

void Builder::EventKeyframes(Piece& p, const std::vector<SequenceEventKeyframe>& list, bool moments) {
  p.U32((uint32_t)list.size());
  for (const SequenceEventKeyframe& k : list) {
    p.F32(k.time);
    p.F32(k.length);
    p.U32(k.stretch ? 1 : 0);
    p.U32(k.disabled ? 1 : 0);
    p.S32((int32_t)k.channels.size());
    for (const SequenceEventChannel& c : k.channels) {
      p.S32(c.channel);
      const int32_t count = c.count ? *c.count : (int32_t)c.names.size();
      p.S32(count);
      if (moments) {
        if (count > 0) Str(p, c.names.empty() ? std::string() : c.names[0], true);
      } else {
        for (const std::string& n : c.names) Str(p, n, true);
      }
    }
  }
}

void Builder::Track(Piece& p, const SequenceTrack& t) {
  if (t.type.empty()) {
    p.U32(0);
  } else {
    Str(p, "GM" + t.type, false);
  }
  Str(p, t.name, true);
  p.S32(t.subType);
  p.S32(t.traits);
  p.U32(t.applyOnce ? 1 : 0);
  p.S32((int32_t)t.tags.size());
  p.S32((int32_t)t.curves.size());
  p.S32((int32_t)t.tracks.size());
  for (const auto& [kind, link] : t.tags) {
    p.S32(kind);
    if (kind == 0) p.S32(link);
  }
  for (const OwnedCurve& c : t.curves) {
    Str(p, c.typeName, true);
    if (c.typeName == "KWAnimCurve") {
      p.U32(0);
      CurveChannels(p, c.curve.channels);
    }
  }
  for (const SequenceTrack& sub : t.tracks) Track(p, sub);
  static const char* const kNoKeyframes[] = {"GroupTrack", "ClipMaskTrack", "ClipMask_Mask", "ClipMask_Subject"};
  for (const char* n : kNoKeyframes) {
    if (t.type == n) return;
  }
  p.Align4();
  const bool parameter = t.type == "RealTrack" || t.type == "ColourTrack";
  if (parameter) p.S32(t.interpolation);
  p.U32((uint32_t)t.keyframes.size());
  for (const SequenceKeyframe& k : t.keyframes) {
    p.F32(k.time);
    p.F32(k.length);
    p.U32(k.stretch ? 1 : 0);
    p.U32(k.disabled ? 1 : 0);
    p.S32((int32_t)k.keys.size());
    for (const SequenceKey& key : k.keys) {
      p.S32(key.channel);
      if (parameter) {
        if (t.type == "RealTrack") {
          p.F32(key.real);
        } else {
          p.S32(key.index);
        }
        p.S32(key.curve ? 1 : 0);
        p.S32(key.curveIndex);
        if (key.curve) {
          p.U32(0);
          CurveChannels(p, key.curve->channels);
        }
      } else if (t.type == "BoolTrack") {
        p.U32(key.boolean);
      } else if (t.type == "StringTrack") {
        Str(p, key.text, true);
      } else if (t.type == "AudioTrack") {
        p.S32(key.index);
        p.S32(key.emitter);
        p.S32(key.mode);
      } else if (t.type == "TextTrack") {
        Str(p, key.text, true);
        p.S32(key.wrap);
        p.S32(key.alignment);
        p.S32(key.index);
      } else {
        p.S32(key.index);
      }
    }
  }
}

// Sequences {name, loop mode, speed, speed type, length, x and y origin, volume, message
// keyframes, tracks, event handlers, moment keyframes}.
void Builder::BuildSequences() {
  Piece& p = pieces_["SEQN"];
  p.tag = "SEQN";
  p.U32(0);
  p.PointerList(g_.sequences.size(), [&](size_t i) {
    const Sequence& s = g_.sequences[i];
    if (!s.present) return false;
    Str(p, s.name, true);
    p.S32(s.loopmode);
    p.F32(s.speed);
    p.S32(s.speedType);
    p.F32(s.length);
    p.S32(s.xorigin);
    p.S32(s.yorigin);
    p.F32(s.volume);
    EventKeyframes(p, s.messages, false);
    p.U32((uint32_t)s.tracks.size());
    for (const SequenceTrack& t : s.tracks) Track(p, t);
    p.U32((uint32_t)s.handlers.size());
    for (const auto& [slot, name] : s.handlers) {
      p.S32(slot);
      Str(p, name, true);
    }
    EventKeyframes(p, s.moments, true);
    return true;
  });
}

// Path entries {name, kind, closed, precision, point count, points {x, y, speed}}.
void Builder::BuildPaths() {
  Piece& p = pieces_["PATH"];
  p.tag = "PATH";
  p.PointerList(g_.paths.size(), [&](size_t i) {
    const Path& path = g_.paths[i];
    if (!path.present) return false;
    Str(p, path.name, false);
    p.U32(path.smooth ? 1 : 0);
    p.U32(path.closed ? 1 : 0);
    p.U32(path.precision);
    p.U32((uint32_t)path.points.size());
    for (const PathPoint& pt : path.points) {
      p.F32(pt.x);
      p.F32(pt.y);
      p.F32(pt.speed);
    }
    return true;
  });
}

// Shader entries {name, type, six source texts, vertex blob, pixel blob, attribute
// count, attribute names}, each followed by its blobs.
void Builder::BuildShaders() {
  Piece& p = pieces_["SHDR"];
  p.tag = "SHDR";
  p.PointerList(g_.shaders.size(), [&](size_t i) {
    const ShaderEntry& e = g_.shaders[i];
    if (!e.present) return false;
    Str(p, e.name, false);
    p.U32(e.type);
    for (const std::string& source : e.sources) Str(p, source, true);
    const uint32_t blobs = p.Size();
    p.U32(0);
    p.U32(0);
    p.U32((uint32_t)e.attributes.size());
    for (const std::string& a : e.attributes) Str(p, a, false);
    const std::vector<uint8_t>* parts[2] = {&e.vertexBlob, &e.pixelBlob};
    for (int k = 0; k < 2; ++k) {
      if (parts[k]->empty()) continue;
      p.Align4();
      p.PointHere(blobs + 4 * (uint32_t)k);
      p.Raw(parts[k]->data(), parts[k]->size());
    }
    p.Align4();
    return true;
  });
}

// PSEM and PSYS: an unread word, then a pointer list of entries.
void Builder::BuildParticles() {
  Piece& e = pieces_["PSEM"];
  e.tag = "PSEM";
  e.U32(1);
  e.PointerList(g_.particleEmitters.size(), [&](size_t i) {
    const ParticleEmitter& pe = g_.particleEmitters[i];
    Str(e, pe.name, false);
    for (size_t k = 0; k < 47; ++k) e.U32(k < pe.words.size() ? pe.words[k] : 0);
    return true;
  });
  Piece& s = pieces_["PSYS"];
  s.tag = "PSYS";
  s.U32(1);
  s.PointerList(g_.particleSystems.size(), [&](size_t i) {
    const ParticleSystem& ps = g_.particleSystems[i];
    Str(s, ps.name, false);
    s.S32(ps.xorigin);
    s.S32(ps.yorigin);
    s.S32(ps.newestFirst);
    s.U32((uint32_t)ps.emitters.size());
    for (int32_t v : ps.emitters) s.S32(v);
    return true;
  });
}

// The package table, then per package its entry, file list, files with their
// functions, and option list with its options. Every offset is a file offset.
void Builder::BuildExtensions() {
  Piece& p = pieces_["EXTN"];
  p.tag = "EXTN";
  p.PointerList(g_.extensions.size(), [&](size_t i) {
    const Extension& e = g_.extensions[i];
    if (!e.present) return false;
    Str(p, e.maker, false);
    Str(p, e.name, false);
    Str(p, e.version, false);
    Str(p, e.className, true);
    const uint32_t lists = p.Size();
    p.U32(0);
    p.U32(0);

    p.PointHere(lists);
    p.PointerList(e.files.size(), [&](size_t f) {
      const ExtensionFile& file = e.files[f];
      Str(p, file.fileName, false);
      Str(p, file.finalFunction, false);
      Str(p, file.initFunction, false);
      p.S32(file.kind);
      p.PointerList(file.functions.size(), [&](size_t k) {
        const ExtensionFunction& fn = file.functions[k];
        Str(p, fn.name, false);
        p.S32(fn.id);
        p.S32(fn.callKind);
        p.S32(fn.resultType);
        Str(p, fn.externalName, false);
        p.S32(fn.argCount ? *fn.argCount : (int32_t)fn.argTypes.size());
        for (int32_t t : fn.argTypes) p.S32(t);
        return true;
      });
      return true;
    });

    p.PointHere(lists + 4);
    p.PointerList(e.options.size(), [&](size_t o) {
      const ExtensionOption& opt = e.options[o];
      Str(p, opt.name, false);
      Str(p, opt.value, false);
      p.S32(opt.kind);
      return true;
    });
    return true;
  });
}

// Room entries {name, caption, width, height, speed, persistent, colour, show colour,
// creation code, u16 flags, s16 format, offsets of the background, view, instance and
// tile lists, physics words, then from format 2 the layer list offset and from format 3
// the sequence list offset}; a list is {count, record offsets}; a background is 10
// words, a view 14, an instance record and a tile 12.
void Builder::BuildRooms() {
  Piece& p = pieces_["ROOM"];
  p.tag = "ROOM";
  p.PointerList(g_.rooms.size(), [&](size_t i) {
    const Room& r = g_.rooms[i];
    if (!r.present) return false;
    const int16_t format = r.format ? r.format : !r.sequences.empty() ? 3 : !r.layers.empty() ? 2 : 1;
    Str(p, r.name, false);
    Str(p, r.caption, true);
    p.S32(r.width);
    p.S32(r.height);
    p.S32(r.speed);
    p.U32(r.persistent ? 1 : 0);
    p.U32(r.colour);
    p.U32(r.showColour ? 1 : 0);
    p.S32(r.creationCode);
    p.U16(r.flags);
    p.U16((uint16_t)format);
    const uint32_t lists = p.Size();
    for (int l = 0; l < 4; ++l) p.U32(0);  // backgrounds, views, instances, tiles
    p.U32(r.physics ? 1 : 0);
    for (int w = 0; w < 4; ++w) p.U32(0);  // unused words
    p.F32(r.gravityX);
    p.F32(r.gravityY);
    p.F32(r.pixelsToMetres);
    const uint32_t more = p.Size();
    if (format >= 2) p.U32(0);  // layers
    if (format >= 3) p.U32(0);  // sequences

    p.PointHere(lists);
    p.PointerList(r.backgrounds.size(), [&](size_t b) {
      const RoomBackground& bg = r.backgrounds[b];
      for (int32_t w : {(int32_t)bg.visible, (int32_t)bg.foreground, bg.index, bg.x, bg.y, (int32_t)bg.tileH,
                        (int32_t)bg.tileV, bg.speedX, bg.speedY, (int32_t)bg.stretch}) {
        p.S32(w);
      }
      return true;
    });

    p.PointHere(lists + 4);
    p.PointerList(r.views.size(), [&](size_t v) {
      const RoomView& view = r.views[v];
      for (int32_t w : {(int32_t)view.visible, view.x, view.y, view.width, view.height, view.portX, view.portY,
                        view.portWidth, view.portHeight, view.borderX, view.borderY, view.speedX, view.speedY,
                        view.follow}) {
        p.S32(w);
      }
      return true;
    });

    p.PointHere(lists + 8);
    p.PointerList(r.instances.size(), [&](size_t k) {
      const RoomInstance& inst = r.instances[k];
      p.S32(inst.x);
      p.S32(inst.y);
      p.S32(inst.object);
      p.S32(inst.id);
      p.S32(inst.creationCode);
      p.F32(inst.xscale);
      p.F32(inst.yscale);
      p.F32(inst.imageSpeed);
      p.S32(inst.imageIndex);
      p.U32(inst.colour);
      p.F32(inst.angle);
      p.S32(inst.preCreateCode);
      return true;
    });

    p.PointHere(lists + 12);
    TileList(p, r.tiles);

    if (format >= 2) {
      p.PointHere(more);
      p.PointerList(r.layers.size(), [&](size_t k) {
        Layer(p, r.layers[k]);
        return true;
      });
    }
    if (format >= 3) {
      p.PointHere(more + 4);
      p.U32((uint32_t)r.sequences.size());
      for (int32_t seq : r.sequences) p.S32(seq);
    }
    return true;
  });
}

void Builder::TileList(Piece& p, const std::vector<RoomTile>& tiles) {
  p.PointerList(tiles.size(), [&](size_t k) {
    const RoomTile& t = tiles[k];
    for (int32_t w : {t.x, t.y, t.background, t.sourceX, t.sourceY, t.width, t.height, t.depth, t.id}) p.S32(w);
    p.F32(t.xscale);
    p.F32(t.yscale);
    p.U32(t.colour);
    return true;
  });
}

// A layer record {name, id, type, depth, x, y, hspeed, vspeed, visible, effect enabled,
// effect type, parameter count, parameters {kind, name, value}}, then its type's data.
void Builder::Layer(Piece& p, const RoomLayer& l) {
  Str(p, l.name, true);
  p.S32(l.id);
  p.S32(l.type);
  p.S32(l.depth);
  p.F32(l.x);
  p.F32(l.y);
  p.F32(l.hspeed);
  p.F32(l.vspeed);
  p.U32(l.visible ? 1 : 0);
  p.U32(l.effectEnabled ? 1 : 0);
  Str(p, l.effectType, true);
  p.U32((uint32_t)l.params.size());
  for (const LayerEffectParam& param : l.params) {
    p.U32(param.kind);
    Str(p, param.name, true);
    Str(p, param.value, true);
  }
  switch (l.type) {
    case 1: {
      const LayerBackground& b = l.background;
      for (int32_t w : {(int32_t)b.visible, (int32_t)b.foreground, b.sprite, (int32_t)b.tileH, (int32_t)b.tileV,
                        (int32_t)b.stretch}) {
        p.S32(w);
      }
      p.U32(b.colour);
      p.F32(b.imageIndex);
      p.F32(b.imageSpeed);
      p.S32(b.speedType);
      break;
    }
    case 2:
      p.U32((uint32_t)l.instances.size());
      for (int32_t id : l.instances) p.S32(id);
      break;
    case 3: {
      const uint32_t lists = p.Size();
      for (int k = 0; k < 4; ++k) p.U32(0);
      auto sprites = [&](const std::vector<LayerSprite>& items) {
        p.PointerList(items.size(), [&](size_t k) {
          const LayerSprite& s = items[k];
          Str(p, s.name, true);
          p.S32(s.index);
          p.S32(s.x);
          p.S32(s.y);
          p.F32(s.xscale);
          p.F32(s.yscale);
          p.U32(s.colour);
          p.F32(s.speed);
          p.S32(s.speedType);
          p.F32(s.frame);
          p.F32(s.angle);
          return true;
        });
      };
      if (!l.tiles.empty()) {
        p.PointHere(lists);
        TileList(p, l.tiles);
      }
      if (!l.sprites.empty()) {
        p.PointHere(lists + 4);
        sprites(l.sprites);
      }
      if (!l.sequences.empty()) {
        p.PointHere(lists + 8);
        sprites(l.sequences);
      }
      if (!l.particles.empty()) {
        p.PointHere(lists + 12);
        p.PointerList(l.particles.size(), [&](size_t k) {
          const LayerParticle& s = l.particles[k];
          Str(p, s.name, true);
          p.S32(s.asset);
          p.S32(s.x);
          p.S32(s.y);
          p.F32(s.xscale);
          p.F32(s.yscale);
          p.U32(s.colour);
          p.F32(s.angle);
          return true;
        });
      }
      break;
    }
    case 4:
      p.S32(l.tileset);
      p.S32(l.tilemapWidth);
      p.S32(l.tilemapHeight);
      for (uint32_t c : l.cells) p.U32(c);
      break;
    default:
      break;
  }
}

// SOND: u32 count, record offsets (0: no sound), records of nine words {name, kind, 0,
// file name, 0, f32 volume, f32 pitch, group, audio data index}.
void Builder::BuildSounds() {
  Piece& p = pieces_["SOND"];
  p.tag = "SOND";
  p.PointerList(g_.sounds.size(), [&](size_t i) {
    const Sound& s = g_.sounds[i];
    if (!s.present) return false;
    Str(p, s.name, false);
    p.S32(s.kind);
    p.U32(0);
    Str(p, s.fileName, true);
    p.U32(0);
    p.F32(s.volume);
    p.F32(s.pitch);
    p.S32(s.group);
    p.S32(s.audioData);
    return true;
  });
}

// AUDO: u32 count, entry offsets (0: no data), entries {u32 length, bytes} on 4-byte
// boundaries.
void Builder::BuildAudio() {
  Piece& p = pieces_["AUDO"];
  p.tag = "AUDO";
  p.PointerList(g_.audio.size(), [&](size_t i) {
    const AudioEntry& a = g_.audio[i];
    if (!a.present) return false;
    p.U32((uint32_t)a.bytes.size());
    p.Raw(a.bytes.data(), a.bytes.size());
    p.Align4();
    return true;
  });
}

// AGRP: u32 count, record offsets, records {name}.
void Builder::BuildAudioGroups() {
  Piece& p = pieces_["AGRP"];
  p.tag = "AGRP";
  p.PointerList(g_.audioGroups.size(), [&](size_t i) {
    Str(p, g_.audioGroups[i], false);
    return true;
  });
}

void Builder::BuildRaw() {
  for (const RawChunk& r : g_.raw) {
    if (r.tag.size() != 4) throw std::runtime_error("raw chunk tag '" + r.tag + "' is not four characters");
    Piece p;
    p.tag = r.tag;
    p.bytes = r.bytes;
    for (const auto& s : r.strings) {
      if ((uint64_t)s.first + 4 > p.bytes.size()) throw std::runtime_error("raw chunk " + r.tag + ": string past its end");
      p.fixups.push_back({Fixup::STRING, s.first, Intern(s.second), 0});
    }
    for (const auto& l : r.locals) {
      if ((uint64_t)l.first + 4 > p.bytes.size()) throw std::runtime_error("raw chunk " + r.tag + ": offset past its end");
      p.fixups.push_back({Fixup::LOCAL, l.first, l.second, 0});
    }
    raws_.push_back(std::move(p));
  }
}

// Each string: u32 length, the text and a NUL. The list points at the length word; a
// string field points at the text.
void Builder::BuildStrings() {
  for (const std::string& s : g_.strings) Intern(s);
  Piece& p = pieces_["STRG"];
  p.tag = "STRG";
  const size_t n = strings_.size();
  p.U32((uint32_t)n);
  uint32_t table = p.Size();
  for (size_t i = 0; i < n; ++i) p.U32(0);
  for (size_t i = 0; i < n; ++i) {
    p.Align4();
    p.fixups.push_back({Fixup::LOCAL, table + 4 * (uint32_t)i, p.Size(), 0});
    stringEntry_.push_back(p.Size());
    p.U32((uint32_t)strings_[i].size());
    p.Raw(strings_[i].data(), strings_[i].size());
    p.U8(0);
  }
}

std::vector<uint8_t> Builder::Build() {
  newFormat_ = g_.header.version >= 15;
  BuildHeader();
  BuildCode();
  BuildVari();
  BuildFunc();
  BuildScripts();
  BuildGlobals();
  BuildPages();
  BuildTextures();
  BuildTextureGroups();
  BuildEmbedded();
  BuildSprites();
  BuildFonts();
  BuildBackgrounds();
  BuildOptions();
  BuildObjects();
  BuildPaths();
  BuildShaders();
  BuildParticles();
  BuildExtensions();
  BuildRooms();
  BuildSounds();
  BuildAudio();
  BuildAudioGroups();
  BuildTimeLines();
  BuildCurves();
  BuildSequences();
  BuildRaw();
  BuildStrings();  // last: every text is interned by now

  std::vector<std::string> order = g_.order;
  if (order.empty()) {
    order.push_back("GEN8");
    if (!g_.code.empty()) order.push_back("CODE");
    if (!g_.variables.empty()) order.push_back("VARI");
    if (!g_.scripts.empty()) order.push_back("SCPT");
    if (!g_.functions.empty()) order.push_back("FUNC");
    if (!g_.globals.empty()) order.push_back("GLOB");
    if (!g_.pages.empty()) order.push_back("TPAG");
    if (!g_.textures.empty()) order.push_back("TXTR");
    if (!g_.textureGroups.empty()) order.push_back("TGIN");
    if (!g_.embedded.empty()) order.push_back("EMBI");
    if (!g_.sprites.empty()) order.push_back("SPRT");
    if (!g_.fonts.empty()) order.push_back("FONT");
    if (!g_.backgrounds.empty()) order.push_back("BGND");
    if (g_.options) order.push_back("OPTN");
    if (!g_.objects.empty()) order.push_back("OBJT");
    if (!g_.paths.empty()) order.push_back("PATH");
    if (!g_.particleEmitters.empty()) order.push_back("PSEM");
    if (!g_.particleSystems.empty()) order.push_back("PSYS");
    if (!g_.extensions.empty()) order.push_back("EXTN");
    // Asset curves before the sequences (whose track curves take later curve slots),
    // the sequences before the rooms that list them.
    if (!g_.timeLines.empty()) order.push_back("TMLN");
    if (!g_.curves.empty()) order.push_back("ACRV");
    if (!g_.sequences.empty()) order.push_back("SEQN");
    if (!g_.rooms.empty()) order.push_back("ROOM");
    if (!g_.sounds.empty()) order.push_back("SOND");
    if (!g_.audioGroups.empty()) order.push_back("AGRP");
    if (!g_.shaders.empty()) order.push_back("SHDR");
    for (const Piece& r : raws_) order.push_back(r.tag);
    if (!g_.audio.empty()) order.push_back("AUDO");
    order.push_back("STRG");
  }

  // Lay out: the header chunk answers to its own tag as well as to "GEN8".
  std::vector<Piece*> layout;
  std::vector<bool> rawUsed(raws_.size(), false);
  for (const std::string& tag : order) {
    Piece* p = nullptr;
    bool isRaw = false;
    for (size_t i = 0; i < raws_.size() && !p; ++i) {
      if (!rawUsed[i] && raws_[i].tag == tag) {
        rawUsed[i] = true;
        p = &raws_[i];
        isRaw = true;
      }
    }
    if (!p) {
      auto it = pieces_.find(tag);
      if (it == pieces_.end() && tag == g_.header.tag) it = pieces_.find("GEN8");
      if (it == pieces_.end()) throw std::runtime_error("no chunk to write for '" + tag + "' in the order");
      if (it->second.used) throw std::runtime_error("chunk '" + tag + "' named twice in the order");
      p = &it->second;
    }
    p->used = true;
    // Chunks the writer builds itself end on a multiple of 4, so every chunk starts
    // aligned and the entries readers take in place (page entries) are aligned too.
    // Raw chunks are written exactly as given.
    if (!isRaw) p->Align4();
    // Keyframe sections are aligned to the file: the sequences' payload starts at a
    // multiple of 4, the chunk before it padded as needed.
    if (p->tag == "SEQN" && !layout.empty()) {
      size_t at = 8;
      for (Piece* q : layout) at += 8 + q->Size();
      while ((at + 8) % 4) {
        layout.back()->U8(0);
        ++at;
      }
    }
    layout.push_back(p);
  }
  std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
  for (Piece* p : layout) {
    if (p->tag.size() != 4) throw std::runtime_error("chunk tag '" + p->tag + "' is not four characters");
    file.insert(file.end(), p->tag.begin(), p->tag.end());
    uint32_t size = p->Size();
    file.insert(file.end(), (uint8_t*)&size, (uint8_t*)&size + 4);
    p->pos = (uint32_t)file.size();
    file.insert(file.end(), p->bytes.begin(), p->bytes.end());
  }

  const Piece& strg = pieces_["STRG"];
  const Piece& code = pieces_["CODE"];
  for (Piece* p : layout) {
    for (const Fixup& f : p->fixups) {
      uint32_t value = 0;
      switch (f.kind) {
        case Fixup::LOCAL: value = p->pos + f.a; break;
        case Fixup::STRING:
          if (!strg.used) throw std::runtime_error("strings are used but STRG is not in the order");
          value = strg.pos + stringEntry_[f.a] + 4;
          break;
        case Fixup::PAGE: {
          const Piece& tpag = pieces_["TPAG"];
          if (!tpag.used) throw std::runtime_error("sprites name page items but TPAG is not in the order");
          value = tpag.pos + pagePos_[f.a];
          break;
        }
        case Fixup::CODE:
          if (!code.used) throw std::runtime_error("occurrences are used but CODE is not in the order");
          value = code.pos + codePos_[f.a] + f.b;
          break;
      }
      PutU32(file, p->pos + f.at, value);
    }
  }

  uint32_t formSize = (uint32_t)(file.size() - 8) + (uint32_t)g_.damage.formSizeDelta;
  PutU32(file, 4, formSize);
  if (!g_.damage.pastEndTag.empty()) {
    uint32_t size = 0;
    uint32_t at = FindChunk(file, g_.damage.pastEndTag.c_str(), &size);
    if (!at) throw std::runtime_error("damage: no chunk " + g_.damage.pastEndTag);
    PutU32(file, at - 4, size + g_.damage.pastEndBy);
  }
  for (const Patch& patch : g_.damage.patches) {
    uint32_t size = 0;
    uint32_t at = FindChunk(file, patch.tag.c_str(), &size);
    if (!at || (uint64_t)patch.offset + 4 > size) throw std::runtime_error("damage: no place " + patch.tag);
    PutU32(file, at + patch.offset, patch.value);
  }
  return file;
}

}  // namespace

std::vector<uint8_t> Write(const GameData& data) { return Builder(data).Build(); }

std::vector<uint8_t> WavImage(int channels, int bits, int rate, const std::vector<uint8_t>& pcm, int formatTag) {
  Piece p;
  p.Raw("RIFF", 4);
  p.U32(0);
  p.Raw("WAVE", 4);
  p.Raw("fmt ", 4);
  p.U32(16);
  p.U16((uint16_t)formatTag);
  p.U16((uint16_t)channels);
  p.U32((uint32_t)rate);
  const uint32_t align = (uint32_t)(channels * bits / 8);
  p.U32((uint32_t)rate * align);
  p.U16((uint16_t)align);
  p.U16((uint16_t)bits);
  p.Raw("data", 4);
  p.U32((uint32_t)pcm.size());
  p.Raw(pcm.data(), pcm.size());
  if (pcm.size() & 1) p.U8(0);
  p.SetU32(4, p.Size() - 8);
  return p.bytes;
}

std::vector<uint8_t> WriteAudioGroupFile(const std::vector<AudioEntry>& entries) {
  Piece p;
  p.Raw("FORM", 4);
  p.U32(0);
  p.Raw("AUDO", 4);
  p.U32(0);
  const uint32_t table = p.Size() + 4;
  p.U32((uint32_t)entries.size());
  for (size_t i = 0; i < entries.size(); ++i) p.U32(0);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].present) continue;
    p.SetU32(table + 4 * (uint32_t)i, p.Size());
    p.U32((uint32_t)entries[i].bytes.size());
    p.Raw(entries[i].bytes.data(), entries[i].bytes.size());
    p.Align4();
  }
  p.SetU32(4, p.Size() - 8);
  p.SetU32(12, p.Size() - 16);
  return p.bytes;
}

std::string Base64(const std::string& text) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < text.size(); i += 3) {
    uint32_t v = ((uint32_t)(uint8_t)text[i] << 16) | ((uint32_t)(uint8_t)text[i + 1] << 8) | (uint8_t)text[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  if (i < text.size()) {
    uint32_t v = (uint32_t)(uint8_t)text[i] << 16;
    if (i + 1 < text.size()) v |= (uint32_t)(uint8_t)text[i + 1] << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < text.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

uint32_t GetU32(const std::vector<uint8_t>& file, uint32_t at) {
  uint32_t v = 0;
  if ((uint64_t)at + 4 <= file.size()) std::memcpy(&v, &file[at], 4);
  return v;
}

void PutU32(std::vector<uint8_t>& file, uint32_t at, uint32_t value) {
  if ((uint64_t)at + 4 <= file.size()) std::memcpy(&file[at], &value, 4);
}

uint32_t FindChunk(const std::vector<uint8_t>& file, const char* tag, uint32_t* size, int n) {
  uint64_t pos = 8;
  while (pos + 8 <= file.size()) {
    uint32_t length = GetU32(file, (uint32_t)pos + 4);
    if (std::memcmp(&file[pos], tag, 4) == 0 && n-- == 0) {
      if (size) *size = length;
      return (uint32_t)pos + 8;
    }
    pos += 8 + (uint64_t)length;
  }
  return 0;
}

}  // namespace gamedata
