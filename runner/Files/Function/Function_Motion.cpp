// The motion and path-planning built-ins of the game group: setting and adding
// motion, stepping towards or out of contact, bouncing, wrapping, snapping, jumping to
// a random free place, sliding with move_and_collide, starting and ending paths, and
// the front end of the motion planners and grids.
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_GameTable.h"
#include "Files/Motion/MotionPlanning.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Path/Path.h"
#include "Files/Room/Room.h"
#include "Platform/Random.h"

namespace {
// The path argument of the path planners must name a path.
bool PathArgument(const RValue* args, int i, int* path) {
  *path = QXGetArgInt32(args, i);
  if (Path_Exists(*path)) return true;
  ReportRuntimeError("Trying to assign to a non-existing path.");
  return false;
}

inline void SetTruth(RValue& result, bool value) { RValue_SetReal(&result, value ? 1 : 0); }

// --- move_and_collide ---------------------------------------------------------------------------

// The instances met, each once (by reference payload).
struct MetList {
  RefDynamicArrayOfRValue* array;
  void Add(const CInstance* inst) {
    if (!inst) return;
    const int64_t payload = RValue_InstanceRefPayload(inst->id);
    for (int i = 0; i < array->m_length; ++i) {
      if (array->m_pElements[i].v64 == payload) return;
    }
    const int n = array->m_length;
    RefArray_Resize(array, n + 1);
    RValue_SetInstanceRef(RefArray_Element(array, n), inst->id);
  }
};

void MoveAndCollide(RValue& result, QXObjectBase* other, CInstance* self, int argc, RValue* args) {
  const float dx = QXGetArgFloat(args, 0), dy = QXGetArgFloat(args, 1);
  int target = QXGetArgInt32(args, 2);
  RefDynamicArrayOfRValue* array = RefArray_New();
  RValue_SetArray(&result, array);
  MetList met{array};

  int iterations = 4;
  if (argc >= 4 && args[3].kind != VALUE_UNDEFINED) iterations = QXGetArgInt32(args, 3);
  float xoff = 0, yoff = 0, maxX = -1, maxY = -1;
  if (argc >= 6) {
    if (args[4].kind != VALUE_UNDEFINED) xoff = QXGetArgFloat(args, 4);
    if (args[5].kind != VALUE_UNDEFINED) yoff = QXGetArgFloat(args, 5);
  }
  if (argc >= 8) {
    if (args[6].kind != VALUE_UNDEFINED) maxX = QXGetArgFloat(args, 6);
    if (args[7].kind != VALUE_UNDEFINED) maxY = QXGetArgFloat(args, 7);
  }
  if (target == TARGET_SELF) target = self->id;
  if (target == TARGET_OTHER && other) target = Instance_IdOf(other);
  if (target == TARGET_NOONE) return;
  if (CInstance::InstancePlace(self, self->x, self->y, target, nullptr)) return;
  if (std::fabs(dx) < g_fCompareEpsilon && std::fabs(dy) < g_fCompareEpsilon) return;

  const double x0 = self->x, y0 = self->y;
  double sx = 0, sy = 0;
  const double slideLength = std::sqrt((double)xoff * xoff + (double)yoff * yoff);
  const bool slide = slideLength > 0;
  if (slide) {
    sx = xoff / slideLength;
    sy = yoff / slideLength;
  }
  const double length = std::sqrt((double)dx * dx + (double)dy * dy);
  const double ux = dx / length, uy = dy / length;
  double remaining = length;
  if (iterations <= 0) return;
  const double step = length / iterations;
  int countdown = iterations + 1;

  // Each candidate stays within the maximum moves of the start, when they are set.
  auto clampToLimits = [&](double* cx, double* cy) {
    if (maxX >= 0) *cx = std::fmin(std::fmax(*cx, x0 - maxX), x0 + maxX);
    if (maxY >= 0) *cy = std::fmin(std::fmax(*cy, y0 - maxY), y0 + maxY);
  };
  // Moves there when nothing of the target is met; otherwise records what was met.
  auto tryMove = [&](double cx, double cy) {
    clampToLimits(&cx, &cy);
    CInstance* hit = CInstance::InstancePlace(self, (float)cx, (float)cy, target, nullptr);
    if (!hit) {
      self->SetPosition((float)cx, (float)cy);
      return true;
    }
    met.Add(hit);
    return false;
  };

  constexpr double kDiagonal = 0.70710677;
  for (int pass = 0; pass < iterations; ++pass) {
    const double e = step > remaining ? remaining : step;
    if (remaining <= 0) return;
    const double x = self->x, y = self->y;
    if (tryMove(x + e * ux, y + e * uy)) {
      remaining -= e;
    } else {
      // Sideways tries at growing angles; each takes k steps off the remaining length.
      int k = 1;
      bool moved = false;
      for (; k < countdown && !moved; ++k) {
        if (!slide) {
          moved = tryMove(x + kDiagonal * e * (ux + k * uy), y + kDiagonal * e * (uy - k * ux)) ||
                  tryMove(x + kDiagonal * e * (ux - k * uy), y + kDiagonal * e * (uy + k * ux));
        } else {
          moved = tryMove(x + kDiagonal * e * (k * sx + ux), y + kDiagonal * e * (k * sy + uy));
        }
        if (moved) remaining -= k * e;
      }
      if (!moved) return;
    }
    --countdown;
  }
}

// --- move_random --------------------------------------------------------------------------------

void MoveRandom(CInstance* self, int hsnap, int vsnap) {
  CRoom* room = g_Room.current;
  if (!room) return;
  double lowX = 0, highX = room->m_width, lowY = 0, highY = room->m_height;
  if (GameBuiltin_HasSpriteOrMask(self)) {
    // The whole box stays in the room.
    self->UpdateBBox(true);
    lowX = std::rint((double)self->x - self->bbox_left);
    highX = std::rint((double)room->m_width + self->x - self->bbox_right);
    lowY = std::rint((double)self->y - self->bbox_top);
    highY = std::rint((double)room->m_height + self->y - self->bbox_bottom);
  }
  const int32_t spanX = Real_TruncInt32(highX - lowX), spanY = Real_TruncInt32(highY - lowY);
  for (int attempt = 0; attempt < 100; ++attempt) {
    double x = lowX + Random_IntBelow(spanX);
    if (hsnap > 0) x = std::floor(x / hsnap) * hsnap;
    double y = lowY + Random_IntBelow(spanY);
    if (vsnap > 0) y = std::floor(y / vsnap) * vsnap;
    if (CInstance::PlaceFree(self, (float)x, (float)y)) {
      self->SetPosition((float)x, (float)y);
      return;
    }
  }
}
}  // namespace

// --- motion --------------------------------------------------------------------------------------

void F_MotionSet(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float direction = QXGetArgFloat(args, 0), speed = QXGetArgFloat(args, 1);
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) {
    inst->SetDirection(direction);
    inst->SetSpeed(speed);
  }
}

void F_MotionAdd(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float direction = QXGetArgFloat(args, 0), speed = QXGetArgFloat(args, 1);
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) inst->AddMotion(direction, speed);
}

void F_MoveTowardsPoint(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1), speed = QXGetArgFloat(args, 2);
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) inst->MoveTowardsPoint(x, y, speed);
}

void F_MoveSnap(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const float hsnap = QXGetArgFloat(args, 0), vsnap = QXGetArgFloat(args, 1);
  Instance_MoveSnap(self, hsnap, vsnap);
}

void F_MoveWrap(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const bool horizontal = QXGetArgBool(args, 0), vertical = QXGetArgBool(args, 1);
  const float margin = QXGetArgFloat(args, 2);
  CInstance* inst = GameBuiltin_SelfInstance(self);
  CRoom* room = g_Room.current;
  if (!inst || !room) return;
  float x = inst->x, y = inst->y;
  const float w = (float)room->m_width, h = (float)room->m_height;
  if (horizontal) {
    if (x < -margin) x = w + x + 2 * margin;
    if (x > w + margin) x = x - w - 2 * margin;
  }
  if (vertical) {
    if (y < -margin) y = h + y + 2 * margin;
    if (y > h + margin) y = y - h - 2 * margin;
  }
  inst->SetPosition(x, y);
}

void F_MoveRandom(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const int hsnap = QXGetArgInt32(args, 0), vsnap = QXGetArgInt32(args, 1);
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) MoveRandom(inst, hsnap, vsnap);
}

namespace {
void MoveContact(QXObjectBase* self, RValue* args, bool againstAll) {
  const float direction = QXGetArgFloat(args, 0), maxDistance = QXGetArgFloat(args, 1);
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) inst->MoveContact(direction, maxDistance, againstAll);
}
void MoveOutside(QXObjectBase* self, RValue* args, bool againstAll) {
  const float direction = QXGetArgFloat(args, 0), maxDistance = QXGetArgFloat(args, 1);
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) inst->MoveOutside(direction, maxDistance, againstAll);
}
void MoveBounce(QXObjectBase* self, RValue* args, bool againstAll) {
  const bool advanced = QXGetArgBool(args, 0);
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) inst->MoveBounce(advanced, againstAll);
}
}  // namespace

void F_MoveContactSolid(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  MoveContact(self, args, false);
}
void F_MoveContactAll(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) { MoveContact(self, args, true); }
void F_MoveOutsideSolid(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  MoveOutside(self, args, false);
}
void F_MoveOutsideAll(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) { MoveOutside(self, args, true); }
void F_MoveBounceSolid(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) { MoveBounce(self, args, false); }
void F_MoveBounceAll(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) { MoveBounce(self, args, true); }

void F_MoveAndCollide(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  if (!self || self->m_kind != OBJECT_KIND_INSTANCE) {
    ReportRuntimeError("Error:: move_and_collide::current self is not an instance");
    return;
  }
  MoveAndCollide(result, other, static_cast<CInstance*>(self), argc, args);
}

// --- paths ---------------------------------------------------------------------------------------

void F_PathStart(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  const int path = QXGetArgInt32(args, 0);
  const float speed = QXGetArgFloat(args, 1);
  const int endAction = QXGetArgInt32(args, 2);
  const bool absolute = QXGetArgBool(args, 3);
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) inst->StartPath(path, speed, 1, 0, !absolute, endAction);
}

void F_PathEnd(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) inst->StartPath(-1, 0, 1, 0, false, 0);
}

// --- planners ------------------------------------------------------------------------------------

namespace {
// The step forms: (x, y, stepsize, checkall or object).
template <typename Step>
void PlannerStep(RValue& result, QXObjectBase* self, RValue* args, bool objectForm, Step step) {
  const float x = QXGetArgFloat(args, 0), y = QXGetArgFloat(args, 1), stepSize = QXGetArgFloat(args, 2);
  const int target = objectForm ? QXGetArgInt32(args, 3) : TARGET_ALL;
  const bool checkAll = objectForm ? false : QXGetArgBool(args, 3);
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) SetTruth(result, step(inst, x, y, stepSize, target, checkAll));
}
}  // namespace

void F_MpLinearStep(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  PlannerStep(result, self, args, false, MPPlan_LinearStep);
}
void F_MpLinearStepObject(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  PlannerStep(result, self, args, true, MPPlan_LinearStep);
}
void F_MpPotentialStep(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  PlannerStep(result, self, args, false, MPPlan_PotentialStep);
}
void F_MpPotentialStepObject(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  PlannerStep(result, self, args, true, MPPlan_PotentialStep);
}

namespace {
void LinearPath(RValue& result, QXObjectBase* self, RValue* args, bool objectForm) {
  int path;
  if (!PathArgument(args, 0, &path)) return;
  const float x = QXGetArgFloat(args, 1), y = QXGetArgFloat(args, 2), stepSize = QXGetArgFloat(args, 3);
  const int target = objectForm ? QXGetArgInt32(args, 4) : TARGET_ALL;
  const bool checkAll = objectForm ? false : QXGetArgBool(args, 4);
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) {
    SetTruth(result, MPPlan_LinearPath(inst, path, x, y, stepSize, target, checkAll));
  }
}

void PotentialPath(RValue& result, QXObjectBase* self, RValue* args, bool objectForm) {
  int path;
  if (!PathArgument(args, 0, &path)) return;
  const float x = QXGetArgFloat(args, 1), y = QXGetArgFloat(args, 2);
  const float stepSize = QXGetArgFloat(args, 3), factor = QXGetArgFloat(args, 4);
  const int target = objectForm ? QXGetArgInt32(args, 5) : TARGET_ALL;
  const bool checkAll = objectForm ? false : QXGetArgBool(args, 5);
  if (CInstance* inst = GameBuiltin_SelfInstance(self)) {
    SetTruth(result, MPPlan_PotentialPath(inst, path, x, y, stepSize, factor, target, checkAll));
  }
}
}  // namespace

void F_MpLinearPath(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  LinearPath(result, self, args, false);
}
void F_MpLinearPathObject(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  LinearPath(result, self, args, true);
}
void F_MpPotentialPath(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  PotentialPath(result, self, args, false);
}
void F_MpPotentialPathObject(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue* args) {
  PotentialPath(result, self, args, true);
}

void F_MpPotentialSettings(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  MPPlan_PotentialSettings(QXGetArgFloat(args, 0), QXGetArgFloat(args, 1), QXGetArgFloat(args, 2),
                           QXGetArgBool(args, 3));
}

// --- grids ----------------------------------------------------------------------------------------

void F_MpGridCreate(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  int v[6];
  for (int i = 0; i < 6; ++i) v[i] = QXGetArgInt32(args, i);
  RValue_SetReal(&result, MPGrid_Create(v[0], v[1], v[2], v[3], v[4], v[5]));
}

void F_MpGridDestroy(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  MPGrid_Destroy(QXGetArgInt32(args, 0));
}
void F_MpGridClearAll(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  MPGrid_ClearAll(QXGetArgInt32(args, 0));
}
void F_MpGridDraw(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) { MPGrid_Draw(QXGetArgInt32(args, 0)); }

void F_MpGridClearCell(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  MPGrid_ClearCell(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1), QXGetArgInt32(args, 2));
}
void F_MpGridAddCell(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  MPGrid_AddCell(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1), QXGetArgInt32(args, 2));
}
void F_MpGridGetCell(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, MPGrid_GetCell(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1), QXGetArgInt32(args, 2)));
}

void F_MpGridClearRectangle(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  int v[5];
  for (int i = 0; i < 5; ++i) v[i] = QXGetArgInt32(args, i);
  MPGrid_ClearRectangle(v[0], v[1], v[2], v[3], v[4]);
}
void F_MpGridAddRectangle(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  int v[5];
  for (int i = 0; i < 5; ++i) v[i] = QXGetArgInt32(args, i);
  MPGrid_AddRectangle(v[0], v[1], v[2], v[3], v[4]);
}

void F_MpGridAddInstances(RValue&, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  const int grid = QXGetArgInt32(args, 0);
  const int target = QXGetArgInt32(args, 1);
  const bool precise = QXGetArgBool(args, 2);
  InstanceIterator it;
  it.Init(target, self, other);
  for (QXObjectBase* obj; (obj = it.Current()) != nullptr; it.Next()) {
    if (GameBuiltin_IsActiveInstance(obj)) MPGrid_AddInstance(grid, static_cast<CInstance*>(obj), precise);
  }
}

void F_MpGridPath(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int grid = QXGetArgInt32(args, 0);
  int path;
  if (!PathArgument(args, 1, &path)) return;
  int v[4];
  for (int i = 0; i < 4; ++i) v[i] = QXGetArgInt32(args, 2 + i);
  SetTruth(result, MPGrid_Path(grid, path, v[0], v[1], v[2], v[3], QXGetArgBool(args, 6)));
}

void F_MpGridToDsGrid(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  MPGrid_ToDsGrid(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1));
}
