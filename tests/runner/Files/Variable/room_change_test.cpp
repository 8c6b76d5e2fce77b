// Room and game change requests over the room table and the room order.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Debug/Debugger.h"
#include "Files/Room/Room.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/RoomChange.h"
#include "VarWorld.h"
#include "fixtures/Fakes.h"

namespace {
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}
void CaptureLine(const char* text) { Lines().push_back(text); }

struct EndLog {
  static inline std::vector<std::string> calls;
  static inline int endingSeen = 0;
};
void EndScriptA(QXObjectBase* self, QXObjectBase* other) {
  EndLog::calls.push_back(self == g_Globals.global && other == g_Globals.global ? "A on global" : "A");
  EndLog::endingSeen += g_Room.gameEnding ? 1 : 0;
}
void EndScriptB(QXObjectBase*, QXObjectBase*) { EndLog::calls.push_back("B"); }

class RoomChangeTest : public VarWorld {
 protected:
  int32_t endCodes[2] = {0, 0};

  void SetUp() override {
    VarWorld::SetUp();
    for (int i = 0; i < 4; ++i) Room_Add(new CRoom());
    const int32_t order[] = {2, 0, 1};  // room 3 exists but is not in the order
    Room_SetOrder(order, 3);
    g_Room.currentIndex = 0;
    Lines().clear();
    Console_SetLogCallback(CaptureLine);
    EndLog::calls.clear();
    EndLog::endingSeen = 0;
  }
  void TearDown() override {
    Console_SetLogCallback(nullptr);
  }

  // What a request does: the request afterwards and the error it raised.
  template <typename F>
  std::string Request(F fn) {
    g_Room.changeRequest = ROOM_CHANGE_NONE;
    g_Room.transitionKind = 5;
    std::string error = Raised(fn);
    return std::to_string(g_Room.changeRequest) + (error.empty() ? "" : " " + error);
  }
};

TEST_F(RoomChangeTest, RoomOrderAndTable) {
  EXPECT_EQ(Room_Number(), 4);
  EXPECT_TRUE(Room_Exists(3));
  EXPECT_FALSE(Room_Exists(4));
  EXPECT_FALSE(Room_Exists(-1));
  EXPECT_EQ(Room_First(), 2);
  EXPECT_EQ(Room_Last(), 1);
  EXPECT_EQ(Room_Next(2), 0);
  EXPECT_EQ(Room_Next(1), -1);
  EXPECT_EQ(Room_Next(3), -1);
  EXPECT_EQ(Room_Previous(0), 2);
  EXPECT_EQ(Room_Previous(2), -1);
  const int32_t one[] = {3};
  Room_SetOrder(one, 1);
  EXPECT_EQ(Room_First(), 3);
  EXPECT_EQ(Room_Next(3), -1);
}

TEST_F(RoomChangeTest, RequestsSetTheRoomOrEndTheGame) {
  struct Row {
    const char* what;
    int current;
    void (*request)();
    std::string expect;
  } rows[] = {
      {"goto an existing room", 0, [] { Room_RequestGoto(3); }, "3"},
      {"goto a room that does not exist", 0, [] { Room_RequestGoto(7); }, "-400 Unexisting room number: 7"},
      {"goto a negative room", 0, [] { Room_RequestGoto(-2); }, "-400 Unexisting room number: -2"},
      {"next", 2, Room_RequestNext, "0"},
      {"next in the last room", 1, Room_RequestNext, "-400 Moving to next room after the last room."},
      {"previous", 1, Room_RequestPrevious, "0"},
      {"previous in the first room", 2, Room_RequestPrevious, "-400 Moving to previous room before the first room."},
      {"restart", 0, Game_RequestRestart, "-200"},
  };
  for (const Row& r : rows) {
    g_Room.currentIndex = r.current;
    EXPECT_EQ(Request(r.request), r.expect) << r.what;
  }
  // Every room request resets the transition kind.
  Request([] { Room_RequestGoto(1); });
  EXPECT_EQ(g_Room.transitionKind, 0);
}

TEST_F(RoomChangeTest, NoRoomChangeWhileTheGameEnds) {
  for (int ending : {ROOM_CHANGE_END_GAME, ROOM_CHANGE_ABORT}) {
    Lines().clear();
    g_Room.changeRequest = ending;
    g_Room.transitionKind = 5;
    EXPECT_EQ(Raised([] { Room_RequestGoto(99); }), "");
    EXPECT_EQ(g_Room.changeRequest, ending);
    EXPECT_EQ(g_Room.transitionKind, 5);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Unable to change room when exiting the game\n"}));
  }
}

TEST_F(RoomChangeTest, RestartTellsTheDebuggerOnlyInTheModernRuntime) {
  auto messages = [] {
    std::vector<std::string> out;
    for (int i = 0; i < g_Debugger.messageCount; ++i) {
      out.push_back(std::to_string(g_Debugger.messages[i].kind) + " " + g_Debugger.messages[i].text);
    }
    return out;
  };
  Game_RequestRestart();
  EXPECT_TRUE(messages().empty());
  g_GameFile.modernRuntime = true;
  g_GameFile.debuggerDisabled = true;
  Game_RequestRestart();
  EXPECT_TRUE(messages().empty());
  g_GameFile.debuggerDisabled = false;
  Game_RequestRestart();
  EXPECT_EQ(messages(), (std::vector<std::string>{"2 Game restarted"}));
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_RESTART);
}

TEST_F(RoomChangeTest, GameEndRunsTheGameEndScriptsOnce) {
  endCodes[0] = CodeLink_Register("kts_Object_end_a", EndScriptA);
  endCodes[1] = CodeLink_Register("kts_Object_end_b", EndScriptB);
  g_GameChunks.gameEndCodes = reinterpret_cast<const uint8_t*>(endCodes);
  g_GameChunks.gameEndCount = 2;

  g_Room.debuggerRestartPending = true;
  Game_End();
  EXPECT_TRUE(EndLog::calls.empty());
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_NONE);
  g_Room.debuggerRestartPending = false;

  Game_End();
  EXPECT_EQ(EndLog::calls, (std::vector<std::string>{"A on global", "B"}));
  EXPECT_EQ(EndLog::endingSeen, 1);
  EXPECT_FALSE(g_Room.gameEnding);
  EXPECT_EQ(g_GameChunks.gameEndCount, -1);
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_END_GAME);

  g_Room.changeRequest = ROOM_CHANGE_NONE;
  Game_End();
  EXPECT_EQ(EndLog::calls.size(), 2u);
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_END_GAME);
}
}  // namespace
