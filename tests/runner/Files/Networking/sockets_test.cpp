// Client sockets against raw loopback peers: the packet framing (reassembly, several
// packets in one read, damaged and hostile headers), the connect handshake and its
// time-outs on the frame clock, and the table and argument rules of the built-ins.
#include <gtest/gtest.h>

#include <string>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Support/Support_Data_Structures.h"
#include "NetWorld.h"
#include "host/HostSocket.h"
#include "wallpaper/wallpaper_network.h"

namespace nettest {
namespace {

class SocketTest : public NetWorld {
 protected:
  // A TCP socket connected with the handshake to a peer that served it.
  int ConnectedSocket(LoopbackPeer& peer) {
    const int s = Socket(0);
    peer.RunAsync(ServeHandshake);
    EXPECT_EQ(Text("network_connect", {Real(s), Str("127.0.0.1"), Real(peer.Port())}), "real 0");
    peer.Join();
    return s;
  }
};

TEST_F(SocketTest, PacketsAreUnframedWhetherTheyComeTogetherOrByteByByte) {
  LoopbackPeer peer(LoopbackPeer::TCP_LISTENER);
  const int s = ConnectedSocket(peer);
  ASSERT_TRUE(peer.Send(LoopbackPeer::Framed("first") + LoopbackPeer::Framed("second")));
  ASSERT_TRUE(EventsUntil(2));
  std::vector<std::string> events = NetEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(Field(events[0], "data"), "first");
  EXPECT_EQ(Field(events[0], "size"), "5");
  EXPECT_EQ(Field(events[0], "type"), "3");
  EXPECT_EQ(Field(events[0], "id"), std::to_string(s));
  EXPECT_EQ(Field(events[0], "message_type"), "<none>");
  EXPECT_EQ(Field(events[1], "data"), "second");

  // A packet dribbled a byte at a time is one event, when its last byte is in.
  const std::string third = LoopbackPeer::Framed("third packet");
  for (size_t i = 0; i < third.size(); ++i) {
    ASSERT_TRUE(peer.Send(third.substr(i, 1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Frame();
    if (i + 1 < third.size()) EXPECT_EQ(NetEvents().size(), 2u) << "after byte " << i;
  }
  ASSERT_TRUE(EventsUntil(3));
  EXPECT_EQ(Field(NetEvents()[2], "data"), "third packet");
  // An empty payload is a packet too.
  ASSERT_TRUE(peer.Send(LoopbackPeer::Framed("")));
  ASSERT_TRUE(EventsUntil(4));
  EXPECT_EQ(Field(NetEvents()[3], "size"), "0");
}

TEST_F(SocketTest, BytesThatAreNotAPacketAreDroppedWithTheWarning) {
  LoopbackPeer peer(LoopbackPeer::TCP_LISTENER);
  const int s = ConnectedSocket(peer);
  ASSERT_TRUE(peer.Send(LoopbackPeer::Words({0xDEADBEEFu, 12u, 4u}) + "junk"));
  ASSERT_TRUE(FramesUntil([&] { return Logged("WARNING: Discarding malformed data on socket"); }));
  EXPECT_TRUE(Logged("WARNING: Discarding malformed data on socket " + std::to_string(s) +
                     " - are you mixing raw/non-raw network APIs?\n"));
  Frame(5);
  EXPECT_EQ(NetEvents().size(), 0u);
  // The connection goes on: the next packet arrives.
  ASSERT_TRUE(peer.Send(LoopbackPeer::Framed("after")));
  ASSERT_TRUE(EventsUntil(1));
  EXPECT_EQ(Field(NetEvents()[0], "data"), "after");
}

TEST_F(SocketTest, HostileLengthsDropTheConnectionInsteadOfGrowingOrLooping) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"a payload beyond the limit", LoopbackPeer::Words({0xDEADC0DEu, 12u, 0xFFFFFFF0u})},
      {"a debugger packet shorter than its header", LoopbackPeer::Words({0xBE11C0DEu, 44u, 0u})},
      {"a debugger packet beyond the limit", LoopbackPeer::Words({0xBE11C0DEu, 44u, 0x7FFFFFFFu})},
  };
  for (const Case& c : cases) {
    LoopbackPeer peer(LoopbackPeer::TCP_LISTENER);
    const int s = ConnectedSocket(peer);
    Log().clear();
    ASSERT_TRUE(peer.Send(c.bytes + "more bytes"));
    ASSERT_TRUE(FramesUntil([&] { return Logged("dropping the connection"); })) << c.what;
    // The runner closed its end; nothing was delivered.
    EXPECT_TRUE(peer.WaitClosed(2000)) << c.what;
    EXPECT_EQ(NetEvents().size(), 0u) << c.what;
    Call("network_destroy", {Real(s)});
  }
  // A whole debugger packet on a client socket is passed on with its header.
  LoopbackPeer peer(LoopbackPeer::TCP_LISTENER);
  ConnectedSocket(peer);
  const std::string debugPacket = LoopbackPeer::Words({0xBE11C0DEu, 44u, 16u}) + "dbg!";
  ASSERT_TRUE(peer.Send(debugPacket));
  ASSERT_TRUE(EventsUntil(1));
  EXPECT_EQ(Field(NetEvents()[0], "size"), "16");
}

TEST_F(SocketTest, ARawSocketDeliversWhatOneReadReturned) {
  LoopbackPeer peer(LoopbackPeer::TCP_LISTENER);
  const int s = Socket(0);
  EXPECT_EQ(Text("network_connect_raw", {Real(s), Str("localhost"), Real(peer.Port())}), "real 0");
  ASSERT_TRUE(peer.Accept());
  ASSERT_TRUE(peer.Send("no header at all"));
  ASSERT_TRUE(EventsUntil(1));
  EXPECT_EQ(Field(NetEvents()[0], "data"), "no header at all");
  // Raw sends go out as they are; a packet send on it still frames, with a warning.
  const int b = BufferOf("abc");
  EXPECT_EQ(Text("network_send_raw", {Real(s), Real(b), Real(3)}), "real 3");
  EXPECT_EQ(peer.Receive(3), "abc");
  EXPECT_EQ(Text("network_send_packet", {Real(s), Real(b), Real(3)}), "real 15");
  EXPECT_EQ(peer.Receive(15), LoopbackPeer::Framed("abc"));
  EXPECT_TRUE(Logged("WARNING: network_send_packet() called on RAW socket"));
}

TEST_F(SocketTest, EveryByteOfTheGreetingMattersAndTheConfirmationIsChecked) {
  for (int i = 0; i <= KWS_GREETING_SIZE; ++i) {
    LoopbackPeer peer(LoopbackPeer::TCP_LISTENER);
    std::string greeting = Greeting();
    if (i < KWS_GREETING_SIZE) greeting[(size_t)i] = (char)(greeting[(size_t)i] ^ 0x20);
    const int s = Socket(0);
    Events().clear();
    EXPECT_EQ(Text("network_connect_async", {Real(s), Str("127.0.0.1"), Real(peer.Port())}),
              "real " + std::to_string(s));
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(peer.Send(greeting));
    ASSERT_TRUE(EventsUntil(1) || i == KWS_GREETING_SIZE) << i;
    if (i < KWS_GREETING_SIZE) {
      EXPECT_EQ(Field(NetEvents()[0], "succeeded"), "0") << "byte " << i;
      EXPECT_TRUE(Logged("Handshake step 1 failed (format mismatch)")) << i;
    } else {
      // The true greeting is answered with the 16-byte answer.
      EXPECT_EQ(peer.Receive(16), Answer());
      ASSERT_TRUE(peer.Send(LoopbackPeer::Words({KWS_ANSWER_3, KWS_ANSWER_4, 13})));
      ASSERT_TRUE(EventsUntil(1));
      EXPECT_EQ(Field(NetEvents()[0], "succeeded"), "0");
      EXPECT_TRUE(Logged("Handshake step 2 failed (format mismatch)"));
    }
    Call("network_destroy", {Real(s)});
    Log().clear();
  }
}

TEST_F(SocketTest, AsyncConnectReportsSuccessAndThePeerAddress) {
  LoopbackPeer peer(LoopbackPeer::TCP_LISTENER);
  const int s = Socket(0);
  peer.RunAsync(ServeHandshake);
  EXPECT_EQ(Text("network_connect_async", {Real(s), Str("127.0.0.1"), Real(peer.Port())}), "real " + std::to_string(s));
  EXPECT_EQ(NetEvents().size(), 0u);  // the result comes in a later frame
  ASSERT_TRUE(EventsUntil(1));
  peer.Join();
  const std::string e = NetEvents()[0];
  EXPECT_EQ(Field(e, "type"), "4");
  EXPECT_EQ(Field(e, "succeeded"), "1");
  EXPECT_EQ(Field(e, "socket"), std::to_string(s));
  EXPECT_EQ(Field(e, "ip"), "127.0.0.1");
  EXPECT_EQ(Field(e, "port"), std::to_string(peer.Port()));
  // The setting is only forced for the call.
  EXPECT_FALSE(g_Network.asyncConnect);

  // Nobody listening: the async connect fails in a later frame.
  const int refused = Socket(0);
  const int closedPort = LoopbackPeer(LoopbackPeer::UDP).Port();
  EXPECT_EQ(Text("network_connect_async", {Real(refused), Str("127.0.0.1"), Real(closedPort)}),
            "real " + std::to_string(refused));
  ASSERT_TRUE(EventsUntil(2));
  EXPECT_EQ(Field(NetEvents()[1], "succeeded"), "0");
}

TEST_F(SocketTest, ASilentPeerFailsTheBlockingConnectAfterTheFrameClockTimeOut) {
  Call("network_set_config", {Real(0), Real(2000)});
  // It accepts the connection and never greets.
  LoopbackPeer peer(LoopbackPeer::TCP_LISTENER);
  const int s = Socket(0);
  const int64_t before = clock.Now();
  EXPECT_EQ(Text("network_connect", {Real(s), Str("127.0.0.1"), Real(peer.Port())}), "real -1");
  const int64_t waited = clock.Now() - before;
  EXPECT_GE(waited, 2000000);
  EXPECT_LT(waited, 2100000);
  EXPECT_TRUE(Logged("Handshake step 1 timed out"));

  // The non-blocking form gives "succeeded" 0 once the time-out has passed.
  Events().clear();
  const int t = Socket(0);
  Call("network_connect_async", {Real(t), Str("127.0.0.1"), Real(peer.Port())});
  Frame(110);  // 1.8 s
  EXPECT_EQ(NetEvents().size(), 0u);
  ASSERT_TRUE(EventsUntil(1, 20));
  EXPECT_EQ(Field(NetEvents()[0], "succeeded"), "0");
}

TEST_F(SocketTest, TheTableHolds1024SocketsAndReusesTheLowestFreeHandle) {
  for (int i = 0; i < SOCKET_TABLE_SIZE; ++i) ASSERT_EQ(Socket(0), i);
  EXPECT_EQ(Error("network_create_socket", {Real(0)}), "Cannot allocate any more sockets");
  Call("network_destroy", {Real(3)});
  EXPECT_EQ(Socket(1), 3);
  EXPECT_EQ(Error("network_create_server", {Real(0), Real(0), Real(2)}), "Cannot allocate anymore sockets");
}

TEST_F(SocketTest, ArgumentRulesOfTheBuiltIns) {
  const int s = Socket(0);
  EXPECT_EQ(Error("network_create_socket", {Real(2)}), "Error: Bluetooth not yet implemented");
  EXPECT_EQ(Text("network_create_socket", {Real(9)}), "real -1");
  EXPECT_EQ(Error("network_connect", {Real(-1), Str("127.0.0.1"), Real(1)}), "Illegal socket index");
  EXPECT_EQ(Error("network_connect", {Real(s), Str("127.0.0.1")}), "Illegal argument count");
  EXPECT_EQ(Text("network_send_packet", {Real(s), Real(77), Real(4)}), "real -1");  // no buffer 77
  EXPECT_EQ(Error("network_send_packet", {Real(s), Real(77), Real(4)}), "");
  EXPECT_EQ(Text("network_send_packet", {Real(999), Real(0), Real(4)}), "real -1");
  EXPECT_EQ(Error("network_send_broadcast", {Real(s), Real(9), Real(77), Real(1)}), "Illegal Buffer ID");
  const int b = BufferOf("x");
  EXPECT_EQ(Error("network_send_raw", {Real(s), Real(b), Real(1), Real(3)}),
            "network_send_raw() - Invalid combined use of network_send_binary and network_send_text");
  EXPECT_EQ(Error("network_send_raw", {Real(s), Real(b), Real(1), Real(4)}),
            "network_send_raw() - Invalid 'options' parameter");
  EXPECT_EQ(Error("network_send_raw", {Real(s), Real(b), Real(1), Real(1)}),
            "network_send_raw() - Invalid use of network_send_binary option with non-WebSocket socket");
  EXPECT_EQ(Error("network_send_raw", {Real(s), Real(b), Real(1), Real(2)}),
            "network_send_raw() - Invalid use of network_send_text option with non-WebSocket socket");
  EXPECT_EQ(Error("network_set_config", {Real(9), Real(0)}), "network_set_config : unknown parameter");
  EXPECT_EQ(Text("network_resolve", {Str("localhost")}), "string 127.0.0.1");
  EXPECT_EQ(Text("network_resolve", {Str("10.1.2.3")}), "string 10.1.2.3");  // dotted text is not looked up
  EXPECT_EQ(Text("network_set_timeout", {Real(500), Real(10), Real(10)}), "real 0");
  Call("network_destroy", {Real(5000)});
  EXPECT_TRUE(Logged("FreeSocket: Specified socket 5000 invalid\n"));
}

TEST_F(SocketTest, PacketSendsReturnTheHeaderAndPayloadAndReachThePeerFramed) {
  LoopbackPeer peer(LoopbackPeer::TCP_LISTENER);
  const int s = ConnectedSocket(peer);
  const int b = BufferOf("payload!");
  EXPECT_EQ(Text("network_send_packet", {Real(s), Real(b), Real(8)}), "real 20");
  EXPECT_EQ(peer.Receive(20), LoopbackPeer::Framed("payload!"));
  // A size past the buffer's end sends only what the buffer holds.
  EXPECT_EQ(Text("network_send_packet", {Real(s), Real(b), Real(1000)}), "real 21");
  EXPECT_EQ(peer.Receive(21).substr(0, 12), LoopbackPeer::Words({0xDEADC0DEu, 12u, 9u}));
}

TEST_F(SocketTest, UdpDatagramsWithAndWithoutTheHeader) {
  const int s = (int)Call("network_create_socket_ext", {Real(1), Real(0)}).val;
  ASSERT_GE(s, 0);
  const int port = Host_SocketLocalPortOf(s);
  LoopbackPeer peer(LoopbackPeer::UDP);
  ASSERT_TRUE(peer.SendTo(port, LoopbackPeer::Framed("framed")));
  ASSERT_TRUE(peer.SendTo(port, "plain datagram, no header"));
  ASSERT_TRUE(peer.SendTo(port, "short"));
  ASSERT_TRUE(peer.SendTo(port, ""));  // an empty datagram does not stop the socket
  ASSERT_TRUE(peer.SendTo(port, LoopbackPeer::Words({0xDEADC0DEu, 12u, 99u}) + "cut"));
  ASSERT_TRUE(peer.SendTo(port, "last"));
  ASSERT_TRUE(EventsUntil(5));
  std::vector<std::string> events = NetEvents();
  EXPECT_EQ(Field(events[0], "data"), "framed");
  EXPECT_EQ(Field(events[1], "data"), "plain datagram, no header");
  EXPECT_EQ(Field(events[2], "data"), "short");
  EXPECT_EQ(Field(events[3], "size"), "15");  // an incomplete packet is delivered whole
  EXPECT_EQ(Field(events[4], "data"), "last");
  EXPECT_EQ(Field(events[0], "ip"), "127.0.0.1");
  EXPECT_EQ(Field(events[0], "port"), std::to_string(peer.Port()));

  // Sends: with the header the datagram is 12 bytes longer.
  const int b = BufferOf("hello");
  EXPECT_EQ(Text("network_send_udp", {Real(s), Str("127.0.0.1"), Real(peer.Port()), Real(b), Real(5)}), "real 17");
  EXPECT_EQ(peer.ReceiveDatagram(nullptr), LoopbackPeer::Framed("hello"));
  EXPECT_EQ(Text("network_send_udp_raw", {Real(s), Str("127.0.0.1"), Real(peer.Port()), Real(b), Real(5)}),
            "real 5");
  EXPECT_EQ(peer.ReceiveDatagram(nullptr), "hello");
  EXPECT_EQ(Text("network_send_udp", {Real(s), Str("no.such.host.invalid"), Real(1), Real(b), Real(5)}), "real -1");
}

}  // namespace
}  // namespace nettest

namespace nettest {
namespace {
TEST_F(SocketTest, WallpaperModeSaysOnceThatThereIsNoCompanionAndOpensNothing) {
  WallpaperNetwork_Init();
  EXPECT_TRUE(Logged("Live wallpaper is not supported on this platform"));
  EXPECT_EQ(GetWallpaperNetworkManager(), nullptr);
  for (int i = 0; i < SOCKET_TABLE_SIZE; ++i) EXPECT_FALSE(g_Network.table[i].inUse);
}
}  // namespace
}  // namespace nettest
