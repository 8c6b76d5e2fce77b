#pragma once
// Audio: the output device, the sounds and the per-frame mixer work on the game
// thread.

// Start-up of the output (nothing when audio is off).
void Audio_Init();
// After loading: loads the default audio group and prepares every sound.
void Audio_PrepareSounds();
// The per-frame audio update: end-of-playback events, group loads, emitters, queues.
void Audio_Tick();
// Shut-down: stops every voice and frees the sounds, the sources and the device.
void Audio_Quit();
// Puts audio back to its start (the runner's reset): everything is freed, the device
// layer included, so that the next game of the process opens its own device.
void Audio_Reset();
