#pragma once
// Oriented boxes and their separating-axis tests, and the collision-mode switch the
// bounding boxes and every collision test read.

// Four corners in the order top-left, top-right, bottom-right, bottom-left of the
// mask rectangle as placed in the room.
struct OrientedBox {
  float x[4];
  float y[4];
};

// Whole-number boxes with inclusive far edges (true) or float boxes with exclusive
// far edges (false); the options chunk chooses.
bool Collision_IntegerMode();

// Touching boxes do not intersect.
bool OBB_Intersects(const OrientedBox& a, const OrientedBox& b);
bool OBB_IntersectsEllipse(const OrientedBox& box, float cx, float cy, float rx, float ry);
bool OBB_IntersectsSegment(const OrientedBox& box, float x1, float y1, float x2, float y2);
// Strictly inside.
bool OBB_ContainsPoint(const OrientedBox& box, float px, float py);
