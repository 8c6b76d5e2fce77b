// The WebSocket client of sockets of kinds 6 and 7: URL parsing, frame headers and a
// client that runs the RFC 6455 opening handshake and framing itself on a non-blocking
// host socket. It is polled on the game thread: every call moves the connection on as
// far as it can without waiting.
#include "Files/Networking/WebSocket.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "Files/Code/Base64.h"
#include "Files/Code/Console.h"
#include "Files/Networking/qxServer.h"
#include "Files/Networking/qxSocket.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "host/HostSocket.h"

// --- URLs --------------------------------------------------------------------------------------

WebSocketURL::WebSocketURL(const WebSocketURL& other) : secure(other.secure), port(other.port) {
  host = other.host ? MemoryManager_StrDup(other.host) : nullptr;
  path = other.path ? MemoryManager_StrDup(other.path) : nullptr;
}

WebSocketURL::~WebSocketURL() {
  MemFree(host);
  MemFree(path);
}

void WebSocketURL::SetHost(const char* text, int length) {
  MemFree(host);
  host = (char*)MemAlloc_CodeMain((size_t)length + 1);
  std::memcpy(host, text, (size_t)length);
  host[length] = 0;
}

bool WebSocketURL_Parse(const char* text, bool secureByDefault, WebSocketURL* url, char** error) {
  const std::string s = text ? text : "";
  auto fail = [&]() {
    const std::string message = "Invalid WebSocket URL '" + s + "'";
    if (error) *error = MemoryManager_StrDup(message.c_str());
    return false;
  };
  url->secure = secureByDefault ? 1 : 0;
  size_t at = 0;
  const size_t scheme = s.size() >= 3 ? s.find("://") : std::string::npos;
  if (scheme != std::string::npos) {
    const std::string name = s.substr(0, scheme);
    if (name == "ws") {
      url->secure = 0;
    } else if (name == "wss") {
      url->secure = 1;
    } else {
      return fail();
    }
    at = scheme + 1;
    while (at < s.size() && s[at] == '/') ++at;
  }
  const size_t hostEnd = s.find_first_of(":/", at);
  const size_t hostStop = hostEnd == std::string::npos ? s.size() : hostEnd;
  if (hostStop == at) return fail();
  url->SetHost(s.data() + at, (int)(hostStop - at));
  at = hostStop;
  long port = url->secure ? 443 : 80;
  if (at < s.size() && s[at] == ':') {
    ++at;
    const size_t digits = at;
    port = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
      port = port * 10 + (s[at] - '0');
      if (port > 65535) return fail();
      ++at;
    }
    if (at == digits) return fail();
  }
  url->port = (uint16_t)port;
  std::string path = "/";
  if (at < s.size()) {
    if (s[at] != '/') return fail();
    path = s.substr(at);
  }
  MemFree(url->path);
  url->path = MemoryManager_StrDup(path.c_str());
  return true;
}

// --- frame headers -----------------------------------------------------------------------------

int WebSocket_FrameHeader(uint8_t* dest, int opcode, uint64_t length, const uint8_t* maskKey) {
  int n = 0;
  dest[n++] = (uint8_t)(0x80 | (opcode & 15));
  const uint8_t mask = maskKey ? 0x80 : 0;
  if (length <= 125) {
    dest[n++] = (uint8_t)(mask | length);
  } else if (length <= 65535) {
    dest[n++] = (uint8_t)(mask | 126);
    dest[n++] = (uint8_t)(length >> 8);
    dest[n++] = (uint8_t)length;
  } else {
    dest[n++] = (uint8_t)(mask | 127);
    for (int i = 7; i >= 0; --i) dest[n++] = (uint8_t)(length >> (8 * i));
  }
  if (maskKey) {
    std::memcpy(dest + n, maskKey, 4);
    n += 4;
  }
  return n;
}

bool WebSocket_ReadFrameHeader(const uint8_t* at, const uint8_t* end, WebSocketFrame* f) {
  const int64_t available = end - at;
  if (available < 2) return false;
  f->fin = (at[0] & 0x80) != 0;
  f->opcode = at[0] & 15;
  f->masked = (at[1] & 0x80) != 0;
  uint64_t length = at[1] & 127;
  int n = 2;
  if (length == 126) {
    if (available < 4) return false;
    length = ((uint64_t)at[2] << 8) | at[3];
    n = 4;
  } else if (length == 127) {
    if (available < 10) return false;
    length = 0;
    for (int i = 0; i < 8; ++i) length = (length << 8) | at[2 + i];
    n = 10;
  }
  if (f->masked) {
    if (available < n + 4) return false;
    std::memcpy(f->key, at + n, 4);
    n += 4;
  }
  f->length = length;
  f->headerSize = n;
  return true;
}

// --- the client --------------------------------------------------------------------------------

namespace {
// The largest response head and refusal body read from a server.
constexpr size_t MAX_RESPONSE_HEAD = 16384;
constexpr size_t MAX_REFUSAL_BODY = 65536;

enum Phase { PHASE_CONNECTING, PHASE_HANDSHAKE, PHASE_REFUSED, PHASE_OPEN, PHASE_FAILED };

class SocketWebSocketClient : public WebSocketClient {
 public:
  SocketWebSocketClient(int socketId, const WebSocketURL& url, const char* protocol)
      : m_socketId(socketId), m_url(url), m_protocol(protocol ? protocol : "") {
    if (m_url.secure) {
      Console_DebugPrintf("Socket(%d): secure WebSocket connections (wss) are not supported\n", m_socketId);
      m_phase = PHASE_FAILED;
      return;
    }
    uint32_t ip = 0;
    if (!Network_ResolveAddress(m_url.host, &ip) || (m_handle = Host_SocketCreate(true)) < 0) {
      Fail();
      return;
    }
    Host_SocketSetNoDelay(m_handle, true);
    Host_SocketSetNonBlocking(m_handle, true);
    if (Host_SocketConnect(m_handle, HostSocketAddress{ip, m_url.port}) < 0) Fail();
  }

  ~SocketWebSocketClient() override { Host_SocketClose(m_handle); }

  int GetState() override {
    Pump();
    if (m_phase == PHASE_OPEN) return 1;
    if (m_phase == PHASE_FAILED) {
      Host_SocketClose(m_handle);
      m_handle = -1;
      return 2;
    }
    return 0;
  }

  int WaitForConnection(int millis) override {
    const int64_t start = Timing_Time();
    for (;;) {
      const int state = GetState();
      if (state != 0) return state;
      const int64_t spent = Timing_Time() - start;
      if (millis >= 0 && spent >= (int64_t)millis * 1000) return 0;
      int64_t slice = millis < 0 ? 10000 : (int64_t)millis * 1000 - spent;
      if (slice > 10000) slice = 10000;
      Network_Wait(m_handle, m_phase == PHASE_CONNECTING, slice);
    }
  }

  bool Send(const void* bytes, int length, bool text) override {
    Pump();
    if (m_closed) {
      Console_DebugPrintf("Attempted to send packet on closed WebSocket\n");
      return false;
    }
    if (m_phase != PHASE_OPEN || length < 0) return false;
    QueueFrame(text ? 1 : 2, (const uint8_t*)bytes, (size_t)length);
    Flush();
    return m_phase == PHASE_OPEN;
  }

  bool Receive(const uint8_t** bytes, int* length, bool* text) override {
    Pump();
    if (m_phase != PHASE_OPEN || m_closed || m_messages.empty()) return false;
    m_current = std::move(m_messages.front().bytes);
    *text = m_messages.front().text;
    m_messages.pop_front();
    *bytes = (const uint8_t*)m_current.data();
    *length = (int)m_current.size();
    return true;
  }

  bool IsClosed() override { return m_closed; }

 private:
  struct Message {
    std::string bytes;
    bool text;
  };

  void Fail() {
    if (m_phase != PHASE_FAILED) Console_DebugPrintf("Socket(%d): WebSocket connection failed\n", m_socketId);
    m_phase = PHASE_FAILED;
  }

  void QueueFrame(int opcode, const uint8_t* payload, size_t n) {
    uint8_t key[4];
    for (uint8_t& k : key) k = (uint8_t)(std::rand() & 255);
    uint8_t header[14];
    const int headerSize = WebSocket_FrameHeader(header, opcode, n, key);
    m_out.append((const char*)header, (size_t)headerSize);
    const size_t at = m_out.size();
    m_out.append((const char*)payload, n);
    for (size_t i = 0; i < n; ++i) m_out[at + i] = (char)(m_out[at + i] ^ key[i & 3]);
  }

  void Flush() {
    while (!m_out.empty() && m_handle >= 0) {
      const long sent = Host_SocketSend(m_handle, m_out.data(), m_out.size());
      if (sent < 0) {
        if (Host_SocketLastError() != HOST_SOCKET_EWOULDBLOCK) Lost();
        return;
      }
      m_out.erase(0, (size_t)sent);
    }
  }

  void Lost() {
    if (m_phase == PHASE_OPEN) {
      if (!m_closed) Console_DebugPrintf("Socket(%d) - Lost connection to %s\n", m_socketId, m_url.host);
      m_closed = true;
    } else {
      Fail();
    }
  }

  // Reads what waits; false when the peer has closed or the read failed.
  bool ReadAvailable(size_t limit) {
    char chunk[16384];
    for (;;) {
      const long n = Host_SocketReceive(m_handle, chunk, sizeof chunk);
      if (n == 0) return false;
      if (n < 0) return Host_SocketLastError() == HOST_SOCKET_EWOULDBLOCK;
      m_in.append(chunk, (size_t)n);
      if (m_in.size() > limit) return true;
    }
  }

  void StartHandshake() {
    uint8_t nonce[16];
    for (uint8_t& b : nonce) b = (uint8_t)(std::rand() & 255);
    char key[32];
    base64_encode(nonce, 16, key, sizeof key);
    m_key = key;
    std::string request = "GET " + std::string(m_url.path) + " HTTP/1.1\r\nHost: " + m_url.host;
    if (m_url.port != 80) request += ":" + std::to_string(m_url.port);
    request += "\r\nUser-Agent: Kettleworks\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " +
               m_key + "\r\nSec-WebSocket-Version: 13\r\n";
    if (!m_protocol.empty()) request += "Sec-WebSocket-Protocol: " + m_protocol + "\r\n";
    request += "\r\n";
    m_out += request;
    m_phase = PHASE_HANDSHAKE;
  }

  // The value of a header of the response head, case ignored in the name.
  static std::string Header(const std::string& head, const char* name) {
    const size_t nameLength = std::strlen(name);
    size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
      at += 2;
      const size_t end = head.find("\r\n", at);
      const std::string line = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (line.size() > nameLength && line[nameLength] == ':' && strncasecmp(line.c_str(), name, nameLength) == 0) {
        size_t v = nameLength + 1;
        while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) ++v;
        return line.substr(v);
      }
      at = end;
    }
    return "";
  }

  void ReadResponse() {
    const bool open = ReadAvailable(MAX_RESPONSE_HEAD);
    const size_t headEnd = m_in.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
      if (!open || m_in.size() > MAX_RESPONSE_HEAD) Fail();
      return;
    }
    const std::string head = m_in.substr(0, headEnd);
    m_in.erase(0, headEnd + 4);
    unsigned status = 0;
    if (std::sscanf(head.c_str(), "HTTP/%*u.%*u %u", &status) != 1) status = 0;
    if (status != 101) {
      Console_DebugPrintf("Socket(%d): Bad HTTP response code from server (%u)\n", m_socketId, status);
      const std::string length = Header(head, "Content-Length");
      m_bodyLength = length.empty() ? -1 : std::atol(length.c_str());
      m_phase = PHASE_REFUSED;
      ReadRefusal(open);
      return;
    }
    char expected[29];
    WebSocket_AcceptValue(m_key.data(), (int)m_key.size(), expected);
    if (Header(head, "Sec-WebSocket-Accept") != expected) {
      Console_DebugPrintf("Socket(%d): WebSocket upgrade failed (error code %u)\n", m_socketId, 0u);
      Fail();
      return;
    }
    Console_DebugPrintf("Socket(%d): WebSocket connection established\n", m_socketId);
    m_phase = PHASE_OPEN;
    ParseFrames();
    if (!open) Lost();
  }

  // The body of a refused upgrade: read to its end, then each line logged.
  void ReadRefusal(bool open) {
    if (open) open = ReadAvailable(MAX_REFUSAL_BODY);
    const bool complete = !open || m_in.size() >= MAX_REFUSAL_BODY ||
                          (m_bodyLength >= 0 && m_in.size() >= (size_t)m_bodyLength);
    if (!complete) return;
    if (m_bodyLength >= 0 && m_in.size() > (size_t)m_bodyLength) m_in.resize((size_t)m_bodyLength);
    size_t at = 0;
    while (at < m_in.size()) {
      size_t end = m_in.find('\n', at);
      if (end == std::string::npos) end = m_in.size();
      Console_DebugPrintf("Socket(%d): %s\n", m_socketId, m_in.substr(at, end - at).c_str());
      at = end + 1;
    }
    m_in.clear();
    m_phase = PHASE_FAILED;
  }

  void ParseFrames() {
    size_t at = 0;
    while (!m_closed) {
      const uint8_t* base = (const uint8_t*)m_in.data();
      WebSocketFrame f;
      if (!WebSocket_ReadFrameHeader(base + at, base + m_in.size(), &f)) break;
      if (f.length > (uint64_t)WEBSOCKET_MAX_MESSAGE) {
        Console_DebugPrintf("Socket(%d): WebSocket frame larger than the runner accepts\n", m_socketId);
        Lost();
        break;
      }
      if (at + f.headerSize + f.length > m_in.size()) break;
      std::string payload = m_in.substr(at + f.headerSize, (size_t)f.length);
      if (f.masked) {
        for (size_t i = 0; i < payload.size(); ++i) payload[i] = (char)(payload[i] ^ f.key[i & 3]);
      }
      at += f.headerSize + (size_t)f.length;
      switch (f.opcode) {
        case 0:
        case 1:
        case 2:
          if (f.opcode != 0) {
            m_fragment.clear();
            m_fragmentText = f.opcode == 1;
          }
          if (m_fragment.size() + payload.size() > (size_t)WEBSOCKET_MAX_MESSAGE) {
            Console_DebugPrintf("Socket(%d): WebSocket message larger than the runner accepts\n", m_socketId);
            Lost();
            break;
          }
          m_fragment += payload;
          if (f.fin) {
            m_messages.push_back(Message{std::move(m_fragment), m_fragmentText});
            m_fragment.clear();
          }
          break;
        case 8:
          Lost();
          break;
        case 9:
          QueueFrame(10, (const uint8_t*)payload.data(), payload.size());
          break;
        default:
          break;
      }
    }
    m_in.erase(0, at);
    Flush();
  }

  void Pump() {
    if (m_handle < 0 || m_phase == PHASE_FAILED) return;
    if (m_phase == PHASE_CONNECTING) {
      HostSocketPoll p{m_handle, false, true, false, false, false};
      if (Host_SocketPoll(&p, 1, 0) <= 0) return;
      if (Host_SocketPendingError(m_handle, nullptr) != HOST_SOCKET_OK) {
        Fail();
        return;
      }
      StartHandshake();
    }
    Flush();
    switch (m_phase) {
      case PHASE_HANDSHAKE:
        ReadResponse();
        break;
      case PHASE_REFUSED:
        ReadRefusal(true);
        break;
      case PHASE_OPEN:
        if (!m_closed) {
          const bool open = ReadAvailable(WEBSOCKET_MAX_MESSAGE + 16);
          ParseFrames();
          if (!open) Lost();
        }
        break;
      default:
        break;
    }
  }

  int m_socketId;
  WebSocketURL m_url;
  std::string m_protocol;
  int m_handle = -1;
  Phase m_phase = PHASE_CONNECTING;
  bool m_closed = false;
  std::string m_key;
  std::string m_out;
  std::string m_in;
  long m_bodyLength = -1;
  std::string m_fragment;
  bool m_fragmentText = false;
  std::deque<Message> m_messages;
  std::string m_current;
};
}  // namespace

WebSocketClient* WebSocketClient_Create(int socketId, const WebSocketURL& url, const char* protocol) {
  return new SocketWebSocketClient(socketId, url, protocol);
}
