// Writes the fuzzers' seed corpora. The game data file fuzzer's with the game data file
// writer: sound files at several byte-code versions, files with every chunk this reader
// handles, damaged ones, a debug-information file and an options file. The saved-state
// fuzzer's from the byte layout of saved values, globals blocks and instance records:
// operation sequences that read them, build arrays and structs from them, drop them
// and collect.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/ImageWriter.h"

using namespace gamedata;

namespace {
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(w >> (8 * i)));
  }
  return out;
}

// A room with a layer of every type and every element kind, two layers sharing a depth,
// effect parameters of each kind and a sequence list.
Room LayeredRoom() {
  Room r;
  r.name = "layered";
  r.format = 3;
  RoomInstance placed;
  placed.object = 0;
  placed.id = 100002;
  r.instances = {placed};
  RoomLayer instances;
  instances.name = "Instances";
  instances.id = 3;
  instances.depth = 100;
  instances.instances = {100002, 100003};
  RoomLayer background;
  background.name = "Back";
  background.id = 4;
  background.type = 1;
  background.depth = 100;
  background.background.sprite = 0;
  background.background.stretch = true;
  RoomLayer assets;
  assets.name = "Assets";
  assets.id = 5;
  assets.type = 3;
  assets.depth = -10;
  assets.tiles = {RoomTile{}};
  assets.sprites = {LayerSprite{"spr", 0, 1, 2, 1, 1, 0xFFFFFFFF, 1, 0, 2, 0}};
  assets.sequences = {LayerSprite{"seq", 0, 0, 0, 1, 1, 0xFFFFFFFF, 1, 0, 0, 0}};
  assets.particles = {LayerParticle{"fx", 0, 0, 0, 1, 1, 0xFFFFFFFF, 0}};
  RoomLayer tilemap;
  tilemap.name = "Tiles";
  tilemap.id = 6;
  tilemap.type = 4;
  tilemap.tileset = 0;
  tilemap.tilemapWidth = 3;
  tilemap.tilemapHeight = 2;
  tilemap.cells = {1, 2, 0x10000003, 0, 0x20000005, 6};
  RoomLayer effect;
  effect.name = "Glow";
  effect.id = 7;
  effect.type = 6;
  effect.effectType = "_filter_glow";
  effect.params = {{0, "size", "2.5"}, {0, "size", "-1"}, {1, "colour", "#FF00FF00"}, {2, "tex", "noise"},
                   {2, "skip", "a.png"}};
  r.layers = {instances, background, assets, tilemap, effect};
  r.sequences = {0, 3};
  return r;
}

GameData Full(int version) {
  GameData g;
  g.header.version = (uint8_t)version;
  g.header.displayName = "Seed";
  g.header.roomOrder = {0, 1, 2};
  g.code = {{"c0", Words({0x13000000, 0xA0000000, 0x41000000, 0, 0, 0x01000000, 0xA0000000}), 1, 0, 0},
            {"c1", Words({0, 0, 0, 0})}};
  g.variGlobals = 1;
  g.variInstances = 2;
  g.variables = {{"hp", -1, 0, {{0, 0}, {0, 20}}, false, 0, {}},
                 {"x", -1, -6, {{1, 0}}, false, 0, {}},
                 {"score", -5, 0, {}, false, 0, {}}};
  g.functions = {{"abs", -1, -1, {{1, version >= 15 ? 8u : 4u}}, false, 0, {}}};
  g.locals = {{"c0", {"i"}}};
  g.scripts = {{"init", 0, true}, {"", 0, false}};
  g.globals = {0, 1};
  // Pages of every kind: bytes of no known kind, a PNG, a qoif, a qoz2 and one in a
  // texture file; two groups (one in texture files) and two embedded images.
  const std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 255};
  g.textures = {{1, 0, 2, 2, 0, {1, 2, 3, 4}},
                {0, 0, 2, 2, 1, EncodePNG(2, 2, texels)},
                {0, 1, 2, 2, 2, EncodeQOIF(2, 2, texels)},
                {0, 0, 2, 2, 3, EncodeQOZ2(2, 2, texels)},
                {0, 0, 16, 8, 4, {}, true}};
  g.textureGroups = {{"Default", "", "", 0, {0, 1, 2, 3}, {0}, {}, {}},
                     {"level1", "tex", ".png", 1, {4, 9}, {}, {0}, {1}}};
  PageItem p;
  p.fields[10] = 0;
  g.pages = {p, p};
  PageItem shape;
  shape.fields[2] = shape.fields[3] = 2;
  shape.fields[10] = 1;
  g.embedded = {{"pt_shape_disk", shape}, {"fallbacktexture", p}};
  // Sprites of both layouts: shared and per-frame masks, an empty slot, nine-slice
  // settings, an extended entry without sequence or nine-slice words, a plain head
  // count of 0 with the count after it.
  Sprite plain;
  plain.name = "spr_plain";
  plain.width = 10, plain.height = 2;
  plain.frames = {0, 1};
  plain.masks = {{0xFF, 0xC0, 0x80, 0x40}};
  Sprite separate = plain;
  separate.name = "spr_separate";
  separate.masks = {{1, 2, 3, 4}, {5, 6, 7, 8}};
  Sprite empty;
  empty.present = false;
  Sprite nine;
  nine.name = "spr_nine";
  nine.extended = true;
  nine.width = nine.height = 32;
  nine.frames = {1, -1};
  nine.nineSlice = NineSlice{8, 8, 8, 8, true, {1, 2, 3, 4, 9}};
  Sprite v1 = nine;
  v1.name = "spr_v1";
  v1.version = 1;
  Sprite counted;
  counted.name = "spr_counted";
  counted.countAfterHead = true;
  counted.frames = {0};
  g.sprites = {plain, separate, empty, nine, v1, counted};
  // A font on a page with kerning pairs and the missing-character glyph, and an empty slot.
  Font font;
  font.name = "fnt";
  font.face = "face";
  font.page = 0;
  font.spread = 4;
  FontGlyph glyphA;
  glyphA.ch = 'A', glyphA.w = 4, glyphA.h = 6, glyphA.shift = 5;
  FontGlyph glyphV = glyphA;
  glyphV.ch = 'V', glyphV.kerning = {{'A', -1}, {'V', 2}};
  FontGlyph box = glyphA;
  box.ch = 0x25AF;
  font.glyphs = {glyphA, glyphV, box};
  Font noFont;
  noFont.present = false;
  g.fonts = {font, noFont};
  // Backgrounds: a tile set with animation frames, an older-version entry, an empty slot.
  Background tiles;
  tiles.name = "ts_tiles";
  tiles.page = 1;
  tiles.tileWidth = tiles.tileHeight = 2;
  tiles.columns = 2, tiles.framesPerTile = 2, tiles.tileCount = 2, tiles.frameTime = 100000;
  tiles.tileIds = {0, 1, 2, 3};
  Background older = tiles;
  older.name = "bg_older";
  older.version = 1;
  older.tileIds.clear();
  Background gap;
  gap.present = false;
  g.backgrounds = {tiles, older, gap};
  Object a;
  a.name = "a";
  a.points = {{0, 0}, {4, 0}, {4, 4}};
  a.events = {{3, 0, 0}, {4, 1, 0}, {7, 10, 1}};
  Object b;
  b.name = "b";
  b.parent = 0;
  b.events = {{0, 0, 1}, {4, 0, 0}};
  Object hole;
  hole.present = false;
  g.objects = {a, b, hole};
  Path square;
  square.name = "square";
  square.points = {{0, 0, 100}, {100, 0, 50}, {100, 100, 100}, {0, 100, 100}};
  Path curve;
  curve.name = "curve";
  curve.smooth = true;
  curve.closed = false;
  curve.precision = 8;
  curve.points = {{0, 0, 100}, {400, 0, 100}, {400, 300, 100}};
  Path ring;  // closed and smooth: its closing point lands as the polyline grows
  ring.name = "ring";
  ring.smooth = true;
  ring.precision = 1;
  for (int i = 0; i < 10; ++i) ring.points.push_back({(float)(i % 3) * 90, (float)i * 70, 100});
  Path none;
  none.present = false;
  g.paths = {square, none, curve, ring};
  // Particle assets: a bursting ellipse, a streaming line, a system of both and one
  // naming an emitter that does not exist.
  ParticleEmitter burst{"pe_burst", std::vector<uint32_t>(47, 0)};
  burst.words[0] = 1, burst.words[1] = 1, burst.words[2] = 6, burst.words[4] = 1;
  burst.words[7] = 0x41200000;  // width 10
  burst.words[20] = 0x41200000;  // life 10
  burst.words[43] = 1, burst.words[44] = 3;  // death spawns three of type 1
  ParticleEmitter stream{"pe_stream", std::vector<uint32_t>(47, 0)};
  stream.words[0] = 1, stream.words[2] = (uint32_t)-3, stream.words[3] = 2, stream.words[4] = 3;
  g.particleEmitters = {burst, stream};
  g.particleSystems = {{"ps_both", 0, 0, 1, {0, 1}}, {"ps_missing", 4, 4, 0, {7, -1}}};
  g.raw.push_back({"FEAT", Words({1, 0}), {{4, "feature"}}});
  g.raw.push_back({"KWEN", Words({1, 0}), {}});
  g.raw.push_back({"NINE", Words({0}), {}});
  // Tags a and b: sprite 0 has both, object 1 has b; two languages of two entries.
  RawChunk tags{"TAGS", Words({1, 2, 0, 0, 2, 0, 0, (1u << 24), 2, 0, 0, 1, 1, 0}),
                {{8, "a"}, {12, "b"}, {36, "a"}, {40, "b"}, {52, "b"}}};
  tags.locals = {{20, 28}, {24, 44}};
  g.raw.push_back(tags);
  g.raw.push_back({"LANG", Words({0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                   {{12, "hello"}, {16, "bye"}, {20, "English"}, {24, "GB"}, {28, "Hello"}, {32, "Bye"},
                    {36, "Deutsch"}, {48, "Tschuess"}}});
  Extension e;
  e.maker = "Seed";
  e.name = "seed_ext";
  ExtensionFile dll;
  dll.fileName = "seed.dll";
  dll.initFunction = "seed_init";
  dll.functions = {{"seed_add", 0, 11, 2, "seed_add", {2, 2}, {}}, {"seed_name", 2, 11, 1, "seed_name", {1}, {}}};
  ExtensionFile kts;
  kts.fileName = "seed.kts";
  kts.functions = {{"seed_script", 1, 11, 2, "seed_script", {}, {}}};
  e.files = {dll, kts};
  e.options = {{"flag", Base64("True"), 0}, {"count", Base64("2"), 1}};
  Extension hole2;
  hole2.present = false;
  g.extensions = {e, hole2};
  Room first;
  first.name = "first";
  first.caption = "Seed room";
  first.creationCode = 1;
  first.views.resize(2);
  first.views[0].visible = true;
  RoomInstance made;
  made.object = 0;
  made.id = 100001;
  made.creationCode = 0;
  first.instances = {made, RoomInstance{}};
  first.backgrounds = {RoomBackground{true, false, 0, 4, 8, true, false, 1, 0, true}};
  first.tiles = {RoomTile{0, 0, 0, 0, 0, 16, 16, 100, 10000001}};
  first.physics = true;
  first.gravityY = 9.8f;
  Room noRoom;
  noRoom.present = false;
  Room last;
  last.name = "last";
  last.persistent = true;
  g.rooms = {first, noRoom, last, LayeredRoom()};
  // Sounds with their data, a hole, and two audio groups.
  Sound click;
  click.name = "click";
  click.audioData = 0;
  Sound theme;
  theme.name = "theme";
  theme.kind = 103;
  theme.group = 1;
  theme.audioData = 0;
  Sound noSound;
  noSound.present = false;
  g.sounds = {click, noSound, theme};
  g.audio = {{true, WavImage(1, 16, 22050, {1, 0, 2, 0, 3, 0})}, {false, {}}};
  g.audioGroups = {"audiogroup_default", "music"};
  Options audioOn;
  audioOn.flags = 1u << 2;
  g.options = audioOn;
  return g;
}

void Save(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// --- saved state ---------------------------------------------------------------------------

// Little-endian bytes in the layout buffers store values with.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
    return *this;
  }
  Bytes& U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) b.push_back((uint8_t)(v >> (8 * i)));
    return *this;
  }
  Bytes& F32(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U32(v);
  }
  Bytes& F64(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    return U64(v);
  }
  Bytes& Text(const char* t) {
    b.insert(b.end(), t, t + std::strlen(t) + 1);
    return *this;
  }
  Bytes& Add(const Bytes& more) {
    b.insert(b.end(), more.b.begin(), more.b.end());
    return *this;
  }
};

// Saved values: a kind word, then the payload of that kind.
Bytes Real(double d) { return Bytes().U32(0).F64(d); }
Bytes String(const char* t) { return Bytes().U32(1).Text(t); }
Bytes Array(std::initializer_list<Bytes> elements) {
  Bytes a;
  a.U32(2).U32((uint32_t)elements.size());
  for (const Bytes& e : elements) a.Add(e);
  return a;
}
Bytes Undefined() { return Bytes().U32(5); }
Bytes Int32(int32_t v) { return Bytes().U32(7).U32((uint32_t)v); }
Bytes Int64(int64_t v) { return Bytes().U32(10).U64((uint64_t)v); }
Bytes Bool(bool v) { return Bytes().U32(13).F64(v ? 1.0 : 0.0); }

// The fuzzer's globals block: its world has 8 globals.
Bytes Globals(std::initializer_list<Bytes> values, std::initializer_list<int32_t> marks) {
  Bytes g;
  g.U32(8);
  int n = 0;
  for (const Bytes& v : values) {
    g.Add(v);
    ++n;
  }
  for (; n < 8; ++n) g.Add(Undefined());
  g.U32((uint32_t)marks.size());
  for (int32_t m : marks) g.U32((uint32_t)m);
  return g;
}

// An instance save record of object 0 with a path state and two variables.
Bytes Instance(int32_t id, bool withPath) {
  Bytes r;
  r.U32((uint32_t)id).U32(0x10).U32(0).U32((uint32_t)-1);
  for (float f : {0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f}) r.F32(f);  // image fields
  r.U32(0xFFFFFF).U32((uint32_t)-1).F32(0);                         // blend, mask, depth
  for (int i = 0; i < 13; ++i) r.F32((float)i);                     // position and motion
  for (float f : {0.0f, 9.0f, 0.0f, 9.0f}) r.F32(f);                // bounding box
  r.U32(0);                                                         // not persistent
  for (int i = 0; i < 12; ++i) r.U32((uint32_t)(i == 0 ? 30 : -1));  // alarms
  r.U32(withPath ? 1 : 0);
  if (withPath) {
    r.U32(2);
    for (float f : {0.5f, 0.25f, 1.0f, 1.0f, 0.0f}) r.F32(f);
    r.U32(0).F32(10).F32(20).U32((uint32_t)-1).F32(0).F32(0).F32(1);
  }
  r.U32(0).U32(2);  // layer, variable count
  r.U32(100000).Add(String("boss"));
  r.U32(100001).Add(Array({Real(1), Array({String("inner")})}));
  return r;
}

// One operation of the sequence: the operation byte, a u16 length, the bytes.
void Op(Bytes& seq, uint8_t op, const Bytes& payload = Bytes()) {
  seq.b.push_back(op);
  seq.b.push_back((uint8_t)(payload.b.size() & 0xFF));
  seq.b.push_back((uint8_t)(payload.b.size() >> 8));
  seq.Add(payload);
}
// Operation numbers: the low 3 bits choose, the rest picks a global or an instance.
constexpr uint8_t kValue = 0, kInstanceValue = 1, kGlobals = 2, kRecord = 3, kArray = 4, kStruct = 5, kDrop = 6,
                  kCollect = 7;
uint8_t Pick(uint8_t op, int n) { return (uint8_t)(op + 8 * n); }

void SaveStateSeeds(const std::string& dir) {
  const Bytes values[] = {Real(2.5),          String("text"), Array({Real(1), String("a"), Array({Int32(3)})}),
                          Undefined(),        Int32(-7),      Int64(1ll << 40),
                          Bool(true),         Array({})};
  Bytes reads;
  int n = 0;
  for (const Bytes& v : values) {
    Op(reads, Pick(kValue, n), v);
    Op(reads, Pick(kInstanceValue, n), v);
    ++n;
  }
  Op(reads, Pick(kCollect, 4));
  Save(dir, "values", reads.b);

  // Arrays and structs over what was read, dropped, collected young and deep: the
  // sweep frees holders and the arrays they hold in one pass.
  Bytes nested;
  Op(nested, Pick(kValue, 1), Array({String("x"), Array({Real(1)})}));
  Op(nested, Pick(kValue, 2), Array({Array({String("y")})}));
  Op(nested, Pick(kArray, 0));
  Op(nested, Pick(kStruct, 3));
  Op(nested, Pick(kArray, 4));
  Op(nested, Pick(kDrop, 1));
  Op(nested, Pick(kDrop, 2));
  Op(nested, Pick(kCollect, 0));
  Op(nested, Pick(kDrop, 0));
  Op(nested, Pick(kDrop, 3));
  Op(nested, Pick(kDrop, 4));
  Op(nested, Pick(kCollect, 4));
  Op(nested, Pick(kCollect, 5));
  Save(dir, "nested", nested.b);

  Bytes globals;
  Op(globals, kGlobals, Globals({Real(1), String("saved"), Array({String("a"), Real(2)}), Int64(-1)}, {1, 0, 1}));
  Op(globals, Pick(kArray, 5));
  Op(globals, kGlobals, Globals({}, {}));
  Op(globals, Pick(kCollect, 4));
  Save(dir, "globals", globals.b);
  // Refused part-way: a text read before the block ends too soon.
  Bytes cut = Globals({String("before the damage")}, {1});
  cut.b.resize(cut.b.size() - 2);
  Bytes refused;
  Op(refused, kGlobals, cut);
  Save(dir, "globals_cut", refused.b);

  Bytes records;
  Op(records, Pick(kRecord, 0), Instance(100001, true));
  Op(records, Pick(kRecord, 1), Instance(100002, false));
  Op(records, Pick(kStruct, 1));
  Op(records, Pick(kCollect, 4));
  Save(dir, "instance", records.b);

  // A whole saved game of the fuzzer's world: room 0 running with two instances (one
  // deactivated), an empty persistent slot, and a virtual key; then the loaded world is
  // used.
  Bytes game;
  game.U32(852).U32(0).U32(0).U32((uint32_t)-1).U32(0).U32(7).U32(1).U32(1).Text("score");
  game.U32(3).U32(0).Text("").F64(50).U32(0).Text("").U32((uint32_t)-1).U32(0).U32(1);
  game.Add(Globals({Real(4), String("kept")}, {1}));
  game.U32(0);                                // cameras
  game.U32(2).U32(100010).U32(10000000);      // two room slots, last ids
  game.U32(1).Text("caption").U32(640).U32(480).U32(30).U32(1).U32(0xC0C0C0).U32(1).Text("");
  for (int i = 0; i < 8; ++i) {               // backgrounds
    game.U32(0).U32(0).U32((uint32_t)-1).F32(0).F32(0).U32(1).U32(1).F32(0).F32(0).F32(1).F32(1);
    game.U32(0xFFFFFF).F32(1);
  }
  game.U32(0);                                // views off
  for (int i = 0; i < 8; ++i) {
    game.U32(i == 0).U32(0).U32(0).U32(640).U32(480).U32(0).U32(0).U32(640).U32(480).F32(0);
    game.U32(32).U32(32).U32((uint32_t)-1).U32((uint32_t)-1).U32((uint32_t)-1).U32((uint32_t)-1).U32((uint32_t)-1);
  }
  game.U32(0);                                // run-time tiles
  game.U32(1).U32(7).Text("Instances").U32(0).F32(0).F32(0).F32(0).F32(0).U32(1).U32(0);
  game.U32((uint32_t)-1).U32((uint32_t)-1).U32((uint32_t)-1).U32((uint32_t)-1).U32(0).U32(0).U32(0).U32(0);
  game.U32(1).Add(Instance(100003, true));    // active
  game.U32(1).Add(Instance(100004, false));   // deactivated
  game.U32(0);                                // slot 1 empty
  game.U32(852).U32(1).b.insert(game.b.end(), {1, 0, 0, 0});  // one key: flags, slot (s16 each)
  for (int32_t v : {0, 0, 64, 64, 64, 64, 0, 0, 65, 0}) game.U32((uint32_t)v);
  Bytes loads;
  Op(loads, Pick(kGlobals, 1), game);
  Op(loads, Pick(kInstanceValue, 0), String("after"));
  Op(loads, Pick(kRecord, 2), Instance(100005, false));
  Op(loads, Pick(kCollect, 4));
  Op(loads, Pick(kGlobals, 3), game);
  Save(dir, "saved_game", loads.b);
}
}  // namespace

// Recorded input for inputrec_fuzz: a leading byte (even: the fuzzer compresses the
// rest), then a recorder's buffer: version, seed, index, 16 state words, reserved, frame
// count, flags, the no-label text, then the frames.
void InputRecordingSeeds(const std::string& dir) {
  struct Seed {
    const char* name;
    int32_t flags, frames;
  } seeds[] = {{"keyboard", 4, 2}, {"pointers", 3, 2}, {"mouse_keys", 5, 3}, {"empty", 4, 0}};
  for (const Seed& s : seeds) {
    Bytes r;
    r.b.push_back(0);
    r.U32(20817).U32(1234).U32(3);
    for (uint32_t i = 0; i < 16; ++i) r.U32(i * 2654435761u);
    r.U32(0).U32((uint32_t)s.frames).U32((uint32_t)s.flags).Text("\x04");
    const int devices = (s.flags & 2) ? 10 : (s.flags & 1) ? 1 : 0;
    for (int f = 0; f < s.frames; ++f) {
      for (int d = 0; d < devices; ++d) {
        r.U32((uint32_t)(10 * f)).U32((uint32_t)(20 * d)).U32(1).U32(f % 2);
        for (int i = 0; i < 15 + 2; ++i) r.U32(i == f ? 1 : 0);
      }
      if (s.flags & 4) {
        r.U32(65).U32(f ? 0 : 65);
        for (int i = 0; i < 256 * 3 + 3; ++i) r.U32(i == 65 * 3 + f ? 1 : 0);
      }
    }
    Save(dir, s.name, r.b);
  }
}

// WAV images and audio group files for the audio readers (the Ogg seeds come from the
// Ogg writer).
void AudioSeeds(const std::string& dir) {
  const std::vector<uint8_t> pcm = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  Save(dir, "mono16.wav", WavImage(1, 16, 22050, pcm));
  Save(dir, "stereo8.wav", WavImage(2, 8, 8000, pcm));
  Save(dir, "float.wav", WavImage(1, 32, 8000, pcm, 3));
  Save(dir, "group.dat", WriteAudioGroupFile({{true, WavImage(1, 16, 22050, pcm)}, {false, {}}, {true, {1, 2, 3}}}));
}

// Curves, sequences with a track of every type and time lines, and damaged ones.
void SequenceSeeds(const std::string& dir) {
  AnimCurve line;
  line.name = "line";
  line.channels = {{"x", 0, 16, {{0, 0}, {1, 10}}}, {"y", 1, 8, {{0, 1}, {0.5f, 3}, {1, 2}}}};
  AnimCurve bezier;
  bezier.channels = {{"", 2, 4, {{0, 0, 0, 0, 0.2f, 1}, {1, 1, -0.2f, 0, 0, 0}}}};
  Sequence seq;
  seq.name = "seq";
  seq.length = 60;
  seq.loopmode = 1;
  SequenceEventChannel message;
  message.names = {"hello", ""};
  SequenceEventChannel moment;
  moment.names = {"on_moment"};
  moment.count = 2;
  seq.messages = {{59.9999f, 0, false, false, {message}}};
  seq.moments = {{10, 0, false, false, {moment}}};
  seq.handlers = {{3, "abs"}, {0, "nothing"}};
  SequenceTrack group;
  group.type = "GroupTrack";
  for (const char* type : {"GraphicTrack", "AudioTrack", "RealTrack", "ColourTrack", "BoolTrack", "StringTrack",
                           "SequenceTrack", "SpriteFramesTrack", "InstanceTrack", "TextTrack", "ParticleTrack",
                           "ClipMaskTrack", "ClipMask_Mask", "ClipMask_Subject"}) {
    SequenceTrack t;
    t.type = type;
    t.name = type;
    t.interpolation = 1;
    SequenceKey a, b;
    a.index = 0;
    a.text = "text";
    b.channel = 1;
    b.index = 5;
    b.real = 2;
    b.curve = bezier;
    b.curve->name.clear();
    t.keyframes = {{0, 5, false, false, {a, b}}, {20, 0, true, true, {a}}};
    group.tracks.push_back(t);
  }
  group.tags = {{0, 3}, {1, 0}, {2, 0}};
  group.curves = {{"KWAnimCurve", bezier}, {"Other", {}}};
  group.curves[0].curve.name.clear();
  seq.tracks = {group};
  GameData g;
  g.curves = {line, bezier};
  g.sequences = {seq, Sequence()};
  TimeLine tl;
  tl.name = "tl";
  tl.moments = {{0, 0}, {5, -1}, {9, 0}};
  g.timeLines = {tl};
  g.code = {{"c", Words({0})}};
  Save(dir, "sequences", Write(g));
  GameData curves;
  curves.curves = {line, bezier};
  Save(dir, "curves", Write(curves));
  GameData lines;
  lines.timeLines = {tl, TimeLine()};
  lines.code = {{"c", Words({0})}};
  Save(dir, "timelines", Write(lines));
  GameData counts = g;
  counts.damage.patches = {{"SEQN", 4, 9}, {"ACRV", 4, 7}};
  Save(dir, "counts", Write(counts));
}

// The image fuzzer's: each kind of image, the first byte of each file picking the
// global texture scale the fuzzer halves by.
void ImageSeeds(const std::string& dir) {
  const int w = 7, h = 5;
  std::vector<uint8_t> texels(size_t(w) * h * 4);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 37 + (i >> 3));
  std::vector<uint8_t> indices(size_t(w) * h);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t(i % 7);
  const std::vector<uint8_t> palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9, 90, 90, 90, 200, 1, 2};
  auto save = [&](const std::string& name, uint8_t scale, std::vector<uint8_t> bytes) {
    bytes.insert(bytes.begin(), scale);
    Save(dir, name, bytes);
  };
  save("rgba.png", 2, EncodePNG(w, h, texels));
  save("grey2.png", 1, EncodePNG(w, h, texels, 0, 2));
  save("rgb16.png", 0, EncodePNG(w, h, texels, 2, 16));
  save("palette.png", 2, EncodePNG(w, h, std::vector<uint8_t>(texels.size(), 7), 3, 1));
  save("greyalpha.png", 3, EncodePNG(w, h, texels, 4, 8));
  save("image.qoif", 1, EncodeQOIF(w, h, texels));
  save("image.qoz2", 2, EncodeQOZ2(w, h, texels));
  save("image.gif", 0, EncodeGIF(w, h, indices, palette, 5));
  save("grey.jpg", 0, EncodeJPEG(w, h, texels, 1));
  save("rgb.jpg", 1, EncodeJPEG(w, h, texels, 3));
  std::vector<uint8_t> raw = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  save("raw", 0, raw);
}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 7) {
    std::fprintf(stderr,
                 "usage: make_seeds <game data corpus folder> [<saved state corpus folder> [<audio corpus folder> "
                 "[<sequence corpus folder> [<image corpus folder> [<recorded input corpus folder>]]]]]\n");
    return 2;
  }
  if (argc >= 3) SaveStateSeeds(argv[2]);
  if (argc >= 4) AudioSeeds(argv[3]);
  if (argc >= 5) SequenceSeeds(argv[4]);
  if (argc >= 6) ImageSeeds(argv[5]);
  if (argc == 7) InputRecordingSeeds(argv[6]);
  std::string dir = argv[1];
  for (int v : {6, 9, 10, 11, 12, 13, 14, 15, 17}) {
    Save(dir, "full_v" + std::to_string(v), Write(Full(v)));
    GameData minimal;
    minimal.header.version = (uint8_t)v;
    Save(dir, "minimal_v" + std::to_string(v), Write(minimal));
  }
  GameData loop = Full(17);
  loop.variables[0].loop = true;
  loop.variables[0].extraCount = 3;
  Save(dir, "loop", Write(loop));
  GameData size = Full(17);
  size.damage.formSizeDelta = -1;
  Save(dir, "size", Write(size));
  GameData past = Full(14);
  past.damage.pastEndTag = "TXTR";
  past.damage.pastEndBy = 8;
  Save(dir, "pastend", Write(past));
  GameData cycle = Full(17);
  cycle.objects[0].parent = 1;
  Save(dir, "cycle", Write(cycle));
  GameData unknown = Full(17);
  unknown.raw.push_back({"ZZZZ", Words({1, 2}), {}});
  Save(dir, "unknown", Write(unknown));
  // Layer data the reader must refuse: a tilemap larger than the file, one of negative
  // width, and a number parameter that is no number.
  GameData huge = Full(17);
  huge.rooms[3].layers[3].tilemapWidth = 4096;
  huge.rooms[3].layers[3].tilemapHeight = 4096;
  Save(dir, "tilemap_huge", Write(huge));
  GameData negative = Full(17);
  negative.rooms[3].layers[3].tilemapWidth = -3;
  Save(dir, "tilemap_negative", Write(negative));
  GameData word = Full(17);
  word.rooms[3].layers[4].params[0].value = "big";
  Save(dir, "param_word", Write(word));

  GameData debug;
  debug.raw = {{"DBGI", Words({2, 1, 0, 2, 0, 24}), {}},
               {"SCPT", Words({1, 2}), {}},
               {"INST", Words({1, 7}), {}}};
  debug.order = {"DBGI", "SCPT", "INST"};
  Save(dir, "debug", Write(debug));

  const char* ini = "[DEFAULT]\r\nOrientLandscape=True\r\nDebug=1\r\nTrace=0\r\n; c\r\nk='q'\r\n[Windows]\r\na=\"b\"\r\n";
  Save(dir, "options", std::vector<uint8_t>(ini, ini + std::strlen(ini)));
  return 0;
}
