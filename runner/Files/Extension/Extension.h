#pragma once
// Extension packages: the declarations of the game data file's "EXTN" chunk, the
// binding of their functions (call index 500000 + function id) to the runner's
// compiled-in registry, the runner interface offered to each package, the packages'
// initialisation and finalisation functions and the queries behind the extension
// built-ins.
#include <cstdint>

#include "Files/Code/RValue.h"

class CExtensionPackage;
class QXObjectBase;
struct GameFileChunk;

// Packages of this maker contribute no function ids, bindings or interface call.
extern const char* const EXTENSION_SKIPPED_MAKER;

// Reads the chunk into the extension table (replacing any earlier one). A chunk that
// does not fit the file is damage: the load fails with a clear error. Returns false
// either way, as the pre-pass expects; check Extension_Count.
bool Extension_Load(const GameFileChunk& chunk);
// Gives every declared function of a library file its id and binds it; offers each
// package's initialisation the runner interface.
void Extension_Prepare();
// Package and file initialisation functions at game start, finalisation at game
// end; false, with the runtime error raised, when one cannot be found or fails.
bool Extension_Initialise();
bool Extension_Finalise();
class CExtensionFunction;
// The packages the game data file declares and the binding tables made at
// preparation, indexed by function id ((largest id + 1) entries).
struct ExtensionState {
  CExtensionPackage** packages = nullptr;
  int packageCount = 0;
  int32_t* libraryIndex = nullptr;
  int32_t* kinds = nullptr;
  CExtensionFunction** records = nullptr;  // null: no function has the id
  int tableSize = 0;
  bool operator==(const ExtensionState&) const = default;
};
extern ExtensionState g_Extensions;
// Forgets the packages, the tables and the defined functions (shutdown and tests): the
// start values.
void Extension_Free();

int Extension_Count();
CExtensionPackage* Extension_GetPackage(int index);

// Calls for call indices of 500000 and above: the arguments are copied, id = index
// - 500000; an unbound id or one of another kind calls nothing. The result is
// preset to undefined (and DLL_Call makes it the real 0 for an unbound function).
void Extension_CallByIndex(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, int callIndex,
                           RValue** args);
// The interpreter's form: false for an id outside the tables or of another kind.
bool Extension_CallById(QXObjectBase* self, QXObjectBase* other, int id, int argc, RValue* args, RValue* result);

// The first package of that name, or -1.
int Extension_FindPackage(const char* name);
// The function id of the first package (in order) that has a function of that name,
// or -1.
int Extension_FindFunctionIndex(const char* name);

// Answers of the extension built-ins; undefined for a bad package index (and, for
// the value, an unknown option name).
void Extension_GetVersion(int packageIndex, RValue* result);
void Extension_GetOptionCount(int packageIndex, RValue* result);
void Extension_GetOptionNames(int packageIndex, RValue* result);
void Extension_GetOptions(int packageIndex, RValue* result);
void Extension_GetOptionValue(int packageIndex, const char* name, RValue* result);

// The option getters extension libraries call: the value of a package's option (or
// undefined), its number (1 or 0 for a boolean; 0 for a string or a missing option),
// and its text form (valid until the end of the frame; "" when missing).
void Extension_OptionValueByName(RValue* result, const char* package, const char* option);
double Extension_OptionRealByName(const char* package, const char* option);
const char* Extension_OptionStringByName(const char* package, const char* option);

// The bound state of a function id (tests and the debugger): the library function
// index (-1 unbound) and the kind (0 bound to a library, -1 otherwise). False
// outside the tables.
bool Extension_GetBinding(int id, int* libraryIndex, int* kind);
