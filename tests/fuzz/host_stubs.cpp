// The fuzzer has no window, no dialogs, no graphics device and no input devices, and
// registers no built-in functions. The error path of the reader's core shows a dialog,
// clears the input state and posts quit; the header sets the frame timer, whose module
// also holds the frame with its input, window and drawing. Here those services do
// nothing.
#include <string>

#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Function/Function_OS.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/IO.h"
#include "Files/Run/GameFile.h"
#include "Files/Variable/GlobalVariables.h"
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
bool Display_VBlankPacingAvailable() { return false; }
bool Display_GetVsync() { return false; }
double Display_GetRefreshRate() { return 60; }
bool Display_HasDevice() { return false; }
void Window_ApplyPendingSize() {}
bool Graphics_PrepareFrame() { return true; }
bool Graphics_StartFrame() { return false; }
bool Graphics_Present(bool) { return false; }
// Rooms make cameras for their views; nothing draws through them here.
void Graphics_ApplyCamera(const float*, const float*, const float*, const float*) {}
void GR_Matrix_Set_World_View_Projection(const float*, const float*, const float*) {}
const HostGpuDevice* g_pGpuDevice = nullptr;
const HostGpuDevice* Host_GLDevice() { return nullptr; }
RenderStateManager::RenderStateManager() {}
RenderStateManager g_RenderStateManager;
void RenderStateManager::ApplyRenderStates() {}
void RenderStateManager::Reset() {}
void GR_Clear(uint32_t, float, int, uint32_t) {}
DeviceTexture* GR_Texture_First() { return nullptr; }
void GR_Texture_Flush(DeviceTexture*) {}
void IO_Clear() {}
void IO_Update() {}
void IO_VirtualKey_ClearAll() {}
void IO_DrawVirtualKeys() {}
// No built-ins of the operating-system group beyond the address and digest ones.
void OS_RegisterDeviceFunctions(OSRegisterStage) {}
// No pads or joysticks.
bool Joystick_GetPos(int) { return false; }
bool Joystick_GetPosEx(int, LegacyJoystickState*) { return false; }
void Gamepad_ReportDiscovered() {}
void Gamepad_OnDeviceChange() {}
IOState g_IO;
// No mouse: the room position the mouse stage reads is the origin.
float IO_Mouse_X(int) { return 0; }
float IO_Mouse_Y(int) { return 0; }
// No touch reaches a reader: the gesture pass has nothing to do.
#include "Files/IO/Gesture.h"
void Gesture_ProcessFrame() {}
GameWindow g_Window;
bool Window_TakePauseRequest() { return false; }
void ProcessMessages() {}
void InitKTSFunctions() {}
const char* Exe_GetPath() { return ""; }

// The built-in variables are not compiled: the audio core's main bus is published into
// a record of their state that nobody reads.
GlobalVariableState::GlobalVariableState() {}
GlobalVariableState g_GlobalVars;

// No sound card: the runner's null device plays.
bool Host_AudioOpenOutput(HostAudioOutputCallback, void*, HostAudioFormat*) { return false; }
void Host_AudioStartOutput() {}
void Host_AudioStopOutput() {}
void Host_AudioCloseOutput() {}
int Host_AudioCaptureDeviceCount() { return 0; }
const char* Host_AudioCaptureDeviceName(int) { return nullptr; }
uint32_t Host_AudioOpenCapture(const char*, int, int, HostAudioCaptureCallback, void*, HostAudioFormat*) { return 0; }
void Host_AudioCloseCapture(uint32_t) {}

// The program folder is the game file's; there is no save area.
const char* GetGameDirectory() {
  static std::string folder;
  const std::string name = g_GameFile.name ? g_GameFile.name : "";
  const size_t cut = name.rfind('/');
  folder = (cut == std::string::npos ? std::string() : name.substr(0, cut)) + "/";
  return folder.c_str();
}
const char* GetSavePrePend() { return ""; }

// The machine-bound map files read the machine key; nothing is ever opened.
#include "host/HostShell.h"
const char* Host_MachineKey() { return "0123456789abcdef0123456789abcdef"; }
int Host_OpenURL(const char*, bool) { return 1; }
bool Host_HasWindow() { return false; }
void Window_BringToFront() {}
bool IO_Mouse_Button_Pressed(int, int) { return false; }
