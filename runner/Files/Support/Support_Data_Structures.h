#pragma once
// The six container kinds scripts reach through integer handles: ds_map, ds_list,
// ds_grid, ds_stack, ds_queue and ds_priority. Each kind has a table of slots; a handle
// is a slot position, the lowest free slot is handed out first and a full table grows
// by 16 slots. Containers hold values; a container that holds a collected value
// (array, struct, method, accessor) keeps it alive through its collector proxy.
//
// Threads: the "DsMutex" (recursive) guards every map operation, list creation and
// clearing, and the engine functions that fill maps and lists from other threads.
// Grids, stacks, queues and priority queues belong to the game thread.
#include <cstdint>

#include "Files/Code/QXObjectBase.h"

class CStream;
class IBuffer;

enum DSKind : int32_t {
  DS_KIND_NONE = -1,
  DS_KIND_MAP = 1,
  DS_KIND_LIST = 2,
  DS_KIND_STACK = 3,
  DS_KIND_QUEUE = 4,
  DS_KIND_GRID = 5,
  DS_KIND_PRIORITY = 6,
};

// Marks in the kind word of a list element or a map value: the number is the handle
// of a map (list) the container owns, destroyed with it.
constexpr uint32_t DS_MARK_MAP = 0x80000000u;
constexpr uint32_t DS_MARK_LIST = 0x40000000u;

// The tolerance of every comparison inside containers (ds_set_precision).
extern double g_DsPrecision;
constexpr double DS_DEFAULT_PRECISION = 0.00000001;

// The "DsMutex", made on first use.
void DsMutex_Lock();
void DsMutex_Unlock();
struct DsMutexScope {
  DsMutexScope() { DsMutex_Lock(); }
  ~DsMutexScope() { DsMutex_Unlock(); }
  DsMutexScope(const DsMutexScope&) = delete;
  DsMutexScope& operator=(const DsMutexScope&) = delete;
};

// Keeps the collected values of one container alive: a root of the collector while
// its container lives; the container lets go of it when cleared or destroyed.
class DS_GCProxy : public QXObjectBase {
 public:
  int32_t m_dsKind;      // DSKind; DS_KIND_NONE once the container let go
  void* m_pContainer;

  DS_GCProxy(int32_t dsKind, void* container);
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;
};

// --- ds_list ----------------------------------------------------------------------------------

class CDS_List {
 public:
  int32_t m_size = 0;
  int32_t m_capacity = 0;
  RValue* m_pElements = nullptr;  // every slot below the capacity holds a valid value
  uint32_t m_stamp = 0;           // non-zero while a clear or destroy of the list runs
  DS_GCProxy* m_pProxy = nullptr;

  CDS_List() = default;
  virtual ~CDS_List();
  CDS_List(const CDS_List&) = delete;
  CDS_List& operator=(const CDS_List&) = delete;

  int Size() const { return m_size; }
  // Null outside 0 .. size - 1.
  RValue* GetItem(int position) const;
  // Appends a copy. The common case, room left and a value without a reference, is an
  // inline copy of the 16 bytes: spare slots hold no counted value, so it may overwrite
  // one as it stands.
  void Add(const RValue* value) {
    const int32_t n = m_size;
    if (n < m_capacity && !RValue_KindIsCounted(value->kind) && (value->kind & KIND_MASK) != VALUE_ACCESSOR) {
      m_pElements[n] = *value;
      m_size = n + 1;
      return;
    }
    AddSlow(value);
  }
  void AddSlow(const RValue* value);
  // Nothing outside 0 .. size (size appends).
  void Insert(int position, const RValue* value);
  void Replace(int position, const RValue* value);
  void Delete(int position);
  // Stores at a position, growing the list past its end; the slot's previous value
  // goes to previous when given. False for a negative position (nothing stored).
  bool Set(int position, const RValue* value, RValue* previous);
  int FindIndex(const RValue* value) const;
  void Sort(bool ascending);
  void Shuffle();
  // ORs the mark into the element; false outside the list.
  bool Mark(int position, uint32_t mark);
  // Destroys marked nested containers, leaves the storage and capacity.
  void Clear();
  void CopyFrom(const CDS_List* source);
  // A new memory-manager text; ReadText answers false and leaves the list as it was
  // for a text it refuses.
  char* WriteText() const;
  bool ReadText(const char* text, bool legacy);

 private:
  void Grow(int slots);
};

// --- ds_map -----------------------------------------------------------------------------------

struct CHashNode {
  CHashNode* prev;
  CHashNode* next;
  uint32_t hash;
  RValue key;
  RValue value;  // may carry a mark
};
struct CHashBucket {
  CHashNode* first;
  CHashNode* last;
};
// A chained table with a fixed number of buckets (a power of two).
struct CHash {
  CHashBucket* buckets;
  int32_t mask;
  int32_t count;
};

class CDS_Map {
 public:
  CHash* m_pTable;
  uint32_t m_stamp = 0;  // non-zero while a clear or destroy of the map runs
  DS_GCProxy* m_pProxy = nullptr;

  // 256 buckets, or the given count when it is positive (at most DS_MAP_MAX_BUCKETS).
  explicit CDS_Map(int buckets = 256);
  ~CDS_Map();
  CDS_Map(const CDS_Map&) = delete;
  CDS_Map& operator=(const CDS_Map&) = delete;

  int Size() const { return m_pTable->count; }
  CHashNode* Find(const RValue* key) const;
  // False, nothing changed, when the key is present.
  bool Add(const RValue* key, const RValue* value);
  // Key and value are overwritten (or added); the stored value before the set goes to
  // previous (the new value when the key was absent).
  void Set(const RValue* key, const RValue* value, RValue* previous);
  // Overwrites the stored value, keeping the stored key; adds when absent. True when
  // the key was present.
  bool Replace(const RValue* key, const RValue* value);
  void Delete(const RValue* key);
  // Destroys marked nested containers; the buckets stay.
  void Clear();
  // Frees every entry without the cascade.
  void FreeEntries();
  void CopyFrom(const CDS_Map* source);
  // Adds key text -> value text, or -> the number when there is no text; true when added.
  bool AddByName(const char* key, double number, const char* text);
  // Appends an entry without looking for the key (the colon text).
  void AppendUnchecked(const RValue* key, const RValue* value);
  CHashNode* FindFirst() const;
  CHashNode* FindLast() const;
  CHashNode* FindNext(const CHashNode* node) const;
  CHashNode* FindPrevious(const CHashNode* node) const;
  // The first entry in iteration order whose key compares equal, without hashing.
  CHashNode* FindByWalk(const RValue* key) const;
  char* WriteText() const;
  bool ReadText(const char* text);
};

constexpr int DS_MAP_MAX_BUCKETS = 1 << 20;

// The key hash of a map: CRC-32 of the bytes the key's kind selects.
uint32_t DsMap_Hash(const RValue* key);

// --- ds_grid ----------------------------------------------------------------------------------

class CDS_Grid {
 public:
  RValue* m_pCells = nullptr;  // width x height, row after row, x fastest
  int32_t m_width = 0;
  int32_t m_height = 0;
  DS_GCProxy* m_pProxy = nullptr;

  CDS_Grid() = default;
  ~CDS_Grid();
  CDS_Grid(const CDS_Grid&) = delete;
  CDS_Grid& operator=(const CDS_Grid&) = delete;

  bool Inside(int x, int y) const { return x >= 0 && x < m_width && y >= 0 && y < m_height; }
  RValue* Cell(int x, int y) const { return &m_pCells[x + (int64_t)y * m_width]; }
  int64_t CellCount() const { return (m_width > 0 && m_height > 0) ? (int64_t)m_width * m_height : 0; }
  // Releases every value; cells of the real 0 when both sizes are positive. The sizes
  // are kept as passed.
  void SetSize(int width, int height);
  void Resize(int width, int height);
  void Store(int x, int y, const RValue* value);
  void Shuffle();
  void Sort(int column, int sign);
  void ReleaseAll();
  char* WriteText() const;
  bool ReadText(const char* text, bool legacy);
};

// Grids larger than this many cells are refused (sizes are multiplied in 64 bits).
constexpr int64_t DS_GRID_MAX_CELLS = int64_t(1) << 26;

// --- ds_stack, ds_queue, ds_priority ----------------------------------------------------------

class CDS_Stack {
 public:
  int32_t m_count = 0;
  int32_t m_capacity = 0;
  RValue* m_pSlots = nullptr;
  DS_GCProxy* m_pProxy = nullptr;

  CDS_Stack() = default;
  virtual ~CDS_Stack();
  CDS_Stack(const CDS_Stack&) = delete;
  CDS_Stack& operator=(const CDS_Stack&) = delete;

  void Push(const RValue* value);
  // The top value moved into out (undefined when empty).
  void Pop(RValue* out);
  void Clear();
  void CopyFrom(const CDS_Stack* source);
  char* WriteText() const;
  bool ReadText(const char* text, bool legacy);
};

class CDS_Queue {
 public:
  int32_t m_tail = 0;
  int32_t m_head = 0;
  int32_t m_capacity = 0;
  RValue* m_pSlots = nullptr;
  DS_GCProxy* m_pProxy = nullptr;

  CDS_Queue() = default;
  virtual ~CDS_Queue();
  CDS_Queue(const CDS_Queue&) = delete;
  CDS_Queue& operator=(const CDS_Queue&) = delete;

  int Size() const { return m_tail - m_head; }
  void Enqueue(const RValue* value);
  // The first value moved into out (undefined when empty).
  void Dequeue(RValue* out);
  void Clear();
  void CopyFrom(const CDS_Queue* source);
  char* WriteText() const;
  bool ReadText(const char* text, bool legacy);
};

class CDS_Priority {
 public:
  int32_t m_count = 0;
  int32_t m_valueCapacity = 0;
  RValue* m_pValues = nullptr;
  int32_t m_priorityCapacity = 0;
  RValue* m_pPriorities = nullptr;
  DS_GCProxy* m_pProxy = nullptr;

  CDS_Priority() = default;
  virtual ~CDS_Priority();
  CDS_Priority(const CDS_Priority&) = delete;
  CDS_Priority& operator=(const CDS_Priority&) = delete;

  void Add(const RValue* value, const RValue* priority);
  // The first pair whose value compares equal, -1 when none.
  int FindValue(const RValue* value) const;
  // The pair of highest (lowest) priority, the first of equals; -1 when empty.
  int FindExtreme(bool highest) const;
  void RemoveAt(int index);
  void Clear();
  void CopyFrom(const CDS_Priority* source);
  char* WriteText() const;
  bool ReadText(const char* text, bool legacy);
};

// --- handle tables ----------------------------------------------------------------------------

struct DsTable {
  void** slots;
  int32_t count;       // slots handed out so far; it only grows
  int32_t capacity;    // allocated length
  int32_t lowestFree;  // every slot below it is taken (where the search for a free one starts)
};
// Indexed by DSKind (entry 0 unused).
extern DsTable g_DsTables[7];

// Reserves the lowest free slot of a kind's table and stores the container in it
// (under the "DsMutex" for maps and lists).
int DsTable_Insert(int kind, void* container);
// Empties a slot whose container was destroyed (the caller holds the "DsMutex" for maps
// and lists).
void DsTable_Release(int kind, int handle);
// The container in a slot, null for a handle outside the table or an empty slot.
void* DsTable_Find(int kind, int handle);
// Existing containers of a kind, the highest existing handle (-1 for none) and the
// slot count.
int DsTable_CountInUse(int kind, int* highest, int* slots);

// The handle a new map (list) takes; the caller stores the container in that slot while
// it still holds the "DsMutex" (the map form takes it itself, the list form runs under
// the caller's), or the slot is handed out again.
int DsMap_FindFreeIndex();
int DsList_FindFreeIndex();
void** DsGrid_GetTable(int* count);
void** DsPriority_GetTable(int* count);
void** DsQueue_GetTable(int* count);
void** DsStack_GetTable(int* count);
int DsMap_CountInUse(int* highest, int* slots);
int DsList_CountInUse(int* highest, int* slots);
int DsGrid_CountInUse(int* highest, int* slots);
int DsPriority_CountInUse(int* highest, int* slots);
int DsQueue_CountInUse(int* highest, int* slots);
int DsStack_CountInUse(int* highest, int* slots);
// The slot counts of the list, stack, map, queue, priority and grid tables as six u32.
void Debug_WriteDataStructureCounts(IBuffer* buffer);

// Destroys every container (runner shutdown) and puts `async_load` back to -1.
void DS_FreeAll();

// --- engine functions -------------------------------------------------------------------------

// Lists. DsList_Get reports "Data structure with index does not exist." for a missing
// list; DsList_Find reports nothing.
CDS_List* DsList_Get(int handle);
CDS_List* DsList_Find(int handle);
bool DsList_Exists(int handle);
int DsList_Create();
void DsList_Destroy(int handle);
// Appends a copy of the value (the collision list built-ins' results).
void DsList_AddValue(int handle, const RValue* value);
void DsList_AddInt64(int handle, int64_t value);
void DsList_AddMapLocked(int list, int map);
void DsList_ClearLocked(int list);

// Maps. DsMap_Get reports nothing.
CDS_Map* DsMap_Get(int handle);
int DsMap_Create();
void DsMap_Destroy(int handle);
// count triples of (key text, double, value text or null); the map is built before
// its handle is published, so any thread may call it.
int CreateDsMap(int count, ...);
bool DsMap_AddDouble(int map, const char* key, double value);
bool DsMap_AddBool(int map, const char* key, bool value);
bool DsMap_AddStringLocked(int map, const char* key, const char* value);
bool DsMap_AddDoubleLocked(int map, const char* key, double value);
bool DsMap_AddInt64Locked(int map, const char* key, int64_t value);
bool DsMap_AddValueLocked(int map, const char* key, const RValue* value);
bool DsMap_AddListLocked(int map, const char* key, int list);
void DsMap_ClearLocked(int map);

// Grids (the motion-planning grids convert to and from them).
CDS_Grid* DsGrid_Find(int handle);
int DsGrid_Create(int width, int height);
void DsGrid_Destroy(int handle);
bool DsGrid_Size(int handle, int* width, int* height);
void DsGrid_SetReal(int handle, int x, int y, double value);
// A cell, null outside the grid or for a missing grid.
const RValue* DsGrid_CellValue(int handle, int x, int y);
// Puts the validating (true) or the fast implementations of ds_grid_set and
// ds_grid_get into the function table.
void DsGrid_SelectAccessors(bool validating);

// --- compiled-code entry points ---------------------------------------------------------------

int KTS_ds_stack_create();
// Null after the missing-structure error; a shared undefined value when empty. The
// value lives until the next pop.
RValue* KTS_ds_stack_pop(int handle);
void KTS_ds_stack_push(int argc, RValue* args);
bool KTS_ds_map_add(int map, const RValue* key, const RValue* value);

// --- text serialisation -----------------------------------------------------------------------

enum DSValueLayout : int32_t {
  DS_LAYOUT_LEGACY = 0,
  DS_LAYOUT_FIRST = 1,
  DS_LAYOUT_SECOND = 2,
  DS_LAYOUT_CURRENT = 3,
};

// Appends one value in the current layout.
void WriteValue(CStream* stream, const RValue* value);

// Reads the values of one container text. It refuses what no container written by
// the runner can hold: negative counts, counts beyond the bytes of the text, arrays
// nested deeper than DS_MAX_ARRAY_DEPTH. A text that merely ends early still reads,
// its missing fields as 0.
constexpr int DS_MAX_ARRAY_DEPTH = 64;
class DSValueReader {
 public:
  DSValueReader(CStream* stream, int layout);
  // A count of values about to be read: false (and the reader failed) when it is
  // negative or more than the values the rest of the budget allows.
  bool TakeCount(int64_t count);
  // Reads one value into raw storage. False once the reader failed; out is then
  // undefined.
  bool Read(RValue* out);
  int32_t ReadInteger();
  bool Failed() const { return m_failed; }

  CStream* m_pStream;
  int32_t m_layout;

 private:
  bool ReadArray(RValue* out, int depth);
  bool ReadRows(RefDynamicArrayOfRValue* array, int32_t rows, int depth);
  bool ReadAt(RValue* out, int depth);
  int64_t m_budget;  // values that may still be allocated
  bool m_failed = false;
};
// The layout a version word selects (its last digit), or the legacy layout.
int DsLayoutOf(int version, bool legacy);

// --- the CSV reader ---------------------------------------------------------------------------

// A new grid of the cells of a CSV file (save area first, then the game's files); -1
// when the file cannot be read or is empty.
int LoadCSV(const char* fileName);
// The same from text in memory (length bytes, no terminator needed).
int LoadCSV_FromText(const char* text, int64_t length);
// Fills a grid from lines already cut at their ends; false when the grid is missing.
bool LoadCSV_FillGrid(char** lines, int lineCount, int width, int grid);
void Grid_SetCellText(CDS_Grid* grid, int column, int row, const char* text);

// Registers the 136 data-structure built-ins (the "DS.." group).
void InitDataStructureFunctions();
