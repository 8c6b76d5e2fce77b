// The table of library functions, bound to the compiled-in extension registry, and
// the script built-ins over it.
#include "Files/Support/NativeLibrary.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Extension/ExtensionRegistry.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Run/PointerArray.h"
#include "Platform/MemoryManager.h"
#include "host/HostFiles.h"
#include "host/HostProcess.h"

DLL_RFunction::~DLL_RFunction() {
  MemFree(libraryPath);
  MemFree(functionName);
}

NativeLibraryState g_NativeLibraries;

namespace {
bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// The checks every definition makes of its argument description.
bool DescriptionAccepted(const char* function, int argCount, const int32_t* argIsText) {
  if (argCount > DLL_MAX_ARGUMENTS) {
    Console_DebugPrintf("ERROR :: DLL_Define :: function %s has too many parameters (limit 16) - has %d\n",
                        function ? function : "", argCount);
    return false;
  }
  if (argCount > 4 && argIsText) {
    for (int i = 0; i < argCount; ++i) {
      if (argIsText[i]) {
        Console_DebugPrintf(
            "ERROR :: DLL_Define :: function %s has more than 4 parameters and they are not all numbers\n",
            function ? function : "");
        return false;
      }
    }
  }
  return true;
}

void JoinFlags(char* out, size_t size, int argCount, const int32_t* argIsText) {
  out[0] = 0;
  size_t used = 0;
  for (int i = 0; i < argCount && argIsText && used < size; ++i) {
    int n = std::snprintf(out + used, size - used, i ? ", %d" : "%d", (int)argIsText[i]);
    if (n < 0) break;
    used += (size_t)n;
  }
}

int Append(DLL_RFunction* record) {
  if ((uint64_t)g_NativeLibraries.count == g_NativeLibraries.functions.Length()) g_NativeLibraries.functions.SetLength((uint64_t)g_NativeLibraries.count + 5);
  g_NativeLibraries.functions.Set(g_NativeLibraries.count, record);
  return g_NativeLibraries.count++;
}

DLL_RFunction* Record(int index) { return index >= 0 && index < g_NativeLibraries.count ? g_NativeLibraries.functions.Get(index) : nullptr; }

// The number slot of an argument: numbers read as reals, everything else 0.
double NumberSlot(const RValue* v) {
  switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF:
      return RValue_ToReal(v);
    default:
      return 0.0;
  }
}

// Arguments converted for a call; released on every way out.
struct ConvertedArgs {
  RValue values[DLL_MAX_ARGUMENTS];
  int count = 0;
  ~ConvertedArgs() {
    for (int i = 0; i < count; ++i) RValue_DestroyNoThrow(&values[i]);
  }
};
}  // namespace

// --- definitions ------------------------------------------------------------------------

int DLL_Define(const char* library, const char* function, int argCount, const int32_t* argIsText,
               bool /*resultIsText*/) {
  if (!DescriptionAccepted(function, argCount, argIsText)) return -1;
  // Loading a library a script names would run code from outside the program.
  Console_ReleasePrintf(
      "DLL_Define: function \"%s\" of \"%s\" is not defined: native libraries are not loaded on this platform\n",
      function ? function : "", library ? library : "");
  return -1;
}

int DLL_DefineRegistered(const char* package, const char* library, const char* function, int argCount,
                         const int32_t* argIsText, bool resultIsText) {
  if (!DescriptionAccepted(function, argCount, argIsText)) return -1;
  if (argCount < 0) argCount = 0;
  TRoutine routine = ExtensionRegistry_Find(package, function);
  if (!routine) {
    char flags[256];
    JoinFlags(flags, sizeof(flags), argCount, argIsText);
    Console_ReleasePrintf("Could not find function \"%s\" in \"%s\" with argument types [%s].\n",
                          function ? function : "", library ? library : "", flags);
    return -1;
  }
  int index = -1;
  for (int i = 0; i < g_NativeLibraries.count && index < 0; ++i) {
    DLL_RFunction* r = Record(i);
    if (r && SameText(r->libraryPath, library) && SameText(r->functionName, function)) index = i;
  }
  if (index < 0) {
    DLL_RFunction* r = new DLL_RFunction();
    r->libraryPath = QXStrDup(library ? library : "");
    r->functionName = QXStrDup(function ? function : "");
    index = Append(r);
  }
  DLL_RFunction* r = Record(index);
  r->function = reinterpret_cast<void*>(routine);
  r->form = DLL_FORM_REGISTRY;
  r->argCount = argCount;
  for (int i = 0; i < DLL_MAX_ARGUMENTS; ++i) r->argTypes[i] = argIsText && i < argCount ? argIsText[i] : 0;
  r->resultIsText = resultIsText ? 1 : 0;
  return index;
}

// --- calls ------------------------------------------------------------------------------------

void DLL_Call(QXObjectBase* self, QXObjectBase* other, int index, int argCount, RValue* args, RValue* result) {
  RValue_Clear(result);
  RValue_InitReal(result, 0.0);
  DLL_RFunction* r = Record(index);
  if (!r || !r->function) return;
  if (argCount != r->argCount) return;
  if (g_Options.extensionsDisabled) return;

  // As a native export would see them: reals from the number slots, texts from the
  // string values (anything else is no text).
  ConvertedArgs converted;
  for (int i = 0; i < argCount; ++i) {
    RValue* out = &converted.values[i];
    const RValue* in = &args[i];
    if (r->argTypes[i]) {
      if (RValue_Kind(in) == VALUE_STRING || RValue_Kind(in) == VALUE_PTR) {
        RValue_CopyInit(out, in);
        out->flags &= ~RVALUE_FLAG_OWNS_POINTER;
      } else {
        RValue_InitUndefined(out);
      }
    } else {
      RValue_InitReal(out, NumberSlot(in));
    }
    converted.count = i + 1;
  }

  RValueHolder returned;
  reinterpret_cast<TRoutine>(r->function)(*returned.get(), self, other, argCount, converted.values);
  if (r->resultIsText) {
    if (RValue_Kind(returned.get()) == VALUE_STRING) {
      RValue_Assign(result, returned.get());
    } else {
      // No text returned: a string without a record, which reads as the empty text.
      RValue_InitStringRecord(result, nullptr);
    }
  } else {
    RValue_SetReal(result, RValue_IsNumber(*returned.get()) ? RValue_ToReal(returned.get()) : 0.0);
  }
}

void DLL_FreeLibrary(const char* library) {
  for (int i = 0; i < g_NativeLibraries.count; ++i) {
    DLL_RFunction* r = Record(i);
    if (r && SameText(r->libraryPath, library)) r->function = nullptr;
  }
}

int DLL_Count() { return g_NativeLibraries.count; }
const DLL_RFunction* DLL_Get(int index) { return Record(index); }

void DLL_FreeAll() {
  g_NativeLibraries.functions.Clear();
  g_NativeLibraries.count = 0;
}

// --- the pre-graphics hook of options.ini --------------------------------------------------

namespace {
// A library file in the save area, else in the program folder.
bool LibraryFileExists(const char* name) {
  char path[1024];
  if (LoadSave_SaveAreaPath(path, sizeof(path), name) == 0 && path[0] && Host_FileExists(path)) return true;
  return LoadSave_BundlePath(path, sizeof(path), name) == 0 && path[0] && Host_FileExists(path);
}
}  // namespace

int Extension_LoadLibrary(const char* fileList, const char* functionName, const char* argument) {
  const char* list = fileList ? fileList : "";
  for (const char* p = list; *p;) {
    const char* end = std::strchr(p, '|');
    size_t n = end ? (size_t)(end - p) : std::strlen(p);
    char name[1024];
    if (n >= sizeof(name)) n = sizeof(name) - 1;
    std::memcpy(name, p, n);
    name[n] = 0;
    if (name[0] && LibraryFileExists(name)) {
      // The first existing file decides; its code is never run here.
      Console_ReleasePrintf(
          "Extension_LoadLibrary: \"%s\" is not loaded and %s(\"%s\") is not called: native libraries are not "
          "loaded on this platform\n",
          name, functionName ? functionName : "", argument ? argument : "");
      return -1;
    }
    if (!end) break;
    p = end + 1;
  }
  Console_DebugPrintf("Failed to initialized extension, tried files: %s.\n", list);
  return -1;
}

void Extension_PreGraphicsLoader(const char* fileList, const char* argument) {
  Extension_LoadLibrary(fileList, "PreGraphicsInitialisation", argument);
}

char* Platform_GetEnv(const char* name) {
  if (!name) return nullptr;
  const char* value = Host_GetEnvRaw(name);
  return value ? QXStrDup(value) : nullptr;
}

// --- built-ins -----------------------------------------------------------------------------------

void F_ExternalDefine(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1.0);
  if (argc < 5) {
    ReportRuntimeError("Wrong number of arguments to external_define()");
    return;
  }
  const int count = QXGetArgInt32(args, 4);
  if (argc != count + 5) {
    ReportRuntimeError("Wrong number of arguments to external_define()");
    return;
  }
  if (count > DLL_MAX_ARGUMENTS) {
    ReportRuntimeError("DLL functions can have at most 16 arguments");
    return;
  }
  int32_t isText[DLL_MAX_ARGUMENTS] = {};
  bool onlyReals = true;
  for (int i = 0; i < count; ++i) {
    const int32_t type = QXGetArgInt32(args, 5 + i);
    isText[i] = type == 1;
    onlyReals = onlyReals && type == 0;
  }
  if (count > 4 && !onlyReals) {
    ReportRuntimeError("DLL functions with more than 4 arguments cannot have string arguments");
    return;
  }
  const char* library = QXGetArgString(args, 0);
  const char* function = QXGetArgString(args, 1);
  const bool resultIsText = QXGetArgInt32(args, 3) == 1;
  // Never a library here: the refusal is logged, and the script's definition fails.
  const int id = DLL_Define(library, function, count, isText, resultIsText);
  RValue_SetReal(&result, (double)id);
  if (id < 0) ReportRuntimeError("Error defining an external function.");
}

void F_ExternalCall(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  const int index = argc > 0 ? QXGetArgInt32(args, 0) : -1;
  if (index < 0) {
    RValue_SetReal(&result, -1.0);
    return;
  }
  DLL_Call(self, other, index, argc - 1, args + 1, &result);
}

void F_ExternalFree(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc > 0) DLL_FreeLibrary(QXGetArgString(args, 0));
}

void NativeLibrary_Register() {
  Function_Register("external_define", F_ExternalDefine, -1, true);
  Function_Register("external_call", F_ExternalCall, -1, true);
  Function_Register("external_free", F_ExternalFree, 1, true);
}
