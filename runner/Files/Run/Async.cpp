// The request list and the asynchronous stage of the step.
#include "Files/Run/Async.h"

#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/RefString.h"
#include "Files/Networking/Http.h"
#include "Files/Run/Step.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"

AsyncState g_Async;

namespace {
AsyncState& s_async = g_Async;

Mutex* HttpLock() {
  static Mutex* lock = [] {
    Mutex* m = new Mutex();
    Mutex_Init(m, "HttpMutex");
    return m;
  }();
  return lock;
}

struct HttpScope {
  HttpScope() { HttpMutex_Lock(); }
  ~HttpScope() { HttpMutex_Unlock(); }
};

// A map index that may already be gone (destroyed by the delivery or the script).
void DestroyMapIfThere(int index) {
  if (index >= 0 && DsMap_Get(index)) DsMap_Destroy(index);
}

void Unlink(HTTP_REQ_CONTEXT* context) {
  for (HTTP_REQ_CONTEXT** p = &s_async.head; *p; p = &(*p)->m_pNext) {
    if (*p == context) {
      *p = context->m_pNext;
      context->m_pNext = nullptr;
      return;
    }
  }
}

// What a posted result carries.
struct PostedEvent {
  int32_t mapIndex;
  int32_t subtype;
  int32_t bufferIndex;
};

int PostedProcess(HTTP_REQ_CONTEXT*, void* userData, int* mapIndex) {
  const PostedEvent* e = (const PostedEvent*)userData;
  *mapIndex = e->mapIndex;
  return e->subtype;
}

void PostedComplete(HTTP_REQ_CONTEXT* context) {
  PostedEvent* e = (PostedEvent*)context->m_pUserData;
  if (!e) return;
  DestroyMapIfThere(e->mapIndex);
  if (e->bufferIndex != -1) Buffer_Free(e->bufferIndex);
  delete e;
  context->m_pUserData = nullptr;
}

void Post(int mapIndex, int bufferIndex, int subtype) {
  HttpScope lock;
  HTTP_REQ_CONTEXT* context = new HTTP_REQ_CONTEXT(nullptr, 0, PostedProcess, PostedComplete,
                                                   new PostedEvent{mapIndex, subtype, bufferIndex}, true);
  context->m_state = HTTP_STATE_COMPLETE;
}

// The progress event of a context still receiving.
void DeliverProgress(HTTP_REQ_CONTEXT* context) {
  const int map = CreateDsMap(5, "id", (double)context->m_id, (const char*)nullptr, "status", 1.0,
                              (const char*)nullptr, "url", 0.0, context->m_pURL ? context->m_pURL : "",
                              "contentLength", (double)context->m_contentLength.load(), (const char*)nullptr,
                              "sizeDownloaded", (double)context->m_sizeDownloaded.load(), (const char*)nullptr);
  struct Done {
    int map;
    ~Done() {
      DestroyMapIfThere(map);
      g_Async.loadMap = -1;
    }
  } done{map};
  g_Async.loadMap = map;
  Perform_Event_Async(62);
}

// A complete context, already unlinked: its event, then it is gone, whatever way the
// event ends.
void Deliver(HTTP_REQ_CONTEXT* context) {
  struct Done {
    HTTP_REQ_CONTEXT* context;
    ~Done() {
      DestroyMapIfThere(g_Async.loadMap);
      g_Async.loadMap = -1;
      if (context->m_completionCallback) context->m_completionCallback(context);
      delete context;
    }
  } done{context};
  g_Async.loadMap = -1;
  if (!context->m_processCallback) return;
  int map = -1;
  const int subtype = context->m_processCallback(context, context->m_pUserData, &map);
  g_Async.loadMap = map;
  if (subtype >= 60) Perform_Event_Async(subtype);
}
}  // namespace

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url, int dataSize, HttpProcessCallback process,
                                   HttpCompletionCallback completion, void* userData, bool appendToTail) {
  HttpScope lock;
  DsMutexScope ds;
  if (dataSize > 0) {
    m_pData = (uint8_t*)MemAlloc_CodeMain((size_t)dataSize);
    std::memset(m_pData, 0xFF, (size_t)dataSize);
    m_dataSize = dataSize;
  }
  m_processCallback = process;
  m_completionCallback = completion;
  m_pUserData = userData;
  m_pURL = url ? QXStrDup(url) : nullptr;
  m_id = s_async.nextId++;
  m_headerMap = DsMap_Create();
  if (appendToTail && s_async.head) {
    HTTP_REQ_CONTEXT* tail = s_async.head;
    while (tail->m_pNext) tail = tail->m_pNext;
    tail->m_pNext = this;
  } else {
    m_pNext = s_async.head;
    s_async.head = this;
  }
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
  HttpScope lock;
  MemFree(m_pData);
  MemFree(m_pURL);
  if (m_headerMap != -1) {
    DsMutexScope ds;
    DestroyMapIfThere(m_headerMap);
    m_headerMap = -1;
  }
}

void HttpMutex_Lock() { Mutex_Lock(HttpLock()); }
void HttpMutex_Unlock() { Mutex_Unlock(HttpLock()); }

int32_t Async_NextId() {
  HttpScope lock;
  return s_async.nextId;
}

void Async_PostMapEvent(int mapIndex, int subtype) { Post(mapIndex, -1, subtype); }

void Async_PostMapBufferEvent(int mapIndex, int bufferIndex, int subtype) { Post(mapIndex, bufferIndex, subtype); }

void Http_RemoveContext(HTTP_REQ_CONTEXT* context) {
  if (!context) return;
  HttpScope lock;
  Unlink(context);
  delete context;
}

void Async_ForEach(void (*visit)(HTTP_REQ_CONTEXT* context, void* user), void* user) {
  HttpScope lock;
  for (HTTP_REQ_CONTEXT* c = s_async.head; c; c = c->m_pNext) visit(c, user);
}

int Async_PendingCount() {
  HttpScope lock;
  int n = 0;
  for (HTTP_REQ_CONTEXT* c = s_async.head; c; c = c->m_pNext) ++n;
  return n;
}

void Http_ProcessRequests() {
  Http_ReapThreads();
  HttpScope lock;
  DsMutexScope ds;
  HTTP_REQ_CONTEXT* c = s_async.head;
  while (c) {
    if (!c->m_active) {
      c = c->m_pNext;
      continue;
    }
    if (c->m_pollCallback) c->m_pollCallback(c);
    const int state = c->m_state.load();
    if (state == HTTP_STATE_RECEIVING && c->m_processCallback) {
      DeliverProgress(c);
    } else if (state == HTTP_STATE_COMPLETE) {
      Unlink(c);
      Deliver(c);
      c = s_async.head;
      continue;
    }
    c = c->m_pNext;
  }
}

void Async_Clear() {
  Http_StopAll();
  HttpScope lock;
  DsMutexScope ds;
  while (HTTP_REQ_CONTEXT* c = s_async.head) {
    s_async.head = c->m_pNext;
    c->m_pNext = nullptr;
    if (c->m_completionCallback) c->m_completionCallback(c);
    delete c;
  }
  if (g_Async.loadMap >= 0) DestroyMapIfThere(g_Async.loadMap);
  g_Async = AsyncState{};
}
