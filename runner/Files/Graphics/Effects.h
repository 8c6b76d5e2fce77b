#pragma once
// Layer effect descriptions: the effect types of the game data (the FEDS chunk: a name
// and a JSON description each), descriptions found later by name (a global variable
// named like the effect with "_info" holding the JSON, or a default), and their
// parameters with the defaults instances start from. Game thread only.
#include <cstdint>

struct GameFileChunk;

constexpr int EFFECT_KIND_NONE = 0;
constexpr int EFFECT_KIND_FILTER = 1;
constexpr int EFFECT_KIND_SCRIPT = 2;

constexpr int EFFECT_PARAM_FLOAT = 1;
constexpr int EFFECT_PARAM_INT = 2;
constexpr int EFFECT_PARAM_BOOL = 3;
constexpr int EFFECT_PARAM_SAMPLER = 4;

// One parameter's values: count = elements x max(array size, 1) numbers, or sprite
// names for samplers. None when the description gave none.
struct EffectValues {
  int32_t count = 0;
  double* numbers = nullptr;  // owned
  char** texts = nullptr;     // owned, each owned (samplers)
};

struct EffectParameterInfo {
  char* name = nullptr;         // owned
  char* displayName = nullptr;  // owned
  int32_t type = 0;             // EFFECT_PARAM_*, 0 for any other type text
  int32_t elements = 0;
  int32_t arraySize = 0;
  EffectValues defaults, min, max;
  bool repeat = false, filter = false;  // sampler options
};

struct EffectInfo {
  char* name = nullptr;         // owned
  char* displayName = nullptr;  // owned
  char* target = nullptr;       // owned: the filter's shader, or the script effect's script
  int32_t effectKind = EFFECT_KIND_NONE;
  int32_t parameterCount = 0;
  EffectParameterInfo* parameters = nullptr;  // owned
};

// A description parsed from JSON text; for null text or text that is not a JSON object,
// parsed is false and the description empty (kind none). The callers store it, then
// raise "JSON parse error".
EffectInfo* EffectInfo_Parse(const char* json, bool* parsed);
void EffectInfo_Free(EffectInfo* info);

// Reads the chunk's descriptions into the manager (an existing name is replaced).
// False, after the damaged-file report, for an entry outside the file.
bool FEDS_Load(const GameFileChunk& chunk);
// The description of that name: stored, from a global "<name>_info", or a default one
// (stored in turn). Null for a null name.
EffectInfo* Effects_FindInfo(const char* name);
int Effects_InfoCount();

// Every description freed.
void Effects_ResetState();
bool Effects_StateIsFresh();
