#include "NetWorld.h"

#include "Files/Networking/qxServer.h"
#include "host/HostSocket.h"

namespace nettest {
int NetWorld::Host_SocketLocalPortOf(int handle) {
  qxSocket* s = Network_SocketOrListener(handle);
  return s ? Host_SocketLocalPort(s->handle) : 0;
}
}  // namespace nettest
