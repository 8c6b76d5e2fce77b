#pragma once
// Asynchronous saves and loads of buffers, single or in named groups, delivered as the
// asynchronous Save/Load event (72) through the request list (Async.h). The files are
// written and read by the request's poll callback in the next asynchronous stage, on
// the game thread; a load keeps its buffer from being deleted until its event is
// delivered.
#include <cstdint>

#include "Files/Run/Async.h"

// Queue one file of a buffer. In group mode the entry waits while a group is open
// (result -1) and otherwise becomes a request of its own under the group name
// ("default" when none is given); outside group mode it always does. The process
// callback (the standard delivery when null) gets the user data. The request id, or -1.
int Buffer_QueueSave(int index, const char* fileName, int offset, int size, HttpProcessCallback process,
                     void* userData, bool groupMode, const char* groupName);
int Buffer_QueueLoad(int index, const char* fileName, int offset, int size, HttpProcessCallback process,
                     void* userData, bool groupMode, const char* groupName);
// The outcome of a save or load request, for a process callback of its own: 1 when
// every file of it was written or read, 0 otherwise.
int Buffer_AsyncRequestStatus(const HTTP_REQ_CONTEXT* context);
// True while a group is open.
bool Buffer_AsyncGroupOpen();
// Closes the group, drops pending entries (releasing their buffers) and the options.
void Buffer_AsyncReset();

// Creates "g_pBufferMutex" and "Buffer_Alloc" and registers the 41 buffer built-ins
// (the "Buffers.." group).
void InitBufferFunctions();
