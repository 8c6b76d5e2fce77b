// Dates: building, splitting, shifting, spans, comparisons and texts, in UTC and in a
// fixed local zone given through TZ (the runner itself never changes the zone).
#include <stdlib.h>
#include <time.h>

#include <cmath>
#include <string>

#include "host/HostDate.h"
#include "MiscWorld.h"

namespace misc {
namespace {

// 2000-01-01 00:00:00 UTC: 10957 days after 1970-01-01, plus the half second.
constexpr double kY2K = 25569.0 + 10957.0 + 0.5 / 86400.0;

class DateTest : public MiscTest {
 protected:
  void SetUp() override {
    const char* tz = getenv("TZ");
    savedTz_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    const char* all = getenv("LC_ALL");
    savedLcAll_ = all ? all : "";
    hadLcAll_ = all != nullptr;
    Call("date_set_timezone", {Real(1)});
  }
  void TearDown() override {
    if (hadTz_) setenv("TZ", savedTz_.c_str(), 1); else unsetenv("TZ");
    tzset();
    if (hadLcAll_) setenv("LC_ALL", savedLcAll_.c_str(), 1); else unsetenv("LC_ALL");
    Host_DateLocaleReset();
  }
  double Create(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return Call("date_create_datetime", {Real(y), Real(mo), Real(d), Real(h), Real(mi), Real(s)}).val;
  }
  std::string Get(const char* name, double date) { return Text(name, {Real(date)}); }

  std::string savedTz_, savedLcAll_;
  bool hadTz_ = false, hadLcAll_ = false;
};

TEST_F(DateTest, TheFirstOfJanuary2000RoundTripsThroughEveryGetter) {
  const double y2k = Create(2000, 1, 1);
  EXPECT_DOUBLE_EQ(y2k, kY2K);
  const std::pair<const char*, const char*> fields[] = {
      {"date_get_year", "2000"},        {"date_get_month", "1"},         {"date_get_day", "1"},
      {"date_get_hour", "0"},           {"date_get_minute", "0"},        {"date_get_second", "0"},
      {"date_get_weekday", "6"},        {"date_get_week", "0"},          {"date_get_day_of_year", "1"},
      {"date_get_hour_of_year", "0"},   {"date_get_minute_of_year", "0"}, {"date_get_second_of_year", "0"},
      {"date_days_in_month", "31"},     {"date_days_in_year", "366"},    {"date_leap_year", "1"}};
  for (const auto& [name, value] : fields) EXPECT_EQ(Get(name, y2k), value) << name;
  EXPECT_EQ(Text("date_get_timezone", {}), "1");
}

TEST_F(DateTest, ValidityFollowsTheCalendar) {
  struct Case {
    int y, mo, d, h, mi, s;
    bool valid;
  } cases[] = {{1969, 12, 31, 0, 0, 0, false}, {2001, 2, 29, 0, 0, 0, false}, {2000, 2, 29, 0, 0, 0, true},
               {1900, 2, 29, 0, 0, 0, false},  {1970, 1, 1, 0, 0, 0, true},    {2024, 4, 31, 0, 0, 0, false},
               {2024, 12, 31, 23, 59, 59, true}, {2024, 13, 1, 0, 0, 0, false}, {2024, 1, 0, 0, 0, 0, false},
               {2024, 1, 1, 24, 0, 0, false},  {2024, 1, 1, 0, 60, 0, false},  {2024, 1, 1, 0, 0, 60, false},
               {-5, 1, 1, 0, 0, 0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Text("date_valid_datetime", {Real(c.y), Real(c.mo), Real(c.d), Real(c.h), Real(c.mi), Real(c.s)}),
              c.valid ? "1" : "0")
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
  }
}

TEST_F(DateTest, FieldsOutOfRangeCarryAndShiftsNormalise) {
  const double jan2021 = Create(2020, 13, 1);
  EXPECT_EQ(Get("date_get_year", jan2021), "2021");
  EXPECT_EQ(Get("date_get_month", jan2021), "1");
  // 31 January plus a month: 3 March, 2 March in a leap year.
  const double march2001 = Call("date_inc_month", {Real(Create(2001, 1, 31)), Real(1)}).val;
  EXPECT_EQ(Get("date_get_month", march2001) + "-" + Get("date_get_day", march2001), "3-3");
  const double march2000 = Call("date_inc_month", {Real(Create(2000, 1, 31)), Real(1)}).val;
  EXPECT_EQ(Get("date_get_month", march2000) + "-" + Get("date_get_day", march2000), "3-2");
  struct Inc {
    const char* name;
    int amount;
    double days;
  } incs[] = {{"date_inc_year", 1, 366},         {"date_inc_week", 2, 14},       {"date_inc_day", -1, -1},
              {"date_inc_hour", 5, 5 / 24.0},    {"date_inc_minute", 90, 90 / 1440.0},
              {"date_inc_second", 30, 30 / 86400.0}};
  for (const Inc& i : incs) {
    EXPECT_NEAR(Call(i.name, {Real(kY2K), Real(i.amount)}).val, kY2K + i.days, 1e-9) << i.name;
  }
  EXPECT_EQ(Text("date_inc_day", {Real(0), Real(1)}), "-1") << "a date before 1970 cannot be split";
}

TEST_F(DateTest, WeeksHoursAndDaysOfTheYear) {
  EXPECT_EQ(Get("date_get_week", Create(2021, 1, 6)), "0");
  EXPECT_EQ(Get("date_get_week", Create(2021, 1, 7)), "1");
  EXPECT_EQ(Get("date_get_hour_of_year", Create(2021, 1, 1, 0, 30)), "0");
  EXPECT_EQ(Get("date_get_day_of_year", Create(2020, 12, 31)), "366");
  EXPECT_EQ(Get("date_get_day_of_year", Create(2021, 12, 31)), "365");
  EXPECT_EQ(Get("date_get_second_of_year", Create(2021, 2, 1, 1, 2, 3)), std::to_string(31 * 86400 + 3723));
  EXPECT_EQ(Get("date_get_minute_of_year", Create(2021, 1, 2, 0, 1)), "1441");
}

TEST_F(DateTest, SpansAreScaledDifferencesAndComparisonsUseTheirKeys) {
  EXPECT_DOUBLE_EQ(Call("date_month_span", {Real(1000), Real(1000 + 365.25)}).val, 12);
  EXPECT_DOUBLE_EQ(Call("date_year_span", {Real(1000 + 365.25), Real(1000)}).val, 1);
  EXPECT_DOUBLE_EQ(Call("date_week_span", {Real(10), Real(13.5)}).val, 0.5);
  EXPECT_DOUBLE_EQ(Call("date_hour_span", {Real(10), Real(10.5)}).val, 12);
  EXPECT_DOUBLE_EQ(Call("date_second_span", {Real(10), Real(10.25)}).val, 21600);
  const double morning = Create(2022, 5, 5, 8), evening = Create(2022, 5, 5, 20), next = Create(2022, 5, 6, 1);
  EXPECT_EQ(Text("date_compare_date", {Real(morning), Real(evening)}), "0");
  EXPECT_EQ(Text("date_compare_datetime", {Real(morning), Real(evening)}), "-1");
  EXPECT_EQ(Text("date_compare_datetime", {Real(evening), Real(morning)}), "1");
  EXPECT_EQ(Text("date_compare_date", {Real(next), Real(evening)}), "1");
  EXPECT_EQ(Text("date_compare_time", {Real(next), Real(evening)}), "-1");
  EXPECT_EQ(Text("date_compare_time", {Real(Create(2001, 1, 1, 20)), Real(evening)}), "0");
}

TEST_F(DateTest, DateOfAndTimeOfSplitTheDay) {
  const double noon = Create(2000, 1, 1, 12, 0, 0);
  EXPECT_DOUBLE_EQ(Call("date_date_of", {Real(noon)}).val, kY2K);
  EXPECT_DOUBLE_EQ(Call("date_time_of", {Real(noon)}).val, 25569.0 + (43200.0 + 0.5) / 86400.0);
}

TEST_F(DateTest, TheZoneDecidesHowFieldsAreBuiltAndSplitNeverTheValue) {
  // Local time three hours east of UTC, without any zone data.
  setenv("TZ", "KWT-3", 1);
  tzset();
  const double utcMidnight = Create(2000, 1, 1);
  Call("date_set_timezone", {Real(0)});
  EXPECT_EQ(Text("date_get_timezone", {}), "0");
  EXPECT_EQ(Get("date_get_hour", utcMidnight), "3");
  const double localMidnight = Create(2000, 1, 1);
  EXPECT_NEAR(utcMidnight - localMidnight, 3 / 24.0, 1e-9);
  Call("date_set_timezone", {Real(7)});
  EXPECT_EQ(Text("date_get_timezone", {}), "1") << "any value other than 0 selects UTC";
  EXPECT_EQ(Get("date_get_hour", localMidnight), "21");
  EXPECT_EQ(Get("date_get_hour", Create(2000, 1, 1)), "0") << "hour 0 in UTC whatever the machine's zone";
}

TEST_F(DateTest, DatesBefore1970AreRefusedOrAnswerTheFailureValues) {
  EXPECT_EQ(Error("date_create_datetime", {Real(1969), Real(12), Real(31), Real(0), Real(0), Real(0)}),
            "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
  EXPECT_EQ(Error("date_create_datetime", {Real(1800), Real(1), Real(1), Real(0), Real(0), Real(0)}),
            "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect")
      << "years before 1900 count as 1900";
  for (double bad : {0.0, -1e300, 1e300, (double)NAN, (double)INFINITY}) {
    const std::pair<const char*, const char*> failures[] = {
        {"date_get_year", "-1"},       {"date_get_week", "-1"},         {"date_get_weekday", "-1"},
        {"date_get_day_of_year", "0"}, {"date_get_second_of_year", "0"}, {"date_days_in_month", "0"},
        {"date_days_in_year", "365"},  {"date_leap_year", "0"},          {"date_is_today", "0"},
        {"date_date_string", "'invalid time'"}};
    for (const auto& [name, value] : failures) EXPECT_EQ(Get(name, bad), value) << name << " of " << bad;
  }
}

TEST_F(DateTest, NowIsTodayAndTextsFollowTheLocale) {
  const double before = 25569.0 + (double)(time(nullptr)) / 86400.0;
  const double now = Call("date_current_datetime", {}).val;
  EXPECT_NEAR(now, before, 2.0 / 86400);
  EXPECT_EQ(Get("date_is_today", now), "1");
  EXPECT_EQ(Get("date_is_today", now - 1), "0");
  setenv("LC_ALL", "C", 1);
  Host_DateLocaleReset();
  const double date = Create(2000, 1, 1, 13, 5, 9);
  EXPECT_EQ(Get("date_datetime_string", date), "'Sat Jan  1 13:05:09 2000'");
  EXPECT_EQ(Get("date_date_string", date), "'01/01/00'");
  EXPECT_EQ(Get("date_time_string", date), "'13:05:09'");
}

}  // namespace
}  // namespace misc
