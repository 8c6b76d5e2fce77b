#pragma once
// Shared between the host's own files only: the SDL side of the game window.
#include <SDL.h>

SDL_Window* Host_SDLWindow();
// True once when a quit was posted while no event queue could take it.
bool Host_TakeQuitWithoutQueue();
