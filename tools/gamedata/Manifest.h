#pragma once
// The game's asset manifest (assets/manifest/): every object, sprite, sound, font,
// shader, texture group, audio group, room with its layers and placed instances,
// run-time file and extension of the game, one line each, in a format like the
// description format of README.md. Indices are written out and committed: the game's
// code relies on them, so an index is never changed once given.
//
// Manifest_Read takes a folder (every *.txt in it, in name order); each entry keeps the
// file and line it came from, and every fault is reported as "<file>:<line>: ...".
#include <cstdint>
#include <string>
#include <vector>

namespace gamedata {

struct ManifestLine {
  std::string file;
  int line = 0;
  std::string Where() const { return file + ":" + std::to_string(line); }
};

struct ManifestGame {
  std::string name = "game";
  std::string display;
  int windowWidth = 640, windowHeight = 480;
  float speed = 60;
  ManifestLine at;
};

// Objects, sprites, sounds, fonts, shaders, texture groups and audio groups share
// these fields; a name is a C++ name, as the asset header gives it to the game's code.
struct ManifestAsset {
  int index = 0;
  std::string name;
  ManifestLine at;
};

struct ManifestObject : ManifestAsset {
  std::string parent, sprite, mask;  // names; empty for none
  int depth = 0;
  bool persistent = false, solid = false, visible = true;
};

struct ManifestSprite : ManifestAsset {
  int width = 0, height = 0, frames = 0;
  int originX = 0, originY = 0;
  std::string group;  // texture group name
};

// A sound's audio comes from the sound generator (tools/soundgen): a short effect, or,
// with a tempo and a loop segment, a music recording at that tempo that runs past the
// loop's end. A streamed sound (kind 100) is a file beside the data file, at `file`
// ("<name>.ogg" unless given); the others are kept in the data file or their group's.
struct ManifestSound : ManifestAsset {
  int kind = 101;  // 100 streamed, 101 WAV, 102 Ogg kept compressed, 103 Ogg decoded on load
  std::string group;  // audio group name; empty for group 0
  float volume = 1;
  std::string file;
  bool silent = false;  // a placeholder that plays silence
  double tempo = 0;     // beats per minute; 0: a sound effect
  double loopStart = 0, loopEnd = 0;  // seconds into the recording (music only)
  bool IsMusic() const { return tempo > 0; }
};

// A font is rasterised by the asset generator from its DejaVu face at its size (in
// pixels) onto a page of its texture group ("Default" unless given).
struct ManifestFont : ManifestAsset {
  std::string face;
  int size = 0;
  bool bold = false, italic = false;
  std::string group;
};

struct ManifestLayer {
  std::string name;
  int depth = 0;
  ManifestLine at;
};

struct ManifestInstance {
  std::string object;
  int x = 0, y = 0;
  std::string layer;  // empty: the room's first layer
  int code = -1;      // creation code number: the unit kts_RoomCC_<room>_<code>_Create
  ManifestLine at;
};

struct ManifestRoom : ManifestAsset {
  int width = 1920, height = 1080;
  int speed = 60;
  uint32_t colour = 0;
  bool persistent = false;
  std::vector<ManifestLayer> layers;
  std::vector<ManifestInstance> instances;
};

// A file the game reads at run time, placed beside the data file: copied from a source
// in the repository, made by the asset generator, or an empty placeholder until its
// generator or sheet exists. An image strip carries its frame count, frame size and
// origin (the generator draws it, frames side by side); a TrueType file names the
// DejaVu face it is a copy of.
struct ManifestFile {
  std::string path;
  std::string source;  // relative to the repository root; empty: placeholder
  int frames = 0, width = 0, height = 0;
  int originX = 0, originY = 0;
  std::string ttf;  // a face of the DejaVu set ("DejaVu Sans", ...), with bold
  bool bold = false;
  bool Generated() const { return frames > 0 || !ttf.empty(); }
  ManifestLine at;
};

struct ManifestExtensionFunction {
  std::string name;
  int resultType = 2;  // 1 string, 2 real
  std::vector<int> argTypes;
  ManifestLine at;
};

struct ManifestExtension {
  std::string name;
  std::string version = "1.0.0";
  std::vector<ManifestExtensionFunction> functions;
  ManifestLine at;
};

struct Manifest {
  ManifestGame game;
  std::vector<ManifestObject> objects;
  std::vector<ManifestSprite> sprites;
  std::vector<ManifestSound> sounds;
  std::vector<ManifestFont> fonts;
  std::vector<ManifestAsset> shaders;
  std::vector<ManifestAsset> textureGroups;
  std::vector<ManifestAsset> audioGroups;
  std::vector<ManifestRoom> rooms;
  std::vector<ManifestFile> files;
  std::vector<ManifestExtension> extensions;
};

// Adds the lines of one manifest file (its name is used in messages). False with
// "<file>:<line>: why" for a line it cannot read.
bool Manifest_Parse(const std::string& text, const std::string& fileName, Manifest* manifest, std::string* error);
// Every *.txt of the folder, in name order, then Manifest_Check. `files` receives the
// paths read (the build's inputs) when not null.
bool Manifest_Read(const std::string& folder, Manifest* manifest, std::string* error,
                   std::vector<std::string>* files = nullptr);
// What the lines cannot show one by one: an index or a name given twice, a name that
// names nothing (a parent, a sprite, a texture or audio group, an instance's object or
// layer), a parent chain that loops, a creation code placed twice in a room.
bool Manifest_Check(const Manifest& manifest, std::string* error);

// The asset header: every index as a constexpr int of namespace kts, under the asset's
// name (texture groups as tg_<name>).
std::string Manifest_Header(const Manifest& manifest);

// The name of the sound generator's file of a sound: "<name>.wav" for a WAV sound,
// "<name>.ogg" for the others.
std::string Manifest_SoundFile(const ManifestSound& sound);

// The lowest index of a kind ("object", "sprite", "sound", "font", "shader", "room",
// "texturegroup", "audiogroup") that no entry has; -1 for an unknown kind.
int Manifest_FreeIndex(const Manifest& manifest, const std::string& kind);

}  // namespace gamedata
