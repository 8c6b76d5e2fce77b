// The graphics layer until the device exists: no state to keep, and the end of a frame
// presents the window's back buffer through the host.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics_API/Graphics.h"

#include "host/HostWindow.h"

[[gnu::weak]] void Graphics_ResetRenderStateCache() {}
[[gnu::weak]] void Graphics_StartFrame() {}
[[gnu::weak]] void Graphics_Present(bool present) {
  if (present) Host_Present();
}
[[gnu::weak]] void Graphics_ApplyPendingWindowSize() {}
[[gnu::weak]] void Graphics_PrepareFrame() {}
[[gnu::weak]] void Graphics_PushRenderStates() {}
[[gnu::weak]] void Graphics_ApplyCursor() {}
[[gnu::weak]] void Graphics_SetTextureFiltering(bool) {}
