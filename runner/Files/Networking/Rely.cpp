// Reliable UDP: numbered, checked datagrams, acknowledgements, resends and duplicate
// filtering over the sockets of the table.
#include "Files/Networking/Rely.h"

#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Console.h"
#include "Files/Function/CRC32.h"
#include "Files/Networking/Network.h"
#include "Files/Networking/qxSocket.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {
constexpr int64_t ACK_INTERVAL_MICROS = 1000000;
constexpr int64_t RESEND_INTERVAL_MICROS = 3000000;
enum RelyType : uint8_t { RELY_UNSEQUENCED = 0, RELY_RELIABLE = 1, RELY_ACK = 2 };

uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

// The header of a datagram of the given type in a buffer's first 12 bytes, then the
// check value over everything after its first four bytes.
void WriteHeader(uint8_t* d, uint8_t type, uint32_t sequence) {
  WriteU32(d, 0);
  d[4] = type;
  d[5] = d[6] = d[7] = 0;
  WriteU32(d + 8, sequence);
}
void Seal(uint8_t* d, int length) { WriteU32(d, CalcCRC32(d + 4, length - 4)); }

uint32_t TakeSequence() { return g_Network.relyNextSequence++; }

void Unlink(RelyPending* p) {
  if (p->prev) p->prev->next = p->next; else g_Network.relyPending = p->next;
  if (p->next) p->next->prev = p->prev; else g_Network.relyPendingTail = p->prev;
  p->prev = p->next = nullptr;
  --g_Network.relyPendingCount;
}

void Append(RelyPending* p) {
  p->prev = g_Network.relyPendingTail;
  p->next = nullptr;
  if (g_Network.relyPendingTail) g_Network.relyPendingTail->next = p; else g_Network.relyPending = p;
  g_Network.relyPendingTail = p;
  ++g_Network.relyPendingCount;
}

void FreePending(RelyPending* p) {
  Buffer_Free(p->buffer);
  MemFree(p->address);
  delete p;
}

void UnlinkPeer(RelyPeer* p) {
  if (p->prev) p->prev->next = p->next; else g_Network.relyPeers = p->next;
  if (p->next) p->next->prev = p->prev; else g_Network.relyPeersTail = p->prev;
  MemFree(p->address);
  delete p;
}

bool SameEndpoint(const char* a, int aPort, int aSocket, const char* b, int bPort, int bSocket) {
  return aPort == bPort && aSocket == bSocket && a && b && std::strcmp(a, b) == 0;
}
}  // namespace

int Network_SendUDPBuffer(int socket, const char* host, int port, int buffer, int size) {
  IBuffer* b = Buffer_Get(buffer);
  if (!b) return -1;
  return Network_SendUDP(socket, host, port, buffer, size == -1 ? b->m_usedSize : size, false);
}

void Rely_QueueForResend(int socket, const char* host, int port, int buffer, uint32_t sequence) {
  // A peer that never answers must not make the list grow without end.
  while (g_Network.relyPendingCount >= RELY_MAX_PENDING && g_Network.relyPending) {
    RelyPending* oldest = g_Network.relyPending;
    Unlink(oldest);
    FreePending(oldest);
  }
  RelyPending* p = new RelyPending();
  p->sequence = sequence;
  p->buffer = buffer;
  p->address = MemoryManager_StrDup(host ? host : "");
  p->port = port;
  p->socket = socket;
  p->lastSend = Timing_Time();
  Append(p);
}

int Rely_Send(int socket, const char* host, int port, int buffer, int size) {
  IBuffer* source = Buffer_Get(buffer);
  if (!source) return -1;
  if (size > source->m_size) size = source->m_size;
  if (size < 0) size = 0;
  const uint32_t sequence = TakeSequence();
  const int datagram = Buffer_Create(size + RELY_HEADER_SIZE, BUFFER_FAST, 1);
  IBuffer* d = Buffer_Get(datagram);
  if (!d) return -1;
  WriteHeader(d->m_pData, RELY_RELIABLE, sequence);
  if (size > 0) std::memcpy(d->m_pData + RELY_HEADER_SIZE, source->m_pData, (size_t)size);
  d->m_usedSize = size + RELY_HEADER_SIZE;
  Seal(d->m_pData, size + RELY_HEADER_SIZE);
  const int sent = Network_SendUDPBuffer(socket, host, port, datagram, size + RELY_HEADER_SIZE);
  Rely_QueueForResend(socket, host, port, datagram, sequence);
  if (sent > RELY_HEADER_SIZE) return sent - RELY_HEADER_SIZE;
  return sent < 0 ? sent : -4;
}

bool Rely_RecordReceived(int socket, const char* address, int port, uint32_t sequence) {
  RelyPeer* peer = nullptr;
  for (RelyPeer* p = g_Network.relyPeers; p; p = p->next) {
    if (SameEndpoint(p->address, p->port, p->socket, address, port, socket)) {
      peer = p;
      break;
    }
  }
  const int64_t now = Timing_Time();
  if (!peer) {
    peer = new RelyPeer();
    peer->address = MemoryManager_StrDup(address ? address : "");
    peer->port = port;
    peer->socket = socket;
    peer->lastFlush = now;
    peer->prev = g_Network.relyPeersTail;
    if (g_Network.relyPeersTail) g_Network.relyPeersTail->next = peer; else g_Network.relyPeers = peer;
    g_Network.relyPeersTail = peer;
  } else {
    for (uint32_t n : peer->ring) {
      if (n == sequence) {
        Console_DebugPrintf("Already received packet %d from %s:%d\n", (int)sequence, address, port);
        peer->lastHeard = now;
        return false;
      }
    }
  }
  peer->lastHeard = now;
  peer->ring[peer->tail] = sequence;
  peer->tail = (uint8_t)((peer->tail + 1) % RELY_RING);
  // With one place left the next number would make a full ring look empty: the
  // numbers held are acknowledged now.
  if (peer->Unacknowledged() >= RELY_RING - 1) peer->SendAcks();
  return true;
}

int RelyPeer::Unacknowledged() const { return tail >= head ? tail - head : tail - head + RELY_RING; }

void RelyPeer::SendAcks() {
  const int count = Unacknowledged();
  if (count == 0) return;
  const int size = RELY_HEADER_SIZE + 4 * count;
  const uint32_t sequence = TakeSequence();
  const int index = Buffer_Create(size, BUFFER_FAST, 1);
  IBuffer* d = Buffer_Get(index);
  if (!d) return;
  WriteHeader(d->m_pData, RELY_ACK, sequence);
  int at = head;
  for (int i = 0; i < count; ++i) {
    WriteU32(d->m_pData + RELY_HEADER_SIZE + 4 * i, ring[at]);
    at = (at + 1) % RELY_RING;
  }
  d->m_usedSize = size;
  Seal(d->m_pData, size);
  Network_SendUDPBuffer(socket, address, port, index, -1);
  Rely_QueueForResend(socket, address, port, index, sequence);
  head = tail;
  lastFlush = Timing_Time();
}

bool Rely_Unwrap(int socket, const uint8_t* datagram, int length, const char* address, int port,
                 const uint8_t** payload, int* payloadLength) {
  // Nothing of a header shorter than its type and sequence is read.
  if (length < 8) {
    Console_DebugPrintf("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
    return false;
  }
  if (ReadU32(datagram) != CalcCRC32(datagram + 4, length - 4)) {
    Console_DebugPrintf("RELY: crc on incoming packet from %s:%d does not match, discarding!\n", address, port);
    return false;
  }
  const uint8_t type = datagram[4];
  if (type == RELY_UNSEQUENCED) {
    *payload = datagram + 8;
    *payloadLength = length - 8;
    return true;
  }
  if ((type != RELY_RELIABLE && type != RELY_ACK) || length < RELY_HEADER_SIZE) {
    Console_DebugPrintf("RELY: malformed packet from %s:%d (unknown type).  discarding!\n", address, port);
    return false;
  }
  if (!Rely_RecordReceived(socket, address, port, ReadU32(datagram + 8))) return false;
  if (type == RELY_RELIABLE) {
    *payload = datagram + RELY_HEADER_SIZE;
    *payloadLength = length - RELY_HEADER_SIZE;
    return true;
  }
  for (int at = RELY_HEADER_SIZE; at + 4 <= length; at += 4) {
    const uint32_t acknowledged = ReadU32(datagram + at);
    for (RelyPending* p = g_Network.relyPending; p; p = p->next) {
      // Only the peer a datagram went to may acknowledge it.
      if (p->sequence == acknowledged && SameEndpoint(p->address, p->port, p->socket, address, port, socket)) {
        Unlink(p);
        FreePending(p);
        break;
      }
    }
  }
  return false;
}

void Rely_Tick() {
  const int64_t now = Timing_Time();
  for (RelyPeer* p = g_Network.relyPeers; p;) {
    RelyPeer* next = p->next;
    if (now - p->lastFlush > ACK_INTERVAL_MICROS) p->SendAcks();
    if (p->Unacknowledged() == 0 && now - p->lastHeard > RELY_PEER_EXPIRY_MICROS) UnlinkPeer(p);
    p = next;
  }
  while (RelyPending* p = g_Network.relyPending) {
    if (now - p->lastSend <= RESEND_INTERVAL_MICROS) break;
    Unlink(p);
    if (Network_SendUDPBuffer(p->socket, p->address, p->port, p->buffer, -1) < 0) {
      FreePending(p);
      continue;
    }
    p->lastSend = now;
    Append(p);
    break;
  }
}

void Rely_ForgetSocket(int socket) {
  for (RelyPending* p = g_Network.relyPending; p;) {
    RelyPending* next = p->next;
    if (p->socket == socket) {
      Unlink(p);
      FreePending(p);
    }
    p = next;
  }
  for (RelyPeer* p = g_Network.relyPeers; p;) {
    RelyPeer* next = p->next;
    if (p->socket == socket) UnlinkPeer(p);
    p = next;
  }
}

void Rely_FreeAll() {
  while (RelyPending* p = g_Network.relyPending) {
    Unlink(p);
    FreePending(p);
  }
  while (g_Network.relyPeers) UnlinkPeer(g_Network.relyPeers);
}
