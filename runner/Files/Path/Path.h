#pragma once
// Paths: ordered control points {x, y, speed} followed point to point (straight) or
// smoothed into a curve, open or closed. Every change recomputes the evaluated
// polyline that positions, speeds, lengths and drawing read. The path table holds
// the paths of the game data file ("PATH") and those scripts make; a deleted slot
// stays empty and is not reused.
#include <cstdint>

struct GameFileChunk;

struct PathPoint {
  float x, y, speed;  // speed: percent of the follower's path speed
};

struct PathEvalPoint {
  float x, y, speed;
  float distance;  // along the polyline from the first evaluated point
};

constexpr int PATH_KIND_STRAIGHT = 0;
constexpr int PATH_KIND_SMOOTH = 1;
constexpr int PATH_PRECISION_MAX = 8;

class CPath {
 public:
  // No points, straight, closed, precision 4.
  CPath();
  ~CPath();
  CPath(const CPath&) = delete;
  CPath& operator=(const CPath&) = delete;

  // --- edits (each recomputes the evaluated points) ------------------------------------
  void Clear();
  // Appends a point; its index.
  int AddPoint(float x, float y, float speed);
  // 0 <= i <= count; otherwise nothing.
  void InsertPoint(int i, float x, float y, float speed);
  // 0 <= i < count; otherwise nothing.
  void ChangePoint(int i, float x, float y, float speed);
  void DeletePoint(int i);
  // Appends copies of the other path's control points (nothing for null or empty).
  void Append(const CPath* other);
  // Copies kind, closed flag, precision and control points.
  void Assign(const CPath* source);
  // 0 or 1; anything else is straight.
  void SetKind(int kind);
  void SetClosed(bool closed);
  // Clamped to 0 ... PATH_PRECISION_MAX.
  void SetPrecision(int precision);
  // Transformations; flip, mirror, rotate and rescale act about GetCenter.
  void Shift(float dx, float dy);
  void Flip();
  void Mirror();
  void Rotate(float degrees);
  void Rescale(float sx, float sy);
  void Reverse();

  // --- queries ----------------------------------------------------------------------------
  int GetKind() const { return m_kind; }
  bool GetClosed() const { return m_closed != 0; }
  int GetPrecision() const { return m_precision; }
  int GetNumber() const { return m_count; }
  float GetLength() const { return m_length; }
  // Control point i; {0, 0, 1} for an index out of range.
  const PathPoint& GetPoint(int i) const;
  // The middle of the control points' bounding box ((0, 0) for an empty path).
  void GetCenter(float* cx, float* cy) const;
  // The position at fraction t of the length (clamped to 0 ... 1): x, y and speed.
  // An empty path gives (0, 0) and speed 100.
  void GetPosition(float t, float* x, float* y, float* speed) const;
  // Draws the path as a line strip, one vertex per 4 pixels of its length, in the draw
  // colour: with absolute false shifted so that its start lies at (x, y), else moved
  // by (x, y).
  void Draw(float x, float y, bool absolute) const;
  float GetX(float t) const;
  float GetY(float t) const;
  float GetSpeed(float t) const;

  int EvaluatedCount() const { return m_evalCount; }
  const PathEvalPoint* Evaluated() const { return m_pEval; }

  // Fills the path from the game data file: kind, closed, precision and points.
  void Load(int kind, bool closed, int precision, const PathPoint* points, int count);

 private:
  void Compute();
  void ComputeCurve();
  void Subdivide(int depth, PathEvalPoint s, PathEvalPoint c, PathEvalPoint e);
  void AddEvaluated(PathEvalPoint p);
  // AddEvaluated with the distance along the polyline so far.
  void AddMeasured(PathEvalPoint p);
  // Extends a straight path's evaluated points by the last control point.
  void AppendStraight();
  void ReserveControl(int count);
  // Shifts by minus the centre, applies fn to each point, shifts back, recomputes.
  template <typename Fn>
  void TransformAboutCenter(Fn fn);

  int32_t m_controlCapacity = 0;
  PathPoint* m_pControl = nullptr;
  int32_t m_evalCapacity = 0;
  PathEvalPoint* m_pEval = nullptr;
  int32_t m_count = 0;
  int32_t m_kind = PATH_KIND_STRAIGHT;
  uint8_t m_closed = 1;
  int32_t m_precision = 4;
  int32_t m_evalCount = 0;
  float m_length = 0;
};

// --- the path table -----------------------------------------------------------------------
// The "PATH" reader: replaces the table with the chunk's paths. A damaged chunk fails
// the load with nothing half-read left in the table.
bool Path_LoadChunk(const GameFileChunk& chunk);
// A new empty path named "__newpath<index>"; its index.
int Path_Add();
// A copy of a path at a new index, or -1 when the index names no path.
int Path_Duplicate(int index);
// The destination becomes a copy of the source. False when the source names no path
// or the destination is outside the table; assigning a path to itself is a runtime
// error ("ERROR: Can not assign a path to itself!").
bool Path_Assign(int destination, int source);
bool Path_Delete(int index);
CPath* Path_Data(int index);
bool Path_Exists(int index);
// The lowest index whose name is exactly the text; -1 when none.
int Path_FindByName(const char* name);
// "<undefined>" for an index that names no path.
const char* Path_GetName(int index);
// The path table: paths by index with the table's own copies of their names.
struct PathTableState {
  CPath** paths = nullptr;
  char** names = nullptr;
  int count = 0;
  int capacity = 0;
  bool operator==(const PathTableState&) const = default;
};
extern PathTableState g_Paths;

// Slots of the table (empty ones included) and the paths in them.
int Path_Count();
int Path_CountExisting();
// Frees every path, name and the table: the start values.
void Path_FreeAll();
// Forgets the table's storage (shutdown, after Path_FreeAll).
void Path_ClearTable();
