// The ds_grid built-ins: cells, regions, disks, grid-to-grid operations, queries,
// searches, shuffle, sort and the text form.
#include <algorithm>
#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_DataStructures.h"
#include "Files/Motion/MotionPlanning.h"
#include "Files/Run/Options.h"
#include "Files/Support/DS_Internal.h"
#include "Platform/MemoryManager.h"

namespace {
enum CellOperation { CELL_SET = 1, CELL_ADD = 2, CELL_MULTIPLY = 3 };

CDS_Grid* GridArg(const RValue* args, int i, int* handle = nullptr) {
  const int h = QXGetArgInt32(args, i);
  if (handle) *handle = h;
  CDS_Grid* grid = DsGrid_Find(h);
  if (!grid) DS_ReportMissing();
  return grid;
}

// The maximum and minimum scans warn about mixed kinds unless release mode is on.
bool ChecksOn() { return !g_Options.releaseMode; }

double Number(const RValue* v) { return (v->kind & KIND_MASK) == VALUE_REAL ? v->val : RValue_ToReal(v); }

// The new content of cell c under an operation with v. It is computed whole before
// the cell is written, so a cell combined with itself (a grid region onto itself) reads
// its old content.
void ApplyOperation(CDS_Grid* grid, RValue* cell, const RValue* v, int operation) {
  if (operation == CELL_SET) {
    DS_Assign(cell, v, &grid->m_pProxy, DS_KIND_GRID, grid);
    return;
  }
  const uint32_t ck = cell->kind & KIND_MASK, vk = v->kind & KIND_MASK;
  const bool cs = ck == VALUE_STRING, vs = vk == VALUE_STRING;
  RValueHolder next;
  if (operation == CELL_ADD) {
    if (cs && vs) {
      // The whole text, however long: no fixed buffer to overflow.
      char* text = String_Concat(RefString_Text(cell->pRefString), RefString_Text(v->pRefString));
      RValue_SetStringCopy(next.get(), text);
      MemFree(text);
    } else if (ck == VALUE_OBJECT || vk == VALUE_OBJECT || cs != vs) {
      DS_Assign(cell, v, &grid->m_pProxy, DS_KIND_GRID, grid);
      return;
    } else {
      RValue_SetReal(next.get(), Number(cell) + Number(v));
    }
  } else {
    if (cs || vs) return;
    RValue_SetReal(next.get(), Number(cell) * Number(v));
  }
  DS_Assign(cell, next.get(), &grid->m_pProxy, DS_KIND_GRID, grid);
}

// The cells a region covers, corners in either order, clipped to the grid.
struct Range {
  int x0, x1, y0, y1;
};
Range RegionOf(const CDS_Grid* g, int x1, int y1, int x2, int y2) {
  Range r;
  r.x0 = std::max(std::min(x1, x2), 0);
  r.x1 = std::min(g->m_width - 1, std::max(x1, x2));
  r.y0 = std::max(std::min(y1, y2), 0);
  r.y1 = std::min(g->m_height - 1, std::max(y1, y2));
  if (g->CellCount() == 0) r.x1 = r.x0 - 1;
  return r;
}
Range RegionArgs(const CDS_Grid* g, const RValue* args) {
  return RegionOf(g, QXGetArgInt32(args, 1), QXGetArgInt32(args, 2), QXGetArgInt32(args, 3), QXGetArgInt32(args, 4));
}

// A disk: its bounding cells (clipped) and the test of one cell.
struct Disk {
  Range box;
  double xm, ym, r;
  bool Contains(int x, int y) const {
    const double dx = x - xm, dy = y - ym;
    return dx * dx + dy * dy <= r * r;
  }
};
Disk DiskArgs(const CDS_Grid* g, const RValue* args) {
  Disk d;
  d.xm = QXGetArgReal(args, 1);
  d.ym = QXGetArgReal(args, 2);
  d.r = QXGetArgReal(args, 3);
  d.box = Range{0, -1, 0, -1};
  if (!(d.r >= 0) || g->CellCount() == 0) return d;
  const double lx = std::max(0.0, std::floor(d.xm - d.r)), hx = std::min(g->m_width - 1.0, std::ceil(d.xm + d.r));
  const double ly = std::max(0.0, std::floor(d.ym - d.r)), hy = std::min(g->m_height - 1.0, std::ceil(d.ym + d.r));
  if (!(lx <= hx) || !(ly <= hy)) return d;
  d.box = Range{(int)lx, (int)hx, (int)ly, (int)hy};
  return d;
}

// Every cell of a region or disk in scan order: x outer, y inner, both ascending.
template <typename Fn>
void ForRegion(const Range& r, Fn&& fn) {
  for (int x = r.x0; x <= r.x1; ++x) {
    for (int y = r.y0; y <= r.y1; ++y) {
      if (!fn(x, y)) return;
    }
  }
}
template <typename Fn>
void ForDisk(const Disk& d, Fn&& fn) {
  ForRegion(d.box, [&](int x, int y) { return d.Contains(x, y) ? fn(x, y) : true; });
}

void SingleCell(RValue& result, int argc, RValue* args, int operation, bool pre, bool post) {
  DS_ARGS(4);
  int h;
  CDS_Grid* g = GridArg(args, 0, &h);
  if (!g) return;
  const int x = QXGetArgInt32(args, 1), y = QXGetArgInt32(args, 2);
  if (!g->Inside(x, y)) {
    Console_DebugPrintf("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", h, x, y, g->m_width,
                        g->m_height);
    return;
  }
  if (post) RValue_Assign(&result, g->Cell(x, y));
  ApplyOperation(g, g->Cell(x, y), &args[3], operation);
  if (pre) RValue_Assign(&result, &args[3]);
}

void RegionOperation(int argc, RValue* args, int operation) {
  DS_ARGS(6);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  const Range r = RegionArgs(g, args);
  ForRegion(r, [&](int x, int y) {
    ApplyOperation(g, g->Cell(x, y), &args[5], operation);
    return true;
  });
}

void DiskOperation(int argc, RValue* args, int operation) {
  DS_ARGS(5);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  const Disk d = DiskArgs(g, args);
  ForDisk(d, [&](int x, int y) {
    ApplyOperation(g, g->Cell(x, y), &args[4], operation);
    return true;
  });
}

void GridRegionOperation(int argc, RValue* args, int operation) {
  DS_ARGS(8);
  CDS_Grid* dst = GridArg(args, 0);
  if (!dst) return;
  CDS_Grid* src = GridArg(args, 1);
  if (!src) return;
  // 64-bit arithmetic: positions far outside a grid must not wrap around.
  const int64_t x1 = QXGetArgInt32(args, 2), y1 = QXGetArgInt32(args, 3);
  const int64_t x2 = QXGetArgInt32(args, 4), y2 = QXGetArgInt32(args, 5);
  const int64_t xpos = QXGetArgInt32(args, 6), ypos = QXGetArgInt32(args, 7);
  int64_t sx0 = std::max<int64_t>(std::min(x1, x2), 0), sy0 = std::max<int64_t>(std::min(y1, y2), 0);
  if (xpos < 0) sx0 -= xpos;
  if (ypos < 0) sy0 -= ypos;
  int64_t sx1 = std::min<int64_t>(src->m_width - 1, std::max(x1, x2));
  int64_t sy1 = std::min<int64_t>(src->m_height - 1, std::max(y1, y2));
  const int64_t dx0 = std::max<int64_t>(xpos, 0), dy0 = std::max<int64_t>(ypos, 0);
  if (dx0 + sx1 - sx0 > dst->m_width - 1) sx1 = dst->m_width - 1 - dx0 + sx0;
  if (dy0 + sy1 - sy0 > dst->m_height - 1) sy1 = dst->m_height - 1 - dy0 + sy0;
  if (sx0 > sx1 || sy0 > sy1) return;
  DS_InheritProxy(&dst->m_pProxy, src->m_pProxy, DS_KIND_GRID, dst);
  // Walking away from the destination makes a copy onto an overlapping part of the same
  // grid read every source cell before it is overwritten.
  const bool xDown = sx0 < dx0, yDown = sy0 < dy0;
  for (int64_t i = 0; i <= sx1 - sx0; ++i) {
    const int64_t sx = xDown ? sx1 - i : sx0 + i;
    for (int64_t j = 0; j <= sy1 - sy0; ++j) {
      const int64_t sy = yDown ? sy1 - j : sy0 + j;
      const int64_t dx = dx0 + sx - sx0, dy = dy0 + sy - sy0;
      if (!src->Inside((int)sx, (int)sy) || !dst->Inside((int)dx, (int)dy)) continue;
      ApplyOperation(dst, dst->Cell((int)dx, (int)dy), src->Cell((int)sx, (int)sy), operation);
    }
  }
}

// Maximum or minimum over cells in scan order: the first of equal cells wins.
template <typename Each>
void Extreme(RValue& result, bool highest, const char* warning, Each&& each) {
  const RValue* candidate = nullptr;
  bool mixed = false;
  const bool checks = ChecksOn();
  each([&](const RValue* cell) {
    if (!candidate) {
      candidate = cell;
      return true;
    }
    if (checks && ((cell->kind & KIND_MASK) == VALUE_STRING) != ((candidate->kind & KIND_MASK) == VALUE_STRING)) {
      mixed = true;
    }
    const int c = DS_Compare(cell, candidate);
    if (highest ? c > 0 : (c < 0 && c != -2)) candidate = cell;
    return true;
  });
  if (candidate) RValue_Assign(&result, candidate);
  if (mixed) Console_DebugPrintf("%s", warning);
}

// Sum and count of the cells that hold a plain real.
struct PlainSum {
  double sum = 0;
  int64_t count = 0;
  void Add(const RValue* cell) {
    if (cell->kind == VALUE_REAL) {
      sum += cell->val;
      ++count;
    }
  }
};

// Search: the first cell equal to the value.
template <typename Each>
bool Search(const RValue* value, int* fx, int* fy, Each&& each) {
  bool found = false;
  each([&](int x, int y, const RValue* cell) {
    if (DS_Compare(cell, value) != 0) return true;
    *fx = x;
    *fy = y;
    found = true;
    return false;
  });
  return found;
}

void RegionSearch(RValue& result, int argc, RValue* args, int answer) {
  DS_ARGS(6);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  const Range r = RegionArgs(g, args);
  int x = -1, y = -1;
  const bool found = Search(&args[5], &x, &y, [&](auto&& visit) {
    ForRegion(r, [&](int cx, int cy) { return visit(cx, cy, g->Cell(cx, cy)); });
  });
  RValue_SetReal(&result, answer == 0 ? (found ? 1 : 0) : (answer == 1 ? x : y));
}

void DiskSearch(RValue& result, int argc, RValue* args, int answer) {
  DS_ARGS(5);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  const Disk d = DiskArgs(g, args);
  int x = -1, y = -1;
  const bool found = Search(&args[4], &x, &y, [&](auto&& visit) {
    ForDisk(d, [&](int cx, int cy) { return visit(cx, cy, g->Cell(cx, cy)); });
  });
  RValue_SetReal(&result, answer == 0 ? (found ? 1 : 0) : (answer == 1 ? x : y));
}

bool SizeAllowed(const char* builtin, int width, int height) {
  if (width <= 0 || height <= 0 || (int64_t)width * height <= DS_GRID_MAX_CELLS) return true;
  ReportRuntimeError("%s :: size %d x %d is too large", builtin, width, height);
  return false;
}
}  // namespace

// --- built-ins ----------------------------------------------------------------------------------

void F_DsGridCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  const int width = QXGetArgInt32(args, 0), height = QXGetArgInt32(args, 1);
  if (!SizeAllowed("ds_grid_create", width, height)) return;
  RValue_SetReal(&result, DsGrid_Create(width, height));
}

void F_DsGridDestroy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  int h;
  if (GridArg(args, 0, &h)) DsGrid_Destroy(h);
}

void F_DsGridCopy(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_Grid* dst = GridArg(args, 0);
  if (!dst) return;
  CDS_Grid* src = GridArg(args, 1);
  if (!src || src == dst) return;
  dst->SetSize(src->m_width, src->m_height);
  DS_InheritProxy(&dst->m_pProxy, src->m_pProxy, DS_KIND_GRID, dst);
  for (int64_t i = 0; i < src->CellCount(); ++i) {
    DS_Assign(&dst->m_pCells[i], &src->m_pCells[i], &dst->m_pProxy, DS_KIND_GRID, dst);
  }
}

void F_DsGridResize(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  const int width = QXGetArgInt32(args, 1), height = QXGetArgInt32(args, 2);
  if (SizeAllowed("ds_grid_resize", width, height)) g->Resize(width, height);
}

void F_DsGridWidth(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Grid* g = GridArg(args, 0)) RValue_SetReal(&result, g->m_width);
}

void F_DsGridHeight(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Grid* g = GridArg(args, 0)) RValue_SetReal(&result, g->m_height);
}

void F_DsGridClear(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  for (int64_t i = 0; i < g->CellCount(); ++i) DS_Assign(&g->m_pCells[i], &args[1], &g->m_pProxy, DS_KIND_GRID, g);
}

void F_DsGridGet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  int h;
  CDS_Grid* g = GridArg(args, 0, &h);
  if (!g) return;
  const int x = QXGetArgInt32(args, 1), y = QXGetArgInt32(args, 2);
  if (!g->Inside(x, y)) {
    Console_DebugPrintf("Grid %d, index out of bounds writing [%d,%d] - size is [%d,%d]\n", h, x, y, g->m_width,
                        g->m_height);
    return;
  }
  RValue_Assign(&result, g->Cell(x, y));
}

void F_DsGridSet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SingleCell(result, argc, args, CELL_SET, false, false);
}

// Release mode: no handle message, no range message; still nothing outside the grid.
void F_DsGridGetFast(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 3) return;
  const CDS_Grid* g = DsGrid_Find(QXGetArgInt32(args, 0));
  const int x = QXGetArgInt32(args, 1), y = QXGetArgInt32(args, 2);
  if (g && g->Inside(x, y)) RValue_Assign(&result, g->Cell(x, y));
}

void F_DsGridSetFast(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 4) return;
  CDS_Grid* g = DsGrid_Find(QXGetArgInt32(args, 0));
  const int x = QXGetArgInt32(args, 1), y = QXGetArgInt32(args, 2);
  if (g && g->Inside(x, y)) g->Store(x, y, &args[3]);
}

void F_DsGridSetPre(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SingleCell(result, argc, args, CELL_SET, true, false);
}
void F_DsGridSetPost(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SingleCell(result, argc, args, CELL_SET, false, true);
}
void F_DsGridAdd(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SingleCell(result, argc, args, CELL_ADD, false, false);
}
void F_DsGridMultiply(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  SingleCell(result, argc, args, CELL_MULTIPLY, false, false);
}

void F_DsGridSetRegion(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RegionOperation(argc, args, CELL_SET);
}
void F_DsGridAddRegion(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RegionOperation(argc, args, CELL_ADD);
}
void F_DsGridMultiplyRegion(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RegionOperation(argc, args, CELL_MULTIPLY);
}
void F_DsGridSetDisk(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DiskOperation(argc, args, CELL_SET);
}
void F_DsGridAddDisk(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DiskOperation(argc, args, CELL_ADD);
}
void F_DsGridMultiplyDisk(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DiskOperation(argc, args, CELL_MULTIPLY);
}
void F_DsGridSetGridRegion(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  GridRegionOperation(argc, args, CELL_SET);
}
void F_DsGridAddGridRegion(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  GridRegionOperation(argc, args, CELL_ADD);
}
void F_DsGridMultiplyGridRegion(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  GridRegionOperation(argc, args, CELL_MULTIPLY);
}

void F_DsGridGetSum(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(5);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  double sum = 0;
  // Each cell is read as the first numeric argument of this built-in would be.
  ForRegion(RegionArgs(g, args), [&](int x, int y) {
    const RValue* cell = g->Cell(x, y);
    sum += (cell->kind & KIND_MASK) == VALUE_REAL ? cell->val : QXGetArgReal(cell, 0);
    return true;
  });
  RValue_SetReal(&result, sum);
}

void F_DsGridGetMean(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(5);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  PlainSum s;
  ForRegion(RegionArgs(g, args), [&](int x, int y) {
    s.Add(g->Cell(x, y));
    return true;
  });
  RValue_SetReal(&result, s.count ? s.sum / (double)s.count : 0.0);
}

void F_DsGridGetMax(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(5);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  const Range r = RegionArgs(g, args);
  Extreme(result, true, "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n",
          [&](auto&& visit) { ForRegion(r, [&](int x, int y) { return visit(g->Cell(x, y)); }); });
}

void F_DsGridGetMin(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(5);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  const Range r = RegionArgs(g, args);
  Extreme(result, false, "Warning:: ds_grid_get_min called on grid with mix of strings and numerical values\n",
          [&](auto&& visit) { ForRegion(r, [&](int x, int y) { return visit(g->Cell(x, y)); }); });
}

void F_DsGridGetDiskSum(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(4);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  PlainSum s;
  ForDisk(DiskArgs(g, args), [&](int x, int y) {
    s.Add(g->Cell(x, y));
    return true;
  });
  RValue_SetReal(&result, s.sum);
}

void F_DsGridGetDiskMean(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(4);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  PlainSum s;
  ForDisk(DiskArgs(g, args), [&](int x, int y) {
    s.Add(g->Cell(x, y));
    return true;
  });
  RValue_SetReal(&result, s.count ? s.sum / (double)s.count : 0.0);
}

void F_DsGridGetDiskMax(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(4);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  const Disk d = DiskArgs(g, args);
  Extreme(result, true, "Warning:: ds_grid_get_disk_max called on grid with mix of strings and numerical values\n",
          [&](auto&& visit) { ForDisk(d, [&](int x, int y) { return visit(g->Cell(x, y)); }); });
}

void F_DsGridGetDiskMin(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(4);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  const Disk d = DiskArgs(g, args);
  Extreme(result, false, "Warning:: ds_grid_get_disk_min called on grid with mix of strings and numerical values\n",
          [&](auto&& visit) { ForDisk(d, [&](int x, int y) { return visit(g->Cell(x, y)); }); });
}

void F_DsGridValueExists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RegionSearch(result, argc, args, 0);
}
void F_DsGridValueX(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RegionSearch(result, argc, args, 1);
}
void F_DsGridValueY(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RegionSearch(result, argc, args, 2);
}
void F_DsGridValueDiskExists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DiskSearch(result, argc, args, 0);
}
void F_DsGridValueDiskX(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DiskSearch(result, argc, args, 1);
}
void F_DsGridValueDiskY(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DiskSearch(result, argc, args, 2);
}

void F_DsGridShuffle(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Grid* g = GridArg(args, 0)) g->Shuffle();
}

void F_DsGridSort(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(3);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  const int column = QXGetArgInt32(args, 1);
  g->Sort(column, QXGetArgBool(args, 2) ? 1 : -1);
}

void F_DsGridWrite(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(1);
  if (CDS_Grid* g = GridArg(args, 0)) DS_SetResultText(&result, g->WriteText());
}

void F_DsGridRead(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DS_ARGS(2);
  CDS_Grid* g = GridArg(args, 0);
  if (!g) return;
  const char* text = QXGetArgString(args, 1);
  const bool legacy = argc > 2 && QXGetArgInt32(args, 2) > 0;
  g->ReadText(text, legacy);
}

void F_DsGridToMpGrid(RValue&, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  DS_ARGS(2);
  const int dsGrid = Real_TruncInt32(QXGetArgReal(args, 0));
  const int mpGrid = Real_TruncInt32(QXGetArgReal(args, 1));
  const RValue* predicate = argc > 2 ? QXGetArgFunction(args, 2, self, other) : nullptr;
  MPGrid_FromDsGrid(mpGrid, dsGrid, predicate, self, other);
}

void DsGrid_SelectAccessors(bool validating) {
  Function_Replace("ds_grid_get", validating ? F_DsGridGet : F_DsGridGetFast);
  Function_Replace("ds_grid_set", validating ? F_DsGridSet : F_DsGridSetFast);
}
