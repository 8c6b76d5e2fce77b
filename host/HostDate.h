#pragma once
// The calendar: splitting seconds since 1 January 1970 UTC into fields and building
// them back, in the machine's local time zone or in UTC, the wall clock, and date
// texts in the user's locale. The process time zone and locale are never changed.
#include <cstddef>
#include <cstdint>

struct HostDateFields {
  int year;     // full year
  int month;    // 1-12
  int day;      // 1-31
  int hour;     // 0-23
  int minute;   // 0-59
  int second;   // 0-59 (60 for a leap second where the zone data has one)
  int weekday;  // 0 Sunday .. 6 Saturday
  int yearDay;  // 0-365
};

// False when the seconds cannot be split (outside what the calendar library handles).
bool Host_DateSplit(int64_t seconds, bool utc, HostDateFields* out);
// Builds seconds from fields in the library's normalising way: a field out of its
// range carries into the next larger one; daylight saving is left to the library.
// year is years since 1900 and month 0-11 here, as the library takes them. False when
// the library refuses.
bool Host_DateBuild(int yearSince1900, int month0, int day, int hour, int minute, int second, bool utc,
                    int64_t* seconds);
// The wall clock: seconds since 1 January 1970 UTC.
int64_t Host_DateNow();
// The date text of the seconds in the user's locale: 'c' date and time, 'x' date,
// 'X' time. False when the seconds cannot be split.
bool Host_DateFormat(int64_t seconds, bool utc, char which, char* out, size_t size);
// Reads the environment's locale again on the next text (tests change it).
void Host_DateLocaleReset();
