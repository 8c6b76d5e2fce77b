#include "runner/Files/Run/Frame/FrameWorld.h"

#include "Files/Code/RefString.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Object/Instance.h"
#include "Platform/MemoryManager.h"
#include "fixtures/Fakes.h"

namespace kwtest {

void FrameWorld::SetUp() {
  savedModern_ = g_GameFile.modernRuntime;
  g_GameFile.modernRuntime = true;
  FrameLoop_Reset();
  FrameBody_Reset();
  Step_Reset();
  IO_Init();
  TimeSource_Init();
  g_fRunning = true;
  g_CurrentRoomIndex = -1;
}

void FrameWorld::TearDown() {
  RunRoom_FreeAll();
  Instance_FreePersistent();
  Room_DeleteAll();
  Room_SetOrder(nullptr, 0);
  Code_FreeTable();
  TimeSource_Free();
  Step_Reset();
  FrameBody_Reset();
  FrameLoop_Reset();
  BufferMutex_Free();
  display_.reset();
  g_fRunning = false;
  g_GameFile.modernRuntime = savedModern_;
  g_pCurrentRoom = nullptr;
  g_CurrentRoomIndex = -1;
}

int FrameWorld::AddRoom(const char* name, const std::vector<RecordSpec>& records, int creationCode,
                        bool persistent) {
  CRoom* room = new CRoom();
  room->m_pName = QXStrDup(name);
  room->m_persistent = persistent;
  room->m_creationCode = creationCode;
  if (!records.empty()) {
    room->m_pInstanceRecords =
        (RoomInstanceRecord*)MemAlloc_CodeMain(sizeof(RoomInstanceRecord) * records.size());
    room->m_ownsRecords = true;
    for (const RecordSpec& r : records) {
      RoomInstanceRecord rec;
      rec.x = 10;
      rec.y = 20;
      rec.objectIndex = r.object;
      rec.id = r.id;
      rec.creationCode = r.creationCode;
      rec.preCreateCode = r.preCreateCode;
      room->m_pInstanceRecords[room->m_instanceRecordCount++] = rec;
    }
  }
  return Room_Add(room);
}

int FrameWorld::AddCode(const char* name, PFUNC_KTS_EVENT fn) {
  codeNames_.push_back(name);
  return Code_Add(CodeLink_Register(codeNames_.back().c_str(), fn), 0);
}

void FrameWorld::RecordFrameServices() {
  SubsystemFakes& fake = Fakes();
  fake.Profiler_BeginMarker = [](uint32_t, const char* name) { Note(std::string("<") + name); };
  fake.Profiler_EndMarker = [] { Note(">"); };
  fake.Draw_Screen = [] { Note("draw"); };
  display_ = std::make_unique<RecordingDisplay>();
  // The frame loop sleeps its frames as it does without a device.
  g_Display.timingMethodSleep = true;
  display_->gpu.listener = [](const GpuCall& call) {
    if (call.op == "Present") Note("present");
  };
}

}  // namespace kwtest
