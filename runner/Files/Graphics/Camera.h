#pragma once
// Cameras and views. Game thread only.

// Before the game data is read again (modern runtime): releases the cameras' script
// references and makes the default camera.
void Camera_Reset();
// A camera's inverse view-projection matrix (row vectors); false when no camera has
// that id. It maps the unit square onto the view's area in the room: (-1, +1) to the
// view's bottom-left corner and (+1, -1) to its top-right one.
bool Camera_GetInverseViewProjection(int cameraId, float matrix[16]);
// The marking step: the camera manager's script instance joins the generation's roots.
void Camera_AddGCRoots(int generation);
// Start-up: every one of the runner's view records invisible, none counted visible.
void Views_HideAll();
