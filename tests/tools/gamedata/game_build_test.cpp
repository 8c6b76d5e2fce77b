// The game's data file from the manifest and the link dump, and the gamedata command's
// manifest modes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/gamedata/GameBuild.h"
#include "tools/gamedata/Manifest.h"

namespace {

namespace fs = std::filesystem;

const char* const kManifest = R"(game name=Test
object 0 obj_base
object 4 obj_leaf parent=obj_base
object 5 obj_enemy
room 0 rm_first
layer Instances 0
instance obj_base 0 0
room 2 AdventureRoom
layer Front -10
layer Back 10
instance obj_leaf 1 2 layer=Back code=0
instance obj_enemy 3 4
)";

// In name order, as the link dump prints them: the order is the code index.
const char* const kDump = R"(unit kts_GlobalScript_scr_a
unit kts_Object_obj_leaf_Alarm_1
unit kts_Object_obj_leaf_Collision_obj_enemy
unit kts_Object_obj_leaf_Create_0
unit kts_RoomCC_AdventureRoom_0_Create
unit kts_Room_AdventureRoom_Create
unit kts_Script_scr_a
global config
variable hp
builtinvar room
builtin room_goto
)";

gamedata::Manifest ManifestOf(const std::string& text) {
  gamedata::Manifest m;
  std::string error;
  EXPECT_TRUE(gamedata::Manifest_Parse(text, "m.txt", &m, &error)) << error;
  EXPECT_TRUE(gamedata::Manifest_Check(m, &error)) << error;
  return m;
}

// The error of building the manifest with the dump; "" when it builds.
std::string BuildFault(const std::string& manifest, const std::string& dump, gamedata::GameData* out = nullptr) {
  gamedata::LinkDump d;
  std::string error;
  if (!gamedata::LinkDump_Parse(dump, &d, &error)) return error;
  gamedata::GameData g;
  if (!gamedata::Game_Build(ManifestOf(manifest), d, &g, &error)) return error;
  if (out) *out = g;
  return "";
}

TEST(GameBuildTest, TheUnitNamesMakeTheTables) {
  gamedata::GameData g;
  ASSERT_EQ(BuildFault(kManifest, kDump, &g), "");
  EXPECT_EQ(g.header.gameName, "Test");
  ASSERT_EQ(g.scripts.size(), 1u);
  EXPECT_EQ(g.scripts[0].name, "kts_Script_scr_a") << "the full unit name";
  EXPECT_EQ(g.scripts[0].codeIndex, 6u);
  EXPECT_EQ(g.globals, (std::vector<int32_t>{0}));

  ASSERT_EQ(g.objects.size(), 6u) << "a slot up to the highest index";
  EXPECT_FALSE(g.objects[1].present);
  EXPECT_TRUE(g.objects[4].present);
  EXPECT_EQ(g.objects[4].parent, 0);
  const std::vector<gamedata::ObjectEvent>& ev = g.objects[4].events;
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].type, 2);  // alarm 1
  EXPECT_EQ(ev[0].subtype, 1u);
  EXPECT_EQ(ev[0].code, 1);
  EXPECT_EQ(ev[1].type, 4);  // the collision names the other object by index
  EXPECT_EQ(ev[1].subtype, 5u);
  EXPECT_EQ(ev[2].type, 0);
  EXPECT_EQ(ev[2].code, 3);
  EXPECT_TRUE(g.objects[0].events.empty());

  EXPECT_EQ(g.header.roomOrder, (std::vector<int32_t>{0, 2}));
  ASSERT_EQ(g.rooms.size(), 3u);
  EXPECT_FALSE(g.rooms[1].present);
  const gamedata::Room& r = g.rooms[2];
  EXPECT_EQ(r.creationCode, 5);
  EXPECT_EQ(g.rooms[0].creationCode, -1);
  ASSERT_EQ(r.instances.size(), 2u);
  EXPECT_EQ(r.instances[0].object, 4);
  EXPECT_EQ(r.instances[0].creationCode, 4);
  EXPECT_EQ(r.instances[1].creationCode, -1);
  ASSERT_EQ(r.layers.size(), 2u);
  EXPECT_EQ(r.layers[0].instances, (std::vector<int32_t>{r.instances[1].id})) << "no layer named: the first";
  EXPECT_EQ(r.layers[1].instances, (std::vector<int32_t>{r.instances[0].id}));
  EXPECT_NE(g.rooms[0].instances[0].id, r.instances[0].id) << "instance ids are unique across rooms";
  EXPECT_EQ(g.header.lastInstanceId, (uint32_t)r.instances[1].id);
}

TEST(GameBuildTest, AnInconsistencyStopsTheBuild) {
  const std::string placed = "unit kts_RoomCC_AdventureRoom_0_Create\n";
  const struct {
    std::string dump;
    const char* error;
  } cases[] = {
      {"unit kts_Object_obj_none_Create_0\n" + placed,
       "link dump line 1: the unit kts_Object_obj_none_Create_0 names obj_none, which is not an object"},
      {"unit kts_Object_obj_leaf_Collision_obj_none\n" + placed, "names obj_none, which is not an object"},
      {"unit kts_Object_obj_leaf_Alarm_12\n" + placed, "names alarm 12 (0 to 11)"},
      {placed + "unit kts_RoomCC_rm_none_0_Create\n", "link dump line 2: the unit kts_RoomCC_rm_none_0_Create names rm_none, which is not a room"},
      {placed + "unit kts_Room_rm_none_Create\n", "names rm_none, which is not a room"},
      {placed + "unit kts_RoomCC_AdventureRoom_1_Create\n",
       "the creation code kts_RoomCC_AdventureRoom_1_Create is never placed: no instance of AdventureRoom (m.txt:8) has code=1"},
      {"unit kts_RoomCC_rm_first_0_Create\n", "is never placed"},
      {"unit kts_Script_a\n", "m.txt:11: the instance of obj_leaf is placed with code=0, but no unit kts_RoomCC_AdventureRoom_0_Create exists"},
      {placed + "unit kts_Whatever\n", "the unit kts_Whatever is no script, global script, object event or room creation code"},
      {"unit kts_Object_obj_leaf_Step\n" + placed, "is no script"},
      {"unit kts_b\nunit kts_a\n", "link dump line 2: the unit kts_a is not after kts_b"},
      {"unit kts_a\nunit kts_a\n", "the unit kts_a is not after kts_a"},
      {"units kts_a\n", "link dump line 1: unknown kind 'units'"},
      {"unit kts_a kts_b\n", "is not a kind and a name"},
  };
  for (const auto& c : cases) {
    const std::string error = BuildFault(kManifest, c.dump);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.dump << " -> " << error;
  }
}

#ifdef KW_GAMEDATA_EXE
// The build's steps: the header before the game's code, the data file after the link
// dump. An unchanged result leaves its file alone, and a failing step leaves the last
// good data file in place and names the manifest line.
class GameDataCommandTest : public ::testing::Test {
 protected:
  fs::path dir, manifest;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kw_gamedata_" + std::to_string(::getpid()));
    manifest = dir / "assets" / "manifest";
    fs::create_directories(manifest);
  }
  void TearDown() override { fs::remove_all(dir); }
  void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int Run(const std::string& args, std::string* err = nullptr) {
    const fs::path errFile = dir / "err.txt";
    const std::string cmd = std::string(KW_GAMEDATA_EXE) + " " + args + " 2>" + errFile.string();
    const int status = std::system(cmd.c_str());
    if (err) *err = Read(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(GameDataCommandTest, HeaderAndGameFromTheManifestFolder) {
  Write(manifest / "a.txt", kManifest);
  Write(manifest / "b.txt", "file Data/sheet.csv source=text/sheet.csv\nfile Data/empty.png\n");
  Write(dir / "assets" / "text" / "sheet.csv", "a,b\n");
  Write(manifest / "notes.md", "not a manifest file");
  Write(dir / "dump.txt", kDump);
  const fs::path header = dir / "assets.h", data = dir / "game" / "data.win";
  fs::create_directories(data.parent_path());

  ASSERT_EQ(Run("--header " + manifest.string() + " " + header.string()), 0);
  EXPECT_NE(Read(header).find("inline constexpr int obj_leaf = 4;"), std::string::npos);
  ASSERT_EQ(Run("--game " + manifest.string() + " " + (dir / "dump.txt").string() + " " + data.string()), 0);
  const std::string written = Read(data);
  EXPECT_EQ(written.compare(0, 4, "FORM"), 0);
  EXPECT_EQ(Read(data.parent_path() / "Data" / "sheet.csv"), "a,b\n");
  EXPECT_TRUE(fs::exists(data.parent_path() / "Data" / "empty.png"));
  EXPECT_EQ(Read(data.parent_path() / "Data" / "empty.png"), "") << "a placeholder until its generator exists";

  // Built again from the same inputs: the files keep their time stamps.
  const auto headerTime = fs::last_write_time(header), dataTime = fs::last_write_time(data);
  fs::last_write_time(header, headerTime - std::chrono::hours(1));
  fs::last_write_time(data, dataTime - std::chrono::hours(1));
  ASSERT_EQ(Run("--header " + manifest.string() + " " + header.string()), 0);
  ASSERT_EQ(Run("--game " + manifest.string() + " " + (dir / "dump.txt").string() + " " + data.string()), 0);
  EXPECT_EQ(fs::last_write_time(header), headerTime - std::chrono::hours(1));
  EXPECT_EQ(fs::last_write_time(data), dataTime - std::chrono::hours(1));

  std::string err;
  Write(manifest / "c.txt", "\nobject 9 obj_orphan parent=obj_gone\n");
  EXPECT_EQ(Run("--game " + manifest.string() + " " + (dir / "dump.txt").string() + " " + data.string(), &err), 1);
  EXPECT_NE(err.find("c.txt:2: the parent obj_gone of obj_orphan is not an object"), std::string::npos) << err;
  EXPECT_EQ(Read(data), written) << "the last good data file stays";
  EXPECT_EQ(Run("--header " + manifest.string() + " " + header.string(), &err), 1);

  fs::remove(manifest / "c.txt");
  std::string dump = kDump;
  dump.insert(dump.find("unit kts_Script_"), "unit kts_Room_rm_gone_Create\n");
  Write(dir / "dump.txt", dump);
  EXPECT_EQ(Run("--game " + manifest.string() + " " + (dir / "dump.txt").string() + " " + data.string(), &err), 1);
  EXPECT_NE(err.find("dump.txt: link dump line 7: the unit kts_Room_rm_gone_Create names rm_gone"), std::string::npos) << err;

  Write(dir / "dump.txt", kDump);
  Write(manifest / "b.txt", "file Data/sheet.csv source=text/missing.csv\n");
  EXPECT_EQ(Run("--game " + manifest.string() + " " + (dir / "dump.txt").string() + " " + data.string(), &err), 1);
  EXPECT_NE(err.find("b.txt:1: cannot read the source"), std::string::npos) << err;

  EXPECT_EQ(Run("--next-index object " + manifest.string()), 0);
  EXPECT_EQ(Run("--next-index objects " + manifest.string()), 1);
}

// The sound generator's files go where each sound's kind and group say: a WAV sound of
// group 0 into the data file, an Ogg sound of group 1 into that group's file, a streamed
// sound beside the data file. The game's options turn audio on.
TEST_F(GameDataCommandTest, TheGeneratedAudioGoesWhereEachSoundsKindAndGroupSay) {
  const std::string text = std::string(kManifest) +
                           "audiogroup 1 music\n"
                           "sound 0 snd_a\n"
                           "sound 2 snd_b kind=103 group=music\n"
                           "sound 3 mus_c kind=100 file=music/c.ogg tempo=100 loop=1,2\n";
  const fs::path sounds = dir / "sounds";
  const std::vector<uint8_t> wavBytes = gamedata::WavImage(1, 16, 22050, std::vector<uint8_t>(8, 1));
  const std::string wav(wavBytes.begin(), wavBytes.end());
  Write(sounds / "snd_a.wav", wav);
  Write(sounds / "snd_b.ogg", "OggS b");
  Write(sounds / "mus_c.ogg", "OggS c");

  gamedata::GameData g;
  ASSERT_EQ(BuildFault(text, kDump, &g), "");
  ASSERT_TRUE(g.options.has_value());
  EXPECT_TRUE(g.options->flags & (1u << 2)) << "audio on";
  EXPECT_EQ(g.sounds[0].audioData, -1) << "no audio before it is added";
  gamedata::GameAudio audio;
  std::string error;
  ASSERT_TRUE(gamedata::Game_AddAudio(ManifestOf(text), sounds.string(), &g, &audio, &error)) << error;
  ASSERT_EQ(g.audio.size(), 1u);
  EXPECT_EQ(std::string(g.audio[0].bytes.begin(), g.audio[0].bytes.end()), wav);
  EXPECT_EQ(g.sounds[0].audioData, 0);
  EXPECT_FALSE(g.sounds[1].present);
  EXPECT_EQ(g.sounds[2].group, 1);
  EXPECT_EQ(g.sounds[2].audioData, 0) << "numbered within its group's file";
  ASSERT_EQ(audio.groupFiles.size(), 2u);
  ASSERT_EQ(audio.groupFiles[1].size(), 1u);
  EXPECT_EQ(std::string(audio.groupFiles[1][0].bytes.begin(), audio.groupFiles[1][0].bytes.end()), "OggS b");
  EXPECT_EQ(g.sounds[3].audioData, -1) << "streamed";
  ASSERT_EQ(audio.streamed.size(), 1u);
  EXPECT_EQ(audio.streamed[0].from, (sounds / "mus_c.ogg").string());
  EXPECT_EQ(audio.streamed[0].to, "music/c.ogg");

  Write(manifest / "a.txt", text);
  Write(dir / "dump.txt", kDump);
  const fs::path data = dir / "game" / "data.win";
  const std::string game = "--game " + manifest.string() + " " + (dir / "dump.txt").string() + " " + data.string();
  fs::create_directories(data.parent_path());
  ASSERT_EQ(Run(game + " " + sounds.string()), 0);
  const std::string written = Read(data);
  const std::vector<uint8_t> file(written.begin(), written.end());
  EXPECT_NE(gamedata::FindChunk(file, "AUDO"), 0u);
  EXPECT_NE(gamedata::FindChunk(file, "OPTN"), 0u);
  EXPECT_NE(written.find(wav), std::string::npos);
  EXPECT_NE(Read(data.parent_path() / "audiogroup1.dat").find("OggS b"), std::string::npos);
  EXPECT_EQ(Read(data.parent_path() / "music" / "c.ogg"), "OggS c");

  std::string err;
  Write(sounds / "snd_a.wav", "OggS");
  EXPECT_EQ(Run(game + " " + sounds.string(), &err), 1);
  EXPECT_NE(err.find("a.txt:14: " + (sounds / "snd_a.wav").string() + " is not a WAV file"), std::string::npos) << err;
  Write(sounds / "snd_a.wav", wav);
  fs::remove(sounds / "mus_c.ogg");
  EXPECT_EQ(Run(game + " " + sounds.string(), &err), 1);
  EXPECT_NE(err.find("a.txt:16: mus_c has no generated audio"), std::string::npos) << err;
  EXPECT_EQ(Read(data), written) << "the last good data file stays";
}
#endif

}  // namespace
