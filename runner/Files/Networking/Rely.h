#pragma once
// Reliable UDP: a UDP socket with its reliable flag on wraps each packet sent with
// network_send_udp in a checked, numbered datagram, keeps it for resending until the
// peer acknowledges it, acknowledges what it receives about once a second and drops
// duplicates and damaged datagrams. No ordering. Game thread, under "SocketMutex".
//
// Datagram (little-endian): u32 check (CRC-32 register of bytes 4.., no final
// inversion), u8 type (0 unsequenced, 1 reliable, 2 acknowledgement), 3 zero bytes,
// u32 sequence (types 1 and 2; type 0 carries its payload from offset 8), then the
// payload (type 1) or the acknowledged sequence numbers, 4 bytes each (type 2).
#include <cstdint>

constexpr int RELY_HEADER_SIZE = 12;
constexpr int RELY_RING = 255;
// A peer that has sent nothing for this long and has nothing left to acknowledge is
// forgotten.
constexpr int64_t RELY_PEER_EXPIRY_MICROS = 60 * 1000000LL;
// Datagrams kept for resending; beyond it the oldest is given up.
constexpr int RELY_MAX_PENDING = 4096;

struct RelyPeer {
  RelyPeer* prev = nullptr;
  RelyPeer* next = nullptr;
  char* address = nullptr;
  int32_t port = 0;
  int32_t socket = -1;
  uint32_t ring[RELY_RING] = {};
  uint8_t head = 0;
  uint8_t tail = 0;
  int64_t lastFlush = 0;
  int64_t lastHeard = 0;
  // Acknowledges the numbers received since the last flush.
  void SendAcks();
  int Unacknowledged() const;
};

struct RelyPending {
  RelyPending* prev = nullptr;
  RelyPending* next = nullptr;
  uint32_t sequence = 0;
  int32_t buffer = -1;
  char* address = nullptr;
  int32_t port = 0;
  int32_t socket = -1;
  int64_t lastSend = 0;
};

int Rely_Send(int socket, const char* host, int port, int buffer, int size);
// The payload to deliver (into *payload, *length), or false.
bool Rely_Unwrap(int socket, const uint8_t* datagram, int length, const char* address, int port,
                 const uint8_t** payload, int* length_out);
bool Rely_RecordReceived(int socket, const char* address, int port, uint32_t sequence);
void Rely_QueueForResend(int socket, const char* host, int port, int buffer, uint32_t sequence);
void Rely_Tick();
// Forgets the records of a socket handle that is being freed.
void Rely_ForgetSocket(int socket);
// Frees every record (reset).
void Rely_FreeAll();
int Network_SendUDPBuffer(int socket, const char* host, int port, int buffer, int size);
