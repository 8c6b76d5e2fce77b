#pragma once
// Game preparation after the main pass: audio, the game's start state, scripts, time
// lines, objects, rooms and sequences, in that order.

// Info flag of the header: texture interpolation.
constexpr unsigned HEADER_FLAG_INTERPOLATE = 0x8;

// The preparation sequence; false (after a message box) when a step failed.
bool PrepareGame();
// Its first step: under the modern runtime the options' default draw colour and the
// header's game speed; the start values of the game's global variables; the window
// cursor by the show-cursor option; and texture filtering by the header's flag.
void Game_Prepare();
