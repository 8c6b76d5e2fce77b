// The collision, position and geometry built-ins of the game group: shape queries
// and their list forms, instance_place and instance_position, the place and position
// predicates, destroying and changing at a point, distances, and the pure geometry
// tests.
#include <algorithm>
#include <cmath>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_GameTable.h"
#include "Files/Object/Collision.h"
#include "Files/Object/CollisionQueries.h"
#include "Files/Object/Object.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Room/Room.h"
#include "Files/Support/Support_Data_Structures.h"

namespace {
// --- list forms ----------------------------------------------------------------------------------

// The temporary list a list form gathers into, so that the query never touches the
// script's list.
class GatheringList final : public IQueryList {
 public:
  void Add(const RValue& value) override { hits.push_back(static_cast<CInstance*>(value.ptr)); }
  std::vector<CInstance*> hits;
};

// The script's list, looked up before anything is tested; null after the
// data-structure error.
bool ListExists(int index) {
  if (DsList_Exists(index)) return true;
  ReportRuntimeError("Data structure with index does not exist.");
  return false;
}

// Appends the gathered instances to the script's list: in gathering order, or nearest
// to (px, py) first.
void AddInstancesToDsList(const GatheringList& gathered, int list, float px, float py, bool ordered) {
  RValue ref;
  RValue_InitUndefined(&ref);
  if (!ordered) {
    for (CInstance* inst : gathered.hits) {
      RValue_SetInstanceRef(&ref, inst->id);
      DsList_AddValue(list, &ref);
    }
    return;
  }
  struct Entry {
    int32_t id;
    float distance;
  };
  std::vector<Entry> entries;
  entries.reserve(gathered.hits.size());
  for (CInstance* inst : gathered.hits) {
    const float dx = inst->x - px, dy = inst->y - py;
    entries.push_back(Entry{inst->id, dx * dx + dy * dy});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.distance < b.distance; });
  for (const Entry& e : entries) {
    RValue_SetInstanceRef(&ref, e.id);
    DsList_AddValue(list, &ref);
  }
}

// A list form: look the list up, gather with the query, answer the count and fill
// the list. The list and ordered flag follow the query's own arguments.
template <typename Query>
void ListForm(RValue& result, RValue* args, int listArg, float px, float py, Query query) {
  const int list = QXGetArgInt32(args, listArg);
  const bool ordered = QXGetArgBool(args, listArg + 1);
  if (!ListExists(list)) return;
  GatheringList gathered;
  query(&gathered);
  RValue_SetReal(&result, (double)gathered.hits.size());
  AddInstancesToDsList(gathered, list, px, py, ordered);
}

// The arguments of the two-corner shape queries (rectangle, ellipse, line), read in
// order: x1, y1, x2, y2, object, precise, notme.
struct TwoCornerQuery {
  float x1, y1, x2, y2;
  int object;
  bool precise, notMe;
};
TwoCornerQuery TwoCornerArguments(const RValue* args) {
  // A braced list is evaluated left to right, so the arguments are read in order.
  return TwoCornerQuery{QXGetArgFloat(args, 0), QXGetArgFloat(args, 1), QXGetArgFloat(args, 2), QXGetArgFloat(args, 3),
                        QXGetArgInt32(args, 4), QXGetArgBool(args, 5), QXGetArgBool(args, 6)};
}

// -1 and -2 name self's and other's instance when they exist.
int ResolveSelfOther(int target, QXObjectBase* self, QXObjectBase* other) {
  if (target == TARGET_SELF && self) return Instance_IdOf(self);
  if (target == TARGET_OTHER && other) return Instance_IdOf(other);
  return target;
}

// --- the point query of position_meeting ----------------------------------------------------------

struct PositionMeetingContext {
  float x, y;
  int target;
  bool hit;
};

bool PositionMeeting_Visit(CInstance* c, void* context) {
  PositionMeetingContext* q = static_cast<PositionMeetingContext*>(context);
  if (c->m_kind != OBJECT_KIND_INSTANCE || !c->IsActive()) return true;
  // The index serves all instances or an object; an instance id goes the direct way.
  if (q->target != TARGET_ALL && c->object_index != q->target && !Object_IsChildOf(c->m_pObject, q->target)) {
    return true;
  }
  if (!c->Collision_Point(q->x, q->y, true)) return true;
  q->hit = true;
  return false;
}

bool PositionMeeting(float x, float y, int target) {
  const QueryRoute route = Instance_PrepareQuery(target, nullptr);
  if (route == QUERY_NOTHING) return false;
  if (route == QUERY_DIRECT) return Instance_PositionMeeting(x, y, target);
  Instance_FlushRefreshList();
  RTree* tree = Instance_GetRTree();
  if (!tree) return false;
  float qx = x, qy = y;
  if (Collision_IntegerMode()) {
    qx = std::trunc(qx);
    qy = std::trunc(qy);
  }
  PositionMeetingContext context{x, y, target, false};
  Instance_SearchIndex(tree, RTreeRect{{qx, qy}, {qx, qy}}, PositionMeeting_Visit, &context);
  return context.hit;
}

// --- geometry -----------------------------------------------------------------------------------

// Inside when v >= 0, u >= 0 and u + v < 1: the edges through the first vertex count
// as inside, the edge between the other two as outside. A triangle of no area holds
// no point.
bool PointInTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3) {
  const float ax = x2 - x1, ay = y2 - y1;
  const float bx = x3 - x1, by = y3 - y1;
  const float cx = px - x1, cy = py - y1;
  const float aa = ax * ax + ay * ay, ab = ax * bx + ay * by, bb = bx * bx + by * by;
  const float ac = ax * cx + ay * cy, bc = bx * cx + by * cy;
  const float determinant = aa * bb - ab * ab;
  if (determinant == 0) return false;
  const float inv = 1.0f / determinant;
  const float v = (aa * bc - ab * ac) * inv;
  const float u = (bb * ac - ab * bc) * inv;
  return v >= 0 && u >= 0 && u + v < 1;
}

// Dot products of the points with the axis; the first point sets both ends.
void Polygon_ProjectOnAxis(const float* points, int count, const float axis[2], float* outMin, float* outMax) {
  float lo = points[0] * axis[0] + points[1] * axis[1];
  float hi = lo;
  for (int i = 1; i < count; ++i) {
    const float d = points[2 * i] * axis[0] + points[2 * i + 1] * axis[1];
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  *outMin = lo;
  *outMax = hi;
}

inline bool InClosed(float v, float lo, float hi) { return lo <= v && v <= hi; }

struct Rect {
  float x1, y1, x2, y2;  // normalised: x1 <= x2, y1 <= y2
  bool Contains(float x, float y) const { return InClosed(x, x1, x2) && InClosed(y, y1, y2); }
};
Rect Normalised(float x1, float y1, float x2, float y2) {
  return Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// A vertical edge of a (x = a.x1 or a.x2, y over a) crosses a horizontal edge of b.
bool VerticalEdgesCross(const Rect& a, const Rect& b) {
  for (float x : {a.x1, a.x2}) {
    for (float y : {b.y1, b.y2}) {
      if (InClosed(x, b.x1, b.x2) && InClosed(y, a.y1, a.y2)) return true;
    }
  }
  return false;
}

int RectangleInRectangle(float sx1, float sy1, float sx2, float sy2, float dx1, float dy1, float dx2, float dy2) {
  const Rect s = Normalised(sx1, sy1, sx2, sy2), d = Normalised(dx1, dy1, dx2, dy2);
  const float sc[4][2] = {{s.x1, s.y1}, {s.x2, s.y1}, {s.x2, s.y2}, {s.x1, s.y2}};
  const float dc[4][2] = {{d.x1, d.y1}, {d.x2, d.y1}, {d.x2, d.y2}, {d.x1, d.y2}};
  int inside = 0;
  for (const auto& c : sc) inside += d.Contains(c[0], c[1]) ? 1 : 0;
  if (inside == 4) return 1;
  if (inside > 0) return 2;
  for (const auto& c : dc) {
    if (s.Contains(c[0], c[1])) return 2;
  }
  return VerticalEdgesCross(s, d) || VerticalEdgesCross(d, s) ? 2 : 0;
}

int RectangleInCircle(float x1, float y1, float x2, float y2, float cx, float cy, float radius) {
  // The corners are expected in order (x1 <= x2, y1 <= y2); they are not sorted.
  const float nx = cx < x1 ? x1 : cx > x2 ? x2 : cx;
  const float ny = cy < y1 ? y1 : cy > y2 ? y2 : cy;
  const float r2 = radius * radius;
  auto d2 = [&](float px, float py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy); };
  if (d2(nx, ny) > r2) return 0;
  if (d2(x1, y1) <= r2 && d2(x2, y1) <= r2 && d2(x2, y2) <= r2 && d2(x1, y2) <= r2) return 1;
  return 2;
}

int RectangleInTriangle(float sx1, float sy1, float sx2, float sy2, float x1, float y1, float x2, float y2, float x3,
                        float y3) {
  const float corners[8] = {sx1, sy1, sx2, sy1, sx2, sy2, sx1, sy2};
  int inside = 0;
  for (int i = 0; i < 4; ++i) inside += PointInTriangle(corners[2 * i], corners[2 * i + 1], x1, y1, x2, y2, x3, y3);
  if (inside == 4) return 1;
  if (inside > 0) return 2;
  const float triangle[6] = {x1, y1, x2, y2, x3, y3};
  const float axes[5][2] = {{0, 1}, {1, 0}, {y1 - y2, x2 - x1}, {y2 - y3, x3 - x2}, {y3 - y1, x1 - x3}};
  for (const auto& axis : axes) {
    float tMin, tMax, rMin, rMax;
    Polygon_ProjectOnAxis(triangle, 3, axis, &tMin, &tMax);
    Polygon_ProjectOnAxis(corners, 4, axis, &rMin, &rMax);
    // Touching counts as apart.
    if (tMin >= rMax || rMin >= tMax) return 0;
  }
  return 2;
}

// The gap between two boxes per axis (0 where they overlap) and its length.
double Instance_BBoxDistance(CInstance* a, CInstance* b) {
  a->UpdateBBox(true);
  b->UpdateBBox(true);
  double dx = 0, dy = 0;
  if (b->bbox_left > a->bbox_right) dx = (double)b->bbox_left - a->bbox_right;
  if (a->bbox_left > b->bbox_right) dx = (double)a->bbox_left - b->bbox_right;
  if (b->bbox_top > a->bbox_bottom) dy = (double)b->bbox_top - a->bbox_bottom;
  if (a->bbox_top > b->bbox_bottom) dy = (double)a->bbox_top - b->bbox_bottom;
  return std::sqrt(dx * dx + dy * dy);
}

inline void SetFound(RValue& result, CInstance* inst) { RValue_SetInstanceOrNone(&result, inst); }
}  // namespace

// --- destroying and changing at a point ----------------------------------------------------------

void Instance_DestroyAtPosition(float x, float y) {
  if (!g_Room.current) return;
  for (CInstance* c = g_Room.current->m_active.head; c;) {
    CInstance* next = c->m_pRoomNext;
    if (c->Collision_Point(x, y, true)) c->Destroy();
    c = next;
  }
}

void Instance_ChangeAtPosition(float x, float y, int newIndex, bool performEvents) {
  if (!Object_Exists(newIndex)) {
    ReportRuntimeError("Asking to change into non-existing object: %d", newIndex);
    return;
  }
  if (!g_Room.current) return;
  for (CInstance* c = g_Room.current->m_active.head; c;) {
    CInstance* next = c->m_pRoomNext;
    if (c->Collision_Point(x, y, true)) Instance_ChangeObject(c, newIndex, performEvents);
    c = next;
  }
}

// --- shape queries ------------------------------------------------------------------------------

void F_CollisionPoint(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  const int object = QXGetArgInt32(args, 2);
  const bool precise = QXGetArgBool(args, 3), notMe = QXGetArgBool(args, 4);
  SetFound(result, CInstance::CollisionPointQuery(self, x, y, object, precise, notMe, nullptr));
}

void F_CollisionPointList(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  const int object = QXGetArgInt32(args, 2);
  const bool precise = QXGetArgBool(args, 3), notMe = QXGetArgBool(args, 4);
  ListForm(result, args, 5, x, y,
           [&](IQueryList* list) { CInstance::CollisionPointQuery(self, x, y, object, precise, notMe, list); });
}

void F_CollisionRectangle(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const TwoCornerQuery q = TwoCornerArguments(args);
  SetFound(result,
           CInstance::CollisionRectangleQuery(self, q.x1, q.y1, q.x2, q.y2, q.object, q.precise, q.notMe, nullptr));
}

void F_CollisionRectangleList(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const TwoCornerQuery q = TwoCornerArguments(args);
  ListForm(result, args, 7, (q.x1 + q.x2) / 2, (q.y1 + q.y2) / 2, [&](IQueryList* list) {
    CInstance::CollisionRectangleQuery(self, q.x1, q.y1, q.x2, q.y2, q.object, q.precise, q.notMe, list);
  });
}

void F_CollisionCircle(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1), r = QXGetArgFloat(args, 2);
  const int object = QXGetArgInt32(args, 3);
  const bool precise = QXGetArgBool(args, 4), notMe = QXGetArgBool(args, 5);
  SetFound(result, CInstance::CollisionCircleQuery(self, x - r, y - r, x + r, y + r, object, precise, notMe, nullptr));
}

void F_CollisionCircleList(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1), r = QXGetArgFloat(args, 2);
  const int object = QXGetArgInt32(args, 3);
  const bool precise = QXGetArgBool(args, 4), notMe = QXGetArgBool(args, 5);
  ListForm(result, args, 6, x, y, [&](IQueryList* list) {
    CInstance::CollisionCircleQuery(self, x - r, y - r, x + r, y + r, object, precise, notMe, list);
  });
}

void F_CollisionEllipse(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const TwoCornerQuery q = TwoCornerArguments(args);
  SetFound(result,
           CInstance::CollisionCircleQuery(self, q.x1, q.y1, q.x2, q.y2, q.object, q.precise, q.notMe, nullptr));
}

void F_CollisionEllipseList(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const TwoCornerQuery q = TwoCornerArguments(args);
  ListForm(result, args, 7, (q.x1 + q.x2) / 2, (q.y1 + q.y2) / 2, [&](IQueryList* list) {
    CInstance::CollisionCircleQuery(self, q.x1, q.y1, q.x2, q.y2, q.object, q.precise, q.notMe, list);
  });
}

void F_CollisionLine(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const TwoCornerQuery q = TwoCornerArguments(args);
  SetFound(result, CInstance::CollisionLineQuery(self, q.x1, q.y1, q.x2, q.y2, q.object, q.precise, q.notMe, nullptr));
}

void F_CollisionLineList(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const TwoCornerQuery q = TwoCornerArguments(args);
  ListForm(result, args, 7, q.x1, q.y1, [&](IQueryList* list) {
    CInstance::CollisionLineQuery(self, q.x1, q.y1, q.x2, q.y2, q.object, q.precise, q.notMe, list);
  });
}

void F_InstancePosition(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  SetFound(result, Instance_Position(x, y, QXGetArgInt32(args, 2), nullptr));
}

void F_InstancePositionList(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  const int object = QXGetArgInt32(args, 2);
  ListForm(result, args, 3, x, y, [&](IQueryList* list) { Instance_Position(x, y, object, list); });
}

void F_InstancePlace(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  SetFound(result, CInstance::InstancePlace(self, x, y, QXGetArgInt32(args, 2), nullptr));
}

void F_InstancePlaceList(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  const int object = QXGetArgInt32(args, 2);
  ListForm(result, args, 3, x, y, [&](IQueryList* list) { CInstance::InstancePlace(self, x, y, object, list); });
}

// --- place and position predicates ------------------------------------------------------------------

void F_PlaceFree(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  RValue_SetReal(&result, CInstance::PlaceFree(self, x, y) ? 1 : 0);
}

void F_PlaceEmpty(RValue& result, QXObjectBase* self, QXObjectBase*, int argc, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  const int object = argc == 3 ? QXGetArgInt32(args, 2) : TARGET_ALL;
  RValue_SetReal(&result, CInstance::PlaceEmpty(self, x, y, object) ? 1 : 0);
}

void F_PlaceMeeting(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  const int target = ResolveSelfOther(QXGetArgInt32(args, 2), self, other);
  RValue_SetReal(&result, 0);
  if (target == TARGET_NOONE) return;
  if (CInstance::PlaceMeeting(self, x, y, target)) RValue_SetReal(&result, 1);
}

void F_PlaceSnapped(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const double hsnap = QXGetArgReal(args, 0), vsnap = QXGetArgReal(args, 1);
  CInstance* inst = GameBuiltin_SelfInstance(self);
  if (!inst) return;
  auto offGrid = [](double v, double snap) {
    if (!(snap > 0)) return false;
    const int32_t multiple = Real_TruncInt32(std::nearbyint(v / snap));
    return std::fabs(v - (double)multiple * snap) >= 0.001;
  };
  RValue_SetReal(&result, offGrid(inst->x, hsnap) || offGrid(inst->y, vsnap) ? 0 : 1);
}

void F_PositionEmpty(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  RValue_SetReal(&result, Instance_PositionMeeting(x, y, TARGET_ALL) ? 0 : 1);
}

void F_PositionMeeting(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  const int target = ResolveSelfOther(QXGetArgInt32(args, 2), self, other);
  RValue_SetBool(&result, PositionMeeting(x, y, target));
}

void F_PositionDestroy(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  Instance_DestroyAtPosition(x, y);
}

void F_PositionChange(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  const int object = QXGetArgInt32(args, 2);
  Instance_ChangeAtPosition(x, y, object, QXGetArgBool(args, 3));
}

// --- distances --------------------------------------------------------------------------------------

void F_DistanceToPoint(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1);
  CInstance* inst = GameBuiltin_SelfInstance(self);
  if (!inst) return;
  inst->UpdateBBox(true);
  double dx = 0, dy = 0;
  if (x < inst->bbox_left) dx = (double)x - inst->bbox_left;
  if (x > inst->bbox_right) dx = (double)x - inst->bbox_right;
  if (y < inst->bbox_top) dy = (double)y - inst->bbox_top;
  if (y > inst->bbox_bottom) dy = (double)y - inst->bbox_bottom;
  RValue_SetReal(&result, std::sqrt(dx * dx + dy * dy));
}

void F_DistanceToObject(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  const int target = QXGetArgInt32(args, 0);
  CInstance* inst = GameBuiltin_SelfInstance(self);
  if (!inst) return;
  double best = 1000000.0;
  InstanceIterator it;
  it.Init(target, self, other);
  for (QXObjectBase* obj; (obj = it.Current()) != nullptr; it.Next()) {
    if (obj == inst || !GameBuiltin_IsActiveInstance(obj)) continue;
    best = std::min(best, Instance_BBoxDistance(inst, static_cast<CInstance*>(obj)));
  }
  RValue_SetReal(&result, best);
}

// --- geometry -----------------------------------------------------------------------------------------

void F_PointInRectangle(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const float px = QXGetArgFloat(args, 0), py = QXGetArgFloat(args, 1);
  const float x1 = QXGetArgFloat(args, 2), y1 = QXGetArgFloat(args, 3);
  const float x2 = QXGetArgFloat(args, 4), y2 = QXGetArgFloat(args, 5);
  RValue_SetReal(&result, x1 <= px && px <= x2 && y1 <= py && py <= y2 ? 1 : 0);
}

void F_PointInCircle(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const float px = QXGetArgFloat(args, 0), py = QXGetArgFloat(args, 1);
  const float cx = QXGetArgFloat(args, 2), cy = QXGetArgFloat(args, 3), r = QXGetArgFloat(args, 4);
  RValue_SetReal(&result, std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) <= r ? 1 : 0);
}

void F_PointInTriangle(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float v[8];
  for (int i = 0; i < 8; ++i) v[i] = QXGetArgFloat(args, i);
  RValue_SetReal(&result, PointInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1 : 0);
}

void F_RectangleInRectangle(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float v[8];
  for (int i = 0; i < 8; ++i) v[i] = QXGetArgFloat(args, i);
  RValue_SetReal(&result, RectangleInRectangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
}

void F_RectangleInCircle(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float v[7];
  for (int i = 0; i < 7; ++i) v[i] = QXGetArgFloat(args, i);
  RValue_SetReal(&result, RectangleInCircle(v[0], v[1], v[2], v[3], v[4], v[5], v[6]));
}

void F_RectangleInTriangle(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  float v[10];
  for (int i = 0; i < 10; ++i) v[i] = QXGetArgFloat(args, i);
  RValue_SetReal(&result, RectangleInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]));
}
