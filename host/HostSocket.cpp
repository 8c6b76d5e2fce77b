#include "host/HostSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {
thread_local int t_lastError = HOST_SOCKET_OK;
thread_local int t_lastSystemError = 0;

int MapErrno(int e) {
  switch (e) {
    case 0:
      return HOST_SOCKET_OK;
    case EINTR:
      return HOST_SOCKET_EINTR;
    case EBADF:
      return HOST_SOCKET_EBADF;
    case EACCES:
    case EPERM:
      return HOST_SOCKET_EACCES;
    case EFAULT:
      return HOST_SOCKET_EFAULT;
    case EINVAL:
      return HOST_SOCKET_EINVAL;
    case EMFILE:
    case ENFILE:
      return HOST_SOCKET_EMFILE;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
      return HOST_SOCKET_EWOULDBLOCK;
    case EINPROGRESS:
      return HOST_SOCKET_EINPROGRESS;
    case EALREADY:
      return HOST_SOCKET_EALREADY;
    case ENOTSOCK:
      return HOST_SOCKET_ENOTSOCK;
    case EDESTADDRREQ:
      return HOST_SOCKET_EDESTADDRREQ;
    case EMSGSIZE:
      return HOST_SOCKET_EMSGSIZE;
    case EPROTOTYPE:
      return HOST_SOCKET_EPROTOTYPE;
    case ENOPROTOOPT:
      return HOST_SOCKET_ENOPROTOOPT;
    case EPROTONOSUPPORT:
      return HOST_SOCKET_EPROTONOSUPPORT;
    case EOPNOTSUPP:
      return HOST_SOCKET_EOPNOTSUPP;
    case ETIMEDOUT:
      return HOST_SOCKET_ETIMEDOUT;
    case ECONNREFUSED:
      return HOST_SOCKET_ECONNREFUSED;
    case ECONNRESET:
    case EPIPE:
      return HOST_SOCKET_ECONNRESET;
    case EADDRINUSE:
      return HOST_SOCKET_EADDRINUSE;
    default:
      return HOST_SOCKET_EOTHER;
  }
}

int Fail() {
  t_lastSystemError = errno;
  t_lastError = MapErrno(errno);
  return -1;
}

int Done(int result) {
  if (result < 0) return Fail();
  t_lastError = HOST_SOCKET_OK;
  t_lastSystemError = 0;
  return result;
}

sockaddr_in ToSockaddr(uint32_t ip, int port) {
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons((uint16_t)port);
  a.sin_addr.s_addr = htonl(ip);
  return a;
}

void FromSockaddr(const sockaddr_in& a, HostSocketAddress* out) {
  out->ip = ntohl(a.sin_addr.s_addr);
  out->port = ntohs(a.sin_port);
}

int SetInt(int handle, int level, int name, int value) {
  return Done(setsockopt(handle, level, name, &value, sizeof value));
}

int SetTimeout(int handle, int name, uint32_t millis) {
  timeval tv;
  tv.tv_sec = (time_t)(millis / 1000);
  tv.tv_usec = (suseconds_t)(millis % 1000) * 1000;
  return Done(setsockopt(handle, SOL_SOCKET, name, &tv, sizeof tv));
}
}  // namespace

int Host_SocketLastError() { return t_lastError; }
int Host_SocketLastSystemError() { return t_lastSystemError; }

int Host_SocketCreate(bool stream) {
  return Done(socket(AF_INET, (stream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, stream ? IPPROTO_TCP : IPPROTO_UDP));
}

bool Host_SocketPair(int* first, int* second) {
  int fds[2];
  if (Done(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds)) < 0) return false;
  *first = fds[0];
  *second = fds[1];
  return true;
}

void Host_SocketClose(int handle) {
  if (handle >= 0) close(handle);
}

int Host_SocketSetNoDelay(int handle, bool on) { return SetInt(handle, IPPROTO_TCP, TCP_NODELAY, on ? 1 : 0); }

int Host_SocketSetLinger(int handle, bool on, int seconds) {
  linger l;
  l.l_onoff = on ? 1 : 0;
  l.l_linger = seconds;
  return Done(setsockopt(handle, SOL_SOCKET, SO_LINGER, &l, sizeof l));
}

int Host_SocketSetReuseAddress(int handle, bool on) { return SetInt(handle, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0); }
int Host_SocketSetBroadcast(int handle, bool on) { return SetInt(handle, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0); }
int Host_SocketSetReceiveTimeout(int handle, uint32_t millis) { return SetTimeout(handle, SO_RCVTIMEO, millis); }
int Host_SocketSetSendTimeout(int handle, uint32_t millis) { return SetTimeout(handle, SO_SNDTIMEO, millis); }

int Host_SocketSetNonBlocking(int handle, bool on) {
  const int flags = fcntl(handle, F_GETFL, 0);
  if (flags < 0) return Fail();
  return Done(fcntl(handle, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) < 0 ? -1 : 0);
}

int Host_SocketAvailable(int handle) {
  int n = 0;
  if (ioctl(handle, FIONREAD, &n) < 0) return Fail();
  return Done(n);
}

int Host_SocketBind(int handle, uint32_t ip, int port) {
  const sockaddr_in a = ToSockaddr(ip, port);
  return Done(bind(handle, (const sockaddr*)&a, sizeof a));
}

int Host_SocketListen(int handle, int backlog) { return Done(listen(handle, backlog)); }

int Host_SocketAccept(int handle, HostSocketAddress* peer) {
  sockaddr_in a;
  socklen_t length = sizeof a;
  std::memset(&a, 0, sizeof a);
  const int h = accept4(handle, (sockaddr*)&a, &length, SOCK_CLOEXEC);
  if (h < 0) return Fail();
  if (peer) FromSockaddr(a, peer);
  return Done(h);
}

int Host_SocketConnect(int handle, const HostSocketAddress& target) {
  const sockaddr_in a = ToSockaddr(target.ip, target.port);
  if (connect(handle, (const sockaddr*)&a, sizeof a) == 0) return Done(0);
  if (errno == EINPROGRESS) {
    Fail();
    return 1;
  }
  return Fail();
}

int Host_SocketPendingError(int handle, int* systemError) {
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &length) < 0) error = errno;
  if (systemError) *systemError = error;
  return MapErrno(error);
}

bool Host_SocketPeerAddress(int handle, HostSocketAddress* peer) {
  sockaddr_in a;
  socklen_t length = sizeof a;
  std::memset(&a, 0, sizeof a);
  if (getpeername(handle, (sockaddr*)&a, &length) < 0 || a.sin_family != AF_INET) {
    Fail();
    *peer = HostSocketAddress{};
    return false;
  }
  FromSockaddr(a, peer);
  return true;
}

int Host_SocketLocalPort(int handle) {
  sockaddr_in a;
  socklen_t length = sizeof a;
  std::memset(&a, 0, sizeof a);
  if (getsockname(handle, (sockaddr*)&a, &length) < 0 || a.sin_family != AF_INET) return 0;
  return ntohs(a.sin_port);
}

long Host_SocketSend(int handle, const void* bytes, size_t count) {
  const ssize_t n = send(handle, bytes, count, MSG_NOSIGNAL);
  if (n < 0) return Fail();
  Done(0);
  return (long)n;
}

long Host_SocketSendTo(int handle, const void* bytes, size_t count, const HostSocketAddress& to) {
  const sockaddr_in a = ToSockaddr(to.ip, to.port);
  const ssize_t n = sendto(handle, bytes, count, MSG_NOSIGNAL, (const sockaddr*)&a, sizeof a);
  if (n < 0) return Fail();
  Done(0);
  return (long)n;
}

long Host_SocketReceive(int handle, void* bytes, size_t count) {
  const ssize_t n = recv(handle, bytes, count, 0);
  if (n < 0) return Fail();
  Done(0);
  return (long)n;
}

long Host_SocketReceiveFrom(int handle, void* bytes, size_t count, HostSocketAddress* from) {
  sockaddr_in a;
  socklen_t length = sizeof a;
  std::memset(&a, 0, sizeof a);
  const ssize_t n = recvfrom(handle, bytes, count, 0, (sockaddr*)&a, &length);
  if (n < 0) return Fail();
  Done(0);
  if (from) FromSockaddr(a, from);
  return (long)n;
}

int Host_SocketPoll(HostSocketPoll* entries, int count, int timeoutMillis) {
  pollfd small[16];
  std::vector<pollfd> large;
  pollfd* fds = small;
  if (count > 16) {
    large.resize((size_t)count);
    fds = large.data();
  }
  for (int i = 0; i < count; ++i) {
    fds[i].fd = entries[i].handle;
    fds[i].events = (short)((entries[i].wantRead ? POLLIN : 0) | (entries[i].wantWrite ? POLLOUT : 0));
    fds[i].revents = 0;
  }
  const int n = poll(fds, (nfds_t)count, timeoutMillis);
  if (n < 0) return Fail();
  for (int i = 0; i < count; ++i) {
    const short r = fds[i].revents;
    entries[i].failed = (r & (POLLERR | POLLHUP | POLLNVAL)) != 0;
    // A hang-up or error is something to read: the read reports it.
    entries[i].readable = entries[i].wantRead && (r & (POLLIN | POLLHUP | POLLERR)) != 0;
    entries[i].writable = entries[i].wantWrite && (r & (POLLOUT | POLLERR | POLLHUP)) != 0;
  }
  return Done(n);
}

bool Host_SocketParseAddress(const char* text, uint32_t* ip) {
  in_addr a;
  if (!text || inet_pton(AF_INET, text, &a) != 1) return false;
  *ip = ntohl(a.s_addr);
  return true;
}

bool Host_SocketResolve(const char* host, uint32_t* ip, int* error) {
  if (error) *error = 0;
  if (!host || !*host) {
    if (error) *error = EAI_NONAME;
    t_lastError = HOST_SOCKET_ENOTFOUND;
    return false;
  }
  if (Host_SocketParseAddress(host, ip)) return true;
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  const int r = getaddrinfo(host, nullptr, &hints, &found);
  if (r != 0 || !found) {
    if (error) *error = r;
    t_lastError = HOST_SOCKET_ENOTFOUND;
    if (found) freeaddrinfo(found);
    return false;
  }
  bool ok = false;
  for (addrinfo* a = found; a && !ok; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addr) {
      *ip = ntohl(((const sockaddr_in*)a->ai_addr)->sin_addr.s_addr);
      ok = true;
    }
  }
  freeaddrinfo(found);
  if (!ok) t_lastError = HOST_SOCKET_ENOTFOUND;
  return ok;
}

void Host_SocketAddressText(uint32_t ip, char* text, size_t size) {
  std::snprintf(text, size, "%u.%u.%u.%u", (ip >> 24) & 255, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
}

bool Host_NetworkConnected() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool connected = false;
  for (ifaddrs* i = list; i && !connected; i = i->ifa_next) {
    if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
    connected = i->ifa_addr->sa_family == AF_INET || i->ifa_addr->sa_family == AF_INET6;
  }
  freeifaddrs(list);
  return connected;
}
