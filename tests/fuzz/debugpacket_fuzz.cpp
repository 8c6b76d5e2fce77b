// Feeds arbitrary bytes as debugger requests: the first byte picks the command, the rest
// is the payload behind a well-formed header (and now and then the header itself is
// taken from the input). Handles of a struct, an array and a code unit, and a list, a
// map, a grid and a queue exist, so that the readers reach them. Expressions are read
// and fixed up but not run: the interpreter's own checks have their own fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Code/RValue.h"
#include "Files/Code/Variable.h"
#include "Files/Debug/Breakpoints.h"
#include "Files/Debug/Debugger.h"
#include "Files/Debug/DebuggerData.h"
#include "Files/Support/Support_Data_Structures.h"

namespace {
bool NoRun(const uint8_t*, int, RValue*) { return false; }

// A push, an add, a loop branch back and an exit (never run here).
const uint32_t kCode[] = {0x840F0004u, 0x00C00000u, 0x3FF00000u, 0x0C200000u, 0xB67FFFFFu, 0x9D0F0000u};
std::vector<uint8_t> s_code;
CCode* s_unit = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  GC_CreateGlobals();
  Variable_InitNames(0, 16);
  Debug_SetExpressionRunner(NoRun);
  s_code.assign((const uint8_t*)kCode, (const uint8_t*)kCode + sizeof kCode);
  s_unit = new CCode(90000, 0);
  s_unit->m_pVM = new VMBuffer();
  s_unit->m_pVM->m_pBuffer = s_code.data();
  s_unit->m_pVM->m_size = (int32_t)s_code.size();
  DebugHandle_ForCode(s_unit);
  RValue s;
  RValue_InitUndefined(&s);
  RValue_NewStruct(&s);
  GC_AddRoot(s.pObj);
  RValue_SetReal(s.pObj->GetOrCreateSlot(Variable_GetOrAddId("v")), 1);
  DebugHandle_ForObject(s.pObj);
  const int list = DsList_Create();
  RValue v;
  RValue_InitReal(&v, 3);
  DsList_AddValue(list, &v);
  DsMap_Create();
  DsGrid_Create(3, 2);
  DsTable_Insert(DS_KIND_QUEUE, new CDS_Queue());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  std::vector<uint8_t> packet;
  if (data[0] == 0xFF && size >= 17) {
    packet.assign(data + 1, data + size);  // the header as given
  } else {
    const uint32_t header[4] = {0xBE11C0DEu, 44, (uint32_t)(size - 1 + 16), (uint32_t)(data[0] % 24)};
    packet.resize(16 + size - 1);
    std::memcpy(packet.data(), header, 16);
    if (size > 1) std::memcpy(packet.data() + 16, data + 1, size - 1);
  }
  Buffer_Standard reply(256, BUFFER_GROW, 1);
  ProcessDebugPacket(nullptr, &reply, packet.data(), (int)packet.size());
  // Breakpoints the packet set are taken out again: the code stays as it was.
  Breakpoints_RestoreAll();
  Breakpoints_Reset();
  return 0;
}
