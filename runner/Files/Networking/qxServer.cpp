// Servers: accepting and refusing clients, the server side of the login and of the
// WebSocket upgrade, the per-frame passes over clients and datagrams, and the
// WebSocket frame codec of accepted connections.
#include "Files/Networking/qxServer.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Base64.h"
#include "Files/Code/Console.h"
#include "Files/Debug/Debugger.h"
#include "Files/Networking/Network.h"
#include "Files/Networking/WebSocket.h"
#include "Files/Networking/qxSocket.h"
#include "Files/Support/Digest.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "host/HostSocket.h"

namespace {
const char kRefusal[] = "KW:BYE";
const char kWebSocketGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

// The readiness scratch of a server's passes.
struct PollScratch {
  HostSocketPoll entries[qxSocketSet::kCapacity];
  int slots[qxSocketSet::kCapacity];
  qxSocket* sockets[qxSocketSet::kCapacity];
};

void LogUpgradeFailure(int id, const char* why) {
  Console_DebugPrintf("Socket(%d): WS handshake failed (%s).\n", id, why);
}
}  // namespace

// --- the client set ----------------------------------------------------------------------------

void qxSocketSet::Add(qxSocket* socket) {
  for (uint32_t i = 0; i < kCapacity; ++i) {
    if (!sockets[i]) {
      sockets[i] = socket;
      break;
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (handles[i] == socket->handle) return;
  }
  if (count < kCapacity) handles[count++] = socket->handle;
}

bool qxSocketSet::Remove(qxSocket* socket) {
  bool found = false;
  for (uint32_t i = 0; i < kCapacity; ++i) {
    if (sockets[i] == socket) {
      sockets[i] = nullptr;
      found = true;
      break;
    }
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (handles[i] == socket->handle) {
      std::memmove(handles + i, handles + i + 1, (count - i - 1) * sizeof(int));
      --count;
      break;
    }
  }
  return found;
}

// --- the server --------------------------------------------------------------------------------

qxServer::qxServer(bool raw_) : raw(raw_) {
  datagramStore = (uint8_t*)MemAlloc_CodeMain(65536);
  datagramCapacity = 65536;
  Network_EnsureStarted();
}

qxServer::~qxServer() {
  delete listener;
  delete clients;
  delete scratch;
  delete (PollScratch*)pollScratch;
  MemFree(datagramStore);
}

void qxServer::SetId(int handle) {
  id = handle;
  if (listener) listener->id = handle;
}

int qxServer::Init(int kind_, int port, int maxClients_, bool debugger) {
  maxClients = maxClients_;
  kind = kind_;
  if (kind == eSocketType_bluetooth || kind > eSocketType_wss) return -1;
  delete listener;
  listener = new qxSocket(kind);
  listener->isDebugger = debugger;
  if (listener->Open() != 0 || listener->handle < 0) {
    Console_DebugPrintf("Error: Can't open main server socket\n");
    delete listener;
    listener = nullptr;
    return -1;
  }
  int r = listener->Bind(port);
  if (r != 0) {
    Console_DebugPrintf("cannot bind port ");
    delete listener;
    listener = nullptr;
    return r;
  }
  if (Socket_IsStreamKind(kind)) {
    r = listener->Listen(5);
    if (r != 0) {
      Console_DebugPrintf("cannot listen on selected port");
      delete listener;
      listener = nullptr;
      return r;
    }
  } else {
    listener->debugBuffer = new Buffer_Standard(debugBufferSize, BUFFER_GROW, 1);
  }
  listener->port = port;
  delete clients;
  delete scratch;
  clients = new qxSocketSet();
  scratch = new qxSocketSet();
  clients->Add(listener);
  return 0;
}

bool qxServer::RemoveClient(qxSocket* socket) {
  if (!clients || !clients->Remove(socket)) return false;
  --clientCount;
  return true;
}

void qxServer::Process() {
  if (!listener) return;
  if (Socket_IsStreamKind(kind)) {
    SocketMutexScope lock;
    StreamPass();
  } else {
    DatagramPass();
  }
}

namespace {
// Readiness of every member of a set without waiting: which slots may be read.
int PollSet(const qxSocketSet* set, HostSocketPoll* entries, int* slots) {
  int n = 0;
  for (uint32_t i = 0; i < qxSocketSet::kCapacity; ++i) {
    const qxSocket* s = set->sockets[i];
    if (!s || s->handle < 0) continue;
    entries[n] = HostSocketPoll{s->handle, true, false, false, false, false};
    slots[n++] = (int)i;
  }
  if (n == 0) return 0;
  if (Host_SocketPoll(entries, n, 0) < 0) Network_PrintWSAError();
  return n;
}

}  // namespace

void qxServer::StreamPass() {
  ExpireWaitingClients();
  if (!clients) return;
  *scratch = *clients;
  if (!pollScratch) pollScratch = new PollScratch;
  PollScratch* poll = (PollScratch*)pollScratch;
  const int n = PollSet(scratch, poll->entries, poll->slots);
  for (int i = 0; i < n; ++i) poll->sockets[i] = scratch->sockets[poll->slots[i]];
  for (int i = 0; i < n; ++i) {
    if (!poll->entries[i].readable) continue;
    qxSocket* s = poll->sockets[i];
    // A member freed by an earlier one of this pass is gone from its slot.
    if (!clients || clients->sockets[poll->slots[i]] != s) continue;
    if (s == listener) {
      AcceptOne();
    } else if (s->ProcessStream(this) == qxSocket::STREAM_NOTHING) {
      EndClient(s);
    }
  }
}

void qxServer::ExpireWaitingClients() {
  if (!clients) return;
  const int64_t now = Timing_Time();
  for (uint32_t i = 0; i < qxSocketSet::kCapacity; ++i) {
    qxSocket* c = clients->sockets[i];
    if (!c || c == listener) continue;
    if (c->clientState != CLIENT_STATE_LOGIN && c->clientState != CLIENT_STATE_UPGRADE) continue;
    // A client that never answers would hold its place for ever.
    if ((now - c->connectStart) / 1000 <= g_Network.connectTimeout) continue;
    Console_DebugPrintf("Client(%d) timed out before logging in: %s\n", c->id, c->ip);
    FreeSilently(c);
  }
}

void qxServer::Refuse(qxSocket* client) {
  HostSocketAddress peer;
  char text[64] = "";
  if (Host_SocketPeerAddress(client->handle, &peer)) Host_SocketAddressText(peer.ip, text, sizeof text);
  Console_DebugPrintf("Client Refused: %s\n", text);
  if (client->Send(kRefusal, 6) < 6) Console_DebugPrintf("send error");
  client->CloseHandle();
  delete client;
}

void qxServer::AcceptOne() {
  uint32_t peerIp = 0;
  int peerPort = 0;
  const int h = listener->Accept(&peerIp, &peerPort);
  if (h < 0) return;
  // As the listener: reads and writes never hold the game thread.
  Host_SocketSetNonBlocking(h, true);
  Host_SocketSetNoDelay(h, true);
  qxSocket* c = new qxSocket(h, kind, true);
  c->server = this;
  c->raw = raw;
  c->connectStart = Timing_Time();
  if (clientCount >= maxClients) {
    Refuse(c);
    return;
  }
  int entry = -1;
  if (listener->isDebugger) {
    c->isDebugger = true;
  } else {
    entry = SocketTable_Alloc();
    if (entry < 0) {
      Refuse(c);
      return;
    }
    g_Network.table[entry] = SocketTableEntry{true, true, c, nullptr};
  }
  ++clientCount;
  clients->Add(c);
  HostSocketAddress peer{peerIp, peerPort};
  Host_SocketPeerAddress(h, &peer);
  Host_SocketAddressText(peer.ip, c->ip, sizeof c->ip);
  c->peerIp = peer.ip;
  c->otherPort = peer.port;
  Console_DebugPrintf("Client(%d) Connected: %s\n", entry, c->ip);
  c->port = listener->port;
  c->id = entry;
  if (!raw && kind != eSocketType_ws) {
    c->clientState = CLIENT_STATE_LOGIN;
    if (c->Send(KWS_GREETING, KWS_GREETING_SIZE) < KWS_GREETING_SIZE) {
      Console_DebugPrintf("send error");
      // A client that never got the greeting can never log in.
      FreeSilently(c);
      return;
    }
  }
  if (c->isDebugger) c->debugBuffer = new Buffer_Standard(debugBufferSize, BUFFER_GROW, 1);
  if (kind == eSocketType_ws) {
    c->clientState = CLIENT_STATE_UPGRADE;
  } else if (raw) {
    c->clientState = CLIENT_STATE_CONNECTED;
    Network_PostServerEvent(id, c->id, c->port, c->otherPort, c->ip, true);
  }
}

void qxServer::FreeSilently(qxSocket* client) {
  RemoveClient(client);
  if (client->isDebugger) {
    delete client;
  } else {
    FreeSocket(client);
  }
}

void qxServer::EndClient(qxSocket* client) {
  Console_DebugPrintf("Client(%d) Disconnected: %s\n", client->id, client->ip);
  const int keptPort = client->port;
  const int keptOtherPort = client->otherPort;
  char keptIp[64];
  std::memcpy(keptIp, client->ip, sizeof keptIp);
  const int stateBefore = client->clientState;
  if (client->isDebugger) {
    Debug_ClearBreakpoints();
    Debug_SetPaused(false);
    Debug_SetConnected(false);
  }
  RemoveClient(client);
  client->CloseHandle();
  client->clientState = CLIENT_STATE_CLOSED;
  if (client->isDebugger) {
    delete client;
    return;
  }
  const int handle = FreeSocket(client);
  if (stateBefore > CLIENT_STATE_LOGIN) Network_PostServerEvent(id, handle, keptPort, keptOtherPort, keptIp, false);
}

void qxServer::DatagramPass() {
  if (!clients) return;
  *scratch = *clients;
  if (!pollScratch) pollScratch = new PollScratch;
  PollScratch* poll = (PollScratch*)pollScratch;
  const int n = PollSet(scratch, poll->entries, poll->slots);
  for (int i = 0; i < n; ++i) {
    if (!poll->entries[i].readable) continue;
    qxSocket* member = scratch->sockets[poll->slots[i]];
    for (int count = 0; count < 4096; ++count) {
      const int waiting = member->Available();
      if (waiting < 0) break;
      if (waiting + 1 > datagramCapacity) {
        int grown = datagramCapacity;
        while (grown < waiting + 1) grown += 32768;
        datagramStore = (uint8_t*)MemRealloc_CodeMain(datagramStore, (size_t)grown);
        datagramCapacity = grown;
      }
      HostSocketAddress from;
      const long got = Host_SocketReceiveFrom(member->handle, datagramStore, (size_t)datagramCapacity, &from);
      if (got < 0) break;
      if (got == 0) continue;
      Host_SocketAddressText(from.ip, member->ip, sizeof member->ip);
      member->port = member->otherPort = from.port;
      HandleClientData(member, datagramStore, (int)got, -1);
    }
  }
}

bool qxServer::HandleClientData(qxSocket* client, const uint8_t* packet, int length, int messageType) {
  int state = client->clientState;
  if (Socket_IsDatagramKind(kind)) state = CLIENT_STATE_CONNECTED;
  switch (state) {
    case CLIENT_STATE_UPGRADE:
      return Upgrade(client, packet, length);
    case CLIENT_STATE_LOGIN: {
      if (length >= 12 && ReadU32(packet) == KWS_ANSWER_1 && ReadU32(packet + 4) == KWS_ANSWER_2 &&
          ReadU32(packet + 8) == KWS_ANSWER_SIZE) {
        uint8_t confirm[KWS_CONFIRM_SIZE];
        WriteU32(confirm, KWS_ANSWER_3);
        WriteU32(confirm + 4, KWS_ANSWER_4);
        WriteU32(confirm + 8, KWS_CONFIRM_SIZE);
        if (kind == eSocketType_ws) {
          client->SendWebSocket(confirm, KWS_CONFIRM_SIZE, false, false);
        } else {
          client->Send(confirm, KWS_CONFIRM_SIZE);
        }
        if (client->isDebugger) {
          DebuggerDestroyIPSocket();
          Debug_SetConnected(true);
        } else {
          Network_PostServerEvent(id, client->id, client->port, client->otherPort, client->ip, true);
        }
        client->clientState = CLIENT_STATE_CONNECTED;
        return true;
      }
      Console_DebugPrintf("ERROR: login failed\n");
      FreeSilently(client);
      return false;
    }
    case CLIENT_STATE_CONNECTED: {
      if (client->isDebugger && length >= 8 && ReadU32(packet) == KWS_DEBUG_MAGIC &&
          ReadU32(packet + 4) == KWS_DEBUG_HEADER_WORD) {
        if (client->debugBuffer) client->debugBuffer->Seek(BUFFER_SEEK_START, 0);
        ProcessDebugPacket(client, client->debugBuffer, packet, length);
        return true;
      }
      if (Socket_IsDatagramKind(kind) && length >= KWS_HEADER_SIZE && ReadU32(packet) == KWS_PACKET_MAGIC &&
          ReadU32(packet + 4) == KWS_HEADER_SIZE && (int64_t)ReadU32(packet + 8) + KWS_HEADER_SIZE <= length) {
        const int n = (int)ReadU32(packet + 8);
        packet += KWS_HEADER_SIZE;
        length = n;
      }
      client->Deliver(length, packet, messageType);
      return true;
    }
    default:
      return true;
  }
}

bool qxServer::Upgrade(qxSocket* client, const uint8_t* request, int length) {
  if (length < 4 || std::memcmp(request, "GET", 3) != 0) {
    LogUpgradeFailure(client->id, "first packet isn't a HTTP request");
    std::string dump = "Request data:";
    char one[8];
    for (int i = 0; i < length; ++i) {
      if (request[i] > 31) {
        std::snprintf(one, sizeof one, " %c", (char)request[i]);
      } else {
        std::snprintf(one, sizeof one, " %02x", request[i]);
      }
      dump += one;
    }
    Console_DebugPrintf("%s\n", dump.c_str());
    FreeSilently(client);
    return false;
  }
  const char* text = (const char*)request;
  const char* end = text + length;
  std::string key;
  bool upgrade = false, connection = false, hasKey = false;
  const char* failure = nullptr;
  for (const char* line = text; line < end && !failure;) {
    const char* lineEnd = line;
    while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n') ++lineEnd;
    const char* colon = (const char*)std::memchr(line, ':', (size_t)(lineEnd - line));
    if (colon) {
      const std::string name(line, (size_t)(colon - line));
      // The value after the colon and its blanks.
      const char* v = colon + 1;
      while (v < lineEnd && (*v == ' ' || *v == '\t')) ++v;
      const std::string value(v, (size_t)(lineEnd - v));
      if (name == "Upgrade") {
        if (value.compare(0, 9, "websocket") != 0) failure = "'Upgrade' is not 'websocket'";
        upgrade = true;
      } else if (name == "Connection") {
        if (value.find("Upgrade") == std::string::npos) failure = "'Connection' does not contain 'Upgrade'";
        connection = true;
      } else if (name == "Sec-WebSocket-Key") {
        key = value;
        hasKey = true;
      }
    }
    line = lineEnd;
    if (line < end && *line == '\r') ++line;
    if (line < end && *line == '\n') ++line;
  }
  if (!failure && !hasKey) failure = "'Sec-WebSocket-Key' was not sent";
  if (!failure && !connection) failure = "'Connection' was not sent";
  if (!failure && !upgrade) failure = "'Upgrade' was not sent";
  if (failure) {
    LogUpgradeFailure(client->id, failure);
    FreeSilently(client);
    return false;
  }
  char accept[29];
  WebSocket_AcceptValue(key.data(), (int)key.size(), accept);
  const std::string reply = std::string(
                                "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Accept: ") +
                            accept + "\r\n\r\n";
  client->Send(reply.data(), (int)reply.size());
  Console_DebugPrintf("Socket(%d): WebSocket handshake completed, switching to WS protocol.\n", client->id);
  if (raw) {
    client->clientState = CLIENT_STATE_CONNECTED;
    Network_PostServerEvent(id, client->id, client->port, client->otherPort, client->ip, true);
  } else {
    client->clientState = CLIENT_STATE_LOGIN;
    client->SendWebSocket(KWS_GREETING, KWS_GREETING_SIZE, false, false);
  }
  return true;
}

// --- the frame codec ---------------------------------------------------------------------------

void WebSocket_AcceptValue(const char* key, int keyLength, char out[29]) {
  SHA1Context c;
  SHA1_Init(&c);
  SHA1_Update(&c, key, (size_t)keyLength);
  SHA1_Update(&c, kWebSocketGuid, sizeof kWebSocketGuid - 1);
  uint32_t words[5];
  SHA1_Final(&c, words);
  uint8_t digest[20];
  for (int i = 0; i < 5; ++i) {
    for (int b = 0; b < 4; ++b) digest[i * 4 + b] = (uint8_t)(words[i] >> (24 - 8 * b));
  }
  base64_encode(digest, 20, out, 29);
}

bool WebSocket_EncodeFrame(uint8_t* dest, int64_t* size, const uint8_t* payload, int64_t length, bool text) {
  uint8_t header[14];
  const int headerSize = WebSocket_FrameHeader(header, text ? 1 : 2, (uint64_t)length, nullptr);
  const int64_t needed = headerSize + length;
  if (!dest || *size < needed) {
    *size = needed;
    return false;
  }
  std::memcpy(dest, header, (size_t)headerSize);
  if (length > 0) std::memcpy(dest + headerSize, payload, (size_t)length);
  *size = needed;
  return true;
}

int qxSocket::DecodeWebSocketFrames(const uint8_t** cursor, const uint8_t** end, const uint8_t** message,
                                    int* length, bool* text) {
  if (clientState == CLIENT_STATE_UPGRADE || kind != eSocketType_ws) {
    const int64_t available = *end - *cursor;
    if (available <= 0) return UNPACK_NONE;
    *message = *cursor;
    *length = (int)available;
    *text = false;
    *cursor = *end;
    return UNPACK_PACKET;
  }
  if (pendingFrames.length > 0) {
    pendingFrames.Append(*cursor, *end - *cursor);
    *cursor = pendingFrames.data;
    *end = pendingFrames.data + pendingFrames.length;
    pendingFrames.length = 0;
  }
  for (;;) {
    uint8_t* at = const_cast<uint8_t*>(*cursor);
    const int64_t available = *end - at;
    WebSocketFrame f;
    const bool whole = WebSocket_ReadFrameHeader(at, *end, &f) &&
                       (f.length > (uint64_t)WEBSOCKET_MAX_MESSAGE ||
                        (int64_t)f.headerSize + (int64_t)f.length <= available);
    if (whole && f.length > (uint64_t)WEBSOCKET_MAX_MESSAGE) {
      DropConnection("WebSocket frame larger than the runner accepts");
      return UNPACK_DROP;
    }
    if (!whole) {
      // An incomplete frame waits for the next read.
      if (available > 0) {
        const bool inside = pendingFrames.data && at >= pendingFrames.data &&
                            at <= pendingFrames.data + pendingFrames.capacity;
        if (inside) {
          std::memmove(pendingFrames.data, at, (size_t)available);
          pendingFrames.length = available;
        } else {
          pendingFrames.Append(at, available);
        }
      }
      *cursor = *end;
      return UNPACK_NONE;
    }
    uint8_t* payload = at + f.headerSize;
    const int64_t n = (int64_t)f.length;
    *cursor = payload + n;
    if (f.masked) {
      for (int64_t i = 0; i < n; ++i) payload[i] ^= f.key[i & 3];
    }
    switch (f.opcode) {
      case 0:
      case 1:
      case 2: {
        if (f.opcode == 1) fragmentIsText = true;
        if (f.opcode == 2) fragmentIsText = false;
        if (f.fin && f.opcode != 0) {
          *message = payload;
          *length = (int)n;
          *text = fragmentIsText;
          return UNPACK_PACKET;
        }
        if (f.opcode != 0) fragments.length = 0;
        if (fragments.length + n > WEBSOCKET_MAX_MESSAGE) {
          DropConnection("WebSocket message larger than the runner accepts");
          return UNPACK_DROP;
        }
        fragments.Append(payload, n);
        if (!f.fin) continue;
        *message = fragments.data;
        *length = (int)fragments.length;
        *text = fragmentIsText;
        fragments.length = 0;
        return UNPACK_PACKET;
      }
      case 8:
        if (n >= 2) {
          Console_DebugPrintf("Socket(%d): Connection closed, error code %d.\n", id, (payload[0] << 8) | payload[1]);
        } else {
          Console_DebugPrintf("Socket(%d): Connection closed, no error.\n", id);
        }
        *cursor = *end;
        return UNPACK_NONE;
      case 9: {
        uint8_t header[14];
        const int headerSize = WebSocket_FrameHeader(header, 10, (uint64_t)n, nullptr);
        NetStore pong;
        pong.Append(header, headerSize);
        pong.Append(payload, n);
        Send(pong.data, (int)pong.length);
        pong.Free();
        continue;
      }
      case 10:
        continue;
      default:
        Console_DebugPrintf("Socket(%d): Unknown WebSocket opcode %d (header is 0x%x, length is %d)\n", id, f.opcode,
                            (unsigned)at[0], (int)n);
        *cursor = *end;
        return UNPACK_NONE;
    }
  }
}
