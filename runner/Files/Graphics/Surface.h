#pragma once
// Surfaces and the application surface. Game thread only.

// Frees the render target of every surface (device loss, shutdown, display reset);
// scripts make their surfaces again.
void GR_Surface_FreeAll();
// The application surface as the window sees it: whether the room is drawn through it,
// and its size (false when it has none).
bool GR_AppSurface_InUse();
bool GR_AppSurface_GetSize(int* width, int* height);
// Start-up: the application surface requested and in use.
void GR_AppSurface_Enable();
