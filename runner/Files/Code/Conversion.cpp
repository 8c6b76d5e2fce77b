// Conversions of values to machine types, kind names and the text form of values.
#include "Files/Code/Conversion.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/LanguageValue.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Function/CRC32.h"
#include "Platform/MemoryManager.h"

// The script language's own conversions; tests may put stand-ins here.
PFN_ObjectToNumber g_pfnObjectToNumber = JS_ObjectToNumber;
PFN_ObjectToString g_pfnObjectToString = Object_CallToString;
PFN_MethodName g_pfnMethodName = Method_GetName;

static const char* const s_kindNames[16] = {"number", "string", "array",  "ptr",     "vec3", "undefined",
                                            "struct", "int32",  "vec4",   "vec44",   "int64", "accessor",
                                            "null",   "bool",   "iterator", "ref"};

const char* RValue_KindName(const RValue* v) {
  uint32_t k = v->kind & KIND_MASK;
  if (k == VALUE_OBJECT) return (v->pObj && v->pObj->m_kind == OBJECT_KIND_SCRIPTREF) ? "method" : "struct";
  return k < 16 ? s_kindNames[k] : "unknown";
}

bool RValue_ObjectToNumber(const RValue* object, RValue* out, bool wantInt64) {
  RValue_InitUndefined(out);
  if (!g_pfnObjectToNumber || (object->kind & KIND_MASK) != VALUE_OBJECT || !object->pObj) return false;
  if (g_pfnObjectToNumber(out, object, wantInt64) == 0 && RValue_IsNumber(*out)) return true;
  // Anything but a number (or a failed conversion) counts as no number; a second
  // object must not send the caller round again.
  RValue_Clear(out);
  return false;
}

ConversionState g_Conversion;

void Conversion_ResetState() {
  MemFree(g_Conversion.printing);
  g_Conversion = ConversionState{};
}

namespace {
// The number an object converts to, held for one conversion.
struct ObjectNumber {
  RValue v;
  bool ok;
  ObjectNumber(const RValue* object, bool wantInt64) { ok = RValue_ObjectToNumber(object, &v, wantInt64); }
  ~ObjectNumber() { RValue_DestroyNoThrow(&v); }
  ObjectNumber(const ObjectNumber&) = delete;
  ObjectNumber& operator=(const ObjectNumber&) = delete;
};
}  // namespace

double RValue_ToReal(const RValue* v) {
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return v->val;
    case VALUE_STRING: {
      if (!v->pRefString || !v->pRefString->m_pText) return 0.0;
      double d;
      if (RefString::ParseNumber(v->pRefString->m_pText, &d)) return d;
      ReportRuntimeError("unable to convert string \"%s\" to number", v->pRefString->m_pText);
      return 0.0;
    }
    case VALUE_OBJECT: {
      ObjectNumber n(v, false);
      if (n.ok) return RValue_ToReal(&n.v);
      ReportRuntimeError("REAL argument incorrect type %s", RValue_KindName(v));
      return 0.0;
    }
    case VALUE_INT32:
    case VALUE_REF:
      return (double)v->v32;
    case VALUE_INT64:
      return (double)v->v64;
    case VALUE_UNSET:
      ReportRuntimeError("REAL argument is unset");
      return 0.0;
    default:
      ReportRuntimeError("REAL argument incorrect type %s", RValue_KindName(v));
      return 0.0;
  }
}

int32_t RValue_ToInt32(const RValue* v) {
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return Real_TruncInt32(v->val);
    case VALUE_STRING: {
      if (!v->pRefString || !v->pRefString->m_pText) return 0;
      int32_t i;
      if (String_ParseInt32(v->pRefString->m_pText, &i)) return i;
      ReportRuntimeError("unable to convert string \"%s\" to integer", v->pRefString->m_pText);
      return 0;
    }
    case VALUE_ARRAY:
      ReportRuntimeError("I32 argument is array");
      return 0;
    case VALUE_PTR:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
      return v->v32;
    case VALUE_UNDEFINED:
      ReportRuntimeError("I32 argument is undefined");
      return 0;
    case VALUE_OBJECT: {
      ObjectNumber n(v, false);
      if (n.ok) return RValue_ToInt32(&n.v);
      ReportRuntimeError("I32 argument incorrect type %d", (int)VALUE_OBJECT);
      return 0;
    }
    case VALUE_UNSET:
      ReportRuntimeError("I32 argument is unset");
      return 0;
    default:
      ReportRuntimeError("I32 argument incorrect type %d", (int)(v->kind & KIND_MASK));
      return 0;
  }
}

static int64_t RealToInt64(double d) {
  if (std::isnan(d)) return 0;
  if (std::isinf(d)) return d > 0 ? INT64_MAX : INT64_MIN;
  return Real_TruncInt64(d);
}

int64_t RValue_ToInt64(const RValue* v) {
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return RealToInt64(v->val);
    case VALUE_STRING: {
      if (!v->pRefString || !v->pRefString->m_pText) return 0;
      int64_t i;
      if (String_ParseInt64(v->pRefString->m_pText, &i)) return i;
      ReportRuntimeError("unable to convert string \"%s\" to int64", v->pRefString->m_pText);
      return 0;
    }
    case VALUE_ARRAY:
      ReportRuntimeError("INT64 argument is array");
      return 0;
    case VALUE_PTR:
    case VALUE_INT64:
      return v->v64;
    case VALUE_INT32:
    case VALUE_REF:
      return (int64_t)v->v32;
    case VALUE_UNDEFINED:
      ReportRuntimeError("I64 argument is undefined");
      return 0;
    case VALUE_OBJECT: {
      ObjectNumber n(v, true);
      if (n.ok) return RValue_ToInt64(&n.v);
      ReportRuntimeError("I64 argument incorrect type %d", (int)VALUE_OBJECT);
      return 0;
    }
    case VALUE_UNSET:
      ReportRuntimeError("I64 argument is unset");
      return 0;
    default:
      ReportRuntimeError("I64 argument incorrect type %d", (int)(v->kind & KIND_MASK));
      return 0;
  }
}

bool RValue_ToBool(const RValue* v) {
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return v->val > 0.5;
    case VALUE_STRING: {
      if (!v->pRefString || !v->pRefString->m_pText) return false;
      bool b;
      if (String_ParseBool(v->pRefString->m_pText, &b)) return b;
      ReportRuntimeError("unable to convert string \"%s\" to bool", v->pRefString->m_pText);
      return false;
    }
    case VALUE_UNDEFINED:
      return false;
    case VALUE_ARRAY:
      ReportRuntimeError("bool argument is array");
      return false;
    case VALUE_PTR:
    case VALUE_OBJECT:
      return v->ptr != nullptr;
    case VALUE_INT32:
    case VALUE_REF:
      return v->v32 > 0;
    case VALUE_INT64:
      return v->v64 > 0;
    case VALUE_UNSET:
      ReportRuntimeError("bool argument is unset");
      return false;
    default:
      ReportRuntimeError("bool argument incorrect type %d", (int)(v->kind & KIND_MASK));
      return false;
  }
}

intptr_t RValue_ToPointer(const RValue* v) {
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
    case VALUE_BOOL:
      return (intptr_t)Real_TruncInt64(v->val);
    case VALUE_STRING:
      if (!v->pRefString || !v->pRefString->m_pText) return 0;
      // strtoull takes the optional "0x" prefix itself in base 16.
      return (intptr_t)std::strtoull(v->pRefString->m_pText, nullptr, 16);
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_OBJECT:
    case VALUE_INT64:
      return (intptr_t)v->v64;
    case VALUE_INT32:
    case VALUE_REF:
      return (intptr_t)v->v32;
    case VALUE_UNDEFINED:
      ReportRuntimeError("PTR argument is undefined");
      return 0;
    case VALUE_UNSET:
      ReportRuntimeError("PTR argument is unset");
      return 0;
    default:
      ReportRuntimeError("PTR argument incorrect type %d", (int)(v->kind & KIND_MASK));
      return 0;
  }
}

uint32_t RValue_ToHash(const RValue* v) {
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
      return (uint32_t)Real_TruncInt32(v->val);
    case VALUE_STRING:
      return v->pRefString ? CalcCRC32String(v->pRefString->m_pText) : 0;
    case VALUE_ARRAY:
      return v->pArray ? (uint32_t)(uintptr_t)v->pArray->m_pElements : 0;
    case VALUE_UNDEFINED:
      return 1;
    case VALUE_UNSET:
      ReportRuntimeError("HASH argument is unset");
      return (uint32_t)v->v64;
    default:
      return (uint32_t)v->v64;
  }
}

double RValue_AsRealSlow(const RValue* v) { return RValue_ToReal(v); }
int32_t RValue_AsInt32(const RValue* v) { return RValue_ToInt32(v); }
int64_t RValue_AsInt64(const RValue* v) { return RValue_ToInt64(v); }
bool RValue_AsBool(const RValue* v) { return RValue_ToBool(v); }

void Method_ToText(RValue* result, QXObjectBase* method) {
  const char* name = (g_pfnMethodName && method) ? g_pfnMethodName(method) : nullptr;
  if (!name || !*name) {
    RValue_SetStringCopy(result, "function");
    return;
  }
  ScopedStringBuilder b;
  StringBuilder_Append(&b.sb, "function ");
  StringBuilder_Append(&b.sb, name);
  RValue_SetStringCopy(result, StringBuilder_Text(&b.sb));
}

// --- value text ---------------------------------------------------------------------

void AppendText_Grow(char** pos, char** start, int* capacity, const char* text) {
  if (!text) text = "";
  int len = (int)std::strlen(text);
  int used = *start ? (int)(*pos - *start) : 0;
  int needed = used + len;
  if (!*start || needed + 1 > *capacity) {
    int cap = *capacity * 2;
    if (cap < needed + 1) cap = needed + 1;
    char* block = (char*)MemRealloc_CodeMain(*start, (size_t)cap);
    if (used == 0) block[0] = 0;
    *start = block;
    *capacity = cap;
  }
  std::memcpy(*start + used, text, (size_t)len + 1);
  *pos = *start + needed;
}

namespace {
// Where value text goes: the runtime's growable text buffer or a StringBuilder.
class TextSink {
 public:
  virtual void Put(const char* text) = 0;

 protected:
  ~TextSink() = default;
};

class BufferSink final : public TextSink {
 public:
  BufferSink(char** pos, char** start, int* capacity) : m_pos(pos), m_start(start), m_capacity(capacity) {}
  void Put(const char* text) override { AppendText_Grow(m_pos, m_start, m_capacity, text); }

 private:
  char** m_pos;
  char** m_start;
  int* m_capacity;
};

class BuilderSink final : public TextSink {
 public:
  explicit BuilderSink(StringBuilder* sb) : m_sb(sb) {}
  void Put(const char* text) override { StringBuilder_Append(m_sb, text); }

 private:
  StringBuilder* m_sb;
};

// Position of the first entry not below p.
int Printing_LowerBound(const void* p) {
  int lo = 0, hi = g_Conversion.printingCount;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if ((uintptr_t)g_Conversion.printing[mid] < (uintptr_t)p) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

bool Printing_Contains(const void* p) {
  int i = Printing_LowerBound(p);
  return i < g_Conversion.printingCount && g_Conversion.printing[i] == p;
}

int Printing_Insert(const void* p) {
  if (g_Conversion.printingCount == g_Conversion.printingCapacity) {
    int cap = g_Conversion.printingCapacity ? g_Conversion.printingCapacity + g_Conversion.printingCapacity / 2 : 10;
    g_Conversion.printing = (const void**)MemRealloc_CodeMain(g_Conversion.printing, sizeof(void*) * (size_t)cap);
    g_Conversion.printingCapacity = cap;
  }
  int i = Printing_LowerBound(p);
  std::memmove(&g_Conversion.printing[i + 1], &g_Conversion.printing[i], sizeof(void*) * (size_t)(g_Conversion.printingCount - i));
  g_Conversion.printing[i] = p;
  ++g_Conversion.printingCount;
  return i;
}

void Printing_Remove(const void* p, int i) {
  if (i < 0 || i >= g_Conversion.printingCount || g_Conversion.printing[i] != p) {
    Console_DebugPrintf("This should not happen\n");
    return;
  }
  std::memmove(&g_Conversion.printing[i], &g_Conversion.printing[i + 1], sizeof(void*) * (size_t)(g_Conversion.printingCount - i - 1));
  --g_Conversion.printingCount;
}

// One array or object being printed: in the guard set, strings inside it quoted.
struct PrintingScope {
  const void* p;
  int pos;
  explicit PrintingScope(const void* what) : p(what), pos(Printing_Insert(what)) { ++g_Conversion.quoteDepth; }
  ~PrintingScope() {
    --g_Conversion.quoteDepth;
    Printing_Remove(p, pos);
  }
  PrintingScope(const PrintingScope&) = delete;
  PrintingScope& operator=(const PrintingScope&) = delete;
};

struct TextDepthScope {
  TextDepthScope() {
    if (g_Conversion.textDepth++ == 0) g_Conversion.printingCount = 0;
  }
  ~TextDepthScope() { --g_Conversion.textDepth; }
  TextDepthScope(const TextDepthScope&) = delete;
  TextDepthScope& operator=(const TextDepthScope&) = delete;
};

void PutReal(TextSink& out, double d) {
  char text[400];
  if (std::isnan(d)) {
    out.Put("NaN");
  } else if (std::isinf(d)) {
    out.Put(d < 0 ? "-inf" : "inf");
  } else if (d >= -9223372036854775808.0 && d < 9223372036854775808.0 && (double)(int64_t)d == d) {
    std::snprintf(text, sizeof(text), "%" PRId64, (int64_t)d);
    out.Put(text);
  } else {
    std::snprintf(text, sizeof(text), "%.2f", d);
    out.Put(text);
  }
}

void AppendValue(TextSink& out, const RValue* v) {
  TextDepthScope depth;
  char text[64];
  switch (v->kind & KIND_MASK) {
    case VALUE_REAL:
      PutReal(out, v->val);
      break;
    case VALUE_STRING: {
      const char* s = RefString_Text(v->pRefString);
      if (g_Conversion.quoteDepth > 0) {
        out.Put("\"");
        out.Put(s);
        out.Put("\"");
      } else {
        out.Put(s);
      }
      break;
    }
    case VALUE_ARRAY: {
      RefDynamicArrayOfRValue* a = v->pArray;
      if (!a || Printing_Contains(a)) {
        out.Put("\"Warning: recursive array found\"");
        break;
      }
      PrintingScope scope(a);
      out.Put("[ ");
      // The length is read each time: a toString called while printing may change it.
      for (int i = 0; i < a->m_length; ++i) {
        if (i > 0) out.Put(",");
        // A native property prints what its getter gives. The element is read into a
        // value of its own: a getter may resize the array under us.
        RValueHolder element;
        if (RefArray_ReadElement(element.get(), a, i, g_Call.self)) AppendValue(out, element.get());
      }
      out.Put(" ]");
      break;
    }
    case VALUE_PTR:
      if (!v->ptr) {
        out.Put("null");
      } else {
        std::snprintf(text, sizeof(text), "%p", v->ptr);
        out.Put(text);
      }
      break;
    case VALUE_UNDEFINED:
      out.Put("undefined");
      break;
    case VALUE_OBJECT: {
      QXObjectBase* obj = v->pObj;
      if (!obj) {
        out.Put("null");
        break;
      }
      if (Printing_Contains(obj)) {
        out.Put("\"Warning: recursive struct found\"");
        break;
      }
      PrintingScope scope(obj);
      if (!g_pfnObjectToString) break;
      RValueHolder result;
      g_pfnObjectToString(obj, result.get());
      if ((result.v.kind & KIND_MASK) == VALUE_STRING) out.Put(RefString_Text(result.v.pRefString));
      break;
    }
    case VALUE_INT32:
      std::snprintf(text, sizeof(text), "%d", v->v32);
      out.Put(text);
      break;
    case VALUE_INT64:
      std::snprintf(text, sizeof(text), "%" PRId64, v->v64);
      out.Put(text);
      break;
    case VALUE_BOOL:
      out.Put(v->val != 0.0 ? "1" : "0");
      break;
    case VALUE_REF:
      std::snprintf(text, sizeof(text), "ref %d", v->v32);
      out.Put(text);
      break;
    case VALUE_UNSET:
      ReportRuntimeError("STRING argument is unset");
      break;
    default:
      break;
  }
}
}  // namespace

ValueTextObjectScope::ValueTextObjectScope(const void* obj) : m_obj(obj) {
  if (g_Conversion.textDepth++ == 0) g_Conversion.printingCount = 0;
  if (!Printing_Contains(obj)) {
    m_pos = Printing_Insert(obj);
    m_entered = true;
    ++g_Conversion.quoteDepth;
  }
}

ValueTextObjectScope::~ValueTextObjectScope() {
  if (m_entered) {
    --g_Conversion.quoteDepth;
    Printing_Remove(m_obj, m_pos);
  }
  --g_Conversion.textDepth;
}

void RValue_AppendText(char** pos, char** start, int* capacity, const RValue* v) {
  BufferSink sink(pos, start, capacity);
  // An empty buffer still comes back as a zero-terminated text.
  if (!*start) sink.Put("");
  AppendValue(sink, v);
}

void StringBuilder_AppendValueText(StringBuilder* sb, const RValue* v) {
  BuilderSink sink(sb);
  AppendValue(sink, v);
}
