// The saved game: a save round trip through a buffer and a file, the one-load-per-frame
// queue, and saves that must be refused without touching the running game.
#include <gtest/gtest.h>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Debug/Debugger.h"
#include "Files/Graphics/Camera.h"
#include "Files/IO/IO.h"
#include "Files/IO/VirtualKeySave.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomSave.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameSave.h"
#include "Files/Run/GameStart.h"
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
    g_GameFile.modernRuntime = true;
    thing = world.AddObject("thing");
    world.Link();
  }
  ~GameSaveTest() override {
    g_Room.runRooms.Clear();
    g_Room.current = nullptr;
  }
  // Room 1 of two started, running, with one instance.
  CRoom* StartRoom() {
    g_Room.runRooms.SetLength(2);
    CRoom* room = new CRoom();
    g_Room.runRooms.Set(1, room);
    g_Room.current = room;
    g_Room.currentIndex = 1;
    room->CreateInstance(5, 6, thing);
    return room;
  }
  int thing = -1;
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
  StartRoom();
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
  StartRoom();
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

TEST_F(GameSaveTest, TheDebuggerHearsOfSavesAndQueuedLoadsOfAModernGame) {
  StartRoom();
  g_GameFile.debuggerDisabled = false;
  const int b = NewBuffer();
  g_GameFile.major = 1;
  GameSave_SaveToBuffer(b);
  EXPECT_EQ(g_Debugger.messageCount, 0);
  g_GameFile.major = 2;
  GameSave_SaveToBuffer(b);
  GameSave_QueueLoadBuffer(b);
  GameSave_QueueLoadBuffer(b);  // refused: not told
  ASSERT_EQ(g_Debugger.messageCount, 2);
  EXPECT_STREQ(g_Debugger.messages[0].text, "Save game");
  EXPECT_STREQ(g_Debugger.messages[1].text, "Load game");
  EXPECT_EQ(g_Debugger.messages[1].kind, 2);
}

TEST_F(GameSaveTest, TheRoomsAndTheirInstancesComeBackWithTheirIds) {
  CRoom* running = StartRoom();
  running->m_width = 800;
  CInstance* kept = running->CreateInstance(10, 20, thing);
  const int keptId = kept->id;
  CInstance* asleep = running->CreateInstance(30, 40, thing);
  const int asleepId = asleep->id;
  asleep->m_instFlags |= INSTFLAG_DEACTIVATED;
  InstanceArray_Append(&g_Instances.pendingActivation, asleep);
  running->ApplyPendingActivations();
  // A persistent room that is not running holds its instances out of every table.
  CRoom* waiting = new CRoom();
  g_Room.runRooms.Set(0, waiting);
  waiting->m_persistent = true;
  const int waitingId = 777777;
  CInstance* elsewhere = new CInstance(1, 2, waitingId, thing, false);
  if (g_GCFlags.enabled) GC_AddRoot(elsewhere);
  waiting->AppendActive(elsewhere);
  VirtualKey* key = IO_VirtualKey_Alloc();
  key->flags = VIRTUALKEY_IN_USE;
  key->key = 65;
  const int lastId = g_Room.lastInstanceId;
  const int b = NewBuffer();
  GameSave_SaveToBuffer(b);

  running->RemoveInstance(kept);
  CInstance* later = running->CreateInstance(50, 60, thing);
  const int laterId = later->id;
  running->m_width = 100;
  IO_VirtualKey_ClearAll();
  GameSave_QueueLoadBuffer(b);
  GameSave_ApplyPendingBufferLoad();

  ASSERT_NE(g_Room.current, nullptr);
  EXPECT_EQ(g_Room.current, RunRoom_Get(1));
  EXPECT_EQ(g_Room.currentIndex, 1);
  EXPECT_EQ(g_Room.current->m_width, 800);
  EXPECT_EQ(g_Room.lastInstanceId, lastId);
  CInstance* back = CInstance_FindById(keptId);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->x, 10);
  EXPECT_EQ(back->y, 20);
  EXPECT_TRUE(back->m_instFlags & INSTFLAG_ON_LAYER);
  EXPECT_EQ(CInstance_FindById(laterId), nullptr);
  EXPECT_EQ(world.Object(thing)->m_instances.count, 2);  // the first instance and kept
  ASSERT_EQ(g_Room.current->m_deactivated.count, 1);
  CInstance* sleeping = g_Room.current->m_deactivated.head;
  EXPECT_EQ(sleeping->id, asleepId);
  EXPECT_TRUE(sleeping->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST);
  // The other persistent room's instances wait in its list until it starts again.
  ASSERT_NE(RunRoom_Get(0), nullptr);
  EXPECT_TRUE(RunRoom_Get(0)->m_persistent);
  ASSERT_EQ(RunRoom_Get(0)->m_active.count, 1);
  EXPECT_EQ(RunRoom_Get(0)->m_active.head->id, waitingId);
  EXPECT_EQ(CInstance_FindById(waitingId), nullptr);
  EXPECT_EQ(g_IO.virtualKeys[key->slot].key, 65u);
  EXPECT_EQ(g_IO.virtualKeys[key->slot].flags, VIRTUALKEY_IN_USE);
}

TEST_F(GameSaveTest, AForeignOrDamagedSaveChangesNothing) {
  CRoom* running = StartRoom();
  CInstance* inst = running->m_active.head;
  const int instId = inst->id;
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
  IBuffer keys(64, BUFFER_GROW, 1);
  IO_WriteVirtualKeysToBuffer(&keys);
  const int total = Buffer_Get(good)->m_usedSize, keysStart = total - keys.m_usedSize;
  SetState(5, "now", 9);

  struct Case {
    const char* what;
    int cut;       // bytes kept of the good save (-1: all)
    int at, word;  // the s32 at this byte replaced (at -1: none)
  } cases[] = {
      {"another format number", -1, 0, 853},
      {"cut inside the header's captions", 40, -1, 0},
      {"cut inside the globals", globalsEnd - 3, -1, 0},
      {"cut inside the cameras", camerasEnd - 3, -1, 0},
      {"cut inside the last instance", keysStart - 10, -1, 0},
      {"a room count past the bytes left", -1, camerasEnd, 1 << 20},
      {"a room index naming no started room", -1, 8, 0},
      {"a key table of another format", -1, keysStart, 851},
      {"a key table longer than the table", -1, keysStart + 4, 129},
      {"cut inside the key table", total - 20, -1, 0},
  };
  for (const Case& c : cases) {
    const int b = NewBuffer();
    IBuffer* save = Buffer_Get(good);
    save->Copy(0, c.cut < 0 ? save->m_usedSize : c.cut, Buffer_Get(b), 0);
    if (c.at >= 0) {
      RValue word;
      RValue_InitReal(&word, c.word);
      Buffer_Get(b)->Poke(c.at, BUFFER_S32, &word);
    }
    GameSave_QueueLoadBuffer(b);
    try {
      GameSave_ApplyPendingBufferLoad();
    } catch (...) {
      // the globals' and the instances' readers report a damaged record as a runtime error
    }
    ExpectState(5, "now", 9);
    EXPECT_NE(CameraManager().GetCamera(0), nullptr) << c.what;
    EXPECT_EQ(g_Room.current, running) << c.what;
    EXPECT_EQ(CInstance_FindById(instId), inst) << c.what;
    EXPECT_EQ(running->m_active.count, 1) << c.what;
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
  StartRoom();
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
