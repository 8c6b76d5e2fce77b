#include "DrawWorld.h"

#include "Files/Code/Function.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"
#include "fixtures/GLDisplay.h"
#include "fixtures/RecordingGpu.h"

namespace kwtest {
namespace {

// Printable ASCII, the space first (its frame is the empty cell).
std::string Characters() {
  std::string s;
  for (int c = 32; c < 127; ++c) s += char(c);
  return s;
}

// A block font of w x h cells on a page of two cells: the block and the empty one.
int BlockFont(int index, int w, int h) {
  std::vector<uint32_t> texels(size_t(2 * w * h), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w - 1; ++x) texels[size_t(y * 2 * w + x)] = 0xFFFFFFFFu;
  const int page = GR_Texture_Create_From_Data(2 * w, h, reinterpret_cast<uint8_t*>(texels.data()),
                                               int(texels.size() * 4), 6);
  const std::string chars = Characters();
  const int frames = int(chars.size());
  CSprite* s = new CSprite();
  s->m_width = w, s->m_height = h;
  s->m_numFrames = frames;
  s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * size_t(frames));
  for (int f = 0; f < frames; ++f) {
    TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
    t->x = int16_t(f == 0 ? w : 0);
    t->w = t->cropWidth = t->fullWidth = int16_t(w);
    t->h = t->cropHeight = t->fullHeight = int16_t(h);
    t->tp = int16_t(page);
    s->m_ppTPE[f] = t;
  }
  s->m_ownsTPE = true;
  s->m_numOwnedTPE = frames;
  s->ComputeCullRadius();
  const std::string name = "spr_block" + std::to_string(index);
  return Font_AddSpriteExt(Sprite_Add(s, name.c_str()), chars.c_str(), false, 0);
}

// The dialogue's colour text: the decimal digits of the colour value.
kts::Value ColourText(const kts::Args& args) {
  return kts::string(args[0] + args[1] * 256 + args[2] * 65536);
}

const char* const kLanguages =
    "param,A,B,C\n"
    "name,A,B,C\n"
    "enabled,1,1,1\n"
    "usesFontFile,0,1,1\n"
    "fontFile,,bfont,cfont\n"
    "fullWidth,0,1,1\n"
    "fontSize,12,20,20\n"
    "offsetPlain,2,3,4\n"
    "offsetFancy,5,6,7\n"
    "offsetDialog,1,1,1\n"
    "charWidthPlain,6,8,8\n"
    "charWidthFancy,8,9,9\n"
    "charWidthDialog,10,10,10\n";

}  // namespace

void DrawWorld::SetUp() {
  TextWorld::SetUp();
  if (HasFatalFailure()) return;
  FailTestsOnGLErrors();
  ASSERT_TRUE(OpenGLDisplay(W, H));
  g_RenderStateManager.SetFilterAllStages(false);
  for (int i = 0; i < 6; ++i) ASSERT_EQ(BlockFont(i, kCells[i].w, kCells[i].h), i);
  kts::Stub_Install("dialog_change_highlight_calc_color", ColourText);
  Sheet("Data/LanguageEnable", kLanguages);
  kts::scr_lang_enable_init();
  namespace g = kts::global;
  for (int lang : {1, 2}) {
    g::languageParams[kts::LanguageParam::fontHandle][lang] = 5;
    g::languageParams[kts::LanguageParam::fontLoaded][lang] = true;
  }
  Messages();
}

void DrawWorld::TearDown() {
  Sprite_FreeAll();
  CloseGLDisplay();
  TextWorld::TearDown();
}

void DrawWorld::StartFrame() {
  ASSERT_TRUE(Graphics_StartFrame());
  Graphics_SetViewport(0, 0, W, H);
  Graphics_SetView2D(0, 0, float(W), float(H), 0);
  int index = -1;
  ASSERT_TRUE(Function_ResolveName("draw_clear", &index));
  RValue colour, result;
  RValue_InitReal(&colour, double(kBack));
  RValue_InitUndefined(&result);
  RValue* args[] = {&colour};
  Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, args);
  RValue_Clear(&result);
}

std::vector<uint32_t> DrawWorld::Read() {
  return ReadGLFrame(W, H);
}

std::string DrawWorld::InkBox(const std::vector<uint32_t>& frame, uint32_t colour) {
  int x0 = W, y0 = H, x1 = -1, y1 = -1;
  const uint32_t want = Rgb(colour);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (frame[size_t(y * W + x)] == want) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return "none";
  return std::to_string(x0) + "," + std::to_string(y0) + " " + std::to_string(x1 - x0 + 1) + "x" +
         std::to_string(y1 - y0 + 1);
}

}  // namespace kwtest
