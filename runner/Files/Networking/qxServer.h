#pragma once
// A listening endpoint made by network_create_server(_raw): a stream server accepts
// TCP connections up to its client limit, gives each admitted client a socket and a
// handle of its own, runs the server side of the login (non-raw) or of the WebSocket
// upgrade (kind 6), reads its clients every frame and reports admissions, departures
// and data as networking events; a datagram server reads every datagram sent to its
// port. Game thread, under "SocketMutex".
#include <cstdint>

class qxSocket;
class IBuffer;

// A set of sockets with their handles in order of joining.
struct qxSocketSet {
  static constexpr uint32_t kCapacity = 1024;
  uint32_t count = 0;  // handles held
  int handles[kCapacity] = {};
  qxSocket* sockets[kCapacity] = {};
  void Add(qxSocket* socket);
  // False when the socket was not in the set.
  bool Remove(qxSocket* socket);
};

class qxServer {
 public:
  qxSocket* listener = nullptr;
  qxSocketSet* clients = nullptr;
  qxSocketSet* scratch = nullptr;
  uint8_t* datagramStore = nullptr;
  int32_t datagramCapacity = 0;
  int32_t debugBufferSize = 131072;
  int32_t id = -1;
  bool raw = false;
  int32_t kind = 0;
  int32_t maxClients = 1014;
  int32_t clientCount = 0;
  void* pollScratch = nullptr;  // readiness entries of the passes, made on first use

  explicit qxServer(bool raw);
  ~qxServer();
  qxServer(const qxServer&) = delete;
  qxServer& operator=(const qxServer&) = delete;

  int Init(int kind, int port, int maxClients, bool debugger);
  void Process();
  // False when the client was freed on the way (a failed login or upgrade).
  bool HandleClientData(qxSocket* client, const uint8_t* packet, int length, int messageType);
  bool RemoveClient(qxSocket* socket);
  void SetId(int handle);
  // Ends a client whose connection closed or failed (the disconnect event when it was
  // admitted).
  void EndClient(qxSocket* client);

 private:
  void StreamPass();
  void DatagramPass();
  void AcceptOne();
  void Refuse(qxSocket* client);
  bool Upgrade(qxSocket* client, const uint8_t* request, int length);
  void FreeSilently(qxSocket* client);
  void ExpireWaitingClients();
};

// An unmasked frame (FIN, text or binary) into dest: *size in is its room, out the
// bytes written; when the room is too small nothing is written, *size is the size
// needed and the result is false.
bool WebSocket_EncodeFrame(uint8_t* dest, int64_t* size, const uint8_t* payload, int64_t length, bool text);
// The Sec-WebSocket-Accept value of a key (28 characters and a zero).
void WebSocket_AcceptValue(const char* key, int keyLength, char out[29]);
// The largest WebSocket message (one frame, or all fragments together) accepted from a
// peer; more drops the connection.
constexpr int64_t WEBSOCKET_MAX_MESSAGE = 64 * 1024 * 1024;
