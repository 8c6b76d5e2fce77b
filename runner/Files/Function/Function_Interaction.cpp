// The interaction group: the keyboard and mouse queries over the frame's input
// snapshot, the key map, input clearing, the script dialogs and the high-score table.
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/IO/Gesture.h"
#include "Platform/MemoryManager.h"
#include "Files/Debug/Debugger.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/IO/Dialogs.h"
#include "Files/IO/IO.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Run_Score.h"
#include "RunnerMain.h"
#include "Window.h"
#include "host/HostEvents.h"
#include "host/HostKeys.h"

InteractionState g_Interaction;

namespace {

// Key 0: no key has the flag; key 1: some key has it; 2-255 that key; else 0.
bool KeyQuery(const uint8_t* table, int64_t key) {
  if (key == 0 || key == 1) {
    bool any = false;
    for (int k = 0; k < IO_KEY_COUNT && !any; ++k) any = table[k] != 0;
    return key == 0 ? !any : any;
  }
  return key >= 2 && key < IO_KEY_COUNT && table[key] != 0;
}

// Button 0: none of 1-5 in that state; -1: any; 1-5 that button; else 0.
bool ButtonQuery(bool (*flag)(int, int), int device, int button) {
  if (button == 0 || button == -1) {
    bool any = false;
    for (int b = 1; b <= IO_BUTTON_COUNT && !any; ++b) any = flag(b, device);
    return button == 0 ? !any : any;
  }
  return button >= 1 && button <= IO_BUTTON_COUNT && flag(button, device);
}

// The value printed as text.
std::string TextOf(const RValue* v) {
  char* start = nullptr;
  char* pos = nullptr;
  int capacity = 0;
  RValue_AppendText(&pos, &start, &capacity, v);
  std::string text = start ? start : "";
  MemFree(start);
  return text;
}

const char* Caption() { return g_Interaction.caption.c_str(); }

// While a modal dialog blocks the game thread a connected debugger is still served.
struct DebuggerServed {
  bool on = Debug_IsConnected();
  DebuggerServed() {
    if (on) Debug_StartDialogThread();
  }
  ~DebuggerServed() {
    if (on) Debug_StopDialogThread();
  }
};

void SetBool(RValue& result, bool b) { RValue_SetReal(&result, b ? 1.0 : 0.0); }

}  // namespace

bool IO_CheckMouseButton(int device, int button) { return ButtonQuery(IO_Mouse_Button_Down, device, button); }
bool IO_CheckMouseButtonPressed(int device, int button) { return ButtonQuery(IO_Mouse_Button_Pressed, device, button); }
bool IO_CheckMouseButtonReleased(int device, int button) {
  return ButtonQuery(IO_Mouse_Button_Released, device, button);
}

bool KTS_keyboard_check(uint64_t key) { return key <= 255 && KeyQuery(g_IO.current.keyDown, int64_t(key)); }

bool KTS_keyboard_check_direct(int32_t key) {
  RValue args[1];
  RValue_InitReal(&args[0], key);
  RValue result;
  RValue_InitUndefined(&result);
  F_KeyboardCheckDirect(result, nullptr, nullptr, 1, args);
  return result.kind != VALUE_UNDEFINED && result.v64 != 0;
}

void F_ShowMessage(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  {
    DebuggerServed served;
    ShowMessageDialog(Caption(), TextOf(&args[0]).c_str());
  }
  IO_Clear();
}

void F_ShowQuestion(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  {
    DebuggerServed served;
    SetBool(result, ShowQuestion(Caption(), TextOf(&args[0]).c_str()));
  }
  IO_Clear();
}

void F_ShowMessageAsync(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, ShowMessageAsync(Caption(), TextOf(&args[0]).c_str()));
  IO_Clear();
}

void F_ShowQuestionAsync(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, ShowQuestionAsync(Caption(), TextOf(&args[0]).c_str()));
  IO_Clear();
}

void F_GetString(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const std::string prompt = QXGetArgString(args, 0);
  std::string text;
  bool ok = false;
  {
    DebuggerServed served;
    ok = InputQuery(Caption(), prompt.c_str(), TextOf(&args[1]).c_str(), &text);
  }
  if (!ok) text.clear();
  RValue_SetStringCopy(&result, text.c_str());
  IO_Clear();
}

void F_GetInteger(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const std::string prompt = QXGetArgString(args, 0);
  std::string text;
  bool ok = false;
  {
    DebuggerServed served;
    ok = InputQuery(Caption(), prompt.c_str(), TextOf(&args[1]).c_str(), &text);
  }
  if (ok) {
    RValue_SetReal(&result, std::atof(text.c_str()));
  } else {
    RValue_SetUndefined(&result);
  }
  IO_Clear();
}

void F_GetStringAsync(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const std::string prompt = QXGetArgString(args, 0);
  RValue_SetReal(&result, InputQueryAsync(Caption(), prompt.c_str(), TextOf(&args[1]).c_str()));
}

void F_GetLoginAsync(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const std::string user = QXGetArgString(args, 0);
  const std::string password = QXGetArgString(args, 1);
  RValue_SetReal(&result, LoginQueryAsync(user.c_str(), password.c_str()));
}

namespace {
void FileDialog(RValue& result, int argc, RValue* args, bool save) {
  const std::string filter = QXGetArgString(args, 0);
  const std::string name = QXGetArgString(args, 1);
  std::string folder, title;
  if (argc >= 4) {
    folder = QXGetArgString(args, 2);
    title = QXGetArgString(args, 3);
  }
  const char* f = argc >= 4 ? folder.c_str() : nullptr;
  const char* t = argc >= 4 ? title.c_str() : nullptr;
  const std::string path = save ? DoGetSaveFileName(filter.c_str(), name.c_str(), f, t)
                                : DoGetOpenFileName(filter.c_str(), name.c_str(), f, t);
  RValue_SetStringCopy(&result, path.c_str());
  IO_Clear();
}
}  // namespace

void F_GetOpenFilename(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  FileDialog(result, argc, args, false);
}

void F_GetSaveFilename(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  FileDialog(result, argc, args, true);
}

void F_ShowError(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const std::string message = QXGetArgString(args, 0);
  QXGetArgBool(args, 1);
  // Verbatim: the message is an argument of the format, never the format itself.
  ReportRuntimeError("%s", message.c_str());
}

void F_ShowInfo(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Console_DebugPrintf("show_info(str) not supported\n");
  IO_Clear();
}

void F_LoadInfo(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  Console_DebugPrintf("load_info(str) not supported\n");
  RValue_SetReal(&result, 0);
}

void F_DrawHighscore(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int x1 = QXGetArgInt32(args, 0);
  const int y1 = QXGetArgInt32(args, 1);
  const int x2 = QXGetArgInt32(args, 2);
  const int y2 = QXGetArgInt32(args, 3);
  const int row = (y2 - y1) / 10;
  for (int place = 1; place <= 10; ++place) {
    const float y = float(y1 + (place - 1) * row);
    const char* name = HighScore_Name(place);
    GR_Draw_Text(float(x1), y, name ? name : "", -1, -1);
    const std::string score = std::to_string(HighScore_Value(place));
    GR_Draw_Text(float(x2 - Text_Width(score.c_str(), -1)), y, score.c_str(), -1, -1);
  }
}

void F_KeyboardGetNumlock(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  SetBool(result, Host_NumLockOn());
}

// Changing the system's lock state is not the game's business: nothing happens.
void F_KeyboardSetNumlock(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) { QXGetArgBool(args, 0); }

namespace {
// A key event for this game only: it goes through the window procedure like a typed key.
void InjectKey(int key, bool down) {
  if (key < 1 || key > 255) return;
  Host_PushEvent(HostEvent{.kind = down ? HOST_EVENT_KEY_DOWN : HOST_EVENT_KEY_UP, .key = key});
}
}  // namespace

void F_KeyboardKeyPress(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  InjectKey(QXGetArgInt32(args, 0), true);
}

void F_KeyboardKeyRelease(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  InjectKey(QXGetArgInt32(args, 0), false);
}

void F_KeyboardSetMap(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  IO_SetKeyMap(QXGetArgInt32(args, 0), QXGetArgInt32(args, 1));
}

void F_KeyboardGetMap(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, IO_GetKeyMap(QXGetArgInt32(args, 0)));
}

void F_KeyboardUnsetMap(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {
  for (int k = 0; k < IO_KEY_COUNT; ++k) IO_SetKeyMap(k, k);
}

void F_KeyboardCheck(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  SetBool(result, KeyQuery(g_IO.current.keyDown, QXGetArgInt32(args, 0)));
}

void F_KeyboardCheckPressed(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  SetBool(result, KeyQuery(g_IO.current.keyPressed, QXGetArgInt32(args, 0)));
}

void F_KeyboardCheckReleased(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  SetBool(result, KeyQuery(g_IO.current.keyReleased, QXGetArgInt32(args, 0)));
}

// The keyboard of the game window at this moment; while the window lacks the focus
// nothing is held, so keys typed into other programs are never read.
void F_KeyboardCheckDirect(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int key = QXGetArgInt32(args, 0);
  bool held = false;
  if (key == 1) {
    for (int k = 8; k <= 254 && !held; ++k) held = Host_KeyHeldNow(k);
  } else if (key >= 2) {
    held = Host_KeyHeldNow(key);
  }
  RValue_SetBool(&result, held);
}

void F_MouseCheckButton(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  SetBool(result, IO_CheckMouseButton(0, QXGetArgInt32(args, 0)));
}

void F_MouseCheckButtonPressed(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  SetBool(result, IO_CheckMouseButtonPressed(0, QXGetArgInt32(args, 0)));
}

void F_MouseCheckButtonReleased(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  SetBool(result, IO_CheckMouseButtonReleased(0, QXGetArgInt32(args, 0)));
}

void F_MouseWheelUp(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { SetBool(result, IO_MouseWheelUp(0)); }

void F_MouseWheelDown(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  SetBool(result, IO_MouseWheelDown(0));
}

void F_KeyboardClear(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int key = QXGetArgInt32(args, 0);
  ProcessMessages();
  IO_ClearKey(key);
}

void F_MouseClear(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int button = QXGetArgInt32(args, 0);
  ProcessMessages();
  if (button == -1) {
    for (int b = 1; b <= IO_BUTTON_COUNT; ++b) IO_Mouse_Clear_Button(b, 0);
  } else {
    IO_Mouse_Clear_Button(button, 0);
  }
}

void F_IoClear(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {
  ProcessMessages();
  IO_Clear();
}

void F_DeviceMouseDbclickEnable(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  g_Interaction.doubleClick = argc > 0 ? QXGetArgBool(args, 0) : true;
}

void F_InteractionNothing(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}

void InitInteractionFunctions() {
  const char* caption = g_GameFile.caption;
  g_Interaction.caption = caption ? caption : "Made with Kettleworks";
  Function_Register("show_message", F_ShowMessage, 1, true);
  Function_Register("show_question", F_ShowQuestion, 1, true);
  Function_Register("show_message_async", F_ShowMessageAsync, 1, true);
  Function_Register("show_question_async", F_ShowQuestionAsync, 1, true);
  Function_Register("show_error", F_ShowError, 2, true);
  Function_Register("show_info", F_ShowInfo, 0, true);
  Function_Register("load_info", F_LoadInfo, 1, true);
  Function_Register("highscore_clear", F_HighscoreClear, 0, true);
  Function_Register("highscore_add", F_HighscoreAdd, 2, true);
  Function_Register("highscore_value", F_HighscoreValue, 1, true);
  Function_Register("highscore_name", F_HighscoreName, 1, true);
  Function_Register("draw_highscore", F_DrawHighscore, 4, true);
  Function_Register("get_integer", F_GetInteger, 2, true);
  Function_Register("get_integer_async", F_GetStringAsync, 2, true);
  Function_Register("get_string", F_GetString, 2, true);
  Function_Register("get_string_async", F_GetStringAsync, 2, true);
  Function_Register("get_login_async", F_GetLoginAsync, 2, true);
  Function_Register("get_open_filename", F_GetOpenFilename, 2, true);
  Function_Register("get_save_filename", F_GetSaveFilename, 2, true);
  Function_Register("get_open_filename_ext", F_GetOpenFilename, 4, true);
  Function_Register("get_save_filename_ext", F_GetSaveFilename, 4, true);
  Function_Register("keyboard_get_numlock", F_KeyboardGetNumlock, 0, true);
  Function_Register("keyboard_set_numlock", F_KeyboardSetNumlock, 1, true);
  Function_Register("keyboard_key_press", F_KeyboardKeyPress, 1, true);
  Function_Register("keyboard_key_release", F_KeyboardKeyRelease, 1, true);
  Function_Register("keyboard_set_map", F_KeyboardSetMap, 2, true);
  Function_Register("keyboard_get_map", F_KeyboardGetMap, 1, true);
  Function_Register("keyboard_unset_map", F_KeyboardUnsetMap, 0, true);
  Function_Register("keyboard_check", F_KeyboardCheck, 1, true);
  Function_Register("keyboard_check_pressed", F_KeyboardCheckPressed, 1, true);
  Function_Register("keyboard_check_released", F_KeyboardCheckReleased, 1, true);
  Function_Register("keyboard_check_direct", F_KeyboardCheckDirect, 1, true);
  Function_Register("mouse_check_button", F_MouseCheckButton, 1, true);
  Function_Register("mouse_check_button_pressed", F_MouseCheckButtonPressed, 1, true);
  Function_Register("mouse_check_button_released", F_MouseCheckButtonReleased, 1, true);
  Function_Register("mouse_wheel_up", F_MouseWheelUp, 0, true);
  Function_Register("mouse_wheel_down", F_MouseWheelDown, 0, true);
  if (g_GameFile.major >= 2) {
    Function_Register("keyboard_virtual_show", F_InteractionNothing, 4, true);
    Function_Register("keyboard_virtual_hide", F_InteractionNothing, 0, true);
    Function_Register("keyboard_virtual_status", F_InteractionNothing, 0, true);
    Function_Register("keyboard_virtual_height", F_InteractionNothing, 0, true);
  }
  Function_Register("keyboard_clear", F_KeyboardClear, 1, true);
  Function_Register("mouse_clear", F_MouseClear, 1, true);
  Function_Register("io_clear", F_IoClear, 0, true);
  Function_Register("device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0, true);
  Function_Register("browser_input_capture", F_InteractionNothing, 1, true);
  if (g_GameFile.major >= 2) Gesture_RegisterFunctions();
}
