// Paths: the control points, the evaluated polyline (straight or smoothed by
// quadratic subdivision), positions by fraction of the length, edits and
// transformations; the path table and its "PATH" chunk reader.
#include "Files/Path/Path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Code/Error.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Window.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameFileReader.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr float kPi = 3.1415927f;
const PathPoint kNoPoint = {0, 0, 1};

inline PathEvalPoint Mid(const PathEvalPoint& a, const PathEvalPoint& b) {
  return PathEvalPoint{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2, 0};
}
inline PathEvalPoint Eval(const PathPoint& p) { return PathEvalPoint{p.x, p.y, p.speed, 0}; }
inline float SquaredLeg(const PathEvalPoint& a, const PathEvalPoint& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return dx * dx + dy * dy;
}
}  // namespace

// --- CPath -------------------------------------------------------------------------------

CPath::CPath() = default;

CPath::~CPath() {
  MemFree(m_pControl);
  MemFree(m_pEval);
}

void CPath::Clear() {
  MemFree(m_pControl);
  MemFree(m_pEval);
  m_pControl = nullptr;
  m_pEval = nullptr;
  m_controlCapacity = m_evalCapacity = 0;
  m_count = m_evalCount = 0;
  m_length = 0;
}

void CPath::ReserveControl(int count) {
  if (count <= m_controlCapacity) return;
  m_pControl = (PathPoint*)MemRealloc_CodeMain(m_pControl, sizeof(PathPoint) * (size_t)count);
  m_controlCapacity = count;
}

int CPath::AddPoint(float x, float y, float speed) {
  if (m_count == m_controlCapacity) ReserveControl(m_count + 5);
  m_pControl[m_count] = PathPoint{x, y, speed};
  const int index = m_count++;
  if (m_kind == PATH_KIND_STRAIGHT) {
    AppendStraight();
  } else {
    Compute();
  }
  return index;
}

void CPath::InsertPoint(int i, float x, float y, float speed) {
  if (i < 0 || i > m_count) return;
  if (m_count == m_controlCapacity) ReserveControl(m_count + 1 + 5);
  std::memmove(m_pControl + i + 1, m_pControl + i, sizeof(PathPoint) * (size_t)(m_count - i));
  m_pControl[i] = PathPoint{x, y, speed};
  ++m_count;
  Compute();
}

void CPath::ChangePoint(int i, float x, float y, float speed) {
  if (i < 0 || i >= m_count) return;
  m_pControl[i] = PathPoint{x, y, speed};
  Compute();
}

void CPath::DeletePoint(int i) {
  if (i < 0 || i >= m_count) return;
  std::memmove(m_pControl + i, m_pControl + i + 1, sizeof(PathPoint) * (size_t)(m_count - i - 1));
  --m_count;
  Compute();
}

void CPath::Append(const CPath* other) {
  if (!other || other->m_count == 0) return;
  const int n = other->m_count;  // read first: the other path may be this one
  ReserveControl(m_count + n);
  std::memmove(m_pControl + m_count, other->m_pControl, sizeof(PathPoint) * (size_t)n);
  m_count += n;
  Compute();
}

void CPath::Assign(const CPath* source) {
  if (!source || source == this) return;
  m_kind = source->m_kind;
  m_closed = source->m_closed;
  m_precision = source->m_precision;
  MemFree(m_pControl);
  m_pControl = nullptr;
  m_controlCapacity = m_count = 0;
  ReserveControl(source->m_count);
  if (source->m_count) std::memcpy(m_pControl, source->m_pControl, sizeof(PathPoint) * (size_t)source->m_count);
  m_count = source->m_count;
  Compute();
}

void CPath::Load(int kind, bool closed, int precision, const PathPoint* points, int count) {
  Clear();
  m_kind = kind == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
  m_closed = closed ? 1 : 0;
  m_precision = precision;
  ReserveControl(count);
  if (count) std::memcpy(m_pControl, points, sizeof(PathPoint) * (size_t)count);
  m_count = count;
  Compute();
}

void CPath::SetKind(int kind) {
  m_kind = kind == PATH_KIND_SMOOTH ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT;
  Compute();
}

void CPath::SetClosed(bool closed) {
  m_closed = closed ? 1 : 0;
  Compute();
}

void CPath::SetPrecision(int precision) {
  m_precision = std::clamp(precision, 0, PATH_PRECISION_MAX);
  Compute();
}

void CPath::Shift(float dx, float dy) {
  for (int i = 0; i < m_count; ++i) {
    m_pControl[i].x += dx;
    m_pControl[i].y += dy;
  }
  Compute();
}

void CPath::GetCenter(float* cx, float* cy) const {
  float minX = 1e8f, maxX = -1e8f, minY = 1e8f, maxY = -1e8f;
  for (int i = 0; i < m_count; ++i) {
    minX = std::min(minX, m_pControl[i].x);
    maxX = std::max(maxX, m_pControl[i].x);
    minY = std::min(minY, m_pControl[i].y);
    maxY = std::max(maxY, m_pControl[i].y);
  }
  *cx = (minX + maxX) / 2;
  *cy = (minY + maxY) / 2;
}

template <typename Fn>
void CPath::TransformAboutCenter(Fn fn) {
  float cx, cy;
  GetCenter(&cx, &cy);
  for (int i = 0; i < m_count; ++i) {
    float x = m_pControl[i].x - cx, y = m_pControl[i].y - cy;
    fn(&x, &y);
    m_pControl[i].x = x + cx;
    m_pControl[i].y = y + cy;
  }
  Compute();
}

void CPath::Flip() {
  TransformAboutCenter([](float*, float* y) { *y = -*y; });
}

void CPath::Mirror() {
  TransformAboutCenter([](float* x, float*) { *x = -*x; });
}

void CPath::Rotate(float degrees) {
  const float a = degrees * kPi / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  TransformAboutCenter([c, s](float* x, float* y) {
    const float nx = c * *x + s * *y;
    const float ny = c * *y - s * *x;
    *x = nx;
    *y = ny;
  });
}

void CPath::Rescale(float sx, float sy) {
  TransformAboutCenter([sx, sy](float* x, float* y) {
    *x *= sx;
    *y *= sy;
  });
}

void CPath::Reverse() {
  if (m_count < 2) return;
  std::reverse(m_pControl, m_pControl + m_count);
  Compute();
}

const PathPoint& CPath::GetPoint(int i) const { return i >= 0 && i < m_count ? m_pControl[i] : kNoPoint; }

void CPath::GetPosition(float t, float* x, float* y, float* speed) const {
  if (m_evalCount == 0) {
    *x = 0;
    *y = 0;
    *speed = 100;
    return;
  }
  const PathEvalPoint* p = m_pEval;
  const PathEvalPoint* chosen = nullptr;
  if (m_evalCount == 1 || m_length == 0) {
    chosen = &p[0];
  } else {
    t = t < 0 ? 0.0f : t > 1 ? 1.0f : t;
    if (t == 0) {
      chosen = &p[0];
    } else if (t == 1) {
      chosen = &p[m_evalCount - 1];
    }
  }
  if (chosen) {
    *x = chosen->x;
    *y = chosen->y;
    *speed = chosen->speed;
    return;
  }
  const float d = m_length * t;
  // The first segment b whose far end lies beyond d (distances never decrease).
  const PathEvalPoint* far = std::upper_bound(p + 1, p + m_evalCount - 1, d,
                                              [](float v, const PathEvalPoint& e) { return v < e.distance; });
  const int b = (int)(far - p) - 1;
  const PathEvalPoint& a = p[b];
  const PathEvalPoint& e = p[b + 1];
  if (e.distance == a.distance) {
    *x = a.x;
    *y = a.y;
    *speed = a.speed;
    return;
  }
  const float f = (d - a.distance) / (e.distance - a.distance);
  *x = a.x + (e.x - a.x) * f;
  *y = a.y + (e.y - a.y) * f;
  *speed = a.speed + (e.speed - a.speed) * f;
}

float CPath::GetX(float t) const {
  float x, y, s;
  GetPosition(t, &x, &y, &s);
  return x;
}

float CPath::GetY(float t) const {
  float x, y, s;
  GetPosition(t, &x, &y, &s);
  return y;
}

float CPath::GetSpeed(float t) const {
  float x, y, s;
  GetPosition(t, &x, &y, &s);
  return s;
}

void CPath::AddEvaluated(PathEvalPoint p) {
  // Taken by value: callers pass points of this very array, which the growth may move.
  if (m_evalCount == m_evalCapacity) {
    m_evalCapacity = m_evalCount + 10;
    m_pEval = (PathEvalPoint*)MemRealloc_CodeMain(m_pEval, sizeof(PathEvalPoint) * (size_t)m_evalCapacity);
  }
  m_pEval[m_evalCount++] = p;
}

// A straight path's evaluated points are its control points, and the first again when
// closed: a point added at the end extends them the way Compute would, with the same
// sums, instead of measuring the whole path again (the planners build routes point by
// point).
void CPath::AppendStraight() {
  if (m_closed && m_evalCount > 0) --m_evalCount;  // the closing copy of the first point
  AddMeasured(Eval(m_pControl[m_count - 1]));
  if (m_closed) AddMeasured(Eval(m_pControl[0]));
  m_length = m_pEval[m_evalCount - 1].distance;
}

void CPath::AddMeasured(PathEvalPoint p) {
  if (m_evalCount == 0) {
    p.distance = 0;
  } else {
    const PathEvalPoint& last = m_pEval[m_evalCount - 1];
    p.distance = last.distance + std::sqrt(SquaredLeg(last, p));
  }
  AddEvaluated(p);
}

void CPath::Compute() {
  m_evalCount = 0;
  if (m_kind == PATH_KIND_SMOOTH) {
    ComputeCurve();
  } else {
    for (int i = 0; i < m_count; ++i) AddEvaluated(Eval(m_pControl[i]));
    if (m_closed && m_count > 0) AddEvaluated(Eval(m_pControl[0]));
  }
  float d = 0;
  for (int i = 0; i < m_evalCount; ++i) {
    if (i > 0) d += std::sqrt(SquaredLeg(m_pEval[i - 1], m_pEval[i]));
    m_pEval[i].distance = d;
  }
  m_length = d;
}

void CPath::ComputeCurve() {
  const int n = m_count;
  if (n == 0) return;
  if (!m_closed) AddEvaluated(Eval(m_pControl[0]));
  const int segments = m_closed ? n : n - 2;
  for (int i = 0; i < segments; ++i) {
    const PathEvalPoint p0 = Eval(m_pControl[i % n]);
    const PathEvalPoint p1 = Eval(m_pControl[(i + 1) % n]);
    const PathEvalPoint p2 = Eval(m_pControl[(i + 2) % n]);
    Subdivide(m_precision, Mid(p0, p1), p1, Mid(p1, p2));
  }
  if (m_closed) {
    if (m_evalCount > 0) AddEvaluated(m_pEval[0]);
  } else {
    AddEvaluated(Eval(m_pControl[n - 1]));
  }
}

// Adds the inner points of the quadratic curve from s through control c to e, halving
// it until the control legs are at most 4 pixels or the depth runs out.
void CPath::Subdivide(int depth, PathEvalPoint s, PathEvalPoint c, PathEvalPoint e) {
  while (depth > 0) {
    const PathEvalPoint m{(s.x + 2 * c.x + e.x) / 4, (s.y + 2 * c.y + e.y) / 4, (s.speed + 2 * c.speed + e.speed) / 4,
                          0};
    if (SquaredLeg(s, c) > 16) Subdivide(depth - 1, s, Mid(s, c), m);
    AddEvaluated(m);
    if (SquaredLeg(c, e) <= 16) return;
    s = m;
    c = Mid(c, e);
    --depth;
  }
}

// --- the path table ------------------------------------------------------------------------

PathTableState g_Paths;

namespace {
void SetCapacity(int capacity) {
  g_Paths.paths = (CPath**)MemRealloc_CodeMain(g_Paths.paths, sizeof(CPath*) * (size_t)(capacity ? capacity : 1));
  g_Paths.names = (char**)MemRealloc_CodeMain(g_Paths.names, sizeof(char*) * (size_t)(capacity ? capacity : 1));
  for (int i = g_Paths.capacity; i < capacity; ++i) {
    g_Paths.paths[i] = nullptr;
    g_Paths.names[i] = nullptr;
  }
  g_Paths.capacity = capacity;
}

char* NewPathName(int index) {
  char text[32];
  std::snprintf(text, sizeof(text), "__newpath%d", index);
  return MemoryManager_StrDup(text);
}

// The paths of a chunk being read, freed unless they are handed to the table.
struct LoadedPaths {
  CPath** paths = nullptr;
  char** names = nullptr;
  uint32_t count = 0;
  ~LoadedPaths() {
    for (uint32_t i = 0; i < count; ++i) {
      delete paths[i];
      MemFree(names[i]);
    }
    MemFree(paths);
    MemFree(names);
  }
};
}  // namespace

bool Path_LoadChunk(const GameFileChunk& chunk) {
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the path chunk holds fewer entries than its count");
  LoadedPaths loaded;
  loaded.paths = (CPath**)MemAllocZero_CodeMain(sizeof(CPath*) * (n ? n : 1));
  loaded.names = (char**)MemAllocZero_CodeMain(sizeof(char*) * (n ? n : 1));
  loaded.count = n;
  PathPoint* points = nullptr;
  int pointCapacity = 0;
  struct PointsScope {
    PathPoint** p;
    ~PointsScope() { MemFree(*p); }
  } pointsScope{&points};
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t offset = c.U32();
    if (offset == 0) continue;
    GameFileCursor e(file, offset, file.Size());
    const char* name = e.Text();
    const uint32_t kind = e.U32();
    const uint32_t closed = e.U32();
    const uint32_t precision = e.U32();
    const uint32_t m = e.Count(12);
    if (!e.Ok()) return GameFile_Damaged("path %u lies outside the file", i);
    // The subdivision adds up to 2^precision points per segment: a precision beyond
    // the editor's range would let a damaged file run the evaluation away.
    if (precision > (uint32_t)PATH_PRECISION_MAX) {
      return GameFile_Damaged("path %u has precision %u (at most %d)", i, precision, PATH_PRECISION_MAX);
    }
    if ((int)m > pointCapacity) {
      pointCapacity = (int)m;
      points = (PathPoint*)MemRealloc_CodeMain(points, sizeof(PathPoint) * (size_t)pointCapacity);
    }
    for (uint32_t k = 0; k < m; ++k) {
      points[k].x = e.F32();
      points[k].y = e.F32();
      points[k].speed = e.F32();
    }
    CPath* path = new CPath();
    path->Load(kind == 1 ? PATH_KIND_SMOOTH : PATH_KIND_STRAIGHT, closed != 0, (int)precision, points, (int)m);
    loaded.paths[i] = path;
    loaded.names[i] = MemoryManager_StrDup(name ? name : "");
  }
  Path_FreeAll();
  g_Paths.paths = loaded.paths;
  g_Paths.names = loaded.names;
  g_Paths.count = g_Paths.capacity = (int)n;
  loaded.paths = nullptr;
  loaded.names = nullptr;
  loaded.count = 0;
  return true;
}

int Path_Add() {
  if (g_Paths.count >= g_Paths.capacity) {
    int capacity = g_Paths.capacity * 3 / 2;
    if (capacity < g_Paths.count + 1) capacity = g_Paths.count + 11;
    SetCapacity(capacity);
  }
  const int index = g_Paths.count++;
  g_Paths.paths[index] = new CPath();
  g_Paths.names[index] = NewPathName(index);
  return index;
}

int Path_Duplicate(int index) {
  if (!Path_Exists(index)) return -1;
  const int added = g_Paths.count;
  // Both arrays are sized to exactly the new count.
  g_Paths.paths = (CPath**)MemRealloc_CodeMain(g_Paths.paths, sizeof(CPath*) * (size_t)(added + 1));
  g_Paths.names = (char**)MemRealloc_CodeMain(g_Paths.names, sizeof(char*) * (size_t)(added + 1));
  g_Paths.capacity = g_Paths.count = added + 1;
  CPath* copy = new CPath();
  copy->Assign(g_Paths.paths[index]);
  g_Paths.paths[added] = copy;
  g_Paths.names[added] = NewPathName(added);
  return added;
}

bool Path_Assign(int destination, int source) {
  if (!Path_Exists(source) || destination < 0 || destination >= g_Paths.count) return false;
  if (destination == source) {
    ReportRuntimeError("ERROR: Can not assign a path to itself!");
    return false;
  }
  if (!g_Paths.paths[destination]) g_Paths.paths[destination] = new CPath();
  g_Paths.paths[destination]->Assign(g_Paths.paths[source]);
  return true;
}

bool Path_Delete(int index) {
  if (!Path_Exists(index)) return false;
  delete g_Paths.paths[index];
  g_Paths.paths[index] = nullptr;
  MemFree(g_Paths.names[index]);
  g_Paths.names[index] = nullptr;
  return true;
}

CPath* Path_Data(int index) { return index >= 0 && index < g_Paths.count ? g_Paths.paths[index] : nullptr; }

bool Path_Exists(int index) { return Path_Data(index) != nullptr; }

int Path_FindByName(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < g_Paths.count; ++i) {
    if (g_Paths.paths[i] && g_Paths.names[i] && std::strcmp(g_Paths.names[i], name) == 0) return i;
  }
  return -1;
}

const char* Path_GetName(int index) {
  if (!Path_Exists(index)) return "<undefined>";
  return g_Paths.names[index] ? g_Paths.names[index] : "";
}

int Path_Count() { return g_Paths.count; }

int Path_CountExisting() {
  int n = 0;
  for (int i = 0; i < g_Paths.count; ++i) n += g_Paths.paths[i] != nullptr;
  return n;
}

void Path_FreeAll() {
  for (int i = 0; i < g_Paths.count; ++i) {
    delete g_Paths.paths[i];
    MemFree(g_Paths.names[i]);
  }
  MemFree(g_Paths.paths);
  MemFree(g_Paths.names);
  g_Paths.paths = nullptr;
  g_Paths.names = nullptr;
  g_Paths.count = g_Paths.capacity = 0;
}

void Path_ClearTable() { Path_FreeAll(); }

void CPath::Draw(float x, float y, bool absolute) const {
  float ox = x, oy = y;
  if (!absolute) {
    float sx, sy, speed;
    GetPosition(0, &sx, &sy, &speed);
    ox = x - sx;
    oy = y - sy;
  }
  const double n = std::nearbyint(double(m_length) * 0.25);
  // A path of absurd length would ask the batch for millions of vertices.
  if (!(n >= 1) || n > 1000000) return;
  const int count = int(n) + (m_closed ? 1 : 0);
  DeviceTexture* white = g_Graphics.whitePixelRecord ? g_Graphics.whitePixelRecord->texture : nullptr;
  float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_LINESTRIP, white, VERTEX_FORMAT_COLOUR, count));
  if (!v) return;
  const float z = GR_GetDepth();
  const uint32_t colour = Draw_GetPackedColour();
  for (int k = 0; k < count; ++k) {
    float px, py, speed;
    GetPosition(float(k) / float(count), &px, &py, &speed);
    v[0] = px + ox;
    v[1] = py + oy;
    v[2] = z;
    std::memcpy(&v[3], &colour, 4);
    v += 4;
  }
}
