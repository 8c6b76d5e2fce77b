// The read-only variables of the operating system, the rollback layer and the
// wallpaper link until those subsystems register their own: the names hold their
// places (and so their ids) in the table with the values of a run where none of them
// is active. Weak, so that each subsystem's registration replaces its part.
#include "Files/Code/Variable.h"
#include "Files/Variable/GlobalVariables.h"
#include "host/HostWindow.h"

namespace {
bool Real(RValue* out, double d) {
  RValue_FreeIfCounted(out);
  RValue_InitReal(out, d);
  return true;
}
bool Int64(RValue* out, int64_t v) {
  RValue_FreeIfCounted(out);
  RValue_InitInt64(out, v);
  return true;
}
bool Undefined(RValue* out) {
  RValue_FreeIfCounted(out);
  RValue_InitUndefined(out);
  return true;
}
int BackBuffer(bool height) {
  int w = 0, h = 0;
  if (Host_HasWindow()) Host_GetWindowClientSize(&w, &h);
  return height ? h : w;
}
}  // namespace

[[gnu::weak]] void OS_RegisterVariables() {
  Variable_RegisterBuiltIn("os_type", [](QXObjectBase*, int, RValue* out) { return Real(out, 0); }, nullptr, false);
  Variable_RegisterBuiltIn("os_device", [](QXObjectBase*, int, RValue* out) { return Real(out, -1); }, nullptr, false);
  Variable_RegisterBuiltIn("os_version", [](QXObjectBase*, int, RValue* out) { return Real(out, -1); }, nullptr, false);
  Variable_RegisterBuiltIn("os_browser", [](QXObjectBase*, int, RValue* out) { return Real(out, -1); }, nullptr, false);
  Variable_RegisterBuiltIn(
      "browser_width", [](QXObjectBase*, int, RValue* out) { return Real(out, BackBuffer(false)); }, nullptr, false);
  Variable_RegisterBuiltIn(
      "browser_height", [](QXObjectBase*, int, RValue* out) { return Real(out, BackBuffer(true)); }, nullptr, false);
}

[[gnu::weak]] void Rollback_RegisterVariables() {
  Variable_RegisterBuiltIn(
      "rollback_current_frame", [](QXObjectBase*, int, RValue* out) { return Int64(out, 0); }, nullptr, false);
  Variable_RegisterBuiltIn(
      "rollback_confirmed_frame", [](QXObjectBase*, int, RValue* out) { return Int64(out, -1); }, nullptr, false);
  Variable_RegisterBuiltIn(
      "rollback_event_id", [](QXObjectBase*, int, RValue* out) { return Int64(out, 0); }, nullptr, false);
  Variable_RegisterBuiltIn(
      "rollback_event_param", [](QXObjectBase*, int, RValue* out) { return Undefined(out); }, nullptr, false);
  Variable_RegisterBuiltIn(
      "rollback_game_running",
      [](QXObjectBase*, int, RValue* out) {
        RValue_FreeIfCounted(out);
        RValue_InitBool(out, false);
        return true;
      },
      nullptr, false);
  Variable_RegisterBuiltIn(
      "rollback_api_server",
      [](QXObjectBase*, int, RValue* out) {
        RValue_SetStringCopy(out, "");
        return true;
      },
      nullptr, false);
}

[[gnu::weak]] void Wallpaper_RegisterVariables() {
  Variable_RegisterBuiltIn(
      "wallpaper_config", [](QXObjectBase*, int, RValue* out) { return Undefined(out); }, nullptr, false);
}
