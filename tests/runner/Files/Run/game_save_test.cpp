// The saved game: a save round trip through a buffer and a file, the one-load-per-frame
// queue, and saves that must be refused without touching the running game.
#include <gtest/gtest.h>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Graphics/Camera.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomSave.h"
#include "Files/Run/GameSave.h"
#include "Files/Variable/GlobalVariables.h"
#include "fixtures/BufferWorld.h"
#include "fixtures/Raised.h"

namespace {
using buftest::BufferWorld;
using buftest::Real;

class GameSaveTest : public BufferWorld {
 protected:
  GameSaveTest() {
    if (!g_Globals.global) GC_CreateGlobals();
    Variable_InitNames(1, 8);
    Variable_Global_Init();
  }
  static double Global() { return g_Globals.global->FindSlot(0)->val; }
  static void SetState(double score, const char* caption, double global) {
    g_GlobalVars.score = (int32_t)score;
    RValue_Clear(&g_GlobalVars.captionLives);
    RValue_InitString(&g_GlobalVars.captionLives, caption);
    RValue_SetReal(g_Globals.global->GetOrCreateSlot(0), global);
  }
  static std::string LivesCaption() {
    return g_GlobalVars.captionLives.kind == VALUE_STRING ? RefString_Text(g_GlobalVars.captionLives.pRefString)
                                                          : "<none>";
  }
  int NewBuffer() { return (int)Call("buffer_create", {Real(64), Real(BUFFER_GROW), Real(1)}).val; }
  void ExpectState(double score, const std::string& caption, double global) {
    EXPECT_EQ(g_GlobalVars.score, score);
    EXPECT_EQ(LivesCaption(), caption);
    EXPECT_EQ(Global(), global);
  }
};

TEST_F(GameSaveTest, ABufferSaveLoadsBackAtTheNextFrameStart) {
  SetState(3, "hp", 42);
  CCamera* camera = CameraManager().CreateCamera();
  camera->SetViewX(12);
  const int cameraId = camera->GetID();
  const int b = NewBuffer();
  GameSave_SaveToBuffer(b);
  EXPECT_EQ(Buffer_Get(b)->m_pData[0], 852 & 0xFF);
  SetState(7, "other", -1);
  CameraManager().CreateCamera();  // made after the save: gone after the load

  GameSave_QueueLoadBuffer(b);
  ExpectState(7, "other", -1);  // nothing changes until the frame starts
  GameSave_ApplyPendingBufferLoad();
  ExpectState(3, "hp", 42);
  ASSERT_NE(CameraManager().GetCamera(cameraId), nullptr);
  EXPECT_NE(CameraManager().GetCamera(cameraId), camera);  // made again
  EXPECT_EQ(CameraManager().GetCamera(cameraId)->GetViewX(), 12.0f);
  EXPECT_EQ(CameraManager().GetCamera(cameraId + 1), nullptr);
  EXPECT_NE(Buffer_Get(b), nullptr);  // the script's own buffer stays
  EXPECT_EQ(g_GameSave, GameSaveState{});
}

TEST_F(GameSaveTest, ASecondLoadInOneFrameIsIgnoredAndTheFirstApplies) {
  SetState(1, "a", 10);
  const int first = NewBuffer();
  GameSave_SaveToBuffer(first);
  SetState(2, "b", 20);
  const int second = NewBuffer();
  GameSave_SaveToBuffer(second);

  GameSave_QueueLoadBuffer(first);
  GameSave_QueueLoadBuffer(second);
  EXPECT_TRUE(Logged("WARNING: Load game being ignored due to load game already queued\n"));
  GameSave_ApplyPendingBufferLoad();
  ExpectState(1, "a", 10);
  GameSave_QueueLoadBuffer(99);
  EXPECT_TRUE(Logged("WARNING: No buffer available for 99\n"));
}

TEST_F(GameSaveTest, AForeignOrDamagedSaveChangesNothing) {
  SetState(3, "hp", 42);
  CameraManager().CreateCamera();
  const int good = NewBuffer();
  GameSave_SaveToBuffer(good);
  IBuffer headAndGlobals(64, BUFFER_GROW, 1);
  GameState_WriteHeader(&headAndGlobals);
  SaveState_WriteGlobals(&headAndGlobals);
  const int globalsEnd = headAndGlobals.m_usedSize;
  CameraManager().WriteState(&headAndGlobals);
  const int camerasEnd = headAndGlobals.m_usedSize;
  SetState(5, "now", 9);

  struct Case {
    const char* what;
    int cut;        // bytes kept of the good save (-1: all)
    int firstWord;  // replaces the format number when not 852
  } cases[] = {
      {"another format number", -1, 853},
      {"cut inside the header's captions", 40, 852},
      {"cut inside the globals", globalsEnd - 3, 852},
      {"cut inside the cameras", camerasEnd - 3, 852},
  };
  for (const Case& c : cases) {
    const int b = NewBuffer();
    IBuffer* save = Buffer_Get(good);
    save->Copy(0, c.cut < 0 ? save->m_usedSize : c.cut, Buffer_Get(b), 0);
    RValue word;
    RValue_InitReal(&word, c.firstWord);
    Buffer_Get(b)->Poke(0, BUFFER_S32, &word);
    GameSave_QueueLoadBuffer(b);
    try {
      GameSave_ApplyPendingBufferLoad();
    } catch (...) {
      // the globals' reader reports a damaged block as a runtime error
    }
    ExpectState(5, "now", 9);
    EXPECT_NE(CameraManager().GetCamera(0), nullptr) << c.what;
  }
}

TEST_F(GameSaveTest, AStartedRoomIsWrittenAndAPhysicsRoomStopsTheSave) {
  const int b = NewBuffer();
  GameSave_SaveToBuffer(b);
  const int empty = Buffer_Get(b)->m_usedSize;

  g_Room.runRooms.SetLength(2);
  CRoom* room = new CRoom();
  g_Room.runRooms.Set(1, room);
  const int withRoom = NewBuffer();
  GameSave_SaveToBuffer(withRoom);
  IBuffer record(64, BUFFER_GROW, 1);
  Room_Serialise(&record, room);
  // The room count grows the table by one slot: one absent flag and one present flag.
  EXPECT_EQ(Buffer_Get(withRoom)->m_usedSize, empty + 2 * 4 + record.m_usedSize);

  room->m_physicsEnabled = true;
  EXPECT_EQ(kwtest::RaisedMessage([&] { GameSave_SaveToBuffer(NewBuffer()); }),
            "ERROR: game_save unavailable for rooms using physics");
  g_Room.runRooms.Clear();
}

TEST_F(GameSaveTest, AFileSaveLoadsBackAndAMissingFileIsReported) {
  SetState(4, "file", 8);
  GameSave_SaveToFile("slot/one.sav");
  ASSERT_TRUE(kwtest::SaveArea::Exists(area.Save() + "slot/one.sav"));
  SetState(6, "x", 0);
  GameSave_QueueLoad("slot/one.sav");
  GameSave_LoadPending();
  ExpectState(4, "file", 8);

  GameSave_QueueLoad("missing.sav");
  EXPECT_TRUE(Logged("WARNING: Game load failed, missing.sav not found\n"));
  EXPECT_EQ(g_GameSave, GameSaveState{});
}

}  // namespace
