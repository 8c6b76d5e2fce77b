// Cameras until they exist: no camera has any id.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics/Camera.h"

[[gnu::weak]] void Camera_Reset() {}
[[gnu::weak]] bool Camera_GetInverseViewProjection(int, float*) { return false; }
[[gnu::weak]] void Camera_AddGCRoots(int) {}
[[gnu::weak]] void Views_HideAll() {}
