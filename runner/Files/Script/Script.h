#pragma once
// The script table: one record per script function of the game, read from the
// "SCPT" chunk. A record's position is its script index; script index + 100000 is
// the function id under which game code, method values and script_execute name it.
#include <cstdint>

#include "Files/Code/CallFrame.h"

class CCode;
class QXObjectBase;
struct CodeLinkEntry;

constexpr int SCRIPT_ID_BASE = 100000;

class CScript {
 public:
  CScript() {}
  virtual ~CScript();
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  CCode* m_pCode = nullptr;               // byte-code runs only; native records have none
  CodeLinkEntry* m_pFunction = nullptr;   // bound by Script_Prepare
  QXObjectBase* m_pStaticStruct = nullptr;
  int32_t m_index = 0;                    // code index; bit 31 is carried into method values
  const char* m_pName = "";               // inside the loaded game data file
};

// Arguments handed to a script by index: count values.
struct ScriptArgBlock {
  int32_t count;
  RValue* values;
};

struct ScriptFunctionCache;
struct ScriptCodeIndexCache;
struct ScriptStaticStructCache;

// The script table of the game data file, its lookup caches and the global
// initialisation codes.
struct ScriptTableState {
  CScript** items = nullptr;
  char** names = nullptr;  // the table's own copies, parallel to items
  int count = 0;
  int32_t* globalInitIndices = nullptr;
  CCode** globalInitCodes = nullptr;
  int globalInitCount = 0;
  // Answers point at records: they go when the records go, or a reload would find
  // freed ones.
  ScriptFunctionCache* byFunction = nullptr;
  ScriptCodeIndexCache* byCodeIndex = nullptr;
  ScriptStaticStructCache* staticStructs = nullptr;
  bool operator==(const ScriptTableState&) const = default;
};
extern ScriptTableState g_Scripts;

void Script_Init();
// Reads the "SCPT" chunk. Offsets count from the start of the file image; an offset
// or name outside it fails the load (false, empty table) with a logged reason.
bool Script_Load(const uint8_t* payload, uint32_t payloadSize, const uint8_t* image, uint32_t imageSize);
// The code indices of the "GLOB" chunk, run in order by Script_Prepare.
void Script_SetGlobalInitCodes(const int32_t* codeIndices, int count);
// Binds every record to its compiled function and runs the global-initialisation
// codes until one of them asks to end the game.
bool Script_Prepare();
// The shutdown's release of the table, which logs it.
void Script_Free();
// The same without the log line: the runner's reset.
void Script_ResetState();

int Script_Count();
CScript* Script_GetByIndex(int index);
bool Script_Exists(int id);
int Script_FindIndexByName(const char* name);
int Script_GetIdByName(const char* name);
const char* Script_GetName(int id);
CScript* Script_FindByFunction(PFUNC_KTS function);
CScript* Script_FindById(int codeIndex);
// Runs a script with argc arguments from the block; false for an id without a
// record or a record without a compiled function.
bool Script_CallByIndex(int id, QXObjectBase* self, QXObjectBase* other, int argc, RValue* result,
                        ScriptArgBlock* args);
// The static-variables struct of a script function (null for built-ins), made on
// first request and the same object afterwards.
QXObjectBase* Script_GetStaticStruct(int functionId);
