#pragma once
// The socket tests' world: the buffer world with the network built-ins, sockets bound
// to 127.0.0.1 only, and the frame clock, so that connect and handshake time-outs and
// reliable-UDP timers count frame-clock time.
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Files/Networking/Network.h"
#include "Files/Networking/qxSocket.h"
#include "Files/Run/Async.h"
#include "fixtures/BufferWorld.h"
#include "fixtures/FrameClock.h"
#include "fixtures/LoopbackPeer.h"

namespace nettest {
using buftest::Events;
using buftest::Real;
using kwtest::LoopbackPeer;

class NetWorld : public buftest::BufferWorld {
 protected:
  NetWorld() {
    InitNetworkFunctions();
    g_Network.bindAddress = 0x7F000001;
    clock.Install();
  }
  ~NetWorld() override {
    Network_Reset();
    clock.Uninstall();
  }

  // One step's network pass and asynchronous stage.
  void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Network_Process();
      Stage();
      clock.NextFrame();
    }
  }
  // Frames until the condition holds; loopback bytes take a moment of real time.
  bool FramesUntil(const std::function<bool()>& done, int maxFrames = 400) {
    for (int i = 0; i < maxFrames; ++i) {
      Frame();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  // The networking events noted so far.
  static std::vector<std::string> NetEvents() {
    std::vector<std::string> r;
    for (const std::string& e : Events()) {
      if (e.rfind("68 ", 0) == 0) r.push_back(e);
    }
    return r;
  }
  bool EventsUntil(size_t n, int maxFrames = 400) {
    return FramesUntil([&] { return NetEvents().size() >= n; }, maxFrames);
  }
  // The value of a key in a noted event line ("key=value").
  static std::string Field(const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "<none>";
    const size_t from = at + key.size() + 2;
    const size_t end = key == "data" ? std::string::npos : line.find(' ', from);
    return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }
  int Socket(int kind) { return (int)Call("network_create_socket", {Real(kind)}).val; }
  int Server(int kind, int port, int max, bool raw = false) {
    return (int)Call(raw ? "network_create_server_raw" : "network_create_server", {Real(kind), Real(port), Real(max)})
        .val;
  }
  int ServerPortOf(int server) { return Host_SocketLocalPortOf(server); }
  static int Host_SocketLocalPortOf(int handle);
  // A buffer holding the text.
  int BufferOf(const std::string& bytes) {
    const int b = (int)Call("buffer_create", {Real((double)bytes.size() + 1), Real(1), Real(1)}).val;
    for (char c : bytes) Call("buffer_write", {Real(b), Real(1), Real((unsigned char)c)});
    return b;
  }
  static std::string Greeting() { return std::string((const char*)KWS_GREETING, KWS_GREETING_SIZE); }
  static std::string Answer() { return LoopbackPeer::Words({KWS_ANSWER_1, KWS_ANSWER_2, 16, 0}); }
  static std::string Confirm() { return LoopbackPeer::Words({KWS_ANSWER_3, KWS_ANSWER_4, 12}); }
  // The server side of the handshake, played by a peer.
  static void ServeHandshake(LoopbackPeer& peer) {
    if (!peer.Accept()) return;
    peer.Send(Greeting());
    if (peer.Receive(16).size() == 16) peer.Send(Confirm());
  }

  FrameClock clock;
};

}  // namespace nettest
