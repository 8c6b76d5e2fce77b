// The shutdown pass over every container table. Apart from the rest of the containers
// because it reaches the asynchronous results' state.
#include "Files/Run/Async.h"
#include "Files/Support/DS_Internal.h"
#include "Platform/MemoryManager.h"

void DS_FreeAll() {
  DsMutexScope lock;
  for (int h = 0; h < g_DsTables[DS_KIND_MAP].count; ++h) DsMap_Destroy(h);
  for (int h = 0; h < g_DsTables[DS_KIND_LIST].count; ++h) DsList_Destroy(h);
  DsTable& stacks = g_DsTables[DS_KIND_STACK];
  for (int h = 0; h < stacks.count; ++h) {
    delete static_cast<CDS_Stack*>(stacks.slots[h]);
    stacks.slots[h] = nullptr;
  }
  DsTable& queues = g_DsTables[DS_KIND_QUEUE];
  for (int h = 0; h < queues.count; ++h) {
    delete static_cast<CDS_Queue*>(queues.slots[h]);
    queues.slots[h] = nullptr;
  }
  DsTable& grids = g_DsTables[DS_KIND_GRID];
  for (int h = 0; h < grids.count; ++h) {
    delete static_cast<CDS_Grid*>(grids.slots[h]);
    grids.slots[h] = nullptr;
  }
  DsTable& priorities = g_DsTables[DS_KIND_PRIORITY];
  for (int h = 0; h < priorities.count; ++h) {
    delete static_cast<CDS_Priority*>(priorities.slots[h]);
    priorities.slots[h] = nullptr;
  }
  // The next game in this process starts with empty tables and the first precision.
  for (DsTable& t : g_DsTables) {
    MemFree(t.slots);
    t = DsTable{};
  }
  g_DsPrecision = DS_DEFAULT_PRECISION;
  g_Async.loadMap = -1;
}

