#include "host/HostDialog.h"

#include <SDL.h>

#include <cstdio>

#include "host/HostSDL.h"

namespace {
const char* Caption() {
  SDL_Window* w = Host_SDLWindow();
  const char* title = w ? SDL_GetWindowTitle(w) : nullptr;
  return title && *title ? title : "Kettleworks";
}

void Scripted(const char* kind, const char* text, const char* answer) {
  std::fprintf(stderr, "%s:\n%s\n[%s]\n", kind, text ? text : "", answer);
  std::fflush(stderr);
}
}  // namespace

bool Host_ShowErrorDialog(const char* text, bool continueAllowed, bool headless) {
  SDL_Window* window = headless ? nullptr : Host_SDLWindow();
  if (window) {
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Abort"};
    if (continueAllowed) buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "OK"};
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.window = window;
    box.title = Caption();
    box.message = text ? text : "";
    box.numbuttons = count;
    box.buttons = buttons;
    int chosen = 0;
    if (SDL_ShowMessageBox(&box, &chosen) == 0) return chosen == 1;
    // The driver has no message boxes (the offscreen one): answer as headless.
  }
  Scripted("Error", text, "Abort");
  return false;
}

void Host_ShowMessageBox(const char* text, bool headless) {
  SDL_Window* window = headless ? nullptr : Host_SDLWindow();
  if (window && SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, Caption(), text ? text : "", window) == 0) return;
  Scripted("Message", text, "OK");
}

int Host_ShowQuestionBox(const char* caption, const char* text, bool headless) {
  SDL_Window* window = headless ? nullptr : Host_SDLWindow();
  if (!window) return -1;
  SDL_MessageBoxButtonData buttons[2] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                                         {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.window = window;
  box.title = caption && *caption ? caption : Caption();
  box.message = text ? text : "";
  box.numbuttons = 2;
  box.buttons = buttons;
  int chosen = 0;
  if (SDL_ShowMessageBox(&box, &chosen) != 0) return -1;
  return chosen == 1 ? 1 : 0;
}

bool Host_ShowCaptionedMessage(const char* caption, const char* text, bool headless) {
  SDL_Window* window = headless ? nullptr : Host_SDLWindow();
  if (!window) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption && *caption ? caption : Caption(),
                                  text ? text : "", window) == 0;
}
