#include "MiscWorld.h"

#include <cstdio>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/SlotMap.h"
#include "Files/Code/Variable.h"
#include "Files/Function/Function_Date.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Function/Function_TimeSource.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/TimeSource.h"
#include "Files/Script/Script.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "fixtures/Raised.h"

namespace misc {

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
    case VALUE_UNDEFINED:
      return "undefined";
    case VALUE_UNSET:
      return "unset";
    case VALUE_STRING:
      return "'" + std::string(RefString_Text(v.pRefString)) + "'";
    case VALUE_PTR:
      return "ptr";
    case VALUE_OBJECT: {
      if (!v.pObj) return "no object";
      if (v.pObj->m_kind == OBJECT_KIND_SCRIPTREF) return "method";
      std::string s = "{";
      if (v.pObj->m_pSlotMap) {
        v.pObj->m_pSlotMap->ForEach([&](int32_t id, RValue* slot) {
          const char* name = Variable_GetName(nullptr, id);
          s += (s.size() > 1 ? ", " : "") + std::string(name ? name : "?") + ": " + Show(*slot);
        });
      }
      return s + "}";
    }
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

std::vector<std::string>& MiscTest::Trace() {
  static std::vector<std::string> trace;
  return trace;
}

std::vector<std::string>& MiscTest::Lines() {
  static std::vector<std::string> lines;
  return lines;
}

QXObjectBase*& MiscTest::Meddled() {
  static QXObjectBase* obj = nullptr;
  return obj;
}

namespace {
RValue s_result;

std::string ArgText(const RValue* v) {
  return (v->kind & KIND_MASK) == VALUE_STRING ? RefString_Text(v->pRefString) : Show(*v);
}

RValue* Record(QXObjectBase*, QXObjectBase*, RValue* result, int argc, RValue** args) {
  std::string s;
  if (argc == 2 && (args[0]->kind & KIND_MASK) == VALUE_STRING) {
    s = ArgText(args[0]) + "=" + Show(*args[1]);
  } else {
    s = "(";
    for (int i = 0; i < argc; ++i) s += (i ? "," : "") + ArgText(args[i]);
    s += ")";
  }
  MiscTest::Trace().push_back(s);
  return result;
}

RValue* Meddle(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args) {
  Record(self, other, result, argc, args);
  if (QXObjectBase* target = MiscTest::Meddled()) {
    target->RemoveSlot(Variable_GetOrAddId("b"));
    const RValue z = Real(26);
    RValue_Assign(target->GetOrCreateSlot(Variable_GetOrAddId("z")), &z);
  }
  return result;
}
RValue* WhoAmI(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**) {
  const RValue* name = self ? self->FindSlot(Variable_GetOrAddId("name")) : nullptr;
  if (name) {
    RValue_Assign(result, name);
  } else {
    RValue_SetUndefined(result);
  }
  return result;
}
}  // namespace

MiscTest::MiscTest() {
  RValue_InitUndefined(&s_result);
  Trace().clear();
  Lines().clear();
  Meddled() = nullptr;
  Console_SetLogCallback([](const char* text) { Lines().push_back(text); });
  Variable_InitBuiltIns();
  Variable_ResetGlobals();
  // The newer runtime: the GIF and collector sections are registered.
  g_GameFile.modernRuntime = true;
  InitMiscFunctions();
  InitTimeSourceFunctions();
  kwtest::NativeCodeRegistry& code = world.Code();
  const struct {
    const char* name;
    PFUNC_KTS fn;
  } scripts[SCRIPT_COUNT_] = {{"record", Record}, {"meddle", Meddle}, {"whoami", WhoAmI}};
  std::vector<kwtest::ScriptDecl> decls;
  for (const auto& s : scripts) decls.push_back({s.name, code.Add(std::string("kts_Script_") + s.name, s.fn)});
  EXPECT_TRUE(code.LoadScripts(decls));
  EXPECT_TRUE(Script_Prepare());
}

MiscTest::~MiscTest() {
  RValue_DestroyNoThrow(&s_result);
  for (RValue& v : m_kept) RValue_DestroyNoThrow(&v);
  m_kept.clear();
  Console_SetLogCallback(nullptr);
}

const RValue& MiscTest::Call(const char* name, std::vector<RValue> values, QXObjectBase* self, QXObjectBase* other) {
  kwtest::CallBuiltin(name, values, &s_result, self, other);
  return s_result;
}

RValue MiscTest::Str(const char* text) {
  m_kept.emplace_back();
  RValue_InitString(&m_kept.back(), text);
  return m_kept.back();
}

RValue MiscTest::Arr(std::initializer_list<RValue> items) {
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

RValue MiscTest::Keep(const RValue& v) {
  m_kept.emplace_back();
  RValue_CopyInit(&m_kept.back(), &v);
  return m_kept.back();
}

QXObjectBase* MiscTest::NewStruct(std::initializer_list<std::pair<const char*, RValue>> members) {
  RValue v;
  RValue_NewStruct(&v);
  QXObjectBase* obj = Keep(v).pObj;
  GCRootScope root(obj);
  for (const auto& [name, value] : members) RValue_Assign(obj->GetOrCreateSlot(Variable_GetOrAddId(name)), &value);
  return obj;
}

}  // namespace misc
