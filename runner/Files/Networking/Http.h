#pragma once
// HTTP requests on the asynchronous request list (Async.h): one worker thread per
// request, at most 8 at a time; further requests wait in the list (states 8, 9, 10) and
// start, oldest first, as threads end. A worker always ends in state 7: success and
// failure show only in the result map its process callback builds.
#include <cstdint>

#include "Files/Run/Async.h"

constexpr int HTTP_MAX_THREADS = 8;
constexpr int HTTP_INITIAL_DATA_SIZE = 131072;
// The largest response kept; a bigger one (announced or received) is dropped and its
// result reports "status" -1.
constexpr int64_t HTTP_MAX_RESPONSE = 256 * 1024 * 1024;

struct HTTP_REQ_CONTEXT_WIN32 : HTTP_REQ_CONTEXT {
  int32_t m_bodyLength = 0;    // request body bytes at the start of m_pData
  char* m_pErrorText = nullptr;  // 512 bytes, made on the first error
  bool m_tooLarge = false;     // the response passed HTTP_MAX_RESPONSE

  using HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT;
  ~HTTP_REQ_CONTEXT_WIN32() override;
};

struct HTTP_REQ_CONTEXT_FULL : HTTP_REQ_CONTEXT_WIN32 {
  char* m_pMethod = nullptr;
  char* m_pHeaders = nullptr;
  bool m_noCookies = false;

  using HTTP_REQ_CONTEXT_WIN32::HTTP_REQ_CONTEXT_WIN32;
  ~HTTP_REQ_CONTEXT_FULL() override;
};

// Start a request; the context's id.
int Http_Get(const char* url, HttpProcessCallback process, HttpCompletionCallback completion, void* userData);
int Http_PostString(const char* url, const char* body, HttpProcessCallback process, HttpCompletionCallback completion,
                    void* userData);
// bodySize -1: the body is a text (its length is taken).
int Http_Request(const char* url, const char* method, const char* headers, const void* body,
                 HttpProcessCallback process, HttpCompletionCallback completion, void* userData, int bodySize,
                 bool noCookies);

// The thread pass of the asynchronous stage: ended workers are joined, their contexts
// complete, and waiting requests start in the freed places.
void Http_ReapThreads();
// Stops every worker (their transfers are abandoned) and waits for them.
void Http_StopAll();
// Worker threads running now.
int Http_ThreadCount();
// Set by the request-starting built-ins; enables the "HttpError:%s\n" log line.
void Http_SetInUse(bool inUse);

// The header block of http_request from a ds_map: "Key: value\r\n" per entry in map
// order; a Content-Length key (any case) limits *bodySize, a Cookie key sets
// *noCookies. A new memory-manager text.
char* Http_BuildHeaderString(int headerMap, int* bodySize, bool* noCookies);

// The http_* built-ins (registered with the file group).
void Http_RegisterFunctions();
