#include "BufferWorld.h"

#include <algorithm>
#include <cstdio>

#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Networking/Http.h"
#include "Files/Run/Async.h"
#include "Files/Support/Support_Data_Structures.h"

namespace buftest {

RValue Real(double d) {
  RValue v;
  RValue_InitReal(&v, d);
  return v;
}

std::string Describe(const RValue& v) {
  char number[64];
  switch (v.kind & KIND_MASK) {
    case VALUE_REAL:
      std::snprintf(number, sizeof number, "real %.17g", v.val);
      return number;
    case VALUE_INT32:
      return "int32 " + std::to_string(v.v32);
    case VALUE_INT64:
      return "int64 " + std::to_string(v.v64);
    case VALUE_BOOL:
      return std::string("bool ") + (v.val != 0 ? "1" : "0");
    case VALUE_STRING:
      return std::string("string ") + RefString_Text(v.pRefString);
    case VALUE_UNDEFINED:
      return "undefined";
    case VALUE_PTR:
      return "pointer";
    default:
      return "kind " + std::to_string(v.kind & KIND_MASK);
  }
}

std::string MapText(int map) {
  DsMutexScope lock;
  CDS_Map* m = DsMap_Get(map);
  if (!m) return "<none>";
  std::vector<std::string> entries;
  for (CHashNode* n = m->FindFirst(); n; n = m->FindNext(n)) {
    std::string value = Describe(n->value);
    value = value.substr(value.find(' ') + 1);
    entries.push_back(std::string(RefString_Text(n->key.pRefString)) + "=" + value);
  }
  std::sort(entries.begin(), entries.end());
  std::string text;
  for (const std::string& e : entries) text += (text.empty() ? "" : " ") + e;
  return text;
}

std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

namespace {
void NoteEvent(QXObjectBase*, QXObjectBase*) {
  Events().push_back(std::to_string(g_CurrentEventSubtype) + " " + MapText(g_AsyncLoadMap));
}
}  // namespace

std::vector<std::string>& BufferWorld::Log() {
  static std::vector<std::string> log;
  return log;
}

bool BufferWorld::Logged(const std::string& part) const {
  for (const std::string& line : Log()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

BufferWorld::BufferWorld() {
  RValue_InitUndefined(&m_result);
  Events().clear();
  Log().clear();
  Console_SetLogCallback([](const char* text) { Log().push_back(text); });
  Function_FreeTable();
  InitBufferFunctions();
  Http_RegisterFunctions();
  const int o = world.AddObject("async");
  world.Handle(o, EVENT_OTHER, 72, NoteEvent);
  world.Handle(o, EVENT_OTHER, 62, NoteEvent);
  world.Link();
  world.Create(o);
}

BufferWorld::~BufferWorld() {
  Async_Clear();
  Buffer_AsyncReset();
  BufferTable_Reset();
  RValue_DestroyNoThrow(&m_result);
  for (RValue& s : m_strings) RValue_DestroyNoThrow(&s);
  DS_FreeAll();
  Function_FreeTable();
  Console_SetLogCallback(nullptr);
}

const RValue& BufferWorld::Call(const char* name, std::vector<RValue> args) {
  int index = -1;
  EXPECT_TRUE(Function_ResolveName(name, &index)) << name;
  std::vector<RValue*> pointers;
  for (RValue& v : args) pointers.push_back(&v);
  RValue_Clear(&m_result);
  if (index >= 0) Builtin_CallByIndex(nullptr, nullptr, &m_result, (int)args.size(), index, pointers.data());
  return m_result;
}

RValue BufferWorld::Str(const char* text) {
  m_strings.emplace_back();
  RValue_InitString(&m_strings.back(), text);
  return m_strings.back();
}

std::string BufferWorld::Error(const char* name, std::vector<RValue> args) {
  try {
    Call(name, std::move(args));
  } catch (const QXKTSException& e) {
    return e.Message();
  }
  return "";
}

void BufferWorld::Stage() { Http_ProcessRequests(); }

}  // namespace buftest
