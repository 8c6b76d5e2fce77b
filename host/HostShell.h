#pragma once
// Services that leave the program or keep data outside it: opening a web address in
// the user's browser, the clipboard, and the machine's identifier.
#include <cstddef>

// Opens the address with the desktop's handler (SDL_OpenURL, the address passed as one
// argument, no shell). Only http:, https: and mailto: addresses are opened. In a
// headless run (no window, or the offscreen or dummy video driver) nothing is
// launched: the address is only remembered. 0 on success, 1 on failure.
int Host_OpenURL(const char* url, bool headless);
// The last address Host_OpenURL was given while headless ("" for none).
const char* Host_LastOpenedURL();

// The clipboard: SDL's while a window is shown on a real display, else one held in
// memory by this process.
bool Host_ClipboardHasText();
// A new malloc'ed UTF-8 text (free), "" when there is none; null only without memory.
char* Host_ClipboardGetText();
// An empty text empties the clipboard.
void Host_ClipboardSetText(const char* text);
// Empties the in-memory clipboard (tests).
void Host_ClipboardReset();

// This application's identifier of the machine: a keyed hash (HMAC-SHA-256, keyed by
// the machine's systemd id, over a fixed application name) as 32 lower-case
// hexadecimal digits, so the raw machine id never leaves this file. A fixed text when
// the machine has no id. The same on every call of one machine.
const char* Host_MachineKey();
