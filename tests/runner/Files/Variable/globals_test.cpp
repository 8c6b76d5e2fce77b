// The global list of the built-in variable table: its order and read-only entries,
// and what the accessors read and write (room state, score, lives and health, the
// script call's arguments, the input state, the clocks and the error state).
#include <set>
#include <string>

#include "Files/Code/Console.h"
#include "Files/IO/IO.h"
#include "Files/Object/Event.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/RoomChange.h"
#include "Files/Script/Script.h"
#include "Files/Variable/GlobalVariables.h"
#include "VarWorld.h"
#include "fixtures/FrameClock.h"
#include "host/HostDate.h"

namespace {

class GlobalsTest : public VarWorld {
 protected:
  void SetUp() override {
    world.Handle(enemy, EVENT_OTHER, 6, kwtest::MiniWorld::Trace);
    world.Handle(enemy, EVENT_OTHER, 9, kwtest::MiniWorld::Trace);
    VarWorld::SetUp();
    Variable_ResetGlobals();
    kwtest::MiniWorld::TraceLog().clear();
    Lines().clear();
    Console_SetLogCallback([](const char* text) { Lines().push_back(text); });
  }
  void TearDown() override { Console_SetLogCallback(nullptr); }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  // Reads and writes as compiled code does for variables that do not depend on self.
  static std::string G(const char* name, int index = ARRAY_INDEX_NO_INDEX) {
    RValueHolder out;
    if (!Variable_GetBuiltInByIndex(nullptr, Builtin(name), index, out.get())) return "failed";
    return Show(*out.get());
  }
  static void S(const char* name, const RValue& value, int index = ARRAY_INDEX_NO_INDEX) {
    RValue v = value;
    Variable_SetBuiltInByIndex(nullptr, Builtin(name), index, &v);
  }
  static void S(const char* name, double value, int index = ARRAY_INDEX_NO_INDEX) { S(name, Real(value), index); }
  RValue Text(const char* text) {
    texts_.emplace_back();
    RValue_InitString(&texts_.back().v, text);
    return texts_.back().v;
  }
  std::deque<RValueHolder> texts_;
};

TEST_F(GlobalsTest, TheTableEndsWithTheGlobalListAndThePlatformGroups) {
  EXPECT_EQ(g_Variables.builtinCount, 222);
  EXPECT_EQ(g_Variables.instanceBuiltinCount, 90);
  // Ids are positions: the compiled game resolves its names to them when it loads.
  const std::pair<const char*, int> ids[] = {
      {"argument_relative", 90}, {"argument", 91},       {"argument0", 92},        {"argument15", 107},
      {"argument_count", 108},   {"room", 115},          {"score", 120},           {"instance_id", 131},
      {"background_colour", 139}, {"view_camera", 174}, {"keyboard_string", 182}, {"caption_health", 189},
      {"current_time", 192},     {"event_type", 200},    {"audio_bus_main", 208},  {"os_type", 209},
      {"rollback_current_frame", 215}, {"wallpaper_config", 221}};
  for (const auto& [name, id] : ids) EXPECT_EQ(Variable_FindBuiltInIndex(name), id) << name;

  const std::set<std::string> readOnly = {
      "argument_relative", "argument_count", "debug_mode", "pointer_invalid", "pointer_null", "undefined", "NaN",
      "infinity", "room_first", "room_last", "game_id", "game_display_name", "game_project_name", "game_save_id",
      "working_directory", "temp_directory", "program_directory", "instance_count", "instance_id",
      "background_width", "background_height", "view_current", "mouse_x", "mouse_y", "fps", "fps_real",
      "current_time", "current_year", "current_month", "current_day", "current_weekday", "current_hour",
      "current_minute", "current_second", "event_type", "event_number", "event_object", "event_action",
      "application_surface", "audio_bus_main", "os_type", "os_device", "os_version", "os_browser", "browser_width",
      "browser_height", "rollback_current_frame", "rollback_confirmed_frame", "rollback_event_id",
      "rollback_event_param", "rollback_game_running", "rollback_api_server", "wallpaper_config"};
  std::set<std::string> found;
  for (int i = g_Variables.instanceBuiltinCount; i < g_Variables.builtinCount; ++i) {
    const BuiltinVariableEntry& e = g_Variables.builtins[i];
    EXPECT_NE(e.getter, nullptr) << e.name;
    EXPECT_EQ(e.settable, e.setter != nullptr) << e.name;
    if (!e.setter) found.insert(e.name);
  }
  EXPECT_EQ(found, readOnly);
  // The second spellings share the accessors.
  EXPECT_EQ(g_Variables.builtins[Builtin("background_colour")].getter, g_Variables.builtins[Builtin("background_color")].getter);
  EXPECT_EQ(g_Variables.builtins[Builtin("background_showcolour")].setter,
            g_Variables.builtins[Builtin("background_showcolor")].setter);
}

TEST_F(GlobalsTest, RoomSpeedRefusesSpeedsThatRoundToZero) {
  EXPECT_EQ(Raised([] { S("room_speed", 0.4); }), "Trying to set the room speed to a value <= 0.");
  EXPECT_EQ(Raised([] { S("room_speed", -3); }), "Trying to set the room speed to a value <= 0.");
  // The older timing keeps the speed in the room, truncated; the newer sets the game speed.
  S("room_speed", 30.7);
  EXPECT_EQ(world.Room().m_speed, 30);
  g_GameFile.modernRuntime = true;
  S("room_speed", 30.7);
  EXPECT_DOUBLE_EQ(g_FrameLoop.timer.speed, 30.7);
  EXPECT_EQ(G("room_speed"), "30.7");
}

TEST_F(GlobalsTest, LosingTheLastLifeOrHealthPerformsItsEventOnce) {
  Make(enemy);
  EXPECT_EQ(G("lives"), "-1");
  S("lives", 3);
  S("lives", 0);
  EXPECT_EQ(kwtest::MiniWorld::TraceLog(), (std::vector<std::string>{"enemy:7.6@enemy"}));
  S("lives", -1);
  EXPECT_EQ(kwtest::MiniWorld::TraceLog().size(), 1u) << "0 to -1 loses nothing";
  S("lives", 2.5);
  EXPECT_EQ(G("lives"), "2") << "rounded half to even";
  kwtest::MiniWorld::TraceLog().clear();
  EXPECT_EQ(G("health"), "100");
  S("health", 1);
  S("health", 0);
  S("health", -5);
  EXPECT_EQ(kwtest::MiniWorld::TraceLog(), (std::vector<std::string>{"enemy:7.9@enemy"}));
  // Game preparation puts score, lives and the cursor back.
  S("score", 10);
  S("cursor_sprite", 4);
  Variable_ResetGameGlobals();
  EXPECT_EQ(G("score") + " " + G("lives") + " " + G("cursor_sprite"), "0 -1 -1");
}

TEST_F(GlobalsTest, CaptionsTransitionsAndTheLegacyDisplay) {
  EXPECT_EQ(G("caption_score"), "\"\"");
  EXPECT_EQ(G("caption_health"), "\"Health: \"");
  S("caption_score", Text("Points: "));
  S("caption_score", Real(5));
  EXPECT_EQ(G("caption_score"), "\"Points: \"") << "a value that is no string is ignored";
  S("transition_kind", 4);
  EXPECT_EQ(G("transition_kind"), "0");
  ASSERT_FALSE(Lines().empty());
  EXPECT_EQ(Lines().back(),
            "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
  S("transition_steps", 9);
  EXPECT_EQ(G("transition_steps"), "0");
  EXPECT_EQ(G("show_score") + G("show_lives") + G("show_health"), "100");
  S("show_score", 0.4);
  EXPECT_EQ(G("show_score"), "0");
  EXPECT_TRUE(g_GlobalVars.scoreDisplayChosen);
}

TEST_F(GlobalsTest, TheScriptCallsArguments) {
  RValue args[2] = {Real(10), Real(0)};
  RValue_InitUndefined(&args[1]);
  RefDynamicArrayOfRValue* a = RefArray_New();
  RValue_SetArray(&args[1], a);
  RefArray_Resize(a, 3);
  RValue_SetReal(&a->m_pElements[1], 7);
  g_Call.arguments = args;
  g_Call.argumentCount = 2;
  EXPECT_EQ(G("argument_count"), "2");
  EXPECT_EQ(G("argument0"), "10");
  EXPECT_EQ(G("argument1", 1), "7");
  EXPECT_EQ(G("argument", 0), "10");
  EXPECT_EQ(G("argument3"), "undefined");
  S("argument3", 5);
  EXPECT_EQ(G("argument3"), "undefined") << "a write past the count is dropped";
  EXPECT_EQ(Raised([] { G("argument", 3); }), "illegal access of argument, argument is not provided to script");
  EXPECT_EQ(Raised([] { G("argument"); }), "illegal access of argument, argument is not provided to script");
  S("argument", 11, 20);
  EXPECT_EQ(G("argument0"), "11") << "an index outside 0-15 writes argument 0";
  S("argument1", 8, 2);
  EXPECT_EQ(G("argument1", 2), "8");
  EXPECT_EQ(G("argument_relative"), "0");
  RValue_Clear(&args[1]);
}

TEST_F(GlobalsTest, RoomInstancesAndViews) {
  CInstance* first = Make(enemy);
  CInstance* second = Make(boss);
  EXPECT_EQ(G("instance_count"), "2");
  EXPECT_EQ(G("instance_id"), "-4") << "no index";
  EXPECT_EQ(G("instance_id", 0), std::to_string(first->id));
  EXPECT_EQ(G("instance_id", 1), std::to_string(second->id));
  EXPECT_EQ(G("instance_id", 2), "-4");
  EXPECT_EQ(G("instance_id", -1), "-4");
  S("view_xview", 33, 8);
  EXPECT_EQ(G("view_xview", 0), "33") << "view 8 is view 0";
  S("view_wport", 100.5, 3);
  EXPECT_EQ(G("view_wport", 3), "100");
  S("background_colour", 0x123456);
  EXPECT_EQ(G("background_color"), Show(Real(0x123456)));
  S("background_x", 4.5, 9);
  EXPECT_EQ(G("background_x", 0), "4.5");
  S("room_caption", Text("Hello"));
  EXPECT_EQ(G("room_caption"), "\"Hello\"");
  S("room_caption", Real(1));
  EXPECT_EQ(G("room_caption"), "\"\"");
  S("room_width", 801.5);
  EXPECT_EQ(G("room_width"), "802");
  // Without a room.
  CRoom* saved = g_Room.current;
  g_Room.current = nullptr;
  EXPECT_EQ(G("view_xview") + G("view_camera") + G("room_width") + G("instance_id", 0) + G("instance_count") +
                G("view_current"),
            "-10-1-4-1-1");
  S("room_width", 5);  // nothing to change
  g_Room.current = saved;
  // A room that does not exist ends the game.
  EXPECT_EQ(Raised([] { S("room", 42.4); }), "Unexisting room number: 42");
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_ABORT);
}

TEST_F(GlobalsTest, InputVariablesReachTheInputState) {
  S("keyboard_string", Text("h\xC3\xA9llo \xF0\x9F\x99\x82"));
  EXPECT_EQ(G("keyboard_string"), "\"h\xC3\xA9llo \xF0\x9F\x99\x82\"");
  EXPECT_EQ(g_IO.textLength, 8) << "the emoji takes two UTF-16 units";
  S("keyboard_string", Real(3));
  EXPECT_EQ(G("keyboard_string"), "\"\"");
  const std::string longText(1500, 'k');
  S("keyboard_string", Text(longText.c_str()));
  EXPECT_EQ(G("keyboard_string"), "\"" + std::string(1024, 'k') + "\"");
  S("keyboard_lastchar", Text("Qx"));
  EXPECT_EQ(G("keyboard_lastchar"), "\"Q\"");
  IO_OnChar(0xE9);
  IO_StartFrame();
  EXPECT_EQ(G("keyboard_lastchar"), "\"\xC3\xA9\"");
  S("keyboard_key", 65);
  EXPECT_EQ(G("keyboard_key"), "65");
  S("keyboard_key", 300);
  EXPECT_EQ(G("keyboard_key"), "65") << "256 and above are ignored";
  S("mouse_button", 2);
  EXPECT_EQ(G("mouse_button"), "2");
  S("mouse_button", 9);
  EXPECT_EQ(G("mouse_button"), "2");
}

TEST_F(GlobalsTest, ClocksAndTheCalendar) {
  FrameClock clock;
  clock.Install();
  clock.Advance(2500700);
  EXPECT_EQ(G("current_time"), "2500");
  HostDateFields now{};
  ASSERT_TRUE(Host_DateSplit(Host_DateNow(), false, &now));
  EXPECT_EQ(G("current_year"), std::to_string(now.year));
  EXPECT_EQ(G("current_month"), std::to_string(now.month));
  EXPECT_EQ(G("current_weekday"), std::to_string(now.weekday));
  g_FrameLoop.fps = 58;
  EXPECT_EQ(G("fps"), "58");
}

TEST_F(GlobalsTest, ConstantsErrorsAndFolders) {
  EXPECT_EQ(G("undefined"), "undefined");
  EXPECT_EQ(G("NaN"), "nan");
  EXPECT_EQ(G("infinity"), "inf");
  EXPECT_EQ(G("pointer_null"), "kind 3");
  EXPECT_EQ(G("application_surface"), Show(Real((int32_t)0xFEEEDEAD)));
  RValueHolder size;
  ASSERT_TRUE(Variable_GetBuiltInByIndex(nullptr, Builtin("font_texture_page_size"), ARRAY_INDEX_NO_INDEX, size.get()));
  EXPECT_EQ(RValue_Kind(*size.get()), VALUE_INT64);
  EXPECT_EQ(size->v64, 1024);
  S("error_occurred", 0.7);
  EXPECT_EQ(G("error_occurred"), "1");
  S("error_last", Text("went wrong"));
  EXPECT_EQ(G("error_last"), "\"went wrong\"");
  EXPECT_EQ(G("game_display_name"), "\"Made with Kettleworks\"");
  const std::string folder = G("program_directory");
  EXPECT_EQ(folder.substr(folder.size() - 2), "/\"") << folder;
  const std::string temp = G("temp_directory");
  EXPECT_TRUE(temp.substr(temp.size() - 2) == "/\"" || temp.substr(temp.size() - 2) == "\\\"") << temp;
  EXPECT_EQ(G("event_action"), "0");
  EXPECT_EQ(G("os_type"), "0");
  EXPECT_EQ(G("rollback_confirmed_frame"), "kind 10");
}

}  // namespace
