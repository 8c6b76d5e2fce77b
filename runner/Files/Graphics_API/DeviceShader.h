#pragma once
// The device objects of the game's own shaders. Game thread only.

// Makes the device programs of every loaded shader again (a new device).
void GR_Shaders_RecreateUser();
// Lets go of them (the device goes).
void GR_Shaders_ReleaseUser();
