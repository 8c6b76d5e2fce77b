#pragma once
// The operating-system group's own built-ins, registered by OS_RegisterFunctions in
// three runs around the address, digest and Base64 built-ins.

enum OSRegisterStage { OS_REGISTER_VIRTUAL_KEYS, OS_REGISTER_QUERIES, OS_REGISTER_SWITCHES };
void OS_RegisterDeviceFunctions(OSRegisterStage stage);

// The Windows 8 and UWP names, each logging that this platform lacks them (after the
// language-support built-ins).
void Win8_RegisterStubs();

// The GUI-size built-ins (display_set_gui_size ... display_set_gui_maximize), the
// device positions in GUI coordinates, and the application-surface switches; each
// registers its run in the group's order.
void OS_RegisterGUIFunctions();
void OS_RegisterGUIMouseFunctions();
void OS_RegisterSurfaceFunctions();

// Window pixels to GUI coordinates through the GUI transform's inverse.
void IO_WindowToGUI(float x, float y, float* gx, float* gy);
// A device's position in window pixels (devices 0-9, else 0).
int IO_Mouse_GetRawX(int device);
int IO_Mouse_GetRawY(int device);
