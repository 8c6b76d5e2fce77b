#pragma once
// The built-in variables whose values do not depend on the instance (the global list
// of the built-in variable table), and the state that only they own: score, lives and
// health with their captions and display flags, the cursor sprite and a few values
// other subsystems publish for them.
//
// Game thread only.
#include <cstdint>

#include "Files/Code/RValue.h"

class QXObjectBase;

struct GlobalVariableState {
  int32_t score = 0;
  int32_t lives = -1;
  double health = 100;
  bool showScore = true;
  bool showLives = false;
  bool showHealth = false;
  bool scoreDisplayChosen = false;  // set once a script writes show_score
  // Shared strings, unset while there is none.
  RValue captionScore;
  RValue captionLives;
  RValue captionHealth;
  int32_t cursorSprite = -1;
  int32_t cursorImage = 0;  // the cursor sprite's own image counter
  int32_t fontTexturePageSize = 1024;
  bool argumentRelative = false;  // the relative flag of the action being run

  // Published by their owners: the view being drawn (the frame's drawing), the
  // frames per second of the last frame's "Total" marker (the debug overlay), the
  // application surface (0xFEEEDEAD for none) and the main audio bus.
  int32_t viewCurrent = 0;
  float fpsReal = 0;
  int32_t applicationSurface = (int32_t)0xFEEEDEAD;
  QXObjectBase* audioBusMain = nullptr;

  GlobalVariableState();
  // The captions compare word for word.
  bool operator==(const GlobalVariableState& o) const;
};
extern GlobalVariableState g_GlobalVars;

// The process-start values (releasing the captions held before).
void Variable_ResetGlobals();
// Lets go of the texts the variables hold (the runner's last step before the pools go).
void Variable_ReleaseGlobals();
// Game preparation resets lives, score, the cursor and the transition kind:
// Variable_ResetGameGlobals (BuiltinVariables.h).

// Registers the global list in its fixed order (after the instance mark).
void Variable_RegisterGlobalBuiltIns();
// The read-only variables other subsystems register at the end of the table: the
// operating system's, the rollback layer's and the wallpaper link's.
void OS_RegisterVariables();
void Rollback_RegisterVariables();
void Wallpaper_RegisterVariables();

// Entries of the global list, and of the whole table once every group is in.
constexpr int VARIABLE_GLOBAL_BUILTIN_COUNT = 119;
constexpr int VARIABLE_BUILTIN_TABLE_COUNT = 222;
