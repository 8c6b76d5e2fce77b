// ds_grid: a two-dimensional array of values, row after row.
#include <cstring>

#include "Files/Code/Error.h"
#include "Files/Code/RefString.h"
#include "Files/Support/DS_Internal.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

CDS_Grid::~CDS_Grid() {
  ReleaseAll();
  DS_ReleaseProxy(&m_pProxy);
}

void CDS_Grid::ReleaseAll() {
  DS_FreeValues(m_pCells, CellCount());
  m_pCells = nullptr;
}

void CDS_Grid::SetSize(int width, int height) {
  ReleaseAll();
  m_width = width;
  m_height = height;
  m_pCells = DS_AllocValues(CellCount());
}

void CDS_Grid::Resize(int width, int height) {
  RValue* old = m_pCells;
  const int oldWidth = m_width, oldHeight = m_height;
  const int64_t oldCount = CellCount();
  m_pCells = nullptr;
  m_width = width;
  m_height = height;
  m_pCells = DS_AllocValues(CellCount());
  const int keepWidth = oldWidth < width ? oldWidth : width;
  const int keepHeight = oldHeight < height ? oldHeight : height;
  for (int y = 0; y < keepHeight; ++y) {
    for (int x = 0; x < keepWidth; ++x) {
      RValue* from = &old[x + (int64_t)y * oldWidth];
      *Cell(x, y) = *from;
      RValue_InitReal(from, 0.0);  // moved: the release below must not drop it again
    }
  }
  DS_FreeValues(old, oldCount);
}

void CDS_Grid::Store(int x, int y, const RValue* value) {
  DS_Assign(Cell(x, y), value, &m_pProxy, DS_KIND_GRID, this);
}

void CDS_Grid::Shuffle() {
  if (CellCount() == 0) return;
  const int64_t swaps = 8 * CellCount();
  for (int64_t i = 0; i < swaps; ++i) {
    const int x1 = (int)Random_IntBelow(m_width);
    const int x2 = (int)Random_IntBelow(m_width);
    const int y1 = (int)Random_IntBelow(m_height);
    const int y2 = (int)Random_IntBelow(m_height);
    if (x1 == x2 && y1 == y2) continue;
    RValue* a = Cell(x1, y1);
    RValue* b = Cell(x2, y2);
    const RValue t = *a;
    *a = *b;
    *b = t;
  }
}

namespace {
struct RowSortContext {
  const CDS_Grid* grid;
  int column;
  int sign;
};
bool RowBefore(const void* context, int32_t i, int32_t j) {
  const RowSortContext* c = (const RowSortContext*)context;
  return DS_Compare(c->grid->Cell(c->column, i), c->grid->Cell(c->column, j)) * c->sign < 0;
}
}  // namespace

void CDS_Grid::Sort(int column, int sign) {
  if (column < 0 || column >= m_width || m_height < 2) return;
  int32_t* order = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)m_height);
  for (int32_t r = 0; r < m_height; ++r) order[r] = r;
  const RowSortContext context{this, column, sign};
  try {
    DS_SortPositions(order, m_height, RowBefore, &context);
  } catch (...) {
    MemFree(order);
    throw;
  }
  RValue* sorted = (RValue*)MemAlloc_CodeMain(sizeof(RValue) * (size_t)CellCount());
  for (int32_t r = 0; r < m_height; ++r) {
    std::memcpy(&sorted[(int64_t)r * m_width], Cell(0, order[r]), sizeof(RValue) * (size_t)m_width);
  }
  MemFree(m_pCells);
  m_pCells = sorted;
  MemFree(order);
}

char* CDS_Grid::WriteText() const {
  CStream stream;
  stream.WriteInteger(603);
  stream.WriteInteger(m_width);
  stream.WriteInteger(m_height);
  // Column by column, as the text has always been laid out.
  if (CellCount() > 0) {
    for (int x = 0; x < m_width; ++x) {
      for (int y = 0; y < m_height; ++y) WriteValue(&stream, Cell(x, y));
    }
  }
  return DS_StreamText(&stream);
}

bool CDS_Grid::ReadText(const char* text, bool legacy) {
  CStream stream;
  int version;
  if (!DS_OpenText(&stream, text, 601, &version)) return false;
  DSValueReader reader(&stream, DsLayoutOf(version, legacy));
  const int32_t width = reader.ReadInteger();
  const int32_t height = reader.ReadInteger();
  const int64_t cells = (width > 0 && height > 0) ? (int64_t)width * height : 0;
  if (cells > DS_GRID_MAX_CELLS || !reader.TakeCount(cells)) return false;
  RValue* values = DS_AllocValues(cells);
  for (int32_t x = 0; x < width && cells > 0; ++x) {
    for (int32_t y = 0; y < height; ++y) reader.Read(&values[x + (int64_t)y * width]);
  }
  if (reader.Failed()) {
    DS_FreeValues(values, cells);
    return false;
  }
  ReleaseAll();
  m_width = width;
  m_height = height;
  m_pCells = values;
  DS_AdoptCollectables(values, cells, &m_pProxy, DS_KIND_GRID, this);
  return true;
}

// --- engine functions -------------------------------------------------------------------------

CDS_Grid* DsGrid_Find(int handle) { return static_cast<CDS_Grid*>(DsTable_Find(DS_KIND_GRID, handle)); }

int DsGrid_Create(int width, int height) {
  CDS_Grid* grid = new CDS_Grid();
  grid->SetSize(width, height);
  return DsTable_Insert(DS_KIND_GRID, grid);
}

void DsGrid_Destroy(int handle) {
  CDS_Grid* grid = DsGrid_Find(handle);
  if (!grid) return;
  delete grid;
  DsTable_Release(DS_KIND_GRID, handle);
}

bool DsGrid_Size(int handle, int* width, int* height) {
  const CDS_Grid* grid = DsGrid_Find(handle);
  if (!grid) return false;
  *width = grid->m_width;
  *height = grid->m_height;
  return true;
}

void DsGrid_SetReal(int handle, int x, int y, double value) {
  CDS_Grid* grid = DsGrid_Find(handle);
  if (!grid || !grid->Inside(x, y)) return;
  RValue v;
  RValue_InitReal(&v, value);
  grid->Store(x, y, &v);
}

const RValue* DsGrid_CellValue(int handle, int x, int y) {
  const CDS_Grid* grid = DsGrid_Find(handle);
  return (grid && grid->Inside(x, y)) ? grid->Cell(x, y) : nullptr;
}

void Grid_SetCellText(CDS_Grid* grid, int column, int row, const char* text) {
  if (!grid || !text || !grid->Inside(column, row)) return;
  RValueHolder v;
  RValue_SetStringCopy(v.get(), text);
  grid->Store(column, row, v.get());
}
