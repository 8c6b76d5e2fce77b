#pragma once
// Asynchronous results: a finished request (HTTP, a dialog, a loader on another
// thread, ...) is queued with the map that describes it and the Other event subtype
// that delivers it. The step's asynchronous stage hands each queued result to the
// game: `async_load` holds the map while the event is performed, then the map is
// destroyed and `async_load` goes back to -1.
//
// Posting is safe from any thread; delivery runs on the game thread.
#include <cstdint>
#include <vector>

struct AsyncResult {
  int mapIndex;
  int subtype;
  bool operator==(const AsyncResult&) const = default;
};
struct AsyncState {
  // Results waiting for the next asynchronous stage (guarded by the queue's lock).
  std::vector<AsyncResult> queue;
  // The map of the result being delivered (the `async_load` built-in), -1 otherwise.
  int32_t loadMap = -1;
  bool operator==(const AsyncState&) const = default;
};
extern AsyncState g_Async;

// Queues a result: the map and the asynchronous subtype (60 to 80) that delivers it.
void Async_PostMapEvent(int mapIndex, int subtype);
// Results waiting for the next asynchronous stage.
int Async_PendingCount();
// The asynchronous stage: delivers the results queued before it began, in order.
// A runtime error from a handler passes on; the results after it stay queued.
void Http_ProcessRequests();
// Drops every queued result, destroying its map (game end): the start values.
void Async_Clear();
