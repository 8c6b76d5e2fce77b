#include "MathsWorld.h"

#include <cmath>
#include <cstdio>

#include "Files/Code/Array.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_Maths.h"
#include "Files/Script/Script.h"
#include "Platform/Random.h"
#include "fixtures/Raised.h"

namespace mtest {

std::string Show(const RValue& v) {
  char text[64];
  switch (v.kind & KIND_MASK) {
    case VALUE_REAL:
      std::snprintf(text, sizeof text, "%.9g", v.val);
      return text;
    case VALUE_BOOL:
      return v.val != 0 ? "true" : "false";
    case VALUE_INT64:
      return "int64 " + std::to_string(v.v64);
    case VALUE_INT32:
      return "int32 " + std::to_string(v.v32);
    case VALUE_UNDEFINED:
      return "undefined";
    case VALUE_STRING:
      return "'" + std::string(RefString_Text(v.pRefString)) + "'";
    case VALUE_PTR:
      return "ptr";
    case VALUE_OBJECT:
      if (!v.pObj) return "no object";
      return v.pObj->m_kind == OBJECT_KIND_SCRIPTREF ? "method" : "struct";
    case VALUE_ARRAY: {
      std::string s = "[";
      for (int i = 0; v.pArray && i < v.pArray->m_length; ++i) s += (i ? ", " : "") + Show(v.pArray->m_pElements[i]);
      return s + "]";
    }
    default:
      std::snprintf(text, sizeof text, "kind %u", v.kind & KIND_MASK);
      return text;
  }
}

std::string ErrorOf(const std::function<void()>& fn) { return kwtest::RaisedMessage(fn, "(no error)"); }

std::vector<std::string>& MathsTest::Trace() {
  static std::vector<std::string> trace;
  return trace;
}

RValue& MathsTest::Meddled() {
  static RValue v;
  return v;
}

namespace {
double A(RValue** args, int i) { return RValue_ToReal(args[i]); }

RValue* Record(QXObjectBase*, QXObjectBase*, RValue* result, int argc, RValue** args) {
  std::string s = "(";
  for (int i = 0; i < argc; ++i) {
    if (i) s += ",";
    s += (args[i]->kind & KIND_MASK) == VALUE_STRING ? RefString_Text(args[i]->pRefString) : Show(*args[i]);
  }
  MathsTest::Trace().push_back(s + ")");
  return result;
}
RValue* IsEven(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue** args) {
  RValue_SetBool(result, std::fmod(A(args, 0), 2.0) == 0);
  return result;
}
RValue* Add(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue** args) {
  RValue_SetReal(result, A(args, 0) + A(args, 1));
  return result;
}
RValue* Double(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue** args) {
  RValue_SetReal(result, A(args, 0) * 2);
  return result;
}
RValue* Desc(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue** args) {
  RValue_SetReal(result, A(args, 1) - A(args, 0));
  return result;
}
RValue* Liar(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) {
  RValue_SetReal(result, -1);
  return result;
}
RValue* Meddle(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args) {
  RValue& a = MathsTest::Meddled();
  if ((a.kind & KIND_MASK) == VALUE_ARRAY && a.pArray->m_length > 0) RefArray_SetLength(a.pArray, a.pArray->m_length - 1);
  Record(self, other, result, argc, args);
  RValue_SetBool(result, true);
  return result;
}
}  // namespace

MathsTest::MathsTest() {
  RValue_InitUndefined(&m_result);
  RValue_InitUndefined(&Meddled());
  Trace().clear();
  InitMathFunctions();
  kwtest::NativeCodeRegistry& code = world.Code();
  const struct {
    const char* name;
    PFUNC_KTS fn;
  } scripts[SCRIPT_COUNT_] = {{"record", Record}, {"is_even", IsEven}, {"add", Add},       {"double", Double},
                              {"desc", Desc},     {"liar", Liar},      {"meddle", Meddle}};
  std::vector<kwtest::ScriptDecl> decls;
  for (const auto& s : scripts) decls.push_back({s.name, code.Add(std::string("kts_Script_") + s.name, s.fn)});
  EXPECT_TRUE(code.LoadScripts(decls));
  EXPECT_TRUE(Script_Prepare());
  Random_SetSeed(0);
}

MathsTest::~MathsTest() {
  RValue_DestroyNoThrow(&m_result);
  RValue_DestroyNoThrow(&Meddled());
  for (RValue& v : m_kept) RValue_DestroyNoThrow(&v);
  m_kept.clear();
}

const RValue& MathsTest::Call(const char* name, std::vector<RValue> values, QXObjectBase* self, QXObjectBase* other) {
  kwtest::CallBuiltin(name, values, &m_result, self, other);
  return m_result;
}

RValue MathsTest::Str(const char* text) {
  m_kept.emplace_back();
  RValue_InitString(&m_kept.back(), text);
  return m_kept.back();
}

RValue MathsTest::Arr(std::initializer_list<RValue> items) {
  m_kept.emplace_back();
  RValue& v = m_kept.back();
  RValue_InitUndefined(&v);
  RefDynamicArrayOfRValue* a = RefArray_New();
  RValue_SetArray(&v, a);
  RefArray_Resize(a, (int32_t)items.size());
  int i = 0;
  for (const RValue& item : items) RValue_Assign(&a->m_pElements[i++], &item);
  return v;
}

RValue MathsTest::Keep(const RValue& v) {
  m_kept.emplace_back();
  RValue_CopyInit(&m_kept.back(), &v);
  return m_kept.back();
}

QXObjectBase* MathsTest::NewStruct() {
  RValue v;
  RValue_NewStruct(&v);
  return Keep(v).pObj;
}

}  // namespace mtest
