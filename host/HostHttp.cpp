#include "host/HostHttp.h"

#include <curl/curl.h>
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {
std::once_flag s_globalInit;
CURLcode s_globalResult = CURLE_OK;

struct Transfer {
  const HostHttpCallbacks* callbacks;
  std::string head;  // the header lines of the latest response
  int status = 0;
  bool headSent = false;
  bool receiving = false;
};

int64_t ContentLengthOf(const std::string& head) {
  size_t at = 0;
  while (at < head.size()) {
    size_t end = head.find('\n', at);
    if (end == std::string::npos) end = head.size();
    const std::string line = head.substr(at, end - at);
    at = end + 1;
    static const char kKey[] = "content-length:";
    if (line.size() < sizeof kKey - 1) continue;
    bool match = true;
    for (size_t i = 0; i + 1 < sizeof kKey && match; ++i) {
      char c = line[i];
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      match = c == kKey[i];
    }
    if (!match) continue;
    const char* p = line.c_str() + sizeof kKey - 1;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p < '0' || *p > '9') return -1;
    char* stop = nullptr;
    const long long v = std::strtoll(p, &stop, 10);
    return v < 0 ? -1 : (int64_t)v;
  }
  return -1;
}

void SendHead(Transfer* t) {
  if (t->headSent) return;
  t->headSent = true;
  if (t->callbacks->onHead) t->callbacks->onHead(t->callbacks->user, t->status, t->head.c_str(), ContentLengthOf(t->head));
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  Transfer* t = (Transfer*)user;
  const size_t n = size * count;
  // Each response (a redirect, an interim 100) starts its own head: keep the last one.
  if (n >= 5 && std::strncmp(data, "HTTP/", 5) == 0) {
    t->head.clear();
    const char* space = (const char*)std::memchr(data, ' ', n);
    t->status = space ? std::atoi(space + 1) : 0;
  }
  t->head.append(data, n);
  return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  Transfer* t = (Transfer*)user;
  const size_t n = size * count;
  t->receiving = true;
  SendHead(t);
  if (t->callbacks->onData && !t->callbacks->onData(t->callbacks->user, data, n)) return 0;
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  Transfer* t = (Transfer*)user;
  return t->callbacks->shouldStop && t->callbacks->shouldStop(t->callbacks->user) ? 1 : 0;
}

int StageOf(CURLcode code, const Transfer& t) {
  switch (code) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return HOST_HTTP_FAILED_URL;
    default:
      return t.receiving || t.headSent ? HOST_HTTP_FAILED_RECEIVE : HOST_HTTP_FAILED_SEND;
  }
}
}  // namespace

int Host_HttpPerform(const HostHttpRequest& request, const HostHttpCallbacks& callbacks, int* code, char* errorText,
                     size_t errorSize) {
  std::call_once(s_globalInit, [] { s_globalResult = curl_global_init(CURL_GLOBAL_DEFAULT); });
  auto fail = [&](int stage, int number, const char* message) {
    if (code) *code = number;
    if (errorText && errorSize) std::snprintf(errorText, errorSize, "%s", message ? message : "");
    return stage;
  };
  if (s_globalResult != CURLE_OK) return fail(HOST_HTTP_FAILED_SEND, s_globalResult, curl_easy_strerror(s_globalResult));
  CURL* curl = curl_easy_init();
  if (!curl) return fail(HOST_HTTP_FAILED_SEND, CURLE_OUT_OF_MEMORY, curl_easy_strerror(CURLE_OUT_OF_MEMORY));

  Transfer t;
  t.callbacks = &callbacks;
  char detail[CURL_ERROR_SIZE] = {0};
  const std::string method = request.method ? request.method : "GET";
  curl_slist* headers = nullptr;
  bool hasContentType = false;
  if (request.headers) {
    const std::string block(request.headers);
    size_t at = 0;
    while (at < block.size()) {
      size_t end = block.find_first_of("\r\n", at);
      if (end == std::string::npos) end = block.size();
      const std::string line = block.substr(at, end - at);
      if (!line.empty()) {
        headers = curl_slist_append(headers, line.c_str());
        if (line.size() >= 13 && strncasecmp(line.c_str(), "content-type:", 13) == 0) hasContentType = true;
      }
      at = end + 1;
    }
  }
  // The request carries only what the caller gave: no interim 100-continue exchange,
  // and no form content type of the library's own on a body.
  headers = curl_slist_append(headers, "Expect:");
  if (request.bodyLength > 0 && !hasContentType) headers = curl_slist_append(headers, "Content-Type:");

  curl_easy_setopt(curl, CURLOPT_URL, request.url ? request.url : "");
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 60L);
  // A server that stops sending for a minute is given up.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 32768L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  if (request.agent) curl_easy_setopt(curl, CURLOPT_USERAGENT, request.agent);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  if (method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (request.bodyLength > 0 && request.body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)request.bodyLength);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body);
    if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method != "GET") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  }

  const CURLcode result = curl_easy_perform(curl);
  int stage = HOST_HTTP_OK;
  if (result == CURLE_OK) {
    SendHead(&t);
  } else {
    stage = fail(StageOf(result, t), (int)result, detail[0] ? detail : curl_easy_strerror(result));
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return stage;
}
