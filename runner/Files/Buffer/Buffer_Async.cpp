// Asynchronous saves and loads of buffers.
#include "Files/Buffer/Buffer_Async.h"

#include <cstring>
#include <string>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/RefString.h"
#include "Files/IO/LoadSave.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

namespace {
struct AsyncSaveLoadEntry {
  AsyncSaveLoadEntry* next = nullptr;
  int32_t bufferIndex = -1;
  char* fileName = nullptr;
  uint8_t* data = nullptr;  // the bytes of a save, taken when it was queued
  int32_t size = 0;
  int32_t offset = 0;
  void* userData = nullptr;
  IBuffer* buffer = nullptr;  // a load's buffer, held as a user until delivery

  ~AsyncSaveLoadEntry() {
    MemFree(fileName);
    MemFree(data);
    if (buffer) Buffer_ReleaseUser(buffer);
  }
};

void FreeEntries(AsyncSaveLoadEntry* e) {
  while (e) {
    AsyncSaveLoadEntry* next = e->next;
    delete e;
    e = next;
  }
}

struct ASYNC_SAVE_LOAD_REQ_CONTEXT : HTTP_REQ_CONTEXT {
  AsyncSaveLoadEntry* m_pEntries = nullptr;
  char* m_pGroupName = nullptr;
  bool m_isSave = false;
  int32_t m_status = 1;
  int32_t m_error = 0;
  bool m_noFolder = false;

  using HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT;
  ~ASYNC_SAVE_LOAD_REQ_CONTEXT() override {
    FreeEntries(m_pEntries);
    MemFree(m_pGroupName);
  }
};

struct GroupOptions {
  std::string subtitle, slottitle, ps4TitleId, ps4Fingerprint, ps5TitleId, ps5Fingerprint;
  bool showDialog = false;
  int32_t savePadIndex = 0, saveSlotSize = 0, vitaOutOfSpaceMessage = 0, accountIndex = -1, psCreateBackup = 0;
  bool ps5NoSpaceDialog = false, ps5RetrySaveWhenNoSpace = false;
};

struct BufferAsyncState {
  bool open = false;
  std::string groupName;
  AsyncSaveLoadEntry* pendingSaves = nullptr;  // newest first
  AsyncSaveLoadEntry* pendingLoads = nullptr;
  GroupOptions options;

  void DropPending() {
    FreeEntries(pendingSaves);
    FreeEntries(pendingLoads);
    pendingSaves = pendingLoads = nullptr;
  }
  void Reset() {
    DropPending();
    open = false;
    groupName.clear();
    options = GroupOptions{};
  }
};
BufferAsyncState s_group;

// A name is absolute when it starts at a root: "X:\" or "X:/", a separator, or "\\?\".
bool IsAbsolute(const char* name) {
  if (!name || std::strlen(name) < 3) return false;
  if (name[1] == ':' && (name[2] == '\\' || name[2] == '/')) return true;
  if (name[0] == '\\' || name[0] == '/') return true;
  return std::strncmp(name, "\\\\?\\", 4) == 0;
}

std::string EntryPath(const ASYNC_SAVE_LOAD_REQ_CONTEXT* c, const std::string& folder, const char* fileName) {
  if (!IsAbsolute(fileName) && !folder.empty() && !c->m_noFolder) return folder + "/" + fileName;
  return fileName;
}

// Reads a file from the save area, else from the program folder.
char* ReadEither(const char* name, int32_t* size) {
  if (LoadSave_SaveFileExists(name)) return LoadSave_ReadSaveFile(name, size);
  return LoadSave_ReadBundleFile(name, size);
}

// The poll callback: all the files of the request, then complete.
void SaveLoadWorker(HTTP_REQ_CONTEXT* context) {
  ASYNC_SAVE_LOAD_REQ_CONTEXT* c = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
  if (c->m_state == HTTP_STATE_COMPLETE) return;
  const char* group = c->m_pGroupName ? c->m_pGroupName : "";
  if (c->m_isSave) {
    char folder[1024];
    LoadSave_SaveAreaPath(folder, sizeof folder, group);
    for (AsyncSaveLoadEntry* e = c->m_pEntries; e; e = e->next) {
      const std::string path = EntryPath(c, folder, e->fileName);
      if (!LoadSave_WriteSaveFile(path.c_str(), e->data, e->size)) c->m_status = 0;
    }
  } else {
    for (AsyncSaveLoadEntry* e = c->m_pEntries; e; e = e->next) {
      const std::string path = EntryPath(c, group, e->fileName);
      int32_t length = 0;
      char* block = ReadEither(path.c_str(), &length);
      if (!block) block = ReadEither(e->fileName, &length);
      if (!block) {
        c->m_status = 0;
        continue;
      }
      if (e->buffer && length > 0) IBuffer_CopyMemory(e->buffer, block, length, 0, e->size, e->offset, true);
      MemFree(block);
    }
  }
  c->m_state = HTTP_STATE_COMPLETE;
}

int StandardDelivery(HTTP_REQ_CONTEXT* context, void*, int* mapIndex) {
  ASYNC_SAVE_LOAD_REQ_CONTEXT* c = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context);
  if (!c->m_isSave) {
    for (AsyncSaveLoadEntry* e = c->m_pEntries; e; e = e->next) {
      if (!e->buffer) continue;
      Buffer_ReleaseUser(e->buffer);
      e->buffer = nullptr;
    }
  }
  *mapIndex = CreateDsMap(3, "id", (double)c->m_id, (const char*)nullptr, "status", (double)c->m_status,
                          (const char*)nullptr, "error", (double)c->m_error, (const char*)nullptr);
  return 72;
}

int MakeRequest(AsyncSaveLoadEntry* entries, bool isSave, HttpProcessCallback process, const char* groupName) {
  const char* name = groupName ? groupName : "default";
  HttpMutex_Lock();
  auto* c = new ASYNC_SAVE_LOAD_REQ_CONTEXT(nullptr, 0, process ? process : StandardDelivery, nullptr,
                                            entries ? entries->userData : nullptr, true);
  c->m_pEntries = entries;
  c->m_pGroupName = QXStrDup(name);
  c->m_isSave = isSave;
  c->m_noFolder = !groupName || !*groupName;
  c->m_pollCallback = SaveLoadWorker;
  const int id = c->m_id;
  HttpMutex_Unlock();
  return id;
}

int MakeLoadRequest(AsyncSaveLoadEntry* entries, HttpProcessCallback process, const char* groupName) {
  int count = 0;
  for (AsyncSaveLoadEntry* e = entries; e; e = e->next) ++count;
  if (count > 1) {
    for (AsyncSaveLoadEntry* e = entries; e; e = e->next) {
      Console_DebugPrintf("LOAD: checking file %s\n", e->fileName);
      if (LoadSave_BundleFileExists(e->fileName)) {
        Console_DebugPrintf("LOAD: numFiles %d, numBundleFiles %d\n", count, 1);
        // Refused: the buffers are let go again, so none stays undeletable.
        FreeEntries(entries);
        ReportRuntimeError("Do not mix buffer loads from bundle and savedata in one group.");
        return -1;
      }
    }
  }
  Console_DebugPrintf("LOAD: numFiles %d, numBundleFiles %d\n", count, 0);
  return MakeRequest(entries, false, process, groupName);
}

AsyncSaveLoadEntry* NewEntry(int index, const char* fileName, int offset, int size, void* userData) {
  AsyncSaveLoadEntry* e = new AsyncSaveLoadEntry();
  e->bufferIndex = index;
  e->fileName = QXStrDup(fileName ? fileName : "");
  e->offset = offset;
  e->size = size;
  e->userData = userData;
  return e;
}
}  // namespace

int Buffer_AsyncRequestStatus(const HTTP_REQ_CONTEXT* context) {
  return context ? static_cast<const ASYNC_SAVE_LOAD_REQ_CONTEXT*>(context)->m_status : 0;
}

int Buffer_QueueSave(int index, const char* fileName, int offset, int size, HttpProcessCallback process,
                     void* userData, bool groupMode, const char* groupName) {
  if (groupMode && s_group.pendingLoads) {
    ReportRuntimeError("mixing async save and loads in the same group");
    return -1;
  }
  IBuffer* b = Buffer_Get(index);
  if (!b) {
    ReportRuntimeError("Illegal Buffer Index %d", index);
    return -1;
  }
  int o = offset < 0 ? 0 : offset > b->m_usedSize ? b->m_usedSize : offset;
  int n = (size < 0 || (int64_t)size + o > b->m_usedSize) ? b->m_usedSize - o : size;
  AsyncSaveLoadEntry* e = NewEntry(index, fileName, o, n, userData);
  if (n > 0) {
    e->data = (uint8_t*)MemAlloc_CodeMain((size_t)n);
    std::memcpy(e->data, b->m_pData + o, (size_t)n);
  }
  if (groupMode && s_group.open) {
    e->next = s_group.pendingSaves;
    s_group.pendingSaves = e;
    return -1;
  }
  if (groupMode) s_group.DropPending();
  return MakeRequest(e, true, process, groupName);
}

int Buffer_QueueLoad(int index, const char* fileName, int offset, int size, HttpProcessCallback process,
                     void* userData, bool groupMode, const char* groupName) {
  if (groupMode && s_group.pendingSaves) {
    ReportRuntimeError("mixing async save and loads in the same group");
    return -1;
  }
  IBuffer* b = Buffer_Get(index);
  if (!b) {
    ReportRuntimeError("Illegal Buffer Index %d", index);
    return -1;
  }
  AsyncSaveLoadEntry* e = NewEntry(index, fileName, offset, size, userData);
  Buffer_AddUser(b);
  e->buffer = b;
  if (groupMode && s_group.open) {
    e->next = s_group.pendingLoads;
    s_group.pendingLoads = e;
    return -1;
  }
  if (groupMode) s_group.DropPending();
  return MakeLoadRequest(e, process, groupName);
}

bool Buffer_AsyncGroupOpen() { return s_group.open; }

void Buffer_AsyncReset() { s_group.Reset(); }

// --- the group built-ins -----------------------------------------------------------------------

void Buffer_GroupBegin(const char* name) {
  if (s_group.open) {
    ReportRuntimeError("only one buffer group at a time");
    return;
  }
  if (name && std::strpbrk(name, " \t\r\n\\/")) {
    ReportRuntimeError("Group name should not contain whitespace or slash characters.");
    return;
  }
  s_group.open = true;
  s_group.groupName = name ? name : "";
}

int Buffer_GroupEnd() {
  if (!s_group.open) {
    ReportRuntimeError("no matching buffer_group_begin");
    return -1;
  }
  int id;
  if (s_group.pendingLoads) {
    AsyncSaveLoadEntry* loads = s_group.pendingLoads;
    s_group.pendingLoads = nullptr;
    s_group.DropPending();
    id = MakeLoadRequest(loads, nullptr, s_group.groupName.c_str());
  } else if (s_group.pendingSaves) {
    AsyncSaveLoadEntry* saves = s_group.pendingSaves;
    s_group.pendingSaves = nullptr;
    s_group.DropPending();
    id = MakeRequest(saves, true, nullptr, s_group.groupName.c_str());
  } else {
    ReportRuntimeError("no content in group to save");
    return -1;
  }
  s_group.options.accountIndex = -1;
  s_group.open = false;
  s_group.groupName.clear();
  return id;
}

int Buffer_GroupOption(const char* option, const RValue* value, int32_t (*toInt)(const RValue*),
                       const char* (*toText)(const RValue*)) {
  const std::string o = option ? option : "";
  GroupOptions& g = s_group.options;
  if (o == "subtitle" || o == "slottitle") {
    (o == "subtitle" ? g.subtitle : g.slottitle) = toText(value);
    return 1;
  }
  std::string* psText = o == "ps4_titleid"       ? &g.ps4TitleId
                        : o == "ps4_fingerprint" ? &g.ps4Fingerprint
                        : o == "ps5_titleid"     ? &g.ps5TitleId
                        : o == "ps5_fingerprint" ? &g.ps5Fingerprint
                                                 : nullptr;
  if (psText) {
    *psText = toText(value);
    return 1;
  }
  if (o == "showdialog") {
    g.showDialog = toInt(value) != 0;
    return 1;
  }
  if (o == "temprloc") {
    FilePathList_Add(FILE_PATH_LIST_WRITE, toText(value), true);
    return 0;
  }
  int32_t* number = o == "savepadindex"          ? &g.savePadIndex
                    : o == "saveslotsize"        ? &g.saveSlotSize
                    : o == "vita_outofspace_msg" ? &g.vitaOutOfSpaceMessage
                    : o == "accountindex"        ? &g.accountIndex
                    : o == "ps_create_backup"    ? &g.psCreateBackup
                                                 : nullptr;
  if (number) {
    *number = toInt(value);
    return 0;
  }
  if (o == "ps5_nospace_dialog" || o == "ps5_retrysavewhennospace") {
    (o == "ps5_nospace_dialog" ? g.ps5NoSpaceDialog : g.ps5RetrySaveWhenNoSpace) = toInt(value) != 0;
    return 0;
  }
  Console_DebugPrintf("unknown option %s passed to F_BUFFER_Async_Group_Option\n", o.c_str());
  return 0;
}
