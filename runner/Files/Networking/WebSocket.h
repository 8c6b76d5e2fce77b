#pragma once
// The WebSocket client of sockets of kinds 6 and 7: a URL parser and a client that
// speaks RFC 6455 itself over a host socket, polled on the game thread (connection
// state, one whole received message at a time, sends). It moves whole messages and
// knows nothing of the engine's packet framing.
#include <cstdint>

struct WebSocketURL {
  int32_t secure = 0;
  char* host = nullptr;
  uint16_t port = 0;
  char* path = nullptr;
  WebSocketURL() = default;
  WebSocketURL(const WebSocketURL& other);
  WebSocketURL& operator=(const WebSocketURL&) = delete;
  ~WebSocketURL();
  void SetHost(const char* text, int length);
};

// Fills url; false with the error text "Invalid WebSocket URL '<url>'" in *error (a
// memory-manager text the caller frees).
bool WebSocketURL_Parse(const char* text, bool secureByDefault, WebSocketURL* url, char** error);

class WebSocketClient {
 public:
  virtual ~WebSocketClient() {}
  // 1 connected, 0 still connecting, 2 failed.
  virtual int GetState() = 0;
  // The same after waiting up to millis of runtime-clock time (negative: no limit).
  virtual int WaitForConnection(int millis) = 0;
  virtual bool Send(const void* bytes, int length, bool text) = 0;
  // One whole message, valid until the next Receive.
  virtual bool Receive(const uint8_t** bytes, int* length, bool* text) = 0;
  virtual bool IsClosed() = 0;
};

// Starts connecting at once; failures show as GetState 2.
WebSocketClient* WebSocketClient_Create(int socketId, const WebSocketURL& url, const char* protocol);

// Client frames are masked; the key is the caller's.
// Header of a frame: FIN, opcode, the length and, when masked, the key; the header's
// size (2, 4 or 10, plus 4 with a key), written to dest (at least 14 bytes).
int WebSocket_FrameHeader(uint8_t* dest, int opcode, uint64_t length, const uint8_t* maskKey);

// One frame's header read from [at, end): false while incomplete; a length field of
// 64 bits with the top bit set reads as incomplete-forever (UINT64_MAX).
struct WebSocketFrame {
  bool fin;
  int opcode;
  bool masked;
  uint8_t key[4];
  uint64_t length;
  int headerSize;
};
bool WebSocket_ReadFrameHeader(const uint8_t* at, const uint8_t* end, WebSocketFrame* frame);
