// Sequence assets until they exist: none, so preparing them succeeds.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Animation/Sequence.h"

[[gnu::weak]] bool Sequence_Prepare() { return true; }
