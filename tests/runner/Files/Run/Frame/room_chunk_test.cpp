// The "ROOM" chunk: rooms written by the data file writer (from its library and its
// text format) and read back as templates, and damaged chunks that fail the load.
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/Code.h"
#include "Files/Room/Room.h"
#include "fixtures/GameDataFixture.h"
#include "fixtures/NativeCodeRegistry.h"
#include "tools/gamedata/TextFormat.h"

namespace {

void Unit(QXObjectBase*, QXObjectBase*) {}

class RoomChunkTest : public GameFileFixture {
 protected:
  void SetUp() override {
    GameFileFixture::SetUp();
    for (const char* name : {"kts_Room_unit0", "kts_Room_unit1", "kts_Room_unit2"}) code_.Add(name, Unit);
    Room_RegisterChunkReader();
  }
  void TearDown() override {
    Chunk_RegisterReader("ROOM", nullptr);
    GameFileFixture::TearDown();
  }
  bool Load(const gamedata::GameData& g) {
    bytes_ = gamedata::Write(g);
    return PrePass(bytes_) && MainPass();
  }
  // The code index behind a code table position.
  static int CodeIndexAt(int position) {
    CCode* code = Code_GetByIndex(position);
    return code ? code->m_codeIndex : -1;
  }

  kwtest::NativeCodeRegistry code_;
  std::vector<uint8_t> bytes_;
};

gamedata::GameData TwoRooms() {
  gamedata::GameData g = GameData_Minimal();
  gamedata::Room a;
  a.name = "rm_a";
  a.caption = "Hello";
  a.width = 320;
  a.height = 200;
  a.speed = 45;
  a.persistent = true;
  a.colour = 0x112233;
  a.showColour = false;
  a.creationCode = 2;
  a.flags = 0x1 | 0x2;
  a.views.resize(9);  // only 8 are read
  a.views[0].visible = true;
  a.views[0].x = 5;
  a.views[0].width = 100;
  a.views[0].portWidth = 200;
  a.views[0].follow = 3;
  a.views[8].visible = true;
  gamedata::RoomInstance i;
  i.x = -4;
  i.y = 9;
  i.object = 1;
  i.id = 100007;
  i.creationCode = 0;
  i.preCreateCode = 1;
  i.xscale = 2;
  i.yscale = 3;
  i.imageSpeed = 0.5f;
  i.imageIndex = 3;
  i.colour = 0x80FF0000;
  i.angle = 45;
  a.instances = {i, gamedata::RoomInstance{}};
  gamedata::Room empty;
  empty.present = false;
  gamedata::Room c;
  c.name = "rm_c";
  g.rooms = {a, empty, c};
  return g;
}

TEST_F(RoomChunkTest, RoomsAreReadWithTheirSettingsViewsAndInstanceRecords) {
  ASSERT_TRUE(Load(TwoRooms()));
  ASSERT_EQ(Room_Number(), 3);
  EXPECT_FALSE(Room_Exists(1));
  EXPECT_STREQ(Room_Name(1), "<undefined>");
  EXPECT_STREQ(Room_Name(2), "rm_c");

  const CRoom* a = Room_Data(0);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->m_pName, "rm_a");
  EXPECT_STREQ(a->m_pCaption, "Hello");
  EXPECT_EQ(a->m_width, 320);
  EXPECT_EQ(a->m_height, 200);
  EXPECT_EQ(a->m_speed, 45);
  EXPECT_TRUE(a->m_persistent);
  EXPECT_EQ(a->m_colour, 0x112233u);
  EXPECT_FALSE(a->m_showColour);
  EXPECT_TRUE(a->m_viewsEnabled);
  EXPECT_TRUE(a->m_clearWithWindowColour);
  EXPECT_TRUE(a->m_clearDisplayBuffer);
  EXPECT_EQ(CodeIndexAt(a->m_creationCode), 2);
  EXPECT_TRUE(a->m_views[0].visible);
  EXPECT_EQ(a->m_views[0].x, 5);
  EXPECT_EQ(a->m_views[0].width, 100);
  EXPECT_EQ(a->m_views[0].portWidth, 200);
  EXPECT_EQ(a->m_views[0].followObject, 3);
  EXPECT_FALSE(a->m_views[1].visible);
  EXPECT_EQ(a->m_views[1].borderX, 32);

  ASSERT_EQ(a->m_instanceRecordCount, 2);
  const RoomInstanceRecord& r = a->m_pInstanceRecords[0];
  EXPECT_EQ(r.x, -4);
  EXPECT_EQ(r.y, 9);
  EXPECT_EQ(r.objectIndex, 1);
  EXPECT_EQ(r.id, 100007);
  EXPECT_EQ(CodeIndexAt(r.creationCode), 0);
  EXPECT_EQ(CodeIndexAt(r.preCreateCode), 1);
  EXPECT_EQ(r.xscale, 2);
  EXPECT_EQ(r.yscale, 3);
  EXPECT_EQ(r.imageSpeed, 0.5f);
  EXPECT_EQ(r.imageIndex, 3);
  EXPECT_EQ(r.colour, 0x80FF0000u);
  EXPECT_EQ(r.angle, 45);
  EXPECT_EQ(a->m_pInstanceRecords[1].creationCode, -1);

  const CRoom* c = Room_Data(2);
  EXPECT_EQ(c->m_pCaption, nullptr);
  EXPECT_EQ(c->m_creationCode, -1);
  EXPECT_EQ(c->m_instanceRecordCount, 0);
  EXPECT_TRUE(c->m_showColour);
}

TEST_F(RoomChunkTest, DamagedRoomChunksFailTheLoadWithAClearError) {
  // Word offsets inside the first room's entry: 11 views, 12 instances.
  const struct {
    const char* what;
    std::function<void(std::vector<uint8_t>&, uint32_t chunk, uint32_t entry)> damage;
    const char* message;
  } cases[] = {
      {"entry past the end", [](auto& b, uint32_t chunk, uint32_t) { gamedata::PutU32(b, chunk + 4, (uint32_t)b.size() - 8); },
       "room 0 lies outside the file"},
      {"view list past the end", [](auto& b, uint32_t, uint32_t e) { gamedata::PutU32(b, e + 44, 0xFFFFFF00u); },
       "the view list of room 0 lies outside the file"},
      {"view record past the end",
       [](auto& b, uint32_t, uint32_t e) { gamedata::PutU32(b, gamedata::GetU32(b, e + 44) + 4, (uint32_t)b.size() - 4); },
       "view 0 of room 0 lies outside the file"},
      {"instance count beyond the file",
       [](auto& b, uint32_t, uint32_t e) { gamedata::PutU32(b, gamedata::GetU32(b, e + 48), 0x40000000u); },
       "the instance list of room 0 lies outside the file"},
      {"instance record past the end",
       [](auto& b, uint32_t, uint32_t e) { gamedata::PutU32(b, gamedata::GetU32(b, e + 48) + 4, (uint32_t)b.size() - 8); },
       "instance 0 of room 0 lies outside the file"},
      {"code the compiled code lacks",
       [](auto& b, uint32_t, uint32_t e) { gamedata::PutU32(b, e + 32, 1000); },
       "room 0 names code 1000, which the compiled code does not have"},
  };
  for (const auto& c : cases) {
    bytes_ = gamedata::Write(TwoRooms());
    const uint32_t chunk = gamedata::FindChunk(bytes_, "ROOM");
    c.damage(bytes_, chunk, gamedata::GetU32(bytes_, chunk + 4));
    Log().clear();
    EXPECT_TRUE(PrePass(bytes_)) << c.what;
    EXPECT_FALSE(MainPass()) << c.what;
    EXPECT_EQ(g_GameFile.exitCode, 1) << c.what;
    EXPECT_TRUE(Logged(std::string("Damaged game data file: ") + c.message)) << c.what;
    g_GameFile.exitCode = 0;
    Room_DeleteAll();
    Code_FreeTable();
  }
}

TEST_F(RoomChunkTest, TheTextFormatDescribesRoomsAsTheLibraryDoes) {
  const std::string text =
      "room rm_a size=320x200 speed=45 persistent colour=0x112233 nocolour code=2 caption=Hello flags=3\n"
      "view 1 5 0 100 480 0 0 200 480 32 32 -1 -1 3\n"
      "view 0\n view 0\n view 0\n view 0\n view 0\n view 0\n view 0\n"
      "view 1\n"
      "instance -4 9 1 100007 code=0 precode=1 scale=2,3 imagespeed=0.5 image=3 colour=0x80FF0000 angle=45\n"
      "instance 0 0 0 0\n"
      "room -\n"
      "room rm_c\n";
  gamedata::GameData parsed = GameData_Minimal();
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(text, &parsed, &error)) << error;
  EXPECT_EQ(gamedata::Write(parsed), gamedata::Write(TwoRooms()));

  for (const char* bad : {"instance 0 0 0 0\n", "room r size=10\n", "room r what\n", "room r\ninstance 0 0 0 0 scale=2\n"}) {
    gamedata::GameData g;
    EXPECT_FALSE(gamedata::ParseDescription(bad, &g, &error)) << bad;
  }
}

}  // namespace
