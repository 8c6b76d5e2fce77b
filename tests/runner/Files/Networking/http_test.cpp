// HTTP requests against a server the test starts on 127.0.0.1: the eight-thread limit,
// the three result forms, failures, the header block and the response size limit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Networking/Http.h"
#include "Files/Run/Async.h"
#include "Files/Support/Support_Data_Structures.h"
#include "fixtures/BufferWorld.h"
#include "fixtures/LoopbackHttpServer.h"
#include "Platform/MemoryManager.h"

using buftest::Events;
using buftest::Real;
using kwtest::LoopbackHttpServer;

namespace {
class HttpTest : public buftest::BufferWorld {
 protected:
  HttpTest() {
    // Requests to the loopback server never go through a proxy of the environment.
    setenv("no_proxy", "*", 1);
  }
  // The result events (not the progress ones) delivered so far.
  std::vector<std::string> Results() {
    std::vector<std::string> r;
    for (const std::string& e : Events()) {
      if (e.find("http_status=") != std::string::npos) r.push_back(e);
    }
    return r;
  }
  // Runs the asynchronous stage until n results are in (10 seconds at most).
  bool StageUntil(size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Results().size() < n && std::chrono::steady_clock::now() < deadline) {
      Stage();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Results().size() >= n;
  }
  static std::vector<int> States() {
    std::vector<int> states;
    Async_ForEach([](HTTP_REQ_CONTEXT* c, void* user) { ((std::vector<int>*)user)->push_back(c->m_state); }, &states);
    return states;
  }
  // The value of a key in a noted event line ("key=value ").
  static std::string Field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "<none>";
    const size_t from = at + key.size() + 2;
    const size_t end = line.find(' ', from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }
};

TEST_F(HttpTest, NineRequestsRunEightAtATimeAndTheNinthStartsWhenOneEnds) {
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Response(200, "ok"); });
  server.Hold();
  std::vector<int> ids;
  for (int i = 0; i < 9; ++i) ids.push_back((int)Call("http_get", {Str(server.Url("/" + std::to_string(i)).c_str())}).val);
  EXPECT_EQ(Http_ThreadCount(), 8);
  std::vector<int> states = States();
  ASSERT_EQ(states.size(), 9u);
  EXPECT_EQ(states.front(), HTTP_STATE_WAIT_GET);  // the newest is at the head
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server.Received() < 8 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Stage();
  EXPECT_EQ(server.Received(), 8);  // the ninth has not gone out
  EXPECT_EQ(States().front(), HTTP_STATE_WAIT_GET);
  server.Release();
  ASSERT_TRUE(StageUntil(9));
  EXPECT_EQ(server.Received(), 9);
  std::vector<std::string> results = Results();
  for (const std::string& r : results) {
    EXPECT_EQ(Field(r, "status"), "0") << r;
    EXPECT_EQ(Field(r, "result"), "ok") << r;
  }
  EXPECT_EQ(Http_ThreadCount(), 0);
  EXPECT_EQ(Async_PendingCount(), 0);
}

TEST_F(HttpTest, AZeroByteCutsTheTextResultButNotTheBufferOne) {
  const std::string body("ab\0cd", 5);
  LoopbackHttpServer server([&](const std::string&) { return LoopbackHttpServer::Response(200, body, "X-Kind: test\r\n"); });
  Call("http_get", {Str(server.Url("/text").c_str())});
  ASSERT_TRUE(StageUntil(1));
  EXPECT_EQ(Field(Results()[0], "result"), "ab");
  EXPECT_EQ(Field(Results()[0], "http_status"), "200");
  EXPECT_EQ(Field(Results()[0], "status"), "0");

  const int into = (int)Call("buffer_create", {Real(0), Real(BUFFER_GROW), Real(1)}).val;
  Call("buffer_write", {Real(into), Real(BUFFER_U8), Real(9)});  // the response goes after it
  Buffer_Get(into)->m_usedSize = 0;  // an empty buffer asks for the response
  const int none = DsMap_Create();
  Call("http_request", {Str(server.Url("/buffer").c_str()), Str("GET"), Real(none), Real(into)});
  EXPECT_EQ(Buffer_Get(into)->m_refCount, 1);
  ASSERT_TRUE(StageUntil(2));
  IBuffer* b = Buffer_Get(into);
  EXPECT_EQ(b->m_refCount, 0);
  EXPECT_EQ(std::string((char*)b->m_pData + 1, 5), body);
  EXPECT_EQ(Field(Results()[1], "result"), "6");
  EXPECT_EQ(Field(Results()[1], "sizeDownloaded"), "5");
}

TEST_F(HttpTest, FailuresStillEndInAnEvent) {
  // Nothing listens: the request never reaches a server.
  Call("http_get", {Str(("http://127.0.0.1:" + std::to_string(LoopbackHttpServer::ClosedPort()) + "/").c_str())});
  ASSERT_TRUE(StageUntil(1));
  EXPECT_EQ(Field(Results()[0], "http_status"), "200");
  EXPECT_EQ(Field(Results()[0], "status"), "-1");

  // An empty answer, and URLs that are not HTTP.
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Response(404, ""); });
  Call("http_get", {Str(server.Url("/empty").c_str())});
  ASSERT_TRUE(StageUntil(2));
  EXPECT_EQ(Field(Results()[1], "http_status"), "404");
  EXPECT_EQ(Field(Results()[1], "status"), "-1");
  EXPECT_EQ(Field(Results()[1], "result"), "");
  EXPECT_EQ(Text("http_get", {Str("ftp://127.0.0.1/x")}), "real -1");
  EXPECT_EQ(Text("http_get", {Str("HTTP://127.0.0.1/x")}), "real -1");
  EXPECT_EQ(Text("http_get", {Real(3)}), "real -1");
  EXPECT_EQ(Async_PendingCount(), 0);
}

TEST_F(HttpTest, AnAnnouncedLengthBeyondTheLimitIsRefused) {
  LoopbackHttpServer server([](const std::string&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\nConnection: close\r\n\r\nabc");
  });
  Call("http_get", {Str(server.Url("/huge").c_str())});
  ASSERT_TRUE(StageUntil(1));
  EXPECT_EQ(Field(Results()[0], "status"), "-1");
  EXPECT_EQ(Field(Results()[0], "result"), "");
}

TEST_F(HttpTest, RequestsCarryTheirMethodHeadersAndBody) {
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Response(201, "made"); });
  Call("http_post_string", {Str(server.Url("/post").c_str()), Str("a=1&b=2")});
  ASSERT_TRUE(StageUntil(1));

  // A lower-case content-length limits a buffer body; the line goes out as written.
  const int body = (int)Call("buffer_create", {Real(16), Real(BUFFER_FIXED), Real(1)}).val;
  Call("buffer_write", {Real(body), Real(BUFFER_TEXT), Str("0123456789")});
  const int headers = DsMap_Create();
  DsMap_AddStringLocked(headers, "content-length", "4");
  DsMap_AddStringLocked(headers, "X-Test", "yes");
  Call("http_request", {Str(server.Url("/put").c_str()), Str("PUT"), Real(headers), Real(body)});
  ASSERT_TRUE(StageUntil(2));
  EXPECT_EQ(Field(Results()[1], "result"), "made");

  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].rfind("POST /post HTTP/1.1\r\n", 0), 0u) << requests[0];
  EXPECT_NE(requests[0].find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos);
  EXPECT_NE(requests[0].find("User-Agent: Kettleworks HTTP\r\n"), std::string::npos);
  EXPECT_EQ(requests[0].substr(requests[0].size() - 7), "a=1&b=2");
  EXPECT_EQ(requests[1].rfind("PUT /put HTTP/1.1\r\n", 0), 0u) << requests[1];
  EXPECT_NE(requests[1].find("content-length: 4\r\n"), std::string::npos) << requests[1];
  EXPECT_NE(requests[1].find("X-Test: yes\r\n"), std::string::npos);
  EXPECT_EQ(requests[1].substr(requests[1].size() - 6), "\r\n0123");
}

TEST_F(HttpTest, HeaderBlockFromAMap) {
  const int map = DsMap_Create();
  DsMap_AddStringLocked(map, "Content-Length", "10");
  DsMap_AddStringLocked(map, "Cookie", "k=v");
  int size = 4;
  bool noCookies = false;
  char* block = Http_BuildHeaderString(map, &size, &noCookies);
  EXPECT_EQ(size, 4);  // the smaller one stays
  EXPECT_TRUE(noCookies);
  const std::string text = block;
  EXPECT_NE(text.find("Content-Length: 4\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Cookie: k=v\r\n"), std::string::npos);
  MemFree(block);
  size = -1;
  block = Http_BuildHeaderString(-1, &size, &noCookies);
  EXPECT_STREQ(block, "");
  MemFree(block);
}

TEST_F(HttpTest, DownloadsToAFileLandInTheSaveArea) {
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Response(200, "file body"); });
  Call("http_get_file", {Str(server.Url("/f").c_str()), Str("downloads/f.txt")});
  ASSERT_TRUE(StageUntil(1));
  EXPECT_EQ(area.Read(area.Save() + "downloads/f.txt"), "file body");
  EXPECT_EQ(Field(Results()[0], "result"), area.Save() + "downloads/f.txt");
  EXPECT_EQ(Field(Results()[0], "status"), "0");
  // A name the sandbox refuses writes nothing and says so.
  Call("http_get_file", {Str(server.Url("/f").c_str()), Str((area.Outside() + "f.txt").c_str())});
  ASSERT_TRUE(StageUntil(2));
  EXPECT_EQ(Field(Results()[1], "status"), "-1");
  EXPECT_FALSE(kwtest::SaveArea::Exists(area.Outside() + "f.txt"));
}
}  // namespace
