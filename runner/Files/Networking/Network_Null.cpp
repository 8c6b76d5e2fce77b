// Networking until sockets exist: no socket, so the pass has nothing to do.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Networking/Network.h"

[[gnu::weak]] void Network_Process() {}
