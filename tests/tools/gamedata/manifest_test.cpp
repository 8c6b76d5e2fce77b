// The asset manifest: its lines, the checks across them and the asset header.
#include <gtest/gtest.h>

#include <string>

#include "tools/gamedata/Manifest.h"

namespace {

using gamedata::Manifest;

// Reads one file of lines and checks it; the error text, or "" when it is sound.
std::string Fault(const std::string& text) {
  Manifest m;
  std::string error;
  if (!gamedata::Manifest_Parse(text, "m.txt", &m, &error)) return error;
  if (!gamedata::Manifest_Check(m, &error)) return error;
  return "";
}

const char* const kSound = R"(game name=Test display="A test game" window=800x600 speed=30
texturegroup 0 Default
texturegroup 3 Battle
audiogroup 1 music
sprite 105 spr_placeholder size=64x32 frames=2 origin=32,16 group=Battle
object 0 obj_base depth=10 invisible
object 4 obj_leaf parent=obj_base sprite=spr_placeholder persistent  # a comment
sound 116 snd_click kind=102 group=music volume=0.5 file=click.ogg
sound 11 mus_calm kind=100 tempo=130 loop=14.76,147.69
sound 23 snd_silence silent
font 3 fnt_plain face="DejaVu Sans" size=12 bold
room 2 AdventureRoom size=1280x720 colour=0x102030
layer Front -100
layer Back 100
instance obj_leaf 10 20 layer=Back code=0
instance obj_base 5 6
file Data/LanguageEnable.csv source=text/LanguageEnable.csv
extension platform version=2.0
extfunc platform_launch real string real
)";

TEST(ManifestTest, ReadsEveryKindOfLine) {
  Manifest m;
  std::string error;
  ASSERT_TRUE(gamedata::Manifest_Parse(kSound, "m.txt", &m, &error)) << error;
  ASSERT_TRUE(gamedata::Manifest_Check(m, &error)) << error;
  EXPECT_EQ(m.game.name, "Test");
  EXPECT_EQ(m.game.display, "A test game");
  EXPECT_EQ(m.game.windowWidth, 800);
  EXPECT_EQ(m.game.speed, 30);
  ASSERT_EQ(m.objects.size(), 2u);
  EXPECT_FALSE(m.objects[0].visible);
  EXPECT_EQ(m.objects[0].depth, 10);
  EXPECT_EQ(m.objects[1].parent, "obj_base");
  EXPECT_TRUE(m.objects[1].persistent);
  EXPECT_EQ(m.objects[1].at.Where(), "m.txt:7");
  ASSERT_EQ(m.sprites.size(), 1u);
  EXPECT_EQ(m.sprites[0].frames, 2);
  EXPECT_EQ(m.sprites[0].originY, 16);
  ASSERT_EQ(m.sounds.size(), 3u);
  EXPECT_EQ(m.sounds[0].kind, 102);
  EXPECT_EQ(m.sounds[0].group, "music");
  EXPECT_FALSE(m.sounds[0].IsMusic());
  EXPECT_EQ(m.sounds[1].tempo, 130);
  EXPECT_EQ(m.sounds[1].loopStart, 14.76);
  EXPECT_EQ(m.sounds[1].loopEnd, 147.69);
  EXPECT_EQ(m.sounds[1].file, "mus_calm.ogg") << "a streamed sound's file beside the data file";
  EXPECT_FALSE(m.sounds[1].silent);
  EXPECT_TRUE(m.sounds[2].silent);
  EXPECT_EQ(gamedata::Manifest_SoundFile(m.sounds[1]), "mus_calm.ogg");
  EXPECT_EQ(gamedata::Manifest_SoundFile(m.sounds[2]), "snd_silence.wav");
  EXPECT_EQ(m.fonts[0].face, "DejaVu Sans");
  EXPECT_TRUE(m.fonts[0].bold);
  ASSERT_EQ(m.rooms.size(), 1u);
  EXPECT_EQ(m.rooms[0].width, 1280);
  EXPECT_EQ(m.rooms[0].colour, 0x102030u);
  ASSERT_EQ(m.rooms[0].layers.size(), 2u);
  EXPECT_EQ(m.rooms[0].layers[0].depth, -100);
  ASSERT_EQ(m.rooms[0].instances.size(), 2u);
  EXPECT_EQ(m.rooms[0].instances[0].layer, "Back");
  EXPECT_EQ(m.rooms[0].instances[0].code, 0);
  EXPECT_EQ(m.rooms[0].instances[1].code, -1);
  ASSERT_EQ(m.files.size(), 1u);
  EXPECT_EQ(m.files[0].source, "text/LanguageEnable.csv");
  ASSERT_EQ(m.extensions.size(), 1u);
  EXPECT_EQ(m.extensions[0].functions[0].argTypes, (std::vector<int>{1, 2}));
}

TEST(ManifestTest, ALineItCannotReadNamesItsFileAndLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"object 0 obj_a\nobjekt 1 obj_b\n", "m.txt:2: unknown command 'objekt'"},
      {"object x obj_a\n", "m.txt:1: bad number 'x'"},
      {"object 100000 obj_a\n", "m.txt:1: index 100000 is outside 0 to 99999"},
      {"object -1 obj_a\n", "is outside 0 to 99999"},
      {"object 0 obj-a\n", "'obj-a' is not a name the asset header can give"},
      {"object 0\n", "'object' needs more values"},
      {"object 0 obj_a presistent\n", "unknown option 'presistent'"},
      {"object 0 obj_a dpeth=3\n", "unknown option 'dpeth='"},
      {"sprite 0 spr_a size=64x64 frames=1 origin=0,0\n", "needs group="},
      {"sprite 0 spr_a size=64 frames=1 origin=0,0 group=g\n", "'64' is not <width>x<height>"},
      {"sprite 0 spr_a size=64x64 frames=0 origin=0,0 group=g\n", "at least one frame"},
      {"sprite 0 spr_a size=4097x64 frames=1 origin=0,0 group=g\n", "at most 4096 pixels a side"},
      {"sprite 0 spr_a size=64x64 frames=257 origin=0,0 group=g\n", "at most 256 frames"},
      {"sprite 0 spr_a size=4096x4096 frames=5 origin=0,0 group=g\n", "at most 67108864 pixels together"},
      {"font 0 fnt_a size=129\n", "a font size is 0 to 128 pixels"},
      {"file a.png frames=2\n", "an image strip has size= and frames="},
      {"file a.png frames=2 size=8x8 source=x.png\n", "an image strip has size= and frames="},
      {"file a.png frames=300 size=8x8\n", "a strip has 0 to 256 frames"},
      {"file a.png frames=3 size=6000x8\n", "a strip is at most 16384 pixels a side"},
      {"file a.ttf ttf=DejaVuSans source=x.ttf\n", "source= or ttf=, not both"},
      {"sound 0 snd_a kind=104\n", "sound kind 104 is not 100 to 103"},
      {"sound 0 snd_a tempo=120\n", "music needs both tempo= and loop="},
      {"sound 0 snd_a loop=0,1\n", "music needs both tempo= and loop="},
      {"sound 0 snd_a tempo=0 loop=0,1\n", "a tempo is above 0 and at most 1000"},
      {"sound 0 snd_a tempo=nan loop=0,1\n", "bad number 'nan'"},
      {"sound 0 snd_a tempo=120 loop=1\n", "'1' is not <start>,<end>"},
      {"sound 0 snd_a tempo=120 loop=2,1\n", "a loop runs forward within 0 to 900 seconds"},
      {"sound 0 snd_a tempo=120 loop=-1,1\n", "a loop runs forward"},
      {"sound 0 snd_a tempo=120 loop=0,1e9\n", "a loop runs forward"},
      {"sound 0 snd_a kind=100 file=../a.ogg\n", "is not a path inside the program folder"},
      {"layer Instances 0\n", "'layer' belongs to a room"},
      {"instance obj_a 0 0\n", "'instance' belongs to a room"},
      {"room 0 rm_a\ninstance obj_a 0 0 code=-2\n", "a creation code number is 0 or more"},
      {"file ../outside.txt\n", "is not a path inside the program folder"},
      {"file /etc/passwd\n", "is not a path inside the program folder"},
      {"file Data\\\\x.txt\n", "is not a path inside the program folder"},
      {"extfunc f real\n", "'extfunc' belongs to an extension"},
      {"extension e\nextfunc f number\n", "'number' is not a value type"},
      {"game display=\"no name\n", "unterminated quoted text"},
      {"game display=x\n", "needs name="},
  };
  for (const auto& c : cases) {
    const std::string error = Fault(c.text);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}

// What only the whole manifest shows; an index or name given twice names both lines.
TEST(ManifestTest, TheChecksAcrossLines) {
  const std::string base = "texturegroup 0 Default\nobject 0 obj_a\nsprite 0 spr_a size=8x8 frames=1 origin=0,0 group=Default\n";
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {base + "object 0 obj_b\n", "m.txt:4: object index 0 is already obj_a (m.txt:2)"},
      {base + "object 1 obj_a\n", "m.txt:4: the name obj_a is already given (m.txt:2)"},
      {base + "sound 0 obj_a\n", "the name obj_a is already given"},
      {base + "room 0 spr_a\n", "the name spr_a is already given"},
      {base + "object 1 obj_b parent=obj_none\n", "m.txt:4: the parent obj_none of obj_b is not an object"},
      {base + "object 1 obj_b parent=obj_c\nobject 2 obj_c parent=obj_b\n", "the parents of obj_b loop"},
      {base + "object 1 obj_b parent=obj_b\n", "the parents of obj_b loop"},
      {base + "object 1 obj_b sprite=spr_none\n", "the sprite spr_none of obj_b is not a sprite"},
      {base + "object 1 obj_b mask=spr_none\n", "the mask spr_none of obj_b is not a sprite"},
      {base + "sprite 1 spr_b size=8x8 frames=1 origin=0,0 group=Battle\n", "the texture group Battle of spr_b"},
      {base + "sound 0 snd_a group=music\n", "the audio group music of snd_a is not an audio group"},
      {base + "font 0 fnt_a group=Text\n", "m.txt:4: the texture group Text of fnt_a is not a texture group"},
      {base + "room 0 rm_a\ninstance obj_none 0 0\n", "m.txt:5: obj_none is not an object"},
      {base + "room 0 rm_a\ninstance obj_a 0 0\n", "rm_a has no layer for its instances"},
      {base + "room 0 rm_a\nlayer L 0\ninstance obj_a 0 0 layer=M\n", "rm_a has no layer M"},
      {base + "room 0 rm_a\nlayer L 0\nlayer L 1\n", "rm_a already has a layer L"},
      {base + "room 0 rm_a\nlayer L 0\ninstance obj_a 0 0 code=1\ninstance obj_a 0 0 code=1\n",
       "m.txt:7: creation code 1 of rm_a is already placed (m.txt:6)"},
      {base + "file a.txt\nfile a.txt\n", "the file a.txt is already listed"},
      {base + "sound 0 snd_a kind=100 file=a.ogg\nfile a.ogg\n", "m.txt:5: the file a.ogg is already listed (m.txt:4)"},
      {base + "sound 0 snd_a kind=100\nsound 1 snd_b kind=100 file=snd_a.ogg\n", "the file snd_a.ogg is already listed"},
      {base + "extension e\nextfunc f real\nextension g\nextfunc f real\n", "the extension function f is already declared"},
  };
  EXPECT_EQ(Fault(base), "");
  for (const auto& c : cases) {
    const std::string error = Fault(c.text);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}

// Names may repeat only across the header's separate spaces: a texture group is tg_<name>.
TEST(ManifestTest, TheHeaderGivesEveryIndexItsName) {
  Manifest m;
  std::string error;
  ASSERT_TRUE(gamedata::Manifest_Parse("texturegroup 0 Battle\nobject 7 obj_b\nobject 2 Battle\nroom 3 rm_x\n"
                                       "sound 116 snd_click\nfont 3 fnt_plain\n",
                                       "m.txt", &m, &error))
      << error;
  ASSERT_TRUE(gamedata::Manifest_Check(m, &error)) << error;
  const std::string h = gamedata::Manifest_Header(m);
  EXPECT_EQ(h.find("#pragma once"), 0u);
  EXPECT_NE(h.find("namespace kts {"), std::string::npos);
  const size_t two = h.find("inline constexpr int Battle = 2;");
  const size_t seven = h.find("inline constexpr int obj_b = 7;");
  ASSERT_NE(two, std::string::npos);
  ASSERT_NE(seven, std::string::npos);
  EXPECT_LT(two, seven) << "in index order";
  for (const char* line : {"inline constexpr int rm_x = 3;", "inline constexpr int snd_click = 116;",
                           "inline constexpr int fnt_plain = 3;", "inline constexpr int tg_Battle = 0;"}) {
    EXPECT_NE(h.find(line), std::string::npos) << line;
  }
}

TEST(ManifestTest, TheLowestFreeIndexOfAKind) {
  Manifest m;
  std::string error;
  ASSERT_TRUE(gamedata::Manifest_Parse("object 0 obj_a\nobject 1 obj_b\nobject 3 obj_c\n", "m.txt", &m, &error));
  EXPECT_EQ(gamedata::Manifest_FreeIndex(m, "object"), 2);
  EXPECT_EQ(gamedata::Manifest_FreeIndex(m, "room"), 0);
  EXPECT_EQ(gamedata::Manifest_FreeIndex(m, "objects"), -1);
}

}  // namespace
