// Sequence instances until playback exists: binding a sequence element makes none.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Animation/Sequence.h"

[[gnu::weak]] int32_t SequenceInstance_CreateForElement(CRoom*, CLayerSequenceElement*) { return -1; }
[[gnu::weak]] void SequenceInstance_DestroyForElement(CRoom*, CLayerSequenceElement*) {}
