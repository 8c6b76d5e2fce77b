#pragma once
// The high-score table: ten places of a name and a score, place 1 the highest, kept in
// "hiscore.dat" in the save area. The runner clears the table early at start, loads
// the file where the built-ins are registered and writes it at shut-down when an entry
// was added since.
//
// "hiscore.dat" (little-endian): "HISC", an i32 total size, then ten records of an i32
// name length L (0: no name; at most 256), the name's bytes, 0xF0 bytes up to the next
// multiple of 4, and an i32 score.
#include <cstddef>
#include <cstdint>

#include "Files/Code/RValue.h"

class QXObjectBase;

constexpr int HIGHSCORE_PLACES = 10;
constexpr int HIGHSCORE_MAX_NAME = 256;

struct HighScoreState {
  char* names[HIGHSCORE_PLACES + 1] = {};  // places 1..10; null: no name
  int32_t scores[HIGHSCORE_PLACES + 1] = {};
  bool changed = false;
  bool operator==(const HighScoreState&) const = default;
};
extern HighScoreState g_HighScores;

// Every place named "<nobody>" with score 0; the changed flag is left alone.
void HighScore_Clear();
// Reads the file into the table; a missing, foreign or damaged file changes nothing
// (a damaged record ends the reading there). Clears the changed flag.
void HighScore_Load();
// The same from the file's bytes.
void HighScore_LoadFromBytes(const void* bytes, size_t size);
// Writes the file (whole, replacing it in one step) when the table changed; clears the
// flag in every case.
void HighScore_Save();
// Inserts before the first place whose score is lower; nothing when there is none.
void HighScore_Add(const char* name, int32_t score);
// Place n (1..10); null / 0 outside.
const char* HighScore_Name(int n);
int32_t HighScore_Value(int n);
// Frees the names: the start values (the runner's reset).
void HighScore_Reset();

// The table's built-ins, registered with the interaction group.
void F_HighscoreClear(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_HighscoreAdd(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_HighscoreValue(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_HighscoreName(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
