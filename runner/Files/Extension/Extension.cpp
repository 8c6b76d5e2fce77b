// Extension packages: the chunk reader, preparation, initialisation and the calls.
#include "Files/Extension/Extension.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/Base64.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Extension/ExtensionPackage.h"
#include "Files/Extension/ExtensionRegistry.h"
#include "Files/Extension/RunnerInterface.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "Files/Script/Script.h"
#include "Files/Support/NativeLibrary.h"
#include "Platform/MemoryManager.h"

const char* const EXTENSION_SKIPPED_MAKER = "VantreoGames";

ExtensionState g_Extensions;

namespace {
// Function ids index tables made at preparation; an id from the file beyond this
// would ask for tables of gigabytes.
constexpr int32_t kMaxFunctionId = (1 << 20) - 1;

QXRunnerInterface s_runnerInterface;  // the libraries may keep the pointer

bool SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

bool IsSkippedPackage(const CExtensionPackage* p) { return SameText(p->GetMakerName(), EXTENSION_SKIPPED_MAKER); }

// Files of the game's own scripts ("name.kts…"): their functions get no binding.
bool IsScriptFile(const char* name) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  return dot && std::strncmp(dot + 1, "kts", 3) == 0;
}

void FreeTables() {
  MemFree(g_Extensions.libraryIndex);
  MemFree(g_Extensions.kinds);
  MemFree(g_Extensions.records);
  g_Extensions.libraryIndex = nullptr;
  g_Extensions.kinds = nullptr;
  g_Extensions.records = nullptr;
  g_Extensions.tableSize = 0;
}

inline bool BoundId(int id) { return id >= 0 && id < g_Extensions.tableSize && g_Extensions.kinds[id] == 0; }

// --- the chunk ---------------------------------------------------------------------------

// Reads one record's fields through a cursor from its file offset to the end of the
// file; every text, count and offset is checked before it is followed.
class ChunkReader {
 public:
  explicit ChunkReader(const GameFileReader& file) : m_file(file) {}
  const char* why = nullptr;
  char whyText[256] = {};

  CExtensionPackage* Package(uint32_t at) {
    GameFileCursor c = At(at);
    const char* maker = c.Text();
    const char* name = c.Text();
    const char* version = c.Text();
    const char* className = c.Text();
    const uint32_t fileList = c.U32();
    const uint32_t optionList = c.U32();
    if (!c.Ok()) return Fail("an extension package entry lies outside the file");
    CExtensionPackage* p = new CExtensionPackage();
    p->SetMakerName(maker ? maker : "");
    p->SetName(name ? name : "");
    p->SetVersion(version ? version : "");
    p->SetClassName(className);
    if (!Files(p, fileList) || !Options(p, optionList)) {
      delete p;
      return nullptr;
    }
    return p;
  }

 private:
  const GameFileReader& m_file;

  GameFileCursor At(uint32_t at) { return GameFileCursor(m_file, at, m_file.Size()); }
  std::nullptr_t Fail(const char* text) {
    why = text;
    return nullptr;
  }

  // A list: u32 count, then count u32 offsets. Offset 0 of the list is no list.
  bool List(uint32_t at, GameFileCursor* out, uint32_t* count, const char* what) {
    *count = 0;
    if (at == 0) return true;
    *out = At(at);
    *count = out->Count(4);
    if (!out->Ok()) {
      why = what;
      return false;
    }
    return true;
  }

  bool Files(CExtensionPackage* p, uint32_t at) {
    GameFileCursor list = At(0);
    uint32_t count = 0;
    if (!List(at, &list, &count, "an extension file list lies outside the file")) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t entry = list.U32();
      if (entry == 0) continue;
      CExtensionFile* f = File(entry);
      if (!f) return false;
      p->AddFile(f);
    }
    return true;
  }

  CExtensionFile* File(uint32_t at) {
    GameFileCursor c = At(at);
    const char* name = c.Text();
    const char* finalName = c.Text();
    const char* initName = c.Text();
    const int32_t kind = c.S32();
    const uint32_t count = c.Count(4);
    if (!c.Ok()) return Fail("an extension file entry lies outside the file");
    CExtensionFile* f = new CExtensionFile();
    f->SetFileName(name ? name : "");
    f->SetFinalFunction(finalName ? finalName : "");
    f->SetInitFunction(initName ? initName : "");
    f->SetKind(kind);
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t entry = c.U32();
      if (entry == 0) continue;
      CExtensionFunction* fn = Function(entry);
      if (!fn) {
        delete f;
        return nullptr;
      }
      f->AddFunction(fn);
    }
    return f;
  }

  CExtensionFunction* Function(uint32_t at) {
    GameFileCursor c = At(at);
    const char* name = c.Text();
    const int32_t id = c.S32();
    const int32_t callKind = c.S32();
    const int32_t resultType = c.S32();
    const char* externalName = c.Text();
    const int32_t argCount = c.S32();
    if (!c.Ok()) return Fail("an extension function entry lies outside the file");
    if (id < 0 || id > kMaxFunctionId) {
      std::snprintf(whyText, sizeof(whyText), "the extension function %s has the id %d, outside 0 to %d",
                    name ? name : "", (int)id, (int)kMaxFunctionId);
      why = whyText;
      return nullptr;
    }
    if (argCount < 0) {
      std::snprintf(whyText, sizeof(whyText), "the extension function %s has %d arguments", name ? name : "",
                    (int)argCount);
      why = whyText;
      return nullptr;
    }
    int32_t types[EXTENSION_MAX_ARGUMENTS];
    const int kept = argCount < EXTENSION_MAX_ARGUMENTS ? argCount : EXTENSION_MAX_ARGUMENTS;
    for (int i = 0; i < kept; ++i) types[i] = c.S32();
    if (!c.Ok()) return Fail("the argument types of an extension function lie outside the file");
    CExtensionFunction* fn = new CExtensionFunction();
    fn->SetName(name ? name : "");
    fn->SetExternalName(externalName ? externalName : "");
    fn->SetId(id);
    fn->SetCallKind(callKind);
    fn->SetReturnType(resultType);
    fn->SetArgCount(argCount);
    for (int i = 0; i < kept; ++i) fn->SetArgType(i, types[i]);
    return fn;
  }

  bool Options(CExtensionPackage* p, uint32_t at) {
    GameFileCursor list = At(0);
    uint32_t count = 0;
    if (!List(at, &list, &count, "an extension option list lies outside the file")) return false;
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t entry = list.U32();
      if (entry == 0) continue;
      GameFileCursor c = At(entry);
      const char* name = c.Text();
      const char* value = c.Text();
      const int32_t kind = c.S32();
      if (!c.Ok()) {
        why = "an extension option entry lies outside the file";
        return false;
      }
      CExtensionOption* o = new CExtensionOption();
      o->SetName(name ? name : "");
      o->SetValue(value ? value : "");
      o->SetKind(kind);
      p->AddOption(o);
    }
    return true;
  }
};

// --- option values -----------------------------------------------------------------------

void DecodeOption(const CExtensionOption* o, RValue* out) {
  RValue_Clear(out);
  const char* text = o->GetValue() ? o->GetValue() : "";
  const size_t size = 3 * std::strlen(text) / 4 + 4;
  char* decoded = (char*)MemAllocZero_CodeMain(size);
  base64_decode(text, (int)size, decoded, true);
  switch (o->GetKind()) {
    case 0:
      RValue_InitBool(out, std::strcmp(decoded, "True") == 0);
      break;
    case 1:
      RValue_InitReal(out, std::strtod(decoded, nullptr));
      break;
    case 2:
      RValue_InitString(out, decoded);
      break;
    default:
      break;  // undefined
  }
  MemFree(decoded);
}


// --- initialisation and finalisation ----------------------------------------------------

// A fresh instance to serve as self and other, kept alive only while it is used.
struct TemporaryInstance {
  CInstance* inst;
  TemporaryInstance() : inst(new CInstance(0, 0, ++g_Room.lastInstanceId, -1, false)) { GC_AddRoot(inst); }
  ~TemporaryInstance() { ObjectContainer_Remove(inst); }
  TemporaryInstance(const TemporaryInstance&) = delete;
  TemporaryInstance& operator=(const TemporaryInstance&) = delete;
};

bool CallPackageFunction(CExtensionPackage* p, const char* name, bool initialise) {
  TemporaryInstance temp;
  RValue block[EXTENSION_MAX_ARGUMENTS];
  for (RValue& v : block) RValue_InitReal(&v, 0.0);
  RValueHolder result;

  char scriptName[1024];
  std::snprintf(scriptName, sizeof(scriptName), "kts_Script_%s", name);
  const int script = Script_FindIndexByName(scriptName);
  if (script >= 0) {
    ScriptArgBlock args{EXTENSION_MAX_ARGUMENTS, block};
    if (!Script_CallByIndex(script, temp.inst, temp.inst, 0, result.get(), &args)) {
      // Native code keeps no text of a failed run: the function is named instead.
      ReportRuntimeError("Could not run %s", name);
      return false;
    }
    return true;
  }
  CExtensionFunction* fn = p->FindFunction(name);
  if (!fn) {
    if (initialise) {
      ReportRuntimeError("Could not locate initialization function %s", name);
    } else {
      ReportRuntimeError("Could not locate finalization function %s", name);
    }
    return false;
  }
  const int id = fn->GetId();
  if (BoundId(id)) DLL_Call(temp.inst, temp.inst, g_Extensions.libraryIndex[id], 0, block, result.get());
  return true;
}

bool Walk(bool initialise) {
  for (int i = 0; i < g_Extensions.packageCount; ++i) {
    CExtensionPackage* p = g_Extensions.packages[i];
    if (!p) continue;
    for (int f = 0; f < p->GetFileCount(); ++f) {
      CExtensionFile* file = p->GetFile(f);
      const char* name = initialise ? file->GetInitFunction() : file->GetFinalFunction();
      if (!name || !*name) continue;
      if (!CallPackageFunction(p, name, initialise)) return false;
    }
  }
  return true;
}
}  // namespace

// --- loading and preparation -------------------------------------------------------------------

bool Extension_Load(const GameFileChunk& chunk) {
  Extension_Free();
  GameFileCursor c = chunk.Cursor();
  const uint32_t count = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the extension chunk holds fewer package offsets than its count");
  if (count == 0) return false;
  g_Extensions.packages = (CExtensionPackage**)MemAllocZero_CodeMain(sizeof(CExtensionPackage*) * count);
  g_Extensions.packageCount = (int)count;
  ChunkReader reader(*chunk.file);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = c.U32();
    if (at == 0) continue;  // no package at this index
    g_Extensions.packages[i] = reader.Package(at);
    if (!g_Extensions.packages[i]) {
      Extension_Free();
      return GameFile_Damaged("%s", reader.why ? reader.why : "an extension package cannot be read");
    }
  }
  return false;
}

void Extension_Prepare() {
  FreeTables();
  int largest = 0;
  for (int i = 0; i < g_Extensions.packageCount; ++i) {
    CExtensionPackage* p = g_Extensions.packages[i];
    if (!p || IsSkippedPackage(p)) continue;
    for (int f = 0; f < p->GetFileCount(); ++f) {
      CExtensionFile* file = p->GetFile(f);
      for (int k = 0; k < file->GetFunctionCount(); ++k) {
        const int id = file->GetFunction(k)->GetId();
        if (id > largest) largest = id;
      }
    }
  }
  g_Extensions.tableSize = largest + 1;
  g_Extensions.libraryIndex = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)g_Extensions.tableSize);
  g_Extensions.kinds = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)g_Extensions.tableSize);
  g_Extensions.records = (CExtensionFunction**)MemAllocZero_CodeMain(sizeof(CExtensionFunction*) * (size_t)g_Extensions.tableSize);
  for (int i = 0; i < g_Extensions.tableSize; ++i) g_Extensions.libraryIndex[i] = g_Extensions.kinds[i] = -1;

  for (int i = 0; i < g_Extensions.packageCount; ++i) {
    CExtensionPackage* p = g_Extensions.packages[i];
    if (!p || IsSkippedPackage(p)) continue;
    bool offered = false;
    for (int f = 0; f < p->GetFileCount(); ++f) {
      CExtensionFile* file = p->GetFile(f);
      if (IsScriptFile(file->GetFileName())) continue;
      for (int k = 0; k < file->GetFunctionCount(); ++k) {
        CExtensionFunction* fn = file->GetFunction(k);
        const int id = fn->GetId();
        fn->SetPackage(p);
        g_Extensions.records[id] = fn;
        int32_t isText[EXTENSION_MAX_ARGUMENTS + 1] = {};
        for (int a = 0; a < EXTENSION_MAX_ARGUMENTS && a < fn->GetArgCount(); ++a) {
          isText[a] = fn->GetArgType(a) == EXTENSION_TYPE_STRING;
        }
        g_Extensions.libraryIndex[id] = DLL_DefineRegistered(p->GetName(), file->GetFileName(), fn->GetExternalName(),
                                                  fn->GetArgCount(), isText,
                                                  fn->GetReturnType() == EXTENSION_TYPE_STRING);
        g_Extensions.kinds[id] = 0;
      }
      // The registry holds one initialisation per package, however many library
      // files declare it: the package is offered the runner interface once.
      if (!offered) {
        if (ExtensionInterfaceInit init = ExtensionRegistry_FindInitialise(p->GetName())) {
          Extension_FillRunnerInterface(&s_runnerInterface);
          init(&s_runnerInterface, sizeof(s_runnerInterface));
          offered = true;
        }
      }
    }
  }
}

bool Extension_Initialise() { return Walk(true); }
bool Extension_Finalise() { return Walk(false); }

void Extension_Free() {
  for (int i = 0; i < g_Extensions.packageCount; ++i) delete g_Extensions.packages[i];
  MemFree(g_Extensions.packages);
  g_Extensions.packages = nullptr;
  g_Extensions.packageCount = 0;
  FreeTables();
  DLL_FreeAll();
}

int Extension_Count() { return g_Extensions.packageCount; }
CExtensionPackage* Extension_GetPackage(int index) {
  return index >= 0 && index < g_Extensions.packageCount ? g_Extensions.packages[index] : nullptr;
}

bool Extension_GetBinding(int id, int* libraryIndex, int* kind) {
  if (id < 0 || id >= g_Extensions.tableSize) return false;
  if (libraryIndex) *libraryIndex = g_Extensions.libraryIndex[id];
  if (kind) *kind = g_Extensions.kinds[id];
  return true;
}

// --- calls -------------------------------------------------------------------------------------------

void Extension_CallByIndex(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, int callIndex,
                           RValue** args) {
  RValue_Clear(result);
  if (argc < 0) argc = 0;
  // Counted copies: the call may outlive what the caller's arguments point at.
  RValue inlineCopies[EXTENSION_MAX_ARGUMENTS];
  RValue* copies = argc > EXTENSION_MAX_ARGUMENTS ? (RValue*)MemAlloc_CodeMain(sizeof(RValue) * (size_t)argc)
                                                   : inlineCopies;
  struct Release {
    RValue* values;
    int count;
    RValue* inlineValues;
    ~Release() {
      for (int i = 0; i < count; ++i) RValue_DestroyNoThrow(&values[i]);
      if (values != inlineValues) MemFree(values);
    }
  } release{copies, 0, inlineCopies};
  for (int i = 0; i < argc; ++i) {
    RValue_CopyInit(&copies[i], args[i]);
    release.count = i + 1;
  }
  const int id = callIndex - FUNCTION_INDEX_EXTENSION_BASE;
  if (BoundId(id)) DLL_Call(self, other, g_Extensions.libraryIndex[id], argc, copies, result);
}

bool Extension_CallById(QXObjectBase* self, QXObjectBase* other, int id, int argc, RValue* args, RValue* result) {
  if (!BoundId(id)) return false;
  DLL_Call(self, other, g_Extensions.libraryIndex[id], argc, args, result);
  return true;
}

int Extension_FindPackage(const char* name) {
  for (int i = 0; i < g_Extensions.packageCount; ++i) {
    if (g_Extensions.packages[i] && SameText(g_Extensions.packages[i]->GetName(), name)) return i;
  }
  return -1;
}

int Extension_FindFunctionIndex(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < g_Extensions.packageCount; ++i) {
    if (!g_Extensions.packages[i]) continue;
    if (CExtensionFunction* fn = g_Extensions.packages[i]->FindFunction(name)) return fn->GetId();
  }
  return -1;
}

// --- queries -------------------------------------------------------------------------------------

void Extension_GetVersion(int packageIndex, RValue* result) {
  CExtensionPackage* p = Extension_GetPackage(packageIndex);
  RValue_Clear(result);
  if (p) RValue_InitString(result, p->GetVersion() ? p->GetVersion() : "");
}

void Extension_GetOptionCount(int packageIndex, RValue* result) {
  CExtensionPackage* p = Extension_GetPackage(packageIndex);
  RValue_Clear(result);
  if (p) RValue_InitReal(result, (double)p->GetOptionCount());
}

void Extension_GetOptionNames(int packageIndex, RValue* result) {
  CExtensionPackage* p = Extension_GetPackage(packageIndex);
  RValue_Clear(result);
  if (!p) return;
  RefDynamicArrayOfRValue* array = RefArray_New();
  array->m_pOwner = g_Call.self;
  RefArray_Resize(array, p->GetOptionCount());
  for (int i = 0; i < p->GetOptionCount(); ++i) {
    RValue_InitString(RefArray_Element(array, i), p->GetOption(i)->GetName());
  }
  RValue_SetArray(result, array);
}

void Extension_GetOptions(int packageIndex, RValue* result) {
  CExtensionPackage* p = Extension_GetPackage(packageIndex);
  RValue_Clear(result);
  if (!p) return;
  Object_NewPlain(result);
  QXObjectBase* obj = result->pObj;
  GCRootScope root(obj);
  for (int i = 0; i < p->GetOptionCount(); ++i) {
    const CExtensionOption* o = p->GetOption(i);
    RValueHolder value;
    DecodeOption(o, value.get());
    RValue* slot = obj->GetOrCreateSlot(Variable_GetOrAddId(o->GetName()));
    RValue_Assign(slot, value.get());
    slot->flags = 0;
  }
}

void Extension_GetOptionValue(int packageIndex, const char* name, RValue* result) {
  CExtensionPackage* p = Extension_GetPackage(packageIndex);
  RValue_Clear(result);
  const CExtensionOption* o = p ? p->FindOption(name) : nullptr;
  if (o) DecodeOption(o, result);
}
