// HTTP requests: the worker threads over the host's HTTP layer, their table, the
// result maps and the http_* built-ins.
#include "Files/Networking/Http.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/IO/LoadSave.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_File.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "host/HostHttp.h"

namespace {
constexpr int HTTP_ERROR_TEXT = 512;
constexpr int HTTP_READ_CHUNK = 32768;
const char* const HTTP_AGENT = "Kettleworks HTTP";

struct HttpThread {
  ThreadRecord* record;
  HTTP_REQ_CONTEXT_WIN32* context;
};

struct HttpState {
  HttpThread threads[HTTP_MAX_THREADS] = {};
  int count = 0;
  bool inUse = false;
};
HttpState s_http;

// --- the worker --------------------------------------------------------------------------------

void SetError(HTTP_REQ_CONTEXT_WIN32* c, const char* label, const char* message) {
  if (!c->m_pErrorText) c->m_pErrorText = (char*)MemAllocZero_CodeMain(HTTP_ERROR_TEXT);
  std::snprintf(c->m_pErrorText, HTTP_ERROR_TEXT, "%s: %s\n", label, message ? message : "");
}

struct WorkerLink {
  HTTP_REQ_CONTEXT_WIN32* context;
  ThreadRecord* record;
};

// Grows the response block to hold at least `need` bytes; false (and the response
// dropped) past the limit.
bool Reserve(HTTP_REQ_CONTEXT_WIN32* c, int64_t need) {
  if (need > HTTP_MAX_RESPONSE) {
    c->m_tooLarge = true;
    c->m_sizeDownloaded = 0;
    return false;
  }
  if (need <= c->m_dataSize) return true;
  int64_t grown = (int64_t)c->m_dataSize * 3 / 2;
  if (grown < need) grown = need;
  if (grown > HTTP_MAX_RESPONSE + 1) grown = HTTP_MAX_RESPONSE + 1;
  c->m_pData = (uint8_t*)MemRealloc_CodeMain(c->m_pData, (size_t)grown);
  c->m_dataSize = (int32_t)grown;
  return true;
}

void OnHead(void* user, int status, const char* rawHeaders, int64_t contentLength) {
  HTTP_REQ_CONTEXT_WIN32* c = ((WorkerLink*)user)->context;
  c->m_httpStatus = status;
  {
    DsMutexScope ds;
    const char* line = rawHeaders ? rawHeaders : "";
    while (*line) {
      const char* end = line;
      while (*end && *end != '\r' && *end != '\n') ++end;
      const std::string text(line, (size_t)(end - line));
      const size_t colon = text.find(": ");
      if (colon != std::string::npos) {
        CDS_Map* map = DsMap_Get(c->m_headerMap);
        // The first value of a repeated key is kept.
        if (map) map->AddByName(text.substr(0, colon).c_str(), 0.0, text.substr(colon + 2).c_str());
      }
      line = *end ? end + 1 : end;
    }
  }
  c->m_state = HTTP_STATE_RECEIVING;
  if (contentLength >= 0) {
    c->m_contentLength = contentLength > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)contentLength;
    // The announced length sizes the block only up to the limit: a bigger one is
    // refused before anything is allocated.
    if (contentLength > c->m_dataSize) Reserve(c, contentLength + 1);
  }
}

bool OnData(void* user, const void* bytes, size_t count) {
  HTTP_REQ_CONTEXT_WIN32* c = ((WorkerLink*)user)->context;
  if (c->m_tooLarge) return false;
  const int64_t have = c->m_sizeDownloaded;
  if (!Reserve(c, have + (int64_t)count)) return false;
  std::memcpy(c->m_pData + have, bytes, count);
  c->m_sizeDownloaded = (int32_t)(have + (int64_t)count);
  return true;
}

bool ShouldStop(void* user) { return ((WorkerLink*)user)->record->StopRequested(); }

int HttpWorker(ThreadRecord* record) {
  HTTP_REQ_CONTEXT_WIN32* c = (HTTP_REQ_CONTEXT_WIN32*)record->m_pData;
  HTTP_REQ_CONTEXT_FULL* full = dynamic_cast<HTTP_REQ_CONTEXT_FULL*>(c);
  HostHttpRequest request;
  request.url = c->m_pURL;
  request.agent = HTTP_AGENT;
  if (full) {
    request.method = full->m_pMethod ? full->m_pMethod : "GET";
    request.headers = full->m_pHeaders;
    request.noCookies = full->m_noCookies;
    if (std::strcmp(request.method, "POST") == 0) {
      c->m_state = HTTP_STATE_OPENED_POST;
    } else if (std::strcmp(request.method, "GET") == 0) {
      c->m_state = HTTP_STATE_OPENED;
    }
  } else if (c->m_bodyLength > 0) {
    request.method = "POST";
    request.headers = "Content-Type: application/x-www-form-urlencoded\r\n";
    c->m_state = HTTP_STATE_OPENED;
  } else {
    c->m_state = HTTP_STATE_OPENED;
  }
  // The body goes out from a copy: the response is written over the same block.
  std::string body;
  if (c->m_bodyLength > 0) body.assign((const char*)c->m_pData, (size_t)c->m_bodyLength);
  request.body = body.data();
  request.bodyLength = body.size();

  WorkerLink link{c, record};
  HostHttpCallbacks callbacks;
  callbacks.user = &link;
  callbacks.onHead = OnHead;
  callbacks.onData = OnData;
  callbacks.shouldStop = ShouldStop;
  int code = 0;
  char message[256] = "";
  const int stage = Host_HttpPerform(request, callbacks, &code, message, sizeof message);
  if (c->m_tooLarge) {
    c->m_sizeDownloaded = 0;
    SetError(c, "InternetReadFile", "the response is larger than the runner accepts");
    return -1;
  }
  switch (stage) {
    case HOST_HTTP_OK:
      return 0;
    case HOST_HTTP_FAILED_URL:
      SetError(c, "InternetCanonicalizeUrl", message);
      return -1;
    case HOST_HTTP_FAILED_SEND:
      SetError(c, "HttpSendRequest", message);
      return -1;
    default:
      SetError(c, "InternetReadFile", message);
      return -1;
  }
}

// Starts the worker of a context: false when all threads are busy (the caller marks it
// waiting). A thread that cannot be made leaves the context complete, so its event
// still reports the failure.
bool StartThread(HTTP_REQ_CONTEXT_WIN32* c) {
  if (s_http.count >= HTTP_MAX_THREADS) return false;
  ThreadRecord* record = new ThreadRecord();
  if (!Thread_Start(record, HttpWorker, c, "Http Thread", THREAD_PRIORITY_NORMAL)) {
    Console_DebugPrintf("Create Http Thread: error %d\n", record->m_lastError);
    SetError(c, "Create Http Thread", "the thread could not be made");
    delete record;
    c->m_state = HTTP_STATE_COMPLETE;
    return true;
  }
  s_http.threads[s_http.count++] = HttpThread{record, c};
  return true;
}

void StartOrWait(HTTP_REQ_CONTEXT_WIN32* c, int waitState) {
  if (!StartThread(c)) c->m_state = waitState;
}

// --- result maps -------------------------------------------------------------------------------

// The downloaded bytes as a text: copied with a zero after them, so it ends at the
// first zero byte.
char* ResultText(HTTP_REQ_CONTEXT* c) {
  const int n = c->m_sizeDownloaded;
  char* text = (char*)MemAlloc_CodeMain((size_t)n + 1);
  if (n > 0) std::memcpy(text, c->m_pData, (size_t)n);
  text[n] = 0;
  return text;
}

int TextResult(HTTP_REQ_CONTEXT* c, void* userData, int* mapIndex) {
  char* text = ResultText(c);
  const int n = c->m_sizeDownloaded;
  *mapIndex = CreateDsMap(6, "id", (double)c->m_id, (const char*)nullptr, "url", 0.0, c->m_pURL ? c->m_pURL : "",
                          "result", 0.0, text, "http_status", (double)c->m_httpStatus.load(), (const char*)nullptr,
                          "response_headers", (double)c->m_headerMap, (const char*)nullptr, "status",
                          n > 0 ? 0.0 : -1.0, (const char*)nullptr);
  MemFree(text);
  if (userData) {
    MemFree(userData);
    c->m_pUserData = nullptr;
  }
  return 62;
}

int FileResult(HTTP_REQ_CONTEXT* c, void* userData, int* mapIndex) {
  const char* path = (const char*)userData;
  const int n = c->m_sizeDownloaded;
  const bool written = path && path[0] && LoadSave_WriteSaveFile(path, c->m_pData, n);
  *mapIndex = CreateDsMap(6, "id", (double)c->m_id, (const char*)nullptr, "url", 0.0, c->m_pURL ? c->m_pURL : "",
                          "result", 0.0, path ? path : "", "http_status", (double)c->m_httpStatus.load(),
                          (const char*)nullptr, "response_headers", (double)c->m_headerMap, (const char*)nullptr,
                          "status", written ? 0.0 : -1.0, (const char*)nullptr);
  MemFree(userData);
  c->m_pUserData = nullptr;
  return 62;
}

// The buffer an http_request writes its response into, kept by pointer: it stays alive
// while the request holds it as a user.
struct BufferTarget {
  IBuffer* buffer;
};

int BufferResult(HTTP_REQ_CONTEXT* c, void* userData, int* mapIndex) {
  BufferTarget* target = (BufferTarget*)userData;
  IBuffer* b = target->buffer;
  const int n = c->m_sizeDownloaded;
  if (n > 0) {
    const int end = IBuffer_CopyMemory(b, c->m_pData, n, 0, n, b->m_position, b->m_type == BUFFER_GROW);
    if (end >= 0) b->m_position = end;
  }
  *mapIndex = CreateDsMap(8, "id", (double)c->m_id, (const char*)nullptr, "url", 0.0, c->m_pURL ? c->m_pURL : "",
                          "result", (double)b->m_position, (const char*)nullptr, "http_status",
                          (double)c->m_httpStatus.load(), (const char*)nullptr, "response_headers",
                          (double)c->m_headerMap, (const char*)nullptr, "contentLength", (double)n,
                          (const char*)nullptr, "sizeDownloaded", (double)n, (const char*)nullptr, "status",
                          n > 0 ? 0.0 : -1.0, (const char*)nullptr);
  return 62;
}

void BufferComplete(HTTP_REQ_CONTEXT* c) {
  BufferTarget* target = (BufferTarget*)c->m_pUserData;
  if (!target) return;
  Buffer_ReleaseUser(target->buffer);
  delete target;
  c->m_pUserData = nullptr;
}

// A completion for contexts whose user data the process callback did not get to free
// (a list emptied without delivering).
void FreeUserData(HTTP_REQ_CONTEXT* c) {
  MemFree(c->m_pUserData);
  c->m_pUserData = nullptr;
}

bool SameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}

bool IsHttpUrl(const RValue* v) {
  if ((v->kind & KIND_MASK) != VALUE_STRING) return false;
  const char* url = RefString_Text(v->pRefString);
  return std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0;
}

// --- built-ins ---------------------------------------------------------------------------------

void F_HttpGet(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1.0);
  Http_SetInUse(true);
  if (!IsHttpUrl(&args[0])) return;
  RValue_SetReal(&result, Http_Get(QXGetArgString(args, 0), TextResult, FreeUserData, nullptr));
}

void F_HttpGetFile(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1.0);
  Http_SetInUse(true);
  if (!IsHttpUrl(&args[0])) return;
  const char* url = QXGetArgString(args, 0);
  char path[2048];
  LoadSave_SaveAreaPath(path, sizeof path, QXGetArgString(args, 1));
  if (path[0]) CreateDirectoriesForFile(path);
  RValue_SetReal(&result, Http_Get(url, FileResult, FreeUserData, QXStrDup(path)));
}

void F_HttpPostString(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1.0);
  Http_SetInUse(true);
  if (!IsHttpUrl(&args[0])) return;
  const char* url = QXGetArgString(args, 0);
  RValue_SetReal(&result, Http_PostString(url, QXGetArgString(args, 1), TextResult, FreeUserData, nullptr));
}

void F_HttpRequest(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1.0);
  Http_SetInUse(true);
  if (!IsHttpUrl(&args[0])) return;
  const std::string url = QXGetArgString(args, 0);
  const std::string method = QXGetArgString(args, 1);
  const int headerMap = QXGetArgInt32(args, 2);
  const RValue* body = &args[3];
  int bodySize = -1;
  bool noCookies = false;
  IBuffer* target = nullptr;
  const void* bytes = nullptr;
  std::string text;
  const uint32_t kind = body->kind & KIND_MASK;
  if (kind == VALUE_STRING) {
    text = RefString_Text(body->pRefString);
    bytes = text.c_str();
  } else if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_REF) {
    IBuffer* b = Buffer_Get(QXGetArgInt32(args, 3));
    if (b && b->m_usedSize != 0) {
      bytes = b->m_pData;
      bodySize = b->m_usedSize;
    } else if (b) {
      target = b;
    }
  }
  if (!bytes) bodySize = 0;
  char* headers = Http_BuildHeaderString(headerMap, &bodySize, &noCookies);
  // The header may shorten the body, never lengthen it past what is there.
  if (kind == VALUE_STRING && (bodySize < 0 || bodySize > (int)text.size())) bodySize = (int)text.size();
  if (bodySize < 0) bodySize = 0;
  int id;
  if (target) {
    Buffer_AddUser(target);
    id = Http_Request(url.c_str(), method.c_str(), headers, nullptr, BufferResult, BufferComplete,
                      new BufferTarget{target}, 0, noCookies);
  } else {
    id = Http_Request(url.c_str(), method.c_str(), headers, bytes, TextResult, FreeUserData, nullptr, bodySize,
                      noCookies);
  }
  MemFree(headers);
  RValue_SetReal(&result, id);
}

void F_HttpGetRequestCrossOrigin(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetStringCopy(&result, "");
}

void F_DoNothing(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}
}  // namespace

// --- contexts ----------------------------------------------------------------------------------

HTTP_REQ_CONTEXT_WIN32::~HTTP_REQ_CONTEXT_WIN32() { MemFree(m_pErrorText); }

HTTP_REQ_CONTEXT_FULL::~HTTP_REQ_CONTEXT_FULL() {
  MemFree(m_pMethod);
  MemFree(m_pHeaders);
}

int Http_Get(const char* url, HttpProcessCallback process, HttpCompletionCallback completion, void* userData) {
  HttpMutex_Lock();
  auto* c = new HTTP_REQ_CONTEXT_WIN32(url, HTTP_INITIAL_DATA_SIZE, process, completion, userData, false);
  const int id = c->m_id;
  StartOrWait(c, HTTP_STATE_WAIT_GET);
  HttpMutex_Unlock();
  return id;
}

int Http_PostString(const char* url, const char* body, HttpProcessCallback process, HttpCompletionCallback completion,
                    void* userData) {
  const size_t length = body ? std::strlen(body) : 0;
  const int dataSize = length + 1 > (size_t)HTTP_INITIAL_DATA_SIZE
                           ? (length + 1 > (size_t)HTTP_MAX_RESPONSE ? (int)HTTP_MAX_RESPONSE : (int)length + 1)
                           : HTTP_INITIAL_DATA_SIZE;
  HttpMutex_Lock();
  auto* c = new HTTP_REQ_CONTEXT_WIN32(url, dataSize, process, completion, userData, false);
  const int id = c->m_id;
  const size_t n = length < (size_t)dataSize ? length : (size_t)dataSize - 1;
  if (n > 0) std::memcpy(c->m_pData, body, n);
  c->m_bodyLength = (int32_t)n;
  StartOrWait(c, HTTP_STATE_WAIT_POST);
  HttpMutex_Unlock();
  return id;
}

int Http_Request(const char* url, const char* method, const char* headers, const void* body,
                 HttpProcessCallback process, HttpCompletionCallback completion, void* userData, int bodySize,
                 bool noCookies) {
  if (body && bodySize < 0) bodySize = (int)std::strlen((const char*)body);
  if (!body || bodySize < 0) bodySize = 0;
  if (bodySize > HTTP_MAX_RESPONSE) bodySize = (int)HTTP_MAX_RESPONSE;
  const int dataSize = bodySize + 1 > HTTP_INITIAL_DATA_SIZE ? bodySize + 1 : HTTP_INITIAL_DATA_SIZE;
  HttpMutex_Lock();
  auto* c = new HTTP_REQ_CONTEXT_FULL(url, dataSize, process, completion, userData, false);
  const int id = c->m_id;
  c->m_pMethod = QXStrDup(method ? method : "GET");
  c->m_pHeaders = QXStrDup(headers ? headers : "");
  c->m_noCookies = noCookies;
  if (bodySize > 0) std::memcpy(c->m_pData, body, (size_t)bodySize);
  c->m_bodyLength = bodySize;
  StartOrWait(c, HTTP_STATE_WAIT_FULL);
  HttpMutex_Unlock();
  return id;
}

namespace {
struct Waiting {
  HTTP_REQ_CONTEXT_WIN32* last = nullptr;
};
void FindWaiting(HTTP_REQ_CONTEXT* c, void* user) {
  const int state = c->m_state;
  if (c->m_active && state >= HTTP_STATE_WAIT_POST && state <= HTTP_STATE_WAIT_FULL) {
    ((Waiting*)user)->last = static_cast<HTTP_REQ_CONTEXT_WIN32*>(c);
  }
}
}  // namespace

void Http_ReapThreads() {
  HttpMutex_Lock();
  for (int i = 0; i < s_http.count;) {
    HttpThread& t = s_http.threads[i];
    if (t.record->m_running.load()) {
      ++i;
      continue;
    }
    Thread_Join(t.record);
    delete t.record;
    HTTP_REQ_CONTEXT_WIN32* c = t.context;
    if (c->m_pErrorText && s_http.inUse) Console_DebugPrintf("HttpError:%s\n", c->m_pErrorText);
    c->m_state = HTTP_STATE_COMPLETE;
    // The last entry takes this place and is looked at in the next frame.
    s_http.threads[i] = s_http.threads[--s_http.count];
    s_http.threads[s_http.count] = HttpThread{};
    Waiting waiting;
    Async_ForEach(FindWaiting, &waiting);
    if (waiting.last) {
      waiting.last->m_state = HTTP_STATE_CREATED;
      StartThread(waiting.last);
    }
    ++i;
  }
  HttpMutex_Unlock();
}

void Http_StopAll() {
  HttpMutex_Lock();
  for (int i = 0; i < s_http.count; ++i) s_http.threads[i].record->RequestStop();
  for (int i = 0; i < s_http.count; ++i) {
    Thread_Join(s_http.threads[i].record);
    delete s_http.threads[i].record;
    s_http.threads[i].context->m_state = HTTP_STATE_COMPLETE;
    s_http.threads[i] = HttpThread{};
  }
  s_http.count = 0;
  HttpMutex_Unlock();
}

int Http_ThreadCount() {
  HttpMutex_Lock();
  const int n = s_http.count;
  HttpMutex_Unlock();
  return n;
}

void Http_SetInUse(bool inUse) { s_http.inUse = inUse; }

char* Http_BuildHeaderString(int headerMap, int* bodySize, bool* noCookies) {
  DsMutexScope ds;
  CDS_Map* map = headerMap >= 0 ? DsMap_Get(headerMap) : nullptr;
  std::string block;
  if (map) {
    for (CHashNode* n = map->FindFirst(); n; n = map->FindNext(n)) {
      if ((n->key.kind & KIND_MASK) != VALUE_STRING) continue;
      const char* key = RefString_Text(n->key.pRefString);
      if (SameIgnoringCase(key, "Content-Length")) {
        const int value = QXGetArgInt32(&n->value, 0);
        if (bodySize && (*bodySize < 0 || value < *bodySize)) *bodySize = value;
      } else if (SameIgnoringCase(key, "Cookie")) {
        if (noCookies) *noCookies = true;
      }
    }
    for (CHashNode* n = map->FindFirst(); n; n = map->FindNext(n)) {
      const bool stringKey = (n->key.kind & KIND_MASK) == VALUE_STRING;
      const std::string key = QXGetArgString(&n->key, 0);
      block += key + ": ";
      if (stringKey && key == "Content-Length") {
        block += std::to_string(bodySize ? *bodySize : 0);
      } else {
        block += QXGetArgString(&n->value, 0);
      }
      block += "\r\n";
    }
  }
  return QXStrDup(block.c_str());
}

void Http_RegisterFunctions() {
  Function_Register("http_post_string", F_HttpPostString, 2, true);
  Function_Register("http_get", F_HttpGet, 1, true);
  Function_Register("http_get_file", F_HttpGetFile, 2, true);
  Function_Register("http_request", F_HttpRequest, 4, true);
  Function_Register("http_get_request_crossorigin", F_HttpGetRequestCrossOrigin, 0, true);
  Function_Register("http_set_request_crossorigin", F_DoNothing, 1, true);
}
