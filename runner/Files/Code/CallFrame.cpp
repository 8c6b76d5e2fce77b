// Calls of built-ins by index and argument packs.
#include "Files/Code/CallFrame.h"

#include <cstring>

#include "Files/Code/Function.h"
#include "Platform/MemoryManager.h"

CallContext g_Call;

namespace {
// Restores the current built-in also when the callee throws.
struct CurrentBuiltinScope {
  BuiltinFunctionEntry* saved;
  explicit CurrentBuiltinScope(BuiltinFunctionEntry* e) : saved(g_Call.builtin) { g_Call.builtin = e; }
  ~CurrentBuiltinScope() { g_Call.builtin = saved; }
};
constexpr int kInlineArgs = 16;
}  // namespace

void Builtin_CallByIndex(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, int index,
                         RValue** args) {
  RValue inlineArgs[kInlineArgs];
  RValue* copies = inlineArgs;
  if (argc > kInlineArgs) copies = (RValue*)MemAlloc_CodeMain(sizeof(RValue) * (size_t)argc);
  for (int i = 0; i < argc; ++i) std::memcpy(&copies[i], args[i], sizeof(RValue));

  RValue_Clear(result);

  BuiltinFunctionEntry* entry = &g_Functions.entries[index];
  struct FreeCopies {
    RValue* p;
    RValue* inl;
    ~FreeCopies() {
      if (p != inl) MemFree(p);
    }
  } freeCopies{copies, inlineArgs};
  CurrentBuiltinScope scope(entry);
  entry->fn(*result, self, other, argc, copies);
}

void F_NoOp(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}

const char* const g_NoOpBuiltinNames[] = {
    "window_set_visible",     "window_set_showicons",        "window_set_stayontop",
    "window_set_sizeable",    "window_default",              "window_view_mouse_set",
    "window_views_mouse_set", "http_set_request_crossorigin", "keyboard_virtual_show",
    "keyboard_virtual_hide",  "keyboard_virtual_status",     "keyboard_virtual_height",
    "browser_input_capture",
};
const int g_NoOpBuiltinCount = (int)(sizeof(g_NoOpBuiltinNames) / sizeof(g_NoOpBuiltinNames[0]));

void ArgPack_Init(ArgPack* pack, int givenCount, int declaredCount, RValue** args) {
  int size = givenCount > declaredCount ? givenCount : declaredCount;
  pack->size = size;
  if (size <= 0) {
    pack->list = nullptr;
    return;
  }
  // One block: the pointer list, then the values it points at.
  pack->list = (RValue**)MemAlloc_CodeMain((size_t)size * 24);
  RValue* values = (RValue*)(pack->list + size);
  for (int i = 0; i < size; ++i) {
    if (i < givenCount) {
      RValue_CopyInit(&values[i], args[i]);
    } else {
      RValue_InitUndefined(&values[i]);
    }
    pack->list[i] = &values[i];
  }
}

void ArgPack_Free(ArgPack* pack) {
  if (pack->list) {
    RValue* values = (RValue*)(pack->list + pack->size);
    for (int i = 0; i < pack->size; ++i) RValue_Clear(&values[i]);
    MemFree(pack->list);
  }
  pack->list = nullptr;
  pack->size = 0;
}
