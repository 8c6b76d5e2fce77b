#pragma once
// The game's test switch for developer options: KW_DEV_OPTIONS="devMode=1 testEncounter=x"
// gives named developer options values after the game has set its own. Test builds
// only; the shipped game ignores the variable. Game code includes this only where the
// developer options are set.
#include <initializer_list>

#include "game/kts/kts.h"

namespace kts {

// Applies KW_DEV_OPTIONS (when set, in a test build) to the options listed: each word
// "name=value" sets the option of that name. A value that reads whole as a number
// becomes a real, "true" and "false" become bools, anything else is text. A word
// without "=" or naming no listed option is reported on the console and skipped.
void TestSwitch_DevOptions(std::initializer_list<const GlobalVar*> options);

// The test switch that lets a test read a game process's state: with
// KW_REPORT_GLOBALS="name ..." set (test builds), prints one line to the release console,
// "KW_REPORT <point>: name=value ... caption=<window caption> window=<x>,<y>", with the
// value of each named global (a name the game has no global of reads "(none)").
void TestSwitch_Report(const char* point);

// The same on the given text, in any build (the switch's own tests).
void DevOptions_Apply(const char* text, std::initializer_list<const GlobalVar*> options);

}  // namespace kts
