// The queue of asynchronous results and their delivery in the step.
#include "Files/Run/Async.h"

#include <mutex>

#include "Files/Run/Step.h"
#include "Files/Support/Support_Data_Structures.h"

AsyncState g_Async;

namespace {
std::mutex s_lock;  // of the queue: results are posted from any thread

void DestroyMap(int mapIndex) {
  if (mapIndex >= 0) DsMap_Destroy(mapIndex);
}

// Puts the results a handler's error left undelivered back in front of any that were
// posted meanwhile.
void Requeue(std::vector<AsyncResult>& batch, size_t from) {
  if (from >= batch.size()) return;
  std::lock_guard<std::mutex> guard(s_lock);
  g_Async.queue.insert(g_Async.queue.begin(), batch.begin() + (std::ptrdiff_t)from, batch.end());
}
}  // namespace

void Async_PostMapEvent(int mapIndex, int subtype) {
  std::lock_guard<std::mutex> guard(s_lock);
  g_Async.queue.push_back(AsyncResult{mapIndex, subtype});
}

int Async_PendingCount() {
  std::lock_guard<std::mutex> guard(s_lock);
  return (int)g_Async.queue.size();
}

void Http_ProcessRequests() {
  std::vector<AsyncResult> batch;
  {
    std::lock_guard<std::mutex> guard(s_lock);
    if (g_Async.queue.empty()) return;
    batch.swap(g_Async.queue);
  }
  size_t next = 0;
  // Whatever way the delivery ends, async_load is idle again, the delivered result's
  // map is gone and the undelivered results wait for the next stage.
  struct Delivery {
    std::vector<AsyncResult>& batch;
    size_t& next;
    ~Delivery() {
      if (g_Async.loadMap >= 0) DestroyMap(g_Async.loadMap);
      g_Async.loadMap = -1;
      Requeue(batch, next);
    }
  } delivery{batch, next};
  while (next < batch.size()) {
    const AsyncResult r = batch[next++];
    g_Async.loadMap = r.mapIndex;
    Perform_Event_Async(r.subtype);
    DestroyMap(g_Async.loadMap);
    g_Async.loadMap = -1;
  }
}

void Async_Clear() {
  std::vector<AsyncResult> dropped;
  {
    std::lock_guard<std::mutex> guard(s_lock);
    dropped.swap(g_Async.queue);
  }
  for (const AsyncResult& r : dropped) DestroyMap(r.mapIndex);
  g_Async.loadMap = -1;
}
