// Linking: the lists the static constructors fill, the sorted registration of the
// units, the names of the link record and the hook through which the load hands the
// ids it resolved to the handles and the built-in slots.
#include "game/kts/Link.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>

#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/Variable.h"
#include "game/kts/Internal.h"
#include "game/kts/UnitNames.h"

namespace kts {
namespace internal {

UnitDef*& UnitList() {
  static UnitDef* head = nullptr;
  return head;
}
ScriptDef*& ScriptList() {
  static ScriptDef* head = nullptr;
  return head;
}
VarHandle*& HandleList() {
  static VarHandle* head = nullptr;
  return head;
}

BuiltinSlot g_Builtins[BI_COUNT] = {
#define KTS_BUILTIN_NAMED(cname, text, req, opt) {text, false, -1, -1, nullptr},
#define KTS_BUILTIN(name, req, opt) KTS_BUILTIN_NAMED(name, #name, req, opt)
#define KTS_BUILTIN_FAST(name, req, opt) {#name, true, -1, -1, nullptr},
#define KTS_BUILTIN_VAR_NAMED(cname, text)
#define KTS_BUILTIN_VAR(name)
#include "game/kts/builtins.def"
#undef KTS_BUILTIN
#undef KTS_BUILTIN_FAST
#undef KTS_BUILTIN_NAMED
#undef KTS_BUILTIN_VAR
#undef KTS_BUILTIN_VAR_NAMED
};

}  // namespace internal

UnitDef::UnitDef(const char* n, PFUNC_KTS s) : name(n), script(s), next(internal::UnitList()) {
  internal::UnitList() = this;
}

UnitDef::UnitDef(const char* n, PFUNC_KTS_EVENT e) : name(n), event(e), next(internal::UnitList()) {
  internal::UnitList() = this;
}

namespace {
// The unit names of a script: "kts_Script_" and "kts_GlobalScript_" plus its name, kept
// for the life of the process (units point at them).
const char* Keep(const std::string& text) {
  static std::deque<std::string> kept;
  kept.push_back(text);
  return kept.back().c_str();
}
}  // namespace

ScriptDef::ScriptDef(const char* n, PFUNC_KTS packedUnit, PFUNC_KTS binderUnit, const void* typedFn)
    : packed(Keep(std::string("kts_Script_") + n), packedUnit),
      binder(Keep(std::string("kts_GlobalScript_") + n), binderUnit),
      var(n),
      typed(typedFn),
      next(internal::ScriptList()) {
  internal::ScriptList() = this;
}

namespace {
struct LinkState {
  LinkNames names;
  std::map<std::string, int> codeIndex;
  std::vector<std::pair<const void*, const ScriptDef*>> scripts;  // by typed function
  std::deque<CodeLinkRef> refs;
  LinkReport report;
};
LinkState& State() {
  static LinkState s;
  return s;
}

bool ByName(const char* a, const char* b) { return std::strcmp(a, b) < 0; }

std::vector<const char*> SortedUnique(std::vector<const char*> names) {
  std::sort(names.begin(), names.end(), ByName);
  names.erase(std::unique(names.begin(), names.end(), [](const char* a, const char* b) { return !std::strcmp(a, b); }),
              names.end());
  return names;
}

int Position(const std::vector<const char*>& sorted, const char* name) {
  auto it = std::lower_bound(sorted.begin(), sorted.end(), name, ByName);
  return (int)(it - sorted.begin());
}

const ScriptDef* FindScript(const void* typed) {
  const auto& v = State().scripts;
  auto it = std::lower_bound(v.begin(), v.end(), typed,
                             [](const std::pair<const void*, const ScriptDef*>& e, const void* p) {
                               return std::less<const void*>()(e.first, p);
                             });
  return (it != v.end() && it->first == typed) ? it->second : nullptr;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text;
}
}  // namespace

void Link_Init() {
  LinkState& s = State();
  s.names = LinkNames{};
  s.codeIndex.clear();
  s.scripts.clear();
  s.refs.clear();
  s.report = LinkReport{};

  // Units in name order: the code index of each follows from the sorted names alone,
  // which is how the data file writer numbers them too.
  std::vector<UnitDef*> units;
  for (UnitDef* u = internal::UnitList(); u; u = u->next) units.push_back(u);
  std::sort(units.begin(), units.end(), [](const UnitDef* a, const UnitDef* b) { return ByName(a->name, b->name); });
  for (UnitDef* u : units) {
    s.refs.push_back(CodeLinkRef{u->name, -1});
    u->link = &s.refs.back();
    const int code = u->script ? CodeLink_Register(u->name, u->script, u->link)
                               : CodeLink_Register(u->name, u->event, u->link);
    s.codeIndex[u->name] = code;
    s.names.units.push_back(u->name);
  }
  for (ScriptDef* d = internal::ScriptList(); d; d = d->next) s.scripts.push_back({d->typed, d});
  std::sort(s.scripts.begin(), s.scripts.end(),
            [](const auto& a, const auto& b) { return std::less<const void*>()(a.first, b.first); });

  // Variable names, each once: globals first (the load gives them the global slots),
  // then those of instances and structs and the runner's built-in variables.
  std::vector<const char*> globals, others;
  for (VarHandle* h = internal::HandleList(); h; h = h->next) {
    h->id = -1;
    (h->kind == VarHandle::GLOBAL ? globals : others).push_back(h->name);
  }
  globals = SortedUnique(globals);
  others = SortedUnique(others);
  for (const char* n : globals) CodeLink_RegisterVariable(n, -1);
  for (const char* n : others) CodeLink_RegisterVariable(n, -1);
  for (VarHandle* h = internal::HandleList(); h; h = h->next) {
    h->link = h->kind == VarHandle::GLOBAL ? Position(globals, h->name) : (int)globals.size() + Position(others, h->name);
  }
  const int instanceNames = (int)(globals.size() + others.size());
  CodeLink_SetVariableCounts((int32_t)globals.size(), instanceNames > 0 ? instanceNames : 1);
  for (const char* n : globals) s.names.globals.push_back(n);
  for (VarHandle* h = internal::HandleList(); h; h = h->next) {
    if (h->kind == VarHandle::BUILTIN) s.names.builtinVariables.push_back(h->name);
  }
  std::sort(s.names.builtinVariables.begin(), s.names.builtinVariables.end());
  for (const char* n : others) {
    if (!std::binary_search(s.names.builtinVariables.begin(), s.names.builtinVariables.end(), std::string(n))) {
      s.names.variables.push_back(n);
    }
  }

  for (internal::BuiltinSlot& b : internal::g_Builtins) {
    b.index = -1;
    b.standIn = nullptr;
    b.link = CodeLink_RegisterFunction(b.name);
    s.names.builtins.push_back(b.name);
  }
  std::sort(s.names.builtins.begin(), s.names.builtins.end());
  CodeLink_SetResolvedHook(Link_Resolved);
}

void Link_Resolved(const GameLinkRecord* record) {
  LinkReport& report = State().report;
  report = LinkReport{};
  for (VarHandle* h = internal::HandleList(); h; h = h->next) {
    h->id = (h->link >= 0 && h->link < record->variableCount) ? record->variables[h->link].id : -1;
    if (h->kind == VarHandle::INSTANCE && h->id >= g_Variables.instanceBuiltinCount && h->id < VARIABLE_SCRIPT_BASE) {
      // A per-instance handle on a built-in of the whole runner would read a slot of
      // that number instead of the built-in.
      ReportRuntimeError("Variable %s is a built-in variable of the runner: the game declares it in builtins.def",
                         h->name);
    }
    if (h->kind == VarHandle::BUILTIN && !(h->id >= 0 && h->id < g_Variables.builtinCount)) {
      if (std::find(report.missing.begin(), report.missing.end(), h->name) == report.missing.end()) {
        report.missing.push_back(h->name);
      }
    }
  }
  for (internal::BuiltinSlot& b : internal::g_Builtins) {
    b.index = (b.link >= 0 && b.link < record->functionCount) ? record->functions[b.link].index : -1;
    b.standIn = nullptr;
    const bool found = (b.index >= 0 && b.index < g_Functions.count) || b.index >= FUNCTION_INDEX_SCRIPT_BASE;
    if (b.fast || found) continue;
    b.standIn = internal::StandIn_Find(b.name);
    (b.standIn ? report.standIns : report.missing).push_back(b.name);
  }
  std::sort(report.missing.begin(), report.missing.end());
  std::sort(report.standIns.begin(), report.standIns.end());
  if (!report.missing.empty()) {
    Console_ReleasePrintf("The runner lacks %d built-ins the game calls: %s\n", (int)report.missing.size(),
                          Joined(report.missing).c_str());
  }
  if (!report.standIns.empty()) {
    Console_ReleasePrintf("Built-ins served by the game layer's stand-ins: %s\n", Joined(report.standIns).c_str());
  }
}

const LinkReport& Link_LastReport() { return State().report; }

LinkNames Link_Names() { return State().names; }

void Link_Dump(FILE* out) {
  const LinkNames& n = State().names;
  for (const std::string& x : n.units) std::fprintf(out, "unit %s\n", x.c_str());
  for (const std::string& x : n.globals) std::fprintf(out, "global %s\n", x.c_str());
  for (const std::string& x : n.variables) std::fprintf(out, "variable %s\n", x.c_str());
  for (const std::string& x : n.builtinVariables) std::fprintf(out, "builtinvar %s\n", x.c_str());
  for (const std::string& x : n.builtins) std::fprintf(out, "builtin %s\n", x.c_str());
}

int Link_CodeIndex(const char* unitName) {
  const auto& m = State().codeIndex;
  auto it = m.find(unitName);
  return it == m.end() ? -1 : it->second;
}

bool Link_ParseEventUnit(const std::string& unit, std::string* object, int* type, std::string* subtype) {
  return unitnames::ParseEventUnit(unit, object, type, subtype);
}

// --- script references and method values ------------------------------------------------------------

Value ScriptRefOf(const void* typed) {
  const ScriptDef* d = FindScript(typed);
  if (!d) {
    ReportRuntimeError("The function given to ref is not a script of the game");
    return Value();
  }
  return Value(d->packed.link ? (double)d->packed.link->id : -1.0);
}

Value MethodOf(const void* typed) {
  const ScriptDef* d = FindScript(typed);
  if (!d) {
    ReportRuntimeError("The function given to method is not a script of the game");
    return Value();
  }
  Value out;
  Method_Create(&out.v, d->packed.script, g_Call.self);
  return out;
}

// --- stubs -------------------------------------------------------------------------------------------

namespace {
std::map<std::string, StubFn>& Stubs() {
  static std::map<std::string, StubFn> stubs;
  return stubs;
}
}  // namespace

void Stub_Install(const char* name, StubFn fn) { Stubs()[name] = fn; }
void Stub_ClearAll() { Stubs().clear(); }

Value CallStub(const char* name, const Args& args) {
  const auto& stubs = Stubs();
  if (stubs.empty()) return Value();
  auto it = stubs.find(name);
  return it == stubs.end() ? Value() : it->second(args);
}

}  // namespace kts
