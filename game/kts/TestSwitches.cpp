#include "game/kts/TestSwitches.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/Console.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Window.h"
#include "game/kts/Internal.h"
#include "host/HostProcess.h"

namespace kts {

namespace {
Value ValueOf(const std::string& text) {
  if (text == "true") return Value(true);
  if (text == "false") return Value(false);
  if (!text.empty()) {
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text.c_str(), &end);
    if (end && *end == 0 && errno == 0 && std::isfinite(d)) return Value(d);
  }
  return Value(text.c_str());
}
}  // namespace

void DevOptions_Apply(const char* text, std::initializer_list<const GlobalVar*> options) {
  if (!text) return;
  const char* p = text;
  while (*p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
    if (p == start) break;
    const std::string word(start, (size_t)(p - start));
    const size_t eq = word.find('=');
    const GlobalVar* target = nullptr;
    if (eq != std::string::npos) {
      const std::string name = word.substr(0, eq);
      for (const GlobalVar* option : options) {
        if (option && name == option->name) target = option;
      }
    }
    if (!target) {
      Console_ReleasePrintf("KW_DEV_OPTIONS: no developer option is set by \"%s\"\n", word.c_str());
      continue;
    }
    target->Set(ValueOf(word.substr(eq + 1)));
  }
}

void TestSwitch_DevOptions(std::initializer_list<const GlobalVar*> options) {
#ifdef KW_TEST_SWITCHES
  DevOptions_Apply(Host_GetEnv("KW_DEV_OPTIONS"), options);
#else
  (void)options;
#endif
}

void TestSwitch_Report(const char* point) {
#ifdef KW_TEST_SWITCHES
  const char* names = Host_GetEnv("KW_REPORT_GLOBALS");
  if (!names) return;
  std::string line = std::string("KW_REPORT ") + (point ? point : "") + ":";
  const char* p = names;
  while (*p) {
    while (*p == ' ') ++p;
    const char* start = p;
    while (*p && *p != ' ') ++p;
    if (p == start) break;
    const std::string name(start, (size_t)(p - start));
    std::string text = "(none)";
    for (VarHandle* h = internal::HandleList(); h; h = h->next) {
      if (h->kind != VarHandle::GLOBAL || name != h->name || h->id < 0) continue;
      const Value shown = string(Place_Read(Place{h, nullptr, 0, {}}));
      const char* value = shown.Text();
      text = value ? value : "";
      break;
    }
    line += " " + name + "=" + text;
  }
  const char* caption = Window_GetCaption();
  line += std::string(" caption=") + (caption ? caption : "") + " window=" + std::to_string(Window_GetX()) + "," +
          std::to_string(Window_GetY());
  Console_ReleasePrintf("%s\n", line.c_str());
#else
  (void)point;
#endif
}

}  // namespace kts
