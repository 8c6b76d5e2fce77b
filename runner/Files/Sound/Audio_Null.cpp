// Audio until it exists: no device, no sound.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Sound/Audio.h"

[[gnu::weak]] void Audio_Init() {}
[[gnu::weak]] void Audio_PrepareSounds() {}
[[gnu::weak]] void Audio_Tick() {}
