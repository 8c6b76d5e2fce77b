// Code objects over the byte code of the game data file's "CODE" chunk: the units
// that have no native function run on the interpreter.
#include <cstdio>
#include <cstring>

#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/VM.h"
#include "Files/Run/GameFile.h"

namespace {
// The file offset of code entry index, 0 when there is none.
uint32_t EntryOffset(int codeIndex) {
  if (!g_GameFile.code || codeIndex < 0) return 0;
  const GameFileReader& file = g_GameFile.file;
  const uint64_t payload = (uint64_t)(g_GameFile.code - file.Base());
  uint32_t count = 0;
  if (!file.U32(payload, &count) || (uint32_t)codeIndex >= count) return 0;
  if ((uint64_t)codeIndex * 4 + 4 > g_GameFile.codeSize) return 0;
  uint32_t entry = 0;
  if (!file.U32(payload + 4 + 4 * (uint64_t)codeIndex, &entry)) return 0;
  return entry;
}
}  // namespace

bool Code_HasByteCode(int codeIndex) { return EntryOffset(codeIndex & 0x7FFFFFFF) != 0; }

bool Code_LoadByteCode(CCode* code, int codeIndex) {
  const uint32_t entry = EntryOffset(codeIndex & 0x7FFFFFFF);
  if (!entry) return false;
  const GameFileReader& file = g_GameFile.file;
  uint32_t nameOffset = 0, length = 0;
  uint16_t locals = 0, args = 0;
  int32_t relative = 0;
  uint32_t start = 0;
  uint64_t bytes = 0;
  bool ok = file.U32(entry, &nameOffset) && file.U32((uint64_t)entry + 4, &length);
  if (ok && g_GameFile.version >= 15) {
    ok = file.U16((uint64_t)entry + 8, &locals) && file.U16((uint64_t)entry + 10, &args) &&
         file.S32((uint64_t)entry + 12, &relative) && file.U32((uint64_t)entry + 16, &start);
    bytes = (uint64_t)((int64_t)entry + 12 + relative);
  } else if (ok) {
    bytes = (uint64_t)entry + 8;
    file.U16((uint64_t)entry + 8, &locals);
    file.U16((uint64_t)entry + 10, &args);
    if (length < 4) locals = args = 0;
  }
  const char* name = nullptr;
  if (ok) file.Text(nameOffset, &name);
  if (!ok || !file.Contains(bytes, length) || (relative < 0 && (int64_t)entry + 12 + relative < 0)) {
    Console_ReleasePrintf("Code_Load: code entry %d lies outside the game data file\n", codeIndex & 0x7FFFFFFF);
    return false;
  }
  VMBuffer* buffer = new VMBuffer();
  buffer->m_size = (int32_t)length;
  buffer->m_numLocals = locals;
  buffer->m_argWord = args;
  buffer->m_pBuffer = file.Base() + bytes;
  if (!buffer->Prepare() || start >= length || (start & 3)) {
    Console_ReleasePrintf("Code_Load: the byte code of %s is damaged: %s\n", name ? name : "<unnamed>",
                          start >= length && length ? "its entry lies past its end" : VM_PrepareError());
    delete buffer;
    return false;
  }
  code->m_pVM = buffer;
  code->m_pName = name ? name : "<unnamed>";
  code->m_pText = "";
  code->m_shape = g_GameFile.version >= 15 ? (int32_t)start : 0;
  code->m_numLocals = g_GameFile.version >= 15 ? locals : 0;
  code->m_argCount = g_GameFile.version >= 15 ? (args & 0x1FFF) : 0;
  code->m_flags = (g_GameFile.version >= 15 ? (args >> 13) & 7 : 0) | (int32_t)((uint32_t)codeIndex & 0x80000000u);
  return true;
}
