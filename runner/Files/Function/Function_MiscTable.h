#pragma once
// The registration table of the miscellaneous group, in its fixed order: name,
// implementation and declared argument count (-1: any number; nothing checks the
// count). The group is registered in sections, since three of them depend on the run:
// the external-function section is left out under -steam, and the GIF and collector
// sections exist only in the newer runtime. Several names share one implementation
// (the variable_instance_, variable_struct_ and struct_ forms of a reflection
// built-in).
#include "Files/Code/CallFrame.h"

#define KW_MISC_EVENTS(X)                         \
  X("event_inherited", F_EventInherited, 0)       \
  X("event_perform", F_EventPerform, 2)           \
  X("event_perform_async", F_EventPerformAsync, 2) \
  X("event_user", F_EventUser, 1)                 \
  X("event_perform_object", F_EventPerformObject, 3)

// Not under -steam.
#define KW_MISC_EXTERNAL(X)                   \
  X("external_define", F_ExternalDefine, -1) \
  X("external_call", F_ExternalCall, -1)     \
  X("external_free", F_ExternalFree, 1)

#define KW_MISC_DEBUG(X)                                     \
  X("window_handle", F_WindowHandle, 0)                      \
  X("window_device", F_WindowDevice, 0)                      \
  X("show_debug_message", F_ShowDebugMessage, -1)            \
  X("show_debug_message_ext", F_ShowDebugMessageExt, 2)      \
  X("show_debug_overlay", F_ShowDebugOverlay, 1)             \
  X("debug_event", F_DebugEvent, -1)                         \
  X("debug_get_callstack", F_DebugGetCallstack, 0)

// Newer runtime only.
#define KW_MISC_GIF(X)                          \
  X("gif_add_surface", F_GifAddSurface, 3)      \
  X("gif_save", F_GifSave, 2)                   \
  X("gif_save_buffer", F_GifSaveBuffer, 1)      \
  X("gif_open", F_GifOpen, -1)

#define KW_MISC_REFLECTION(X)                                          \
  X("alarm_set", F_AlarmSet, 2)                                        \
  X("alarm_get", F_AlarmGet, 1)                                        \
  X("variable_global_exists", F_VariableGlobalExists, 1)               \
  X("variable_global_get", F_VariableGlobalGet, 1)                     \
  X("variable_global_set", F_VariableGlobalSet, 2)                     \
  X("variable_instance_exists", F_VariableInstanceExists, 2)           \
  X("variable_instance_get", F_VariableInstanceGet, 2)                 \
  X("variable_instance_set", F_VariableInstanceSet, 3)                 \
  X("variable_instance_get_names", F_VariableInstanceGetNames, 1)      \
  X("variable_instance_names_count", F_VariableInstanceNamesCount, 1)  \
  X("variable_struct_exists", F_VariableInstanceExists, 2)             \
  X("variable_struct_get", F_VariableInstanceGet, 2)                   \
  X("variable_struct_set", F_VariableInstanceSet, 3)                   \
  X("variable_struct_set_pre", F_VariableStructSetPre, 3)              \
  X("variable_struct_set_post", F_VariableStructSetPost, 3)            \
  X("variable_struct_get_names", F_VariableInstanceGetNames, 1)        \
  X("variable_struct_names_count", F_VariableInstanceNamesCount, 1)    \
  X("variable_struct_remove", F_VariableStructRemove, 2)               \
  X("variable_clone", F_VariableClone, -1)                             \
  X("variable_get_hash", F_VariableGetHash, 1)                         \
  X("struct_exists", F_VariableInstanceExists, 2)                      \
  X("struct_get", F_VariableInstanceGet, 2)                            \
  X("struct_get_from_hash", F_StructGetFromHash, 2)                    \
  X("struct_set", F_VariableInstanceSet, 3)                            \
  X("struct_set_from_hash", F_StructSetFromHash, 3)                    \
  X("struct_get_names", F_VariableInstanceGetNames, 1)                 \
  X("struct_names_count", F_VariableInstanceNamesCount, 1)             \
  X("struct_remove", F_VariableStructRemove, 2)                        \
  X("struct_foreach", F_StructForeach, 2)                              \
  X("static_get", F_StaticGet, 1)                                      \
  X("static_set", F_StaticSet, 2)

// Newer runtime only.
#define KW_MISC_GC(X)                                          \
  X("gc_collect", F_GcCollect, 0)                              \
  X("gc_enable", F_GcEnable, 1)                                \
  X("gc_is_enabled", F_GcIsEnabled, 0)                         \
  X("gc_get_stats", F_GcGetStats, 0)                           \
  X("gc_target_frame_time", F_GcTargetFrameTime, 1)            \
  X("gc_get_target_frame_time", F_GcGetTargetFrameTime, 1)

#define KW_MISC_REST(X)                                          \
  X("clipboard_has_text", F_ClipboardHasText, 0)                 \
  X("clipboard_set_text", F_ClipboardSetText, 1)                 \
  X("clipboard_get_text", F_ClipboardGetText, 0)                 \
  X("date_current_datetime", F_DateCurrentDatetime, 0)           \
  X("date_create_datetime", F_DateCreateDatetime, 6)             \
  X("date_valid_datetime", F_DateValidDatetime, 6)               \
  X("date_inc_year", F_DateIncYear, 2)                           \
  X("date_inc_month", F_DateIncMonth, 2)                         \
  X("date_inc_week", F_DateIncWeek, 2)                           \
  X("date_inc_day", F_DateIncDay, 2)                             \
  X("date_inc_hour", F_DateIncHour, 2)                           \
  X("date_inc_minute", F_DateIncMinute, 2)                       \
  X("date_inc_second", F_DateIncSecond, 2)                       \
  X("date_get_year", F_DateGetYear, 1)                           \
  X("date_get_month", F_DateGetMonth, 1)                         \
  X("date_get_week", F_DateGetWeek, 1)                           \
  X("date_get_day", F_DateGetDay, 1)                             \
  X("date_get_hour", F_DateGetHour, 1)                           \
  X("date_get_minute", F_DateGetMinute, 1)                       \
  X("date_get_second", F_DateGetSecond, 1)                       \
  X("date_get_weekday", F_DateGetWeekday, 1)                     \
  X("date_get_day_of_year", F_DateGetDayOfYear, 1)               \
  X("date_get_hour_of_year", F_DateGetHourOfYear, 1)             \
  X("date_get_minute_of_year", F_DateGetMinuteOfYear, 1)         \
  X("date_get_second_of_year", F_DateGetSecondOfYear, 1)         \
  X("date_year_span", F_DateYearSpan, 2)                         \
  X("date_month_span", F_DateMonthSpan, 2)                       \
  X("date_week_span", F_DateWeekSpan, 2)                         \
  X("date_day_span", F_DateDaySpan, 2)                           \
  X("date_hour_span", F_DateHourSpan, 2)                         \
  X("date_minute_span", F_DateMinuteSpan, 2)                     \
  X("date_second_span", F_DateSecondSpan, 2)                     \
  X("date_compare_datetime", F_DateCompareDatetime, 2)           \
  X("date_compare_date", F_DateCompareDate, 2)                   \
  X("date_compare_time", F_DateCompareTime, 2)                   \
  X("date_date_of", F_DateDateOf, 1)                             \
  X("date_time_of", F_DateTimeOf, 1)                             \
  X("date_datetime_string", F_DateDatetimeString, 1)             \
  X("date_date_string", F_DateDateString, 1)                     \
  X("date_time_string", F_DateTimeString, 1)                     \
  X("date_days_in_month", F_DateDaysInMonth, 1)                  \
  X("date_days_in_year", F_DateDaysInYear, 1)                    \
  X("date_leap_year", F_DateLeapYear, 1)                         \
  X("date_is_today", F_DateIsToday, 1)                           \
  X("date_set_timezone", F_DateSetTimezone, 1)                   \
  X("date_get_timezone", F_DateGetTimezone, 0)                   \
  X("game_set_speed", F_GameSetSpeed, 2)                         \
  X("game_get_speed", F_GameGetSpeed, 2)                         \
  X("extension_exists", F_ExtensionExists, 1)                    \
  X("extension_get_version", F_ExtensionGetVersion, 1)           \
  X("extension_get_options", F_ExtensionGetOptions, 1)           \
  X("extension_get_option_count", F_ExtensionGetOptionCount, 1)  \
  X("extension_get_option_names", F_ExtensionGetOptionNames, 1)  \
  X("extension_get_option_value", F_ExtensionGetOptionValue, 2)

// The whole group: 110 entries, 107 under -steam; the GIF and collector sections (10
// entries) only in the newer runtime.
constexpr int MISC_BUILTIN_COUNT = 110;
constexpr int MISC_EXTERNAL_COUNT = 3;
constexpr int MISC_MODERN_ONLY_COUNT = 10;

// The implementations, in the built-in function shape (a name shared by several
// entries is declared once per entry, which C++ allows).
#define KW_MISC_DECLARE(name, fn, argc) \
  void fn(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc_, RValue* args);
KW_MISC_EVENTS(KW_MISC_DECLARE)
KW_MISC_EXTERNAL(KW_MISC_DECLARE)
KW_MISC_DEBUG(KW_MISC_DECLARE)
KW_MISC_GIF(KW_MISC_DECLARE)
KW_MISC_REFLECTION(KW_MISC_DECLARE)
KW_MISC_GC(KW_MISC_DECLARE)
KW_MISC_REST(KW_MISC_DECLARE)
#undef KW_MISC_DECLARE
