// The frame's drawing on the recording device: the application surface made, drawn
// letterboxed and freed, the order of the frame's event passes, the unbalanced surface
// stack, views drawn into their surfaces, the views' update (ports, scale factors,
// legacy following), the port size a room asks for, the cursor, saved render states,
// and tilemaps and draw_tile in the batch.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "Files/Background/Background.h"
#include "Files/Code/Error.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/IO.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Room/LayerInternal.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomDrawState.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/MemoryManager.h"
#include "LayerWorld.h"
#include "fixtures/DrawnVertices.h"
#include "fixtures/RecordingGpu.h"

namespace layertest {
namespace {

std::vector<std::string> s_events;
void Note(QXObjectBase*, QXObjectBase*) {
  s_events.push_back(std::to_string(g_Error.eventSubtype));
}
int s_surface = -1;
void LeaveTargetSet(QXObjectBase* self, QXObjectBase* other) {
  Note(self, other);
  GR_Surface_Set_Target(0, s_surface);
}

class FrameTest : public LayerTest {
 protected:
  int a = world.AddObject("a");
  std::unique_ptr<kwtest::RecordingDisplay> display;
  void SetUp() override {
    g_GameFile.modernRuntime = false;
    display = std::make_unique<kwtest::RecordingDisplay>(1920, 1080);
    for (int sub : {76, 72, 0, 73, 77, 74, 64, 75}) world.Handle(a, 8, sub, Note);
    world.Link();
    s_events.clear();
  }
  void TearDown() override {
    GR_Surface_FreeAll();
    display.reset();
  }
};

TEST_F(FrameTest, TheRoomIsDrawnIntoTheApplicationSurfaceWhichIsLetterboxedIntoTheWindow) {
  Room()->CreateInstanceOnLayer(0, 0, AddLayer(Room(), 0, "one"), a);
  g_Display.keepAspectRatio = true;
  GR_AppSurface_Enable();
  GR_AppSurface_SetRememberedSize(640, 480);
  display->gpu.Clear();
  Draw_Screen();
  EXPECT_EQ(s_events, (std::vector<std::string>{"76", "72", "0", "73", "77", "74", "64", "75"}));
  const int id = GR_AppSurface_GetId();
  ASSERT_TRUE(GR_Surface_Exists(id));
  EXPECT_EQ(GR_Surface_Get_Width(id), 640);
  EXPECT_EQ(GR_Surface_Get_Height(id), 480);
  // Drawn at left 240, 1440 wide, over the whole height.
  const std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
  ASSERT_FALSE(v.empty());
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  for (const kwtest::DrawnVertex& d : v) {
    if (d.draw != v.back().draw) continue;
    left = std::min(left, d.x), right = std::max(right, d.x);
    top = std::min(top, d.y), bottom = std::max(bottom, d.y);
  }
  EXPECT_FLOAT_EQ(left, 240);
  EXPECT_FLOAT_EQ(right, 1680);
  EXPECT_FLOAT_EQ(top, 0);
  EXPECT_FLOAT_EQ(bottom, 1080);
  EXPECT_EQ(g_RoomDraw.appRect, (RoomDrawState::Rect{240, 0, 1680, 1080}));
  EXPECT_EQ(GR_Surface_Get_StackDepth(), 0);

  // Switched off: the next frame frees it and answers the window's size for it.
  GR_AppSurface_SetEnabled(false);
  Draw_Screen();
  EXPECT_FALSE(GR_Surface_Exists(id));
  EXPECT_EQ(GR_AppSurface_GetId(), int(APP_SURFACE_NONE));
  int w = 0, h = 0;
  ASSERT_TRUE(GR_AppSurface_GetSize(&w, &h));
  EXPECT_EQ(w, 1920);
  EXPECT_EQ(h, 1080);
  // Back on, it comes back at the size it had.
  GR_AppSurface_SetEnabled(true);
  Draw_Screen();
  EXPECT_EQ(GR_Surface_Get_Width(GR_AppSurface_GetId()), 640);
}

TEST_F(FrameTest, ASurfaceLeftSetInDrawEndsTheFrameBeforeTheGUI) {
  int b = world.AddObject("b");
  world.Handle(b, 8, 0, LeaveTargetSet);
  world.Link();
  s_surface = GR_Surface_Create(16, 16, -1, 6);
  ASSERT_GE(s_surface, 0);
  Room()->CreateInstanceOnLayer(0, 0, AddLayer(Room(), 0, "one"), a);
  Room()->CreateInstanceOnLayer(0, 0, AddLayer(Room(), 0, "two"), b);
  GR_AppSurface_Enable();
  const std::string raised = kwtest::RaisedMessage([] { Draw_Screen(); }, "(none)");
  EXPECT_EQ(raised, "Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
  // Post Draw still ran; none of the GUI events did.
  ASSERT_FALSE(s_events.empty());
  EXPECT_EQ(s_events.back(), "77");
  while (GR_Surface_Get_StackDepth() > 0) GR_Surface_Pop();
}

TEST_F(FrameTest, ViewsRegisterTheirPortsAndScaleOntoTheApplicationSurface) {
  CRoom* room = Room();
  room->m_viewsEnabled = true;
  GR_AppSurface_Enable();
  GR_AppSurface_SetSize(1280, 480);
  // No view visible: nothing registered, the factors over the empty union.
  UpdateViews();
  EXPECT_FLOAT_EQ(g_ViewTable.portScaleX, 1280.0f / (-999999.0f - 999999.0f));
  for (int v : {0, 1}) {
    room->m_views[v].visible = true;
    room->m_views[v].portX = 320 * v;
    room->m_views[v].portY = 0;
    room->m_views[v].portWidth = 320;
    room->m_views[v].portHeight = 240;
  }
  UpdateViews();
  EXPECT_FLOAT_EQ(g_ViewTable.portScaleX, 2.0f);
  EXPECT_FLOAT_EQ(g_ViewTable.portScaleY, 2.0f);
  EXPECT_TRUE(g_ViewTable.views[1].visible);
  EXPECT_FLOAT_EQ(g_ViewTable.views[1].portX, 320);
  EXPECT_FALSE(g_ViewTable.views[2].visible);
  // Views switched off: every port unregistered.
  room->m_viewsEnabled = false;
  UpdateViews();
  EXPECT_FALSE(g_ViewTable.views[0].visible);
}

TEST_F(FrameTest, AViewWithASurfaceDrawsIntoItAndThroughItsPortOnceTheSurfaceIsGone) {
  CRoom* room = Room();
  room->m_viewsEnabled = true;
  for (int v : {0, 1}) {
    room->m_views[v].visible = true;
    room->m_views[v].portX = 320 * v;
    room->m_views[v].portY = 0;
    room->m_views[v].portWidth = 320;
    room->m_views[v].portHeight = 240;
  }
  CRoomView& view = room->m_views[0];
  view.surfaceId = GR_Surface_Create(64, 48, -1, 6);
  ASSERT_GE(view.surfaceId, 0);
  // The room drawn straight into the window (no application surface): the ports scale
  // by the window over their union, 3 and 4.5; view 0's port is (0, 0, 960, 1080).
  using Rect = std::array<float, 4>;
  auto viewports = [&] {
    std::vector<Rect> rects;
    for (const kwtest::GpuCall& c : display->gpu.calls) {
      if (c.op == "SetViewport") rects.push_back({c.rect[0], c.rect[1], c.rect[2], c.rect[3]});
    }
    display->gpu.Clear();
    return rects;
  };
  auto has = [](const std::vector<Rect>& rects, const Rect& r) {
    return std::find(rects.begin(), rects.end(), r) != rects.end();
  };
  display->gpu.Clear();
  Draw_Screen();
  std::vector<Rect> rects = viewports();
  EXPECT_TRUE(has(rects, {0, 0, 64, 48}));
  EXPECT_FALSE(has(rects, {0, 0, 960, 1080}));
  EXPECT_TRUE(has(rects, {960, 0, 960, 1080}));
  EXPECT_EQ(GR_Surface_Get_StackDepth(), 0);
  GR_Surface_Free(view.surfaceId, false);
  Draw_Screen();
  rects = viewports();
  EXPECT_FALSE(has(rects, {0, 0, 64, 48}));
  EXPECT_TRUE(has(rects, {0, 0, 960, 1080}));
}

TEST_F(FrameTest, LegacyViewsFollowTheirInstanceInsideTheBorder) {
  CRoom* room = Room();
  room->m_viewsEnabled = true;
  room->m_width = 2000;
  room->m_height = 2000;
  CInstance* inst = room->CreateInstanceOnLayer(1000, 500, AddLayer(Room(), 0, "one"), a);
  const struct {
    float viewX, width;
    int border, speed;
    float want;
  } cases[] = {
      {0, 300, 200, -1, 850},     // no room inside the borders: centred
      {0, 640, 32, -1, 392},      // past the right border: the border's width short of it
      {980, 640, 32, -1, 968},    // left of the left border
      {800, 640, 32, -1, 800},    // inside: stays
      {0, 640, 32, 10, 10},       // at most the speed
      {1900, 640, 32, -1, 968},   // far right of it: back to the left border
      {0, 300, 200, -1, 850},
  };
  for (const auto& c : cases) {
    CRoomView& view = room->m_views[0];
    view.visible = true;
    view.x = c.viewX;
    view.y = 0;
    view.width = c.width;
    view.height = 480;
    view.borderX = c.border;
    view.borderY = 32;
    view.speedX = c.speed;
    view.speedY = -1;
    view.followObject = a;
    UpdateViews();
    EXPECT_FLOAT_EQ(view.x, c.want) << c.viewX << " " << c.width;
  }
  // Near the room's edge the view stops at it.
  inst->x = 1990;
  room->m_views[0].x = 0;
  room->m_views[0].width = 640;
  room->m_views[0].speedX = -1;
  UpdateViews();
  EXPECT_FLOAT_EQ(room->m_views[0].x, 2000 - 640);
}

TEST_F(FrameTest, ARoomAsksForThePortOfItsViewsOrItsOwnSize) {
  CRoom* room = Room();
  room->m_viewsEnabled = true;
  room->m_views[0].visible = true;
  room->m_views[0].portX = room->m_views[0].portY = 0;
  room->m_views[0].portWidth = room->m_views[0].portHeight = 4;
  Room_SetWindowSize();
  int w = 0, h = 0;
  Graphics_GetPortSize(&w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  room->m_viewsEnabled = false;
  room->m_width = 800;
  room->m_height = 600;
  Room_SetWindowSize();
  Graphics_GetPortSize(&w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
}

TEST_F(FrameTest, TheCursorSpriteIsDrawnLastAtTheMouseInWindowPixels) {
  std::vector<uint8_t> texels(8 * 8 * 4, 255);
  const int page = GR_Texture_Create_From_Data(8, 8, texels.data(), int(texels.size()), 6);
  CSprite* cursor = new CSprite();
  cursor->m_width = cursor->m_height = 8;
  cursor->m_xOrigin = cursor->m_yOrigin = 2;
  cursor->m_numFrames = 1;
  cursor->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*));
  TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
  t->w = t->h = t->cropWidth = t->cropHeight = t->fullWidth = t->fullHeight = 8;
  t->tp = int16_t(page);
  cursor->m_ppTPE[0] = t;
  cursor->m_ownsTPE = true;
  cursor->m_numOwnedTPE = 1;
  cursor->ComputeCullRadius();
  g_GlobalVars.cursorSprite = Sprite_Add(cursor, "spr_cursor");
  g_IO.current.x[0] = 1500;
  g_IO.current.y[0] = 900;
  kwtest::TakeDrawnVertices(display->gpu);
  Draw_Screen();
  const std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
  ASSERT_GE(v.size(), 6u);
  float left = 1e9f, top = 1e9f;
  for (size_t i = v.size() - 6; i < v.size(); ++i) left = std::min(left, v[i].x), top = std::min(top, v[i].y);
  // At the mouse less the origin, seen through a view that moves by half the window
  // (the GUI's projection is centred): window pixels.
  EXPECT_FLOAT_EQ(left, 1498);
  EXPECT_FLOAT_EQ(top, 898);
  float view[16];
  GR_Matrix_Get(MATRIX_VIEW, view);
  EXPECT_FLOAT_EQ(view[12], -960);
  EXPECT_FLOAT_EQ(view[13], -540);
  EXPECT_FLOAT_EQ(view[0], 1);
  Sprite_FreeAll();
}

TEST_F(FrameTest, ABackgroundWithoutAnImageFillsTheTargetWithItsColour) {
  AddLayer(Room(), 0, "bg");
  const double id = Call("layer_background_create", {Str("bg"), Real(-1)}).val;
  Call("layer_background_blend", {Real(id), Real(0x0000FF)});
  Call("layer_background_alpha", {Real(id), Real(0.5)});
  Graphics_SetView2D(100, 100, 640, 480, 0);
  float view[16];
  GR_Matrix_Get(MATRIX_VIEW, view);
  kwtest::TakeDrawnVertices(display->gpu);
  Draw_RoomLayers(GraphicsClipRect{100, 100, 740, 580});
  const std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
  ASSERT_EQ(v.size(), 4u);
  // Red at alpha 127, corner to corner in clip space, whatever the view.
  for (const kwtest::DrawnVertex& d : v) {
    EXPECT_EQ(d.colour, 0x7F0000FFu);
    EXPECT_EQ(std::fabs(d.x), 1.0f);
    EXPECT_EQ(std::fabs(d.y), 1.0f);
  }
  float after[16];
  GR_Matrix_Get(MATRIX_VIEW, after);
  EXPECT_EQ(std::memcmp(view, after, sizeof view), 0);
}

TEST_F(FrameTest, SavedRenderStatesSetOnlyWhatTheyHold) {
  g_RenderStateManager.SetRenderState(30, 7);
  g_RenderStateManager.SetRenderState(11, 7);
  SavedRenderStates saved;
  saved.values[1] = 3;  // state 25
  saved.values[8] = 0;  // state 11
  saved.Apply();
  EXPECT_EQ(g_RenderStateManager.GetRenderState(30), 7u);
  EXPECT_EQ(g_RenderStateManager.GetRenderState(25), 3u);
  EXPECT_EQ(g_RenderStateManager.GetRenderState(11), 0u);
}

// A tile set of four 16 x 16 tiles in a row on a 64 x 16 page (tile ids = indices).
class TilemapDrawTest : public FrameTest {
 protected:
  uint32_t ids[4] = {0, 1, 2, 3};
  void SetUp() override {
    FrameTest::SetUp();
    std::vector<uint8_t> texels(64 * 16 * 4, 255);
    const int page = GR_Texture_Create_From_Data(64, 16, texels.data(), int(texels.size()), 6);
    CBackground* b = new CBackground();
    TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
    t->w = t->cropWidth = t->fullWidth = 64;
    t->h = t->cropHeight = t->fullHeight = 16;
    t->tp = int16_t(page);
    b->tpe = t;
    b->tpeOwned = 1;
    b->tileWidth = b->tileHeight = 16;
    b->columns = 4;
    b->framesPerTile = 1;
    b->tileCount = 4;
    b->tileIds = reinterpret_cast<const uint8_t*>(ids);
    g_Backgrounds.records = (CBackground**)MemAllocZero_CodeMain(sizeof(CBackground*));
    g_Backgrounds.names = (char**)MemAllocZero_CodeMain(sizeof(char*));
    g_Backgrounds.records[0] = b;
    g_Backgrounds.names[0] = MemoryManager_StrDup("ts");
    g_Backgrounds.count = 1;
  }
};

TEST_F(TilemapDrawTest, VisibleCellsBecomeQuadsWithTheirBitsInTheTextureCoordinates) {
  CLayer* layer = AddLayer(Room(), 0, "tiles");
  layer->xOffset = 100;
  CLayerTilemapElement map;
  map.tileset = 0;
  map.width = 4;
  map.height = 1;
  uint32_t cells[4] = {1, 0, 2 | (1u << 28), 3 | (1u << 30)};
  map.cells = cells;
  display->gpu.Clear();
  DrawTilemapElement(GraphicsClipRect{-32, 0, 640, 480}, layer, &map, 0, 0, 0);
  std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
  map.cells = nullptr;
  ASSERT_EQ(v.size(), 18u);  // the empty cell draws nothing
  // Tile 1 at the layer's offset: corners top-left, top-right, bottom-left first.
  EXPECT_FLOAT_EQ(v[0].x, 100);
  EXPECT_FLOAT_EQ(v[1].x, 116);
  EXPECT_FLOAT_EQ(v[2].y, 16);
  EXPECT_FLOAT_EQ(v[0].u, 0.25f);
  EXPECT_FLOAT_EQ(v[1].u, 0.5f);
  // Tile 2 mirrored in column 2: its left edge takes the tile's right texture edge.
  EXPECT_FLOAT_EQ(v[6].x, 132);
  EXPECT_FLOAT_EQ(v[6].u, 0.75f);
  EXPECT_FLOAT_EQ(v[7].u, 0.5f);
  // Tile 3 turned: the top-left corner shows the tile's bottom-left texel.
  EXPECT_FLOAT_EQ(v[12].u, 0.75f);
  EXPECT_FLOAT_EQ(v[12].v, 1.0f);
  EXPECT_FLOAT_EQ(v[13].u, 0.75f);
  EXPECT_FLOAT_EQ(v[13].v, 0.0f);
  // Culled: a rectangle from 140 leaves out the map's first two columns.
  map.cells = cells;
  DrawTilemapElement(GraphicsClipRect{140, 0, 640, 480}, layer, &map, 0, 0, 0);
  v = kwtest::TakeDrawnVertices(display->gpu);
  map.cells = nullptr;
  ASSERT_EQ(v.size(), 12u);
  EXPECT_FLOAT_EQ(v[0].x, 132);
  // draw_tile: an index past the tile set is refused; the mask can clear the bits.
  EXPECT_FALSE(DrawTile(Background_Data(0), 4, 0, 0, 0));
  g_Layer.tilemapMask = 0x7FFFF;
  EXPECT_TRUE(DrawTile(Background_Data(0), 2 | (1u << 28), 0, 10, 20));
  v = kwtest::TakeDrawnVertices(display->gpu);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].x, 10);
  EXPECT_FLOAT_EQ(v[0].u, 0.5f);  // not mirrored
}

}  // namespace
}  // namespace layertest
