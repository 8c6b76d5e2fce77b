#pragma once
// Asynchronous results: everything that reaches the scripts later than the call that
// asked for it (HTTP requests, buffer saves and loads, unzipping, network events,
// dialogs, loaders on other threads) travels as one request context in one list. Once
// a frame, in the step's asynchronous stage, the game thread walks the list from its
// head: a context in state 7 (complete) is unlinked, its process callback builds the
// `async_load` map and names the asynchronous Other event to perform, the event runs,
// the map is destroyed, the completion callback frees what the context owned, and the
// walk starts again at the head (so a result posted from inside an event is delivered
// in the same pass). Contexts may be made on any thread.
//
// Lock order: "HttpMutex" before "DsMutex"; both are held while events run (both are
// recursive, so a handler may start requests and post results).
#include <atomic>
#include <cstdint>

struct HTTP_REQ_CONTEXT;

// On the game thread with both locks held: builds the map (its index to *mapIndex) and
// returns the event subtype; below 60 performs nothing.
typedef int (*HttpProcessCallback)(HTTP_REQ_CONTEXT* context, void* userData, int* mapIndex);
// After the event, before the context is deleted: frees what userData owns.
typedef void (*HttpCompletionCallback)(HTTP_REQ_CONTEXT* context);
// Every frame while the context is listed (work done on the game thread).
typedef void (*HttpPollCallback)(HTTP_REQ_CONTEXT* context);

enum HttpRequestState : int32_t {
  HTTP_STATE_CREATED = 1,
  HTTP_STATE_RECEIVING = 3,   // headers in, body being read: a progress event each frame
  HTTP_STATE_OPENED = 5,
  HTTP_STATE_OPENED_POST = 6,
  HTTP_STATE_COMPLETE = 7,
  HTTP_STATE_WAIT_POST = 8,   // waiting for a worker thread
  HTTP_STATE_WAIT_GET = 9,
  HTTP_STATE_WAIT_FULL = 10,
};

struct HTTP_REQ_CONTEXT {
  HTTP_REQ_CONTEXT* m_pNext = nullptr;
  uint8_t* m_pData = nullptr;  // dataSize bytes: a request body, then the response
  void* m_pUserData = nullptr;
  char* m_pURL = nullptr;
  HttpProcessCallback m_processCallback = nullptr;
  HttpCompletionCallback m_completionCallback = nullptr;
  HttpPollCallback m_pollCallback = nullptr;
  bool m_active = true;
  std::atomic<int32_t> m_state{HTTP_STATE_CREATED};
  int32_t m_id = 0;
  std::atomic<int32_t> m_httpStatus{200};
  int32_t m_headerMap = -1;
  int32_t m_dataSize = 0;
  std::atomic<int32_t> m_sizeDownloaded{0};
  std::atomic<int32_t> m_contentLength{-1};

  // Under "HttpMutex" and "DsMutex": the data block (filled with 0xFF), the id from the
  // shared counter, an empty header map, and the context linked at the tail (when asked
  // and the list is not empty) or at the head.
  HTTP_REQ_CONTEXT(const char* url, int dataSize, HttpProcessCallback process, HttpCompletionCallback completion,
                   void* userData, bool appendToTail);
  // Frees the data, the URL and the header map; does not unlink (whoever deletes a
  // context unlinks it first).
  virtual ~HTTP_REQ_CONTEXT();
  HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
  HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;
};

struct AsyncState {
  HTTP_REQ_CONTEXT* head = nullptr;  // the request list (under "HttpMutex")
  int32_t nextId = 0;                // the id the next context takes
  // The map of the result being delivered (the `async_load` built-in), -1 otherwise.
  int32_t loadMap = -1;
  bool operator==(const AsyncState&) const = default;
};
extern AsyncState g_Async;

// The request list's lock.
void HttpMutex_Lock();
void HttpMutex_Unlock();
// The id the next context takes.
int32_t Async_NextId();

// Queues a finished result: the map and the asynchronous subtype (60 to 80) that
// delivers it; the map is destroyed after the event. From any thread.
void Async_PostMapEvent(int mapIndex, int subtype);
// The same, and the buffer is freed after the event.
void Async_PostMapBufferEvent(int mapIndex, int bufferIndex, int subtype);
// Unlinks (when listed) and deletes a context.
void Http_RemoveContext(HTTP_REQ_CONTEXT* context);
// Calls visit for each listed context, head first, under "HttpMutex".
void Async_ForEach(void (*visit)(HTTP_REQ_CONTEXT* context, void* user), void* user);
// Contexts in the list.
int Async_PendingCount();
// The asynchronous stage of the step (see the top of this file).
void Http_ProcessRequests();
// Empties the list without delivering: running requests are stopped, completion
// callbacks run and maps are destroyed (shut-down, the runner's reset); the state's
// start values.
void Async_Clear();
