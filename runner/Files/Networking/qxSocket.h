#pragma once
// The runner's socket object: one stands behind every script socket handle, behind a
// server's listening socket and each client it accepts. It makes and configures the
// host socket, connects (blocking or not), runs the client side of the connect
// handshake, frames and unframes the engine's packets, reads every frame and hands
// each packet to the scripts as a networking event. Game thread only, under
// "SocketMutex" held by the caller.
//
// Wire format (little-endian): a packet is the header {0xDEADC0DE, 12, N} and N payload
// bytes; a debugger packet {0xBE11C0DE, 44, T} is T bytes including its header. The
// handshake: the server's 18-byte greeting, the client's 16-byte answer {answer 1,
// answer 2, 16, 0}, the server's 12-byte confirmation {answer 3, answer 4, 12}.
#include <cstdint>

class qxServer;
class WebSocketClient;
struct WebSocketURL;

enum eSocketType : int32_t {
  eSocketType_tcp = 0,
  eSocketType_udp = 1,
  eSocketType_bluetooth = 2,
  eSocketType_ws = 6,
  eSocketType_wss = 7,
};
bool Socket_IsStreamKind(int kind);    // 0, 3, 6, 7
bool Socket_IsDatagramKind(int kind);  // 1, 4, 5

enum eClientState : int32_t {
  CLIENT_STATE_NONE = 0,
  CLIENT_STATE_LOGIN = 1,      // awaiting the login answer
  CLIENT_STATE_CONNECTED = 2,
  CLIENT_STATE_CLOSED = 3,
  CLIENT_STATE_UPGRADE = 4,    // awaiting the WebSocket upgrade request
};

constexpr uint32_t KWS_PACKET_MAGIC = 0xDEADC0DEu;
constexpr uint32_t KWS_DEBUG_MAGIC = 0xBE11C0DEu;
constexpr uint32_t KWS_DEBUG_HEADER_WORD = 44;
constexpr int KWS_HEADER_SIZE = 12;
// The largest packet a peer may announce (payload, or a whole debugger packet); a
// larger announcement drops the connection instead of growing the store without end.
constexpr int64_t KWS_MAX_PACKET = 64 * 1024 * 1024;
constexpr int KWS_GREETING_SIZE = 18;
constexpr int KWS_ANSWER_SIZE = 16;
constexpr int KWS_CONFIRM_SIZE = 12;
extern const uint8_t KWS_GREETING[KWS_GREETING_SIZE];
constexpr uint32_t KWS_ANSWER_1 = 0x3130574Bu;  // "KW01"
constexpr uint32_t KWS_ANSWER_2 = 0x3230574Bu;
constexpr uint32_t KWS_ANSWER_3 = 0x3330574Bu;
constexpr uint32_t KWS_ANSWER_4 = 0x3430574Bu;

// A growable block of bytes with a capacity and, where used, a length.
struct NetStore {
  uint8_t* data = nullptr;
  int64_t capacity = 0;
  int64_t length = 0;
  // At least n bytes of room, the contents kept.
  void Reserve(int64_t n);
  void Append(const uint8_t* bytes, int64_t n);
  void Free();
};

// The outcome of taking one packet out of received bytes.
enum UnpackResult : int32_t {
  UNPACK_NONE = 0,    // nothing (more) to hand out
  UNPACK_PACKET = 1,  // *packet, *length hold one packet
  UNPACK_DROP = 2,    // the peer broke the framing beyond repair: drop the connection
};

class qxSocket {
 public:
  int handle = -1;
  int broadcastHandle = -1;
  int32_t kind;
  int32_t sendFlags = 0;
  uint32_t peerIp = 0;
  int32_t clientState = CLIENT_STATE_NONE;
  bool isDebugger = false;
  bool tcpConnectPending = false;
  bool wsConnectPending = false;
  bool handshakeNeeded = false;
  bool handshakeEnabled = false;
  bool handshakeRunning = false;
  bool reliable = false;
  bool raw = false;
  int32_t handshakeStep = 0;
  int64_t handshakeStepStart = 0;
  int64_t connectStart = 0;  // also when a server accepted this client
  class IBuffer* debugBuffer = nullptr;
  NetStore recvBuffer;
  NetStore sendBuffer;
  NetStore pending;
  NetStore pendingFrames;
  NetStore fragments;
  bool fragmentIsText = false;
  int32_t id = -1;
  char ip[64] = {};
  int32_t port = 0;
  int32_t otherPort = 0;
  uint32_t recvTimeout = 120;
  uint32_t sendTimeout = 120;
  char* wsProtocol = nullptr;
  WebSocketURL* url = nullptr;
  WebSocketClient* wsClient = nullptr;
  qxServer* server = nullptr;

  explicit qxSocket(int kind);
  // An accepted connection; allocate gives it a 4 KiB receive store.
  qxSocket(int existingHandle, int kind, bool allocate);
  ~qxSocket();
  qxSocket(const qxSocket&) = delete;
  qxSocket& operator=(const qxSocket&) = delete;

  int Open();
  int CreateHandle();
  int Bind(int port);
  int Listen(int backlog);
  int Accept(uint32_t* peerIp, int* peerPort);
  int Connect(const char* target, int port, bool handshake);
  int ConnectTCP(const char* host, int port);
  int Send(const void* bytes, int n);
  int SendPacket(const void* payload, int n);
  int SendUDP(const char* host, int port, const void* payload, int n, bool withHeader);
  int Broadcast(int port, const void* bytes, int n);
  int SendWebSocket(const void* payload, int n, bool withHeader, bool text);
  int SetTimeouts(uint32_t readMillis, uint32_t writeMillis);
  int SetHardClose();
  int Available();
  int ReadExact(void* destination, int n);
  void CloseHandle();
  void DestroyWebSocketClient();

  void ProcessConnect();
  // False when nothing was read (a readable stream with nothing waiting has closed).
  // What ProcessStream did: nothing was read (a readable stream with nothing waiting
  // has closed), bytes were read, or the socket was freed on the way (a failed login,
  // a dropped connection): the caller must not touch it again.
  enum { STREAM_NOTHING = 0, STREAM_READ = 1, STREAM_GONE = 2 };
  int ProcessStream(qxServer* server);
  void ProcessUDP();
  void Deliver(int n, const uint8_t* bytes, int messageType);

  // One packet out of [*cursor, end), advancing *cursor (see UnpackResult).
  // Bytes held back in `pending` are put in front of the new ones first: the cursor
  // and the end may then move into `pending`'s block.
  int UnpackKWS(const uint8_t** cursor, const uint8_t** end, const uint8_t** packet, int* length);
  // One WebSocket message out of [*cursor, end) on a socket accepted by a WebSocket
  // server; answers pings. UNPACK_DROP for frames past the limits.
  int DecodeWebSocketFrames(const uint8_t** cursor, const uint8_t** end, const uint8_t** message, int* length,
                            bool* text);
  // Ends the connection after a framing fault: a server's client is ended as on a
  // close (and freed), any other socket loses its handle.
  void DropConnection(const char* why);

 private:
  int ReceiveIntoStore();
  int Dispatch(qxServer* server, const uint8_t* packet, int length, int messageType);
};

// One step of the client handshake: 0 failed, 1 still running, 2 done.
int ProcessKWSHandshake(qxSocket* socket);
// The Winsock-style error line of the last socket failure.
void Network_PrintWSAError();
// Whole lines of a hex dump ("-networkdebug").
void Network_HexDump(const char* label, const void* bytes, int n);
// The IPv4 address of a host ("localhost" is 127.0.0.1): false when unknown.
bool Network_ResolveAddress(const char* host, uint32_t* ip);
// The dotted text of a host's address into text (16 bytes), false when unknown.
bool Network_ResolveToText(const char* host, char* text);
// Waits up to micros of runtime-clock time for a handle to become readable (or
// writable): 1 ready, 0 not, -1 failed. An injected frame clock is moved on by the
// wait, so time-outs count frame-clock time.
int Network_Wait(int handle, bool write, int64_t micros);
