// The CSV reader behind load_csv: every non-empty line a row, every comma-separated
// field a cell holding its text.
#include <cstring>

#include "Files/IO/LoadSave.h"
#include "Files/Support/DS_Internal.h"
#include "Platform/MemoryManager.h"

namespace {
// Splits one line into fields: a comma outside quotes ends a field. A quote at the start
// of the line or after a comma opens a quoted field, a quote followed by a comma or the
// end of the line closes it, and inside it two quotes in a row stand for one. The
// field's text goes to scratch (at least as long as the line); fn(index, text) for each.
template <typename Fn>
int SplitFields(const char* line, char* scratch, Fn&& fn) {
  int index = 0;
  const char* p = line;
  for (;;) {
    char* out = scratch;
    if (*p == '"') {
      ++p;
      for (;;) {
        if (!*p) break;
        if (*p == '"') {
          if (p[1] == ',' || p[1] == 0) {
            ++p;
            break;
          }
          if (p[1] == '"') ++p;
        }
        *out++ = *p++;
      }
    }
    while (*p && *p != ',') *out++ = *p++;
    *out = 0;
    fn(index++, scratch);
    if (*p != ',') return index;
    ++p;
  }
}
}  // namespace

bool LoadCSV_FillGrid(char** lines, int lineCount, int width, int grid) {
  CDS_Grid* g = DsGrid_Find(grid);
  if (!g) return false;
  for (int row = 0; row < lineCount; ++row) {
    char* scratch = (char*)MemAlloc_CodeMain(std::strlen(lines[row]) + 1);
    SplitFields(lines[row], scratch, [&](int column, const char* text) {
      if (column < width) Grid_SetCellText(g, column, row, text);
    });
    MemFree(scratch);
  }
  return true;
}

int LoadCSV_FromText(const char* text, int64_t length) {
  if (!text || length <= 0) return -1;
  char* data = (char*)MemAlloc_CodeMain((size_t)length + 1);
  std::memcpy(data, text, (size_t)length);
  data[length] = 0;
  // Lines are the runs between line ends; runs of CR and LF of any length separate
  // them, so empty lines do not count.
  int lineCount = 0, capacity = 0;
  char** lines = nullptr;
  for (int64_t i = 0; i < length;) {
    if (data[i] == '\r' || data[i] == '\n') {
      data[i++] = 0;
      continue;
    }
    if (lineCount == capacity) {
      capacity = capacity ? capacity * 2 : 64;
      lines = (char**)MemRealloc_CodeMain(lines, sizeof(char*) * (size_t)capacity);
    }
    lines[lineCount++] = &data[i];
    while (i < length && data[i] != '\r' && data[i] != '\n') ++i;
  }
  int result = -1;
  if (lineCount > 0) {
    char* scratch = (char*)MemAlloc_CodeMain(std::strlen(lines[0]) + 1);
    const int width = SplitFields(lines[0], scratch, [](int, const char*) {});
    MemFree(scratch);
    // The file decides the size: a grid it cannot fill sensibly is refused.
    if ((int64_t)width * lineCount <= DS_GRID_MAX_CELLS) {
      result = DsGrid_Create(width, lineCount);
      if (!LoadCSV_FillGrid(lines, lineCount, width, result)) {
        DsGrid_Destroy(result);
        result = -1;
      }
    }
  }
  MemFree(lines);
  MemFree(data);
  return result;
}

int LoadCSV(const char* fileName) {
  if (!fileName) return -1;
  int32_t size = 0;
  char* data = LoadSave_ReadSaveFile(fileName, &size);
  if (!data) data = LoadSave_ReadBundleFile(fileName, &size);
  if (!data) return -1;
  const int result = LoadCSV_FromText(data, size);
  MemFree(data);
  return result;
}
