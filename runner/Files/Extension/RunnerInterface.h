#pragma once
// The table of runner services handed to every extension package at preparation
// (a library's QXExtensionInitialise receives it with its size). Slot order is part
// of the contract: 99 pointers. The map and list services hold the "DsMutex" while they
// work, so libraries may call them from threads of their own. A service this runner
// does not offer (yet) is null;
// such slots carry the placeholder type RunnerServiceAbsent, to be given their real
// shape when the service exists.
#include <cstddef>
#include <cstdint>

struct RValue;
class QXObjectBase;

typedef void (*RunnerServiceAbsent)();

struct QXRunnerInterface {
  // 0-3: consoles and errors
  void (*DebugConsoleOutput)(const char* format, ...);  // formatted into 1024 bytes
  void (*ReleaseConsoleOutput)(const char* format, ...);
  void (*ShowMessage)(const char* text);
  void (*KTSError)(const char* format, ...);  // raises a runtime error
  // 4-7: memory
  void* (*KTSAlloc)(size_t size);
  void* (*KTSRealloc)(void* block, size_t size);
  void (*KTSFree)(void* block);
  char* (*KTSStrDup)(const char* text);
  // 8-16: argument getters of built-in functions
  bool (*KTSGetBool)(const RValue* args, int index);
  float (*KTSGetFloat)(const RValue* args, int index);
  double (*KTSGetReal)(const RValue* args, int index);
  int32_t (*KTSGetInt32)(const RValue* args, int index);
  uint32_t (*KTSGetUInt32)(const RValue* args, int index);
  int64_t (*KTSGetInt64)(const RValue* args, int index);
  void* (*KTSGetPointer)(const RValue* args, int index);
  int64_t (*KTSGetNumberOrPointer)(const RValue* args, int index);
  const char* (*KTSGetString)(const RValue* args, int index);
  // 17-22: value conversions
  bool (*BoolOfValue)(const RValue* value);
  double (*RealOfValue)(const RValue* value);
  intptr_t (*PointerOfValue)(const RValue* value);
  int64_t (*Int64OfValue)(const RValue* value);
  int32_t (*Int32OfValue)(const RValue* value);
  uint32_t (*HashOfValue)(const RValue* value);
  // 23-29: values
  int32_t (*SetArrayElement)(RValue* arrayValue, const RValue* element, QXObjectBase* self, int index);
  void (*GetProperty)(QXObjectBase* object, const char* name, RValue* out);  // out released first
  void (*CopyValue)(RValue* dest, const RValue* source);  // dest released first
  int32_t (*KindOfValue)(const RValue* value);
  void (*FreeValue)(RValue* value);  // released and undefined
  void (*SetStringValue)(RValue* value, const char* text);
  void (*MakeRealArray)(RValue* out, int count, const double* values);
  // 30-32: scripts and functions
  int (*ScriptGetIdByName)(const char* name);
  RunnerServiceAbsent Reserved31;  // always null
  bool (*ResolveFunctionName)(const char* name, int* index);
  // 33-38: HTTP and sprites
  RunnerServiceAbsent HttpGet;
  RunnerServiceAbsent HttpPost;
  RunnerServiceAbsent HttpRequest;
  RunnerServiceAbsent HttpFileDownloaded;
  RunnerServiceAbsent HttpFileDownloadedCleanup;
  RunnerServiceAbsent SpriteNew;
  // 39-44: time and named mutexes
  int64_t (*TimeMicroseconds)();
  void (*WaitMicroseconds)(int64_t micros);
  void* (*MutexCreate)(const char* name);
  void (*MutexDestroy)(void* mutex);
  void (*MutexLock)(void* mutex);
  void (*MutexUnlock)(void* mutex);
  // 45-60: asynchronous events, maps, lists and buffers
  RunnerServiceAbsent PostAsyncEventMap;
  RunnerServiceAbsent PostAsyncEventMapBuffer;
  int (*DsMapCreate)(int count, ...);  // count triples (key, double, text or null)
  bool (*DsMapAddReal)(int map, const char* key, double value);
  bool (*DsMapAddString)(int map, const char* key, const char* value);
  bool (*DsMapAddInt64)(int map, const char* key, int64_t value);
  RunnerServiceAbsent BufferGetContent;
  RunnerServiceAbsent BufferSetContent;
  RunnerServiceAbsent BufferCreate;
  RunnerServiceAbsent Counter54;
  RunnerServiceAbsent Counter55;
  int (*DsListCreate)();
  bool (*DsMapAddList)(int map, const char* key, int list);  // marked as a nested list
  void (*DsListAddMap)(int list, int map);                    // marked as a nested map
  void (*DsMapClear)(int map);
  void (*DsListClear)(int list);
  // 61-64: the program folder and the save area
  bool (*BundleFileExists)(const char* name);
  bool (*BundleFileName)(char* out, size_t size, const char* name);
  bool (*SaveFileExists)(const char* name);
  bool (*SaveFileName)(char* out, size_t size, const char* name);
  // 65-74
  bool (*Base64Encode)(const void* bytes, size_t count, char* out, size_t outSize);
  void (*DsListAddInt64)(int list, int64_t value);  // without the lock
  RunnerServiceAbsent AddReadDirectoryWildcard;
  RunnerServiceAbsent AddWriteDirectoryWildcard;
  RunnerServiceAbsent AddReadFile;
  RunnerServiceAbsent AddWriteFile;
  const char* (*KindNameOfValue)(const RValue* value);
  bool (*DsMapAddBool)(int map, const char* key, bool value);
  bool (*DsMapAddValue)(int map, const char* key, const RValue* value);
  void (*DsMapDestroy)(int map);
  // 75-80: structs
  void (*StructCreate)(RValue* out);  // out is raw storage
  void (*StructAddBool)(RValue* structValue, const char* name, bool value);
  void (*StructAddReal)(RValue* structValue, const char* name, double value);
  void (*StructAddInt)(RValue* structValue, const char* name, int value);  // stored as a real
  void (*StructAddValue)(RValue* structValue, const char* name, const RValue* value);
  void (*StructAddString)(RValue* structValue, const char* name, const char* text);
  // 81-88
  RunnerServiceAbsent ReadPathAllowed;
  RunnerServiceAbsent WritePathAllowed;
  RunnerServiceAbsent AddReadPath;
  RunnerServiceAbsent FileAttributes;
  RunnerServiceAbsent BufferGet;
  RunnerServiceAbsent BufferTell;
  RunnerServiceAbsent BufferData;
  RunnerServiceAbsent SaveAreaFolder;
  // 89-93: more structs
  void (*StructAddInt32)(RValue* structValue, const char* name, int32_t value);  // stored as a real
  void (*StructAddInt64)(RValue* structValue, const char* name, int64_t value);
  RValue* (*StructGetMember)(RValue* structValue, const char* name);  // null when absent
  RunnerServiceAbsent StructGetKeys;
  QXObjectBase* (*KTSGetStruct)(const RValue* args, int index);
  // 94-96: extension functions by name with one text argument
  void (*ExtensionCallFunction)(const char* package, const char* function, const char* argument, RValue* result);
  const char* (*ExtensionCallFunctionString)(const char* package, const char* function, const char* argument);
  double (*ExtensionCallFunctionReal)(const char* package, const char* function, const char* argument);
  // 97-98
  RunnerServiceAbsent RunnerFlag;
  int32_t (*ArrayLength)(const RValue* value);  // -1 for a value that is no array
};
static_assert(sizeof(QXRunnerInterface) == 99 * sizeof(void*), "the runner interface is 99 pointers");

// Fills the table with the services this runner has; the others are null.
void Extension_FillRunnerInterface(QXRunnerInterface* table);

// Calls an extension function by package and function name with one text argument
// (the services of slots 94 to 96); false when there is no such function.
bool Extension_CallFunction(const char* package, const char* function, const char* argument, RValue* result);
