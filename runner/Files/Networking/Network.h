#pragma once
// Networking: sockets, servers and their asynchronous events. Game thread only.

// The step's socket pass: accepts, reads, handshakes and performs the networking
// events of every socket.
void Network_Process();
