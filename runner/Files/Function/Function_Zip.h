#pragma once
// ZIP archives: unpacking into the save area at once (zip_unzip) or in the background
// (zip_unzip_async), and building archives from files (zip_create, zip_add_file,
// zip_save). libzip reads and writes the archives in memory; the files travel through
// the asynchronous buffer loads and saves, the archive work runs on job-manager
// workers, and every background operation ends in one Save/Load event (72) holding
// "id" and "status" (0 success, -1 failure).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Code/QXObjectBase.h"

// The script-visible archive being built (object kind 28).
class QXZipFile : public QXObjectBase {
 public:
  struct Entry {
    char* name = nullptr;    // in the archive
    char* source = nullptr;  // the file as the script named it
    int32_t level = 0;
    int32_t bufferIndex = -1;
  };

  int32_t m_saveId = -1;
  int32_t m_level = 0;
  int32_t m_entryCount = 0;
  int32_t m_pendingLoads = 0;
  bool m_saving = false;
  char* m_pOutputPath = nullptr;
  int32_t m_status = 0;
  std::vector<Entry> m_entries;

  explicit QXZipFile(int level);
  ~QXZipFile() override;
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;
};

// The largest entry that is unpacked; a bigger one is refused (a buffer's size is a
// signed 32-bit number).
constexpr size_t ZIP_MAX_ENTRY_SIZE = 0x7FFFFFFE;

// Whether an entry name may be joined to a destination folder: not empty, not absolute
// (no leading separator, no drive), no ".." part.
bool Zip_IsSafeEntryName(const char* name);

// Reads an archive held in memory. For each entry by index, visit gets its name and,
// for an entry of size greater than 0, its bytes (null with size 0 for empty entries
// and folders; null with ok false for an entry that cannot be read or exceeds
// maxEntrySize). Returns the number of entries, -1 when the archive cannot be opened.
typedef void (*ZipEntryVisitor)(const char* name, const uint8_t* bytes, size_t size, bool ok, void* user);
int Zip_ReadArchive(const void* data, size_t size, size_t maxEntrySize, ZipEntryVisitor visit, void* user);

// Background operations still waiting for a load, a worker or their saves.
int Zip_PendingOperations();
// Forgets every pending operation (the runner's reset): their events never come.
void Zip_Reset();

// Registers zip_unzip, zip_unzip_async, zip_create, zip_add_file and zip_save.
void Zip_RegisterFunctions();
