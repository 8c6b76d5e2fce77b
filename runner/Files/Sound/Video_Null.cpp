// Video playback until it exists: no video plays.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Sound/Video.h"

[[gnu::weak]] void Video_Update() {}
