#pragma once
// Surfaces and the application surface, and what the buffer operations reach of a
// surface: existence, size, format, and whole-rectangle pixel reads and writes. Game
// thread only.

// Frees the render target of every surface (device loss, shutdown, display reset);
// scripts make their surfaces again.
void GR_Surface_FreeAll();
// The application surface as the window sees it: whether the room is drawn through it,
// and its size (false when it has none).
bool GR_AppSurface_InUse();
bool GR_AppSurface_GetSize(int* width, int* height);
// Start-up: the application surface requested and in use.
void GR_AppSurface_Enable();

bool GR_Surface_Exists(int surface);
// Size in pixels, -1 when unknown.
int GR_Surface_Get_Width(int surface);
int GR_Surface_Get_Height(int surface);
// The surface's pixel format (the surface_* format numbers).
int GR_Surface_Get_Format(int surface);
// Bytes per pixel of a surface format.
int GR_Surface_Format_Bytes_Per_Pixel(int format);
// The device texture of a surface, null when it has none.
void* GR_Surface_Get_Texture(int surface);
// A new memory-manager block of the rectangle's pixels, rows top first, each row
// width x bytes-per-pixel bytes; null on failure.
void* GR_Texture_Read_Rect(void* texture, int x, int y, int width, int height);
// Writes pixels of the same layout into the rectangle (after pending drawing).
void GR_Texture_Write_Rect(const void* bytes, void* texture, int x, int y, int width, int height);
// A destroyed camera: the saved surface-stack entries that name it restore their
// saved rectangle instead when popped.
void SurfaceStack_ForgetCamera(int cameraId);
