// The file group: binary and text file handles, whole files and folders, file search,
// file names, the command line and the environment, and the registrar of the group.
#include "Files/Function/Function_File.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Base/IniFile.h"
#include "Files/Buffer/Buffer.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_Json.h"
#include "Files/Function/Function_Zip.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/LoadSaveFOpen.h"
#include "Files/Networking/Http.h"
#include "Files/Run/CommandLine.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/Support_File.h"
#include "Platform/MemoryManager.h"
#include "host/HostFiles.h"
#include "host/HostProcess.h"

FileState g_File;

namespace {
#define BUILTIN(name) void name(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args)

constexpr size_t PATH_CAPACITY = 2048;

std::string SaveAreaPath(const char* name) {
  char path[PATH_CAPACITY];
  LoadSave_SaveAreaPath(path, sizeof path, name);
  return path;
}

std::string BundlePath(const char* name) {
  char path[PATH_CAPACITY];
  LoadSave_BundlePath(path, sizeof path, name);
  return path;
}

// The file a read takes: the save area's when it is there, else the program folder's;
// "" when it is in neither.
std::string ExistingPath(const char* name) {
  std::string save = SaveAreaPath(name);
  if (!save.empty() && Host_FileExists(save.c_str())) return save;
  std::string bundle = BundlePath(name);
  if (!bundle.empty() && Host_FileExists(bundle.c_str())) return bundle;
  return std::string();
}

int LowestFree(const uint8_t* open) {
  for (int i = 1; i < FILE_SLOTS; ++i) {
    if (!open[i]) return i;
  }
  return -1;
}

int LowestFreeText() {
  for (int i = 1; i < FILE_SLOTS; ++i) {
    if (g_File.textMode[i] == TEXT_FILE_CLOSED) return i;
  }
  return -1;
}

void FreeSlot(FileSlot* slot, bool writeBack) {
  if (slot->handle) {
    if (!writeBack) {
      // Let go without the write back that closing a writing handle does.
      MemFree(slot->handle->fileName);
      slot->handle->fileName = nullptr;
      slot->handle->writeBack = false;
    }
    LoadSave_fclose(slot->handle);
  }
  MemFree(slot->fileName);
  *slot = FileSlot{};
}

void DropSearch() {
  for (int i = 0; i < g_File.findCount; ++i) MemFree(g_File.findNames[i]);
  MemFree(g_File.findNames);
  g_File.findNames = nullptr;
  g_File.findCount = 0;
  g_File.findIndex = 0;
  g_File.findActive = false;
}

// --- binary handles ------------------------------------------------------------------------

FileSlot* OpenBinary(int handle) {
  if (handle < 1 || handle >= FILE_SLOTS || !g_File.binOpen[handle]) {
    ReportRuntimeError("File is not opened.");
    return nullptr;
  }
  return &g_File.bin[handle];
}

BUILTIN(F_FileBinOpen) {
  (void)argc;
  const char* name = QXGetArgString(args, 0);
  const int mode = QXGetArgInt32(args, 1);
  RValue_SetReal(&result, -1);
  const int handle = LowestFree(g_File.binOpen);
  if (handle < 0) {
    ReportRuntimeError("Cannot open another file (maximum exceeded).");
    return;
  }
  std::string path = SaveAreaPath(name);
  if (path.empty() || !Host_FileExists(path.c_str())) {
    const std::string bundle = BundlePath(name);
    if (!bundle.empty() && Host_FileExists(bundle.c_str())) path = bundle;
  }
  LoadSaveFile* file = nullptr;
  if (!path.empty()) {
    if (mode != 0) CreateDirectoriesForFile(SaveAreaPath(path.c_str()).c_str());
    file = LoadSave_fopen(path.c_str(), mode == 0 ? "rb" : mode == 1 ? "wb" : "rw");
  }
  if (!file) {
    Console_DebugPrintf("Error opening binary file %s\n", name);
    return;
  }
  FileSlot& slot = g_File.bin[handle];
  slot.fileName = QXStrDup(path.c_str());
  slot.mode = mode;
  slot.handle = file;
  g_File.binOpen[handle] = 1;
  RValue_SetReal(&result, handle);
}

BUILTIN(F_FileBinRewrite) {
  (void)result;
  (void)argc;
  const int handle = QXGetArgInt32(args, 0);
  if (handle < 1 || handle >= FILE_SLOTS || !g_File.binOpen[handle]) {
    ReportRuntimeError("Trying to rewrite unopened file.");
    return;
  }
  FileSlot& slot = g_File.bin[handle];
  LoadSave_fclose(slot.handle);
  slot.handle = LoadSave_fopen(slot.fileName, "wb+");
  slot.mode = 1;
}

BUILTIN(F_FileBinClose) {
  (void)result;
  (void)argc;
  const int handle = QXGetArgInt32(args, 0);
  if (handle < 1 || handle >= FILE_SLOTS || !g_File.binOpen[handle]) {
    ReportRuntimeError("Trying to close unopened file.");
    return;
  }
  FreeSlot(&g_File.bin[handle], true);
  g_File.binOpen[handle] = 0;
}

BUILTIN(F_FileBinPosition) {
  (void)argc;
  FileSlot* slot = OpenBinary(QXGetArgInt32(args, 0));
  if (slot) RValue_SetReal(&result, LoadSave_ftell(slot->handle));
}

BUILTIN(F_FileBinSize) {
  (void)argc;
  FileSlot* slot = OpenBinary(QXGetArgInt32(args, 0));
  if (slot) RValue_SetReal(&result, slot->handle->buffer->m_usedSize);
}

BUILTIN(F_FileBinSeek) {
  (void)result;
  (void)argc;
  const int handle = QXGetArgInt32(args, 0);
  const int position = QXGetArgInt32(args, 1);
  if (FileSlot* slot = OpenBinary(handle)) LoadSave_fseek(slot->handle, position, 0);
}

BUILTIN(F_FileBinReadByte) {
  (void)argc;
  FileSlot* slot = OpenBinary(QXGetArgInt32(args, 0));
  if (!slot) return;
  IBuffer* b = slot->handle->buffer;
  const bool readable = slot->mode == 0 || slot->mode == 2;
  if (!readable || b->m_position < 0 || b->m_position >= b->m_usedSize) {
    RValue_SetReal(&result, 0);
    ReportRuntimeError("Error reading byte.");
    return;
  }
  RValue_SetReal(&result, b->m_pData[b->m_position++]);
}

BUILTIN(F_FileBinWriteByte) {
  (void)result;
  (void)argc;
  const int handle = QXGetArgInt32(args, 0);
  const uint8_t byte = (uint8_t)QXGetArgInt64(args, 1);
  FileSlot* slot = OpenBinary(handle);
  if (slot && (slot->mode == 1 || slot->mode == 2)) LoadSave_fwrite(&byte, 1, 1, slot->handle);
}

// --- text handles ----------------------------------------------------------------------------

int TakeTextSlot() {
  const int handle = LowestFreeText();
  if (handle < 0) ReportRuntimeError("Cannot open another file (maximum exceeded).");
  return handle;
}

void FillTextSlot(int handle, const char* name, LoadSaveFile* file, int mode) {
  FileSlot& slot = g_File.text[handle];
  slot.fileName = QXStrDup(name);
  slot.mode = mode;
  slot.handle = file;
  g_File.textMode[handle] = mode;
}

BUILTIN(F_FileTextOpenFromString) {
  (void)argc;
  RValue_SetReal(&result, -1);
  if (RValue_Kind(&args[0]) != VALUE_STRING) {
    Console_DebugPrintf("ERROR!!! :: wrong type for filename\n");
    return;
  }
  const char* text = RefString_Text(args[0].pRefString);
  const int handle = TakeTextSlot();
  if (handle < 0) return;
  const size_t length = text ? std::strlen(text) : 0;
  if (length > 0x7FFFFFFE) return;
  LoadSaveFile* file = new LoadSaveFile();
  file->buffer = new Buffer_Standard((int)length, BUFFER_GROW, 1);
  if (length) std::memcpy(file->buffer->m_pData, text, length);
  file->buffer->m_usedSize = (int)length;
  FillTextSlot(handle, "FileFromString", file, TEXT_FILE_READ);
  RValue_SetReal(&result, handle);
}

BUILTIN(F_FileTextOpenRead) {
  (void)argc;
  const char* name = QXGetArgString(args, 0);
  RValue_SetReal(&result, -1);
  const int handle = TakeTextSlot();
  if (handle < 0) return;
  const std::string path = ExistingPath(name);
  LoadSaveFile* file = path.empty() ? nullptr : LoadSave_fopen(path.c_str(), "rt");
  if (!file) {
    Console_DebugPrintf("ERROR!!! :: Failed to open file: %s\n", name);
    return;
  }
  FillTextSlot(handle, path.c_str(), file, TEXT_FILE_READ);
  RValue_SetReal(&result, handle);
}

void OpenTextForWriting(RValue& result, const char* name, bool append) {
  RValue_SetReal(&result, -1);
  const int handle = TakeTextSlot();
  if (handle < 0) return;
  const std::string path = SaveAreaPath(name);
  LoadSaveFile* file = nullptr;
  if (!path.empty()) {
    if (append && !Host_FileExists(path.c_str())) {
      // A file that so far exists only among the game's files is continued in the save
      // area.
      const std::string bundle = BundlePath(name);
      int32_t size = 0;
      char* bytes = bundle.empty() ? nullptr : LoadSave_ReadFile(bundle.c_str(), &size);
      if (bytes) LoadSave_WriteSaveFile(path.c_str(), bytes, size);
      MemFree(bytes);
    }
    CreateDirectoriesForFile(path.c_str());
    file = LoadSave_fopen(path.c_str(), append ? "a+" : "w");
  }
  if (!file) {
    Console_DebugPrintf("ERROR!!! :: Failed to open file: %s\n", path.empty() ? name : path.c_str());
    return;
  }
  FillTextSlot(handle, path.c_str(), file, TEXT_FILE_WRITE);
  RValue_SetReal(&result, handle);
}

BUILTIN(F_FileTextOpenWrite) {
  (void)argc;
  OpenTextForWriting(result, QXGetArgString(args, 0), false);
}

BUILTIN(F_FileTextOpenAppend) {
  (void)argc;
  OpenTextForWriting(result, QXGetArgString(args, 0), true);
}

BUILTIN(F_FileTextClose) {
  (void)result;
  (void)argc;
  const int handle = QXGetArgInt32(args, 0);
  if (handle < 1 || handle >= FILE_SLOTS) {
    ReportRuntimeError("Trying to close text file that has not been opened.");
    return;
  }
  if (g_File.textMode[handle] == TEXT_FILE_CLOSED) return;
  FreeSlot(&g_File.text[handle], true);
  g_File.textMode[handle] = TEXT_FILE_CLOSED;
}

LoadSaveFile* TextFor(int handle, int mode) {
  if (handle < 1 || handle >= FILE_SLOTS || g_File.textMode[handle] != mode) {
    ReportRuntimeError(mode == TEXT_FILE_READ ? "File is not opened for reading." : "File not opened for writing.");
    return nullptr;
  }
  return g_File.text[handle].handle;
}

// Bytes from the position up to the end of the used part.
struct Rest {
  const uint8_t* p;
  const uint8_t* end;
};
Rest RestOf(LoadSaveFile* f) {
  IBuffer* b = f->buffer;
  int pos = b->m_position < 0 ? 0 : b->m_position;
  if (pos > b->m_usedSize) pos = b->m_usedSize;
  return Rest{b->m_pData + pos, b->m_pData + b->m_usedSize};
}

BUILTIN(F_FileTextReadString) {
  (void)argc;
  LoadSaveFile* f = TextFor(QXGetArgInt32(args, 0), TEXT_FILE_READ);
  if (!f) return;
  Rest r = RestOf(f);
  std::string line;
  const uint8_t* p = r.p;
  for (; p < r.end && *p != '\r' && *p != '\n'; ++p) {
    if (*p != 0xFF) line += (char)*p;
  }
  f->buffer->m_position = (int)(p - f->buffer->m_pData);
  RValue_SetStringCopy(&result, line.c_str());
}

BUILTIN(F_FileTextReadReal) {
  (void)argc;
  LoadSaveFile* f = TextFor(QXGetArgInt32(args, 0), TEXT_FILE_READ);
  if (!f) return;
  double value = 0;
  LoadSave_freadreal(f, &value);
  RValue_SetReal(&result, value);
}

BUILTIN(F_FileTextReadln) {
  (void)argc;
  LoadSaveFile* f = TextFor(QXGetArgInt32(args, 0), TEXT_FILE_READ);
  if (!f) return;
  Rest r = RestOf(f);
  const uint8_t* p = r.p;
  while (p < r.end && *p != '\n') ++p;
  if (p < r.end) ++p;
  const std::string line((const char*)r.p, (size_t)(p - r.p));
  f->buffer->m_position = (int)(p - f->buffer->m_pData);
  // The text ends at a zero byte, as a string does.
  RValue_SetStringCopy(&result, line.c_str());
}

BUILTIN(F_FileTextEof) {
  (void)argc;
  LoadSaveFile* f = TextFor(QXGetArgInt32(args, 0), TEXT_FILE_READ);
  if (!f) return;
  Rest r = RestOf(f);
  RValue_SetReal(&result, r.p >= r.end ? 1 : 0);
}

BUILTIN(F_FileTextEoln) {
  (void)argc;
  LoadSaveFile* f = TextFor(QXGetArgInt32(args, 0), TEXT_FILE_READ);
  if (!f) return;
  Rest r = RestOf(f);
  RValue_SetReal(&result, (r.p >= r.end || *r.p == '\r' || *r.p == '\n') ? 1 : 0);
}

BUILTIN(F_FileTextWriteString) {
  (void)result;
  (void)argc;
  const int handle = QXGetArgInt32(args, 0);
  const char* text = QXGetArgString(args, 1);
  if (LoadSaveFile* f = TextFor(handle, TEXT_FILE_WRITE)) LoadSave_fputs(f, text);
}

BUILTIN(F_FileTextWriteReal) {
  (void)result;
  (void)argc;
  const int handle = QXGetArgInt32(args, 0);
  const double value = QXGetArgReal(args, 1);
  if (LoadSaveFile* f = TextFor(handle, TEXT_FILE_WRITE)) {
    char text[64];
    std::snprintf(text, sizeof text, "%g ", value);
    LoadSave_fputs(f, text);
  }
}

BUILTIN(F_FileTextWriteln) {
  (void)result;
  (void)argc;
  if (LoadSaveFile* f = TextFor(QXGetArgInt32(args, 0), TEXT_FILE_WRITE)) LoadSave_fputs(f, "\r\n");
}

// --- whole files and folders -------------------------------------------------------------------

BUILTIN(F_FileExists) {
  (void)argc;
  const char* name = QXGetArgString(args, 0);
  RValue_SetReal(&result, LoadSave_BundleFileExists(name) || LoadSave_SaveFileExists(name) ? 1 : 0);
}

BUILTIN(F_FileDelete) {
  (void)argc;
  RValue_SetReal(&result, LoadSave_DeleteSaveFile(QXGetArgString(args, 0)) ? 1 : 0);
}

BUILTIN(F_FileRename) {
  (void)argc;
  const char* from = QXGetArgString(args, 0);
  const char* to = QXGetArgString(args, 1);
  if (!LoadSave_SaveFileExists(from)) return;
  const std::string source = SaveAreaPath(from);
  const std::string target = SaveAreaPath(to);
  const bool moved = !target.empty() && Host_RenameNoReplace(source.c_str(), target.c_str()) == 0;
  RValue_SetReal(&result, moved ? 1 : 0);
}

BUILTIN(F_FileCopy) {
  (void)argc;
  const char* from = QXGetArgString(args, 0);
  const char* to = QXGetArgString(args, 1);
  RValue_SetReal(&result, -1);
  const std::string source = ExistingPath(from);
  int32_t size = 0;
  char* bytes = source.empty() ? nullptr : LoadSave_ReadFile(source.c_str(), &size);
  if (!bytes) {
    Console_DebugPrintf("Unable to open source file %s\n", from);
    return;
  }
  // The copy replaces the destination in one step.
  const bool written = LoadSave_WriteSaveFile(to, bytes, size);
  MemFree(bytes);
  if (!written) {
    Console_DebugPrintf("Unable to open destination file %s\n", to);
    return;
  }
  RValue_SetReal(&result, 0);
}

BUILTIN(F_FileAttributes) {
  (void)argc;
  const char* name = QXGetArgString(args, 0);
  const int asked = QXGetArgInt32(args, 1);
  std::string path = SaveAreaPath(name);
  if (path.empty() || !Host_PathExists(path.c_str())) path = BundlePath(name);
  const int have = path.empty() ? 0 : Host_FileAttributes(path.c_str());
  RValue_SetReal(&result, (have & asked) != 0 ? 1 : 0);
}

BUILTIN(F_DirectoryExists) {
  (void)argc;
  const char* name = QXGetArgString(args, 0);
  const std::string save = SaveAreaPath(name);
  bool found = !save.empty() && Host_FolderExists(save.c_str());
  if (!found) {
    const std::string bundle = BundlePath(name);
    found = !bundle.empty() && Host_FolderExists(bundle.c_str());
  }
  RValue_SetReal(&result, found ? 1 : 0);
}

BUILTIN(F_DirectoryCreate) {
  (void)argc;
  const std::string path = SaveAreaPath(QXGetArgString(args, 0));
  RValue_SetReal(&result, !path.empty() && Directory_CreateRecursive(path.c_str()) ? 1 : 0);
}

// The folder of the save area itself, with a trailing '/'.
std::string SaveAreaRoot() {
  char path[PATH_CAPACITY];
  LoadSave_SaveAreaPath(path, sizeof path, ".");
  std::string root = path;
  if (!root.empty() && root.back() != '/') root += '/';
  return root;
}

BUILTIN(F_DirectoryDestroy) {
  (void)result;
  (void)argc;
  const char* name = QXGetArgString(args, 0);
  // No name would be the whole save area (or worse, a drive's root): refused, as is
  // any name that comes to the save area itself.
  if (!name || !*name) return;
  std::string path = SaveAreaPath(name);
  if (path.empty()) return;
  std::string withSlash = path;
  if (withSlash.back() != '/') withSlash += '/';
  // Only folders below the save area, also when the game turned its sandbox off.
  const std::string root = SaveAreaRoot();
  if (root.empty() || withSlash == root || withSlash.compare(0, root.size(), root) != 0) return;
  // Links are removed as links: nothing they point at is touched.
  Directory_DeleteRecursive(path.c_str());
}

// --- search ----------------------------------------------------------------------------------

bool PassesFilter(int have, int asked) {
  if (have & HOST_ATTR_DIRECTORY) return (asked & HOST_ATTR_DIRECTORY) != 0;
  if ((asked & ~HOST_ATTR_DIRECTORY) == 0) return true;
  return (have & asked & ~HOST_ATTR_DIRECTORY) != 0;
}

struct SearchPlace {
  std::string folder;
  std::string pattern;
  int asked;
  std::vector<std::string>* names;
};

bool CollectEntry(const char* name, bool, void* user) {
  SearchPlace* place = (SearchPlace*)user;
  if (!File_MatchMask(place->pattern.c_str(), name)) return true;
  const std::string path = place->folder + "/" + name;
  if (!PassesFilter(Host_FileAttributes(path.c_str()), place->asked)) return true;
  for (const std::string& n : *place->names) {
    if (n == name) return true;
  }
  place->names->push_back(name);
  return true;
}

void SearchIn(const std::string& mapped, int asked, std::vector<std::string>* names) {
  if (mapped.empty()) return;
  const size_t slash = mapped.rfind('/');
  if (slash == std::string::npos) return;
  SearchPlace place{slash == 0 ? std::string("/") : mapped.substr(0, slash), mapped.substr(slash + 1), asked, names};
  Host_ListFolder(place.folder.c_str(), CollectEntry, &place);
}

BUILTIN(F_FileFindFirst) {
  (void)argc;
  const char* mask = QXGetArgString(args, 0);
  const int asked = QXGetArgInt32(args, 1);
  DropSearch();
  std::vector<std::string> names;
  SearchIn(SaveAreaPath(mask), asked, &names);
  SearchIn(BundlePath(mask), asked, &names);
  g_File.findActive = true;
  g_File.findCount = (int)names.size();
  g_File.findNames = names.empty() ? nullptr : (char**)MemAlloc_CodeMain(sizeof(char*) * names.size());
  for (size_t i = 0; i < names.size(); ++i) g_File.findNames[i] = QXStrDup(names[i].c_str());
  g_File.findIndex = 0;
  if (g_File.findCount > 0) {
    RValue_SetStringCopy(&result, g_File.findNames[g_File.findIndex++]);
  } else {
    RValue_SetStringCopy(&result, "");
  }
}

BUILTIN(F_FileFindNext) {
  (void)argc;
  (void)args;
  if (g_File.findActive && g_File.findIndex < g_File.findCount) {
    RValue_SetStringCopy(&result, g_File.findNames[g_File.findIndex++]);
  } else {
    RValue_SetStringCopy(&result, "");
  }
}

BUILTIN(F_FileFindClose) {
  (void)result;
  (void)argc;
  (void)args;
  DropSearch();
}

// --- file names ------------------------------------------------------------------------------

const char* LastSeparator(const char* path) {
  const char* cut = nullptr;
  for (const char* c = path; *c; ++c) {
    if (*c == '/' || *c == '\\') cut = c;
  }
  return cut;
}

BUILTIN(F_FilenameName) {
  (void)argc;
  char* name = FileName_GetName(QXGetArgString(args, 0));
  RValue_SetStringCopy(&result, name);
  MemFree(name);
}

// The folder part with (or without) its separator; for a bare name the folder where
// the file is found.
void FolderOf(RValue& result, const char* path, bool withSeparator) {
  if (const char* cut = LastSeparator(path)) {
    const size_t n = (size_t)(cut - path) + (withSeparator ? 1 : 0);
    RValue_SetStringCopy(&result, std::string(path, n).c_str());
    return;
  }
  std::string found = ExistingPath(path);
  if (found.empty()) {
    RValue_SetStringCopy(&result, "");
    return;
  }
  found.resize(found.rfind('/') + (withSeparator ? 1 : 0));
  RValue_SetStringCopy(&result, found.c_str());
}

BUILTIN(F_FilenamePath) {
  (void)argc;
  FolderOf(result, QXGetArgString(args, 0), true);
}

BUILTIN(F_FilenameDir) {
  (void)argc;
  FolderOf(result, QXGetArgString(args, 0), false);
}

BUILTIN(F_FilenameDrive) {
  (void)argc;
  char* drive = FileName_GetDrive(QXGetArgString(args, 0));
  RValue_SetStringCopy(&result, drive);
  MemFree(drive);
}

BUILTIN(F_FilenameExt) {
  (void)argc;
  char* ext = FileName_GetExtension(QXGetArgString(args, 0));
  RValue_SetStringCopy(&result, ext);
  MemFree(ext);
}

BUILTIN(F_FilenameChangeExt) {
  (void)argc;
  std::string path = QXGetArgString(args, 0);
  const std::string ext = QXGetArgString(args, 1);
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos) {
    path.resize(dot);
    path += ext;
  } else if (ext.empty() || ext[0] == '.') {
    path += ext;
  } else {
    path += "." + ext;
  }
  RValue_SetStringCopy(&result, path.c_str());
}

// --- process ---------------------------------------------------------------------------------

BUILTIN(F_ParameterCount) {
  (void)argc;
  (void)args;
  RValue_SetReal(&result, Parameter_Count());
}

BUILTIN(F_ParameterString) {
  (void)argc;
  const char* p = CommandLine_Parameter(QXGetArgInt32(args, 0));
  RValue_SetStringCopy(&result, p ? p : "");
}

BUILTIN(F_EnvironmentGetVariable) {
  (void)argc;
  const char* value = Host_GetEnvRaw(QXGetArgString(args, 0));
  RValue_SetStringCopy(&result, value ? value : "");
}

BUILTIN(F_LoadCsv) {
  (void)argc;
  if (RValue_Kind(&args[0]) != VALUE_STRING) {
    RValue_SetReal(&result, -1);
    ReportRuntimeError("load_csv - parameter should be a filename");
    return;
  }
  const char* name = RefString_Text(args[0].pRefString);
  RValue_SetReal(&result, LoadCSV(name ? name : ""));
}
#undef BUILTIN

void EmptySlots() {
  for (int i = 0; i < FILE_SLOTS; ++i) {
    FreeSlot(&g_File.bin[i], false);
    FreeSlot(&g_File.text[i], false);
  }
  DropSearch();
  g_File = FileState{};
}
}  // namespace

bool File_MatchMask(const char* mask, const char* name) {
  if (!mask || !name) return false;
  if (std::strcmp(mask, "*.*") == 0) return true;
  // Iterative wildcard match with one back-track point: linear in practice, and never
  // recursive however many stars a mask holds.
  const char* m = mask;
  const char* n = name;
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (*m == '*') {
      star = m++;
      resume = n;
    } else if (*m == '?' || (*m && *m == *n)) {
      ++m;
      ++n;
    } else if (star) {
      m = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*m == '*') ++m;
  return *m == 0;
}

int Parameter_Count() { return CommandLine_ParameterCount(); }

char* Parameter_String(int index) {
  const char* p = CommandLine_Parameter(index);
  return p ? QXStrDup(p) : nullptr;
}

void File_CloseAll() {
  for (int i = 1; i < FILE_SLOTS; ++i) {
    if (g_File.binOpen[i]) FreeSlot(&g_File.bin[i], true);
    g_File.binOpen[i] = 0;
  }
  for (int i = 0; i < FILE_SLOTS; ++i) FreeSlot(&g_File.text[i], false);
  DropSearch();
  g_File = FileState{};
  Async_Clear();
}

void File_Reset() { EmptySlots(); }

void InitFileFunctions() {
  EmptySlots();
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
  static const Entry kFiles[] = {
      {"file_bin_open", F_FileBinOpen, 2},
      {"file_bin_rewrite", F_FileBinRewrite, 1},
      {"file_bin_close", F_FileBinClose, 1},
      {"file_bin_position", F_FileBinPosition, 1},
      {"file_bin_size", F_FileBinSize, 1},
      {"file_bin_seek", F_FileBinSeek, 2},
      {"file_bin_read_byte", F_FileBinReadByte, 1},
      {"file_bin_write_byte", F_FileBinWriteByte, 2},
      {"file_text_open_from_string", F_FileTextOpenFromString, 1},
      {"file_text_open_read", F_FileTextOpenRead, 1},
      {"file_text_open_write", F_FileTextOpenWrite, 1},
      {"file_text_open_append", F_FileTextOpenAppend, 1},
      {"file_text_close", F_FileTextClose, 1},
      {"file_text_read_string", F_FileTextReadString, 1},
      {"file_text_read_real", F_FileTextReadReal, 1},
      {"file_text_readln", F_FileTextReadln, 1},
      {"file_text_eof", F_FileTextEof, 1},
      {"file_text_eoln", F_FileTextEoln, 1},
      {"file_text_write_string", F_FileTextWriteString, 2},
      {"file_text_write_real", F_FileTextWriteReal, 2},
      {"file_text_writeln", F_FileTextWriteln, 1},
      {"file_exists", F_FileExists, 1},
      {"file_delete", F_FileDelete, 1},
      {"file_rename", F_FileRename, 2},
      {"file_copy", F_FileCopy, 2},
      {"directory_exists", F_DirectoryExists, 1},
      {"directory_create", F_DirectoryCreate, 1},
      {"directory_destroy", F_DirectoryDestroy, 1},
      {"file_find_first", F_FileFindFirst, 2},
      {"file_find_next", F_FileFindNext, 0},
      {"file_find_close", F_FileFindClose, 0},
      {"file_attributes", F_FileAttributes, 2},
      {"filename_name", F_FilenameName, 1},
      {"filename_path", F_FilenamePath, 1},
      {"filename_dir", F_FilenameDir, 1},
      {"filename_drive", F_FilenameDrive, 1},
      {"filename_ext", F_FilenameExt, 1},
      {"filename_change_ext", F_FilenameChangeExt, 2},
      {"parameter_count", F_ParameterCount, 0},
      {"parameter_string", F_ParameterString, 1},
      {"environment_get_variable", F_EnvironmentGetVariable, 1},
  };
  for (const Entry& e : kFiles) Function_Register(e.name, e.fn, e.argc, true);
  Ini_RegisterFunctions();
  Http_RegisterFunctions();
  Json_RegisterFunctions();
  Zip_RegisterFunctions();
  Function_Register("load_csv", F_LoadCsv, 1, true);
}
