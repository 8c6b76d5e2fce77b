// The operating-system group's queries and switches: virtual keys, the system and
// display queries, the per-device mouse built-ins, and the built-ins of services this
// platform lacks, which answer as having nothing to do.
#include <cstring>
#include <string>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Function/Function_OS.h"
#include "Files/Function/Vantreo_Functions.h"
#include "Files/IO/InputRecording.h"
#include "Files/IO/IO.h"
#include "Files/IO/LoadSave.h"
#include "Files/Object/Event.h"
#include "Files/Run/Async.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Sound/Video.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "host/HostSystem.h"

namespace {

void Real(RValue& r, double d) { RValue_SetReal(&r, d); }

// The record of a virtual-key handle, or a runtime error.
VirtualKey* KeyOf(const RValue* args) {
  const int slot = QXGetArgInt32(args, 0) - 1;
  if (slot < 0 || slot >= IO_VIRTUAL_KEY_COUNT) {
    ReportRuntimeError("Illegal virtual key handle");
    return nullptr;
  }
  return &g_IO.virtualKeys[slot];
}

}  // namespace

void F_VirtualKeyAdd(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  const int x = QXGetArgInt32(a, 0), y = QXGetArgInt32(a, 1), w = QXGetArgInt32(a, 2), h = QXGetArgInt32(a, 3);
  const int key = QXGetArgInt32(a, 4);
  VirtualKey* k = IO_VirtualKey_Alloc();
  if (!k) return Real(r, -1);
  k->left = x;
  k->top = y;
  k->width = w;
  k->height = h;
  k->right = x + w;
  k->bottom = y + h;
  k->key = uint32_t(key);
  k->button = 0;
  std::memset(k->reserved, 0, sizeof k->reserved);
  k->flags = VIRTUALKEY_IN_USE;
  Real(r, k->slot + 1);
}

void F_VirtualKeyDelete(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  if (VirtualKey* k = KeyOf(a)) IO_VirtualKey_Delete(k->slot);
}
void F_VirtualKeyShow(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  if (VirtualKey* k = KeyOf(a)) k->flags |= VIRTUALKEY_SHOWN;
}
void F_VirtualKeyHide(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  if (VirtualKey* k = KeyOf(a)) k->flags &= uint16_t(~VIRTUALKEY_SHOWN);
}

namespace {

// Nothing is sent to a cloud here; the answer is the id the next request would take.
bool CloudArgs(int argc, RValue* a) {
  if (argc != 2) {
    ReportRuntimeError("Illegal argument count");
    return false;
  }
  if (a[0].kind != VALUE_STRING && a[1].kind != VALUE_STRING) {
    ReportRuntimeError("Illegal argument type");
    return false;
  }
  return true;
}

void F_CloudFileSave(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  if (!CloudArgs(argc, a)) return;
  const char* name = QXGetArgString(a, 0);
  int32_t size = 0;
  char* bytes = LoadSave_ReadSaveFile(name, &size);
  if (!bytes) bytes = LoadSave_ReadBundleFile(name, &size);
  if (!bytes) {
    Console_DebugPrintf("ERROR!!! :: Failed to open file: %s\n", name);
    return Real(r, 0);
  }
  MemFree(bytes);
  Real(r, Async_NextId());
}

void F_CloudStringSave(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  if (!CloudArgs(argc, a)) return;
  Real(r, Async_NextId());
}

void F_CloudSynchronise(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, Async_NextId()); }

void F_ShopLeaveRating(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  for (int i = 0; i < 4; ++i) QXGetArgString(a, i);
}

void F_GetTimer(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, double(Timing_Time())); }
void F_GetDevice(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, -1); }

void F_OsGetConfig(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  const char* name = g_GameFile.configName;
  RValue_SetStringCopy(&r, name && *name ? name : "Default");
}

void F_OsGetInfo(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  const int map = DsMap_Create();
  DsMutexScope lock;
  DsMap_AddStringLocked(map, "video_adapter_description", "");
  for (const char* key : {"video_adapter_vendorid", "video_adapter_deviceid", "video_adapter_subsysid",
                          "video_adapter_revision", "video_adapter_dedicatedvideomemory",
                          "video_adapter_dedicatedsystemmemory", "video_adapter_sharedsystemmemory"}) {
    DsMap_AddDoubleLocked(map, key, 0);
  }
  DsMap_AddStringLocked(map, "udid", GetMachineGUID());
  DsMap_AddDoubleLocked(map, "is64bit", sizeof(void*) == 8 ? 1 : 0);
  Real(r, map);
}

void F_OsGetLanguage(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetStringCopy(&r, Host_UserLanguage().c_str());
}
void F_OsGetRegion(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetStringCopy(&r, Host_UserRegion().c_str());
}
void F_CodeIsCompiled(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, 1); }

void F_DpiX(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  float x = 96, y = 96;
  if (!Host_DisplayDpi(&x, &y)) x = 96;
  Real(r, x);
}
void F_DpiY(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  float x = 96, y = 96;
  if (!Host_DisplayDpi(&x, &y)) y = 96;
  Real(r, y);
}

void F_DeviceMouseCheckButton(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Real(r, IO_CheckMouseButton(QXGetArgInt32(a, 0), QXGetArgInt32(a, 1)) ? 1 : 0);
}
void F_DeviceMouseCheckButtonPressed(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Real(r, IO_CheckMouseButtonPressed(QXGetArgInt32(a, 0), QXGetArgInt32(a, 1)) ? 1 : 0);
}
void F_DeviceMouseCheckButtonReleased(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Real(r, IO_CheckMouseButtonReleased(QXGetArgInt32(a, 0), QXGetArgInt32(a, 1)) ? 1 : 0);
}
void F_DeviceMouseX(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Real(r, IO_Mouse_X(QXGetArgInt32(a, 0)));
}
void F_DeviceMouseY(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Real(r, IO_Mouse_Y(QXGetArgInt32(a, 0)));
}
void F_DeviceMouseRawX(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Real(r, IO_Mouse_GetRawX(QXGetArgInt32(a, 0)));
}
void F_DeviceMouseRawY(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Real(r, IO_Mouse_GetRawY(QXGetArgInt32(a, 0)));
}
void F_Zero(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, 0); }
void F_Nothing(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}

void F_OsIsPaused(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, Pause_IsPausedThisFrame() ? 1 : 0); }
void F_WindowHasFocus(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Real(r, Host_WindowHasFocus() ? 1 : 0);
}

void F_OsIsNetworkConnected(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  const int attempt = argc > 0 ? QXGetArgInt32(a, 0) : 1;
  if (attempt < 0 || attempt > 3) {
    RValue_SetBool(&r, false);
    ReportRuntimeError("os_is_network_connected called with unsupported attempt_connection parameter (%d)\n", attempt);
    return;
  }
  // The system keeps its own connections; sockets and requests report their failures.
  RValue_SetBool(&r, true);
}

void F_AnalyticsEventExt(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* a) {
  if (argc > 0) QXGetArgString(a, 0);
  for (int i = 1; i + 1 < argc; i += 2) {
    if (a[i].kind != VALUE_STRING || !(a[i + 1].kind == VALUE_REAL || a[i + 1].kind == VALUE_INT32 ||
                                       a[i + 1].kind == VALUE_INT64 || a[i + 1].kind == VALUE_BOOL)) {
      ReportRuntimeError("malformed analytics parameter must be string, number pair");
      return;
    }
  }
}

void F_KtsReleaseMode(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) { SetReleaseMode(QXGetArgReal(a, 0) >= 0.5); }

void F_StubString(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetStringCopy(&r, ""); }

// The video built-ins forward to the video player.
void F_VideoOpen(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Video_Open(QXGetArgString(a, 0));
  Real(r, 0);
}
void F_VideoClose(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Video_Close();
  Real(r, 0);
}
void F_VideoPause(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Video_Pause();
  Real(r, 0);
}
void F_VideoResume(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Video_Resume();
  Real(r, 0);
}
void F_VideoSetVolume(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Video_SetVolume(QXGetArgReal(a, 0));
  Real(r, 0);
}
void F_VideoEnableLoop(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Video_EnableLoop(QXGetArgReal(a, 0));
  Real(r, 0);
}
void F_VideoSeekTo(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Video_SeekTo(QXGetArgReal(a, 0));
  Real(r, 0);
}
void F_VideoGetDuration(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, Video_GetDuration()); }
void F_VideoGetPosition(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, Video_GetPosition()); }
void F_VideoGetStatus(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, Video_GetStatus()); }
void F_VideoIsLooping(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, Video_IsLooping() ? 1 : 0); }
void F_VideoGetVolume(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, Video_GetVolume()); }
// [status, surface, -1]. No player ever exists on this platform, so no frame is
// shown: without one the answer is [status, -1, -1], and a frame that cannot be copied
// answers [-1, -1, -1].
void F_VideoDraw(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  const int status = Video_GetDrawStatus();
  const double values[3] = {status != 0 ? double(status) : -1.0, -1.0, -1.0};
  Array_CreateReals(&r, 3, values);
}

}  // namespace

int IO_Mouse_GetRawX(int device) { return device >= 0 && device < IO_DEVICE_COUNT ? g_IO.current.x[device] : 0; }
int IO_Mouse_GetRawY(int device) { return device >= 0 && device < IO_DEVICE_COUNT ? g_IO.current.y[device] : 0; }

void OS_RegisterDeviceFunctions(OSRegisterStage stage) {
  switch (stage) {
    case OS_REGISTER_VIRTUAL_KEYS:
      Function_Register("Vantreo_AddVirtualKey", F_VirtualKeyAdd, 5, true);
      Function_Register("virtual_key_add", F_VirtualKeyAdd, 5, true);
      Function_Register("Vantreo_DeleteVirtualKey", F_VirtualKeyDelete, 1, true);
      Function_Register("virtual_key_delete", F_VirtualKeyDelete, 1, true);
      Function_Register("Vantreo_ShowVirtualKey", F_VirtualKeyShow, 1, true);
      Function_Register("virtual_key_show", F_VirtualKeyShow, 1, true);
      Function_Register("Vantreo_HideVirtualKey", F_VirtualKeyHide, 1, true);
      Function_Register("virtual_key_hide", F_VirtualKeyHide, 1, true);
      Function_Register("cloud_file_save", F_CloudFileSave, 2, true);
      Function_Register("cloud_string_save", F_CloudStringSave, 2, true);
      Function_Register("cloud_synchronise", F_CloudSynchronise, 0, true);
      break;
    case OS_REGISTER_QUERIES:
      Function_Register("shop_leave_rating", F_ShopLeaveRating, 4, true);
      Function_Register("Vantreo_GetTimer", F_GetTimer, 0, true);
      Function_Register("get_timer", F_GetTimer, 0, true);
      Function_Register("Vantreo_GetDevice", F_GetDevice, 0, true);
      // The display-orientation built-in under its second name.
      if (const int at = Function_FindBuiltin("display_get_orientation"); at >= 0) {
        Function_Register("Vantreo_GetCPUDetails", g_Functions.entries[at].fn, 0, true);
      }
      Function_Register("Vantreo_GetConfig", F_OsGetConfig, 0, true);
      Function_Register("os_get_config", F_OsGetConfig, 0, true);
      Function_Register("os_get_info", F_OsGetInfo, 0, true);
      Function_Register("os_get_language", F_OsGetLanguage, 0, true);
      Function_Register("os_get_region", F_OsGetRegion, 0, true);
      Function_Register("code_is_compiled", F_CodeIsCompiled, 0, true);
      Function_Register("display_get_dpi_x", F_DpiX, 0, true);
      Function_Register("display_get_dpi_y", F_DpiY, 0, true);
      OS_RegisterGUIFunctions();
      Function_Register("Vantreo_MouseCheckButton", F_DeviceMouseCheckButton, 2, true);
      Function_Register("device_mouse_check_button", F_DeviceMouseCheckButton, 2, true);
      Function_Register("Vantreo_MouseCheckButtonPressed", F_DeviceMouseCheckButtonPressed, 2, true);
      Function_Register("device_mouse_check_button_pressed", F_DeviceMouseCheckButtonPressed, 2, true);
      Function_Register("Vantreo_MouseCheckButtonReleased", F_DeviceMouseCheckButtonReleased, 2, true);
      Function_Register("device_mouse_check_button_released", F_DeviceMouseCheckButtonReleased, 2, true);
      Function_Register("Vantreo_MouseX", F_DeviceMouseX, 1, true);
      Function_Register("device_mouse_x", F_DeviceMouseX, 1, true);
      Function_Register("Vantreo_MouseY", F_DeviceMouseY, 1, true);
      Function_Register("device_mouse_y", F_DeviceMouseY, 1, true);
      Function_Register("Vantreo_MouseXRaw", F_DeviceMouseRawX, 1, true);
      Function_Register("device_mouse_raw_x", F_DeviceMouseRawX, 1, true);
      Function_Register("Vantreo_MouseYRaw", F_DeviceMouseRawY, 1, true);
      Function_Register("device_mouse_raw_y", F_DeviceMouseRawY, 1, true);
      OS_RegisterGUIMouseFunctions();
      Function_Register("Vantreo_GetTiltX", F_Zero, 0, true);
      Function_Register("device_get_tilt_x", F_Zero, 0, true);
      Function_Register("Vantreo_GetTiltY", F_Zero, 0, true);
      Function_Register("device_get_tilt_y", F_Zero, 0, true);
      Function_Register("Vantreo_GetTiltZ", F_Zero, 0, true);
      Function_Register("device_get_tilt_z", F_Zero, 0, true);
      Function_Register("Vantreo_IsKeypadOpen", F_Zero, 0, true);
      Function_Register("device_is_keypad_open", F_Zero, 0, true);
      Function_Register("os_is_paused", F_OsIsPaused, 0, true);
      Function_Register("window_has_focus", F_WindowHasFocus, 0, true);
      break;
    case OS_REGISTER_SWITCHES:
      Function_Register("os_is_network_connected", F_OsIsNetworkConnected, 0, true);
      Function_Register("os_powersave_enable", F_Nothing, 1, true);
      Function_Register("os_lock_orientation", F_Zero, 1, true);
      Function_Register("os_set_orientation_lock", F_Zero, 2, true);
      Function_Register("analytics_event", F_Nothing, 1, true);
      Function_Register("analytics_event_ext", F_AnalyticsEventExt, -1, true);
      Function_Register("kts_release_mode", F_KtsReleaseMode, 1, true);
      OS_RegisterSurfaceFunctions();
      Function_Register("extension_stubfunc_string", F_StubString, 0, true);
      Function_Register("qrv_record_input_playback", F_QrvRecordInputPlayback, 1, true);
      Function_Register("qrv_save_input_playback", F_QrvSaveInputPlayback, 1, true);
      Function_Register("qrv_input_playback", F_QrvInputPlayback, 1, true);
      Function_Register("video_open", F_VideoOpen, 1, true);
      Function_Register("video_set_volume", F_VideoSetVolume, 1, true);
      Function_Register("video_enable_loop", F_VideoEnableLoop, 1, true);
      Function_Register("video_seek_to", F_VideoSeekTo, 1, true);
      Function_Register("video_close", F_VideoClose, 0, true);
      Function_Register("video_draw", F_VideoDraw, 0, true);
      Function_Register("video_pause", F_VideoPause, 0, true);
      Function_Register("video_resume", F_VideoResume, 0, true);
      Function_Register("video_get_duration", F_VideoGetDuration, 0, true);
      Function_Register("video_get_position", F_VideoGetPosition, 0, true);
      Function_Register("video_get_status", F_VideoGetStatus, 0, true);
      Function_Register("video_get_format", F_Zero, 0, true);
      Function_Register("video_is_looping", F_VideoIsLooping, 0, true);
      Function_Register("video_get_volume", F_VideoGetVolume, 0, true);
      break;
  }
}

namespace {
void F_Win8Stub(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Console_DebugPrintf("Windows8 functionality not supported\n");
  RValue_SetReal(&r, 0);
}
void F_UwpStub(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Console_DebugPrintf("Windows UWP functionality not supported\n");
  RValue_SetReal(&r, 0);
}
}  // namespace

void Win8_RegisterStubs() {
  static const struct {
    const char* name;
    int argc;
  } win8[] = {{"win8_livetile_tile_notification", 4}, {"win8_livetile_tile_clear", 0},
              {"win8_livetile_badge_notification", 1}, {"win8_livetile_badge_clear", 0},
              {"win8_livetile_queue_enable", 1}, {"win8_appbar_enable", 1}, {"win8_appbar_add_element", 6},
              {"win8_appbar_remove_element", 1}, {"win8_share_image", 3}, {"win8_share_screenshot", 2},
              {"win8_share_file", 3}, {"win8_share_url", 3}, {"win8_share_text", 3},
              {"win8_settingscharm_add_entry", 2}, {"win8_settingscharm_add_html_entry", 3},
              {"win8_settingscharm_add_xaml_entry", 4}, {"win8_settingscharm_set_xaml_property", 4},
              {"win8_settingscharm_get_xaml_property", 3}, {"win8_settingscharm_remove_entry", 1},
              {"win8_search_enable", 1}, {"win8_search_disable", 0}, {"win8_search_add_suggestions", 1},
              {"win8_device_touchscreen_available", 0}, {"win8_secondarytile_pin", 8},
              {"win8_secondarytile_delete", 1}, {"win8_secondarytile_badge_notification", 2},
              {"win8_livetile_notification_begin", 1}, {"win8_livetile_notification_secondary_begin", 2},
              {"win8_livetile_notification_expiry", 1}, {"win8_livetile_notification_tag", 1},
              {"win8_livetile_notification_text_add", 1}, {"win8_livetile_notification_image_add", 1},
              {"win8_livetile_notification_end", 0}},
    uwp[] = {{"uwp_livetile_tile_clear", 0}, {"uwp_livetile_badge_notification", 1}, {"uwp_livetile_badge_clear", 0},
             {"uwp_livetile_queue_enable", 1}, {"uwp_secondarytile_pin", 8}, {"uwp_secondarytile_delete", 1},
             {"uwp_secondarytile_badge_notification", 2}, {"uwp_secondarytile_tile_clear", 1},
             {"uwp_secondarytile_badge_clear", 1}, {"uwp_livetile_notification_begin", 1},
             {"uwp_livetile_notification_secondary_begin", 2}, {"uwp_livetile_notification_expiry", 1},
             {"uwp_livetile_notification_tag", 1}, {"uwp_livetile_notification_text_add", 1},
             {"uwp_livetile_notification_image_add", 1}, {"uwp_livetile_notification_end", 0},
             {"uwp_livetile_notification_template_add", 1}, {"uwp_appbar_enable", 1},
             {"uwp_appbar_add_element", 7}, {"uwp_appbar_remove_element", 1},
             {"uwp_device_touchscreen_available", 0}};
  for (const auto& e : win8) Function_Register(e.name, F_Win8Stub, e.argc, true);
  for (const auto& e : uwp) Function_Register(e.name, F_UwpStub, e.argc, true);
}
