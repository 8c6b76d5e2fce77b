#pragma once
// Case mapping in the user's locale (the locale the environment names, as an empty
// locale name selects it), without touching the process locale.
#include <cstdint>

// The lower- or upper-case partner of a code point when the user's locale classes it
// as upper or lower case; any other code point unchanged.
uint32_t Host_LocaleToLower(uint32_t code);
uint32_t Host_LocaleToUpper(uint32_t code);
// Reads the environment's locale again on the next mapping (tests change it).
void Host_LocaleReset();
