// The byte-code listing.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Code/VMInternal.h"
#include "Files/Code/Variable.h"

namespace {
const char* Mnemonic(uint32_t word) {
  const uint32_t top = word >> 24;
  if (top == 255) {
    switch ((int16_t)(word & 0xFFFF)) {
      case -1: return "chkindex";
      case -2: return "pushaf";
      case -3: return "popaf";
      case -4: return "pushac";
      case -5: return "setowner";
      case -6: return "isstaticok";
      case -7: return "setstatic";
      case -8: return "savearef";
      case -9: return "restorearef";
      default: return "break";
    }
  }
  switch (top) {
    case 5: return "popv";
    case 7: return "conv";
    case 8: return "mul";
    case 9: return "div";
    case 10: return "rem";
    case 11: return "mod";
    case 12: return "add";
    case 13: return "sub";
    case 14: return "and";
    case 15: return "or";
    case 16: return "xor";
    case 17: return "neg";
    case 18: return "not";
    case 19: return "shl";
    case 20: return "shr";
    case 21: return "set";
    case 69: return "pop";
    case 128: return "pushv";
    case 132: return "push.i";
    case 134: return "dup";
    case 153: case 217: return "call";
    case 156: return "ret";
    case 157: return "exit";
    case 158: return "popz";
    case 182: return "b";
    case 183: return "bt";
    case 184: return "bf";
    case 186: return "pushenv";
    case 187: return "popenv";
    case 192: return "push";
    case 193: return "push.l";
    case 194: return "push.g";
    case 195: return "push.b";
    default: return "unknown";
  }
}

const char* Suffix(uint32_t t) {
  static const char* const names[16] = {".d", ".f", ".i", ".l", ".b", ".v", ".s", ".ds", ".~", ".u", "", "", "", "", "", ".e"};
  return names[t & 15];
}

// The listing's operand size: type 7 has none here.
int ListOperandSize(uint32_t t) {
  if (t == 0 || t == 3) return 8;
  if (t == 1 || t == 2 || t == 4 || t == 5 || t == 6) return 4;
  return 0;
}

struct Out {
  char* p;
  int left;
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (left <= 1) return;
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(p, (size_t)left, format, ap);
    va_end(ap);
    if (n < 0) return;
    if (n >= left) n = left - 1;
    p += n;
    left -= n;
  }
};
}  // namespace

int VM_ListInstruction(char* out, int outSize, const uint8_t* code, int32_t offset, int32_t length) {
  if (outSize <= 0) return 4;
  out[0] = 0;
  if (offset < 0 || length - offset < 4) return 4;
  uint32_t word;
  std::memcpy(&word, code + offset, 4);
  const uint32_t t = (word >> 16) & 0xF;
  int operandSize = (word & 0x40000000u) ? ListOperandSize(t) : 0;
  if (operandSize > length - offset - 4) operandSize = 0;
  const uint8_t* operand = code + offset + 4;
  Out o{out, outSize};
  o.Add("[%08x] %08x : ", (unsigned)offset, word);
  int c = 11;
  for (int i = 0; i < 4 + operandSize; ++i) {
    o.Add("%02x", code[offset + i]);
    c += 2;
  }
  if (c < 36) {
    o.Add("%*s", 36 - c, "");
    c = 36;
  }
  const char* m = Mnemonic(word);
  o.Add("%s", m);
  c += (int)std::strlen(m);
  const uint32_t form = (word >> 24) & 0xA0;
  if (form == 0x80) {
    o.Add("%s", Suffix(t));
    c += 2;
  } else if (form == 0) {
    o.Add("%s%s", Suffix(t), Suffix((word >> 20) & 0xF));
    c += 4;
  }
  if (c < 46) o.Add("%*s", 46 - c, "");
  const uint32_t top = word >> 24;
  if (top == 132) {
    o.Add("%d", (int16_t)(word & 0xFFFF));
  } else if (operandSize > 0 || (t == 7 && (word & 0x40000000u)) || (t == 15 && (word & 0x40000000u))) {
    int32_t i32 = 0;
    if (operandSize >= 4) std::memcpy(&i32, operand, 4);
    switch (t) {
      case 0: {
        double d;
        std::memcpy(&d, operand, 8);
        o.Add("%f", d);
        break;
      }
      case 1: {
        float f;
        std::memcpy(&f, operand, 4);
        o.Add("%f", (double)f);
        break;
      }
      case 2: {
        const char* name = nullptr;
        if (top == 217 && i32 >= 0 && i32 < 100000) Function_GetInfo(i32, &name, nullptr, nullptr);
        if (name) o.Add("%s", name);
        else o.Add("%d", i32);
        break;
      }
      case 3: {
        int64_t l;
        std::memcpy(&l, operand, 8);
        o.Add("%" PRId64, l);
        break;
      }
      case 4: o.Add("%s", i32 == 1 ? "true" : "false"); break;
      case 5:
        if (i32 & (1 << 29)) {
          int id = (int)(i32 & 0x7FFFFFF);
          const char* name = Variable_GetName(nullptr, id);
          o.Add("$%s$", name ? name : "<unknown>");
        } else {
          o.Add("$unknown$");
        }
        break;
      case 6: {
        const char* text = vm::StringConstant(i32);
        o.Add("\"%s\"", text ? text : "");
        break;
      }
      case 7: o.Add("\"\""); break;
      case 15: o.Add("%d", (int16_t)(word & 0xFFFF)); break;
      default: break;
    }
  } else if (word & 0x20000000u) {
    o.Add("0x%08x", (unsigned)VM_BranchTarget(word, offset));
  }
  return 4 + operandSize;
}

void VM_ListCode(tagIConsole* console, const VMBuffer* buffer) {
  if (!console || !buffer || !buffer->m_pBuffer) return;
  char line[512];
  for (int32_t pos = 0; pos + 4 <= buffer->m_size;) {
    pos += VM_ListInstruction(line, sizeof(line), buffer->m_pBuffer, pos, buffer->m_size);
    console->Output("%s\n", line);
  }
}
