// The socket object: creation, connects, the client handshake, framing, the per-frame
// reads and the sends.
#include "Files/Networking/qxSocket.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Console.h"
#include "Files/Networking/Network.h"
#include "Files/Networking/Rely.h"
#include "Files/Networking/WebSocket.h"
#include "Files/Networking/qxServer.h"
#include "Files/Run/Options.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "host/HostSocket.h"

// 17 characters and a terminating zero.
const uint8_t KWS_GREETING[KWS_GREETING_SIZE] = {'K', 'e', 't', 't', 'l', 'e', 'w', 'o', 'r',
                                                 'k', 's', ':', 'h', 'e', 'l', 'l', 'o', 0};

namespace {
// The slice of the blocking waits: how often a blocking connect looks at its clock.
constexpr int64_t WAIT_SLICE_MICROS = 10000;

uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

void WriteU32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

int64_t MillisSince(int64_t start) { return (Timing_Time() - start) / 1000; }
bool TimedOut(int64_t start) { return MillisSince(start) > g_Network.connectTimeout; }
}  // namespace

bool Socket_IsStreamKind(int kind) { return kind == 0 || kind == 3 || kind == 6 || kind == 7; }
bool Socket_IsDatagramKind(int kind) { return kind == 1 || kind == 4 || kind == 5; }

// --- byte stores -------------------------------------------------------------------------------

void NetStore::Reserve(int64_t n) {
  if (n <= capacity) return;
  data = (uint8_t*)MemRealloc_CodeMain(data, (size_t)n);
  capacity = n;
}

void NetStore::Append(const uint8_t* bytes, int64_t n) {
  if (n <= 0) return;
  if (length + n > capacity) {
    int64_t grown = capacity * 2;
    if (grown < length + n) grown = length + n;
    Reserve(grown);
  }
  std::memmove(data + length, bytes, (size_t)n);
  length += n;
}

void NetStore::Free() {
  MemFree(data);
  data = nullptr;
  capacity = 0;
  length = 0;
}

// --- helpers of the layer ----------------------------------------------------------------------

int Network_Wait(int handle, bool write, int64_t micros) {
  const int64_t start = Timing_Time();
  int ready = 0;
  if (handle >= 0) {
    // Under an injected clock the real wait is short: the clock is moved on below.
    const int millis = Timing_ClockIsInjected() ? 1 : (int)((micros + 999) / 1000);
    HostSocketPoll p{handle, !write, write, false, false, false};
    ready = Host_SocketPoll(&p, 1, millis);
    if (ready > 0) return 1;
  }
  const int64_t spent = Timing_Time() - start;
  if (spent < micros) Timing_WaitMicroseconds(micros - spent, false);
  return ready < 0 ? -1 : 0;
}

bool Network_ResolveAddress(const char* host, uint32_t* ip) {
  if (!host) return false;
  if (std::strcmp(host, "localhost") == 0) host = "127.0.0.1";
  int error = 0;
  return Host_SocketResolve(host, ip, &error);
}

bool Network_ResolveToText(const char* host, char* text) {
  uint32_t ip = 0;
  if (!Network_ResolveAddress(host, &ip)) return false;
  Host_SocketAddressText(ip, text, 16);
  return true;
}

void Network_PrintWSAError() {
  struct Name {
    int code;
    const char* name;
    const char* text;
  };
  static const Name kNames[] = {
      {HOST_SOCKET_EINTR, "WSAEINTR", "interrupted system call"},
      {HOST_SOCKET_EBADF, "WSAEBADF", "bad file number"},
      {HOST_SOCKET_EACCES, "WSAEACCES", "permission denied"},
      {HOST_SOCKET_EFAULT, "WSAEFAULT", "bad address"},
      {HOST_SOCKET_EINVAL, "WSAEINVAL", "invalid argument"},
      {HOST_SOCKET_EMFILE, "WSAEMFILE", "too many open files"},
      {HOST_SOCKET_EWOULDBLOCK, "WSAEWOULDBLOCK", "operation would block"},
      {HOST_SOCKET_EINPROGRESS, "WSAEINPROGRESS", "operation now in progress"},
      {HOST_SOCKET_EALREADY, "WSAEALREADY", "operation already in progress"},
      {HOST_SOCKET_ENOTSOCK, "WSAENOTSOCK", "socket operation on non-socket"},
      {HOST_SOCKET_EDESTADDRREQ, "WSAEDESTADDRREQ", "destination address required"},
      {HOST_SOCKET_EMSGSIZE, "WSAEMSGSIZE", "message too long"},
      {HOST_SOCKET_EPROTOTYPE, "WSAEPROTOTYPE", "protocol wrong type for socket"},
      {HOST_SOCKET_ENOPROTOOPT, "WSAENOPROTOOPT", "bad protocol option / protocol not available"},
      {HOST_SOCKET_EPROTONOSUPPORT, "WSAEPROTONOSUPPORT", "protocol not suppported"},
      {HOST_SOCKET_EOPNOTSUPP, "WSAEOPNOTSUPP", "operation not supported on socket"},
      {HOST_SOCKET_ETIMEDOUT, "WSAETIMEDOUT", "Connection timed out."},
      {HOST_SOCKET_ECONNREFUSED, "WSAECONNREFUSED", "Connection refused."},
      {HOST_SOCKET_ENOTFOUND, "WSASERVICE_NOT_FOUND", "(Winsock2)"},
  };
  const int code = Host_SocketLastError();
  for (const Name& n : kNames) {
    if (n.code == code) {
      Console_DebugPrintf("Error (%s): %s\n", n.name, n.text);
      return;
    }
  }
}

void Network_HexDump(const char* label, const void* bytes, int n) {
  const uint8_t* p = (const uint8_t*)bytes;
  Console_DebugPrintf("%s", label);
  for (int line = 0; line < n; line += 16) {
    char text[160];
    int at = std::snprintf(text, sizeof text, "%08x :: ", line);
    const int count = n - line < 16 ? n - line : 16;
    for (int i = 0; i < count; ++i) at += std::snprintf(text + at, sizeof text - at, " %02x", p[line + i]);
    at += std::snprintf(text + at, sizeof text - at, "\t");
    for (int i = 0; i < count; ++i) {
      const uint8_t c = p[line + i];
      at += std::snprintf(text + at, sizeof text - at, " %c", std::isalnum(c) ? (char)c : '.');
    }
    Console_DebugPrintf("%s\n", text);
  }
}

// --- life --------------------------------------------------------------------------------------

qxSocket::qxSocket(int kind_) : kind(kind_) {}

qxSocket::qxSocket(int existingHandle, int kind_, bool allocate) : handle(existingHandle), kind(kind_) {
  if (allocate) recvBuffer.Reserve(4096);
}

qxSocket::~qxSocket() {
  DestroyWebSocketClient();
  recvBuffer.Free();
  sendBuffer.Free();
  pending.Free();
  pendingFrames.Free();
  fragments.Free();
  CloseHandle();
  Host_SocketClose(broadcastHandle);
  broadcastHandle = -1;
  delete url;
  MemFree(wsProtocol);
  delete debugBuffer;
}

void qxSocket::CloseHandle() {
  Host_SocketClose(handle);
  handle = -1;
}

void qxSocket::DestroyWebSocketClient() {
  delete wsClient;
  wsClient = nullptr;
}

// --- making and configuring --------------------------------------------------------------------

int qxSocket::CreateHandle() {
  handle = Host_SocketCreate(kind != eSocketType_udp);
  // The per-frame pass reads datagrams until none waits: it must never block.
  if (handle >= 0 && Socket_IsDatagramKind(kind)) Host_SocketSetNonBlocking(handle, true);
  return handle;
}

int qxSocket::Open() {
  bool stream;
  if (kind == eSocketType_tcp || kind == eSocketType_ws || kind == eSocketType_wss) {
    stream = true;
  } else if (kind == eSocketType_udp) {
    stream = false;
  } else {
    return -1;
  }
  if (handle < 0) {
    handle = Host_SocketCreate(stream);
    if (handle < 0) {
      Console_DebugPrintf("Error: Can't create socket\n");
      return -1;
    }
  }
  if (stream) {
    if (Host_SocketSetNoDelay(handle, true) != 0) {
      Console_DebugPrintf("Error (0x%8x): Could not set socket option\n", Host_SocketLastSystemError());
      return -1;
    }
    if (Host_SocketSetLinger(handle, isDebugger, 0) != 0) {
      Console_DebugPrintf("Error (0x%08x): Could not set socket option\n", Host_SocketLastSystemError());
      return -1;
    }
  }
  if (Host_SocketSetNonBlocking(handle, true) != 0) Console_DebugPrintf("Error: Can't put socket into ASYNC mode\n");
  Host_SocketSetReceiveTimeout(handle, recvTimeout);
  Host_SocketSetSendTimeout(handle, sendTimeout);
  return 0;
}

int qxSocket::Bind(int bindPort) {
  // A debugger server answers this machine only: it can pause the game and change its
  // data.
  const uint32_t address = isDebugger ? 0x7F000001u : g_Network.bindAddress;
  int r = Host_SocketBind(handle, address, bindPort);
  if (r != 0) {
    Console_DebugPrintf("Error (0x%8x): Can't bind port\n", Host_SocketLastSystemError());
    Console_DebugPrintf("Setting SO_REUSEADDR and retrying...");
    Host_SocketSetReuseAddress(handle, true);
    r = Host_SocketBind(handle, address, bindPort);
    if (r != 0) Console_DebugPrintf("Error (0x%8x): Can't bind port even with SO_REUSEADDR\n", Host_SocketLastSystemError());
  }
  return r;
}

int qxSocket::Listen(int backlog) {
  const int r = Host_SocketListen(handle, backlog);
  if (r != 0) Console_DebugPrintf("Error: Can't listen to socket\n");
  return r;
}

int qxSocket::Accept(uint32_t* acceptedIp, int* acceptedPort) {
  HostSocketAddress peer;
  const int h = Host_SocketAccept(handle, &peer);
  if (h < 0) {
    Network_PrintWSAError();
    return -1;
  }
  if (acceptedIp) *acceptedIp = peer.ip;
  if (acceptedPort) *acceptedPort = peer.port;
  return h;
}

int qxSocket::SetTimeouts(uint32_t readMillis, uint32_t writeMillis) {
  recvTimeout = readMillis;
  sendTimeout = writeMillis;
  if (handle < 0) return 0;
  const int r = Host_SocketSetReceiveTimeout(handle, readMillis);
  const int w = Host_SocketSetSendTimeout(handle, writeMillis);
  return r != 0 ? r : w;
}

int qxSocket::SetHardClose() {
  const int r = Host_SocketSetLinger(handle, true, 0);
  if (r != 0) Console_DebugPrintf("Error (0x%08x): Could not set socket option\n", Host_SocketLastSystemError());
  return r;
}

int qxSocket::Available() { return handle < 0 ? -1 : Host_SocketAvailable(handle); }

// --- connecting --------------------------------------------------------------------------------

int qxSocket::ConnectTCP(const char* host, int connectPort) {
  uint32_t address = 0;
  if (!Network_ResolveAddress(host, &address)) return -1;
  Host_SocketAddressText(address, ip, 16);
  port = connectPort;
  if (handle < 0 && (handle = Host_SocketCreate(true)) < 0) return -1;
  Host_SocketSetNoDelay(handle, true);
  if (Host_SocketSetLinger(handle, true, 0) != 0) {
    Console_DebugPrintf("Error (0x%08x): Could not set socket option\n", Host_SocketLastSystemError());
  }
  if (Host_SocketSetNonBlocking(handle, true) != 0) {
    Console_DebugPrintf("ioctlsocket failed with error: %ld\n", (long)Host_SocketLastSystemError());
  }
  if (Host_SocketConnect(handle, HostSocketAddress{address, connectPort}) < 0) {
    Console_DebugPrintf("connect failed with error: %d\n", Host_SocketLastSystemError());
    CloseHandle();
    return -1;
  }
  if (g_Network.asyncConnect) {
    tcpConnectPending = true;
    connectStart = Timing_Time();
    return 0;
  }
  const int64_t start = Timing_Time();
  int ready = 0;
  while ((ready = Network_Wait(handle, true, WAIT_SLICE_MICROS)) == 0) {
    if ((Timing_Time() - start) / 1000 >= g_Network.connectTimeout) break;
  }
  if (ready > 0) {
    if (Host_SocketPendingError(handle, nullptr) == HOST_SOCKET_OK) {
      Host_SocketSetNonBlocking(handle, false);
      return 0;
    }
    Console_DebugPrintf("Socket error connecting\n");
  } else {
    Console_DebugPrintf("Socket timeout connecting\n");
  }
  CloseHandle();
  return -1;
}

int qxSocket::Connect(const char* target, int connectPort, bool handshake) {
  const bool webSocket = kind == eSocketType_ws || kind == eSocketType_wss;
  if (webSocket) {
    WebSocketURL* parsed = new WebSocketURL();
    char* error = nullptr;
    if (!WebSocketURL_Parse(target, kind == eSocketType_wss, parsed, &error)) {
      MemFree(error);
      delete parsed;
      Console_DebugPrintf("Unable to parse WebSocket URL '%s'\n", target ? target : "");
      return -1;
    }
    if (kind == eSocketType_wss && !parsed->secure) {
      Console_DebugPrintf("Socket type is eSocketType_wss, but URL (%s) is insecure - upgrading to wss://\n", target);
      parsed->secure = 1;
      if (parsed->port == 80) parsed->port = 443;
    }
    if (connectPort != 0) parsed->port = (uint16_t)connectPort;
    delete url;
    url = parsed;
  }
  handshakeNeeded = handshakeEnabled = handshake;
  connectStart = Timing_Time();
  if (webSocket) {
    DestroyWebSocketClient();
    wsClient = WebSocketClient_Create(id, *url, wsProtocol);
    wsConnectPending = true;
  } else {
    const int r = ConnectTCP(target, connectPort);
    if (r != 0) {
      Console_DebugPrintf("Socket ConnectWrap failed error:%d\n", r);
      return r > 0 ? -1 : r;
    }
  }
  if (g_Network.asyncConnect) {
    Console_DebugPrintf("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n", handshake ? 1 : 0,
                        id);
    return 0;
  }
  if (webSocket) {
    Console_DebugPrintf("Socket(%d): Waiting for synchronous connection to %s to complete...\n", id, url->host);
    int state = 0;
    while (!TimedOut(connectStart)) {
      state = wsClient->WaitForConnection(50);
      if (state != 0) break;
      Network_ProcessServers();
    }
    if (state != 1) {
      DestroyWebSocketClient();
      wsConnectPending = false;
      return -1;
    }
    wsConnectPending = false;
  }
  // The tcpConnectPending of a connect that completed within the wait stays clear.
  if (handshake) {
    handshakeStep = 0;
    for (;;) {
      const int r = ProcessKWSHandshake(this);
      if (r == 2) break;
      if (r == 0) {
        DestroyWebSocketClient();
        CloseHandle();
        return -1;
      }
      Network_ProcessServers();
      Network_Wait(handle, false, WAIT_SLICE_MICROS);
    }
  }
  Console_DebugPrintf("Socket(%d): Synchronous connection completed\n", id);
  return 0;
}

int qxSocket::ReadExact(void* destination, int n) {
  if (kind == eSocketType_ws || kind == eSocketType_wss) {
    if (!wsClient) return 0;
    const uint8_t* bytes = nullptr;
    int length = 0;
    bool text = false;
    if (!wsClient->Receive(&bytes, &length, &text)) return 1;
    if (length != n) return 0;
    std::memcpy(destination, bytes, (size_t)n);
    return 2;
  }
  if (Available() < n) return 1;
  return Host_SocketReceive(handle, destination, (size_t)n) == n ? 2 : 0;
}

int ProcessKWSHandshake(qxSocket* s) {
  switch (s->handshakeStep) {
    case 0:
      s->handshakeStepStart = Timing_Time();
      if (s->handshakeEnabled) {
        Console_DebugPrintf("Starting KWS handshake for socket(%d) at t=%lld\n", s->id, (long long)s->handshakeStepStart);
        s->handshakeStep = 1;
        return 1;
      }
      Console_DebugPrintf("ProcessKWSHandshake shouldn't happen %d\n", s->id);
      return 2;
    case 1: {
      uint8_t greeting[KWS_GREETING_SIZE];
      const int r = s->ReadExact(greeting, KWS_GREETING_SIZE);
      if (r == 2) {
        if (std::memcmp(greeting, KWS_GREETING, KWS_GREETING_SIZE) != 0) {
          Console_DebugPrintf("Socket(%d): Handshake step 1 failed (format mismatch).\n", s->id);
          return 0;
        }
        uint8_t answer[KWS_ANSWER_SIZE];
        WriteU32(answer, KWS_ANSWER_1);
        WriteU32(answer + 4, KWS_ANSWER_2);
        WriteU32(answer + 8, KWS_ANSWER_SIZE);
        WriteU32(answer + 12, 0);
        if (s->kind == eSocketType_ws || s->kind == eSocketType_wss) {
          if (s->wsClient) s->wsClient->Send(answer, KWS_ANSWER_SIZE, false);
        } else {
          s->Send(answer, KWS_ANSWER_SIZE);
        }
        Console_DebugPrintf("Socket(%d): Handshake step 1 completed.\n", s->id);
        s->handshakeStep = 3;
        s->handshakeStepStart = Timing_Time();
        return 1;
      }
      if (r == 0) {
        Console_DebugPrintf("Socket(%d): Handshake step 1 failed (format mismatch).\n", s->id);
        return 0;
      }
      if (TimedOut(s->handshakeStepStart)) {
        Console_DebugPrintf("Socket(%d): Handshake step 1 timed out (start=%lld, now=%lld).\n", s->id,
                            (long long)s->handshakeStepStart, (long long)Timing_Time());
        return 0;
      }
      return 1;
    }
    case 3: {
      uint8_t confirm[KWS_CONFIRM_SIZE];
      const int r = s->ReadExact(confirm, KWS_CONFIRM_SIZE);
      if (r == 2) {
        const uint32_t w0 = ReadU32(confirm), w1 = ReadU32(confirm + 4), w2 = ReadU32(confirm + 8);
        if (w0 == KWS_ANSWER_3 && w1 == KWS_ANSWER_4 && w2 == KWS_CONFIRM_SIZE) {
          Console_DebugPrintf("ProcessKWSHandshakeData2 returning true %d\n", s->id);
          Console_DebugPrintf("Socket(%d): Handshake completed.\n", s->id);
          return 2;
        }
        Console_DebugPrintf("ProcessKWSHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n", (int)w0, (int)w1, (int)w2);
        Console_DebugPrintf("Socket(%d): Handshake step 2 failed (format mismatch).\n", s->id);
        return 0;
      }
      if (r == 0) {
        Console_DebugPrintf("Socket(%d): Handshake step 2 failed (format mismatch).\n", s->id);
        return 0;
      }
      if (TimedOut(s->handshakeStepStart)) {
        Console_DebugPrintf("Socket(%d): Handshake step 2 timed out (start=%lld, now=%lld).\n", s->id,
                            (long long)s->handshakeStepStart, (long long)Timing_Time());
        return 0;
      }
      return 1;
    }
    default:
      return 1;
  }
}

void qxSocket::ProcessConnect() {
  if (tcpConnectPending) {
    HostSocketPoll p{handle, false, true, false, false, false};
    const int ready = handle >= 0 ? Host_SocketPoll(&p, 1, 0) : -1;
    if (ready == 0) {
      if (TimedOut(connectStart)) {
        Console_DebugPrintf("Socket(%d): Socket connection timed out (start=%lld, now=%lld)\n", id,
                            (long long)connectStart, (long long)Timing_Time());
        tcpConnectPending = false;
        CloseHandle();
        Network_PostConnectResult(id, false);
      }
    } else if (ready < 0 || Host_SocketPendingError(handle, nullptr) != HOST_SOCKET_OK) {
      tcpConnectPending = false;
      CloseHandle();
      Network_PostConnectResult(id, false);
    } else {
      tcpConnectPending = false;
      if (handshakeNeeded) {
        handshakeStep = 0;
        handshakeRunning = true;
      } else {
        Network_PostConnectResult(id, true);
      }
    }
  }
  if (wsConnectPending) {
    const int state = wsClient ? wsClient->GetState() : 2;
    if (state == 0) {
      if (TimedOut(connectStart)) {
        Console_DebugPrintf("Socket(%d): WebSocket connection timed out (start=%lld, now=%lld)\n", id,
                            (long long)connectStart, (long long)Timing_Time());
        DestroyWebSocketClient();
        wsConnectPending = false;
        Network_PostConnectResult(id, false);
      }
    } else if (state == 1) {
      wsConnectPending = false;
      if (handshakeNeeded) {
        handshakeStep = 0;
        handshakeRunning = true;
      } else {
        Network_PostConnectResult(id, true);
      }
    } else {
      DestroyWebSocketClient();
      wsConnectPending = false;
      Network_PostConnectResult(id, false);
    }
  }
  if (handshakeRunning) {
    const int r = ProcessKWSHandshake(this);
    if (r == 0) {
      DestroyWebSocketClient();
      CloseHandle();
      handshakeRunning = false;
      Network_PostConnectResult(id, false);
    } else if (r == 2) {
      handshakeRunning = false;
      Network_PostConnectResult(id, true);
    }
  }
}

// --- framing -----------------------------------------------------------------------------------

int qxSocket::UnpackKWS(const uint8_t** cursor, const uint8_t** end, const uint8_t** packet, int* length) {
  if (pending.length > 0) {
    pending.Append(*cursor, *end - *cursor);
    *cursor = pending.data;
    *end = pending.data + pending.length;
    pending.length = 0;
  }
  const uint8_t* at = *cursor;
  // Bytes parsed out of `pending`'s own block are moved within it, never appended.
  const bool fromPending = pending.data && at >= pending.data && at <= pending.data + pending.capacity;
  const int64_t available = *end - at;
  const bool stream = Socket_IsStreamKind(kind);
  auto keep = [&]() {
    // The rest waits in `pending` for the next read.
    if (available > 0) {
      if (fromPending) {
        std::memmove(pending.data, at, (size_t)available);
        pending.length = available;
      } else {
        pending.Append(at, available);
      }
    }
    *cursor = *end;
    return UNPACK_NONE;
  };
  auto whole = [&]() {
    if (available <= 0) return UNPACK_NONE;
    *packet = at;
    *length = (int)available;
    *cursor = *end;
    return UNPACK_PACKET;
  };

  if (server && clientState == CLIENT_STATE_LOGIN) {
    if (available < KWS_ANSWER_SIZE) return keep();
    *packet = at;
    *length = KWS_ANSWER_SIZE;
    *cursor = at + KWS_ANSWER_SIZE;
    return UNPACK_PACKET;
  }
  if (server && clientState == CLIENT_STATE_UPGRADE) return whole();
  if (raw && stream) return whole();
  if (available >= KWS_HEADER_SIZE) {
    const uint32_t w0 = ReadU32(at), w1 = ReadU32(at + 4), w2 = ReadU32(at + 8);
    if (w0 == KWS_PACKET_MAGIC && w1 == KWS_HEADER_SIZE) {
      if (stream && (int64_t)w2 > KWS_MAX_PACKET) {
        DropConnection("packet larger than the runner accepts");
        return UNPACK_DROP;
      }
      if (KWS_HEADER_SIZE + (int64_t)w2 <= available) {
        *packet = at + KWS_HEADER_SIZE;
        *length = (int)w2;
        *cursor = at + KWS_HEADER_SIZE + w2;
        return UNPACK_PACKET;
      }
      if (stream) return keep();
    } else if (w0 == KWS_DEBUG_MAGIC && w1 == KWS_DEBUG_HEADER_WORD) {
      // A total below the header's own size would never move past it.
      if (stream && ((int64_t)w2 < KWS_HEADER_SIZE || (int64_t)w2 > KWS_MAX_PACKET)) {
        DropConnection("debugger packet with an impossible length");
        return UNPACK_DROP;
      }
      if ((int64_t)w2 >= KWS_HEADER_SIZE && (int64_t)w2 <= available) {
        *packet = at;
        *length = (int)w2;
        *cursor = at + w2;
        return UNPACK_PACKET;
      }
      if (stream) return keep();
    } else if (stream) {
      Console_DebugPrintf(
          "WARNING: Discarding malformed data on socket %d - are you mixing raw/non-raw network APIs?\n", id);
      *cursor = *end;
      return UNPACK_NONE;
    }
  }
  if (Socket_IsDatagramKind(kind)) return whole();
  return keep();
}

void qxSocket::DropConnection(const char* why) {
  Console_DebugPrintf("Socket(%d): %s, dropping the connection\n", id, why);
  pending.length = 0;
  pendingFrames.length = 0;
  fragments.length = 0;
  if (server) {
    server->EndClient(this);  // frees this socket
    return;
  }
  CloseHandle();
}

void qxSocket::Deliver(int n, const uint8_t* bytes, int messageType) {
  if (g_Options.networkDebug) Network_HexDump("RCV : ", bytes, n);
  const int index = Buffer_Create(n, BUFFER_FIXED, 1);
  IBuffer* b = Buffer_Get(index);
  if (!b) return;
  if (n > 0) std::memcpy(b->m_pData, bytes, (size_t)n);
  b->m_usedSize = n;
  Network_PostDataEvent(id, index, n, messageType);
}

int qxSocket::Dispatch(qxServer* via, const uint8_t* packet, int length, int messageType) {
  if (via) {
    // A failed login or upgrade frees the client.
    return via->HandleClientData(this, packet, length, messageType) ? STREAM_READ : STREAM_GONE;
  }
  Deliver(length, packet, messageType);
  return STREAM_READ;
}

int qxSocket::ReceiveIntoStore() {
  int64_t got = 0;
  const int first = Available();
  int waiting = first;
  while (waiting > 0) {
    if (waiting > recvBuffer.capacity - got) recvBuffer.Reserve(got + waiting + 16384);
    const int64_t room = recvBuffer.capacity - got;
    const int64_t want = room < first ? room : first;
    const long n = Host_SocketReceive(handle, recvBuffer.data + got, (size_t)want);
    if (n <= 0) break;
    got += n;
    if (n == first) break;
    waiting = Available();
  }
  return (int)got;
}

int qxSocket::ProcessStream(qxServer* via) {
  if ((kind == eSocketType_ws || kind == eSocketType_wss) && !via) {
    bool any = false;
    const uint8_t* message = nullptr;
    int messageLength = 0;
    bool text = false;
    while (wsClient && wsClient->Receive(&message, &messageLength, &text)) {
      any = true;
      const uint8_t* cursor = message;
      const uint8_t* end = message + messageLength;
      const uint8_t* packet = nullptr;
      int length = 0;
      if (UnpackKWS(&cursor, &end, &packet, &length) == UNPACK_PACKET) {
        Deliver(length, packet, text ? 2 : 1);
      } else {
        Console_DebugPrintf("Got a WebSocket message, but UnpackKWS() didn't like it, dropping!\n");
      }
    }
    return any ? STREAM_READ : STREAM_NOTHING;
  }
  if (Available() <= 0 || !recvBuffer.data) return STREAM_NOTHING;
  const int got = ReceiveIntoStore();
  if (got <= 0) return STREAM_NOTHING;

  const uint8_t* cursor = recvBuffer.data;
  const uint8_t* end = recvBuffer.data + got;
  const uint8_t* packet = nullptr;
  int length = 0;
  if (kind == eSocketType_ws && via) {
    const uint8_t* message = nullptr;
    int messageLength = 0;
    bool text = false;
    for (;;) {
      const int r = DecodeWebSocketFrames(&cursor, &end, &message, &messageLength, &text);
      if (r == UNPACK_DROP) return STREAM_GONE;
      if (r != UNPACK_PACKET) break;
      const uint8_t* at = message;
      const uint8_t* messageEnd = message + messageLength;
      for (;;) {
        const int u = UnpackKWS(&at, &messageEnd, &packet, &length);
        if (u == UNPACK_DROP) return STREAM_GONE;
        if (u != UNPACK_PACKET) break;
        if (Dispatch(via, packet, length, text ? 2 : 1) == STREAM_GONE) return STREAM_GONE;
      }
    }
    return STREAM_READ;
  }
  for (;;) {
    const int u = UnpackKWS(&cursor, &end, &packet, &length);
    if (u == UNPACK_DROP) return via ? STREAM_GONE : STREAM_READ;
    if (u != UNPACK_PACKET) break;
    if (Dispatch(via, packet, length, -1) == STREAM_GONE) return STREAM_GONE;
  }
  return STREAM_READ;
}

void qxSocket::ProcessUDP() {
  // A flood of datagrams must not hold the frame for ever.
  for (int count = 0; count < 4096 && handle >= 0; ++count) {
    const int waiting = Available();
    if (waiting < 0) break;
    if (recvBuffer.capacity < waiting + 1 || !recvBuffer.data) {
      int64_t grown = recvBuffer.capacity;
      while (grown < waiting + 1) grown += 32768;
      recvBuffer.Reserve(grown);
    }
    HostSocketAddress from;
    const long n = Host_SocketReceiveFrom(handle, recvBuffer.data, (size_t)recvBuffer.capacity, &from);
    if (n < 0) break;
    if (n == 0) continue;  // an empty datagram carries nothing
    Host_SocketAddressText(from.ip, ip, sizeof ip);
    port = from.port;
    const uint8_t* data = recvBuffer.data;
    int length = (int)n;
    if (reliable && !Rely_Unwrap(id, data, length, ip, port, &data, &length)) continue;
    const uint8_t* cursor = data;
    const uint8_t* end = data + length;
    const uint8_t* packet = nullptr;
    int packetLength = 0;
    if (UnpackKWS(&cursor, &end, &packet, &packetLength) == UNPACK_PACKET) {
      Deliver(packetLength, packet, -1);
    } else {
      Console_DebugPrintf("Got a UDP packet, but UnpackKWS() didn't like it, dropping!\n");
    }
  }
}

// --- sending -----------------------------------------------------------------------------------

int qxSocket::Send(const void* bytes, int n) {
  if (handle < 0 || n < 0) return -1;
  const long sent = Host_SocketSend(handle, bytes, (size_t)n);
  return sent < 0 ? -1 : (int)sent;
}

int qxSocket::SendPacket(const void* payload, int n) {
  if (n < 0) return -1;
  if (g_Options.networkDebug) Network_HexDump("WRI : ", payload, n);
  sendBuffer.Reserve((int64_t)KWS_HEADER_SIZE + n);
  WriteU32(sendBuffer.data, KWS_PACKET_MAGIC);
  WriteU32(sendBuffer.data + 4, KWS_HEADER_SIZE);
  WriteU32(sendBuffer.data + 8, (uint32_t)n);
  if (n > 0) std::memcpy(sendBuffer.data + KWS_HEADER_SIZE, payload, (size_t)n);
  return Send(sendBuffer.data, KWS_HEADER_SIZE + n);
}

int qxSocket::SendUDP(const char* host, int toPort, const void* payload, int n, bool withHeader) {
  uint32_t address = 0;
  if (!Network_ResolveAddress(host, &address) || n < 0) return -1;
  const int size = n + (withHeader ? KWS_HEADER_SIZE : 0);
  sendBuffer.Reserve(size);
  uint8_t* at = sendBuffer.data;
  if (withHeader) {
    WriteU32(at, KWS_PACKET_MAGIC);
    WriteU32(at + 4, KWS_HEADER_SIZE);
    WriteU32(at + 8, (uint32_t)n);
    at += KWS_HEADER_SIZE;
  }
  if (n > 0) std::memcpy(at, payload, (size_t)n);
  if (handle < 0) return -2;
  const long sent = Host_SocketSendTo(handle, sendBuffer.data, (size_t)size, HostSocketAddress{address, toPort});
  if (sent < 0) {
    Network_PrintWSAError();
    return -2;
  }
  return sent < size ? -3 : size;
}

int qxSocket::Broadcast(int toPort, const void* bytes, int n) {
  if (broadcastHandle < 0) {
    broadcastHandle = Host_SocketCreate(false);
    if (broadcastHandle < 0) return -1;
    Host_SocketSetBroadcast(broadcastHandle, true);
  }
  const long sent = Host_SocketSendTo(broadcastHandle, bytes, (size_t)(n < 0 ? 0 : n), HostSocketAddress{0xFFFFFFFFu, toPort});
  if (sent < 0) {
    Network_PrintWSAError();
    return -2;
  }
  return sent < n ? -3 : 0;
}

int qxSocket::SendWebSocket(const void* payload, int n, bool withHeader, bool text) {
  if ((!server && !wsClient) || n < 0) return -1;
  NetStore message;
  if (withHeader) {
    uint8_t header[KWS_HEADER_SIZE];
    WriteU32(header, KWS_PACKET_MAGIC);
    WriteU32(header + 4, KWS_HEADER_SIZE);
    WriteU32(header + 8, (uint32_t)n);
    message.Append(header, KWS_HEADER_SIZE);
  }
  message.Append((const uint8_t*)payload, n);
  int result = -1;
  if (server) {
    int64_t size = sendBuffer.capacity;
    if (!WebSocket_EncodeFrame(sendBuffer.data, &size, message.data, message.length, text)) {
      sendBuffer.Reserve(size);
      WebSocket_EncodeFrame(sendBuffer.data, &size, message.data, message.length, text);
    }
    if (Send(sendBuffer.data, (int)size) == (int)size) result = n;
  } else if (wsClient->Send(message.data, (int)message.length, text)) {
    result = n;
  }
  message.Free();
  return result;
}
