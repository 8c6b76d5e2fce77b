#pragma once
// Networking: the socket table that script handles index, the network built-ins, the
// per-frame pass and the networking events (Other 68). Game thread; "SocketMutex"
// guards the table, every socket and server and the reliable-UDP lists (lock order:
// "SocketMutex" before "DsMutex").
#include <cstdint>

#include "Files/Networking/Rely.h"

class qxSocket;
class qxServer;

constexpr int SOCKET_TABLE_SIZE = 1024;

struct SocketTableEntry {
  bool inUse = false;
  bool isServerClient = false;
  qxSocket* socket = nullptr;
  qxServer* server = nullptr;
  bool operator==(const SocketTableEntry&) const = default;
};

struct NetworkState {
  SocketTableEntry table[SOCKET_TABLE_SIZE] = {};
  bool winsockStarted = false;
  bool asyncConnect = false;        // g_network_async_connect
  int32_t connectTimeout = 50000;   // g_network_connect_timeout, milliseconds
  // The local address sockets and servers bind to: every address (0) unless narrowed
  // (tests keep to 127.0.0.1).
  uint32_t bindAddress = 0;
  uint32_t relyNextSequence = 1;
  RelyPeer* relyPeers = nullptr;
  RelyPeer* relyPeersTail = nullptr;
  RelyPending* relyPending = nullptr;
  RelyPending* relyPendingTail = nullptr;
  int32_t relyPendingCount = 0;
  bool operator==(const NetworkState&) const = default;
};
extern NetworkState g_Network;

enum NetworkEventType : int32_t {
  network_type_connect = 1,
  network_type_disconnect = 2,
  network_type_data = 3,
  network_type_non_blocking_connect = 4,
};

void SocketMutex_Lock();
void SocketMutex_Unlock();
struct SocketMutexScope {
  SocketMutexScope() { SocketMutex_Lock(); }
  ~SocketMutexScope() { SocketMutex_Unlock(); }
  SocketMutexScope(const SocketMutexScope&) = delete;
  SocketMutexScope& operator=(const SocketMutexScope&) = delete;
};

void Network_InitWinsock();
// Starts the layer on first need.
void Network_EnsureStarted();
int SocketTable_Alloc();
void FreeSocket(int handle);
int FreeSocket(qxSocket* socket);
void FreeAllSockets();
// The socket of a handle, or a server's listening socket; null for none.
qxSocket* Network_SocketOrListener(int handle);

// The step's socket pass: connects, reads, handshakes and the reliable-UDP timers.
void Network_Process();
void Network_ProcessServers();
void Network_PostServerEvent(int server, int client, int port, int otherPort, const char* ip, bool connected);
void Network_PostDataEvent(int handle, int buffer, int size, int messageType);
void Network_PostConnectResult(int handle, bool succeeded);
int Network_GetStatus();
int Network_CreateServer(int kind, int port, int maxClients, bool raw);
int Network_SendUDP(int handle, const char* host, int port, int buffer, int size, bool withHeader);

// The network built-ins ("Networking.." group).
void InitNetworkFunctions();
// Every socket, server and reliable-UDP record freed; the settings back to their start.
void Network_Reset();
