// Case mapping through a locale object made once from the environment: switching the
// process locale for every call would cost a locale load each time and is not safe
// while other threads format text.
#include "host/HostLocale.h"

#include <locale.h>
#include <wctype.h>

#include <atomic>
#include <mutex>

namespace {
std::mutex s_lock;
std::atomic<locale_t> s_locale{(locale_t)0};

locale_t UserLocale() {
  locale_t loc = s_locale.load(std::memory_order_acquire);
  if (loc != (locale_t)0) return loc;
  std::lock_guard<std::mutex> guard(s_lock);
  loc = s_locale.load(std::memory_order_relaxed);
  if (loc == (locale_t)0) {
    loc = newlocale(LC_CTYPE_MASK, "", (locale_t)0);
    // An environment naming a locale that is not installed: the built-in UTF-8 one.
    if (loc == (locale_t)0) loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", (locale_t)0);
    if (loc == (locale_t)0) loc = newlocale(LC_CTYPE_MASK, "C", (locale_t)0);
    s_locale.store(loc, std::memory_order_release);
  }
  return loc;
}
}  // namespace

uint32_t Host_LocaleToLower(uint32_t code) {
  locale_t loc = UserLocale();
  if (loc == (locale_t)0) return code;
  return iswupper_l((wint_t)code, loc) ? (uint32_t)towlower_l((wint_t)code, loc) : code;
}

uint32_t Host_LocaleToUpper(uint32_t code) {
  locale_t loc = UserLocale();
  if (loc == (locale_t)0) return code;
  return iswlower_l((wint_t)code, loc) ? (uint32_t)towupper_l((wint_t)code, loc) : code;
}

void Host_LocaleReset() {
  // Only while no mapping runs (tests between cases).
  std::lock_guard<std::mutex> guard(s_lock);
  locale_t old = s_locale.exchange((locale_t)0);
  if (old != (locale_t)0) freelocale(old);
}
