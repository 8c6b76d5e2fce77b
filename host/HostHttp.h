#pragma once
// HTTP requests for the runner's request workers: one blocking request on the calling
// thread over libcurl, one easy handle each. TLS certificates are verified, the proxy
// comes from the environment (http_proxy, https_proxy, no_proxy), only http and https
// are spoken (redirects included) and the request agent is the caller's.
#include <cstddef>
#include <cstdint>

struct HostHttpRequest {
  const char* url = nullptr;
  const char* method = "GET";
  const char* agent = nullptr;
  const char* headers = nullptr;  // "Key: value\r\n" lines, or null
  const void* body = nullptr;     // sent when bodyLength > 0
  size_t bodyLength = 0;
  bool noCookies = false;
};

struct HostHttpCallbacks {
  void* user = nullptr;
  // Once, when the final response's head is in (before its first body bytes, or at the
  // end for a response without a body): the status code, the raw header lines (the
  // status line first, each line ending in CR LF) and the Content-Length value
  // (-1 when absent or not a number).
  void (*onHead)(void* user, int status, const char* rawHeaders, int64_t contentLength) = nullptr;
  // A piece of the body; false ends the transfer (a read failure).
  bool (*onData)(void* user, const void* bytes, size_t count) = nullptr;
  // Asked now and then while the request waits; true abandons it (a read failure).
  bool (*shouldStop)(void* user) = nullptr;
};

// Where a request failed.
enum HostHttpStage : int32_t {
  HOST_HTTP_OK = 0,
  HOST_HTTP_FAILED_URL = 1,      // the URL could not be understood
  HOST_HTTP_FAILED_SEND = 2,     // no answer: name lookup, connection, TLS, sending
  HOST_HTTP_FAILED_RECEIVE = 3,  // the answer broke off or was refused by onData
};

// Performs the request; the result is its stage, the library's error number goes to
// *code and its message to errorText (both untouched on success).
int Host_HttpPerform(const HostHttpRequest& request, const HostHttpCallbacks& callbacks, int* code, char* errorText,
                     size_t errorSize);
