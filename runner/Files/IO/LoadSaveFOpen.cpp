// Buffered file handles.
#include "Files/IO/LoadSaveFOpen.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/RefString.h"
#include "Files/IO/LoadSave.h"
#include "Platform/MemoryManager.h"

LoadSaveFile* LoadSave_fopen(const char* name, const char* mode) {
  if (!name || !mode) return nullptr;
  const bool read = std::strpbrk(mode, "ra") != nullptr;
  const bool write = std::strpbrk(mode, "wa+") != nullptr;
  const bool append = std::strchr(mode, 'a') != nullptr;
  const bool text = std::strchr(mode, 't') != nullptr;
  LoadSaveFile* file = nullptr;
  if (read) {
    int32_t size = 0;
    char* block = LoadSave_ReadBundleFile(name, &size);
    if (!block) block = LoadSave_ReadSaveFile(name, &size);
    if (block) {
      file = new LoadSaveFile();
      file->buffer = new Buffer_Standard(size, BUFFER_GROW, 1);
      if (size > 0) std::memcpy(file->buffer->m_pData, block, (size_t)size);
      file->buffer->m_usedSize = size;
      if (text && size >= 3 && (uint8_t)block[0] == 0xEF && (uint8_t)block[1] == 0xBB && (uint8_t)block[2] == 0xBF) {
        file->buffer->m_position = 3;
      }
      MemFree(block);
    }
  }
  if (write) {
    if (file) {
      if (append) file->buffer->Seek(BUFFER_SEEK_END, 0);
    } else {
      file = new LoadSaveFile();
      file->buffer = new Buffer_Standard(0, BUFFER_GROW, 1);
    }
    IBuffer* b = file->buffer;
    if (b->m_usedSize < b->m_position) b->m_usedSize = b->m_position < b->m_size ? b->m_position : b->m_size;
    file->fileName = QXStrDup(name);
    file->writeBack = true;
  }
  return file;
}

void LoadSave_fclose(LoadSaveFile* file) {
  if (!file) return;
  if (file->writeBack && file->fileName) file->buffer->Save(file->fileName, 0, file->buffer->m_usedSize);
  MemFree(file->fileName);
  delete file->buffer;
  delete file;
}

size_t LoadSave_fread(void* destination, size_t elementSize, size_t count, LoadSaveFile* file) {
  if (!file || elementSize > 0x7FFFFFFF || count > 0x7FFFFFFF) return 0;
  return (size_t)file->buffer->ReadRaw(destination, (int)elementSize, (int)count);
}

size_t LoadSave_fwrite(const void* bytes, size_t elementSize, size_t count, LoadSaveFile* file) {
  if (!file || elementSize > 0x7FFFFFFF || count > 0x7FFFFFFF) return 0;
  return (size_t)file->buffer->WriteRaw(bytes, (int)elementSize, (int)count);
}

int LoadSave_fseek(LoadSaveFile* file, int offset, int base) {
  if (!file) return 0;
  if (base >= 0 && base <= 2) {
    static const int kBases[3] = {BUFFER_SEEK_START, BUFFER_SEEK_RELATIVE, BUFFER_SEEK_END};
    return file->buffer->Seek(kBases[base], offset);
  }
  return file->buffer->m_position;
}

int LoadSave_ftell(LoadSaveFile* file) { return file ? file->buffer->m_position : 0; }

bool LoadSave_feof(LoadSaveFile* file) { return !file || file->buffer->m_position >= file->buffer->m_size; }

bool LoadSave_feoln(LoadSaveFile* file) {
  if (LoadSave_feof(file)) return true;
  const uint8_t c = file->buffer->m_pData[file->buffer->m_position];
  return c == 13 || c == 10;
}

int LoadSave_fgetc(LoadSaveFile* file) {
  if (!file) return 255;
  IBuffer* b = file->buffer;
  if (b->m_position < 0 || b->m_position >= b->m_size) {
    if (b->m_position < 0x7FFFFFFF) ++b->m_position;
    return 255;
  }
  return b->m_pData[b->m_position++];
}

int LoadSave_fputs(LoadSaveFile* file, const char* text) {
  if (!file || !text) return 0;
  const size_t length = std::strlen(text);
  size_t lone = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) ++lone;
  }
  if (length + lone > 0x7FFFFFFF) return 0;
  if (lone == 0) return file->buffer->WriteRaw(text, 1, (int)length);
  char* copy = (char*)MemAlloc_CodeMain(length + lone);
  size_t o = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) copy[o++] = '\r';
    copy[o++] = text[i];
  }
  const int written = file->buffer->WriteRaw(copy, 1, (int)o);
  MemFree(copy);
  return written;
}

int LoadSave_freadreal(LoadSaveFile* file, double* out) {
  if (out) *out = 0.0;
  if (!file) return 0;
  IBuffer* b = file->buffer;
  int p = b->m_position < 0 ? 0 : b->m_position;
  while (p < b->m_size && std::isspace(b->m_pData[p])) ++p;
  b->m_position = p;
  if (p >= b->m_size) return 0;
  // strtod needs a terminated text: the number is read from a copy of what is left.
  const int left = b->m_size - p;
  const int take = left < 512 ? left : 512;
  char text[513];
  std::memcpy(text, b->m_pData + p, (size_t)take);
  text[take] = 0;
  char* stop = text;
  const double value = std::strtod(text, &stop);
  const int used = (int)(stop - text);
  if (used == 0) return 0;
  if (out) *out = value;
  b->m_position = p + used;
  return used;
}
