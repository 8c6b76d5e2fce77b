#pragma once
// Dates as scripts hold them: a real counting days since 30 December 1899, midnight,
// its fraction the time of day (25569 is 1 January 1970, 00:00 UTC). A date value is
// an absolute instant; one process-wide setting decides whether it is split into
// fields and built from them in the machine's local time zone or in UTC. Dates before
// 1 January 1970 cannot be split.
//
// Game thread only.
#include <cstdint>

struct HostDateFields;

constexpr double DATE_UNIX_EPOCH_DAY = 25569.0;

struct DateState {
  bool utc = false;  // date_set_timezone: false local time, true UTC
  bool operator==(const DateState&) const = default;
};
extern DateState g_Date;
void Date_Reset();

// The value of seconds since 1970: (s + 0.5) / 86400 + 25569, the half second keeping
// it inside its second.
double Date_FromSeconds(int64_t seconds);
// Whole seconds since 1970 of a date value, truncated toward zero; false for NaN and
// values outside 64 bits.
bool Date_ToSeconds(double date, int64_t* seconds);
// Splits a date in the current zone; false before 1970 or when the calendar refuses.
bool Date_Split(double date, HostDateFields* out);
// Splits the wall clock's now in the current zone.
bool Date_SplitNow(HostDateFields* out);
// Seconds since the start of the year of the fields (month 1-12, day 1-31); 0 for a
// negative year.
int64_t Date_SecondOfYear(int year, int month, int day, int hour, int minute, int second);
bool Date_IsLeapYear(int year);
int Date_DaysInMonth(int year, int month);
