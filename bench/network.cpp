// Sockets over loopback inside one process: framed TCP packets of 64 bytes from a
// client socket to a server's client (send, the pass that reads and unframes them, the
// event each one queues), and the per-frame pass over 1,000 idle sockets. Goals: at
// least 200,000 packets a second; an idle socket under 100 ns a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Networking/Network.h"
#include "Files/Networking/qxSocket.h"
#include "Files/Run/Async.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "host/HostSocket.h"

namespace {
int CreateUdpSocket() {
  const int h = SocketTable_Alloc();
  qxSocket* s = new qxSocket(eSocketType_udp);
  s->id = h;
  s->recvBuffer.Reserve(65536);
  g_Network.table[h].socket = s;
  s->CreateHandle();
  s->Bind(0);
  return h;
}

void BM_FramedPackets(benchmark::State& state) {
  MemoryManager_Init();
  Console_SetStandardOutput(false);
  g_Network.bindAddress = 0x7F000001;
  const int server = Network_CreateServer(0, 0, 4, false);
  const int port = Host_SocketLocalPort(Network_SocketOrListener(server)->handle);
  const int h = SocketTable_Alloc();
  qxSocket* client = new qxSocket(eSocketType_tcp);
  client->id = h;
  client->recvBuffer.Reserve(65536);
  g_Network.table[h].socket = client;
  if (client->Connect("127.0.0.1", port, true) != 0) {
    state.SkipWithError("no connection");
    return;
  }
  Network_Process();  // the admission
  Async_Clear();
  const std::vector<uint8_t> payload(64, 7);
  constexpr int kBatch = 64;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) client->SendPacket(payload.data(), 64);
    int delivered = 0;
    while (delivered < kBatch) {
      Network_Process();
      delivered = Async_PendingCount();
    }
    Async_Clear();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  Network_Reset();
  BufferTable_Reset();
  DS_FreeAll();
}
BENCHMARK(BM_FramedPackets);

void BM_IdleSockets(benchmark::State& state) {
  Console_SetStandardOutput(false);
  g_Network.bindAddress = 0x7F000001;
  const int count = (int)state.range(0);
  for (int i = 0; i < count; ++i) CreateUdpSocket();
  for (auto _ : state) Network_Process();
  state.counters["ns_per_socket"] =
      benchmark::Counter((double)count * (double)state.iterations(), benchmark::Counter::kIsRate |
                                                                        benchmark::Counter::kInvert);
  Network_Reset();
}
BENCHMARK(BM_IdleSockets)->Arg(1000);
}  // namespace
