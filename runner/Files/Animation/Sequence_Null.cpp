// Sequence assets until they exist: none, so preparing them succeeds.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Animation/Sequence.h"

[[gnu::weak]] bool Sequence_Prepare() { return true; }
[[gnu::weak]] int32_t SequenceInstance_CreateForElement(CRoom*, CLayerSequenceElement*) { return -1; }
[[gnu::weak]] void SequenceInstance_DestroyForElement(CRoom*, CLayerSequenceElement*) {}
[[gnu::weak]] void Room_AddSequenceLayer(CRoom*, const int32_t*, int) {}
