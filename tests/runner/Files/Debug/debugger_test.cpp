// The remote debugger link: request packets fed from memory and the replies built for
// them, the collectors that run without a debugger, the handles that stand in for
// addresses, and the server, which answers this machine only.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VM.h"
#include "Files/Code/Variable.h"
#include "Files/Debug/Breakpoints.h"
#include "Files/Debug/Debugger.h"
#include "Files/Debug/DebuggerData.h"
#include "Files/Debug/Profiler.h"
#include "Files/Networking/qxServer.h"
#include "Files/Networking/qxSocket.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/RoomChange.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Variable/BuiltinVariables.h"
#include "fixtures/ByteCodeAsm.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

namespace {

std::vector<std::string>& Logged() {
  static std::vector<std::string> lines;
  return lines;
}

// Request bytes: the header and the payload words.
class Packet {
 public:
  explicit Packet(int command) { U32(0xBE11C0DE).U32(44).U32(0).U32((uint32_t)command); }
  Packet& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Packet& U64(uint64_t v) { return U32((uint32_t)v).U32((uint32_t)(v >> 32)); }
  Packet& F64(double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    return U64(v);
  }
  Packet& Raw(const std::vector<uint8_t>& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
  Packet& Text(const std::string& s) {
    U32((uint32_t)s.size() + 1);
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
    return *this;
  }
  // A compiled expression without fix-ups.
  Packet& Expression(const std::vector<uint8_t>& code) { return U32((uint32_t)code.size()).Raw(code).U32(0).U32(0).U32(0).U32(0); }
  std::vector<uint8_t> Done() {
    std::vector<uint8_t> out = bytes;
    const uint32_t n = (uint32_t)out.size();
    std::memcpy(out.data() + 8, &n, 4);
    return out;
  }

 private:
  std::vector<uint8_t> bytes;
};

// Reads a reply.
struct Reply {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
  uint32_t U32() {
    uint32_t v = 0;
    if (pos + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + pos, 4);
    pos += 4;
    return v;
  }
  uint64_t U64() {
    const uint64_t low = U32();
    return low | (uint64_t)U32() << 32;
  }
  double F64() {
    const uint64_t v = U64();
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  float F32() {
    const uint32_t v = U32();
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  std::string Text() {
    const uint32_t n = U32();
    std::string s;
    if (n > 0 && pos + n <= bytes.size()) s.assign((const char*)bytes.data() + pos, n - 1);
    pos += n;
    return s;
  }
  bool AtEnd() const { return pos == bytes.size(); }
};

class DebuggerTest : public kwtest::RunnerTest {
 protected:
  void SetUp() override {
    GC_CreateGlobals();
    Variable_InitNames(0, 16);
    Logged().clear();
    Console_SetLogCallback([](const char* text) { Logged().push_back(text); });
  }
  void TearDown() override { Console_SetLogCallback(nullptr); }

  // The reply to one packet; header checked and skipped.
  Reply Send(const std::vector<uint8_t>& packet, int command) {
    Buffer_Standard reply(64, BUFFER_GROW, 1);
    ProcessDebugPacket(nullptr, &reply, packet.data(), (int)packet.size());
    Reply r;
    r.bytes.assign(reply.m_pData, reply.m_pData + reply.m_position);
    if (r.bytes.empty()) return r;
    EXPECT_EQ(r.U32(), 0xBE11C0DEu);
    EXPECT_EQ(r.U32(), (uint32_t)r.bytes.size());
    if (command != 21) {
      EXPECT_EQ(r.U32(), (uint32_t)command);
    }
    return r;
  }

  bool LoggedLine(const std::string& line) {
    for (const std::string& l : Logged()) {
      if (l == line) return true;
    }
    return false;
  }

  // A live code object over assembled byte code.
  CCode* Unit(const std::string& source) {
    code = kwtest::Assemble(source);
    // A code index with neither native nor stored code: a live code object.
    unit = std::make_unique<CCode>(90000, 0);
    unit->m_pVM = new VMBuffer();
    unit->m_pVM->m_pBuffer = code.data();
    unit->m_pVM->m_size = (int32_t)code.size();
    unit->m_pName = "gml_unit";
    return unit.get();
  }

  std::vector<uint8_t> code;
  std::unique_ptr<CCode> unit;
};

TEST_F(DebuggerTest, CollectorsKeepAtMost4096MessagesAnd32766BytesOfOutput) {
  Debug_NetworkTick();  // no server: nothing to do, nothing breaks
  for (int i = 0; i < 4097; ++i) Debug_AddMessage("m", 1);
  EXPECT_EQ(g_Debugger.messageCount, 4096);
  EXPECT_TRUE(g_Debugger.messageOverflow);

  const std::string long512(512, 'x');
  Debug_Free();
  Debug_AddMessage(long512.c_str(), 2);
  EXPECT_EQ(std::strlen(g_Debugger.messages[0].text), 511u);

  const std::string block(32760, 'a');
  Debug_AppendOutput(block.c_str());
  Debug_AppendOutput("1234567");  // would make 32767
  EXPECT_EQ(g_Debugger.outputUsed, 32760);
  Debug_AppendOutput("123456");  // exactly 32766
  EXPECT_EQ(g_Debugger.outputUsed, 32766);
  Debug_AppendOutput("x");
  EXPECT_EQ(g_Debugger.outputUsed, 32766);
  EXPECT_EQ(g_Debugger.output[32766], 0);

  // Console lines reach the collector on their way out.
  g_Debugger.outputUsed = 0;
  Console_DebugPrintf("line %d\n", 7);
  EXPECT_EQ(std::string(g_Debugger.output), "line 7\n");
}

TEST_F(DebuggerTest, UnknownCommandsAreLoggedAndNotAnswered) {
  for (int command : {0, 5, 22, -1, 1000}) {
    Logged().clear();
    Reply r = Send(Packet(command).Done(), command);
    EXPECT_TRUE(r.bytes.empty()) << command;
    EXPECT_TRUE(LoggedLine("ProcessDebugPacket called with unknown command " + std::to_string(command) + "\n"))
        << command;
  }
  // Damaged framing is no packet at all.
  std::vector<uint8_t> bad = Packet(15).Done();
  bad[4] = 45;
  EXPECT_TRUE(Send(bad, 15).bytes.empty());
  EXPECT_TRUE(Send(std::vector<uint8_t>(8, 0), 15).bytes.empty());
}

TEST_F(DebuggerTest, BatchOfNoneAndSelectedInstance) {
  Reply r = Send(Packet(19).U32(0).Done(), 19);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_TRUE(r.AtEnd());

  g_Debugger.selectedInstance = 100007;
  r = Send(Packet(15).Done(), 15);
  EXPECT_EQ(r.U32(), 100007u);
  EXPECT_TRUE(r.AtEnd());

  // A batch of two: the selected instance and an unknown read command, which ends it.
  r = Send(Packet(19).U32(3).U32(15).U32(99).U32(15).Done(), 19);
  EXPECT_EQ(r.U32(), 2u);
  EXPECT_EQ(r.U32(), 15u);
  EXPECT_EQ(r.U32(), 100007u);
  EXPECT_EQ(r.U32(), 99u);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_TRUE(LoggedLine("Debug_ReadCommand: unknown command 99\n"));
}

TEST_F(DebuggerTest, ValueEncodings) {
  Buffer_Standard b(16, BUFFER_GROW, 1);
  RValue v;
  RValue_InitReal(&v, 2.5);
  Debug_WriteValue(&b, &v);
  EXPECT_EQ(b.m_position, 12);
  RValue_InitUndefined(&v);
  Debug_WriteValue(&b, &v);
  EXPECT_EQ(b.m_position, 16);
  RValue_SetStringCopy(&v, "abc");
  Debug_WriteValue(&b, &v);
  RValue_FreeIfCounted(&v);
  Reply r;
  r.bytes.assign(b.m_pData, b.m_pData + b.m_position);
  EXPECT_EQ(r.U32(), (uint32_t)VALUE_REAL);
  EXPECT_EQ(r.F64(), 2.5);
  EXPECT_EQ(r.U32(), (uint32_t)VALUE_UNDEFINED);
  EXPECT_EQ(r.U32(), (uint32_t)VALUE_STRING);
  EXPECT_EQ(r.U32(), 4u);
  EXPECT_EQ(std::string((const char*)r.bytes.data() + r.pos, 4), std::string("abc\0", 4));
  EXPECT_EQ(r.bytes.size(), 16u + 4 + 4 + 4);
}

TEST_F(DebuggerTest, StructsAreReachedOnlyThroughHandlesTheLinkGaveOut) {
  RValue holder;
  RValue_InitUndefined(&holder);
  RValue_NewStruct(&holder);
  QXObjectBase* s = holder.pObj;
  const int id = Variable_GetOrAddId("score");
  RValue_SetReal(s->GetOrCreateSlot(id), 12);
  GCRootScope keep(s);

  // The raw address of the object is no handle: the tool gets "null".
  Reply r = Send(Packet(8).U32(2).U64((uint64_t)(uintptr_t)s).U64(0x4B4F000000000099ull).Done(), 8);
  EXPECT_EQ(r.U32(), 2u);
  EXPECT_EQ(r.U64(), (uint64_t)(uintptr_t)s);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.U64(), 0x4B4F000000000099ull);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_TRUE(r.AtEnd());

  // The value encoding gives a handle; the handle names the struct.
  Buffer_Standard b(16, BUFFER_GROW, 1);
  RValue v;
  RValue_InitWords(&v, VALUE_OBJECT, (int64_t)(intptr_t)s);
  Debug_WriteValue(&b, &v);
  uint64_t handle;
  std::memcpy(&handle, b.m_pData + 4, 8);
  EXPECT_NE(handle, (uint64_t)(uintptr_t)s);
  r = Send(Packet(8).U32(1).U64(handle).Done(), 8);
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_EQ(r.U64(), handle);
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_EQ(r.U32(), 1u);  // one member
  EXPECT_EQ(r.Text(), "score");
  EXPECT_EQ(r.U32(), (uint32_t)VALUE_REAL);
  EXPECT_EQ(r.F64(), 12.0);
  EXPECT_TRUE(r.AtEnd());

  // The session's end ends its handles.
  Debug_SetConnected(false);
  EXPECT_EQ(DebugHandle_Object(handle), nullptr);
}

TEST_F(DebuggerTest, BreakpointsOnlyAtInstructionsOfCodeTheLinkNamed) {
  CCode* c = Unit("push.d 1\npop.v.v -7 100001\npushi 3\nexit");
  const uint64_t h = DebugHandle_ForCode(c);
  ASSERT_NE(h, 0u);
  auto set = [&](uint64_t address, uint32_t enabled) {
    Send(Packet(9).U32(1).U64(address).U32(enabled).Done(), 9);
  };
  set((uint64_t)(uintptr_t)c->m_pVM->m_pBuffer, 1);  // a raw address
  set(h + 4, 1);                                       // inside push.d's operand
  set(h + (uint64_t)code.size(), 1);                   // the end of the code
  set(h + 0x100000000ull, 1);                          // another slot
  EXPECT_EQ(Breakpoints_Count(), 0);
  EXPECT_TRUE(g_Debugger.breakpointsReceived);

  set(h + 12, 1);  // pop.v.v
  EXPECT_EQ(Breakpoints_Count(), 1);
  EXPECT_NE(Breakpoints_Find(c->m_pVM->m_pBuffer + 12), nullptr);
  set(h + 12, 0);
  EXPECT_EQ(Breakpoints_Count(), 0);
}

TEST_F(DebuggerTest, ContainerRangesAndSetters) {
  const int list = DsList_Create();
  for (int i = 0; i < 60; ++i) {
    RValue v;
    RValue_InitReal(&v, i);
    DsList_AddValue(list, &v);
  }
  struct Case {
    int32_t start;
    uint32_t count;
    double first;
  };
  for (const Case& c : {Case{-1, 0, 0}, Case{10, 50, 10}, Case{55, 5, 55}, Case{70, 0, 0}}) {
    Reply r = Send(Packet(13).U32(1).U32(0).U32((uint32_t)list).U32((uint32_t)c.start).Done(), 13);
    EXPECT_EQ(r.U32(), 1u);
    EXPECT_EQ(r.U32(), 0u);
    EXPECT_EQ(r.U32(), (uint32_t)list);
    EXPECT_EQ(r.U32(), (uint32_t)std::max(c.start, 0));
    EXPECT_EQ(r.U32(), 60u);
    EXPECT_EQ(r.U32(), c.count) << c.start;
    if (c.count > 0) {
      EXPECT_EQ(r.U32(), (uint32_t)VALUE_REAL);
      EXPECT_EQ(r.F64(), c.first);
    }
  }
  for (auto [w, h, columns] : {std::tuple{30, 20, 0u}, std::tuple{10, 10, 10u}}) {
    const int grid = DsGrid_Create(w, h);
    Reply r = Send(Packet(13).U32(1).U32(5).U32((uint32_t)grid).U32(0xFFFFFFFF).Done(), 13);
    r.pos += 16;
    EXPECT_EQ(r.U32(), (uint32_t)w);
    EXPECT_EQ(r.U32(), (uint32_t)h);
    EXPECT_EQ(r.U32(), columns);
    EXPECT_EQ(r.bytes.size() - r.pos, (size_t)columns * h * 12);
  }
  // A missing container.
  Reply missing = Send(Packet(13).U32(1).U32(3).U32(77).U32(0).Done(), 13);
  missing.pos += 16;
  EXPECT_EQ(missing.U32(), 0xFFFFFFFFu);

  CDS_Queue* q = new CDS_Queue();
  const int queue = DsTable_Insert(DS_KIND_QUEUE, q);
  for (double d : {1.0, 2.0}) {
    RValue v;
    RValue_InitReal(&v, d);
    q->Enqueue(&v);
  }
  auto setQueue = [&](uint32_t position) {
    Reply r = Send(Packet(17).U32(3).U32((uint32_t)queue).U32(position).U32(0).U32(1).Text("new").Done(), 17);
    return r.U32();
  };
  EXPECT_EQ(setQueue(2), 0u);  // position == count
  EXPECT_EQ(setQueue(1), 1u);
  ASSERT_EQ(RValue_Kind(&q->m_pSlots[q->m_head + 1]), (uint32_t)VALUE_STRING);
  EXPECT_STREQ(q->m_pSlots[q->m_head + 1].pRefString->Text(), "new");
  Reply real = Send(Packet(17).U32(0).U32((uint32_t)list).U32(59).U32(0).U32(0).F64(-4).Done(), 17);
  EXPECT_EQ(real.U32(), 1u);
  EXPECT_EQ(DsList_Get(list)->GetItem(59)->val, -4.0);
}

TEST_F(DebuggerTest, InstancesByIdAndTheMissingOnes) {
  Variable_InitBuiltIns();
  kwtest::MiniWorld world;
  const int object = world.AddObject("o_thing");
  world.Link();
  CInstance* inst = world.Create(object, 32, 48);
  Reply r = Send(Packet(7).U32(3).U32((uint32_t)inst->id).U32(0xFFFFFFFF).U32(inst->id + 50).Done(), 7);
  EXPECT_EQ(r.U32(), 3u);
  EXPECT_EQ(r.U32(), (uint32_t)inst->id);
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_EQ(r.U32(), (uint32_t)inst->id);
  EXPECT_EQ(r.U32(), (uint32_t)object);
  EXPECT_EQ(r.F32(), 32.0f);
  EXPECT_EQ(r.F32(), 48.0f);
  // 82 fields: skip to the end of this dump by reading the next request's echo.
  const std::vector<uint8_t>& bytes = r.bytes;
  const uint32_t missing = 0xFFFFFFFFu, gone = (uint32_t)inst->id + 50;
  bool foundMissing = false, foundGone = false;
  for (size_t at = r.pos; at + 8 <= bytes.size(); at += 4) {
    uint32_t a, b;
    std::memcpy(&a, bytes.data() + at, 4);
    std::memcpy(&b, bytes.data() + at + 4, 4);
    if (a == missing && b == 0 && at + 8 < bytes.size()) {
      uint32_t c, d;
      std::memcpy(&c, bytes.data() + at + 8, 4);
      std::memcpy(&d, bytes.data() + at + 12, 4);
      foundMissing = true;
      foundGone = c == gone && d == 0 && at + 16 == bytes.size();
    }
  }
  EXPECT_TRUE(foundMissing);
  EXPECT_TRUE(foundGone);

  // The instance list of the game state while running.
  r = Send(Packet(11).U32(1).Done(), 11);
  EXPECT_EQ(r.U32(), 0u);  // running
  EXPECT_EQ(r.U32(), 0u);  // no globals asked
  r.pos += 24;             // container counts
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_EQ(r.U32(), (uint32_t)inst->id);
  EXPECT_EQ(r.U32(), (uint32_t)object);
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(DebuggerTest, FrameStatisticsDrainMessagesAndOutputAndSwitchTheRunner) {
  g_GameFile.modernRuntime = true;
  Profiler_Init(nullptr, 0);
  Debug_AddMessage("Room switch", 2);
  g_Debugger.outputUsed = 0;
  Debug_AppendOutput("hello\n");
  Reply r = Send(Packet(1).U32(77).U32(3).Done(), 1);
  EXPECT_TRUE(g_Profiler.enabled);
  EXPECT_FALSE(g_FrameLoop.pacingOn);
  EXPECT_EQ(r.U32(), 0u);   // not paused
  EXPECT_EQ(r.U32(), 77u);  // the token
  EXPECT_EQ(r.U32(), 0u);   // no frame-time samples
  r.U32();                  // fps
  r.U32();                  // heap bytes
  r.U64();                  // pool bytes
  EXPECT_EQ(r.bytes[r.pos] | r.bytes[r.pos + 1] << 8, 1);
  r.pos += 2;
  EXPECT_EQ(r.bytes[r.pos] | r.bytes[r.pos + 1] << 8, 2);
  r.pos += 2;
  EXPECT_EQ(r.Text(), "Room switch");
  EXPECT_EQ(r.Text(), "hello\n");
  EXPECT_EQ(r.U32(), 0u);  // no profile yet
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(g_Debugger.messageCount, 0);
  EXPECT_EQ(g_Debugger.outputUsed, 0);

  Send(Packet(1).U32(1).U32(0).Done(), 1);
  EXPECT_FALSE(g_Profiler.enabled);
  EXPECT_TRUE(g_FrameLoop.pacingOn);
}

TEST_F(DebuggerTest, PauseResumeRestartAndDisconnect) {
  Send(Packet(3).Done(), 3);
  EXPECT_TRUE(g_Debugger.paused);
  EXPECT_TRUE(g_FrameLoop.pausedByDebugger);
  Send(Packet(4).Done(), 4);
  EXPECT_FALSE(g_FrameLoop.pausedByDebugger);

  // Restart while paused: the restart is asked for and the game goes on; a game end
  // during the restart does nothing.
  Send(Packet(3).Done(), 3);
  Send(Packet(14).Done(), 14);
  EXPECT_FALSE(g_Debugger.paused);
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_RESTART);
  EXPECT_TRUE(g_Debugger.restartInProgress);
  EXPECT_TRUE(g_Room.debuggerRestartPending);

  // A disconnect while paused lets the game go and forgets every breakpoint.
  CCode* c = Unit("pushi 1\nexit");
  Send(Packet(9).U32(1).U64(DebugHandle_ForCode(c)).U32(1).Done(), 9);
  EXPECT_EQ(Breakpoints_Count(), 1);
  Debug_SetConnected(true);
  Send(Packet(3).Done(), 3);
  Debug_ClearBreakpoints();
  Debug_SetPaused(false);
  Debug_SetConnected(false);
  EXPECT_EQ(Breakpoints_Count(), 0);
  EXPECT_FALSE(g_FrameLoop.pausedByDebugger);
  EXPECT_FALSE(Debug_IsConnected());
  EXPECT_TRUE(LoggedLine("Debugger disconnected\n"));

  Send(Packet(20).Done(), 20);
  EXPECT_TRUE(g_Debugger.quitRequested);
  EXPECT_TRUE(LoggedLine("Got Debugger quit command\n"));
}

TEST_F(DebuggerTest, WatchesAndConditionsRunAsExpressions) {
  // Watch 5: 2.5; watch 6 jumps outside itself and cannot be evaluated.
  Reply r = Send(Packet(10)
                     .U32(2)
                     .U32(5)
                     .Text("a")
                     .Expression(kwtest::Assemble("push.d 2.5\nconv.d.v\nret.v"))
                     .U32(6)
                     .Text("b")
                     .Expression(kwtest::Assemble("word 0xB6000040\nexit"))
                     .Done(),
                 10);
  EXPECT_EQ(r.U32(), 2u);
  EXPECT_EQ(r.U32(), 5u);
  EXPECT_EQ(r.U32(), (uint32_t)VALUE_REAL);
  EXPECT_EQ(r.F64(), 2.5);
  EXPECT_EQ(r.U32(), 6u);
  EXPECT_EQ(r.U32(), (uint32_t)VALUE_STRING);
  EXPECT_EQ(r.Text(), "Unable to evaluate");
  EXPECT_TRUE(r.AtEnd());

  // A condition pauses above 0.5 and when it cannot be evaluated.
  struct Case {
    std::string source;
    bool pause;
  };
  for (const Case& c : {Case{"push.d 0.5\nconv.d.v\nret.v", false}, Case{"push.d 0.51\nconv.d.v\nret.v", true},
                        Case{"push.d 0\nconv.d.v\nret.v", false}, Case{"word 0xB6000040\nexit", true}}) {
    const std::vector<uint8_t> expr = kwtest::Assemble(c.source);
    std::vector<uint8_t> condition = Packet(0).Expression(expr).Done();
    condition.erase(condition.begin(), condition.begin() + 16);
    BreakpointEntry bp{0, nullptr, (uint32_t)condition.size(), condition.data()};
    EXPECT_EQ(Debug_EvaluateCondition(&bp), c.pause) << c.source;
  }
}

TEST_F(DebuggerTest, GameStateWhilePausedSendsTheErrorTextOnce) {
  Debug_SetPaused(true);
  g_Debugger.pendingError = strdup("boom");
  for (const char* expected : {"boom", ""}) {
    Reply r = Send(Packet(11).U32(0).Done(), 11);
    EXPECT_EQ(r.U32(), 1u);                          // paused
    r.U32();                                         // heap
    r.U64();                                         // pools
    EXPECT_EQ(r.U64(), 0xFFFFFFFFFFFFFFFFull);       // no byte-code frame
    EXPECT_EQ(r.U32(), 0u);                          // globals not asked
    r.Text();                                        // output
    r.pos += 24;                                     // container counts
    EXPECT_EQ(r.U32(), 0u);                          // instances not asked
    EXPECT_EQ(r.U32(), 0u);                          // render state
    EXPECT_EQ(r.U32(), 0u);                          // textures
    EXPECT_EQ(r.U32(), 0u);                          // surfaces
    EXPECT_EQ(r.Text(), expected);
    EXPECT_TRUE(r.AtEnd());
  }
}

TEST_F(DebuggerTest, AnErrorWhileConnectedGoesToTheToolNotTheDialog) {
  Debug_SetConnected(true);
  // No server: the hold returns at once, with the text taken back.
  EXPECT_FALSE(Error_ShowDialog("bad thing", false));
  EXPECT_EQ(g_Debugger.pendingError, nullptr);
  EXPECT_EQ(g_Debugger.stepMode, -1);
  EXPECT_TRUE(g_FrameLoop.pausedByDebugger);
}

TEST_F(DebuggerTest, GameInformationNamesCodeByHandle) {
  CCode* c = Unit("pushi 1\nexit");
  c->m_codeIndex = 3;
  Reply r = Send(Packet(2).Done(), 2);
  EXPECT_EQ(r.U32(), 0x5645525Fu);
  EXPECT_EQ(r.U32(), 17u);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.U32(), 0x434F4445u);
  const uint32_t codes = r.U32();
  bool found = false;
  for (uint32_t i = 0; i < codes; ++i) {
    const uint32_t index = r.U32();
    const std::string name = r.Text();
    found = found || (index == 3 && name == "gml_unit");
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(r.U32(), 0x4F424A5Fu);
  bool logged = false;
  for (const std::string& line : Logged()) logged = logged || line.find(" code buffers added (") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(DebuggerTest, TheServerListensOnLoopbackOnly) {
  const int port = Debug_OpenServer(0);
  ASSERT_GT(port, 0);
  sockaddr_in local{};
  socklen_t length = sizeof local;
  ASSERT_EQ(getsockname(g_Debugger.server->listener->handle, (sockaddr*)&local, &length), 0);
  EXPECT_EQ(ntohl(local.sin_addr.s_addr), 0x7F000001u);
  EXPECT_EQ(Debug_OpenServer(0), -1);  // one server
  // A quit without a connection deletes the server at the next tick.
  g_Debugger.quitRequested = true;
  Debug_NetworkTick();
  EXPECT_EQ(g_Debugger.server, nullptr);
  EXPECT_TRUE(LoggedLine("Killing debug server\n"));
}

}  // namespace

namespace {
TEST_F(DebuggerTest, StepAndBreakRequestsStopTheInterpreter) {
  CCode* here = Unit("pushi 1\nexit");
  CCode other(-1, 0);
  // A break request stops anywhere, once.
  g_Debugger.breakRequest = true;
  EXPECT_TRUE(Debug_ShouldStop(here, nullptr, nullptr, 0));
  EXPECT_FALSE(Debug_ShouldStop(here, nullptr, nullptr, 0));
  // A step stops only in code with source text, on another line or in other code; mode
  // 1 not deeper than it started, mode 2 also not in the code it started in.
  struct Case {
    int mode;
    int startDepth;
    CCode* at;
    const char* text;
    bool stops;
  };
  for (const Case& c : {Case{0, 0, &other, "x = 1", true}, Case{0, 0, &other, nullptr, false},
                        Case{0, 0, here, "x = 1", false}, Case{1, 0, &other, "x = 1", true},
                        Case{1, -1, &other, "x = 1", false}, Case{2, 0, here, "x = 1", false}}) {
    g_Debugger.stepMode = c.mode;
    g_Debugger.stepCode = here;
    g_Debugger.stepLine = -1;
    g_Debugger.stepDepth = c.startDepth;
    EXPECT_EQ(Debug_ShouldStop(c.at, c.text, nullptr, 0), c.stops) << c.mode << " " << c.startDepth;
    EXPECT_EQ(g_Debugger.stepMode, c.stops ? -1 : c.mode);
  }
}
}  // namespace
