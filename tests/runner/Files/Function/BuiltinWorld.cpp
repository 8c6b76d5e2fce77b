#include "BuiltinWorld.h"

#include <cstdio>

#include "Files/Code/Array.h"
#include "Files/Object/CollisionQueries.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/Random.h"
#include "fixtures/Raised.h"

namespace bitest {

std::string Describe(const RValue& v) {
  char text[96];
  switch (v.kind & KIND_MASK) {
    case VALUE_REAL:
      std::snprintf(text, sizeof(text), "real %.9g", v.val);
      return text;
    case VALUE_BOOL:
      return v.val != 0 ? "bool 1" : "bool 0";
    case VALUE_REF:
      if ((uint64_t)v.v64 >> 32 != 0x7FF80000u) return "ref with a bad tag";
      return RefText(v.v32);
    case VALUE_UNDEFINED:
      return "undefined";
    case VALUE_STRING:
      return std::string("string ") + RefString_Text(v.pRefString);
    case VALUE_ARRAY: {
      std::string s = "array [";
      for (int i = 0; i < v.pArray->m_length; ++i) s += (i ? ", " : "") + Describe(v.pArray->m_pElements[i]);
      return s + "]";
    }
    default:
      std::snprintf(text, sizeof(text), "kind %u", v.kind & KIND_MASK);
      return text;
  }
}

std::string ErrorOf(const std::function<void()>& fn) { return kwtest::RaisedMessage(fn, "(no error)"); }

std::vector<std::string>& BuiltinTest::Log() {
  static std::vector<std::string> log;
  return log;
}

BuiltinTest::BuiltinTest() {
  RValue_InitUndefined(&m_result);
  kwtest::InstallSprites();
  InitGameFunctions();
  InitDataStructureFunctions();
  Log().clear();
  Console_SetLogCallback([](const char* text) { Log().push_back(text); });
  Random_SetSeed(1234);
}

BuiltinTest::~BuiltinTest() {
  RValue_DestroyNoThrow(&m_result);
  for (RValue& s : m_strings) RValue_DestroyNoThrow(&s);
  Console_SetLogCallback(nullptr);
  g_ProcessExitCode = 0;
  kwtest::UninstallSprites();
}

const RValue& BuiltinTest::Call(const char* name, std::vector<RValue> values, QXObjectBase* self, QXObjectBase* other) {
  kwtest::CallBuiltin(name, values, &m_result, self, other);
  return m_result;
}

RValue BuiltinTest::Str(const char* text) {
  m_strings.emplace_back();
  RValue_InitString(&m_strings.back(), text);
  return m_strings.back();
}

CInstance* BuiltinTest::Make(int object, float x, float y, int sprite) {
  CInstance* inst = world.Create(object, x, y);
  if (sprite >= 0) {
    inst->SetSpriteIndex(sprite);
    inst->Compute_BoundingBox(true);
  }
  return inst;
}

int BuiltinTest::NewList(std::vector<RValue> items) {
  const int list = DsList_Create();
  for (const RValue& v : items) DsList_AddValue(list, &v);
  return list;
}

std::vector<std::string> BuiltinTest::ListText(int list) const {
  std::vector<std::string> out;
  const CDS_List* l = DsList_Find(list);
  for (int i = 0; l && i < l->m_size; ++i) out.push_back(Describe(l->m_pElements[i]));
  return out;
}

}  // namespace bitest
