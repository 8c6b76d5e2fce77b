// Motion-planning grids with their breadth-first route search, and the linear and
// potential-field planners that step an instance towards a goal.
#include "Files/Motion/MotionPlanning.h"

#include <cmath>
#include <cstring>

#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/MethodCall.h"
#include "Files/Graphics/Draw.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Path/Path.h"
#include "Files/Run/Options.h"
#include "Files/Support/Support_Data_Structures.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr float kPathPointSpeed = 100.0f;
}  // namespace

MotionPlanningState g_MotionPlanning;

void MPSearchQueue::Reset() {
  head = 0;
  count = 0;
  if (!items) {
    capacity = 4096;
    items = new int64_t[(size_t)capacity];
  }
}

void MPSearchQueue::Push(int64_t cell) {
  if (count == capacity) {
    // The waiting cells move, in order, to the start of the larger ring.
    int64_t* grown = new int64_t[(size_t)(capacity * 2)];
    for (int64_t i = 0; i < count; ++i) grown[i] = items[(head + i) & (capacity - 1)];
    delete[] items;
    items = grown;
    head = 0;
    capacity *= 2;
  }
  items[(head + count) & (capacity - 1)] = cell;
  ++count;
}

int64_t MPSearchQueue::Pop() {
  const int64_t cell = items[head];
  head = (head + 1) & (capacity - 1);
  --count;
  return cell;
}

void MPSearchQueue::Free() {
  delete[] items;
  *this = MPSearchQueue{};
}

namespace {
// Integer division truncating toward zero, done in 64 bits so that no coordinate can
// overflow; the cell size is never 0 (the grid refuses it).
inline int64_t CellOf(int64_t coordinate, int64_t origin, int64_t size) { return (coordinate - origin) / size; }

void SetRectangle(int index, int x1, int y1, int x2, int y2, int32_t value) {
  CGrid* g = MPGrid_Data(index);
  if (!g) return;
  int64_t c0 = CellOf(x1 < x2 ? x1 : x2, g->left, g->cellWidth);
  int64_t c1 = CellOf(x1 < x2 ? x2 : x1, g->left, g->cellWidth);
  int64_t r0 = CellOf(y1 < y2 ? y1 : y2, g->top, g->cellHeight);
  int64_t r1 = CellOf(y1 < y2 ? y2 : y1, g->top, g->cellHeight);
  if (c0 < 0) c0 = 0;
  if (r0 < 0) r0 = 0;
  if (c1 > g->columns - 1) c1 = g->columns - 1;
  if (r1 > g->rows - 1) r1 = g->rows - 1;
  for (int64_t c = c0; c <= c1; ++c) {
    for (int64_t r = r0; r <= r1; ++r) g->Cell((int)c, (int)r) = value;
  }
}

void SetOne(int index, int column, int row, int32_t value) {
  CGrid* g = MPGrid_Data(index);
  if (g && g->Inside(column, row)) g->Cell(column, row) = value;
}

inline float Distance(float x1, float y1, float x2, float y2) {
  const double dx = (double)x2 - x1, dy = (double)y2 - y1;
  return (float)std::sqrt(dx * dx + dy * dy);
}

// Turns self towards the point and moves there.
void MoveTo(CInstance* self, float x, float y) {
  self->SetDirection(PointDirectionFloat(self->x, self->y, x, y));
  self->SetPosition(x, y);
}

// Puts the instance back where a path planner found it.
struct PlannerRestore {
  CInstance* self;
  float x, y, direction;
  explicit PlannerRestore(CInstance* s) : self(s), x(s->x), y(s->y), direction(s->direction) {}
  ~PlannerRestore() {
    self->SetPosition(x, y);
    self->SetDirection(direction);
  }
  PlannerRestore(const PlannerRestore&) = delete;
  PlannerRestore& operator=(const PlannerRestore&) = delete;
};

// Clears the path and makes it an open polyline starting at (x, y).
void BeginRoute(CPath* p, float x, float y) {
  p->Clear();
  p->SetKind(PATH_KIND_STRAIGHT);
  p->SetClosed(false);
  p->AddPoint(x, y, kPathPointSpeed);
}
}  // namespace

// --- grids ----------------------------------------------------------------------------------------

CGrid::CGrid(int l, int t, int c, int r, int cw, int ch)
    : left(l),
      top(t),
      // A cell size of 0 would divide by zero in every coordinate conversion.
      cellWidth(cw == 0 ? 1 : cw),
      cellHeight(ch == 0 ? 1 : ch),
      columns(c > 0 ? c : 0),
      rows(r > 0 ? r : 0),
      cellCount((int64_t)columns * rows) {
  cells = new int32_t[(size_t)cellCount]();
}

CGrid::~CGrid() { delete[] cells; }

int MPGrid_Create(int left, int top, int columns, int rows, int cellWidth, int cellHeight) {
  CGrid* grid = new CGrid(left, top, columns, rows, cellWidth, cellHeight);
  for (int i = 0; i < g_MotionPlanning.gridSlots; ++i) {
    if (!g_MotionPlanning.grids[i]) {
      g_MotionPlanning.grids[i] = grid;
      return i;
    }
  }
  CGrid** grown = new CGrid*[(size_t)g_MotionPlanning.gridSlots + 1];
  if (g_MotionPlanning.gridSlots > 0) std::memcpy(grown, g_MotionPlanning.grids, sizeof(CGrid*) * (size_t)g_MotionPlanning.gridSlots);
  delete[] g_MotionPlanning.grids;
  g_MotionPlanning.grids = grown;
  g_MotionPlanning.grids[g_MotionPlanning.gridSlots] = grid;
  return g_MotionPlanning.gridSlots++;
}

CGrid* MPGrid_Data(int index) { return index >= 0 && index < g_MotionPlanning.gridSlots ? g_MotionPlanning.grids[index] : nullptr; }

void MPGrid_Destroy(int index) {
  if (CGrid* g = MPGrid_Data(index)) {
    delete g;
    g_MotionPlanning.grids[index] = nullptr;
  }
}

void MPGrid_ClearAll(int index) {
  if (CGrid* g = MPGrid_Data(index)) std::memset(g->cells, 0, sizeof(int32_t) * (size_t)g->cellCount);
}

void MPGrid_AddCell(int index, int column, int row) { SetOne(index, column, row, MPGRID_BLOCKED); }
void MPGrid_ClearCell(int index, int column, int row) { SetOne(index, column, row, MPGRID_FREE); }

int MPGrid_GetCell(int index, int column, int row) {
  CGrid* g = MPGrid_Data(index);
  if (!g || !g->Inside(column, row)) return MPGRID_BLOCKED;
  return g->Cell(column, row);
}

void MPGrid_AddRectangle(int index, int x1, int y1, int x2, int y2) {
  SetRectangle(index, x1, y1, x2, y2, MPGRID_BLOCKED);
}
void MPGrid_ClearRectangle(int index, int x1, int y1, int x2, int y2) {
  SetRectangle(index, x1, y1, x2, y2, MPGRID_FREE);
}

void MPGrid_AddInstance(int index, CInstance* inst, bool precise) {
  CGrid* g = MPGrid_Data(index);
  if (!g || !inst) return;
  // Float boxes end just before their far edge; whole-number boxes include it.
  const double e = g_GameOptions.integerBoundingBoxes ? 0.0 : 0.0001;
  inst->UpdateBBox(true);
  int c0 = Real_TruncInt32((e + inst->bbox_left - g->left) / g->cellWidth);
  int c1 = Real_TruncInt32((inst->bbox_right - e - g->left) / g->cellWidth);
  int r0 = Real_TruncInt32((e + inst->bbox_top - g->top) / g->cellHeight);
  int r1 = Real_TruncInt32((inst->bbox_bottom - e - g->top) / g->cellHeight);
  if (c0 < 0) c0 = 0;
  if (r0 < 0) r0 = 0;
  if (c1 > g->columns - 1) c1 = g->columns - 1;
  if (r1 > g->rows - 1) r1 = g->rows - 1;
  SpriteCollisionInfo info;
  const bool maskTest = precise || (inst->mask_index < 0 && Sprite_CollisionInfo(inst->sprite_index, &info) &&
                                    info.collisionKind == SPRITE_COLLISION_PRECISE);
  for (int c = c0; c <= c1; ++c) {
    for (int r = r0; r <= r1; ++r) {
      int32_t& cell = g->Cell(c, r);
      if (!maskTest) {
        cell = MPGRID_BLOCKED;
        continue;
      }
      if (cell == MPGRID_BLOCKED) continue;
      const float x1 = (float)((double)c * g->cellWidth + g->left);
      const float y1 = (float)((double)r * g->cellHeight + g->top);
      const float x2 = (float)((double)(c + 1) * g->cellWidth + g->left - 1);
      const float y2 = (float)((double)(r + 1) * g->cellHeight + g->top - 1);
      if (inst->Collision_Rectangle(x1, y1, x2, y2, true)) cell = MPGRID_BLOCKED;
    }
  }
}

bool MPGrid_Path(int index, int path, int xstart, int ystart, int xgoal, int ygoal, bool allowDiagonal) {
  CGrid* g = MPGrid_Data(index);
  CPath* p = Path_Data(path);
  if (!g || !p) return false;
  const int64_t sc = CellOf(xstart, g->left, g->cellWidth), sr = CellOf(ystart, g->top, g->cellHeight);
  const int64_t gc = CellOf(xgoal, g->left, g->cellWidth), gr = CellOf(ygoal, g->top, g->cellHeight);
  auto usable = [&](int64_t c, int64_t r) {
    return c >= 0 && c < g->columns && r >= 0 && r < g->rows && g->Cell((int)c, (int)r) != MPGRID_BLOCKED;
  };
  if (!usable(sc, sr) || !usable(gc, gr)) return false;

  const int rows = g->rows;
  g_MotionPlanning.queue.Reset();
  g->Cell((int)sc, (int)sr) = 1;
  g_MotionPlanning.queue.Push(sc * rows + sr);
  bool found = false;
  while (g_MotionPlanning.queue.count > 0) {
    const int64_t cell = g_MotionPlanning.queue.Pop();
    const int c = (int)(cell / rows), r = (int)(cell % rows);
    if (c == gc && r == gr) {
      found = true;
      break;
    }
    const int32_t next = g->cells[cell] + 1;
    // A neighbour qualifies when it is inside and still unlabelled and free.
    auto visit = [&](int cc, int rr) {
      if (!g->Inside(cc, rr) || g->Cell(cc, rr) != MPGRID_FREE) return false;
      g->Cell(cc, rr) = next;
      g_MotionPlanning.queue.Push((int64_t)cc * rows + rr);
      return true;
    };
    const bool left = visit(c - 1, r);
    const bool right = visit(c + 1, r);
    const bool up = visit(c, r - 1);
    const bool down = visit(c, r + 1);
    if (allowDiagonal) {
      // A diagonal step never cuts the corner of a blocked or already reached cell.
      if (down && left) visit(c - 1, r + 1);
      if (up && left) visit(c - 1, r - 1);
      if (down && right) visit(c + 1, r + 1);
      if (up && right) visit(c + 1, r - 1);
    }
  }

  if (found) {
    BeginRoute(p, (float)xgoal, (float)ygoal);
    int c = (int)gc, r = (int)gr;
    while (c != sc || r != sr) {
      const int32_t want = g->Cell(c, r) - 1;
      auto labelled = [&](int cc, int rr) { return g->Inside(cc, rr) && g->Cell(cc, rr) == want; };
      auto open = [&](int cc, int rr) { return g->Cell(cc, rr) != MPGRID_BLOCKED; };
      int nc = c, nr = r;
      if (labelled(c - 1, r)) {
        nc = c - 1;
      } else if (labelled(c + 1, r)) {
        nc = c + 1;
      } else if (labelled(c, r - 1)) {
        nr = r - 1;
      } else if (labelled(c, r + 1)) {
        nr = r + 1;
      } else if (allowDiagonal && labelled(c - 1, r + 1) && open(c - 1, r) && open(c, r + 1)) {
        nc = c - 1, nr = r + 1;
      } else if (allowDiagonal && labelled(c + 1, r + 1) && open(c + 1, r) && open(c, r + 1)) {
        nc = c + 1, nr = r + 1;
      } else if (allowDiagonal && labelled(c - 1, r - 1) && open(c - 1, r) && open(c, r - 1)) {
        nc = c - 1, nr = r - 1;
      } else if (allowDiagonal && labelled(c + 1, r - 1) && open(c + 1, r) && open(c, r - 1)) {
        nc = c + 1, nr = r - 1;
      } else {
        break;  // every label has a neighbour one less; this cannot be reached
      }
      c = nc;
      r = nr;
      if (c == sc && r == sr) break;
      p->AddPoint((float)(g->left + (double)c * g->cellWidth + g->cellWidth * 0.5),
                  (float)(g->top + (double)r * g->cellHeight + g->cellHeight * 0.5), kPathPointSpeed);
    }
    p->AddPoint((float)xstart, (float)ystart, kPathPointSpeed);
    p->Reverse();
  }
  for (int64_t i = 0; i < g->cellCount; ++i) {
    if (g->cells[i] > 0) g->cells[i] = MPGRID_FREE;
  }
  return found;
}

void MPGrid_Draw(int index) {
  CGrid* g = MPGrid_Data(index);
  if (!g) return;
  for (int c = 0; c < g->columns; ++c) {
    for (int r = 0; r < g->rows; ++r) {
      const float x1 = (float)(g->left + (double)c * g->cellWidth);
      const float y1 = (float)(g->top + (double)r * g->cellHeight);
      const uint32_t colour = g->Cell(c, r) == MPGRID_BLOCKED ? 0x0000FFu : 0x008000u;
      Draw_Rectangle(x1, y1, x1 + (float)g->cellWidth, y1 + (float)g->cellHeight, colour);
    }
  }
}

void MPGrid_ToDsGrid(int index, int dsGrid) {
  CGrid* g = MPGrid_Data(index);
  int width = 0, height = 0;
  if (!g || !DsGrid_Size(dsGrid, &width, &height)) {
    ReportRuntimeError("Invalid source or destination grid");
    return;
  }
  if (width != g->columns || height != g->rows) {
    ReportRuntimeError("Error, grid sizes do not match (mp_grid_to_ds_grid) ");
    return;
  }
  for (int c = 0; c < g->columns; ++c) {
    for (int r = 0; r < g->rows; ++r) DsGrid_SetReal(dsGrid, c, r, (double)g->Cell(c, r));
  }
}

void MPGrid_FromDsGrid(int index, int dsGrid, const RValue* predicate, QXObjectBase* self, QXObjectBase* other) {
  CGrid* g = MPGrid_Data(index);
  int width = 0, height = 0;
  if (!g || !DsGrid_Size(dsGrid, &width, &height)) {
    ReportRuntimeError("ds_grid_to_mp_grid :: Invalid source or destination grid");
    return;
  }
  if (width != g->columns || height != g->rows) {
    ReportRuntimeError("ds_grid_to_mp_grid :: Error, grid sizes do not match");
    return;
  }
  for (int c = 0; c < width; ++c) {
    for (int r = 0; r < height; ++r) {
      // The predicate is script code: it may destroy or resize either grid, so both are
      // looked up again for every cell.
      g = MPGrid_Data(index);
      const RValue* cell = DsGrid_CellValue(dsGrid, c, r);
      if (!g || !g->Inside(c, r) || !cell) continue;
      bool blocked;
      if (predicate) {
        RValueHolder value;
        RValue_CopyInit(value.get(), cell);
        RValue args[3];
        args[0] = value.v;
        RValue_InitReal(&args[1], c);
        RValue_InitReal(&args[2], r);
        RValueHolder answer;
        CallMethodValue(self, other, answer.get(), predicate, 3, args);
        blocked = RValue_AsBool(answer.get());
        g = MPGrid_Data(index);
        if (!g || !g->Inside(c, r)) continue;
      } else {
        blocked = RValue_AsReal(cell) != 0;
      }
      g->Cell(c, r) = blocked ? MPGRID_BLOCKED : MPGRID_FREE;
    }
  }
}

void MPGrid_Count(int* existing, int* highestUsed, int* slots) {
  int n = 0, highest = -1;
  for (int i = 0; i < g_MotionPlanning.gridSlots; ++i) {
    if (g_MotionPlanning.grids[i]) {
      ++n;
      highest = i;
    }
  }
  if (existing) *existing = n;
  if (highestUsed) *highestUsed = highest;
  if (slots) *slots = g_MotionPlanning.gridSlots;
}

void MPGrid_FreeAll() {
  for (int i = 0; i < g_MotionPlanning.gridSlots; ++i) delete g_MotionPlanning.grids[i];
  delete[] g_MotionPlanning.grids;
  g_MotionPlanning.grids = nullptr;
  g_MotionPlanning.gridSlots = 0;
  g_MotionPlanning.queue.Free();
}

void MotionPlanning_ResetState() {
  MPGrid_FreeAll();
  g_MotionPlanning.potential = MPPotentialSettings{};
}

// --- planners ---------------------------------------------------------------------------------

float PointDirectionFloat(float x1, float y1, float x2, float y2) {
  if (x2 == x1) return y2 > y1 ? 270.0f : y2 < y1 ? 90.0f : 0.0f;
  const float a = std::atan2(y2 - y1, x2 - x1) * 180.0f / kPi;
  return a <= 0 ? -a : 360.0f - a;
}

bool MPPlan_PositionFree(CInstance* self, float x, float y, int target, bool checkAll) {
  if (target != TARGET_ALL) return !CInstance::PlaceMeeting(self, x, y, target);
  return checkAll ? CInstance::PlaceEmpty(self, x, y, TARGET_ALL) : CInstance::PlaceFree(self, x, y);
}

bool MPPlan_LinearStep(CInstance* self, float x, float y, float stepSize, int target, bool checkAll) {
  if (self->x == x && self->y == y) return true;
  const float d = Distance(self->x, self->y, x, y);
  float tx = x, ty = y;
  const bool last = d <= stepSize;
  if (!last) {
    tx = (float)(self->x + ((double)x - self->x) * stepSize / d);
    ty = (float)(self->y + ((double)y - self->y) * stepSize / d);
  }
  if (MPPlan_PositionFree(self, tx, ty, target, checkAll)) MoveTo(self, tx, ty);
  return last;
}

bool MPPlan_TryDirection(CInstance* self, float direction, float stepSize, int target, bool checkAll) {
  float current = std::fmod(self->direction, 360.0f);
  if (current < 0) current += 360.0f;
  float wanted = std::fmod(direction, 360.0f);
  if (wanted < 0) wanted += 360.0f;
  float diff = std::fabs(current - wanted);
  if (diff > 180.0f) diff = 360.0f - diff;
  if (diff > g_MotionPlanning.potential.maxRotation) return false;
  const float t = direction * kPi / 180.0f;
  const float ux = std::cos(t), uy = -std::sin(t);
  const float ahead = stepSize * g_MotionPlanning.potential.ahead;
  if (!MPPlan_PositionFree(self, self->x + ux * ahead, self->y + uy * ahead, target, checkAll)) return false;
  const float nx = self->x + ux * stepSize, ny = self->y + uy * stepSize;
  if (!MPPlan_PositionFree(self, nx, ny, target, checkAll)) return false;
  self->SetDirection(direction);
  self->SetPosition(nx, ny);
  return true;
}

bool MPPlan_PotentialStep(CInstance* self, float x, float y, float stepSize, int target, bool checkAll) {
  if (self->x == x && self->y == y) return true;
  if (Distance(self->x, self->y, x, y) <= stepSize) {
    if (MPPlan_PositionFree(self, x, y, target, checkAll)) MoveTo(self, x, y);
    return true;
  }
  const float goal = PointDirectionFloat(self->x, self->y, x, y);
  for (float o = 0; o < 180.0f; o += g_MotionPlanning.potential.rotationStep) {
    if (MPPlan_TryDirection(self, goal - o, stepSize, target, checkAll)) return false;
    if (MPPlan_TryDirection(self, goal + o, stepSize, target, checkAll)) return false;
  }
  if (g_MotionPlanning.potential.onSpot) self->SetDirection(self->direction + g_MotionPlanning.potential.maxRotation);
  return false;
}

bool MPPlan_LinearPath(CInstance* self, int path, float x, float y, float stepSize, int target, bool checkAll) {
  CPath* p = Path_Data(path);
  if (!p || !(stepSize > 0)) return false;
  PlannerRestore restore(self);
  BeginRoute(p, self->x, self->y);
  for (;;) {
    if (self->x == x && self->y == y) {
      p->AddPoint(x, y, kPathPointSpeed);
      return true;
    }
    const float ox = self->x, oy = self->y;
    if (MPPlan_LinearStep(self, x, y, stepSize, target, checkAll)) {
      p->AddPoint(x, y, kPathPointSpeed);
      return true;
    }
    if (self->x == ox && self->y == oy) return false;
    p->AddPoint(self->x, self->y, kPathPointSpeed);
  }
}

bool MPPlan_PotentialPath(CInstance* self, int path, float x, float y, float stepSize, float factor, int target,
                          bool checkAll) {
  CPath* p = Path_Data(path);
  if (!p || !(factor >= 1) || !(stepSize > 0)) return false;
  const float maxLength = Distance(self->x, self->y, x, y) * factor;
  PlannerRestore restore(self);
  BeginRoute(p, self->x, self->y);
  float length = p->GetLength();
  int stalls = 0;
  for (;;) {
    if (self->x == x && self->y == y) {
      p->AddPoint(x, y, kPathPointSpeed);
      return true;
    }
    if (Distance(self->x, self->y, x, y) <= stepSize) {
      if (MPPlan_PositionFree(self, x, y, target, checkAll)) MoveTo(self, x, y);
      p->AddPoint(x, y, kPathPointSpeed);
      return true;
    }
    MPPlan_PotentialStep(self, x, y, stepSize, target, checkAll);
    p->AddPoint(self->x, self->y, kPathPointSpeed);
    const float now = p->GetLength();
    if (now > maxLength) return false;
    if (now == length) {
      if (++stalls > 100) return false;
    } else {
      stalls = 0;
    }
    length = now;
  }
}

void MPPlan_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot) {
  // At least 1 each (a NaN too), so that the direction scan always ends.
  auto atLeastOne = [](float v) { return v >= 1 ? v : 1.0f; };
  g_MotionPlanning.potential.maxRotation = atLeastOne(maxRotation);
  g_MotionPlanning.potential.rotationStep = atLeastOne(rotationStep);
  g_MotionPlanning.potential.ahead = atLeastOne(ahead);
  g_MotionPlanning.potential.onSpot = onSpot;
}

const MPPotentialSettings& MPPlan_GetPotentialSettings() { return g_MotionPlanning.potential; }
