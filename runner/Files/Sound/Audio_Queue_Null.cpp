// Play queues and recorders until they exist: no queue has buffers, nothing records.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Sound/Audio_Queue.h"

[[gnu::weak]] void Audio_ProcessQueue(CNoise*, int, bool) {}
[[gnu::weak]] void Audio_PollRecorders() {}
[[gnu::weak]] void Audio_FreeRecorders() {}
