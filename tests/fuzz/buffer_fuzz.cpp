// Feeds arbitrary bytes to the readers of buffer contents: a buffer of every kind and
// alignment holding the input is read value by value (typed reads, peeks, strings,
// seeks) under a script taken from the input's first bytes; the input is also tried as
// a zlib stream (buffer and stream unpackers), as Base64 text, as a byte stream's
// records and hexadecimal text, and as the text of a file handle's number reader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Console.h"
#include "Files/IO/LoadSaveFOpen.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6 || size > 4096) return 0;
  const int kind = data[0] % 5;
  const int alignment = 1 << (data[1] % 11);
  const int scriptLength = data[2] % 32;
  const uint8_t* script = data + 3;
  const uint8_t* bytes = data + 3;
  const int n = (int)size - 3;

  IBuffer* b = kind == BUFFER_FAST ? (IBuffer*)new Buffer_Fast(n, kind, alignment)
                                   : (IBuffer*)new Buffer_Standard(n, kind, alignment);
  std::memcpy(b->m_pData, bytes, (size_t)n);
  b->m_usedSize = n;
  RValue v;
  RValue_InitUndefined(&v);
  for (int i = 0; i < scriptLength && i < n; ++i) {
    const uint8_t op = script[i];
    const int type = op % 14;
    switch (op >> 6) {
      case 0:
        b->Read(type, &v);
        break;
      case 1:
        b->Peek((int)(op * 7) - 40, type, &v);
        break;
      case 2:
        b->Seek(op % 3, (int)(op & 15) - 8);
        break;
      default: {
        char* text = b->ReadString();
        MemFree(text);
        break;
      }
    }
  }
  RValue_Clear(&v);
  b->CRC32(&v, (int)script[0] - 128, (int)script[1] - 8);
  b->MD5(&v, (int)script[0] - 128, -1);
  RValue_Clear(&v);
  int outSize = 0;
  MemFree(b->Decompress(&outSize));
  delete b;

  const std::string text((const char*)bytes, (size_t)n);
  Buffer_Standard decoded(0, BUFFER_GROW, 1);
  decoded.Base64Decode(text.c_str(), (int)script[0] % 8, -1);
  Buffer_Standard wrap(7, BUFFER_WRAP, 4);
  wrap.Base64Decode(text.c_str(), (int)script[1] - 128, -1);

  CStream records;
  records.Write(bytes, n);
  records.Seek(0, 0);
  MemFree(records.ReadString());
  records.ReadInteger();
  records.ReadReal();
  records.Seek(0, 0);
  delete ZDecompressStream(&records);
  CStream hex;
  hex.ConvertFromString(text.c_str());
  MemFree(hex.ReadString());

  LoadSaveFile file;
  file.buffer = new Buffer_Standard(n, BUFFER_GROW, 1);
  std::memcpy(file.buffer->m_pData, bytes, (size_t)n);
  double real = 0;
  while (LoadSave_freadreal(&file, &real) > 0) {
  }
  while (!LoadSave_feof(&file)) LoadSave_fgetc(&file);
  delete file.buffer;
  return 0;
}
