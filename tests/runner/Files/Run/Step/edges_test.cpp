// The room's edges and views: Outside Room once per exit, Intersect Boundary while
// crossing, and the per-view Outside View and Boundary View events for plain,
// rotated and camera views.
#include <string>
#include <vector>

#include "Files/Graphics/Camera.h"
#include "Files/Room/Room.h"
#include "runner/Files/Run/Step/StepWorld.h"

namespace {
using kwtest::StepWorld;
using kwtest::Trace;
typedef std::vector<std::string> Lines;

class EdgesTest : public StepWorld {
 protected:
  int o = -1;
  CInstance* inst = nullptr;

  void SetUp() override {
    StepWorld::SetUp();
    o = world.AddObject("o");
    for (int subtype : {0, 1, 40, 41, 50, 51}) world.Handle(o, EVENT_OTHER, subtype);
    world.Link();
    world.Room().m_width = 100;
    world.Room().m_height = 100;
    inst = world.Create(o, 50, 50);
  }
  void TearDown() override {
    kwtest::UninstallSprites();
    StepWorld::TearDown();
  }
  Lines StageAt(float x, float y) {
    inst->SetPosition(x, y);
    Trace().clear();
    Step_OutsideRoomEvents();
    return Trace();
  }
  // Gives the instance a sprite (10 x 10 around its position) and a box that the stage
  // reads as it stands.
  void Box(float l, float t, float r, float b) {
    if (kwtest::Sprites().empty()) {
      kwtest::InstallSprites();
      kwtest::AddSprite(0, 0, 9, 9, 5, 5);
    }
    inst->SetSpriteIndex(0);
    inst->bbox_left = l;
    inst->bbox_top = t;
    inst->bbox_right = r;
    inst->bbox_bottom = b;
    inst->m_instFlags &= ~INSTFLAG_BBOX_DIRTY;
  }
  Lines StageWithBox(float l, float t, float r, float b) {
    Box(l, t, r, b);
    Trace().clear();
    Step_OutsideRoomEvents();
    return Trace();
  }
};

TEST_F(EdgesTest, OutsideRoomFiresOnceEachTimeTheInstanceLeaves) {
  const std::string out = "o:7.0@o", crossing = "o:7.1@o";
  struct Case {
    float x, y;
    Lines events;
  } walk[] = {
      {50, 50, {}},
      {100, 50, {}},  // on the right edge: inside
      {101, 50, {out, crossing}},
      {120, 50, {crossing}},
      {50, 100, {}},
      {-1, 50, {out, crossing}},
      {50, -0.5f, {crossing}},
  };
  for (const Case& c : walk) EXPECT_EQ(StageAt(c.x, c.y), c.events) << c.x << "," << c.y;
}

TEST_F(EdgesTest, WithASpriteTheBoxDecides) {
  EXPECT_EQ(StageWithBox(90, 10, 110, 20), (Lines{"o:7.1@o"}));
  EXPECT_EQ(StageWithBox(100.5f, 10, 120, 20), (Lines{"o:7.0@o", "o:7.1@o"}));
  EXPECT_EQ(StageWithBox(0, 0, 100, 100), (Lines{}));
  // A dirty box is recomputed from the sprite first, a clean one is not.
  EXPECT_EQ(StageAt(97, 50), (Lines{"o:7.1@o"}));
  EXPECT_EQ(inst->bbox_left, 92);
  EXPECT_EQ(inst->bbox_right, 102);
  EXPECT_FALSE(inst->m_instFlags & INSTFLAG_BBOX_DIRTY);
  EXPECT_EQ(StageWithBox(0, 0, 100, 100), (Lines{}));
}

class ViewTest : public EdgesTest {
 protected:
  void SetUp() override {
    EdgesTest::SetUp();
    CRoom& room = world.Room();
    room.m_width = room.m_height = 1000;
    room.m_viewsEnabled = true;
    room.m_views[1] = CRoomView{true, 0, 0, 100, 100, 0, 5};
  }
};

TEST_F(ViewTest, AnUnrotatedViewComparesBoxesAndPointsWithItsRectangle) {
  const std::string outside = "o:7.41@o", boundary = "o:7.51@o";
  EXPECT_EQ(StageAt(50, 50), (Lines{}));
  EXPECT_EQ(StageAt(150, 50), (Lines{outside}));
  EXPECT_EQ(StageWithBox(40, 40, 60, 60), (Lines{}));
  EXPECT_EQ(StageWithBox(90, 40, 100, 60), (Lines{boundary}));
  EXPECT_EQ(StageWithBox(90, 40, 110, 60), (Lines{boundary}));
  EXPECT_EQ(StageWithBox(150, 40, 160, 60), (Lines{outside}));
  // Views switched off or hidden give no view events.
  world.Room().m_viewsEnabled = false;
  EXPECT_EQ(StageWithBox(150, 40, 160, 60), (Lines{}));
  world.Room().m_viewsEnabled = true;
  world.Room().m_views[1].visible = false;
  EXPECT_EQ(StageWithBox(150, 40, 160, 60), (Lines{}));
}

TEST_F(ViewTest, ARotatedViewTestsTheBoxAgainstItsEdges) {
  // Turned 45 degrees: a diamond around (50, 50) reaching 70.7 along each axis.
  world.Room().m_views[1].angle = 45;
  const std::string outside = "o:7.41@o", boundary = "o:7.51@o";
  for (int step = 0; step < 2; ++step) {
    EXPECT_EQ(StageWithBox(40, 40, 60, 60), (Lines{}));              // wholly inside
    EXPECT_EQ(StageWithBox(110, 45, 130, 55), (Lines{boundary}));    // across the right corner
    EXPECT_EQ(StageWithBox(100, 100, 110, 110), (Lines{outside}));   // inside the rectangle, outside the diamond
    EXPECT_EQ(StageWithBox(300, 300, 310, 310), (Lines{outside}));
  }
  kwtest::UninstallSprites();
  EXPECT_EQ(StageAt(105, 105), (Lines{outside}));
  EXPECT_EQ(StageAt(50, 10), (Lines{}));
  // A negative angle turns the view just the same: this corner of the unturned
  // rectangle lies outside the diamond.
  world.Room().m_views[1].angle = -45;
  EXPECT_EQ(StageAt(95, 95), (Lines{outside}));
}

TEST_F(ViewTest, UnderTheCurrentRuntimeTheCameraGivesTheCorners) {
  g_GameFile.modernRuntime = true;
  // The camera shows (0, 0)-(100, 100); its rectangle changed since it was built, so the
  // stage updates it before reading its corners.
  CCamera* camera = CameraManager().CreateCamera();
  camera->m_viewWidth = camera->m_viewHeight = 100;
  camera->BuildViewProjection(500, 500);
  camera->m_dirty = true;
  world.Room().m_views[1].cameraId = camera->GetID();
  const std::string outside = "o:7.41@o", boundary = "o:7.51@o";
  EXPECT_EQ(StageWithBox(40, 40, 60, 60), (Lines{}));
  EXPECT_FALSE(camera->IsDirty());
  EXPECT_EQ(StageWithBox(90, 40, 110, 60), (Lines{boundary}));
  EXPECT_EQ(StageWithBox(150, 40, 160, 60), (Lines{outside}));
  // Without the camera the view is an empty rectangle at the origin.
  world.Room().m_views[1].cameraId = camera->GetID() + 1;
  kwtest::UninstallSprites();
  EXPECT_EQ(StageAt(50, 50), (Lines{outside}));
  Camera_ResetState();
}
}  // namespace
