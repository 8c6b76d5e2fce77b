#pragma once
// The drawing helpers' test worlds: the game loaded with one object whose instance is
// self. RecordWorld replaces the drawing built-ins with a recorder, so that a test reads
// every call a script made with its arguments; sprite sizes and textures are the
// test's. PixelWorld draws for real on the GL device of an offscreen window, with
// sprites whose texels the test chose, and reads the frame back.
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "fixtures/game/GameWorld.h"
#include "game/presentation/drawing/drawing.h"

namespace kwtest {

// One built-in call: its name and its arguments as reals (NaN for anything without a
// number; a texture handle as its bits).
struct DrawCall {
  std::string name;
  std::vector<double> args;
  double operator[](size_t i) const { return i < args.size() ? args[i] : NAN; }
};

struct DrawLog {
  std::vector<DrawCall> calls;
  // Sprite sizes and frame counts the recorded sprite queries answer (unknown: -1).
  std::map<int, std::vector<int>> sprites;  // index -> {width, height, frames}
  static DrawLog& Get() {
    static DrawLog log;
    return log;
  }
};

// The recorded texture handle of a sprite's frame.
inline double TextureOf(int sprite, int frame) { return 5000 + sprite * 100 + frame; }

class DrawWorldBase : public GameWorld {
 protected:
  void SetUp() override {
    GameWorld::SetUp();
    DrawLog::Get() = DrawLog{};
    Load({{"obj_drawer"}});
    self_ = std::make_unique<AsSelf>(Create("obj_drawer"));
    // The game time the particle walls read, as the time manager publishes it.
    kts::global::gametime = 1000;
  }
  void TearDown() override {
    self_.reset();
    GameWorld::TearDown();
  }
  static std::vector<DrawCall>& Calls() { return DrawLog::Get().calls; }
  // The calls of one name, in order.
  static std::vector<DrawCall> CallsOf(const std::string& name) {
    std::vector<DrawCall> out;
    for (const DrawCall& c : Calls()) {
      if (c.name == name) out.push_back(c);
    }
    return out;
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const DrawCall& c : Calls()) out.push_back(c.name);
    return out;
  }


 private:
  std::unique_ptr<AsSelf> self_;
};

// A recorder per built-in name.
#define KWTEST_RECORDER(fname, text)                                                          \
  inline void fname(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) { \
    DrawWorldBase_Record(text, argc, args);                                                   \
    RValue_SetReal(&result, -1);                                                              \
  }
void DrawWorldBase_Record(const char* name, int argc, const RValue* args);

class RecordWorld : public DrawWorldBase {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Gives a sprite a size and frame count for the recorded queries.
  static void Sprite(int index, int width, int height, int frames = 1) {
    DrawLog::Get().sprites[index] = {width, height, frames};
  }
  // Texture repeat as the recorded switch left it (false before any switch).
  static bool RepeatOn();
};

class PixelWorld : public DrawWorldBase {
 protected:
  static constexpr int W = 128, H = 96;
  static constexpr uint32_t kBack = 0x000000;

  void SetUp() override;
  void TearDown() override;
  // A sprite with a texture page of its own per frame, texels from fn(frame, x, y) as
  // 0xRRGGBB (opaque); placed at `index` (empty records fill the indices below it) or
  // at the next free index.
  int MakeSprite(int width, int height, int frames, int ox, int oy,
                 const std::function<uint32_t(int, int, int)>& fn, int index = -1);
  // Starts a frame cleared to kBack, with the game's texture repeat off.
  void StartFrame();
  // The frame drawn so far, as 0xRRGGBB.
  std::vector<uint32_t> Read();
  static uint32_t At(const std::vector<uint32_t>& frame, int x, int y) { return frame[size_t(y) * W + size_t(x)]; }
  // Whether stage 0 wraps its texture coordinates.
  static bool Wrapping();
};

}  // namespace kwtest
