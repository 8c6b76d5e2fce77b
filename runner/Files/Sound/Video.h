#pragma once
// Video playback. Game thread only.

// The per-frame update of the active video, if any.
void Video_Update();
