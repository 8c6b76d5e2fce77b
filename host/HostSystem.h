#pragma once
// What the system says about the user and the display: the preferred language and
// region, and the display's dots per inch.
#include <string>

// ISO 639 language ("en") and ISO 3166 country ("GB") of the user's first preferred
// locale; "" when the system names none.
std::string Host_UserLanguage();
std::string Host_UserRegion();
// Dots per inch of the display the window is on (the first display without a window);
// false when SDL cannot tell.
bool Host_DisplayDpi(float* x, float* y);
// Whether the game window has the keyboard focus.
bool Host_WindowHasFocus();
