// The virtual keys' frame pass: on-screen rectangles that pointers turn into key and
// mouse-button states.
#include <cmath>
#include <cstring>

#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/IO.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomDrawState.h"
#include "Window.h"

namespace {

void SetFlags(uint8_t* down, uint8_t* pressed, uint8_t* released, int index, bool touched, bool changed) {
  if (touched && changed) pressed[index] = 1;
  if (touched && !changed) down[index] = 1;
  if (!touched && changed) released[index] = 1;
}

}  // namespace

void IO_UpdateVirtualKeys() {
  bool anyInUse = false;
  for (const VirtualKey& k : g_IO.virtualKeys) anyInUse = anyInUse || (k.flags & VIRTUALKEY_IN_USE);
  uint8_t touched[IO_VIRTUAL_KEY_COUNT] = {};
  float view[16], inverse[16], sx = 1, sy = 1, ox = 0, oy = 0;
  bool transform = false;
  for (TouchPointer& p : g_TouchPointersPrevious) {
    if (p.state >= 0) continue;
    if (anyInUse) {
      if (!transform) {
        BuildGUIMatrix(view, inverse, &sx, &sy, &ox, &oy);
        transform = true;
      }
      const float gx = inverse[0] * float(p.x) + inverse[4] * float(p.y) + inverse[12];
      const float gy = inverse[1] * float(p.x) + inverse[5] * float(p.y) + inverse[13];
      if (std::isfinite(gx) && std::isfinite(gy)) {
        const int x = int(gx), y = int(gy);
        for (const VirtualKey& k : g_IO.virtualKeys) {
          if ((k.flags & VIRTUALKEY_IN_USE) && x >= k.left && x < k.right && y >= k.top && y < k.bottom) {
            touched[k.slot] = 1;
          }
        }
      }
    }
    p.state = 0;
  }
  IOCurrentState& c = g_IO.current;
  for (const VirtualKey& k : g_IO.virtualKeys) {
    if (!(k.flags & VIRTUALKEY_IN_USE)) continue;
    const bool t = touched[k.slot] != 0;
    const bool changed = t != (g_IO.virtualKeyTouched[k.slot] != 0);
    if (k.key != 0) {
      if (k.key < uint32_t(IO_KEY_COUNT)) SetFlags(c.keyDown, c.keyPressed, c.keyReleased, int(k.key), t, changed);
    } else if (k.button >= 1 && k.button <= uint32_t(IO_BUTTON_COUNT)) {
      SetFlags(c.buttonDown, c.buttonPressed, c.buttonReleased, int(k.button) - 1, t, changed);
    }
  }
  for (int i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i) g_IO.virtualKeyTouched[i] = touched[i];
}

void VirtualKeys_Draw() {
  bool shown = false;
  for (const VirtualKey& k : g_IO.virtualKeys) shown = shown || ((k.flags & VIRTUALKEY_IN_USE) && (k.flags & VIRTUALKEY_SHOWN));
  if (!shown) return;
  const float W = float(g_Display.backBufferWidth), H = float(g_Display.backBufferHeight);
  int left = 0, top = 0, right = 0, bottom = 0;
  GR_Get_App_Surface_Rect(&left, &top, &right, &bottom);
  const float ox = float(left), oy = float(top);
  int gw = g_RoomDraw.guiWidth, gh = g_RoomDraw.guiHeight;
  if (gw <= 0) gw = g_Display.backBufferWidth;
  if (gh <= 0) gh = g_Display.backBufferHeight;
  if (gw <= 0 || gh <= 0 || W <= 0 || H <= 0) return;
  // Window pixels, over everything the frame drew.
  Graphics_SetView2D(0, 0, W, H, 0);
  auto toX = [&](int x) { return float(x) / float(gw) * (W - 2 * ox) + ox; };
  auto toY = [&](int y) { return float(y) / float(gh) * (H - 2 * oy) + oy; };
  DeviceTexture* white = g_Graphics.whitePixelRecord ? g_Graphics.whitePixelRecord->texture : nullptr;
  for (const VirtualKey& k : g_IO.virtualKeys) {
    if (!(k.flags & VIRTUALKEY_IN_USE) || !(k.flags & VIRTUALKEY_SHOWN)) continue;
    float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, white, VERTEX_FORMAT_COLOUR, 6));
    if (!v) return;
    const float l = toX(k.left), t = toY(k.top), r = toX(k.right), b = toY(k.bottom);
    const float corners[6][2] = {{l, t}, {r, t}, {r, b}, {r, b}, {l, b}, {l, t}};
    const uint32_t colour = 0xFFFFFFFFu;
    for (const auto& c : corners) {
      v[0] = c[0];
      v[1] = c[1];
      v[2] = 0.5f;
      std::memcpy(&v[3], &colour, 4);
      v += 4;
    }
  }
}

// Weak, so that a test program may link a stand-in of its own.
[[gnu::weak]] void IO_DrawVirtualKeys() { VirtualKeys_Draw(); }
