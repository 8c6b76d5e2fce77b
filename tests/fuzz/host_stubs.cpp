// The fuzzer has no window, no dialogs and no input devices. The error path of the
// reader's core shows a dialog, clears the input state and posts quit; here those
// services do nothing.
#include "Files/IO/IO.h"
#include "host/HostDialog.h"
#include "host/HostWindow.h"

bool Host_ShowErrorDialog(const char*, bool, bool) { return false; }
void Host_ShowMessageBox(const char*, bool) {}
void Host_PostQuit() {}
void IO_Clear() {}
