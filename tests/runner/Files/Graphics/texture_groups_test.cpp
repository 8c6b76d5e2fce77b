// Texture groups of a loaded data file streaming their pages from texture files: the
// files' names, the save area before the program folder, group status through a load,
// a prefetch and an unload, and a page request cancelled while its decode runs.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Platform/JobManager.h"
#include "fixtures/GameDataFixture.h"
#include "fixtures/RecordingGpu.h"
#include "fixtures/SaveArea.h"
#include "tools/gamedata/ImageWriter.h"

extern JobManager* g_pJobManager;

namespace {
std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
std::vector<uint8_t> Flat(int w, int h) { return std::vector<uint8_t>(size_t(w) * h * 4, 0x7F); }

class TextureGroupsTest : public GameFileFixture {
 protected:
  void SetUp() override {
    GameFileFixture::SetUp();
    area = std::make_unique<kwtest::SaveArea>("minimal");  // the loaded game's name
    display = std::make_unique<kwtest::RecordingDisplay>();
    jobs.CreateWorkers(2);
    jobs.StartThreads();
    saved = g_pJobManager;
    g_pJobManager = &jobs;
    TextureLoadManager_Create();
    // Pages 0 and 1 in texture files of two groups (file number 2 each), pages 2 to 7
    // in texture files of no group.
    gamedata::GameData g = GameData_Minimal();
    for (int page = 0; page < 8; ++page) g.textures.push_back({0, 0, 4, 4, page < 2 ? 2u : 0u, {}, true});
    g.textureGroups = {{"level1", "tex", ".png", 1, {0}, {}, {}, {}}, {"solo", "", ".png", 1, {1}, {}, {}, {}}};
    file = gamedata::Write(g);
    ASSERT_TRUE(PrePass(file));
    ASSERT_TRUE(MainPass());
  }
  void TearDown() override {
    // Requests still pending go before the workers that complete them.
    TextureGroups_ResetState();
    jobs.StopThreads();
    g_pJobManager = saved;
    display.reset();
    area.reset();
    GameFileFixture::TearDown();
  }
  static int Id(int page) { return g_GameChunks.textureIds[page]; }
  // Frames until the group's status is `status` (at most about five seconds).
  static bool StepUntil(int group, int status) {
    for (int i = 0; i < 5000 && TextureGroup_GetStatus(group) != status; ++i) {
      g_pTextureLoadManager->Update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return TextureGroup_GetStatus(group) == status;
  }

  std::vector<uint8_t> file;
  std::unique_ptr<kwtest::SaveArea> area;
  std::unique_ptr<kwtest::RecordingDisplay> display;
  JobManager jobs;
  JobManager* saved = nullptr;
};
}  // namespace

TEST_F(TextureGroupsTest, PagesAreNamedByGroupDirectoryAndFileNumber) {
  char name[260];
  TextureGroup_PageFileName(GR_Texture_Find(Id(0)), Id(0), name, sizeof name);
  EXPECT_STREQ(name, "tex/level1_2.png");
  TextureGroup_PageFileName(GR_Texture_Find(Id(1)), Id(1), name, sizeof name);
  EXPECT_STREQ(name, "solo_2.png");
  TextureGroup_PageFileName(GR_Texture_Find(Id(7)), Id(7), name, sizeof name);
  EXPECT_STREQ(name, "texture_7.qxtex");
  EXPECT_EQ(GR_Texture_Find(Id(0))->group, 0);
  EXPECT_EQ(GR_Texture_Find(Id(7))->group, -1);
}

TEST_F(TextureGroupsTest, AGroupLoadsFromTheSaveAreaFirstAndReportsEachStatus) {
  TextureLoadManager& m = *g_pTextureLoadManager;
  area->Write(area->Program() + "tex/level1_2.png", Bytes(gamedata::EncodePNG(4, 4, Flat(4, 4))));
  area->Write(area->Save() + "tex/level1_2.png", Bytes(gamedata::EncodeQOIF(2, 3, Flat(2, 3))));
  EXPECT_EQ(TextureGroup_GetStatus(0), 0);
  EXPECT_FALSE(m.LoadGroup(0, false, true));  // queued
  EXPECT_EQ(TextureGroup_GetStatus(0), 1);
  EXPECT_FALSE(m.LoadGroup(0, false, true)) << "already requested";
  ASSERT_TRUE(StepUntil(0, 2));
  for (int i = 0; i < 3; ++i) m.Update();  // the finished group request goes
  const TextureEntry* e = GR_Texture_Find(Id(0));
  EXPECT_EQ(e->width, 2);  // the save area's image
  EXPECT_EQ(e->height, 3);
  EXPECT_FALSE(m.LoadGroup(0, false, true)) << "already loaded";

  ASSERT_TRUE(m.UnloadGroup(0));
  EXPECT_EQ(TextureGroup_GetStatus(0), 0);
  EXPECT_EQ(e->texture, nullptr);
  EXPECT_FALSE(m.LoadGroup(0, true, true));
  ASSERT_TRUE(StepUntil(0, 3));  // loaded and made resident

  EXPECT_FALSE(m.LoadGroup(5, false, true));
  EXPECT_EQ(TextureGroup_GetStatus(5), -1);
}

TEST_F(TextureGroupsTest, AMissingFileFailsItsGroupAndACancelledDecodeEndsWithoutATexture) {
  TextureLoadManager& m = *g_pTextureLoadManager;
  EXPECT_FALSE(m.LoadGroup(0, false, true));
  for (int i = 0; i < 5000 && !TextureGroup_Get(0)->failed; ++i) {
    m.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(TextureGroup_Get(0)->failed);
  EXPECT_EQ(GR_Texture_Find(Id(0))->loadFailed, -1);

  area->Write(area->Program() + "solo_2.png", Bytes(gamedata::EncodePNG(64, 64, Flat(64, 64))));
  TexturePageRequest* r = m.NewPageRequest(Id(1), true);
  const int id = r->id;
  m.ProcessPageRequest(r, true);
  for (int i = 0; i < 5000 && r->state != 4 && r->state != 6; ++i) {
    m.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(r->state == 4 || r->state == 6) << r->state;
  m.CancelTextureLoads(Id(1), false);
  for (int i = 0; i < 5000 && m.FindPageRequest(id); ++i) {
    m.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(m.FindPageRequest(id), nullptr) << "finished in state 10 and deleted";
  EXPECT_EQ(GR_Texture_Find(Id(1))->texture, nullptr);
}
