// The embedded image table until it exists: it holds nothing.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/IO/EmbeddedImages.h"

[[gnu::weak]] bool IsInEmbeddedImageTable(const void*) { return false; }
