// The fuzzer has no window, no dialogs and no input devices, and registers no built-in
// functions. The error path of the reader's core shows a dialog, clears the input state
// and posts quit; the header sets the frame timer, whose module also holds the frame
// with its input, window and drawing. Here those services do nothing.
#include "Files/IO/IO.h"
#include "RunnerMain.h"
#include "Window.h"
#include "host/HostAudio.h"
#include "host/HostDialog.h"
#include "host/HostWindow.h"

bool Host_ShowErrorDialog(const char*, bool, bool) { return false; }
void Host_ShowMessageBox(const char*, bool) {}
void Host_PostQuit() {}
void Host_Clear(float, float, float, float) {}
void Host_Present() {}
void IO_Clear() {}
void IO_Update() {}
void IO_VirtualKey_ClearAll() {}
IOCurrentState g_IOCurrent;
GameWindow g_Window;
bool Window_TakePauseRequest() { return false; }
void ProcessMessages() {}
void InitKTSFunctions() {}
const char* Exe_GetPath() { return ""; }

// No sound card: the runner's null device plays.
bool Host_AudioOpenOutput(HostAudioOutputCallback, void*, HostAudioFormat*) { return false; }
void Host_AudioStartOutput() {}
void Host_AudioStopOutput() {}
void Host_AudioCloseOutput() {}
int Host_AudioCaptureDeviceCount() { return 0; }
const char* Host_AudioCaptureDeviceName(int) { return nullptr; }
uint32_t Host_AudioOpenCapture(const char*, int, int, HostAudioCaptureCallback, void*, HostAudioFormat*) { return 0; }
void Host_AudioCloseCapture(uint32_t) {}
