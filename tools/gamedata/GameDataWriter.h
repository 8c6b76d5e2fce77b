#pragma once
// Builds game data files from in-memory descriptions: the FORM container, the header
// at any byte-code version, the string table (strings interned, offsets patched once
// the layout is known), code entries, variables and functions with their occurrence
// chains, scripts, the global-initialisation list, textures and texture-page items,
// and raw chunks for everything else. It can also damage what it writes on purpose.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gamedata {

// The header chunk. Words the runner does not read are 0 unless set in `words`.
struct Header {
  std::string tag = "GEN8";
  uint8_t debuggerDisabled = 1;
  uint8_t version = 17;  // byte-code version (byte 1 of w0)
  std::string configName = "Default";  // empty: offset 0
  uint32_t lastInstanceId = 100000;
  uint32_t lastTileId = 10000000;
  uint32_t gameId = 0;
  uint8_t guid[16] = {};
  std::string gameName = "game";
  uint32_t major = 2;
  uint32_t windowWidth = 640;
  uint32_t windowHeight = 480;
  uint32_t flags = 0;
  std::string displayName;  // empty: offset 0
  uint64_t featureMask = 0;
  std::vector<int32_t> roomOrder;
  float gameSpeed = 60.0f;
  // Raw values of other words, {index, value}.
  std::vector<std::pair<uint32_t, uint32_t>> words;
};

// An occurrence: the instruction at `offset` bytes into code entry `code`.
struct Ref {
  int code = 0;
  uint32_t offset = 0;
};

struct CodeEntry {
  std::string name;
  std::vector<uint8_t> bytes;
  uint16_t locals = 0;
  uint16_t args = 0;
  uint32_t start = 0;
};

// A variable (VARI) or function (FUNC) with its occurrence chain.
struct Link {
  std::string name;
  int32_t kind = -1;  // VARI, newer format: instance kind
  int32_t id = -1;    // VARI, newer format: variable id
  std::vector<Ref> refs;
  // Damage: the last occurrence points back at the first; the stated count grows by
  // extraCount; the first address is replaced.
  bool loop = false;
  int32_t extraCount = 0;
  std::optional<uint32_t> firstAddress;
};

// Local-variable names of one code entry (the block after the FUNC entries).
struct CodeLocals {
  std::string code;
  std::vector<std::string> names;
};

struct Script {
  std::string name;
  uint32_t codeIndex = 0;
  bool present = true;  // false: offset 0 (no script at this index)
};

struct Texture {
  uint32_t flags = 0;
  uint32_t mips = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t group = 0;  // the page's file number within its texture group
  std::vector<uint8_t> blob;
  bool external = false;  // the page lives in a texture file: blob offset 0
};

// A texture group (TGIN): its texture files are "<directory>/<name>_<file><extension>"
// (or "<name>_<file><extension>" without a directory); load type 0 keeps the pages in
// the data file, 1 in texture files.
struct TextureGroup {
  std::string name;
  std::string directory;
  std::string extension;
  uint32_t loadType = 0;
  std::vector<uint32_t> textures;  // page numbers
  std::vector<uint32_t> sprites, fonts, tilesets;
};


// Eleven signed 16-bit fields; field 10 is the texture page number.
struct PageItem {
  int16_t fields[11] = {};
};

// A named texture-page entry of the embedded images (EMBI).
struct EmbeddedImage {
  std::string name;
  PageItem tpe;
};

// A sprite (SPRT). The plain layout stores the frame count in the head; the extended
// layout (extended set) stores -1 there, then the entry version, the sprite type and,
// with the newer runtime (writeSpeed), the playback speed and its type, a sequence
// offset (version 2 and up, written 0) and a nine-slice offset (version 3 and up).
// Frames name texture-page items by their index (-1: offset 0). Masks are written
// as given (height rows of (width + 7) / 8 bytes each when well formed).
struct NineSlice {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool enabled = true;
  int32_t modes[5] = {};
};
struct Sprite {
  std::string name;
  bool present = true;  // false: offset 0 in the list
  int32_t width = 1, height = 1;
  int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
  bool transparent = true, smooth = false, preload = true;
  int32_t bboxMode = 0, collision = 0;
  int32_t xorigin = 0, yorigin = 0;
  bool extended = false;
  uint32_t version = 3;
  int32_t type = 0;
  bool writeSpeed = true;
  float speed = 30;
  int32_t speedType = 0;
  // Plain layout only: a frame count of 0 in the head followed by the count word (as
  // the newer runtime reads it).
  bool countAfterHead = false;
  std::vector<int32_t> frames;
  std::optional<int32_t> maskCount;  // replaces the stored mask count
  std::vector<std::vector<uint8_t>> masks;
  std::optional<NineSlice> nineSlice;
  // Extended layout with type 1 or 2: the type-specific part, written as given.
  std::vector<uint8_t> typePayload;
};

// One glyph of a font: the 16-byte record and its kerning pairs {character, amount}.
struct FontGlyph {
  uint16_t ch = 0;
  int16_t x = 0, y = 0, w = 0, h = 0, shift = 0, offset = 0;
  std::vector<std::pair<int16_t, int16_t>> kerning;
  std::optional<uint16_t> kerningCount;  // replaces the stored pair count
};

// A font entry of "FONT". Byte-code 17 and up write the longer entry (ascender offset,
// ascender, spread, line height); older versions the short one with an integer size.
struct Font {
  std::string name, face;
  bool present = true;
  float size = 12;
  bool bold = false, italic = false;
  uint32_t packed = 32;  // first character, charset, anti-alias level + 1
  uint32_t last = 127;
  int32_t page = -1;  // page item, -1 none
  float xscale = 1, yscale = 1;
  int32_t ascenderOffset = 0, ascender = 0, spread = 0, lineHeight = 0;
  std::vector<FontGlyph> glyphs;
  std::optional<uint32_t> glyphCount;  // replaces the stored glyph count
};

// A background or tile set (BGND). The page item is an index into pages (-1: offset
// 0). The tile-set words (version, grid, frame time, tile ids) follow the head only
// when tileset is set.
struct Background {
  std::string name;
  bool present = true;  // false: offset 0 in the list
  bool transparent = false, smooth = false, preload = false;
  int32_t page = -1;
  bool tileset = true;
  uint32_t version = 2;
  uint32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, columns = 0;
  uint32_t framesPerTile = 1, tileCount = 0;
  uint64_t frameTime = 0;
  std::vector<uint32_t> tileIds;  // written as given (tileCount x framesPerTile when well formed)
};

// The options chunk "OPTN". The current layout: a marker word with the high bit set,
// the layout version, the 64-bit flags, the numbers, the text and the named constants;
// the older layout: one word per setting (words 0 to 34), the count at word 35 and the
// constants after it.
struct Options {
  bool older = false;
  uint32_t layoutVersion = 2;  // current layout
  uint64_t flags = 0;          // current layout: bit n is flag setting n
  int32_t numberA = 100;       // current layout: at 16
  uint32_t windowColour = 0xFFFFFF;  // at 20
  int32_t numberB = 0;         // at 36
  int32_t numberC = 0;         // at 40
  int32_t flag56 = 255;        // at 56
  std::string text;            // empty: offset 0 (current layout at 52, older at word 26)
  std::vector<std::pair<uint32_t, uint32_t>> words;  // older layout: {index, value}, others 0
  std::vector<std::pair<std::string, std::string>> constants;  // {name, value}
};

// An event handler of an object: its event type and subtype and the code index of
// its one action (word 8 of the action record). actions = 0 writes an empty list.
struct ObjectEvent {
  int32_t type = 0;
  uint32_t subtype = 0;
  int32_t code = 0;
  uint32_t actions = 1;
};

// An object (OBJT). Nothing is checked: a parent chain that loops is written as given.
struct Object {
  std::string name;
  bool present = true;  // false: offset 0 (no object at this index)
  int32_t sprite = -1;
  bool visible = true;
  bool managed = false;
  bool solid = false;
  int32_t depth = 0;
  bool persistent = false;
  int32_t parent = -1;
  int32_t mask = -1;
  // Physics block (version 6 and later; friction, awake and kinematic from 9).
  bool physics = false;
  bool sensor = false;
  int32_t shape = 1;
  float density = 0.5f;
  float restitution = 0.1f;
  int32_t group = 0;
  float linearDamping = 0.1f;
  float angularDamping = 0.1f;
  float friction = 0.2f;
  bool awake = true;
  bool kinematic = false;
  std::vector<std::pair<float, float>> points;
  std::vector<ObjectEvent> events;
};

// A path (PATH): its kind, closed flag, precision (written as given, so an
// out-of-range precision can be written on purpose) and control points.
struct PathPoint {
  float x = 0;
  float y = 0;
  float speed = 100;
};
struct Path {
  std::string name;
  bool present = true;  // false: offset 0 (no path at this index)
  bool smooth = false;
  bool closed = true;
  uint32_t precision = 4;
  std::vector<PathPoint> points;
};

// Particle emitter assets ("PSEM"): the 192-byte entry after its name, as words
// (floats stored as their bits), and particle system assets ("PSYS").
struct ParticleEmitter {
  std::string name;
  std::vector<uint32_t> words;  // offsets 4..188, 47 words; shorter is padded with 0
};
struct ParticleSystem {
  std::string name;
  int32_t xorigin = 0, yorigin = 0, newestFirst = 0;
  std::vector<int32_t> emitters;
};

// Extension packages ("EXTN"): packages with their files, the functions each file
// declares and the package's options. Texts are written as strings; the option value
// is stored as given (the chunk holds it Base64-encoded: see Base64()).
struct ExtensionFunction {
  std::string name;
  int32_t id = 0;
  int32_t callKind = 11;
  int32_t resultType = 2;  // 1 string, 2 real
  std::string externalName;
  std::vector<int32_t> argTypes;  // 1 string, 2 real
  std::optional<int32_t> argCount;  // written in place of argTypes.size() (damage)
};

struct ExtensionFile {
  std::string fileName;
  std::string finalFunction;  // empty: no finalisation
  std::string initFunction;   // empty: no initialisation
  int32_t kind = 1;
  std::vector<ExtensionFunction> functions;
};

struct ExtensionOption {
  std::string name;
  std::string value;  // as stored: Base64 text
  int32_t kind = 2;   // 0 bool, 1 number, 2 string
};

struct Extension {
  bool present = true;  // false: offset 0 (no package at this index)
  std::string maker;
  std::string name;
  std::string version = "1.0.0";
  std::string className;  // empty: offset 0
  std::vector<ExtensionFile> files;
  std::vector<ExtensionOption> options;
};

// Rooms ("ROOM"): a room's settings, legacy backgrounds, views, the instances it creates
// when it starts, legacy tiles, physics settings and, from entry format 2, its layers
// (format 3 adds a list of sequences).
struct RoomBackground {
  bool visible = false;
  bool foreground = false;
  int32_t index = -1;
  int32_t x = 0, y = 0;
  bool tileH = true, tileV = true;
  int32_t speedX = 0, speedY = 0;
  bool stretch = false;
};

struct RoomView {
  bool visible = false;
  int32_t x = 0, y = 0, width = 640, height = 480;
  int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
  int32_t borderX = 32, borderY = 32;
  int32_t speedX = -1, speedY = -1;
  int32_t follow = -1;
};

// An instance creation record. Code fields are code indices, -1 for none.
struct RoomInstance {
  int32_t x = 0, y = 0;
  int32_t object = 0;
  int32_t id = 0;
  int32_t creationCode = -1;
  float xscale = 1, yscale = 1;
  float imageSpeed = 1;
  int32_t imageIndex = 0;
  uint32_t colour = 0xFFFFFFFF;
  float angle = 0;
  int32_t preCreateCode = -1;
};

// A legacy tile record (the room's tile list and the tiles of an asset layer).
struct RoomTile {
  int32_t x = 0, y = 0;
  int32_t background = -1;
  int32_t sourceX = 0, sourceY = 0;
  int32_t width = 16, height = 16;
  int32_t depth = 0;
  int32_t id = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
};

// An effect parameter of a layer: kind 0 number, 1 colour, 2 texture; an empty value
// is written as offset 0.
struct LayerEffectParam {
  uint32_t kind = 0;
  std::string name;
  std::string value;
};

// The background of a background layer.
struct LayerBackground {
  bool visible = true;
  bool foreground = false;
  int32_t sprite = -1;
  bool tileH = false, tileV = false;
  bool stretch = false;
  uint32_t colour = 0xFFFFFFFF;
  float imageIndex = 0;
  float imageSpeed = 1;
  int32_t speedType = 0;
};

// A sprite (or sequence) element of an asset layer: the same eleven words.
struct LayerSprite {
  std::string name;
  int32_t index = -1;  // sprite, or sequence
  int32_t x = 0, y = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float speed = 1;
  int32_t speedType = 0;
  float frame = 0;  // frame, or head position
  float angle = 0;
};

struct LayerParticle {
  std::string name;
  int32_t asset = -1;
  int32_t x = 0, y = 0;
  float xscale = 1, yscale = 1;
  uint32_t colour = 0xFFFFFFFF;
  float angle = 0;
};

// A layer: type 1 background, 2 instances, 3 assets, 4 tilemap, 6 effect (others carry
// nothing). Only the data of its type is written.
struct RoomLayer {
  std::string name;  // empty: offset 0
  int32_t id = 0;
  int32_t type = 2;
  int32_t depth = 0;
  float x = 0, y = 0;
  float hspeed = 0, vspeed = 0;
  bool visible = true;
  bool effectEnabled = true;
  std::string effectType;  // empty: no effect
  std::vector<LayerEffectParam> params;
  LayerBackground background;
  std::vector<int32_t> instances;
  std::vector<RoomTile> tiles;
  std::vector<LayerSprite> sprites;
  std::vector<LayerSprite> sequences;
  std::vector<LayerParticle> particles;
  int32_t tileset = -1;
  int32_t tilemapWidth = 0, tilemapHeight = 0;
  std::vector<uint32_t> cells;  // written as given, row by row
};

struct Room {
  std::string name;
  bool present = true;  // false: offset 0 (no room at this index)
  std::string caption;  // empty: offset 0
  int32_t width = 640, height = 480;
  int32_t speed = 30;
  bool persistent = false;
  uint32_t colour = 0xC0C0C0;
  bool showColour = true;
  int32_t creationCode = -1;
  uint16_t flags = 0;  // bit 0 views enabled, bit 1 clear with the window colour, bit 2 keep the display buffer
  // The entry format: 0 chooses 1 without layers, 2 with layers and 3 with sequences.
  int16_t format = 0;
  std::vector<RoomBackground> backgrounds;  // written as given; the runner reads the first 8
  std::vector<RoomView> views;  // written as given; the runner reads the first 8
  std::vector<RoomInstance> instances;
  std::vector<RoomTile> tiles;
  bool physics = false;
  float gravityX = 0, gravityY = 10;
  float pixelsToMetres = 0.1f;
  std::vector<RoomLayer> layers;
  std::vector<int32_t> sequences;
};

// Sounds ("SOND"), their audio data ("AUDO") and audio groups ("AGRP"). A sound names its
// audio data by entry number; the data of a sound in group n above 0 lives in that
// group's own file (WriteAudioGroupFile), whose entries are numbered the same way.
struct Sound {
  std::string name;
  bool present = true;  // false: offset 0 (no sound at this index)
  int32_t kind = 101;   // 100 streamed, 101 WAV, 102 Ogg in memory, 103 Ogg decoded on load
  std::string fileName;
  float volume = 1.0f;
  float pitch = 1.0f;
  int32_t group = 0;
  int32_t audioData = -1;  // entry number in the AUDO chunk (or the group's file)
};

// An AUDO entry: u32 byte length, then the bytes (a WAV or Ogg file). Absent: offset 0.
struct AudioEntry {
  bool present = true;
  std::vector<uint8_t> bytes;
};

// A RIFF/WAVE image of integer PCM (format tag 1 unless given).
std::vector<uint8_t> WavImage(int channels, int bits, int rate, const std::vector<uint8_t>& pcm, int formatTag = 1);
// An audio group file: "FORM", its size, then one AUDO chunk whose offsets count from
// the start of the file.
std::vector<uint8_t> WriteAudioGroupFile(const std::vector<AudioEntry>& entries);

// Standard Base64 of a text, as option values are stored.
std::string Base64(const std::string& text);

// Animation curves ("ACRV", and the curve records inside sequences): channels of
// points; a channel's type is 0 linear, 1 catmull-rom, 2 bezier.
struct CurvePoint {
  float x = 0, value = 0;
  float inX = 0, inY = 0, outX = 0, outY = 0;
};
struct CurveChannel {
  std::string name;  // empty: offset 0
  int32_t type = 0;
  uint32_t iterations = 16;
  std::vector<CurvePoint> points;
};
struct AnimCurve {
  std::string name;  // empty: offset 0 (curves inside sequences have none)
  bool present = true;  // false: offset 0 in the chunk's list
  std::vector<CurveChannel> channels;
};

// Sequences ("SEQN"). A key record's fields depend on its track's type: index is the
// sprite, object, particle system, sequence, image index, sound, colour or font; text
// is the string or text; a real or colour key with a curve stores it embedded.
struct SequenceKey {
  int32_t channel = 0;
  int32_t index = -1;
  uint32_t boolean = 0;
  float real = 0;
  std::string text;  // empty: offset 0
  int32_t emitter = -1, mode = 0;
  int32_t wrap = 0, alignment = 0;
  int32_t curveIndex = -1;
  std::optional<AnimCurve> curve;
};
struct SequenceKeyframe {
  float time = 0, length = 0;
  bool stretch = false, disabled = false;
  std::vector<SequenceKey> keys;
};
// An owned-curve entry: the type name ("KWAnimCurve" is followed by the curve record).
struct OwnedCurve {
  std::string typeName = "KWAnimCurve";  // empty: offset 0
  AnimCurve curve;
};
struct SequenceTrack {
  std::string type;  // "RealTrack", ...: written after a two-character prefix; empty: offset 0
  std::string name;
  int32_t subType = 0, traits = 0;
  bool applyOnce = false;
  std::vector<std::pair<int32_t, int32_t>> tags;  // {kind, linked track id (kind 0 only)}
  std::vector<OwnedCurve> curves;
  std::vector<SequenceTrack> tracks;
  int32_t interpolation = 0;  // real and colour tracks
  std::vector<SequenceKeyframe> keyframes;
};
// A message or moment channel: a message key stores every name, a moment key the
// first (or offset 0) when its count is above 0. `count` replaces the stored count.
struct SequenceEventChannel {
  int32_t channel = 0;
  std::vector<std::string> names;  // an empty name: offset 0
  std::optional<int32_t> count;
};
struct SequenceEventKeyframe {
  float time = 0, length = 0;
  bool stretch = false, disabled = false;
  std::vector<SequenceEventChannel> channels;
};
struct Sequence {
  std::string name;  // empty: offset 0
  bool present = true;  // false: offset 0 in the chunk's list
  int32_t loopmode = 0;
  float speed = 30;
  int32_t speedType = 0;
  float length = 0;
  int32_t xorigin = 0, yorigin = 0;
  float volume = 1;
  std::vector<SequenceEventKeyframe> messages;
  std::vector<SequenceTrack> tracks;
  std::vector<std::pair<int32_t, std::string>> handlers;  // {event slot, function name}
  std::vector<SequenceEventKeyframe> moments;
};

// Time lines ("TMLN"): moments in the order given, each with the code index of its one
// action (-1: no event record).
struct TimeLineMoment {
  int32_t step = 0;
  int32_t code = -1;
};
struct TimeLine {
  std::string name;  // empty: offset 0
  bool present = true;
  std::vector<TimeLineMoment> moments;
};

// A shader entry (SHDR): the name, the type word, six source texts for other targets
// (the GLSL 330 programs go in one of them; empty: none), the two device blobs (the
// reflected program blobs the runner compiles; empty: none; a lone one holds the text
// of why the shader cannot be used, written with its NUL), and the attribute names.
struct ShaderEntry {
  std::string name;
  bool present = true;
  uint32_t type = 1;
  std::string sources[6];
  std::vector<uint8_t> vertexBlob, pixelBlob;
  std::vector<std::string> attributes;
};

// A chunk of raw bytes; each {position, text} writes the file offset of an interned
// string at that position of the payload.
struct RawChunk {
  std::string tag;
  std::vector<uint8_t> bytes;
  std::vector<std::pair<uint32_t, std::string>> strings;
  // {position, payload offset}: the u32 at the position becomes the file offset of that
  // place in this chunk's payload.
  std::vector<std::pair<uint32_t, uint32_t>> locals = {};
};

// A u32 written over the payload of a chunk once everything is laid out.
struct Patch {
  std::string tag;
  uint32_t offset = 0;
  uint32_t value = 0;
};

struct Damage {
  int32_t formSizeDelta = 0;  // added to the FORM size word
  std::string pastEndTag;     // this chunk's size word claims pastEndBy more bytes
  uint32_t pastEndBy = 0;
  std::vector<Patch> patches;
};

struct GameData {
  Header header;
  std::vector<CodeEntry> code;
  // VARI header (newer format).
  uint32_t variGlobals = 0;
  uint32_t variInstances = 0;
  uint32_t variFlags = 0;
  std::vector<Link> variables;
  std::vector<Link> functions;
  std::vector<CodeLocals> locals;
  std::vector<Script> scripts;
  std::vector<int32_t> globals;
  std::vector<Texture> textures;
  std::vector<PageItem> pages;
  std::vector<TextureGroup> textureGroups;
  uint32_t textureGroupVersion = 1;
  std::vector<EmbeddedImage> embedded;
  uint32_t embeddedVersion = 1;
  std::vector<Sprite> sprites;
  std::vector<Font> fonts;
  std::vector<Background> backgrounds;
  std::optional<Options> options;
  std::vector<Object> objects;
  std::vector<Path> paths;
  std::vector<ParticleEmitter> particleEmitters;
  std::vector<ParticleSystem> particleSystems;
  std::vector<Extension> extensions;
  std::vector<Room> rooms;
  std::vector<Sound> sounds;
  std::vector<AudioEntry> audio;
  std::vector<std::string> audioGroups;  // AGRP: one record per group, group 0 first
  std::vector<AnimCurve> curves;
  std::vector<Sequence> sequences;
  std::vector<TimeLine> timeLines;
  std::vector<ShaderEntry> shaders;
  std::vector<std::string> strings;  // further texts for the string table
  std::vector<RawChunk> raw;
  // Chunk tags in file order. Empty: GEN8, then CODE, VARI, SCPT, FUNC, GLOB, TPAG,
  // TXTR, TGIN, EMBI, SPRT, OPTN, OBJT, PATH, EXTN, TMLN, ACRV, SEQN, ROOM, SOND, AGRP and SHDR when they have
  // content, the raw chunks in order, AUDO when it has content, and STRG last. Naming
  // a tag writes that chunk even when it is empty; a raw chunk's tag names the next
  // raw chunk of that tag. A SEQN payload always starts at a multiple of 4 in the file
  // (the chunk before it is padded when needed).
  std::vector<std::string> order;
  Damage damage;
};

// The file image; throws std::runtime_error for a description it cannot write (an
// occurrence outside its code, an unknown chunk in the order, ...).
std::vector<uint8_t> Write(const GameData& data);

// Helpers over written images (tests damage and inspect them with these).
// File offset of the payload of the n-th chunk with a tag (0 when there is none).
uint32_t FindChunk(const std::vector<uint8_t>& file, const char* tag, uint32_t* size = nullptr, int n = 0);
uint32_t GetU32(const std::vector<uint8_t>& file, uint32_t at);
void PutU32(std::vector<uint8_t>& file, uint32_t at, uint32_t value);

}  // namespace gamedata
