// The miscellaneous group's registration, in its fixed order.
#include "Files/Function/Function_Misc.h"

#include "Files/Code/Function.h"
#include "Files/Function/Function_MiscTable.h"
#include "Files/Run/GameFile.h"

namespace {
struct Entry {
  const char* name;
  TRoutine fn;
  int argc;
};

void Register(const Entry* entries, int count) {
  for (int i = 0; i < count; ++i) Function_Register(entries[i].name, entries[i].fn, entries[i].argc, true);
}

#define KW_MISC_ENTRY(name, fn, argc) {name, fn, argc},
const Entry kEvents[] = {KW_MISC_EVENTS(KW_MISC_ENTRY)};
const Entry kExternal[] = {KW_MISC_EXTERNAL(KW_MISC_ENTRY)};
const Entry kDebug[] = {KW_MISC_DEBUG(KW_MISC_ENTRY)};
const Entry kGif[] = {KW_MISC_GIF(KW_MISC_ENTRY)};
const Entry kReflection[] = {KW_MISC_REFLECTION(KW_MISC_ENTRY)};
const Entry kGC[] = {KW_MISC_GC(KW_MISC_ENTRY)};
const Entry kRest[] = {KW_MISC_REST(KW_MISC_ENTRY)};
#undef KW_MISC_ENTRY

template <size_t N>
constexpr int Count(const Entry (&)[N]) {
  return (int)N;
}
static_assert(Count(kExternal) == MISC_EXTERNAL_COUNT, "three external-function entries");
static_assert(Count(kGif) + Count(kGC) == MISC_MODERN_ONLY_COUNT, "ten entries of the newer runtime");
static_assert(Count(kEvents) + Count(kExternal) + Count(kDebug) + Count(kGif) + Count(kReflection) + Count(kGC) +
                      Count(kRest) ==
                  MISC_BUILTIN_COUNT,
              "the miscellaneous group has 110 entries");
}  // namespace

void InitMiscFunctions() {
  Register(kEvents, Count(kEvents));
  if (!g_GameFile.steam) Register(kExternal, Count(kExternal));
  Register(kDebug, Count(kDebug));
  if (g_GameFile.modernRuntime) Register(kGif, Count(kGif));
  Register(kReflection, Count(kReflection));
  if (g_GameFile.modernRuntime) Register(kGC, Count(kGC));
  Register(kRest, Count(kRest));
}
