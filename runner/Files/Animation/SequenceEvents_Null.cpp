// Sequence playback until it exists: no sequence instance performs an event.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Animation/Sequence.h"

[[gnu::weak]] void Sequence_PerformEvent(int, int) {}
