// Reliable UDP between a runner socket and a raw loopback peer that speaks the datagram
// format by hand: payload sizes, duplicates, damage, acknowledgements (only from the
// peer a datagram went to) and resends on the frame clock.
#include <gtest/gtest.h>

#include <string>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Function/CRC32.h"
#include "NetWorld.h"

namespace nettest {
namespace {

class RelyTest : public NetWorld {
 protected:
  // A datagram of the given type, sequence and body with its check value.
  static std::string Datagram(int type, unsigned sequence, const std::string& body) {
    std::string d = LoopbackPeer::Words({0u, (unsigned)type, sequence}) + body;
    const uint32_t crc = CalcCRC32(d.data() + 4, (int64_t)d.size() - 4);
    return LoopbackPeer::Words({crc}) + d.substr(4);
  }
  // An unsequenced datagram: its payload starts at offset 8.
  static std::string Unsequenced(const std::string& body) {
    const std::string d = std::string(4, '\0') + body;
    return LoopbackPeer::Words({CalcCRC32(d.data(), (int64_t)d.size())}) + d;
  }
  static unsigned Word(const std::string& d, size_t at) {
    unsigned w = 0;
    for (int i = 3; i >= 0; --i) w = (w << 8) | (unsigned char)d[at + (size_t)i];
    return w;
  }
  // The last reliable data datagram among those waiting at the peer.
  static std::string LastReliable(LoopbackPeer& peer) {
    std::string last;
    for (std::string d; !(d = peer.ReceiveDatagram(nullptr, 20)).empty();) {
      if (d[4] == 1) last = d;
    }
    return last;
  }
  // Whether a data datagram (not an acknowledgement) still waits to be acknowledged.
  static bool DataPending() {
    for (RelyPending* p = g_Network.relyPending; p; p = p->next) {
      IBuffer* b = Buffer_Get(p->buffer);
      if (b && b->m_pData[4] == 1) return true;
    }
    return false;
  }
  int ReliableSocket() {
    const int s = (int)Call("network_create_socket_ext", {Real(1), Real(0)}).val;
    Call("network_set_config", {Real(2), Real(s)});
    return s;
  }
};

TEST_F(RelyTest, SendsCarryTheirPayloadAndAreResentUntilAcknowledged) {
  const int s = ReliableSocket();
  LoopbackPeer peer(LoopbackPeer::UDP);
  const int b = BufferOf("reliable");
  EXPECT_EQ(Text("network_send_udp", {Real(s), Str("127.0.0.1"), Real(peer.Port()), Real(b), Real(8)}), "real 8");
  const std::string first = peer.ReceiveDatagram(nullptr);
  ASSERT_EQ(first.size(), 20u);
  EXPECT_EQ(first[4], 1);
  EXPECT_EQ(first.substr(12), "reliable");
  EXPECT_EQ(Word(first, 0), CalcCRC32(first.data() + 4, 16));
  const unsigned sequence = Word(first, 8);
  // Unacknowledged: sent again 3 s after its last send, and not before.
  Frame(178);  // 2.97 s
  EXPECT_EQ(peer.ReceiveDatagram(nullptr, 20), "");
  Frame(3);
  EXPECT_EQ(peer.ReceiveDatagram(nullptr), first);
  // An acknowledgement from another sender does not count: 3 s later it goes again.
  LoopbackPeer stranger(LoopbackPeer::UDP);
  const int port = Host_SocketLocalPortOf(s);
  ASSERT_TRUE(stranger.SendTo(port, Datagram(2, 900, LoopbackPeer::Words({sequence}))));
  Frame(181);
  EXPECT_EQ(LastReliable(peer), first);
  // The peer's own acknowledgement ends the resends.
  ASSERT_TRUE(peer.SendTo(port, Datagram(2, 901, LoopbackPeer::Words({sequence}))));
  Frame(400);
  EXPECT_EQ(LastReliable(peer), "");
  EXPECT_FALSE(DataPending());
}

TEST_F(RelyTest, DuplicatesAndDamageAreDroppedAndWhatArrivesIsAcknowledged) {
  const int s = ReliableSocket();
  const int port = Host_SocketLocalPortOf(s);
  LoopbackPeer peer(LoopbackPeer::UDP);
  const std::string d7 = Datagram(1, 7, "seven");
  ASSERT_TRUE(peer.SendTo(port, d7));
  ASSERT_TRUE(peer.SendTo(port, d7));
  std::string damaged = Datagram(1, 8, "eight");
  damaged[0] = (char)(damaged[0] ^ 1);
  ASSERT_TRUE(peer.SendTo(port, damaged));
  ASSERT_TRUE(peer.SendTo(port, Unsequenced("loose")));
  ASSERT_TRUE(peer.SendTo(port, "tiny"));
  ASSERT_TRUE(peer.SendTo(port, Datagram(5, 9, "odd")));
  ASSERT_TRUE(EventsUntil(2));
  Frame(3);
  std::vector<std::string> events = NetEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(Field(events[0], "data"), "seven");
  EXPECT_EQ(Field(events[1], "data"), "loose");
  EXPECT_TRUE(Logged("Already received packet 7 from 127.0.0.1:" + std::to_string(peer.Port())));
  EXPECT_TRUE(Logged("RELY: crc on incoming packet from 127.0.0.1:" + std::to_string(peer.Port()) +
                     " does not match, discarding!"));
  EXPECT_TRUE(Logged("(unknown type).  discarding!"));
  // About a second later the peer gets the acknowledgement of 7.
  Frame(60);
  std::string ack;
  for (std::string d; !(d = peer.ReceiveDatagram(nullptr, 20)).empty();) ack = d;
  ASSERT_EQ(ack.size(), 16u);
  EXPECT_EQ(ack[4], 2);
  EXPECT_EQ(Word(ack, 12), 7u);
  // Raw sends bypass the layer.
  const int b = BufferOf("raw");
  EXPECT_EQ(Text("network_send_udp_raw", {Real(s), Str("127.0.0.1"), Real(peer.Port()), Real(b), Real(3)}), "real 3");
  EXPECT_EQ(peer.ReceiveDatagram(nullptr), "raw");
}

TEST_F(RelyTest, TwoRuntimeSocketsTalkReliablyAndDestroyingOneForgetsItsRecords) {
  const int a = ReliableSocket();
  const int b = ReliableSocket();
  const int buffer = BufferOf("ping");
  for (int i = 0; i < 3; ++i) {
    Call("network_send_udp", {Real(a), Str("127.0.0.1"), Real(Host_SocketLocalPortOf(b)), Real(buffer), Real(4)});
  }
  ASSERT_TRUE(EventsUntil(3));
  // The data is acknowledged; acknowledgements go on being acknowledged in turn.
  ASSERT_TRUE(FramesUntil([] { return !DataPending(); }, 1000));
  EXPECT_EQ(NetEvents().size(), 3u);
  Call("network_send_udp", {Real(a), Str("127.0.0.1"), Real(1), Real(buffer), Real(4)});
  EXPECT_TRUE(DataPending());
  Call("network_destroy", {Real(a)});
  Call("network_destroy", {Real(b)});
  EXPECT_EQ(g_Network.relyPendingCount, 0);
  EXPECT_EQ(g_Network.relyPeers, nullptr);
}

}  // namespace
}  // namespace nettest
