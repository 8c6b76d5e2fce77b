// Bounding boxes in both collision modes and the collision tests built on them.
#include <cmath>

#include "CollisionWorld.h"
#include "Platform/MemoryManager.h"
#include "Files/Object/Collision.h"

namespace {
using colltest::AddSprite;

class BBoxTest : public colltest::CollisionTest {
 protected:
  int obj = world.AddObject("thing");
  void SetUp() override { world.Link(); }
  InstanceBox BoxOf(float x, float y, int sprite, float xs = 1, float ys = 1, float angle = 0) {
    CInstance* inst = world.Create(obj, x, y);
    inst->SetSpriteIndex(sprite);
    inst->SetImageXScale(xs);
    inst->SetImageYScale(ys);
    inst->SetImageAngle(angle);
    inst->Compute_BoundingBox(false);
    EXPECT_FALSE(inst->m_instFlags & INSTFLAG_BBOX_DIRTY);
    return inst->BBox();
  }
};

TEST_F(BBoxTest, BoxesInBothModes) {
  const int square = AddSprite(0, 0, 15, 15, 8, 8);
  const int offset = AddSprite(0, 0, 15, 15, 4, 8);
  struct Case {
    bool integer;
    int sprite;
    float xs, ys;
    InstanceBox box;
  } cases[] = {
      {false, square, 1, 1, {2, 12, 18, 28}},
      {true, square, 1, 1, {2, 12, 17, 27}},
      // Mirrored about x: the box stays sorted.
      {false, offset, 1, 1, {6, 12, 22, 28}},
      {false, offset, -1, 1, {-2, 12, 14, 28}},
      {true, offset, -1, 1, {-2, 12, 13, 27}},
      {false, square, 0.5f, 2, {6, 4, 14, 36}},
      // Half pixels round to even in integer mode: 10 - 1.5 = 8.5 -> 8, 8 + 4.5 = 12.5 -> 12.
      {true, AddSprite(0, 0, 1, 1, 1, 0), 1.5f, 1, {8, 20, 11, 21}},
  };
  for (const Case& c : cases) {
    g_GameOptions.integerBoundingBoxes = c.integer;
    const InstanceBox b = BoxOf(10, 20, c.sprite, c.xs, c.ys);
    EXPECT_EQ(b.left, c.box.left) << c.integer << " " << c.sprite << " " << c.xs;
    EXPECT_EQ(b.top, c.box.top) << c.integer << " " << c.sprite << " " << c.xs;
    EXPECT_EQ(b.right, c.box.right) << c.integer << " " << c.sprite << " " << c.xs;
    EXPECT_EQ(b.bottom, c.box.bottom) << c.integer << " " << c.sprite << " " << c.xs;
  }
}

TEST_F(BBoxTest, RotationTurnsTheBoxCounterClockwise) {
  const int wide = AddSprite(0, 0, 31, 15);  // 32 x 16, origin at its top-left corner
  const InstanceBox turned = BoxOf(100, 100, wide, 1, 1, 90);
  // The image's right edge now points up: x spans the height, y the width above.
  EXPECT_NEAR(turned.left, 100, 1e-3);
  EXPECT_NEAR(turned.right, 116, 1e-3);
  EXPECT_NEAR(turned.top, 68, 1e-3);
  EXPECT_NEAR(turned.bottom, 100, 1e-3);
  g_GameOptions.integerBoundingBoxes = true;
  const InstanceBox whole = BoxOf(100, 100, wide, 1, 1, 90);
  EXPECT_EQ(whole.left, 100);
  EXPECT_EQ(whole.right, 115);
  EXPECT_EQ(whole.top, 68);
  EXPECT_EQ(whole.bottom, 99);
}

TEST_F(BBoxTest, WithoutAMaskTheBoxIsAPointThatNeverCollides) {
  CInstance* bare = world.Create(obj, 5, 7);
  CInstance* other = Make(obj, 0, 0, AddSprite(0, 0, 15, 15));
  bare->Compute_BoundingBox(true);
  const InstanceBox b = bare->BBox();
  EXPECT_EQ(b.left, 5);
  EXPECT_EQ(b.top, 7);
  EXPECT_EQ(b.right, 5);
  EXPECT_EQ(b.bottom, 7);
  EXPECT_FALSE(bare->m_instFlags & INSTFLAG_IN_COLLISION_TREE);
  EXPECT_FALSE(bare->Collision_Instance(other, true));
  EXPECT_FALSE(other->Collision_Instance(bare, true));
  EXPECT_FALSE(bare->Collision_Point(5, 7, false));
}

TEST_F(BBoxTest, PointOnTheFarEdges) {
  const int s = AddSprite(0, 0, 9, 9);  // box (0, 0) - (10, 10) in float mode, (0, 0) - (9, 9) whole
  struct Case {
    bool integer;
    float px, py;
    bool inside;
  } cases[] = {
      {false, 0, 0, true},       {false, 9.99f, 5, true}, {false, 10, 5, false}, {false, 5, 10, false},
      {false, -0.01f, 5, false}, {true, 9.5f, 5, true},   {true, 5, 9.5f, true}, {true, 10, 5, false},
  };
  for (const Case& c : cases) {
    g_GameOptions.integerBoundingBoxes = c.integer;
    CInstance* inst = Make(obj, 0, 0, s);
    EXPECT_EQ(inst->Collision_Point(c.px, c.py, false), c.inside) << c.integer << " " << c.px << "," << c.py;
  }
}

TEST_F(BBoxTest, FloatOverlapMustSurviveSnappingToWholePixels) {
  struct Case {
    float rightEdge;  // of the left instance
    bool collide;
  } cases[] = {{10.3f, false}, {10.6f, true}, {10.0f, false}};
  const int right = AddSprite(0, 0, 9, 9);  // (10, 0, 20, 10) at x 10
  for (const Case& c : cases) {
    CInstance* a = Make(obj, 0, 0, AddSprite(0, 0, c.rightEdge - 1, 9));
    CInstance* b = Make(obj, 10, 0, right);
    ASSERT_FLOAT_EQ(a->bbox_right, c.rightEdge);
    EXPECT_EQ(a->Collision_Instance(b, false), c.collide) << c.rightEdge;
    EXPECT_EQ(b->Collision_Instance(a, false), c.collide) << c.rightEdge;
    EXPECT_EQ(a->Collision_Rectangle(10, 0, 20, 10, false), c.collide) << c.rightEdge;
  }
  // Edge to edge in integer mode: (0..9) and (10..19) do not meet, (0..10) and (10..19) do.
  g_GameOptions.integerBoundingBoxes = true;
  CInstance* a = Make(obj, 0, 0, AddSprite(0, 0, 9, 9));
  CInstance* b = Make(obj, 10, 0, right);
  CInstance* wide = Make(obj, 0, 0, AddSprite(0, 0, 10, 9));
  EXPECT_FALSE(a->Collision_Instance(b, false));
  EXPECT_TRUE(wide->Collision_Instance(b, false));
  // The same edge against rectangles: whole pixels 0..9 do not meet one that starts at
  // 10 and meet one that starts at 9, across and down.
  EXPECT_FALSE(a->Collision_Rectangle(10, 0, 20, 9, false));
  EXPECT_TRUE(a->Collision_Rectangle(9, 0, 20, 9, false));
  EXPECT_FALSE(a->Collision_Rectangle(0, 10, 9, 20, false));
  EXPECT_TRUE(a->Collision_Rectangle(0, 9, 9, 20, false));
}

TEST_F(BBoxTest, LinesAndEllipses) {
  CInstance* inst = Make(obj, 10, 10, AddSprite(0, 0, 9, 9));  // (10, 10) - (20, 20)
  struct Case {
    float x1, y1, x2, y2;
    bool line, ellipse;
  } cases[] = {
      {0, 15, 30, 15, true, false},   // straight through; a flat ellipse is a rectangle without height
      {30, 0, 0, 30, true, true},     // diagonal, endpoints given right to left
      {0, 0, 9, 30, false, false},    // passes left of the box
      {0, 9, 30, 9, false, false},    // just above
      {0, 0, 40, 12, false, true},    // clipped to the box the line stays above its top
      {21, 0, 40, 40, false, false},  // right of the box
      {0, 0, 12, 12, true, true},     // ends inside the box; the circle holds its corner
      {15, 15, 15, 15, true, false},  // a point inside: the ellipse falls back to the rectangle test
  };
  for (const Case& c : cases) {
    EXPECT_EQ(inst->Collision_Line(c.x1, c.y1, c.x2, c.y2, false), c.line) << c.x1 << "," << c.y1 << " " << c.x2;
    EXPECT_EQ(inst->Collision_Ellipse(c.x1, c.y1, c.x2, c.y2, false), c.ellipse) << c.x1 << "," << c.y1 << " " << c.x2;
  }
  // A circle whose square overlaps the box's corner only diagonally.
  EXPECT_FALSE(inst->Collision_Ellipse(0, 0, 11, 11, false));
  EXPECT_TRUE(inst->Collision_Ellipse(3, 3, 23, 23, false));
}

TEST_F(BBoxTest, RotatedRectangleKindUsesTheOrientedBox) {
  // A 20 x 2 bar centred on its origin, turned 45 degrees: its box is about 15 x 15,
  // but the corners of that box lie well outside the bar.
  const int bar = AddSprite(0, 0, 19, 1, 10, 1, SPRITE_COLLISION_ROTATED_RECT);
  CInstance* inst = world.Create(obj, 50, 50);
  inst->SetSpriteIndex(bar);
  inst->SetImageAngle(45);
  EXPECT_TRUE(inst->Collision_Point(50, 50, false));
  EXPECT_FALSE(inst->Collision_Point(44, 44, false));  // inside the box, off the bar
  EXPECT_LE(inst->bbox_left, 44);
  EXPECT_TRUE(inst->Collision_Point(44, 56, false));  // along the bar, which rises to the right
  EXPECT_FALSE(inst->Collision_Rectangle(42, 42, 45, 45, false));
  EXPECT_TRUE(inst->Collision_Rectangle(42, 55, 45, 58, false));
  EXPECT_FALSE(inst->Collision_Line(40, 44, 46, 40, false));
  EXPECT_TRUE(inst->Collision_Line(40, 40, 60, 60, false));
  CInstance* dot = Make(obj, 43, 43, AddSprite(0, 0, 1, 1));
  CInstance* onBar = Make(obj, 44, 55, AddSprite(0, 0, 1, 1));
  EXPECT_FALSE(inst->Collision_Instance(dot, false));
  EXPECT_TRUE(inst->Collision_Instance(onBar, false));
}

TEST_F(BBoxTest, OrientedBoxTests) {
  const OrientedBox unit = {{0, 10, 10, 0}, {0, 0, 10, 10}};
  const OrientedBox touching = {{10, 20, 20, 10}, {0, 0, 10, 10}};
  const OrientedBox diamond = {{15, 20, 15, 10}, {-5, 0, 5, 0}};  // a square turned 45 degrees
  EXPECT_FALSE(OBB_Intersects(unit, touching));
  EXPECT_TRUE(OBB_Intersects(diamond, touching));
  EXPECT_FALSE(OBB_Intersects(unit, OrientedBox{{11, 15, 15, 11}, {-5, -5, -1, -1}}));
  EXPECT_TRUE(OBB_ContainsPoint(unit, 5, 5));
  EXPECT_FALSE(OBB_ContainsPoint(unit, 10, 5));
  EXPECT_TRUE(OBB_IntersectsSegment(unit, -5, 5, 15, 5));
  EXPECT_FALSE(OBB_IntersectsSegment(unit, 10, -5, 10, 15));
  EXPECT_TRUE(OBB_IntersectsEllipse(unit, 15, 5, 6, 2));
  EXPECT_FALSE(OBB_IntersectsEllipse(unit, 15, 5, 4, 20));
}

TEST_F(BBoxTest, PreciseTestsReadTheMaskAtTheRoundedPosition) {
  // A 10 x 10 mask with the one pixel (2, 3) solid; the instance at (10.4, 20.6) stands
  // at (10, 21), so the point (12.5, 23.5), taken to (12, 24), falls on that pixel.
  const int precise = AddSprite(0, 0, 9, 9, 0, 0, SPRITE_COLLISION_PRECISE);
  CSprite* s = Sprite_Get(precise);
  s->m_masks = (SpriteMask*)MemAllocZero_CodeMain(sizeof(SpriteMask));
  s->m_masks[0] = SpriteMask{20, (uint8_t*)MemAllocZero_CodeMain(20)};
  s->m_numMasks = 1;
  s->m_masksOwned = true;
  s->m_masks[0].bits[3 * 2 + 0] = 0x20;  // row 3, x 2: bit 7 - 2
  CInstance* inst = Make(obj, 10.4f, 20.6f, precise);
  EXPECT_TRUE(inst->m_instFlags & INSTFLAG_PRECISE_COLLISION);
  EXPECT_TRUE(inst->Collision_Point(12.5f, 23.5f, true));
  EXPECT_FALSE(inst->Collision_Point(13.5f, 23.5f, true));  // (3, 3) is clear
  EXPECT_TRUE(inst->Collision_Point(13.5f, 23.5f, false));  // not asked for precision
}
}  // namespace
