// The interaction group over the frame's input snapshot, and the script dialogs with
// the scripted provider of headless runs.
#include <string>
#include <vector>

#include "Files/Function/Function_Interaction.h"
#include "Files/IO/Dialogs.h"
#include "Files/IO/IO.h"
#include "Files/IO/LoadSave.h"
#include "Files/Object/Event.h"
#include "Files/Run/Async.h"
#include "Files/Run/Options.h"
#include "Files/Support/Support_Data_Structures.h"
#include "MiscWorld.h"
#include "fixtures/MiniWorld.h"
#include "host/HostEvents.h"

using namespace misc;

namespace {

std::vector<std::string>& Delivered() {
  static std::vector<std::string> d;
  return d;
}

// The map's keys in a fixed order: {"id":0,"result":"1",...}.
void RecordDialog(QXObjectBase*, QXObjectBase*) {
  CDS_Map* map = DsMap_Get(g_Async.loadMap);
  std::string out = "{";
  for (const char* k : {"id", "result", "value", "status", "username", "password"}) {
    RValue key;
    RValue_InitUndefined(&key);
    RValue_SetStaticString(&key, k);
    CHashNode* n = map ? map->Find(&key) : nullptr;
    RValue_Destroy(&key);
    if (!n) continue;
    if (out.size() > 1) out += ",";
    out += "\"" + std::string(k) + "\":" + Show(n->value);
  }
  Delivered().push_back(out + "}");
}

class InteractionTest : public MiscTest {
 protected:
  InteractionTest() {
    g_Options.headless = true;
    InitInteractionFunctions();
    IO_Init();
    Delivered().clear();
  }
  void Frame() { IO_Update(); }
};

TEST_F(InteractionTest, KeyQueriesTakeZeroAsNoKeyAndOneAsAnyKey) {
  Frame();
  EXPECT_EQ(Text("keyboard_check", {Real(0)}), "1");
  EXPECT_EQ(Text("keyboard_check", {Real(1)}), "0");
  IO_OnKeyDown(65, 0, false);
  Frame();
  const struct {
    const char* fn;
    double key;
    const char* want;
  } frame1[] = {{"keyboard_check", 0, "0"},          {"keyboard_check", 1, "1"},
                {"keyboard_check", 65, "1"},         {"keyboard_check", 300, "0"},
                {"keyboard_check", -1, "0"},         {"keyboard_check_pressed", 1, "1"},
                {"keyboard_check_pressed", 65, "1"}, {"keyboard_check_released", 0, "1"}};
  for (const auto& c : frame1) EXPECT_EQ(Text(c.fn, {Real(c.key)}), c.want) << c.fn << " " << c.key;
  EXPECT_TRUE(KTS_keyboard_check(65));
  EXPECT_FALSE(KTS_keyboard_check(uint64_t(-1)));
  Frame();
  EXPECT_EQ(Text("keyboard_check_pressed", {Real(1)}), "0") << "pressed lasts one frame";
  EXPECT_EQ(Text("keyboard_check", {Real(65)}), "1");
  Call("keyboard_clear", {Real(65)});
  EXPECT_EQ(Text("keyboard_check", {Real(65)}), "0");
}

TEST_F(InteractionTest, MouseQueriesAndTheKeyMap) {
  Frame();
  EXPECT_EQ(Text("mouse_check_button", {Real(0)}), "1");
  EXPECT_EQ(Text("mouse_check_button", {Real(-1)}), "0");
  IO_OnMouseDown(2, 5, 5);
  Frame();
  EXPECT_EQ(Text("mouse_check_button", {Real(0)}), "0");
  EXPECT_EQ(Text("mouse_check_button", {Real(-1)}), "1");
  EXPECT_EQ(Text("mouse_check_button", {Real(2)}), "1");
  EXPECT_EQ(Text("mouse_check_button", {Real(6)}), "0");
  EXPECT_EQ(Text("mouse_check_button_pressed", {Real(2)}), "1");
  Call("mouse_clear", {Real(-1)});
  EXPECT_EQ(Text("mouse_check_button", {Real(-1)}), "0");

  Call("keyboard_set_map", {Real(300), Real(5)});
  EXPECT_EQ(Text("keyboard_get_map", {Real(300)}), "300");
  Call("keyboard_set_map", {Real(65), Real(66)});
  EXPECT_EQ(Text("keyboard_get_map", {Real(65)}), "66");
  Call("keyboard_unset_map", {});
  EXPECT_EQ(Text("keyboard_get_map", {Real(65)}), "65");
}

TEST_F(InteractionTest, InjectedKeysReachOnlyTheGameAndNumLockIsLeftAlone) {
  // The key comes back through the game's own event queue; nothing system-wide. The
  // window's own events (shown, focus) may be queued too: only key events count.
  HostEvent e;
  auto nextKey = [&e] {
    while (Host_PollEvent(&e)) {
      if (e.kind == HOST_EVENT_KEY_DOWN || e.kind == HOST_EVENT_KEY_UP) return true;
    }
    return false;
  };
  while (nextKey()) {
  }
  Call("keyboard_key_press", {Real(70)});
  ASSERT_TRUE(nextKey());
  EXPECT_EQ(e.kind, HOST_EVENT_KEY_DOWN);
  EXPECT_EQ(e.key, 70);
  Call("keyboard_key_release", {Real(300)});
  EXPECT_FALSE(nextKey()) << "codes outside 1-255 inject nothing";
  Call("keyboard_set_numlock", {Bool(true)});
  // Without a focused window nothing is held.
  EXPECT_EQ(Text("keyboard_check_direct", {Real(1)}), "false");
  EXPECT_FALSE(KTS_keyboard_check_direct(65));
}

TEST_F(InteractionTest, ModalDialogsTakeTheScriptedAnswers) {
  Dialog_PushScriptedAnswer({true, "12abc", ""});
  Dialog_PushScriptedAnswer({true, "2.5", ""});
  EXPECT_EQ(Text("get_integer", {Str("How many?"), Real(3)}), "12");
  EXPECT_EQ(Text("get_integer", {Str("How many?"), Real(3)}), "2.5");
  EXPECT_EQ(Text("get_integer", {Str("How many?"), Real(3)}), "undefined") << "no answer left: cancelled";
  EXPECT_EQ(Text("get_string", {Str("Name"), Str("x")}), "''");
  DialogAnswer keep;
  keep.ok = keep.keepDefault = true;
  Dialog_PushScriptedAnswer(keep);
  EXPECT_EQ(Text("get_string", {Str("Name"), Real(42)}), "'42'") << "the default confirmed untouched";
  Dialog_PushScriptedAnswer({true, "", ""});
  EXPECT_EQ(Text("show_question", {Str("Sure?")}), "1");
  EXPECT_EQ(Text("show_question", {Str("Sure?")}), "0");
  EXPECT_EQ(g_Dialog.shown.front(), "input:Made with Kettleworks:How many?");

  // File dialogs: "" when cancelled; a chosen path joins the read or write list.
  EXPECT_EQ(Text("get_open_filename", {Str("Text|*.txt"), Str("a.txt")}), "''");
  EXPECT_FALSE(FilePathList_Match(FILE_PATH_LIST_READ, "a.txt"));
  Dialog_PushScriptedAnswer({true, "/tmp/chosen.txt", ""});
  EXPECT_EQ(Text("get_save_filename_ext", {Str("Text|*.txt"), Str("a.txt"), Str("/tmp"), Str("Save")}),
            "'/tmp/chosen.txt'");
  EXPECT_TRUE(FilePathList_Match(FILE_PATH_LIST_WRITE, "/tmp/chosen.txt"));
  EXPECT_FALSE(FilePathList_Match(FILE_PATH_LIST_READ, "/tmp/chosen.txt"));
}

TEST_F(InteractionTest, ModalDialogsClearTheInputAfterwards) {
  IO_OnKeyDown(65, 0, false);
  IO_OnChar('a');
  Frame();
  Call("show_message", {Str("hello")});
  EXPECT_EQ(Text("keyboard_check", {Real(65)}), "0");
  EXPECT_EQ(g_IO.textLength, 0);
}

TEST_F(InteractionTest, AsynchronousDialogsAnswerInOrderThroughTheDialogEvent) {
  const int object = world.AddObject("listener");
  world.Handle(object, EVENT_OTHER, 63, RecordDialog);
  world.Link();
  world.Create(object);
  Dialog_PushScriptedAnswer({true, "", ""});
  Dialog_PushScriptedAnswer({true, "12.5", ""});
  Dialog_PushScriptedAnswer({true, "bob", "pw"});
  const RValue q = Call("show_question_async", {Str("Sure?")});
  const int first = int(q.val);
  Call("get_string_async", {Str("Value"), Str("1")});
  Call("get_login_async", {Str("u"), Str("p")});
  Call("show_message_async", {Str("done")});
  EXPECT_TRUE(Delivered().empty());
  Http_ProcessRequests();
  auto id = [&](int k) { return "{\"id\":" + std::to_string(first + k) + ","; };
  const std::vector<std::string> want = {id(0) + "\"result\":'1',\"value\":1,\"status\":1}",
                                         id(1) + "\"result\":'12.5',\"value\":12.5,\"status\":1}",
                                         id(2) + "\"status\":4,\"username\":'bob',\"password\":'pw'}",
                                         id(3) + "\"status\":1}"};
  EXPECT_EQ(Delivered(), want);
  EXPECT_TRUE(g_Dialog.queue.empty());
  DS_FreeAll();
}

TEST_F(InteractionTest, ShowErrorReportsThePercentSignVerbatim) {
  EXPECT_EQ(Error("show_error", {Str("100% %s %d broken"), Bool(false)}), "100% %s %d broken");
}

}  // namespace
