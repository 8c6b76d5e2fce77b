// ZIP archives over libzip's in-memory sources, with the file input and output done by
// the asynchronous buffer loads and saves and the archive work on job-manager workers.
//
// The workers see nothing of the runner's objects: each gets a job record of plain
// bytes that it shares with the game thread, and marks it done. A waiting context in
// the request list looks at the record every frame and carries the result on, on the
// game thread. The operations themselves are kept by number here, so that a reset
// that empties the request list leaves no callback pointing at freed memory.
#include "Files/Function/Function_Zip.h"

#include <zip.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/RefString.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/Async.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"

// --- the archive object -------------------------------------------------------------------------

QXZipFile::QXZipFile(int level) : QXObjectBase(0, VALUE_UNSET), m_level(level) {
  RegisterWithCollector(OBJECT_KIND_ZIPFILE);
  m_pClassName = "ZipFile";
}

QXZipFile::~QXZipFile() {
  for (Entry& e : m_entries) {
    MemFree(e.name);
    MemFree(e.source);
    if (e.bufferIndex >= 0) Buffer_Free(e.bufferIndex);
  }
  MemFree(m_pOutputPath);
}

void QXZipFile::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void QXZipFile::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

// --- reading archives ---------------------------------------------------------------------------

bool Zip_IsSafeEntryName(const char* name) {
  if (!name || !*name || name[0] == '/' || name[0] == '\\') return false;
  if (((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':') return false;
  const char* part = name;
  for (const char* p = name;; ++p) {
    if (*p == '/' || *p == '\\' || *p == 0) {
      if (p - part == 2 && part[0] == '.' && part[1] == '.') return false;
      if (*p == 0) break;
      part = p + 1;
    }
  }
  return true;
}

int Zip_ReadArchive(const void* data, size_t size, size_t maxEntrySize, ZipEntryVisitor visit, void* user) {
  if (!data || size == 0) return -1;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
  if (!source) {
    zip_error_fini(&error);
    return -1;
  }
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_error_fini(&error);
  if (!archive) {
    zip_source_free(source);
    return -1;
  }
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::vector<uint8_t> bytes;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, (zip_uint64_t)i, 0);
    if (!name) {
      if (visit) visit("", nullptr, 0, false, user);
      continue;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    // Entries are found by name, ignoring case.
    if (zip_stat(archive, name, ZIP_FL_NOCASE, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
      if (visit) visit(name, nullptr, 0, false, user);
      continue;
    }
    if (st.size == 0) {
      if (visit) visit(name, nullptr, 0, true, user);
      continue;
    }
    if (st.size > maxEntrySize) {
      if (visit) visit(name, nullptr, 0, false, user);
      continue;
    }
    zip_file_t* file = zip_fopen(archive, name, ZIP_FL_NOCASE);
    if (!file) {
      if (visit) visit(name, nullptr, 0, false, user);
      continue;
    }
    // Read in pieces: the size stored in the archive is not trusted for the allocation.
    bytes.clear();
    bool ok = true;
    for (;;) {
      uint8_t piece[16384];
      const zip_int64_t got = zip_fread(file, piece, sizeof piece);
      if (got < 0) {
        ok = false;
        break;
      }
      if (got == 0) break;
      if (bytes.size() + (size_t)got > maxEntrySize) {
        ok = false;
        break;
      }
      bytes.insert(bytes.end(), piece, piece + got);
    }
    zip_fclose(file);
    if (ok && bytes.size() < st.size) std::printf("read underflow detected\n");
    if (visit) visit(name, ok ? bytes.data() : nullptr, ok ? bytes.size() : 0, ok, user);
  }
  zip_discard(archive);
  return (int)count;
}

namespace {
#define BUILTIN(name) void name(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args)

constexpr size_t ZIP_MAX_PATH = 1023;

// The archive a script names: the save area's when it is there, else the program
// folder's, else the save-area name (which then fails to load).
std::string ArchivePath(const char* name) {
  char path[2048];
  if (!LoadSave_ExistingPath(path, sizeof path, name)) LoadSave_SaveAreaPath(path, sizeof path, name);
  return path;
}

int PostResult(int id, int status) {
  const int map = CreateDsMap(2, "id", (double)id, (const char*)nullptr, "status", (double)status, (const char*)nullptr);
  Async_PostMapEvent(map, 72);
  return map;
}

// --- background operations --------------------------------------------------------------------

// What a worker and the game thread share: plain bytes and texts only.
struct UnzipJob {
  std::vector<uint8_t> archive;
  std::string archiveName;
  std::string destination;
  struct File {
    std::string path;
    std::vector<uint8_t> bytes;
  };
  std::vector<File> files;
  std::vector<std::string> messages;
  bool opened = false;
  std::atomic<bool> done{false};
};

struct ZipJob {
  struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Entry> entries;
  std::string outputName;
  std::vector<uint8_t> archive;
  std::vector<std::string> messages;
  bool ok = false;
  std::atomic<bool> done{false};
};

enum OperationKind { OP_UNZIP, OP_ZIP };

struct Operation {
  int key = 0;
  OperationKind type = OP_UNZIP;
  int id = -1;  // the id the starting built-in returned
  int status = 0;
  int pendingWrites = 0;
  int bufferIndex = -1;  // the archive being loaded (unzip)
  std::string archiveName, destination;
  std::shared_ptr<UnzipJob> unzip;
  std::shared_ptr<ZipJob> zip;
  QXZipFile* file = nullptr;  // rooted while it saves
  std::vector<std::vector<uint8_t>> loaded;  // zip: the bytes of each entry
  std::vector<int> loadBuffers;             // zip: the buffer of each entry's load
  std::vector<int> loadIds;                 // zip: the request id of each entry's load
  int pendingLoads = 0;
};

struct ZipState {
  std::vector<Operation*> operations;
  int nextKey = 1;
};
ZipState s_zip;

Operation* NewOperation(OperationKind kind) {
  Operation* op = new Operation();
  op->key = s_zip.nextKey++;
  op->type = kind;
  s_zip.operations.push_back(op);
  return op;
}

Operation* FindOperation(void* userData) {
  const int key = (int)(intptr_t)userData;
  for (Operation* op : s_zip.operations) {
    if (op->key == key) return op;
  }
  return nullptr;
}

void* KeyOf(const Operation* op) { return (void*)(intptr_t)op->key; }

void EndOperation(Operation* op) {
  for (size_t i = 0; i < s_zip.operations.size(); ++i) {
    if (s_zip.operations[i] == op) {
      s_zip.operations.erase(s_zip.operations.begin() + (long)i);
      break;
    }
  }
  if (op->bufferIndex >= 0) Buffer_Free(op->bufferIndex);
  for (int b : op->loadBuffers) {
    if (b >= 0) Buffer_Free(b);
  }
  delete op;
}

// Ends a zip save: the object is let go by the collector's roots and may be used again.
void EndSave(Operation* op, int status) {
  if (QXZipFile* f = op->file) {
    f->m_saving = false;
    f->m_status = status;
    ObjectContainer_Remove(f);
  }
  PostResult(op->id, status);
  EndOperation(op);
}

// A context that waits in the request list for a worker's job record.
struct WorkerWait : HTTP_REQ_CONTEXT {
  std::shared_ptr<std::atomic<bool>> done;
  void (*finish)(Operation* op) = nullptr;
  int key = 0;
  using HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT;
};

int NoEvent(HTTP_REQ_CONTEXT*, void*, int*) { return 0; }

void PollWorker(HTTP_REQ_CONTEXT* context) {
  WorkerWait* w = static_cast<WorkerWait*>(context);
  if (w->m_state == HTTP_STATE_COMPLETE || !w->done->load(std::memory_order_acquire)) return;
  w->m_state = HTTP_STATE_COMPLETE;
  if (Operation* op = FindOperation((void*)(intptr_t)w->key)) w->finish(op);
}

// Starts a worker on the job and a context that carries its end to finish().
template <typename Job>
bool StartWorker(Operation* op, std::shared_ptr<Job> job, void (*work)(Job*), void (*finish)(Operation*)) {
  if (!g_pJobManager) return false;
  struct Run {
    std::shared_ptr<Job> job;
    void (*work)(Job*);
  };
  Run* run = new Run{job, work};
  auto body = [](void* data) {
    Run* r = (Run*)data;
    r->work(r->job.get());
    r->job->done.store(true, std::memory_order_release);
    delete r;
  };
  // The waiting context goes in first, so no end of the job can be missed.
  HttpMutex_Lock();
  WorkerWait* w = new WorkerWait(nullptr, 0, NoEvent, nullptr, nullptr, true);
  w->done = std::shared_ptr<std::atomic<bool>>(job, &job->done);
  w->finish = finish;
  w->key = op->key;
  w->m_pollCallback = PollWorker;
  HttpMutex_Unlock();
  if (g_pJobManager->AddJob(body, 0, run, -1, nullptr, 0, false) < 0) {
    delete run;
    Http_RemoveContext(w);
    return false;
  }
  return true;
}

// --- unzipping ----------------------------------------------------------------------------------

void CollectFile(const char* name, const uint8_t* bytes, size_t size, bool ok, void* user) {
  UnzipJob* job = (UnzipJob*)user;
  if (ok && size == 0) return;  // folders and empty files are skipped
  const std::string path = job->destination + "/" + name;
  if (!ok || !Zip_IsSafeEntryName(name) || path.size() > ZIP_MAX_PATH) {
    job->messages.push_back("UNZIP: Failed to write compressed file entry :o");
    job->files.push_back(UnzipJob::File{std::string(), {}});  // counted as a failed write
    return;
  }
  job->files.push_back(UnzipJob::File{path, std::vector<uint8_t>(bytes, bytes + size)});
}

void UnzipWork(UnzipJob* job) {
  job->opened = Zip_ReadArchive(job->archive.data(), job->archive.size(), ZIP_MAX_ENTRY_SIZE, CollectFile, job) >= 0;
  job->archive.clear();
  job->archive.shrink_to_fit();
}

int UnzipFileSaved(HTTP_REQ_CONTEXT* context, void* userData, int*) {
  Operation* op = FindOperation(userData);
  if (!op) return 0;
  if (Buffer_AsyncRequestStatus(context) != 1) {
    Console_DebugPrintf("Couldn't write file: %s\n", context->m_pURL ? context->m_pURL : "");
    op->status = -1;
  }
  if (--op->pendingWrites <= 0) {
    PostResult(op->id, op->status);
    EndOperation(op);
  }
  return 0;
}

void UnzipFinish(Operation* op) {
  UnzipJob* job = op->unzip.get();
  for (const std::string& m : job->messages) Console_DebugPrintf("%s\n", m.c_str());
  if (!job->opened) {
    Console_DebugPrintf("Unable to open %s for decompression\n", op->archiveName.c_str());
    PostResult(op->id, -1);
    EndOperation(op);
    return;
  }
  op->status = 0;
  op->pendingWrites = 0;
  std::vector<UnzipJob::File> files = std::move(job->files);
  for (UnzipJob::File& f : files) {
    if (f.path.empty()) {
      op->status = -1;
      continue;
    }
    const int index = Buffer_CreateFromMemory(nullptr, 0, false, BUFFER_GROW, 1);
    IBuffer* b = Buffer_Get(index);
    if (!b || b->WriteBlock(BUFFER_U8, f.bytes.data(), (int)f.bytes.size()) != 0) {
      Console_DebugPrintf("Couldn't allocate buffer for file %s in zip %s\n", f.path.c_str(), op->archiveName.c_str());
      if (index >= 0) Buffer_Free(index);
      op->status = -1;
      continue;
    }
    // The save takes a copy of the bytes: the buffer is not needed after this.
    const int id = Buffer_QueueSave(index, f.path.c_str(), 0, -1, UnzipFileSaved, KeyOf(op), false, nullptr);
    Buffer_Free(index);
    if (id < 0) {
      op->status = -1;
      continue;
    }
    ++op->pendingWrites;
  }
  // An archive of empty entries only writes nothing: its event still comes.
  if (op->pendingWrites == 0) {
    PostResult(op->id, op->status);
    EndOperation(op);
  }
}

int UnzipArchiveLoaded(HTTP_REQ_CONTEXT* context, void* userData, int*) {
  Operation* op = FindOperation(userData);
  if (!op) return 0;
  IBuffer* b = Buffer_Get(op->bufferIndex);
  if (Buffer_AsyncRequestStatus(context) != 1 || !b) {
    if (!b) {
      Console_DebugPrintf("Couldn't load zip file: %s, as buffer %d no longer exists\n", op->archiveName.c_str(),
                          op->bufferIndex);
    } else {
      Console_DebugPrintf("Couldn't load zip file: %s\n", op->archiveName.c_str());
    }
    PostResult(op->id, -1);
    EndOperation(op);
    return 0;
  }
  auto job = std::make_shared<UnzipJob>();
  job->archive.assign(b->m_pData, b->m_pData + b->m_usedSize);
  job->archiveName = op->archiveName;
  job->destination = op->destination;
  Buffer_Free(op->bufferIndex);
  op->bufferIndex = -1;
  op->unzip = job;
  if (!StartWorker<UnzipJob>(op, job, UnzipWork, UnzipFinish)) {
    PostResult(op->id, -1);
    EndOperation(op);
  }
  return 0;
}

// --- building archives --------------------------------------------------------------------------

void ZipWork(ZipJob* job) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* archive = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
  zip_error_fini(&error);
  if (!archive) {
    if (target) zip_source_free(target);
    job->messages.push_back("Couldn't start creation of zip: " + job->outputName);
    return;
  }
  zip_source_keep(target);
  for (const ZipJob::Entry& e : job->entries) {
    zip_source_t* s = zip_source_buffer(archive, e.bytes.data(), e.bytes.size(), 0);
    if (!s) continue;
    // An entry that cannot be added is dropped.
    if (zip_file_add(archive, e.name.c_str(), s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) zip_source_free(s);
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    zip_source_free(target);
    job->messages.push_back("Couldn't finish creation of zip: " + job->outputName);
    return;
  }
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_stat(target, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && st.size <= ZIP_MAX_ENTRY_SIZE &&
      zip_source_open(target) == 0) {
    job->archive.resize((size_t)st.size);
    const zip_int64_t got = st.size ? zip_source_read(target, job->archive.data(), st.size) : 0;
    zip_source_close(target);
    job->ok = got == (zip_int64_t)st.size;
  }
  if (!job->ok) job->messages.push_back("Couldn't finish creation of zip: " + job->outputName);
  zip_source_free(target);
}

int ZipArchiveSaved(HTTP_REQ_CONTEXT* context, void* userData, int*) {
  Operation* op = FindOperation(userData);
  if (!op) return 0;
  int status = 0;
  if (Buffer_AsyncRequestStatus(context) != 1) {
    Console_DebugPrintf("Couldn't write file: %s\n", op->destination.c_str());
    status = -1;
  }
  EndSave(op, status);
  return 0;
}

void ZipFinish(Operation* op) {
  ZipJob* job = op->zip.get();
  for (const std::string& m : job->messages) Console_DebugPrintf("%s\n", m.c_str());
  if (!job->ok) {
    EndSave(op, -1);
    return;
  }
  const int index = Buffer_CreateFromMemory(nullptr, 0, false, BUFFER_GROW, 1);
  IBuffer* b = Buffer_Get(index);
  int id = -1;
  if (b && b->WriteBlock(BUFFER_U8, job->archive.data(), (int)job->archive.size()) == 0) {
    id = Buffer_QueueSave(index, op->destination.c_str(), 0, -1, ZipArchiveSaved, KeyOf(op), false, nullptr);
  }
  if (index >= 0) Buffer_Free(index);
  job->archive.clear();
  if (id < 0) {
    Console_DebugPrintf("Unable to start job to write zip file %s\n", op->destination.c_str());
    EndSave(op, -1);
  }
}

int ZipEntryLoaded(HTTP_REQ_CONTEXT* context, void* userData, int*) {
  Operation* op = FindOperation(userData);
  if (!op) return 0;
  size_t i = 0;
  while (i < op->loadIds.size() && op->loadIds[i] != context->m_id) ++i;
  if (i < op->loadIds.size()) {
    const QXZipFile::Entry& entry = op->file->m_entries[i];
    IBuffer* b = Buffer_Get(op->loadBuffers[i]);
    if (!b) {
      Console_DebugPrintf("Couldn't load file: %s, as buffer %d no longer exists\n", entry.source,
                          op->loadBuffers[i]);
      op->status = -1;
    } else if (Buffer_AsyncRequestStatus(context) != 1) {
      Console_DebugPrintf("Couldn't load file: %s to add to zip: %s\n", entry.source, op->destination.c_str());
      op->status = -1;
    } else {
      op->loaded[i].assign(b->m_pData, b->m_pData + b->m_usedSize);
    }
    if (op->loadBuffers[i] >= 0) Buffer_Free(op->loadBuffers[i]);
    op->loadBuffers[i] = -1;
  }
  if (--op->pendingLoads > 0) return 0;
  op->file->m_pendingLoads = 0;
  if (op->status != 0) {
    EndSave(op, -1);
    return 0;
  }
  auto job = std::make_shared<ZipJob>();
  job->outputName = op->destination;
  for (size_t e = 0; e < op->file->m_entries.size() && e < op->loaded.size(); ++e) {
    if (op->loadIds[e] < 0) continue;  // its load never started
    job->entries.push_back(ZipJob::Entry{op->file->m_entries[e].name, std::move(op->loaded[e])});
  }
  op->loaded.clear();
  op->zip = job;
  if (!StartWorker<ZipJob>(op, job, ZipWork, ZipFinish)) {
    Console_DebugPrintf("Couldn't start creation of zip: %s\n", op->destination.c_str());
    EndSave(op, -1);
  }
  return 0;
}

QXZipFile* ZipArg(const RValue* args, int i) {
  const RValue* v = &args[i];
  if (RValue_Kind(v) != VALUE_OBJECT || !v->pObj || v->pObj->m_kind != OBJECT_KIND_ZIPFILE) return nullptr;
  return static_cast<QXZipFile*>(v->pObj);
}

bool IsText(const RValue* args, int i) { return RValue_Kind(&args[i]) == VALUE_STRING; }

struct UnzipCount {
  std::string destination;
  bool failed = false;
};

void WriteEntry(const char* name, const uint8_t* bytes, size_t size, bool ok, void* user) {
  UnzipCount* c = (UnzipCount*)user;
  if (ok && size == 0) return;
  const std::string path = c->destination + "/" + name;
  if (!ok || !Zip_IsSafeEntryName(name) || path.size() > ZIP_MAX_PATH ||
      !LoadSave_WriteSaveFile(path.c_str(), bytes, (int)size)) {
    Console_DebugPrintf("UNZIP: Failed to write compressed file entry :o\n");
    c->failed = true;
  }
}

BUILTIN(F_ZipUnzip) {
  (void)argc;
  const char* archive = QXGetArgString(args, 0);
  const char* destination = QXGetArgString(args, 1);
  const std::string path = ArchivePath(archive);
  int32_t size = 0;
  char* bytes = path.empty() ? nullptr : LoadSave_ReadFile(path.c_str(), &size);
  UnzipCount count{destination};
  const int entries = bytes ? Zip_ReadArchive(bytes, (size_t)size, ZIP_MAX_ENTRY_SIZE, WriteEntry, &count) : -1;
  MemFree(bytes);
  if (entries < 0) {
    Console_DebugPrintf("Unable to open %s for decompression\n", path.empty() ? archive : path.c_str());
    RValue_SetReal(&result, 0);
    return;
  }
  RValue_SetReal(&result, entries);
}

BUILTIN(F_ZipUnzipAsync) {
  (void)argc;
  RValue_SetReal(&result, -1);
  if (Buffer_AsyncGroupOpen()) {
    ReportRuntimeError(
        "zip_unzip_async() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
    return;
  }
  const char* archive = QXGetArgString(args, 0);
  const char* destination = QXGetArgString(args, 1);
  Operation* op = NewOperation(OP_UNZIP);
  op->archiveName = archive;
  op->destination = destination;
  op->bufferIndex = Buffer_Create(0, BUFFER_GROW, 1);
  const int id = op->bufferIndex < 0 ? -1
                                     : Buffer_QueueLoad(op->bufferIndex, archive, 0, -1, UnzipArchiveLoaded, KeyOf(op),
                                                        false, nullptr);
  if (id < 0) {
    EndOperation(op);
    return;
  }
  op->id = id;
  RValue_SetReal(&result, id);
}

BUILTIN(F_ZipCreate) {
  int level = 0;
  if (argc > 0) {
    level = QXGetArgInt32(args, 0);
    if (level < 0 || level > 9) {
      Console_DebugPrintf(
          "zip_create() - compression level must be between 0 and 9 but specified value was %d - reverting to "
          "default\n",
          level);
      level = 0;
    }
  }
  RValue_SetObject(&result, new QXZipFile(level));
}

BUILTIN(F_ZipAddFile) {
  RValue_SetReal(&result, -1);
  if (argc < 3) {
    ReportRuntimeError("zip_add_file() - wrong number of arguments passed to function");
    return;
  }
  QXZipFile* f = ZipArg(args, 0);
  if (!f) {
    ReportRuntimeError("zip_add_file() - first argument should be zip file object");
    return;
  }
  if (!IsText(args, 1)) {
    ReportRuntimeError("zip_add_file() - second argument should be path to destination location in zip file");
    return;
  }
  if (!IsText(args, 2)) {
    ReportRuntimeError("zip_add_file() - third argument should be path to source file");
    return;
  }
  if (f->m_saving) {
    ReportRuntimeError("zip_add_file() - can't add new file as specified zip file is currently being saved");
    return;
  }
  QXZipFile::Entry e;
  e.name = QXStrDup(QXGetArgString(args, 1));
  e.source = QXStrDup(QXGetArgString(args, 2));
  e.level = argc > 3 ? QXGetArgInt32(args, 3) : 0;
  f->m_entries.push_back(e);
  f->m_entryCount = (int)f->m_entries.size();
  RValue_SetReal(&result, 0);
}

BUILTIN(F_ZipSave) {
  RValue_SetReal(&result, -1);
  if (Buffer_AsyncGroupOpen()) {
    ReportRuntimeError("zip_save() not supported within buffer_async_group_begin()/buffer_async_group_end() block");
    return;
  }
  if (argc != 2) {
    ReportRuntimeError("zip_save() - wrong number of arguments passed to function");
    return;
  }
  QXZipFile* f = ZipArg(args, 0);
  if (!f) {
    ReportRuntimeError("zip_save() - first argument should be zip file object");
    return;
  }
  if (!IsText(args, 1)) {
    ReportRuntimeError("zip_save() - second argument should be output path");
    return;
  }
  if (f->m_saving) {
    ReportRuntimeError("zip_save() - can't trigger save as a save of the specified zip file is currently in progress");
    return;
  }
  const char* output = QXGetArgString(args, 1);
  f->m_status = 0;
  MemFree(f->m_pOutputPath);
  f->m_pOutputPath = QXStrDup(output);
  Operation* op = NewOperation(OP_ZIP);
  op->destination = output;
  op->file = f;
  const size_t n = f->m_entries.size();
  op->loaded.resize(n);
  op->loadBuffers.assign(n, -1);
  op->loadIds.assign(n, -1);
  int started = 0;
  int firstId = -1;
  for (size_t i = 0; i < n; ++i) {
    const int index = Buffer_Create(0, BUFFER_GROW, 1);
    const int id = index < 0 ? -1
                             : Buffer_QueueLoad(index, f->m_entries[i].source, 0, -1, ZipEntryLoaded, KeyOf(op),
                                                false, nullptr);
    if (id < 0) {
      if (index >= 0) Buffer_Free(index);
      continue;
    }
    op->loadBuffers[i] = index;
    op->loadIds[i] = id;
    if (firstId < 0) firstId = id;
    ++started;
  }
  if (started == 0) {
    EndOperation(op);
    return;
  }
  // The object lives until its save ends, whoever else lets go of it.
  GC_AddRoot(f);
  f->m_saving = true;
  f->m_saveId = firstId;
  f->m_pendingLoads = started;
  op->pendingLoads = started;
  op->id = firstId;
  RValue_SetReal(&result, firstId);
}
#undef BUILTIN
}  // namespace

int Zip_PendingOperations() { return (int)s_zip.operations.size(); }

void Zip_Reset() {
  while (!s_zip.operations.empty()) {
    Operation* op = s_zip.operations.back();
    if (op->file && op->file->m_saving) {
      op->file->m_saving = false;
      ObjectContainer_Remove(op->file);
    }
    EndOperation(op);
  }
  s_zip.nextKey = 1;
}

void Zip_RegisterFunctions() {
  Function_Register("zip_unzip", F_ZipUnzip, 2, true);
  Function_Register("zip_unzip_async", F_ZipUnzipAsync, 2, true);
  Function_Register("zip_create", F_ZipCreate, -1, true);
  Function_Register("zip_add_file", F_ZipAddFile, 3, true);
  Function_Register("zip_save", F_ZipSave, 2, true);
}
