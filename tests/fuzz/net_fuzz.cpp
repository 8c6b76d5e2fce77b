// Feeds arbitrary bytes to the packet readers as a peer would send them: through one
// end of a connected pair of local stream sockets, in chunks whose size the input's
// second byte picks, into a client socket (framing reassembly, debugger packets), a
// server's client awaiting its login, a WebSocket server's client (upgrade request,
// then frames, fragments, pings) or a client running the connect handshake; and as
// datagrams to the reliable-UDP reader and a datagram socket's unframing.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Console.h"
#include "Files/Networking/Network.h"
#include "Files/Networking/WebSocket.h"
#include "Files/Networking/qxServer.h"
#include "Files/Networking/qxSocket.h"
#include "Files/Run/Async.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "host/HostSocket.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  return 0;
}

namespace {
void Stream(int mode, int chunk, const uint8_t* bytes, size_t n) {
  int peer = -1, local = -1;
  if (!Host_SocketPair(&peer, &local)) return;
  Host_SocketSetNonBlocking(local, true);
  qxServer* server = nullptr;
  int kind = eSocketType_tcp;
  if (mode == 1 || mode == 2) {
    kind = mode == 2 ? eSocketType_ws : eSocketType_tcp;
    server = new qxServer(false);
    server->kind = kind;
    server->clients = new qxSocketSet();
    server->scratch = new qxSocketSet();
  }
  qxSocket* s = new qxSocket(local, kind, true);
  const int entry = SocketTable_Alloc();
  g_Network.table[entry].socket = s;
  g_Network.table[entry].isServerClient = server != nullptr;
  s->id = entry;
  if (server) {
    s->server = server;
    s->clientState = mode == 2 ? CLIENT_STATE_UPGRADE : CLIENT_STATE_LOGIN;
    server->clients->Add(s);
    server->clientCount = 1;
  }
  if (mode == 3) {
    s->handshakeEnabled = true;
    s->handshakeStep = 0;
    ProcessKWSHandshake(s);
  }
  bool gone = false;
  for (size_t at = 0; at < n && !gone; at += (size_t)chunk) {
    const size_t count = n - at < (size_t)chunk ? n - at : (size_t)chunk;
    if (Host_SocketSend(peer, bytes + at, count) < 0) break;
    if (mode == 3) {
      const int r = ProcessKWSHandshake(s);
      if (r == 0) break;
      if (r == 2) mode = 0;  // the rest is packets
      continue;
    }
    gone = s->ProcessStream(server) == qxSocket::STREAM_GONE;
  }
  Host_SocketClose(peer);
  FreeAllSockets();
  delete server;
}

void Datagram(const uint8_t* bytes, size_t n) {
  const uint8_t* payload = nullptr;
  int length = 0;
  if (Rely_Unwrap(0, bytes, (int)n, "127.0.0.1", 9, &payload, &length)) {
    qxSocket s(eSocketType_udp);
    const uint8_t* cursor = payload;
    const uint8_t* end = payload + length;
    const uint8_t* packet = nullptr;
    int packetLength = 0;
    if (s.UnpackKWS(&cursor, &end, &packet, &packetLength) == UNPACK_PACKET && packetLength > 0) {
      volatile uint8_t last = packet[packetLength - 1];
      (void)last;
    }
  }
  WebSocketURL url;
  char* error = nullptr;
  char text[257];
  const size_t t = n < 256 ? n : 256;
  std::memcpy(text, bytes, t);
  text[t] = 0;
  WebSocketURL_Parse(text, (n & 1) != 0, &url, &error);
  MemFree(error);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 8192) return 0;
  const int mode = data[0] % 5;
  const int chunk = data[1] % 64 + 1;
  if (mode == 4) {
    Datagram(data + 2, size - 2);
  } else {
    Stream(mode, chunk, data + 2, size - 2);
  }
  Rely_FreeAll();
  Async_Clear();
  BufferTable_Reset();
  DS_FreeAll();
  return 0;
}
