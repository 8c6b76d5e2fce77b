#pragma once
// Functions of native libraries as game code reaches them: the functions extension
// packages declare, and external_define / external_call / external_free. Both go
// through one table of defined functions; a position in it is a library function
// index.
//
// This platform never loads a native library. A definition made by a script (or by
// the pre-graphics hook of options.ini) is refused with a log line; the functions of
// extension packages are bound to the runner's compiled-in registry instead
// (ExtensionRegistry.h) and called with their arguments converted as declared.
#include <cstdint>

#include "Files/Code/RValue.h"
#include "Files/Run/PointerArray.h"

class QXObjectBase;

constexpr int DLL_MAX_ARGUMENTS = 16;
// How a record was bound: the only form here is the compiled-in registry.
constexpr int32_t DLL_FORM_REGISTRY = 3;

struct DLL_RFunction {
  char* libraryPath;   // owned: the declaring file's name
  char* functionName;  // owned: the export the record stands for
  void* function;      // the registry routine; null once the library is freed
  int32_t form;
  int32_t argCount;
  int32_t argTypes[DLL_MAX_ARGUMENTS];  // 0 real, non-zero text
  int32_t resultIsText;
  ~DLL_RFunction();
};

// A script's definition (external_define). Checks the argument description as for
// any library ("too many parameters", text arguments beyond four) and, since no
// library is loaded, logs the refusal: always -1.
int DLL_Define(const char* library, const char* function, int argCount, const int32_t* argIsText,
               bool resultIsText);
// A declared extension function bound to the registry entry (package, function). The
// same library and function defined again reuse their index (the argument
// description is replaced). -1, logged, when the description is refused or the
// registry has no such function.
int DLL_DefineRegistered(const char* package, const char* library, const char* function, int argCount,
                         const int32_t* argIsText, bool resultIsText);
// Calls a defined function. The result is the real 0 for an index outside the table,
// a freed library, an argument count other than the definition's, and while calls are
// switched off ("-ext").
void DLL_Call(QXObjectBase* self, QXObjectBase* other, int index, int argCount, RValue* args, RValue* result);
// Every record of the library (matched exactly) is released; its functions then
// return the real 0.
void DLL_FreeLibrary(const char* library);
int DLL_Count();
const DLL_RFunction* DLL_Get(int index);
// The defined functions by index.
struct NativeLibraryState {
  cOwningArrayDelete<DLL_RFunction*> functions;
  int count = 0;
  bool operator==(const NativeLibraryState&) const = default;
};
extern NativeLibraryState g_NativeLibraries;
// Forgets every record (shutdown and tests): the start values.
void DLL_FreeAll();

// The pre-graphics hook of options.ini: the '|'-separated file list and the function
// to call. No library is loaded: an existing file is logged as ignored (-1); when no
// file exists "Failed to initialized extension, tried files: %s.\n" is logged (-1).
int Extension_LoadLibrary(const char* fileList, const char* functionName, const char* argument);
// The shape the options reader calls (Options_SetPreGraphicsLoader).
void Extension_PreGraphicsLoader(const char* fileList, const char* argument);

// An environment variable as a new memory-manager text (MemFree it), or null.
char* Platform_GetEnv(const char* name);

void F_ExternalDefine(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_ExternalCall(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_ExternalFree(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
// Registers external_define, external_call and external_free.
void NativeLibrary_Register();
