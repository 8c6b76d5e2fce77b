#include "DSWorld.h"

#include <cstdio>

#include "Files/Code/Array.h"

namespace dstest {

std::string Describe(const RValue& v) {
  char text[96];
  std::string marks;
  if (v.kind & DS_MARK_MAP) marks += "map-marked ";
  if (v.kind & DS_MARK_LIST) marks += "list-marked ";
  switch (v.kind & KIND_MASK) {
    case VALUE_REAL:
      std::snprintf(text, sizeof(text), "real %.17g", v.val);
      return marks + text;
    case VALUE_BOOL:
      return marks + (v.val != 0 ? "bool 1" : "bool 0");
    case VALUE_INT32:
      return marks + "int32 " + std::to_string(v.v32);
    case VALUE_INT64:
      return marks + "int64 " + std::to_string(v.v64);
    case VALUE_REF:
      return marks + "ref " + std::to_string(v.v64);
    case VALUE_PTR:
      return marks + "ptr " + std::to_string(v.v64);
    case VALUE_UNDEFINED:
      return marks + "undefined";
    case VALUE_STRING:
      return marks + "string " + RefString_Text(v.pRefString);
    case VALUE_ARRAY: {
      std::string s = "array [";
      for (int i = 0; v.pArray && i < v.pArray->m_length; ++i) {
        s += (i ? ", " : "") + Describe(v.pArray->m_pElements[i]);
      }
      return marks + s + "]";
    }
    default:
      std::snprintf(text, sizeof(text), "kind %u", v.kind & KIND_MASK);
      return marks + text;
  }
}

std::vector<std::string>& DSWorld::Log() {
  static std::vector<std::string> log;
  return log;
}

DSWorld::DSWorld() {
  RValue_InitUndefined(&m_result);
  g_GCFlags.threadedSweep = false;
  GC_CreateGlobals();
  InitDataStructureFunctions();
  Log().clear();
  Console_SetLogCallback([](const char* text) { Log().push_back(text); });
  Random_SetSeed(1234);
}

DSWorld::~DSWorld() {
  RValue_DestroyNoThrow(&m_result);
  for (RValue& s : m_strings) RValue_DestroyNoThrow(&s);
  Console_SetLogCallback(nullptr);
}

const RValue& DSWorld::Call(const char* name, std::vector<RValue> values) {
  kwtest::CallBuiltin(name, values, &m_result);
  return m_result;
}

double DSWorld::Number(const char* name, std::vector<RValue> args) {
  const RValue& r = Call(name, std::move(args));
  EXPECT_EQ(r.kind & KIND_MASK, (uint32_t)VALUE_REAL) << name << " answered " << Describe(r);
  return r.val;
}

RValue DSWorld::Str(const char* text) {
  m_strings.emplace_back();
  RValue_InitString(&m_strings.back(), text);
  return m_strings.back();
}

std::string DSWorld::Written(const char* writeBuiltin, int handle) {
  const RValue& r = Call(writeBuiltin, {Real(handle)});
  return (r.kind & KIND_MASK) == VALUE_STRING ? RefString_Text(r.pRefString) : "(" + Describe(r) + ")";
}

}  // namespace dstest
