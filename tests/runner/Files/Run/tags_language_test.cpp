// The tag and language chunks: what they hold once read, other versions and damaged
// counts and offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Function/Function_Resource.h"
#include "Files/Language/Language.h"
#include "Files/Tags/Tags.h"
#include "fixtures/GameDataFixture.h"

namespace {

using gamedata::RawChunk;

class TagsLanguageTest : public GameFileFixture {
 protected:
  gamedata::GameData g = GameData_Minimal(17);
  void SetUp() override {
    GameFileFixture::SetUp();
    Tags_RegisterChunkReader();
    Language_RegisterChunkReader();
  }
  void TearDown() override {
    // The table keeps its readers for the program: the tags go back to known, unread.
    Chunk_RegisterReader("TAGS", nullptr);
    Chunk_RegisterReader("LANG", nullptr);
    GameFileFixture::TearDown();
  }
  bool Load() {
    std::vector<uint8_t> file = gamedata::Write(g);
    return PrePass(file) && MainPass();
  }
  // The tag chunk: tags a and b; sprite 3 has a and b, object 1 has b.
  static RawChunk Tags(uint32_t version = 1) {
    RawChunk c{"TAGS", GameData_Words({version, 2, 0, 0, 2, 0, 0,
                                       uint32_t(Tag_AssetKey(ASSET_SPRITE, 3)), 2, 0, 0,
                                       uint32_t(Tag_AssetKey(ASSET_OBJECT, 1)), 1, 0}),
               {{8, "a"}, {12, "b"}, {36, "a"}, {40, "b"}, {52, "b"}}};
    c.locals = {{20, 28}, {24, 44}};
    return c;
  }
  static std::vector<std::string> TagsOf(int index, int type) {
    std::vector<std::string> out;
    if (const TagAssetList* l = TagManager_GetTags(index, type)) {
      for (const std::string* t : l->tags) out.push_back(*t);
    }
    return out;
  }
};

TEST_F(TagsLanguageTest, TheTagChunkGivesEachAssetItsList) {
  g.raw = {Tags()};
  ASSERT_TRUE(Load()) << g_GameFile.errorText;
  EXPECT_EQ(TagsOf(3, ASSET_SPRITE), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(TagsOf(1, ASSET_OBJECT), (std::vector<std::string>{"b"}));
  EXPECT_EQ(g_Tags.names.size(), 2u);
  // The chunk's lists are the same interned names scripts add.
  const char* b[] = {"b"};
  EXPECT_FALSE(TagManager_AddTags(3, ASSET_SPRITE, b, 1));
}

TEST_F(TagsLanguageTest, AnotherTagVersionIsLoggedAndLeftUnread) {
  g.raw = {Tags(2)};
  ASSERT_TRUE(Load()) << g_GameFile.errorText;
  EXPECT_TRUE(Logged("unknown TAGS_VERSION:2 expected:1\n"));
  EXPECT_TRUE(g_Tags.assets.empty());
}

TEST_F(TagsLanguageTest, DamagedTagCountsAndOffsetsFailTheLoad) {
  RawChunk many = Tags();
  many.bytes[4] = 0xFF;  // 255 tag names in a chunk that holds two
  RawChunk far = Tags();
  far.locals = {{20, 28}};
  far.bytes[24] = 0xF0, far.bytes[27] = 0x7F;  // an entry far past the file
  RawChunk bigEntry = Tags();
  bigEntry.bytes[32] = 0xFF, bigEntry.bytes[35] = 0x7F;  // a tag count past the file
  for (const RawChunk& c : {many, far, bigEntry}) {
    g.raw = {c};
    EXPECT_FALSE(Load());
    EXPECT_NE(std::string(g_GameFile.errorText).find("Damaged game data file"), std::string::npos) << g_GameFile.errorText;
  }
}

TEST_F(TagsLanguageTest, TheLanguageChunkKeepsEveryLanguagesStrings) {
  // Two languages of two entries; the region of the second and one string are absent.
  g.raw = {RawChunk{"LANG", GameData_Words({0, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                    {{12, "hello"}, {16, "bye"}, {20, "English"}, {24, "GB"}, {28, "Hello"}, {32, "Bye"},
                     {36, "Deutsch"}, {48, "Tschuess"}}}};
  ASSERT_TRUE(Load()) << g_GameFile.errorText;
  ASSERT_EQ(g_Language.languageCount, 2);
  ASSERT_EQ(g_Language.entryCount, 2);
  EXPECT_EQ(g_Language.current, 0);
  EXPECT_STREQ(g_Language.entryNames[1], "bye");
  EXPECT_STREQ(g_Language.languages[1].name, "Deutsch");
  EXPECT_EQ(g_Language.languages[1].region, nullptr);
  EXPECT_EQ(g_Language.languages[1].strings[0], nullptr);
  EXPECT_STREQ(g_Language.languages[1].strings[1], "Tschuess");

  // Languages without entries: nothing kept, no current language.
  g.raw = {RawChunk{"LANG", GameData_Words({0, 3, 0}), {}}};
  ASSERT_TRUE(Load());
  EXPECT_EQ(g_Language.languageCount, 0);
  EXPECT_EQ(g_Language.current, -1);

  // Counts the chunk cannot hold, and a string outside the file.
  for (std::vector<uint8_t> bytes : {GameData_Words({0, 0x7FFFFFFF, 0x7FFFFFFF}), GameData_Words({0, 1, 1, 0, 0, 0, 0}),
                                     GameData_Words({0, 1, 1, 0xFFFFFF00, 0, 0, 0})}) {
    g.raw = {RawChunk{"LANG", bytes, {}}};
    EXPECT_FALSE(Load());
  }
}

}  // namespace
