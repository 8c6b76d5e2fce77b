// The physics world until it exists: no instance has a body.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Physics/Physics.h"

[[gnu::weak]] void Physics_DestroyInstanceBody(QXObjectBase*) {}
