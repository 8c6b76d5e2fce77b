// Sprites made while the game runs: added from image files at once and in the
// background, deleted, duplicated, assigned and merged, through their built-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Object/Event.h"
#include "Files/Run/Async.h"
#include "Files/Run/GameFile.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Sprite/SpriteRuntime.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Networking/Http.h"
#include "fixtures/Builtins.h"
#include "fixtures/LoopbackHttpServer.h"
#include "fixtures/MiniWorld.h"
#include "Files/Graphics/Surface.h"
#include "fixtures/Raised.h"
#include "fixtures/RecordingGpu.h"
#include "fixtures/RunnerTest.h"
#include "fixtures/SaveArea.h"
#include "Platform/JobManager.h"
#include "tools/gamedata/ImageWriter.h"

extern JobManager* g_pJobManager;

namespace {

using kwtest::Real;

std::vector<std::string> s_events;

double MapNumber(const CDS_Map* map, const char* name) {
  RValue key;
  RValue_InitString(&key, name);
  const CHashNode* n = map ? map->Find(&key) : nullptr;
  RValue_Clear(&key);
  return n ? n->value.val : -999;
}
void NoteImage(QXObjectBase*, QXObjectBase*) {
  const CDS_Map* map = DsMap_Get(g_Async.loadMap);
  s_events.push_back("id " + std::to_string(int(MapNumber(map, "id"))) + " status " +
                     std::to_string(int(MapNumber(map, "status"))));
}

// A strip of `frames` frames of 32 x 32, frame i filled with grey 40 * (i + 1).
std::vector<uint8_t> Strip(int width, int height) {
  std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* t = &texels[(size_t(y) * size_t(width) + size_t(x)) * 4];
      t[0] = t[1] = t[2] = uint8_t(40 * (x / 32 + 1));
      t[3] = 255;
    }
  }
  return texels;
}

class RuntimeSpriteTest : public kwtest::RunnerTest {
 protected:
  kwtest::SaveArea area;
  kwtest::MiniWorld world;
  RValue result;
  std::vector<RValue> strings;
  RuntimeSpriteTest() {
    RValue_InitUndefined(&result);
    g_GameFile.modernRuntime = true;
    Resource_RegisterFunctions();
    s_events.clear();
    const int o = world.AddObject("listener");
    world.Handle(o, EVENT_OTHER, 60, NoteImage);
    world.Link();
    world.Create(o);
  }
  ~RuntimeSpriteTest() override {
    RValue_Clear(&result);
    for (RValue& s : strings) RValue_Clear(&s);
  }
  RValue Str(const std::string& text) {
    RValue v;
    RValue_InitString(&v, text.c_str());
    strings.push_back(v);
    return v;
  }
  double Call(const char* name, std::vector<RValue> args) {
    const int index = Function_FindBuiltin(name);
    EXPECT_GE(index, 0) << name;
    std::vector<RValue*> pointers;
    for (RValue& a : args) pointers.push_back(&a);
    RValue_Clear(&result);
    Builtin_CallByIndex(nullptr, nullptr, &result, int(args.size()), index, pointers.data());
    return result.val;
  }
  std::string Error(const char* name, std::vector<RValue> args) {
    return kwtest::RaisedMessage([&] { Call(name, args); }, "(no error)");
  }
  int Add(const std::string& file, int frames) {
    return int(Call("sprite_add", {Str(file), Real(frames), Real(0), Real(0), Real(1), Real(2)}));
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    kwtest::SaveArea::Write(area.Save() + name, std::string(bytes.begin(), bytes.end()));
  }
};

TEST_F(RuntimeSpriteTest, AnImageStripIsCutIntoFrames) {
  Write("strip.png", gamedata::EncodePNG(96, 32, Strip(96, 32)));
  const int s = Add("strip.png", 3);
  ASSERT_GE(s, 0);
  const CSprite* sprite = Sprite_Get(s);
  EXPECT_EQ(sprite->m_numFrames, 3);
  EXPECT_EQ(sprite->m_width, 32);
  EXPECT_EQ(sprite->m_height, 32);
  EXPECT_EQ(sprite->m_xOrigin, 1);
  EXPECT_EQ(sprite->m_yOrigin, 2);
  ASSERT_EQ(sprite->m_numBitmaps, 3);
  // Each frame holds its own part of the strip.
  EXPECT_EQ(sprite->m_ppBitmaps[2]->GetBits(nullptr)[0] & 0xFF, 120u);
  EXPECT_EQ(std::string(Sprite_GetName(s)), "__newsprite" + std::to_string(s));
  // Five frames of a 96-wide strip are 19 wide; the last column is left over.
  EXPECT_EQ(Sprite_Get(Add("strip.png", 5))->m_width, 19);

  // JPEG data is decoded as JPEG whatever the name says.
  Write("photo.png", gamedata::EncodeJPEG(64, 16, Strip(64, 16), 3));
  const int j = Add("photo.png", 2);
  ASSERT_GE(j, 0);
  EXPECT_EQ(Sprite_Get(j)->m_width, 32);

  // A missing or undecodable file keeps no slot.
  const int count = Sprite_Count();
  Write("junk.png", {1, 2, 3, 4, 5, 6, 7, 8});
  EXPECT_EQ(Add("missing.png", 1), -1);
  EXPECT_EQ(Add("junk.png", 1), -1);
  EXPECT_EQ(Sprite_Count(), count);
}

TEST_F(RuntimeSpriteTest, BackgroundAddsReportMissingFiles) {
  TextureLoadManager_Create();
  EXPECT_EQ(Call("sprite_add_ext", {Str("missing.png"), Real(1), Real(0), Real(0), Real(0)}), -1);
  Http_ProcessRequests();
  EXPECT_EQ(s_events, (std::vector<std::string>{"id -1 status -3"}));
}

TEST_F(RuntimeSpriteTest, DeletedSlotsStayEmptyAndCopiesOwnTheirFrames) {
  Write("strip.png", gamedata::EncodePNG(64, 32, Strip(64, 32)));
  const int s = Add("strip.png", 2);
  ASSERT_GE(s, 0);
  const int copy = int(Call("sprite_duplicate", {Real(s)}));
  ASSERT_GT(copy, s);
  const CSprite* c = Sprite_Get(copy);
  EXPECT_EQ(c->m_numFrames, 2);
  ASSERT_EQ(c->m_numBitmaps, 2);
  EXPECT_NE(c->m_ppBitmaps[0], Sprite_Get(s)->m_ppBitmaps[0]);
  EXPECT_TRUE(c->m_ownsTPE);

  // Assigning and merging a sprite with itself reads a snapshot of its frames.
  Call("sprite_assign", {Real(copy), Real(copy)});
  EXPECT_EQ(Sprite_Get(copy)->m_numFrames, 2);
  Call("sprite_merge", {Real(copy), Real(copy)});
  EXPECT_EQ(Sprite_Get(copy)->m_numFrames, 4);
  EXPECT_EQ(Sprite_Get(copy)->m_ppBitmaps[3]->GetBits(nullptr)[0] & 0xFF, 80u);

  EXPECT_EQ(Call("sprite_delete", {Real(s)}), 1);
  EXPECT_FALSE(Sprite_Exists(s));
  EXPECT_EQ(Sprite_FindByName(("__newsprite" + std::to_string(s)).c_str()), -1);
  EXPECT_FALSE(Sprite_Delete(s));
  EXPECT_EQ(Call("sprite_delete", {Real(s)}), -1);
  // The index is not given out again.
  EXPECT_NE(Add("strip.png", 1), s);

  EXPECT_EQ(Error("sprite_assign", {Real(s), Real(copy)}), "Cannot assign to or from non-existing sprite");
  EXPECT_EQ(Error("sprite_merge", {Real(copy), Real(s)}), "Cannot merge to or from non-existing sprite");
}

TEST_F(RuntimeSpriteTest, SpritesOfTheDataFileAreNotMergedInto) {
  CSprite* fromFile = new CSprite();
  fromFile->m_fromDataFile = true;
  fromFile->m_numFrames = 1;
  const int f = Sprite_Add(fromFile, "spr_file");
  Write("strip.png", gamedata::EncodePNG(32, 32, Strip(32, 32)));
  const int s = Add("strip.png", 1);
  EXPECT_EQ(Error("sprite_merge", {Real(f), Real(s)}),
            "sprite_merge() requires the destination sprite to have been either duplicated or loaded dynamically");
  EXPECT_EQ(Sprite_Get(f)->m_numFrames, 1);
}

TEST_F(RuntimeSpriteTest, EditsRefreshTheSpriteAndAnswerDefaultsForMissingOnes) {
  Write("strip.png", gamedata::EncodePNG(32, 32, Strip(32, 32)));
  const int s = Add("strip.png", 1);
  Call("sprite_set_offset", {Real(s), Real(16), Real(8)});
  EXPECT_EQ(Sprite_Get(s)->m_xOrigin, 16);
  EXPECT_EQ(Sprite_Get(s)->m_yOrigin, 8);
  Call("sprite_set_speed", {Real(s), Real(12), Real(1)});
  EXPECT_EQ(Call("sprite_get_speed", {Real(s)}), 12);
  EXPECT_EQ(Call("sprite_get_speed_type", {Real(s)}), 1);
  EXPECT_EQ(Call("sprite_get_speed", {Real(s + 40)}), -1);
  // The same nine-slice object each time.
  Call("sprite_get_nineslice", {Real(s)});
  QXObjectBase* first = result.pObj;
  Call("sprite_get_nineslice", {Real(s)});
  EXPECT_EQ(result.pObj, first);
  Call("sprite_set_nineslice", {Real(s), Real(-1)});
  EXPECT_EQ(Sprite_Get(s)->m_pNineSlice, nullptr);
  EXPECT_EQ(Error("sprite_set_nineslice", {Real(s), Real(-1), Real(0)}),
            "Invalid number of arguments passed to sprite_set_nineslice() - should be 2 arguments");
  EXPECT_EQ(Call("sprite_prefetch", {Real(s)}), 0);
  EXPECT_EQ(Call("sprite_flush", {Real(s + 40)}), 0);
  EXPECT_EQ(Call("sprite_flush_multi", {Real(3)}), -1);
}

TEST_F(RuntimeSpriteTest, DownloadsFillTheirSlotOrLeaveItEmptyWithAFailure) {
  const std::vector<uint8_t> png = gamedata::EncodePNG(64, 32, Strip(64, 32));
  kwtest::LoopbackHttpServer server([&](const std::string& request) {
    if (request.find("GET /strip.png") == 0) return kwtest::LoopbackHttpServer::Response(200, std::string(png.begin(), png.end()));
    if (request.find("GET /junk.png") == 0) return kwtest::LoopbackHttpServer::Response(200, "not an image");
    return kwtest::LoopbackHttpServer::Response(404, "gone");
  });
  const int good = Add(server.Url("/strip.png"), 2);
  const int junk = Add(server.Url("/junk.png"), 1);
  const int gone = Add(server.Url("/gone.png"), 1);
  ASSERT_GE(good, 0);
  // The slots exist at once, empty until their downloads are in.
  EXPECT_EQ(Sprite_Get(good)->m_numFrames, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (s_events.size() < 3 && std::chrono::steady_clock::now() < deadline) {
    Http_ProcessRequests();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::sort(s_events.begin(), s_events.end());
  EXPECT_EQ(s_events, (std::vector<std::string>{"id " + std::to_string(good) + " status 0",
                                                "id " + std::to_string(junk) + " status -5",
                                                "id " + std::to_string(gone) + " status -4"}));
  ASSERT_TRUE(Sprite_Exists(good));
  EXPECT_EQ(Sprite_Get(good)->m_numFrames, 2);
  EXPECT_FALSE(Sprite_Exists(junk));
  EXPECT_FALSE(Sprite_Exists(gone));
}

TEST_F(RuntimeSpriteTest, SurfacesThatCannotBeReadMakeNoSprite) {
  kwtest::RecordingDisplay display;
  const int rgba = GR_Surface_Create(16, 8, -1, 6);
  const int floats = GR_Surface_Create(16, 8, -1, 10);
  ASSERT_GE(rgba, 0);
  ASSERT_GE(floats, 0);
  const int count = Sprite_Count();
  const int s = int(Call("sprite_create_from_surface",
                         {Real(rgba), Real(0), Real(0), Real(16), Real(8), Real(0), Real(0), Real(3), Real(4)}));
  ASSERT_GE(s, 0);
  EXPECT_EQ(Sprite_Get(s)->m_width, 16);
  EXPECT_EQ(Sprite_Get(s)->m_numFrames, 1);
  EXPECT_EQ(Sprite_Get(s)->m_xOrigin, 3);
  Call("sprite_add_from_surface", {Real(s), Real(rgba), Real(0), Real(0), Real(8), Real(8), Real(0), Real(0)});
  EXPECT_EQ(Sprite_Get(s)->m_numFrames, 2);
  EXPECT_EQ(Sprite_Get(s)->m_ppBitmaps[1]->GetWidth(), 16);
  EXPECT_EQ(Call("sprite_create_from_surface",
                 {Real(floats), Real(0), Real(0), Real(16), Real(8), Real(0), Real(0), Real(0), Real(0)}),
            -1);
  EXPECT_EQ(Sprite_Count(), count + 1);
}

TEST_F(RuntimeSpriteTest, BackgroundAddsBuildTheirSpriteAndReportIt) {
  kwtest::RecordingDisplay display;
  JobManager jobs;
  jobs.CreateWorkers(2);
  jobs.StartThreads();
  // Requests and the decodes they wait for go before the workers, also after a failure.
  struct Workers {
    JobManager* jobs;
    JobManager* saved = g_pJobManager;
    ~Workers() {
      TextureGroups_ResetState();
      jobs->StopThreads();
      g_pJobManager = saved;
    }
  } workers{&jobs};
  g_pJobManager = &jobs;
  TextureLoadManager_Create();
  // Two frames of 32 x 16; the second is wholly transparent.
  std::vector<uint8_t> texels = Strip(64, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 32; x < 64; ++x) texels[(size_t(y) * 64 + size_t(x)) * 4 + 3] = 0;
  }
  Write("pair.png", gamedata::EncodePNG(64, 16, texels));
  Write("one.png", gamedata::EncodePNG(20, 10, Strip(20, 10)));
  Write("junk.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
  const int pair = int(Call("sprite_add_ext", {Str("pair.png"), Real(2), Real(0), Real(0), Real(1)}));
  const int one = int(Call("sprite_add_ext", {Str("one.png"), Real(0), Real(0), Real(0), Real(0)}));
  const int junk = int(Call("sprite_add_ext", {Str("junk.png"), Real(1), Real(0), Real(0), Real(0)}));
  ASSERT_GE(pair, 0);
  for (int i = 0; i < 5000 && s_events.size() < 3; ++i) {
    g_pTextureLoadManager->Update();
    Http_ProcessRequests();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::sort(s_events.begin(), s_events.end());
  EXPECT_EQ(s_events, (std::vector<std::string>{"id " + std::to_string(pair) + " status 0",
                                                "id " + std::to_string(one) + " status 0",
                                                "id " + std::to_string(junk) + " status -5"}));
  const CSprite* p = Sprite_Get(pair);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_numFrames, 2);
  EXPECT_EQ(p->m_width, 32);
  EXPECT_EQ(p->FrameTPE(1)->w, 1);
  EXPECT_EQ(p->FrameTPE(1)->h, 1);
  EXPECT_EQ(p->FrameTPE(0)->w, 32);
  // A frame count of 0 loads one frame.
  EXPECT_EQ(Sprite_Get(one)->m_numFrames, 1);
  EXPECT_EQ(Sprite_Get(one)->m_width, 20);
}

}  // namespace
