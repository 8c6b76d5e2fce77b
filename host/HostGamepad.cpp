#include "host/HostGamepad.h"

#include <SDL.h>

#include <map>

namespace {

struct Opened {
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;
};
std::map<int32_t, Opened> s_open;
bool s_init = false;

SDL_Joystick* JoystickOf(int32_t id) {
  auto it = s_open.find(id);
  if (it == s_open.end()) return nullptr;
  return it->second.controller ? SDL_GameControllerGetJoystick(it->second.controller) : it->second.joystick;
}

}  // namespace

bool Host_PadInit() {
  if (s_init) return true;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) return false;
  s_init = true;
  return true;
}

void Host_PadQuit() {
  if (!s_init) return;
  for (auto& [id, o] : s_open) {
    if (o.controller) SDL_GameControllerClose(o.controller);
    if (o.joystick) SDL_JoystickClose(o.joystick);
  }
  s_open.clear();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  s_init = false;
}

std::vector<HostPadDevice> Host_PadDevices() {
  std::vector<HostPadDevice> out;
  if (!s_init) return out;
  SDL_JoystickUpdate();
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i) {
    HostPadDevice d;
    d.id = SDL_JoystickGetDeviceInstanceID(i);
    if (d.id < 0) continue;
    if (!s_open.count(d.id)) {
      Opened o;
      if (SDL_IsGameController(i)) o.controller = SDL_GameControllerOpen(i);
      if (!o.controller) o.joystick = SDL_JoystickOpen(i);
      if (!o.controller && !o.joystick) continue;
      s_open[d.id] = o;
    }
    d.controller = s_open[d.id].controller != nullptr;
    const SDL_JoystickGUID g = SDL_JoystickGetDeviceGUID(i);
    for (int b = 0; b < 16; ++b) d.guid[b] = g.data[b];
    const char* name = SDL_JoystickNameForIndex(i);
    d.name = name ? name : "";
    out.push_back(d);
  }
  return out;
}

void Host_PadClose(int32_t id) {
  auto it = s_open.find(id);
  if (it == s_open.end()) return;
  if (it->second.controller) SDL_GameControllerClose(it->second.controller);
  if (it->second.joystick) SDL_JoystickClose(it->second.joystick);
  s_open.erase(it);
}

bool Host_PadReadController(int32_t id, float buttons[16], float axes[4]) {
  auto it = s_open.find(id);
  if (it == s_open.end() || !it->second.controller) return false;
  SDL_GameController* c = it->second.controller;
  if (!SDL_GameControllerGetAttached(c)) return false;
  SDL_GameControllerUpdate();
  static const SDL_GameControllerButton order[16] = {
      SDL_CONTROLLER_BUTTON_DPAD_UP,      SDL_CONTROLLER_BUTTON_DPAD_DOWN,     SDL_CONTROLLER_BUTTON_DPAD_LEFT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT,   SDL_CONTROLLER_BUTTON_START,         SDL_CONTROLLER_BUTTON_BACK,
      SDL_CONTROLLER_BUTTON_LEFTSTICK,    SDL_CONTROLLER_BUTTON_RIGHTSTICK,    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
      SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID,      SDL_CONTROLLER_BUTTON_INVALID,
      SDL_CONTROLLER_BUTTON_A,            SDL_CONTROLLER_BUTTON_B,             SDL_CONTROLLER_BUTTON_X,
      SDL_CONTROLLER_BUTTON_Y};
  for (int b = 0; b < 16; ++b) {
    buttons[b] = order[b] != SDL_CONTROLLER_BUTTON_INVALID && SDL_GameControllerGetButton(c, order[b]) ? 1.0f : 0.0f;
  }
  // Triggers: 0..32767 onto 0..255/256 as the XInput bytes read.
  buttons[10] = float(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) * 255 / 32767) / 256.0f;
  buttons[11] = float(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) * 255 / 32767) / 256.0f;
  // SDL's stick Y grows downwards; XInput's upwards.
  axes[0] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX) / 32768.0f;
  axes[1] = -(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY) + 1) / 32768.0f;
  axes[2] = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX) / 32768.0f;
  axes[3] = -(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY) + 1) / 32768.0f;
  return true;
}

bool Host_PadReadJoystick(int32_t id, std::vector<float>* buttons, std::vector<float>* axes,
                          std::vector<uint32_t>* hats) {
  SDL_Joystick* j = JoystickOf(id);
  if (!j || !SDL_JoystickGetAttached(j)) return false;
  SDL_JoystickUpdate();
  const int nb = SDL_JoystickNumButtons(j), na = SDL_JoystickNumAxes(j), nh = SDL_JoystickNumHats(j);
  buttons->assign(size_t(nb > 0 ? nb : 0), 0.0f);
  axes->assign(size_t(na > 0 ? na : 0), 0.0f);
  hats->assign(size_t(nh > 0 ? nh : 0), 0u);
  for (int i = 0; i < nb; ++i) (*buttons)[i] = SDL_JoystickGetButton(j, i) ? 1.0f : 0.0f;
  for (int i = 0; i < na; ++i) (*axes)[i] = SDL_JoystickGetAxis(j, i) / 32768.0f;
  for (int i = 0; i < nh; ++i) (*hats)[i] = SDL_JoystickGetHat(j, i) & 15u;
  return true;
}

void Host_PadRumble(int32_t id, float left, float right) {
  SDL_Joystick* j = JoystickOf(id);
  if (!j) return;
  SDL_JoystickRumble(j, Uint16(left * 65535), Uint16(right * 65535), 100);
}

int Host_PadAttachVirtual(bool controller, int axes, int buttons, int hats) {
  if (!Host_PadInit()) return -1;
  return SDL_JoystickAttachVirtual(controller ? SDL_JOYSTICK_TYPE_GAMECONTROLLER : SDL_JOYSTICK_TYPE_UNKNOWN, axes,
                                   buttons, hats);
}

bool Host_PadDetachVirtual(int deviceIndex) { return SDL_JoystickDetachVirtual(deviceIndex) == 0; }

void Host_PadSetVirtualButton(int32_t id, int button, bool down) {
  if (SDL_Joystick* j = JoystickOf(id)) SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0);
}
void Host_PadSetVirtualAxis(int32_t id, int axis, int16_t value) {
  if (SDL_Joystick* j = JoystickOf(id)) SDL_JoystickSetVirtualAxis(j, axis, value);
}
void Host_PadSetVirtualHat(int32_t id, int hat, uint8_t value) {
  if (SDL_Joystick* j = JoystickOf(id)) SDL_JoystickSetVirtualHat(j, hat, value);
}
int32_t Host_PadInstanceOf(int deviceIndex) { return SDL_JoystickGetDeviceInstanceID(deviceIndex); }
void Host_PadPump() {
  if (s_init) SDL_JoystickUpdate();
}
