// The services of the runner interface that exist in this runner.
#include "Files/Extension/RunnerInterface.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Base64.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/Function.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/ExtensionPackage.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/GameFile.h"
#include "Files/Script/Script.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "host/HostFiles.h"

namespace {
// --- consoles and errors ---
void DebugOutput(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format ? format : "", args);
  va_end(args);
  Console_DebugPrintf("%s", text);
}

void ReleaseOutput(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format ? format : "", copy);
  va_end(copy);
  if (n < 0) n = 0;
  char* text = (char*)MemAlloc_CodeMain((size_t)n + 1);
  std::vsnprintf(text, (size_t)n + 1, format ? format : "", args);
  va_end(args);
  Console_ReleasePrintf("%s", text);
  MemFree(text);
}

void RaiseError(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format ? format : "", args);
  va_end(args);
  ReportRuntimeErrorText(text);
}

// --- memory ---
void* Alloc(size_t size) { return MemAlloc_CodeMain(size); }
void* Realloc(void* block, size_t size) { return MemRealloc_CodeMain(block, size); }
void Free(void* block) { MemFree(block); }

// --- values ---
void GetProperty(QXObjectBase* object, const char* name, RValue* out) {
  RValue_Clear(out);
  if (!object || !name) return;
  RValue found;
  RValue_InitUnset(&found);
  Object_GetThroughPrototypes(object, &found, name);  // a borrowed view
  if (RValue_Kind(&found) != VALUE_UNSET) RValue_Assign(out, &found);
}
void CopyValue(RValue* dest, const RValue* source) { RValue_Assign(dest, source); }
int32_t KindOfValue(const RValue* v) { return (int32_t)RValue_Kind(v); }
void FreeValue(RValue* v) { RValue_Clear(v); }
void SetStringValue(RValue* v, const char* text) { RValue_SetStringCopy(v, text ? text : ""); }

void MakeRealArray(RValue* out, int count, const double* values) {
  if (count < 0) count = 0;
  RefDynamicArrayOfRValue* array = RefArray_New();
  array->m_pOwner = g_Call.self;
  RefArray_Resize(array, count);
  for (int i = 0; i < count; ++i) RValue_InitReal(RefArray_Element(array, i), values ? values[i] : 0.0);
  RValue_SetArray(out, array);
}

int32_t ArrayLength(const RValue* v) {
  return RValue_Kind(v) == VALUE_ARRAY && v->pArray ? RefArray_Length(v->pArray) : -1;
}

// --- time and mutexes ---
void Wait(int64_t micros) { Timing_WaitMicroseconds(micros, false); }
void* MutexCreate(const char* name) {
  Mutex* m = new Mutex();
  Mutex_InitNamed(m, name ? name : "ExtensionMutex");
  return m;
}
void MutexDestroy(void* m) {
  if (!m) return;
  Mutex_Destroy((Mutex*)m);
  delete (Mutex*)m;
}
void MutexLock(void* m) {
  if (m) Mutex_Lock((Mutex*)m);
}
void MutexUnlock(void* m) {
  if (m) Mutex_Unlock((Mutex*)m);
}

// --- files ---
bool BundleFileExists(const char* name) {
  char path[1024];
  return name && LoadSave_BundlePath(path, sizeof(path), name) == 0 && path[0] && Host_FileExists(path);
}
bool SaveFileExists(const char* name) {
  char path[1024];
  return name && LoadSave_SaveAreaPath(path, sizeof(path), name) == 0 && path[0] && Host_FileExists(path);
}
bool BundleFileName(char* out, size_t size, const char* name) {
  return LoadSave_BundlePath(out, size, name) == 0 && out[0];
}
bool SaveFileName(char* out, size_t size, const char* name) {
  return LoadSave_SaveAreaPath(out, size, name) == 0 && out[0];
}

bool Base64Encode(const void* bytes, size_t count, char* out, size_t outSize) {
  const size_t need = 4 * ((count + 2) / 3) + 1;
  if (!out || outSize < 4 || outSize < need || count > 0x3FFFFFFF) return false;
  base64_encode(bytes, (int)count, out, (int)outSize);
  return true;
}

// --- structs ---
QXObjectBase* StructOf(RValue* v) { return v && RValue_Kind(v) == VALUE_OBJECT ? v->pObj : nullptr; }
void StructCreate(RValue* out) { Object_NewPlain(out); }
void StructPut(RValue* structValue, const char* name, const RValue* value) {
  QXObjectBase* obj = StructOf(structValue);
  if (obj && name) Object_Put(obj, value, name, false);
}
void StructAddBool(RValue* s, const char* name, bool value) {
  RValue v;
  RValue_InitBool(&v, value);
  StructPut(s, name, &v);
}
void StructAddReal(RValue* s, const char* name, double value) {
  RValue v;
  RValue_InitReal(&v, value);
  StructPut(s, name, &v);
}
void StructAddInt(RValue* s, const char* name, int value) { StructAddReal(s, name, (double)value); }
void StructAddInt32(RValue* s, const char* name, int32_t value) { StructAddReal(s, name, (double)value); }
void StructAddInt64(RValue* s, const char* name, int64_t value) {
  RValue v;
  RValue_InitInt64(&v, value);
  StructPut(s, name, &v);
}
void StructAddValue(RValue* s, const char* name, const RValue* value) {
  if (value) StructPut(s, name, value);
}
void StructAddString(RValue* s, const char* name, const char* text) {
  RValueHolder v;
  RValue_SetStringCopy(v.get(), text ? text : "");
  StructPut(s, name, v.get());
}
RValue* StructGetMember(RValue* s, const char* name) {
  QXObjectBase* obj = StructOf(s);
  const int id = obj && name ? Variable_FindIdByName(name) : -1;
  RValue* slot = id < 0 ? nullptr : obj->FindSlot(id);
  return slot && RValue_Kind(slot) != VALUE_UNSET ? slot : nullptr;
}

// --- extension functions by name ---
const char* CallFunctionString(const char* package, const char* function, const char* argument) {
  RValueHolder result;
  Extension_CallFunction(package, function, argument, result.get());
  return StringPool_Dup(RValue_Kind(result.get()) == VALUE_STRING ? RefString_Text(result->pRefString) : "");
}
double CallFunctionReal(const char* package, const char* function, const char* argument) {
  RValueHolder result;
  Extension_CallFunction(package, function, argument, result.get());
  return RValue_IsNumber(*result.get()) ? RValue_ToReal(result.get()) : 0.0;
}
void CallFunctionValue(const char* package, const char* function, const char* argument, RValue* result) {
  Extension_CallFunction(package, function, argument, result);
}
}  // namespace

bool Extension_CallFunction(const char* package, const char* function, const char* argument, RValue* result) {
  RValue_Clear(result);
  CExtensionPackage* p = Extension_GetPackage(Extension_FindPackage(package));
  CExtensionFunction* fn = p ? p->FindFunction(function) : nullptr;
  if (!fn) return false;
  RValueHolder text;
  RValue_SetStringCopy(text.get(), argument ? argument : "");
  return Extension_CallById(nullptr, nullptr, fn->GetId(), 1, text.get(), result);
}

namespace {
bool DsMapAddBoolLocked(int map, const char* key, bool value) {
  DsMutexScope lock;
  return DsMap_AddBool(map, key, value);
}
}  // namespace

void Extension_FillRunnerInterface(QXRunnerInterface* t) {
  std::memset(t, 0, sizeof(*t));
  t->DebugConsoleOutput = DebugOutput;
  t->ReleaseConsoleOutput = ReleaseOutput;
  t->ShowMessage = ShowMessage;
  t->KTSError = RaiseError;
  t->KTSAlloc = Alloc;
  t->KTSRealloc = Realloc;
  t->KTSFree = Free;
  t->KTSStrDup = QXStrDup;
  t->KTSGetBool = QXGetArgBool;
  t->KTSGetFloat = QXGetArgFloat;
  t->KTSGetReal = QXGetArgReal;
  t->KTSGetInt32 = QXGetArgInt32;
  t->KTSGetUInt32 = QXGetArgUInt32;
  t->KTSGetInt64 = QXGetArgInt64;
  t->KTSGetPointer = QXGetArgPointer;
  t->KTSGetNumberOrPointer = QXGetArgNumberOrPointer;
  t->KTSGetString = QXGetArgString;
  t->BoolOfValue = RValue_ToBool;
  t->RealOfValue = RValue_ToReal;
  t->PointerOfValue = RValue_ToPointer;
  t->Int64OfValue = RValue_ToInt64;
  t->Int32OfValue = RValue_ToInt32;
  t->HashOfValue = RValue_ToHash;
  t->SetArrayElement = RefArray_SetElement;
  t->GetProperty = GetProperty;
  t->CopyValue = CopyValue;
  t->KindOfValue = KindOfValue;
  t->FreeValue = FreeValue;
  t->SetStringValue = SetStringValue;
  t->MakeRealArray = MakeRealArray;
  t->ScriptGetIdByName = Script_GetIdByName;
  t->ResolveFunctionName = Function_ResolveName;
  t->TimeMicroseconds = Timing_Time;
  t->WaitMicroseconds = Wait;
  t->MutexCreate = MutexCreate;
  t->MutexDestroy = MutexDestroy;
  t->MutexLock = MutexLock;
  t->MutexUnlock = MutexUnlock;
  t->DsMapCreate = CreateDsMap;
  t->DsMapAddReal = DsMap_AddDoubleLocked;
  t->DsMapAddString = DsMap_AddStringLocked;
  t->DsMapAddInt64 = DsMap_AddInt64Locked;
  t->DsListCreate = DsList_Create;
  t->DsMapAddList = DsMap_AddListLocked;
  t->DsListAddMap = DsList_AddMapLocked;
  t->DsMapClear = DsMap_ClearLocked;
  t->DsListClear = DsList_ClearLocked;
  t->DsListAddInt64 = DsList_AddInt64;
  t->DsMapAddBool = DsMapAddBoolLocked;
  t->DsMapAddValue = DsMap_AddValueLocked;
  t->DsMapDestroy = DsMap_Destroy;
  t->BundleFileExists = BundleFileExists;
  t->BundleFileName = BundleFileName;
  t->SaveFileExists = SaveFileExists;
  t->SaveFileName = SaveFileName;
  t->Base64Encode = Base64Encode;
  t->KindNameOfValue = RValue_KindName;
  t->StructCreate = StructCreate;
  t->StructAddBool = StructAddBool;
  t->StructAddReal = StructAddReal;
  t->StructAddInt = StructAddInt;
  t->StructAddValue = StructAddValue;
  t->StructAddString = StructAddString;
  t->StructAddInt32 = StructAddInt32;
  t->StructAddInt64 = StructAddInt64;
  t->StructGetMember = StructGetMember;
  t->KTSGetStruct = QXGetArgStruct;
  t->ExtensionCallFunction = CallFunctionValue;
  t->ExtensionCallFunctionString = CallFunctionString;
  t->ExtensionCallFunctionReal = CallFunctionReal;
  t->ArrayLength = ArrayLength;
}
