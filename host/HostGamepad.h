#pragma once
// Game controllers and joysticks through SDL. A device SDL recognises as a game
// controller is read in the XInput layout (16 buttons in wButtons bit order with the
// triggers as buttons 10 and 11, four stick axes with Y positive up); any other
// joystick is read raw (buttons, axes -1..1, hats with 1 up, 2 right, 4 down, 8 left).
// Devices are named by SDL's instance id. Game thread only.
#include <cstdint>
#include <string>
#include <vector>

struct HostPadDevice {
  int32_t id = -1;           // SDL instance id
  bool controller = false;   // recognised as a game controller
  uint8_t guid[16] = {};
  std::string name;
};

// Starts SDL's joystick and game-controller subsystems (once); false when they fail.
bool Host_PadInit();
void Host_PadQuit();
// The devices attached now, opened.
std::vector<HostPadDevice> Host_PadDevices();
// Closes a device that went away.
void Host_PadClose(int32_t id);
// Reads a controller in the XInput layout; false when it is gone.
bool Host_PadReadController(int32_t id, float buttons[16], float axes[4]);
// Reads a joystick raw; false when it is gone.
bool Host_PadReadJoystick(int32_t id, std::vector<float>* buttons, std::vector<float>* axes,
                          std::vector<uint32_t>* hats);
// Vibration, each motor 0..1.
void Host_PadRumble(int32_t id, float left, float right);

// Virtual devices for tests: a game controller (true) or a plain joystick. The SDL
// device index, -1 on failure.
int Host_PadAttachVirtual(bool controller, int axes, int buttons, int hats);
bool Host_PadDetachVirtual(int deviceIndex);
// Sets a virtual device's input (by instance id); the next poll reads it.
void Host_PadSetVirtualButton(int32_t id, int button, bool down);
void Host_PadSetVirtualAxis(int32_t id, int axis, int16_t value);
void Host_PadSetVirtualHat(int32_t id, int hat, uint8_t value);
int32_t Host_PadInstanceOf(int deviceIndex);
// Lets SDL see attach and detach events now (tests without a window pump).
void Host_PadPump();
