// The socket table, the network built-ins, the per-frame pass and the networking
// events.
#include "Files/Networking/Network.h"

#include <cstring>
#include <string>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Networking/qxServer.h"
#include "Files/Networking/qxSocket.h"
#include "Files/Run/Async.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "host/HostSocket.h"

NetworkState g_Network;

namespace {
constexpr int NETWORK_EVENT = 68;

Mutex* SocketLock() {
  static Mutex* mutex = [] {
    Mutex* m = new Mutex();
    Mutex_InitNamed(m, "SocketMutex");
    return m;
  }();
  return mutex;
}

bool ValidHandle(int h) { return h >= 0 && h < SOCKET_TABLE_SIZE && g_Network.table[h].inUse; }

// The socket of a handle that names one (never a server).
qxSocket* SocketOf(int h) { return ValidHandle(h) ? g_Network.table[h].socket : nullptr; }

// The readiness entries of the pass over client sockets.
HostSocketPoll s_pollEntries[SOCKET_TABLE_SIZE];
int s_pollHandles[SOCKET_TABLE_SIZE];
}  // namespace

void SocketMutex_Lock() { Mutex_Lock(SocketLock()); }
void SocketMutex_Unlock() { Mutex_Unlock(SocketLock()); }

void Network_InitWinsock() {
  // POSIX sockets need no start-up; the flag keeps the order of first use visible.
  g_Network.winsockStarted = true;
}

void Network_EnsureStarted() {
  if (!g_Network.winsockStarted) Network_InitWinsock();
}

int SocketTable_Alloc() {
  SocketMutexScope lock;
  for (int i = 0; i < SOCKET_TABLE_SIZE; ++i) {
    if (!g_Network.table[i].inUse) {
      g_Network.table[i] = SocketTableEntry{true, false, nullptr, nullptr};
      return i;
    }
  }
  return -1;
}

qxSocket* Network_SocketOrListener(int h) {
  if (!ValidHandle(h)) return nullptr;
  const SocketTableEntry& e = g_Network.table[h];
  if (e.socket) return e.socket;
  return e.server ? e.server->listener : nullptr;
}

void FreeSocket(int h) {
  SocketMutexScope lock;
  if (h < 0 || h >= SOCKET_TABLE_SIZE) {
    Console_DebugPrintf("FreeSocket: Specified socket %d invalid\n", h);
    return;
  }
  const SocketTableEntry e = g_Network.table[h];
  if (!e.inUse) return;
  g_Network.table[h].inUse = false;
  g_Network.table[h].isServerClient = false;
  if (e.server) {
    for (int i = 0; i < SOCKET_TABLE_SIZE; ++i) {
      SocketTableEntry& c = g_Network.table[i];
      if (!c.isServerClient || !c.socket || !e.server->RemoveClient(c.socket)) continue;
      qxSocket* client = c.socket;
      c = SocketTableEntry{};
      client->CloseHandle();
      client->clientState = CLIENT_STATE_CLOSED;
      delete client;
      Rely_ForgetSocket(i);
    }
    delete e.server;
  }
  if (e.socket) {
    for (int i = 0; i < SOCKET_TABLE_SIZE; ++i) {
      if (g_Network.table[i].server) g_Network.table[i].server->RemoveClient(e.socket);
    }
    e.socket->CloseHandle();
    e.socket->clientState = CLIENT_STATE_CLOSED;
    delete e.socket;
  }
  g_Network.table[h] = SocketTableEntry{};
  // A later socket may take this handle: records of this one must not reach it.
  Rely_ForgetSocket(h);
}

int FreeSocket(qxSocket* socket) {
  SocketMutexScope lock;
  for (int i = 0; i < SOCKET_TABLE_SIZE; ++i) {
    if (g_Network.table[i].socket == socket) {
      FreeSocket(i);
      return i;
    }
  }
  delete socket;
  return -1;
}

void FreeAllSockets() {
  for (int i = 0; i < SOCKET_TABLE_SIZE; ++i) FreeSocket(i);
}

void Network_Reset() {
  FreeAllSockets();
  SocketMutexScope lock;
  Rely_FreeAll();
  g_Network = NetworkState{};
}

// --- events ------------------------------------------------------------------------------------

void Network_PostServerEvent(int server, int client, int port, int otherPort, const char* ip, bool connected) {
  DsMutexScope ds;
  const int map = CreateDsMap(6, "type", connected ? 1.0 : 2.0, (const char*)nullptr, "id", (double)server,
                              (const char*)nullptr, "socket", (double)client, (const char*)nullptr, "port",
                              (double)port, (const char*)nullptr, "other_port", (double)otherPort,
                              (const char*)nullptr, "ip", 0.0, ip ? ip : "");
  Async_PostMapEvent(map, NETWORK_EVENT);
}

namespace {
void AddressOf(int handle, const char** ip, int* port) {
  *ip = "";
  *port = 0;
  if (qxSocket* s = Network_SocketOrListener(handle)) {
    *ip = s->ip;
    *port = s->port;
  }
}
}  // namespace

void Network_PostDataEvent(int handle, int buffer, int size, int messageType) {
  SocketMutexScope lock;
  DsMutexScope ds;
  const char* ip;
  int port;
  AddressOf(handle, &ip, &port);
  const int map = CreateDsMap(6, "type", 3.0, (const char*)nullptr, "id", (double)handle, (const char*)nullptr,
                              "buffer", (double)buffer, (const char*)nullptr, "size", (double)size,
                              (const char*)nullptr, "ip", 0.0, ip, "port", (double)port, (const char*)nullptr);
  if (messageType >= 0) DsMap_AddDoubleLocked(map, "message_type", messageType);
  Async_PostMapBufferEvent(map, buffer, NETWORK_EVENT);
}

void Network_PostConnectResult(int handle, bool succeeded) {
  SocketMutexScope lock;
  DsMutexScope ds;
  const char* ip;
  int port;
  AddressOf(handle, &ip, &port);
  const int map = CreateDsMap(6, "type", 4.0, (const char*)nullptr, "socket", (double)handle, (const char*)nullptr,
                              "id", (double)handle, (const char*)nullptr, "succeeded", succeeded ? 1.0 : 0.0,
                              (const char*)nullptr, "ip", 0.0, ip, "port", (double)port, (const char*)nullptr);
  Async_PostMapEvent(map, NETWORK_EVENT);
}

int Network_GetStatus() { return Host_NetworkConnected() ? 2 : 0; }

// --- the pass ----------------------------------------------------------------------------------

void Network_ProcessServers() {
  SocketMutexScope lock;
  for (int i = 0; i < SOCKET_TABLE_SIZE; ++i) {
    if (g_Network.table[i].inUse && g_Network.table[i].server) g_Network.table[i].server->Process();
  }
}

void Network_Process() {
  SocketMutexScope lock;
  int polled = 0;
  for (int i = 0; i < SOCKET_TABLE_SIZE; ++i) {
    const SocketTableEntry& e = g_Network.table[i];
    if (!e.inUse) continue;
    if (e.socket) e.socket->ProcessConnect();
    if (e.server) {
      e.server->Process();
      continue;
    }
    qxSocket* s = e.socket;
    if (!s || !s->recvBuffer.data || e.isServerClient || s->tcpConnectPending || s->wsConnectPending ||
        s->handshakeRunning) {
      continue;
    }
    if ((s->kind == eSocketType_ws || s->kind == eSocketType_wss) && s->wsClient) {
      s->ProcessStream(nullptr);  // the client reads its own connection
    } else if ((Socket_IsStreamKind(s->kind) || Socket_IsDatagramKind(s->kind)) && s->handle >= 0) {
      // Idle sockets cost one shared readiness test, not a call each.
      s_pollEntries[polled] = HostSocketPoll{s->handle, true, false, false, false, false};
      s_pollHandles[polled++] = i;
    }
  }
  if (polled > 0 && Host_SocketPoll(s_pollEntries, polled, 0) > 0) {
    for (int k = 0; k < polled; ++k) {
      if (!s_pollEntries[k].readable) continue;
      qxSocket* s = g_Network.table[s_pollHandles[k]].socket;
      if (!s || s->handle != s_pollEntries[k].handle) continue;
      if (Socket_IsStreamKind(s->kind)) {
        s->ProcessStream(nullptr);
      } else {
        s->ProcessUDP();
      }
    }
  }
  Rely_Tick();
}

// --- operations of the built-ins ---------------------------------------------------------------

int Network_CreateServer(int kind, int port, int maxClients, bool raw) {
  SocketMutexScope lock;
  Network_EnsureStarted();
  if (maxClients >= 1015) {
    ReportRuntimeError("Maximum number of clients for server must be less than %d on this platform", 1014);
    return -1;
  }
  if (maxClients < 1) {
    ReportRuntimeError("Maximum number of clients for server cannot be less than 1");
    return -1;
  }
  if (kind == eSocketType_bluetooth) {
    ReportRuntimeError("Error: Bluetooth not yet implemented");
    return -1;
  }
  if (kind == eSocketType_wss) {
    ReportRuntimeError("Error: WSS not yet implemented");
    return -1;
  }
  const int h = SocketTable_Alloc();
  if (h < 0) {
    ReportRuntimeError("Cannot allocate anymore sockets");
    return -1;
  }
  qxServer* server = new qxServer(raw);
  g_Network.table[h].server = server;
  if (server->Init(kind, port, maxClients, false) < 0) {
    delete server;
    g_Network.table[h] = SocketTableEntry{};
    return -1;
  }
  server->SetId(h);
  return h;
}

int Network_SendUDP(int h, const char* host, int port, int buffer, int size, bool withHeader) {
  SocketMutexScope lock;
  IBuffer* b = Buffer_Get(buffer);
  qxSocket* s = Network_SocketOrListener(h);
  if (!s || !b) return -1;
  if (withHeader && g_Network.table[h].socket && s->reliable) return Rely_Send(h, host, port, buffer, size);
  if (size > b->m_size) size = b->m_size;
  if (size < 0) size = 0;
  return s->SendUDP(host, port, b->m_pData, size, withHeader);
}

// --- the built-ins -----------------------------------------------------------------------------

namespace {
#define BUILTIN(name) void name(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args)

void SetReal(RValue& result, double d) { RValue_SetReal(&result, d); }

// The bytes of a buffer argument a send may read: at most its size.
IBuffer* SendBuffer(RValue* args, int i, int* size) {
  IBuffer* b = Buffer_Get(QXGetArgInt32(args, i));
  if (!b) return nullptr;
  if (*size > b->m_size) *size = b->m_size;
  if (*size < 0) *size = 0;
  return b;
}

int CreateSocket(int kind) {
  Network_EnsureStarted();
  if (kind == eSocketType_bluetooth) {
    ReportRuntimeError("Error: Bluetooth not yet implemented");
    return -1;
  }
  if (kind < 0 || kind > eSocketType_wss) {
    Console_DebugPrintf("network_create_socket: unknown socket kind %d\n", kind);
    return -1;
  }
  SocketMutexScope lock;
  const int h = SocketTable_Alloc();
  if (h < 0) {
    ReportRuntimeError("Cannot allocate any more sockets");
    return -1;
  }
  qxSocket* s = new qxSocket(kind);
  s->id = h;
  s->recvBuffer.Reserve(65536);
  g_Network.table[h].socket = s;
  if (Socket_IsDatagramKind(kind)) s->CreateHandle();
  return h;
}

BUILTIN(F_NetworkCreateSocket) {
  (void)argc;
  SetReal(result, CreateSocket(QXGetArgInt32(args, 0)));
}

BUILTIN(F_NetworkCreateSocketExt) {
  (void)argc;
  const int kind = QXGetArgInt32(args, 0);
  const int port = QXGetArgInt32(args, 1);
  const int h = CreateSocket(kind);
  SetReal(result, h);
  if (h < 0) return;
  SocketMutexScope lock;
  qxSocket* s = g_Network.table[h].socket;
  if (s->handle < 0 && s->CreateHandle() < 0) {
    FreeSocket(h);
    SetReal(result, -1);
    return;
  }
  if (kind != 3 && s->Bind(port) != 0) {
    FreeSocket(h);
    SetReal(result, -1);
  }
}

BUILTIN(F_NetworkCreateServer) {
  (void)argc;
  SetReal(result, Network_CreateServer(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1), QXGetArgInt32(args, 2), false));
}

BUILTIN(F_NetworkCreateServerRaw) {
  (void)argc;
  SetReal(result, Network_CreateServer(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1), QXGetArgInt32(args, 2), true));
}

// The socket a connect built-in names: raises for a negative handle; null for one that
// names no socket.
qxSocket* ConnectTarget(int argc, RValue* args, bool checkCount) {
  if (checkCount && argc != 3) {
    ReportRuntimeError("Illegal argument count");
    return nullptr;
  }
  const int h = QXGetArgInt32(args, 0);
  if (h < 0) {
    ReportRuntimeError("Illegal socket index");
    return nullptr;
  }
  Network_EnsureStarted();
  return SocketOf(h);
}

int Connect(qxSocket* s, const char* target, int port, bool raw, bool async) {
  const bool saved = g_Network.asyncConnect;
  if (async) g_Network.asyncConnect = true;
  int r;
  s->raw = raw;
  if (!raw || s->kind == eSocketType_ws || s->kind == eSocketType_wss) {
    r = s->Connect(target, port, !raw);
  } else {
    s->handshakeNeeded = s->handshakeEnabled = false;
    s->connectStart = 0;
    r = s->ConnectTCP(target, port);
  }
  g_Network.asyncConnect = saved;
  return r;
}

void ConnectBuiltin(RValue& result, int argc, RValue* args, bool raw, bool async) {
  SetReal(result, -1);
  SocketMutexScope lock;
  qxSocket* s = ConnectTarget(argc, args, !raw || async);
  if (!s) return;
  const std::string target = QXGetArgString(args, 1);
  const int port = QXGetArgInt32(args, 2);
  const int r = Connect(s, target.c_str(), port, raw, async);
  SetReal(result, async ? (r >= 0 ? s->id : -1) : r);
}

BUILTIN(F_NetworkConnect) { ConnectBuiltin(result, argc, args, false, false); }
BUILTIN(F_NetworkConnectAsync) { ConnectBuiltin(result, argc, args, false, true); }
BUILTIN(F_NetworkConnectRaw) { ConnectBuiltin(result, argc, args, true, false); }
BUILTIN(F_NetworkConnectRawAsync) { ConnectBuiltin(result, argc, args, true, true); }

BUILTIN(F_NetworkSendPacket) {
  (void)argc;
  SetReal(result, -1);
  SocketMutexScope lock;
  qxSocket* s = SocketOf(QXGetArgInt32(args, 0));
  int size = QXGetArgInt32(args, 2);
  IBuffer* b = SendBuffer(args, 1, &size);
  if (!s || !b) return;
  if (s->raw && Socket_IsStreamKind(s->kind)) {
    Console_DebugPrintf(
        "WARNING: network_send_packet() called on RAW socket - you appear to be mixing raw/non-raw APIs.\n");
  }
  if (s->kind == eSocketType_ws || s->kind == eSocketType_wss) {
    SetReal(result, s->SendWebSocket(b->m_pData, size, true, false));
  } else {
    SetReal(result, s->SendPacket(b->m_pData, size));
  }
}

BUILTIN(F_NetworkSendRaw) {
  SetReal(result, -1);
  const int options = argc > 3 ? QXGetArgInt32(args, 3) : 0;
  if (options == 3) {
    ReportRuntimeError("network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
    return;
  }
  if (options > 3 || options < 0) {
    ReportRuntimeError("network_send_raw() - Invalid 'options' parameter");
    return;
  }
  SocketMutexScope lock;
  qxSocket* s = SocketOf(QXGetArgInt32(args, 0));
  int size = QXGetArgInt32(args, 2);
  IBuffer* b = SendBuffer(args, 1, &size);
  if (!s || !b) return;
  if (!s->raw && Socket_IsStreamKind(s->kind)) {
    Console_DebugPrintf(
        "WARNING: network_send_raw() called on NON-RAW socket - you appear to be mixing raw/non-raw APIs.\n");
  }
  if (s->kind == eSocketType_ws || s->kind == eSocketType_wss) {
    SetReal(result, s->SendWebSocket(b->m_pData, size, false, (options & 2) != 0));
    return;
  }
  if (options & 1) {
    ReportRuntimeError("network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
    return;
  }
  if (options & 2) {
    ReportRuntimeError("network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
    return;
  }
  SetReal(result, s->Send(b->m_pData, size));
}

BUILTIN(F_NetworkSendBroadcast) {
  SetReal(result, -1);
  IBuffer* b = Buffer_Get(QXGetArgInt32(args, 2));
  if (!b) {
    ReportRuntimeError("Illegal Buffer ID");
    return;
  }
  int size = argc > 3 ? QXGetArgInt32(args, 3) : b->m_usedSize;
  if (size > b->m_size) size = b->m_size;
  if (size < 0) size = 0;
  Network_EnsureStarted();
  SocketMutexScope lock;
  qxSocket* s = Network_SocketOrListener(QXGetArgInt32(args, 0));
  if (!s) return;
  const int r = s->Broadcast(QXGetArgInt32(args, 1), b->m_pData, size);
  SetReal(result, r < 0 ? r : size);
}

void SendUdpBuiltin(RValue& result, RValue* args, bool withHeader) {
  const std::string host = QXGetArgString(args, 1);
  SetReal(result, Network_SendUDP(QXGetArgInt32(args, 0), host.c_str(), QXGetArgInt32(args, 2),
                                  QXGetArgInt32(args, 3), QXGetArgInt32(args, 4), withHeader));
}

BUILTIN(F_NetworkSendUdp) {
  (void)argc;
  SendUdpBuiltin(result, args, true);
}

BUILTIN(F_NetworkSendUdpRaw) {
  (void)argc;
  SendUdpBuiltin(result, args, false);
}

BUILTIN(F_NetworkResolve) {
  (void)argc;
  Network_EnsureStarted();
  char text[16] = "";
  if (!Network_ResolveToText(QXGetArgString(args, 0), text)) text[0] = 0;
  RValue_SetStringCopy(&result, text);
}

BUILTIN(F_NetworkDestroy) {
  (void)argc;
  (void)result;
  FreeSocket(QXGetArgInt32(args, 0));
}

BUILTIN(F_NetworkSetTimeout) {
  (void)argc;
  SetReal(result, 0);
  SocketMutexScope lock;
  qxSocket* s = Network_SocketOrListener(QXGetArgInt32(args, 0));
  if (!s) return;
  SetReal(result, s->SetTimeouts(QXGetArgUInt32(args, 1), QXGetArgUInt32(args, 2)));
}

BUILTIN(F_NetworkSetConfig) {
  SetReal(result, 0);
  if (argc < 2) {
    ReportRuntimeError("Illegal argument count");
    return;
  }
  const int option = QXGetArgInt32(args, 0);
  SocketMutexScope lock;
  switch (option) {
    case 0:
      g_Network.connectTimeout = QXGetArgInt32(args, 1);
      return;
    case 1:
      g_Network.asyncConnect = QXGetArgBool(args, 1);
      return;
    default:
      break;
  }
  if (option < 0 || option > 5) {
    SetReal(result, -1);
    ReportRuntimeError("network_set_config : unknown parameter");
    return;
  }
  const int h = QXGetArgInt32(args, 1);
  if (!ValidHandle(h)) return;
  const SocketTableEntry& e = g_Network.table[h];
  switch (option) {
    case 2:
    case 3:
      if (e.server) {
        ReportRuntimeError(option == 2 ? "unable to enable reliable UDP on a server it must be a socket"
                                       : "unable to disable reliable UDP on a server it must be a socket");
        return;
      }
      if (e.socket) e.socket->reliable = option == 2;
      return;
    case 4:
      if (qxSocket* s = Network_SocketOrListener(h)) SetReal(result, s->SetHardClose());
      return;
    case 5:
      if (e.server) {
        ReportRuntimeError("unable to set WS Protocol on a server it must be a socket");
        return;
      }
      if (e.socket && argc > 2) {
        MemFree(e.socket->wsProtocol);
        e.socket->wsProtocol = MemoryManager_StrDup(QXGetArgString(args, 2));
      }
      return;
    default:
      return;
  }
}
}  // namespace

void InitNetworkFunctions() {
  FreeAllSockets();
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
  static const Entry kEntries[] = {
      {"network_create_socket", F_NetworkCreateSocket, 1},
      {"network_create_socket_ext", F_NetworkCreateSocketExt, 2},
      {"network_create_server", F_NetworkCreateServer, 3},
      {"network_create_server_raw", F_NetworkCreateServerRaw, 3},
      {"network_connect", F_NetworkConnect, 3},
      {"network_connect_async", F_NetworkConnectAsync, 3},
      {"network_connect_raw", F_NetworkConnectRaw, 3},
      {"network_connect_raw_async", F_NetworkConnectRawAsync, 3},
      {"network_send_packet", F_NetworkSendPacket, 3},
      {"network_send_raw", F_NetworkSendRaw, 3},
      {"network_send_broadcast", F_NetworkSendBroadcast, 3},
      {"network_send_udp", F_NetworkSendUdp, 5},
      {"network_send_udp_raw", F_NetworkSendUdpRaw, 5},
      {"network_resolve", F_NetworkResolve, 1},
      {"network_destroy", F_NetworkDestroy, 1},
      {"network_set_timeout", F_NetworkSetTimeout, 3},
      {"network_set_config", F_NetworkSetConfig, -1},
  };
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}
