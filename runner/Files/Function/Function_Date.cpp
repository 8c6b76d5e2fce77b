// The date built-ins: building dates from fields and from the clock, splitting them,
// shifting them by calendar units, spans, comparisons and locale texts.
#include "Files/Function/Function_Date.h"

#include <cmath>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "host/HostDate.h"

DateState g_Date;

void Date_Reset() { g_Date = DateState{}; }

namespace {
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

inline void Real(RValue& result, double d) { RValue_SetReal(&result, d); }
inline double ArgDate(RValue* args, int i) { return QXGetArgReal(args, i); }
inline int32_t ArgInt(RValue* args, int i) { return QXGetArgInt32(args, i); }

bool Build(int year, int month, int day, int hour, int minute, int second, int64_t* seconds) {
  return Host_DateBuild(year - 1900, month - 1, day, hour, minute, second, g_Date.utc, seconds);
}

// Split, change, build again; -1 when the split or the build fails. The amount is
// the second argument when there is one.
template <typename Change>
void Shift(RValue& result, int argc, RValue* args, Change change) {
  HostDateFields f;
  int64_t seconds = 0;
  const double date = ArgDate(args, 0);
  const int amount = argc > 1 ? ArgInt(args, 1) : 0;
  if (!Date_Split(date, &f)) {
    Real(result, -1);
    return;
  }
  change(f, amount);
  if (!Build(f.year, f.month, f.day, f.hour, f.minute, f.second, &seconds)) {
    Real(result, -1);
    return;
  }
  Real(result, Date_FromSeconds(seconds));
}

// A getter over the split date, with its failure value.
template <typename Get>
void Field(RValue& result, RValue* args, double failure, Get get) {
  HostDateFields f;
  Real(result, Date_Split(ArgDate(args, 0), &f) ? get(f) : failure);
}

void Span(RValue& result, RValue* args, double factor) {
  Real(result, std::fabs(ArgDate(args, 0) - ArgDate(args, 1)) * factor);
}

inline double Compare(double a, double b) { return a > b ? 1 : (a < b ? -1 : 0); }

// The comparison key of the date or the time of day; a date that cannot be split
// compares by its whole days (date) or by the fraction of its day (time).
double DateKey(double date) {
  HostDateFields f;
  if (!Date_Split(date, &f)) return std::floor(date) * 1e6;
  return f.day + (double)(f.year - 1900) * 366 + (double)(f.month - 1) * 31;
}
double TimeKey(double date) {
  HostDateFields f;
  if (!Date_Split(date, &f)) return std::round((date - std::floor(date)) * 86400);
  return ((double)f.hour * 60 + f.minute) * 60 + f.second;
}

void Text(RValue& result, RValue* args, char which) {
  char text[1024];
  int64_t seconds = 0;
  if (!Date_ToSeconds(ArgDate(args, 0), &seconds) || seconds < 0 ||
      !Host_DateFormat(seconds, g_Date.utc, which, text, sizeof text)) {
    RValue_SetStringCopy(&result, "invalid time");
    return;
  }
  RValue_SetStringCopy(&result, text);
}
}  // namespace

// --- conversions ------------------------------------------------------------------------------

double Date_FromSeconds(int64_t seconds) { return ((double)seconds + 0.5) / 86400.0 + DATE_UNIX_EPOCH_DAY; }

bool Date_ToSeconds(double date, int64_t* seconds) {
  const double s = (date - DATE_UNIX_EPOCH_DAY) * 86400.0;
  if (!(s > -9223372036854775808.0 && s < 9223372036854775808.0)) return false;
  *seconds = (int64_t)s;
  return true;
}

bool Date_Split(double date, HostDateFields* out) {
  int64_t seconds = 0;
  if (!Date_ToSeconds(date, &seconds) || seconds < 0) return false;
  return Host_DateSplit(seconds, g_Date.utc, out);
}

bool Date_SplitNow(HostDateFields* out) { return Host_DateSplit(Host_DateNow(), g_Date.utc, out); }

bool Date_IsLeapYear(int year) { return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0); }

int Date_DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return month == 2 && Date_IsLeapYear(year) ? 29 : kMonthDays[month - 1];
}

int64_t Date_SecondOfYear(int year, int month, int day, int hour, int minute, int second) {
  if (year < 0) return 0;
  int64_t days = 0;
  for (int m = 1; m < month && m <= 12; ++m) days += Date_DaysInMonth(year, m);
  return (days + day - 1) * 86400 + (int64_t)hour * 3600 + (int64_t)minute * 60 + second;
}

// --- building ---------------------------------------------------------------------------------

void F_DateCurrentDatetime(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Real(result, Date_FromSeconds(Host_DateNow()));
}

void F_DateCreateDatetime(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Real(result, 0);
  int year = ArgInt(args, 0) - 1900;
  if (year < 0) year = 0;  // years before 1900 count as 1900
  int64_t seconds = 0;
  if (!Host_DateBuild(year, ArgInt(args, 1) - 1, ArgInt(args, 2), ArgInt(args, 3), ArgInt(args, 4), ArgInt(args, 5),
                      g_Date.utc, &seconds) ||
      seconds < 0) {
    ReportRuntimeError("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
    return;
  }
  Real(result, Date_FromSeconds(seconds));
}

void F_DateValidDatetime(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int y = ArgInt(args, 0), mo = ArgInt(args, 1), d = ArgInt(args, 2);
  const int h = ArgInt(args, 3), mi = ArgInt(args, 4), s = ArgInt(args, 5);
  const bool valid = y >= 1970 && mo >= 1 && mo <= 12 && d >= 1 && d <= Date_DaysInMonth(y, mo) && h >= 0 &&
                     h <= 23 && mi >= 0 && mi <= 59 && s >= 0 && s <= 59;
  Real(result, valid ? 1 : 0);
}

// --- shifting -----------------------------------------------------------------------------------

void F_DateIncYear(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Shift(result, argc, args, [](HostDateFields& f, int n) { f.year += n; });
}
void F_DateIncMonth(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Shift(result, argc, args, [](HostDateFields& f, int n) { f.month += n; });
}
void F_DateIncWeek(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Shift(result, argc, args, [](HostDateFields& f, int n) { f.day += 7 * n; });
}
void F_DateIncDay(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Shift(result, argc, args, [](HostDateFields& f, int n) { f.day += n; });
}
void F_DateIncHour(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Shift(result, argc, args, [](HostDateFields& f, int n) { f.hour += n; });
}
void F_DateIncMinute(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Shift(result, argc, args, [](HostDateFields& f, int n) { f.minute += n; });
}
void F_DateIncSecond(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Shift(result, argc, args, [](HostDateFields& f, int n) { f.second += n; });
}

void F_DateDateOf(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Shift(result, argc, args, [](HostDateFields& f, int) { f.hour = f.minute = f.second = 0; });
}
void F_DateTimeOf(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Shift(result, argc, args, [](HostDateFields& f, int) {
    f.year = 1970;
    f.month = 1;
    f.day = 1;
  });
}

// --- splitting ----------------------------------------------------------------------------------

void F_DateGetYear(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, -1, [](const HostDateFields& f) { return (double)f.year; });
}
void F_DateGetMonth(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, -1, [](const HostDateFields& f) { return (double)f.month; });
}
void F_DateGetDay(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, -1, [](const HostDateFields& f) { return (double)f.day; });
}
void F_DateGetHour(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, -1, [](const HostDateFields& f) { return (double)f.hour; });
}
void F_DateGetMinute(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, -1, [](const HostDateFields& f) { return (double)f.minute; });
}
void F_DateGetSecond(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, -1, [](const HostDateFields& f) { return (double)f.second; });
}
void F_DateGetWeekday(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, -1, [](const HostDateFields& f) { return (double)f.weekday; });
}
void F_DateGetDayOfYear(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, 0, [](const HostDateFields& f) {
    return (double)(Date_SecondOfYear(f.year, f.month, f.day + 1, f.hour, f.minute, f.second) / 86400);
  });
}
void F_DateGetWeek(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, -1, [](const HostDateFields& f) {
    const int64_t dayOfYear = Date_SecondOfYear(f.year, f.month, f.day + 1, f.hour, f.minute, f.second) / 86400;
    return (double)(dayOfYear / 7);
  });
}
void F_DateGetHourOfYear(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, 0, [](const HostDateFields& f) {
    return (double)(Date_SecondOfYear(f.year, f.month, f.day, f.hour, f.minute, f.second) / 3600);
  });
}
void F_DateGetMinuteOfYear(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, 0, [](const HostDateFields& f) {
    return (double)(Date_SecondOfYear(f.year, f.month, f.day, f.hour, f.minute, f.second) / 60);
  });
}
void F_DateGetSecondOfYear(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, 0, [](const HostDateFields& f) {
    return (double)Date_SecondOfYear(f.year, f.month, f.day, f.hour, f.minute, f.second);
  });
}
void F_DateDaysInMonth(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, 0, [](const HostDateFields& f) { return (double)Date_DaysInMonth(f.year, f.month); });
}
void F_DateDaysInYear(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, 365, [](const HostDateFields& f) { return Date_IsLeapYear(f.year) ? 366.0 : 365.0; });
}
void F_DateLeapYear(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, 0, [](const HostDateFields& f) { return Date_IsLeapYear(f.year) ? 1.0 : 0.0; });
}
void F_DateIsToday(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Field(result, args, 0, [](const HostDateFields& f) {
    HostDateFields now;
    if (!Date_SplitNow(&now)) return 0.0;
    return f.year == now.year && f.month == now.month && f.yearDay == now.yearDay ? 1.0 : 0.0;
  });
}

// --- spans and comparisons ----------------------------------------------------------------------

void F_DateYearSpan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Span(result, args, 1 / 365.25); }
void F_DateMonthSpan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Span(result, args, 12 / 365.25);
}
void F_DateWeekSpan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Span(result, args, 1 / 7.0); }
void F_DateDaySpan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Span(result, args, 1); }
void F_DateHourSpan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Span(result, args, 24); }
void F_DateMinuteSpan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Span(result, args, 1440); }
void F_DateSecondSpan(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Span(result, args, 86400); }

void F_DateCompareDatetime(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Real(result, Compare(ArgDate(args, 0), ArgDate(args, 1)));
}
void F_DateCompareDate(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Real(result, Compare(DateKey(ArgDate(args, 0)), DateKey(ArgDate(args, 1))));
}
void F_DateCompareTime(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Real(result, Compare(TimeKey(ArgDate(args, 0)), TimeKey(ArgDate(args, 1))));
}

// --- texts and the zone ---------------------------------------------------------------------------

void F_DateDatetimeString(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Text(result, args, 'c'); }
void F_DateDateString(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Text(result, args, 'x'); }
void F_DateTimeString(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Text(result, args, 'X'); }

void F_DateSetTimezone(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  g_Date.utc = ArgInt(args, 0) != 0;
  Real(result, 0);
}
void F_DateGetTimezone(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(result, g_Date.utc ? 1 : 0); }
