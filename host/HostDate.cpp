// Calendar conversions on the C library: gmtime_r, localtime_r, timegm and mktime, and
// strftime_l with a locale object made once from the environment, so that neither the
// process time zone nor the process locale ever changes under other threads.
#include "host/HostDate.h"

#include <locale.h>
#include <time.h>

#include <atomic>
#include <climits>
#include <mutex>

namespace {
std::mutex s_localeLock;
std::atomic<locale_t> s_locale{(locale_t)0};

locale_t TimeLocale() {
  locale_t loc = s_locale.load(std::memory_order_acquire);
  if (loc != (locale_t)0) return loc;
  std::lock_guard<std::mutex> guard(s_localeLock);
  loc = s_locale.load(std::memory_order_relaxed);
  if (loc == (locale_t)0) {
    loc = newlocale(LC_TIME_MASK, "", (locale_t)0);
    // An environment naming a locale that is not installed: the C texts.
    if (loc == (locale_t)0) loc = newlocale(LC_TIME_MASK, "C", (locale_t)0);
    s_locale.store(loc, std::memory_order_release);
  }
  return loc;
}

bool Split(int64_t seconds, bool utc, struct tm* out) {
  if (seconds < (int64_t)LONG_MIN || seconds > (int64_t)LONG_MAX) return false;
  const time_t t = (time_t)seconds;
  return utc ? gmtime_r(&t, out) != nullptr : localtime_r(&t, out) != nullptr;
}
}  // namespace

bool Host_DateSplit(int64_t seconds, bool utc, HostDateFields* out) {
  struct tm tm {};
  if (!Split(seconds, utc, &tm)) return false;
  out->year = tm.tm_year + 1900;
  out->month = tm.tm_mon + 1;
  out->day = tm.tm_mday;
  out->hour = tm.tm_hour;
  out->minute = tm.tm_min;
  out->second = tm.tm_sec;
  out->weekday = tm.tm_wday;
  out->yearDay = tm.tm_yday;
  return true;
}

bool Host_DateBuild(int yearSince1900, int month0, int day, int hour, int minute, int second, bool utc,
                    int64_t* seconds) {
  struct tm tm {};
  tm.tm_year = yearSince1900;
  tm.tm_mon = month0;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  // -1 is also a real instant (one second before 1970); errno is the only tell, and
  // every caller refuses times before 1970 anyway.
  const time_t t = utc ? timegm(&tm) : mktime(&tm);
  if (t == (time_t)-1) return false;
  *seconds = (int64_t)t;
  return true;
}

int64_t Host_DateNow() { return (int64_t)time(nullptr); }

bool Host_DateFormat(int64_t seconds, bool utc, char which, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  struct tm tm {};
  if (!Split(seconds, utc, &tm)) return false;
  const char* format = which == 'x' ? "%x" : which == 'X' ? "%X" : "%c";
  locale_t loc = TimeLocale();
  if (loc == (locale_t)0) return strftime(out, size, format, &tm) > 0;
  return strftime_l(out, size, format, &tm, loc) > 0;
}

void Host_DateLocaleReset() {
  std::lock_guard<std::mutex> guard(s_localeLock);
  locale_t old = s_locale.exchange((locale_t)0);
  if (old != (locale_t)0) freelocale(old);
}
