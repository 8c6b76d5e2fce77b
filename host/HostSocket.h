#pragma once
// IPv4 sockets of the host over POSIX: the operations the runner's socket layer calls,
// in the shape it calls them. Handles are plain descriptors (-1 is invalid); every
// call reports failure with -1 and leaves the reason for Host_SocketLastError. Sends
// never raise SIGPIPE. Addresses and ports are in host byte order.
#include <cstddef>
#include <cstdint>

constexpr int HOST_SOCKET_INVALID = -1;

// The reasons a socket call fails, as the runner names them.
enum HostSocketError : int32_t {
  HOST_SOCKET_OK = 0,
  HOST_SOCKET_EINTR,
  HOST_SOCKET_EBADF,
  HOST_SOCKET_EACCES,
  HOST_SOCKET_EFAULT,
  HOST_SOCKET_EINVAL,
  HOST_SOCKET_EMFILE,
  HOST_SOCKET_EWOULDBLOCK,
  HOST_SOCKET_EINPROGRESS,
  HOST_SOCKET_EALREADY,
  HOST_SOCKET_ENOTSOCK,
  HOST_SOCKET_EDESTADDRREQ,
  HOST_SOCKET_EMSGSIZE,
  HOST_SOCKET_EPROTOTYPE,
  HOST_SOCKET_ENOPROTOOPT,
  HOST_SOCKET_EPROTONOSUPPORT,
  HOST_SOCKET_EOPNOTSUPP,
  HOST_SOCKET_ETIMEDOUT,
  HOST_SOCKET_ECONNREFUSED,
  HOST_SOCKET_ECONNRESET,
  HOST_SOCKET_EADDRINUSE,
  HOST_SOCKET_ENOTFOUND,  // a name the resolver does not know
  HOST_SOCKET_EOTHER,
};

struct HostSocketAddress {
  uint32_t ip = 0;  // 127.0.0.1 is 0x7F000001
  int32_t port = 0;
};

// The last failure of a socket call on this thread, and the system's own number for it.
int Host_SocketLastError();
int Host_SocketLastSystemError();

// A TCP stream (stream set) or UDP datagram socket, blocking; -1 on failure.
int Host_SocketCreate(bool stream);
// A connected pair of local stream sockets (no address involved).
bool Host_SocketPair(int* first, int* second);
void Host_SocketClose(int handle);

// Options: 0 or -1.
int Host_SocketSetNoDelay(int handle, bool on);
int Host_SocketSetLinger(int handle, bool on, int seconds);
int Host_SocketSetReuseAddress(int handle, bool on);
int Host_SocketSetBroadcast(int handle, bool on);
// Milliseconds; 0 waits without limit.
int Host_SocketSetReceiveTimeout(int handle, uint32_t millis);
int Host_SocketSetSendTimeout(int handle, uint32_t millis);
int Host_SocketSetNonBlocking(int handle, bool on);

// Bytes waiting to be read (for a datagram socket: all queued datagrams' bytes may be
// counted, at least the next one's); -1 on failure.
int Host_SocketAvailable(int handle);

int Host_SocketBind(int handle, uint32_t ip, int port);
int Host_SocketListen(int handle, int backlog);
// The new connection's handle (blocking) and its peer, or -1.
int Host_SocketAccept(int handle, HostSocketAddress* peer);
// 0 connected, 1 under way (non-blocking), -1 failed.
int Host_SocketConnect(int handle, const HostSocketAddress& target);
// The pending error of a connect that was under way: 0 when it succeeded, else the
// HostSocketError of its failure (and the system's number in *systemError).
int Host_SocketPendingError(int handle, int* systemError);
bool Host_SocketPeerAddress(int handle, HostSocketAddress* peer);
// The local port a socket is bound to (0 when unbound or on failure).
int Host_SocketLocalPort(int handle);

// Bytes sent or received; -1 on failure (a would-block included: see the last error);
// a receive of 0 on a stream is the peer's orderly close.
long Host_SocketSend(int handle, const void* bytes, size_t count);
long Host_SocketSendTo(int handle, const void* bytes, size_t count, const HostSocketAddress& to);
long Host_SocketReceive(int handle, void* bytes, size_t count);
long Host_SocketReceiveFrom(int handle, void* bytes, size_t count, HostSocketAddress* from);

// Readiness of several handles at once.
struct HostSocketPoll {
  int handle;
  bool wantRead;
  bool wantWrite;
  bool readable;  // out: data, a connection to accept, a close or an error
  bool writable;  // out
  bool failed;    // out: an error or hang-up is pending
};
// Waits at most timeoutMillis (0 does not wait, negative without limit); the number of
// handles with something to report, -1 on failure.
int Host_SocketPoll(HostSocketPoll* entries, int count, int timeoutMillis);

// The first IPv4 address of a host name or dotted text; false (with the resolver's
// error in *error) when there is none.
bool Host_SocketResolve(const char* host, uint32_t* ip, int* error);
// Dotted text of an address into at least 16 bytes.
void Host_SocketAddressText(uint32_t ip, char* text, size_t size);
// A dotted IPv4 text; false for anything else.
bool Host_SocketParseAddress(const char* text, uint32_t* ip);

// True when a network interface other than loopback is up and has an address.
bool Host_NetworkConnected();
