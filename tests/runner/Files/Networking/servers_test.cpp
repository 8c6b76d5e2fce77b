// Servers against raw loopback clients: the client limit and its refusal, the login and
// its deadline, raw servers, datagram servers, and the WebSocket side (the upgrade,
// the accept value, fragments and pings); then the runner's own WebSocket client
// against its own WebSocket server, and WebSocket URLs.
#include <gtest/gtest.h>

#include <string>

#include "Files/Networking/WebSocket.h"
#include "Files/Networking/qxServer.h"
#include "Platform/MemoryManager.h"
#include "NetWorld.h"

namespace nettest {
namespace {

class ServerTest : public NetWorld {
 protected:
  // A client that logs in to a non-raw stream server.
  bool Login(LoopbackPeer& client, int port) {
    if (!client.Connect(port)) return false;
    std::string greeting;
    FramesUntil([&] {
      greeting += client.ReceiveSome(1);
      return greeting.size() >= 18;
    });
    if (greeting != Greeting()) return false;
    client.Send(Answer());
    std::string confirm;
    FramesUntil([&] {
      confirm += client.ReceiveSome(1);
      return confirm.size() >= 12;
    });
    return confirm == Confirm();
  }
  static std::string Mask(int opcode, const std::string& payload, bool fin = true) {
    std::string f;
    f += (char)((fin ? 0x80 : 0) | opcode);
    const uint8_t key[4] = {0x37, 0xfa, 0x21, 0x3d};
    if (payload.size() <= 125) {
      f += (char)(0x80 | payload.size());
    } else {
      f += (char)(0x80 | 126);
      f += (char)(payload.size() >> 8);
      f += (char)(payload.size() & 255);
    }
    f.append((const char*)key, 4);
    for (size_t i = 0; i < payload.size(); ++i) f += (char)(payload[i] ^ key[i & 3]);
    return f;
  }
  static std::string Upgrade(const std::string& connection, const std::string& upgrade) {
    return "GET /chat HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: " + upgrade + "\r\nConnection: " + connection +
           "\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
  }
};

TEST_F(ServerTest, ALimitOfTwoRefusesTheThirdUntilOneLeaves) {
  const int server = Server(0, 0, 2);
  ASSERT_GE(server, 0);
  const int port = ServerPortOf(server);
  LoopbackPeer a(LoopbackPeer::TCP_CLIENT), b(LoopbackPeer::TCP_CLIENT), c(LoopbackPeer::TCP_CLIENT);
  ASSERT_TRUE(Login(a, port));
  ASSERT_TRUE(Login(b, port));
  ASSERT_TRUE(EventsUntil(2));
  for (const std::string& e : NetEvents()) {
    EXPECT_EQ(Field(e, "type"), "1");
    EXPECT_EQ(Field(e, "id"), std::to_string(server));
    EXPECT_EQ(Field(e, "ip"), "127.0.0.1");
  }
  ASSERT_TRUE(c.Connect(port));
  std::string refusal;
  ASSERT_TRUE(FramesUntil([&] { return c.WaitClosed(1, &refusal); }));
  EXPECT_EQ(refusal, "KW:BYE");
  EXPECT_TRUE(Logged("Client Refused: 127.0.0.1"));
  // One leaves: its disconnect event, and the next client is admitted.
  const std::string firstSocket = Field(NetEvents()[0], "socket");
  a.CloseConnection();
  ASSERT_TRUE(EventsUntil(3));
  EXPECT_EQ(Field(NetEvents()[2], "type"), "2");
  EXPECT_EQ(Field(NetEvents()[2], "socket"), firstSocket);
  LoopbackPeer d(LoopbackPeer::TCP_CLIENT);
  ASSERT_TRUE(Login(d, port));
  ASSERT_TRUE(EventsUntil(4));
  EXPECT_EQ(Field(NetEvents()[3], "socket"), firstSocket);  // the freed handle again

  // Data of an admitted client arrives under its own handle; sends reach it framed.
  ASSERT_TRUE(d.Send(LoopbackPeer::Framed("from d")));
  ASSERT_TRUE(EventsUntil(5));
  EXPECT_EQ(Field(NetEvents()[4], "data"), "from d");
  EXPECT_EQ(Field(NetEvents()[4], "id"), firstSocket);
  const int buffer = BufferOf("to d");
  EXPECT_EQ(Text("network_send_packet", {Real(std::stoi(firstSocket)), Real(buffer), Real(4)}), "real 16");
  EXPECT_EQ(d.Receive(16), LoopbackPeer::Framed("to d"));

  // Destroying the server frees its clients without events.
  Call("network_destroy", {Real(server)});
  Frame(3);
  EXPECT_EQ(NetEvents().size(), 5u);
  EXPECT_TRUE(d.WaitClosed(2000));
  for (int i = 0; i < SOCKET_TABLE_SIZE; ++i) EXPECT_FALSE(g_Network.table[i].inUse) << i;
}

TEST_F(ServerTest, AWrongLoginAnswerOrNoneAtAllFreesTheClientSilently) {
  const int server = Server(0, 0, 4);
  const int port = ServerPortOf(server);
  LoopbackPeer wrong(LoopbackPeer::TCP_CLIENT);
  ASSERT_TRUE(wrong.Connect(port));
  ASSERT_TRUE(FramesUntil([&] { return wrong.ReceiveSome(1).size() > 0; }));
  ASSERT_TRUE(wrong.Send(LoopbackPeer::Words({KWS_ANSWER_1, 0x12345678u, 16u, 0u})));
  ASSERT_TRUE(FramesUntil([&] { return Logged("ERROR: login failed\n"); }));
  EXPECT_TRUE(wrong.WaitClosed(2000));
  // A client that never answers holds its place only until the connect time-out.
  Call("network_set_config", {Real(0), Real(1000)});
  LoopbackPeer silent(LoopbackPeer::TCP_CLIENT);
  ASSERT_TRUE(silent.Connect(port));
  ASSERT_TRUE(FramesUntil([&] { return silent.ReceiveSome(1).size() > 0; }));
  Frame(50);
  EXPECT_FALSE(Logged("timed out before logging in"));
  Frame(20);
  EXPECT_TRUE(Logged("timed out before logging in"));
  EXPECT_TRUE(silent.WaitClosed(2000));
  Frame(2);
  EXPECT_EQ(NetEvents().size(), 0u);
  int inUse = 0;
  for (int i = 0; i < SOCKET_TABLE_SIZE; ++i) inUse += g_Network.table[i].inUse;
  EXPECT_EQ(inUse, 1);  // the server alone
}

TEST_F(ServerTest, ARawServerReportsAtOnceAndADatagramServerReportsEachSender) {
  const int server = Server(0, 0, 4, true);
  LoopbackPeer client(LoopbackPeer::TCP_CLIENT);
  ASSERT_TRUE(client.Connect(ServerPortOf(server)));
  ASSERT_TRUE(EventsUntil(1));
  EXPECT_EQ(Field(NetEvents()[0], "type"), "1");
  ASSERT_TRUE(client.Send("raw bytes"));
  ASSERT_TRUE(EventsUntil(2));
  EXPECT_EQ(Field(NetEvents()[1], "data"), "raw bytes");
  client.CloseConnection();
  ASSERT_TRUE(EventsUntil(3));
  EXPECT_EQ(Field(NetEvents()[2], "type"), "2");

  const int udp = Server(1, 0, 4);
  LoopbackPeer sender(LoopbackPeer::UDP);
  ASSERT_TRUE(sender.SendTo(ServerPortOf(udp), LoopbackPeer::Framed("dgram")));
  ASSERT_TRUE(sender.SendTo(ServerPortOf(udp), "bare"));
  ASSERT_TRUE(EventsUntil(5));
  EXPECT_EQ(Field(NetEvents()[3], "data"), "dgram");
  EXPECT_EQ(Field(NetEvents()[3], "id"), std::to_string(udp));
  EXPECT_EQ(Field(NetEvents()[3], "port"), std::to_string(sender.Port()));
  EXPECT_EQ(Field(NetEvents()[4], "data"), "bare");
}

TEST_F(ServerTest, ServerLimitsAndKinds) {
  EXPECT_EQ(Error("network_create_server", {Real(0), Real(0), Real(1015)}),
            "Maximum number of clients for server must be less than 1014 on this platform");
  EXPECT_EQ(Error("network_create_server", {Real(0), Real(0), Real(0)}),
            "Maximum number of clients for server cannot be less than 1");
  EXPECT_EQ(Error("network_create_server", {Real(7), Real(0), Real(2)}), "Error: WSS not yet implemented");
  EXPECT_EQ(Error("network_create_server", {Real(2), Real(0), Real(2)}), "Error: Bluetooth not yet implemented");
  EXPECT_GE(Server(0, 0, 1014), 0);
  EXPECT_EQ(Server(3, 0, 2), -1);  // servers cannot use kinds 3, 4 and 5
  const int server = Server(1, 0, 2);
  EXPECT_EQ(Error("network_set_config", {Real(2), Real(server)}),
            "unable to enable reliable UDP on a server it must be a socket");
  EXPECT_EQ(Error("network_set_config", {Real(5), Real(server), Str("chat")}),
            "unable to set WS Protocol on a server it must be a socket");
}

TEST_F(ServerTest, TheAcceptValueOfTheRfcSample) {
  char accept[29];
  const char key[] = "dGhlIHNhbXBsZSBub25jZQ==";
  WebSocket_AcceptValue(key, (int)sizeof key - 1, accept);
  EXPECT_STREQ(accept, "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

TEST_F(ServerTest, TheUpgradeReadsItsHeadersCaseSensitively) {
  struct Case {
    std::string request;
    bool accepted;
    const char* log;
  };
  const Case cases[] = {
      {Upgrade("keep-alive, Upgrade", "websocket"), true, "switching to WS protocol"},
      {Upgrade("Upgrade", "WebSocket"), false, "'Upgrade' is not 'websocket'"},
      {Upgrade("close", "websocket"), false, "'Connection' does not contain 'Upgrade'"},
      {"GET / HTTP/1.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n\r\n", false, "'Sec-WebSocket-Key' was not sent"},
      {"POST / HTTP/1.1\r\n\r\n", false, "first packet isn't a HTTP request"},
  };
  const int server = Server(6, 0, 8, true);
  for (const Case& c : cases) {
    Log().clear();
    LoopbackPeer client(LoopbackPeer::TCP_CLIENT);
    ASSERT_TRUE(client.Connect(ServerPortOf(server)));
    ASSERT_TRUE(client.Send(c.request));
    ASSERT_TRUE(FramesUntil([&] { return Logged(c.log); })) << c.log;
    std::string reply;
    if (c.accepted) {
      FramesUntil([&] {
        reply += client.ReceiveSome(1);
        return reply.find("\r\n\r\n") != std::string::npos;
      });
      EXPECT_EQ(reply,
                "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n");
    } else {
      EXPECT_TRUE(client.WaitClosed(2000)) << c.log;
    }
  }
  // Only the accepted one was admitted (and left again).
  ASSERT_TRUE(EventsUntil(2));
  EXPECT_EQ(NetEvents().size(), 2u);
  EXPECT_EQ(Field(NetEvents()[0], "type"), "1");
  EXPECT_EQ(Field(NetEvents()[1], "type"), "2");
}

TEST_F(ServerTest, FragmentsMakeOneMessageAndAPingBetweenThemIsAnswered) {
  const int server = Server(6, 0, 8, true);
  LoopbackPeer client(LoopbackPeer::TCP_CLIENT);
  ASSERT_TRUE(client.Connect(ServerPortOf(server)));
  ASSERT_TRUE(client.Send(Upgrade("Upgrade", "websocket")));
  std::string reply;
  ASSERT_TRUE(FramesUntil([&] {
    reply += client.ReceiveSome(1);
    return reply.find("\r\n\r\n") != std::string::npos;
  }));
  // Three frames of one text message, a ping between the first two; sent in pieces.
  const std::string frames = Mask(1, "one ", false) + Mask(9, "are you there") + Mask(0, "two ", false) +
                             Mask(0, std::string(300, 'x'), true);
  ASSERT_TRUE(client.Send(frames.substr(0, 9)));
  Frame();
  ASSERT_TRUE(client.Send(frames.substr(9)));
  ASSERT_TRUE(EventsUntil(2));
  const std::string e = NetEvents()[1];
  EXPECT_EQ(Field(e, "message_type"), "2");
  EXPECT_EQ(Field(e, "data"), "one two " + std::string(300, 'x'));
  std::string pong = "\x8a\x0d" "are you there";
  EXPECT_EQ(client.Receive(pong.size()), pong);
  // A binary message, and the server's own sends as unmasked frames.
  ASSERT_TRUE(client.Send(Mask(2, "bin")));
  ASSERT_TRUE(EventsUntil(3));
  EXPECT_EQ(Field(NetEvents()[2], "message_type"), "1");
  const int buffer = BufferOf("hi");
  const int handle = std::stoi(Field(NetEvents()[0], "socket"));
  EXPECT_EQ(Text("network_send_raw", {Real(handle), Real(buffer), Real(2), Real(2)}), "real 2");
  EXPECT_EQ(client.Receive(4), "\x81\x02hi");
  EXPECT_EQ(Text("network_send_packet", {Real(handle), Real(buffer), Real(2)}), "real 2");
  EXPECT_EQ(client.Receive(16), "\x82\x0e" + LoopbackPeer::Framed("hi"));
  // A frame announcing more than the limit ends the client.
  ASSERT_TRUE(client.Send(std::string("\x82\x7f\x00\x00\x00\x10\x00\x00\x00\x00", 10)));
  ASSERT_TRUE(EventsUntil(4));
  EXPECT_EQ(Field(NetEvents()[3], "type"), "2");
}

TEST_F(ServerTest, TheRunnersWebSocketClientLogsInToItsOwnServer) {
  const int server = Server(6, 0, 8);
  const int s = Socket(6);
  const std::string url = "ws://127.0.0.1:" + std::to_string(ServerPortOf(server)) + "/game";
  EXPECT_EQ(Text("network_connect", {Real(s), Str(url.c_str()), Real(0)}), "real 0");
  ASSERT_TRUE(EventsUntil(1));
  EXPECT_EQ(Field(NetEvents()[0], "type"), "1");
  const int client = std::stoi(Field(NetEvents()[0], "socket"));
  // Both directions carry packets as binary messages.
  const int a = BufferOf("up");
  EXPECT_EQ(Text("network_send_packet", {Real(s), Real(a), Real(2)}), "real 2");
  const int b = BufferOf("down");
  EXPECT_EQ(Text("network_send_packet", {Real(client), Real(b), Real(4)}), "real 4");
  ASSERT_TRUE(EventsUntil(3));
  std::vector<std::string> events = NetEvents();
  std::string up, down;
  for (const std::string& e : events) {
    if (Field(e, "data") == "up") up = e;
    if (Field(e, "data") == "down") down = e;
  }
  EXPECT_EQ(Field(up, "id"), std::to_string(client));
  EXPECT_EQ(Field(down, "id"), std::to_string(s));
  EXPECT_EQ(Field(down, "message_type"), "1");
  // A packet in a text message keeps the message's type.
  const int framed = BufferOf(LoopbackPeer::Framed("tx"));
  EXPECT_EQ(Text("network_send_raw", {Real(client), Real(framed), Real(14), Real(2)}), "real 14");
  ASSERT_TRUE(EventsUntil(4));
  EXPECT_EQ(Field(NetEvents()[3], "data"), "tx");
  EXPECT_EQ(Field(NetEvents()[3], "message_type"), "2");
}

TEST_F(ServerTest, WebSocketUrls) {
  struct Case {
    const char* url;
    bool secureDefault;
    bool ok;
    int secure;
    const char* host;
    int port;
    const char* path;
  };
  const Case cases[] = {
      {"ws://example.com", false, true, 0, "example.com", 80, "/"},
      {"wss://example.com", false, true, 1, "example.com", 443, "/"},
      {"ws://h:8080", false, true, 0, "h", 8080, "/"},
      {"ws://h:8080/", false, true, 0, "h", 8080, "/"},
      {"ws://h/a/b?c=d", false, true, 0, "h", 80, "/a/b?c=d"},
      {"h:99", true, true, 1, "h", 99, "/"},
      {"h", true, true, 1, "h", 443, "/"},
      {"http://h", false, false, 0, "", 0, ""},
      {"ws://", false, false, 0, "", 0, ""},
      {"ws://h:65536", false, false, 0, "", 0, ""},
      {"ws://h:", false, false, 0, "", 0, ""},
      {"ws://h:80x", false, false, 0, "", 0, ""},
  };
  for (const Case& c : cases) {
    WebSocketURL url;
    char* error = nullptr;
    EXPECT_EQ(WebSocketURL_Parse(c.url, c.secureDefault, &url, &error), c.ok) << c.url;
    if (c.ok) {
      EXPECT_EQ(url.secure, c.secure) << c.url;
      EXPECT_STREQ(url.host, c.host) << c.url;
      EXPECT_EQ(url.port, c.port) << c.url;
      EXPECT_STREQ(url.path, c.path) << c.url;
    } else {
      EXPECT_EQ(std::string(error ? error : ""), std::string("Invalid WebSocket URL '") + c.url + "'");
    }
    MemFree(error);
  }
  // The socket logs the failure instead of raising it.
  const int s = Socket(6);
  EXPECT_EQ(Text("network_connect", {Real(s), Str("ftp://x"), Real(0)}), "real -1");
  EXPECT_TRUE(Logged("Unable to parse WebSocket URL 'ftp://x'\n"));
}

}  // namespace
}  // namespace nettest
