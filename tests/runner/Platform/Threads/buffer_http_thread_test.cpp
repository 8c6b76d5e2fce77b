// Threads around buffers and asynchronous results: the buffer table made and emptied
// by several threads while another looks buffers up, and HTTP workers running while
// other threads post results.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Networking/Http.h"
#include "Files/Run/Async.h"
#include "Files/Support/Support_Data_Structures.h"
#include "fixtures/BufferWorld.h"
#include "fixtures/LoopbackHttpServer.h"

namespace {
TEST(BufferThreadTest, TheTableGrowsWhileOtherThreadsLookBuffersUp) {
  // Buffers that stay while the table grows under them: the reader uses them; of the
  // others it only looks at the slots (their buffers are their makers').
  BufferTable_Reset();
  std::vector<int> stable;
  for (int i = 0; i < 10; ++i) stable.push_back(Buffer_Create(8, BUFFER_FIXED, 4));
  std::atomic<bool> done{false};
  std::atomic<int> seen{0};
  // The reader makes at least one pass: on a loaded machine the makers can be done
  // before it first runs.
  std::thread reader([&] {
    do {
      for (int index : stable) seen += Buffer_Get(index)->m_alignment == 4;
      for (int i = 0; i < 700; ++i) seen += Buffer_Get(i) != nullptr;
    } while (!done);
  });
  std::vector<std::thread> makers;
  for (int t = 0; t < 4; ++t) {
    makers.emplace_back([] {
      std::vector<int> mine;
      for (int i = 0; i < 150; ++i) mine.push_back(Buffer_Create(16, BUFFER_GROW, 1));
      for (int index : mine) Buffer_Free(index);
    });
  }
  for (std::thread& t : makers) t.join();
  done = true;
  reader.join();
  int last = 0, capacity = 0;
  EXPECT_EQ(Buffer_CountUsed(&last, &capacity), 10);
  EXPECT_GE(capacity, 256);  // 160 buffers at least were alive at once
  EXPECT_GT(seen.load(), 0);
  BufferTable_Reset();
}

class HttpThreadTest : public buftest::BufferWorld {};

TEST_F(HttpThreadTest, WorkersAndPostingThreadsShareTheRequestList) {
  setenv("no_proxy", "*", 1);
  kwtest::LoopbackHttpServer server([](const std::string&) { return kwtest::LoopbackHttpServer::Response(200, "x"); });
  for (int i = 0; i < 3; ++i) Call("http_get", {Str(server.Url("/").c_str())});
  std::thread poster([] {
    for (int i = 0; i < 20; ++i) Async_PostMapEvent(CreateDsMap(1, "n", (double)i, (const char*)nullptr), 70);
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while ((Http_ThreadCount() > 0 || Async_PendingCount() > 0) && std::chrono::steady_clock::now() < deadline) {
    Stage();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  poster.join();
  Stage();
  int results = 0;
  for (const std::string& e : buftest::Events()) results += e.rfind("62 ", 0) == 0 && e.find("http_status=200") != std::string::npos;
  EXPECT_EQ(results, 3);
  EXPECT_EQ(Async_PendingCount(), 0);
}
}  // namespace
