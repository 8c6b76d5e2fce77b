#pragma once
// Game preparation after the main pass: audio, the game's start state, scripts, time
// lines, objects, rooms and sequences, in that order.

// The steps of other subsystems. A null hook means the subsystem does not exist yet:
// its step is skipped (and counts as done).
struct PrepareHooks {
  void (*audioInit)();
  bool (*scriptPrepare)();
  bool (*timeLinePrepare)();
  bool (*objectPrepare)();
  bool (*sequencePrepare)();
  void (*audioPrepareFinish)();
  void (*pushRenderStates)();
  // Game_Prepare's steps: the options chunk's default draw colour (modern runtime),
  // the start values of lives, score, transition_kind, cursor_sprite and the frame
  // number, the window cursor by the show-cursor option, and texture filtering.
  void (*applyDefaultDrawColour)();
  void (*resetGameVariables)();
  void (*applyCursor)();
  void (*setTextureFiltering)(bool linear);
};
extern PrepareHooks g_PrepareHooks;

// Info flag of the header: texture interpolation.
constexpr unsigned HEADER_FLAG_INTERPOLATE = 0x8;

// The preparation sequence; false (after a message box) when a step failed.
bool PrepareGame();
void Game_Prepare();
