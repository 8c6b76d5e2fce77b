// The texture and texture-group built-ins over a loaded data file's groups: readiness,
// prefetching and flushing by id and by group name, member lists, loading with a
// number, the loading mode, and the names that name no group.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Function/Function_TextureGroups.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Platform/JobManager.h"
#include "fixtures/Builtins.h"
#include "fixtures/GameDataFixture.h"
#include "fixtures/Raised.h"
#include "fixtures/RecordingGpu.h"
#include "tools/gamedata/ImageWriter.h"

extern JobManager* g_pJobManager;

namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

using kwtest::Real;
RValue Text(const char* t) {
  RValue v;
  RValue_InitUndefined(&v);
  RValue_SetStringCopy(&v, t);
  return v;
}

class TextureGroupBuiltinsTest : public GameFileFixture {
 protected:
  void SetUp() override {
    GameFileFixture::SetUp();
    display = std::make_unique<kwtest::RecordingDisplay>();
    jobs.CreateWorkers(1);
    jobs.StartThreads();
    saved = g_pJobManager;
    g_pJobManager = &jobs;
    TextureLoadManager_Create();
    // Pages 0 and 1 in the data file in group "world", no page in group "empty".
    gamedata::GameData g = GameData_Minimal();
    const std::vector<uint8_t> texels(4 * 4 * 4, 0x7F);
    for (int page = 0; page < 2; ++page) g.textures.push_back({0, 0, 4, 4, 0, gamedata::EncodePNG(4, 4, texels), false});
    g.textureGroups = {{"world", "", ".png", 0, {0, 1}, {3, 7}, {2}, {}}, {"empty", "", ".png", 0, {}, {}, {}, {}}};
    file = gamedata::Write(g);
    ASSERT_TRUE(PrePass(file));
    ASSERT_TRUE(MainPass());
    Function_FreeTable();
    g_GameFile.modernRuntime = true;
    TextureGroup_RegisterFunctions();
    Log().clear();
    Console_SetLogCallback([](const char* text) { Log().push_back(text); });
  }
  void TearDown() override {
    Console_SetLogCallback(nullptr);
    TextureGroups_ResetState();
    jobs.StopThreads();
    g_pJobManager = saved;
    display.reset();
    GameFileFixture::TearDown();
  }
  RValue Call(const char* name, std::vector<RValue> args) {
    RValue result = kwtest::Undefined();
    kwtest::CallBuiltin(name, args, &result);
    return result;
  }
  // The arguments are let go afterwards.
  double Number(const char* name, std::vector<RValue> args) {
    RValue r = Call(name, args);
    for (RValue& v : args) RValue_FreeIfCounted(&v);
    return RValue_ToReal(&r);
  }
  std::vector<double> Reals(const char* name, std::vector<RValue> args) {
    RValue a = Call(name, args);
    for (RValue& v : args) RValue_FreeIfCounted(&v);
    std::vector<double> out;
    EXPECT_EQ(RValue_Kind(&a), VALUE_ARRAY) << name;
    for (int i = 0; RValue_Kind(&a) == VALUE_ARRAY && i < RefArray_Length(a.pArray); ++i) {
      out.push_back(RValue_ToReal(RefArray_Element(a.pArray, i)));
    }
    RValue_FreeIfCounted(&a);
    return out;
  }
  static int Id(int page) { return g_GameChunks.textureIds[page]; }

  std::vector<uint8_t> file;
  std::unique_ptr<kwtest::RecordingDisplay> display;
  JobManager jobs;
  JobManager* saved = nullptr;
};

TEST_F(TextureGroupBuiltinsTest, PrefetchAndFlushByIdAndByGroup) {
  EXPECT_EQ(Number("texture_is_ready", {Text("world")}), 0);
  EXPECT_EQ(Number("texture_prefetch", {Real(Id(0))}), -1);
  EXPECT_EQ(Number("texture_is_ready", {Real(Id(0))}), 1);
  EXPECT_EQ(Number("texture_is_ready", {Real(Id(1))}), 0);
  Number("texture_prefetch", {Text("world")});
  EXPECT_EQ(Number("texture_is_ready", {Text("world")}), 1);
  EXPECT_EQ(Number("texture_flush", {Real(Id(1))}), -1);
  EXPECT_EQ(Number("texture_is_ready", {Real(Id(1))}), 0);
  EXPECT_EQ(Number("texture_is_ready", {Text("world")}), 0);
  Number("texture_flush", {Text("world")});
  EXPECT_EQ(Number("texture_is_ready", {Real(Id(0))}), 0);
  // Ids that name no texture are passed over.
  EXPECT_EQ(Number("texture_prefetch", {Real(99)}), -1);
  EXPECT_EQ(Number("texture_is_ready", {Real(99)}), 0);
  // A group without textures is ready; a name of no group is logged.
  EXPECT_EQ(Number("texture_is_ready", {Text("empty")}), 1);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Number("texture_is_ready", {Text("nowhere")}), 0);
  Number("texture_prefetch", {Text("nowhere")});
  Number("texture_flush", {Text("nowhere")});
  EXPECT_EQ(Log(), (std::vector<std::string>{"texture_is_ready(): Texture group nowhere not found\n",
                                             "texture_prefetch(): Texture group nowhere not found\n",
                                             "texture_flush(): Texture group nowhere not found\n"}));
}

TEST_F(TextureGroupBuiltinsTest, MemberListsStatusAndMode) {
  EXPECT_EQ(Reals("texturegroup_get_textures", {Text("world")}), (std::vector<double>{double(Id(0)), double(Id(1))}));
  EXPECT_EQ(Reals("texturegroup_get_sprites", {Text("world")}), (std::vector<double>{3, 7}));
  EXPECT_EQ(Reals("texturegroup_get_fonts", {Text("world")}), (std::vector<double>{2}));
  EXPECT_EQ(Reals("texturegroup_get_tilesets", {Text("world")}), std::vector<double>{});
  EXPECT_EQ(Reals("texturegroup_get_sprites", {Text("nowhere")}), std::vector<double>{});
  RValue world = Text("world");
  EXPECT_EQ(kwtest::RaisedMessage([&] { Call("texturegroup_get_sprites", {world, Real(1)}); }),
            "texturegroup_get_sprites() - needs the name of the texture group");
  RValue_FreeIfCounted(&world);

  // A number is no group name: -1 and no line.
  EXPECT_EQ(Number("texturegroup_load", {Real(0)}), -1);
  EXPECT_EQ(Number("texturegroup_get_status", {Real(0)}), -1);
  EXPECT_TRUE(Log().empty());
  EXPECT_EQ(Number("texturegroup_get_status", {Text("world")}), TextureGroup_GetStatus(0));
  EXPECT_EQ(Number("texturegroup_unload", {Text("nowhere")}), -1);
  EXPECT_EQ(Log().back(), "texturegroup_unload(): Texture group nowhere not found\n");

  EXPECT_EQ(Number("texturegroup_set_mode", {Real(1), Real(1), Real(12)}), -1);
  EXPECT_FALSE(g_pTextureLoadManager->automaticLoading);
  EXPECT_TRUE(g_pTextureLoadManager->debug);
  EXPECT_EQ(g_pTextureLoadManager->placeholderSprite, -1);
  EXPECT_EQ(Log().back(), "texturegroup_mode: Specified sprite 12 does not exist, switching back to default\n");
  EXPECT_EQ(g_Options.debugFlags, 0x40000080u) << "the overlay shows the table";
  Number("texturegroup_set_mode", {Real(0)});
  EXPECT_TRUE(g_pTextureLoadManager->automaticLoading);
  EXPECT_TRUE(g_pTextureLoadManager->debug);
  Number("texturegroup_set_mode", {Real(0), Real(0)});
  EXPECT_EQ(g_Options.debugFlags, 0x40000000u) << "only the table's bit goes";

  Number("texture_debug_messages", {Real(2)});
  EXPECT_EQ(Texture_GetDebugLevel(), 2);
}

}  // namespace
