#pragma once
// Motion planning: grids of free and blocked cells over the room, with a
// breadth-first search that turns a route over free cells into a path; linear steps
// that move an instance straight at a goal while the way is free; and potential
// steps that steer around obstacles by trying directions on either side of the goal.
// The path planners build a whole route and leave the instance where it was.
//
// Game thread only: the search queue is shared by every grid.
#include <cstdint>

class CInstance;
class QXObjectBase;
struct RValue;

// A grid of cells laid out by column: cell (column c, row r) is cells[c * rows + r].
// 0 free, -1 blocked; during a search a positive distance label.
class CGrid {
 public:
  CGrid(int left, int top, int columns, int rows, int cellWidth, int cellHeight);
  virtual ~CGrid();
  CGrid(const CGrid&) = delete;
  CGrid& operator=(const CGrid&) = delete;

  bool Inside(int column, int row) const { return column >= 0 && column < columns && row >= 0 && row < rows; }
  int32_t& Cell(int column, int row) { return cells[column * rows + row]; }

  int32_t left, top;
  int32_t cellWidth, cellHeight;
  int32_t columns, rows;
  int32_t* cells;
  int32_t cellCount;
};

constexpr int32_t MPGRID_FREE = 0;
constexpr int32_t MPGRID_BLOCKED = -1;

// --- the grid table: a handle is a slot; a destroyed grid's slot is reused first --------
int MPGrid_Create(int left, int top, int columns, int rows, int cellWidth, int cellHeight);
// The grid in a slot, or null.
CGrid* MPGrid_Data(int index);
void MPGrid_Destroy(int index);
void MPGrid_ClearAll(int index);
// Ignored outside the grid (and for a missing grid).
void MPGrid_AddCell(int index, int column, int row);
void MPGrid_ClearCell(int index, int column, int row);
// -1 for a missing grid or a cell outside it, the same as a blocked cell.
int MPGrid_GetCell(int index, int column, int row);
// Every cell the rectangle covers (corners in either order, room coordinates).
void MPGrid_AddRectangle(int index, int x1, int y1, int x2, int y2);
void MPGrid_ClearRectangle(int index, int x1, int y1, int x2, int y2);
// Blocks the cells the instance's bounding box covers; with precise (or a sprite with
// per-pixel masks as the mask) only those its mask meets.
void MPGrid_AddInstance(int index, CInstance* inst, bool precise);
// Fills the path with a route over free cells from the start point to the goal point
// (the cells between are visited at their centres). False, with the path untouched,
// for a missing grid or path, a start or goal cell outside the grid or blocked, or
// when no route exists.
bool MPGrid_Path(int index, int path, int xstart, int ystart, int xgoal, int ygoal, bool allowDiagonal);
// Every cell as a filled rectangle: red blocked, green free.
void MPGrid_Draw(int index);
// Copies the cells into a data-structure grid of the same size (runtime errors for a
// bad index or a size that differs).
void MPGrid_ToDsGrid(int index, int dsGrid);
// Blocks the cells whose data-structure grid cell is a number other than 0, or, with a
// predicate (a method value), those for which it answers true given the value, the
// column and the row; every other cell is freed. Runtime errors as for the other way.
void MPGrid_FromDsGrid(int index, int dsGrid, const RValue* predicate, QXObjectBase* self, QXObjectBase* other);
// Existing grids, the highest used slot and the slots of the table.
void MPGrid_Count(int* existing, int* highestUsed, int* slots);
// Deletes every grid, the table and the search queue (runner shutdown).
void MPGrid_FreeAll();

// --- the module's state --------------------------------------------------------------------
class CGrid;
// The grids' search queue: a ring of cell indices whose capacity doubles when full.
struct MPSearchQueue {
  int64_t* items = nullptr;
  int64_t capacity = 0;  // a power of two
  int64_t head = 0;
  int64_t count = 0;
  void Reset();
  void Push(int64_t cell);
  int64_t Pop();
  void Free();
  bool operator==(const MPSearchQueue&) const = default;
};

// --- planners acting on an instance --------------------------------------------------------
// The free test of the planners: against the target's instances, or for -3 against
// every instance (checkAll) or the solid ones.
bool MPPlan_PositionFree(CInstance* self, float x, float y, int target, bool checkAll);
// One step of at most stepSize straight at the goal, taken when the place is free.
// True when the goal is within the step (also when that last step was blocked).
bool MPPlan_LinearStep(CInstance* self, float x, float y, float stepSize, int target, bool checkAll);
// One step of the potential field: straight at a goal within reach, else the first
// free direction nearest the goal direction within the turning limit. True at the goal.
bool MPPlan_PotentialStep(CInstance* self, float x, float y, float stepSize, int target, bool checkAll);
// A try of one direction for the potential step; true when the instance moved.
bool MPPlan_TryDirection(CInstance* self, float direction, float stepSize, int target, bool checkAll);
// Whole routes into a path (made straight and open); the instance is put back where
// it was, facing as it did. False when the route fails or the arguments are unusable.
bool MPPlan_LinearPath(CInstance* self, int path, float x, float y, float stepSize, int target, bool checkAll);
bool MPPlan_PotentialPath(CInstance* self, int path, float x, float y, float stepSize, float factor, int target,
                          bool checkAll);

// The potential field's settings, shared by every instance; each number at least 1.
struct MPPotentialSettings {
  float maxRotation = 30;
  float rotationStep = 10;
  float ahead = 3;
  bool onSpot = true;
  bool operator==(const MPPotentialSettings&) const = default;
};
struct MotionPlanningState {
  CGrid** grids = nullptr;  // by index; null slots are free
  int gridSlots = 0;
  MPSearchQueue queue;
  MPPotentialSettings potential;
  bool operator==(const MotionPlanningState&) const = default;
};
extern MotionPlanningState g_MotionPlanning;
// Every grid and the queue freed, the potential planner's settings back to theirs.
void MotionPlanning_ResetState();
void MPPlan_PotentialSettings(float maxRotation, float rotationStep, float ahead, bool onSpot);
const MPPotentialSettings& MPPlan_GetPotentialSettings();

// Direction in degrees from the first point to the second, counter-clockwise with y
// growing downwards, in [0, 360); 0 when the points coincide.
float PointDirectionFloat(float x1, float y1, float x2, float y2);
