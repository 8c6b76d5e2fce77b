#include "host/HostSystem.h"

#include <SDL.h>

#include "host/HostSDL.h"

namespace {
void FirstLocale(std::string* language, std::string* country) {
  SDL_Locale* locales = SDL_GetPreferredLocales();
  if (locales && locales[0].language) {
    if (language) *language = locales[0].language;
    if (country && locales[0].country) *country = locales[0].country;
  }
  SDL_free(locales);
}
}  // namespace

std::string Host_UserLanguage() {
  std::string language;
  FirstLocale(&language, nullptr);
  return language.substr(0, 15);
}

std::string Host_UserRegion() {
  std::string country;
  FirstLocale(nullptr, &country);
  return country;
}

bool Host_DisplayDpi(float* x, float* y) {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  SDL_Window* w = Host_SDLWindow();
  const int display = w ? SDL_GetWindowDisplayIndex(w) : 0;
  float d = 0, h = 0, v = 0;
  if (SDL_GetDisplayDPI(display < 0 ? 0 : display, &d, &h, &v) != 0 || h <= 0 || v <= 0) return false;
  *x = h;
  *y = v;
  return true;
}

bool Host_WindowHasFocus() {
  SDL_Window* w = Host_SDLWindow();
  return w && SDL_GetKeyboardFocus() == w;
}
