#pragma once
// The buffer table: scripts hold buffers by index. A new buffer takes the lowest free
// slot; the table starts with 32 slots and doubles when full. Slots are changed under
// the "Buffer_Alloc" lock; lookups take no lock and stay safe while another thread
// (a socket, an HTTP or unzip job) makes buffers, because the table grows by adding
// segments: a slot never moves.
//
// A buffer with pending users (asynchronous loads, HTTP results, buffer sounds:
// m_refCount > 0) is never deleted under them: buffer_delete refuses it, and the
// runner's own frees (Buffer_Free, Buffer_FreeAll) take it out of the table at once but
// delete it when its last user lets go (Buffer_ReleaseUser).
#include <cstdint>

#include "Files/Buffer/Buffer.h"

// The lowest free slot, marked as taken; -1 when the table cannot grow any more.
int Buffer_AllocSlot();
// Stores a buffer in a slot taken with Buffer_AllocSlot (null gives the slot back).
void Buffer_SetSlot(int index, IBuffer* buffer);
// A new buffer in a new slot: Buffer_Fast for buffer_fast, Buffer_Standard for the
// other kinds. An unknown kind raises "Unknown buffer type, ..." and gives -1.
int Buffer_Create(int size, int type, int alignment);
// A buffer over a block (fast buffers copy it), its used size the size; the index.
int Buffer_CreateFromMemory(void* block, int size, bool owns, int type, int alignment);
// The buffer, or null for an index outside the table or a free slot.
IBuffer* Buffer_Get(int index);
// Deletes the buffer (deferred while it has users) and frees the slot.
void Buffer_Free(int index);
// Every buffer, as Buffer_Free does (game end and restart).
void Buffer_FreeAll();
// Occupied slots; the highest one (-1 for none) and the table's capacity.
int Buffer_CountUsed(int* lastIndex, int* capacity);
// A pending user more or less. The last user of a buffer the table let go deletes it.
void Buffer_AddUser(IBuffer* buffer);
void Buffer_ReleaseUser(IBuffer* buffer);

// Entry points of compiled scripts: "Illegal Buffer Index %d" for a bad index (and -1).
int Buffer_Write(int index, int type, const RValue* value);
int Buffer_WriteBlock(int index, const void* bytes, int count);
// A typed read; out as buffer_read leaves it.
int Buffer_Read(int index, int type, RValue* out);

// Every buffer freed and the table back to no slots (runner shut-down, tests).
void BufferTable_Reset();
