#pragma once
// Linking the game's compiled code to the runner. Units, variable handles and built-ins
// are collected in static constructors, in no fixed order; Link_Init, run once before
// the game data file loads, registers the units sorted by name and lists every name in
// the link record, and the load hands the ids it resolved back to the handles.
//
// For the game's start, its tests and the link dump; game code never includes this.
#include <cstdio>
#include <string>
#include <vector>

#include "game/kts/kts.h"

struct GameLinkRecord;

namespace kts {

// Registers every collected unit in the link registry in sorted name order (a unit's
// code index is its position among the sorted names, after any unit registered
// earlier); lists every variable name in the link record once, globals first, each part
// sorted, then the built-in names; installs the hook through which the load fills the
// handles. The ids of the handles are unknown (-1) until the load.
void Link_Init();

// The names the game links with, sorted: the script table, the global-initialisation
// list and the event lists of the data file are derived from the unit names.
struct LinkNames {
  std::vector<std::string> units;  // in code-index order
  std::vector<std::string> globals;
  std::vector<std::string> variables;  // of instances and structs
  std::vector<std::string> builtins;
  std::vector<std::string> builtinVariables;
};
LinkNames Link_Names();
// The link dump: one line per name, "unit", "global", "variable", "builtin" or
// "builtinvar" and the name.
void Link_Dump(FILE* out);

// The code index of a unit after Link_Init; -1 for a name no unit has.
int Link_CodeIndex(const char* unitName);

// What the last load found: built-ins (and built-in variables) the runner lacks, and
// the built-ins the layer's stand-ins serve.
struct LinkReport {
  std::vector<std::string> missing;
  std::vector<std::string> standIns;
};
const LinkReport& Link_LastReport();
// The hook the load calls (installed by Link_Init).
void Link_Resolved(const GameLinkRecord* record);

// Parses an event unit name, "kts_Object_<object>_<Event>_<subtype>": the object name,
// the event type number and the subtype text. False for any other name.
bool Link_ParseEventUnit(const std::string& unit, std::string* object, int* type, std::string* subtype);

// Tests give a named stub a stand-in; the game never does.
typedef Value (*StubFn)(const Args& args);
void Stub_Install(const char* name, StubFn fn);
void Stub_ClearAll();

}  // namespace kts
