// Feeds arbitrary bytes to the readers of saved state: the value reader, the globals
// block of a saved game, a whole saved game (a refused one must leave the runner's
// globals, the running room and its instances as they were; an accepted one becomes
// the world) and the instance save record. One input is a sequence of
// operations against one world (a global struct, a room with instances of two objects):
// reads, stores of what was read into globals and instance variables, arrays built from
// them, drops and collections. An order-dependent fault (a release into an object an
// earlier sweep freed, a reader that leaves state half changed) therefore shows.
//
// Whatever a reader accepts must round-trip: written, read back and written again it
// gives the same bytes; a difference stops the fuzzer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/Exception.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Serialise.h"
#include "Files/Code/Variable.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameSave.h"
#include "Files/Run/RoomChange.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kGlobals = 8;
constexpr int kInstances = 3;

struct World {
  CRoom* room = nullptr;
  CInstance* instances[kInstances] = {};
};

// The bytes a buffer holds, from its start to its used size.
std::vector<uint8_t> Bytes(const IBuffer& b) {
  return std::vector<uint8_t>(b.m_pData, b.m_pData + b.m_usedSize);
}

IBuffer* BufferOf(const uint8_t* data, size_t size) {
  IBuffer* b = new IBuffer(size > 0 ? (int)size : 1, BUFFER_FIXED, 1);
  if (size > 0) std::memcpy(b->m_pData, data, size);
  b->m_usedSize = (int)size;
  return b;
}

[[noreturn]] void RoundTripFailed(const char* what, const std::vector<uint8_t>& first,
                                  const std::vector<uint8_t>& second) {
  size_t at = 0;
  while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
  std::fprintf(stderr, "%s does not round-trip: %zu bytes written, %zu after reading them back, first difference at %zu:",
               what, first.size(), second.size(), at);
  for (size_t i = at; i < at + 8 && i < first.size(); ++i) std::fprintf(stderr, " %02x", first[i]);
  std::fprintf(stderr, " /");
  for (size_t i = at; i < at + 8 && i < second.size(); ++i) std::fprintf(stderr, " %02x", second[i]);
  std::fprintf(stderr, "\n");
  std::abort();
}

// Runs a reader; a refusal raised as a runtime error is an ordinary outcome.
template <typename F>
bool Refusable(F read) {
  try {
    return read();
  } catch (const QXKTSException&) {
    return false;
  }
}

void ValueRoundTrip(const RValue* value) {
  IBuffer first(16, BUFFER_GROW, 1);
  RValue_WriteToBuffer(value, &first);
  first.Seek(BUFFER_SEEK_START, 0);
  RValue again;
  if (!Refusable([&] { return RValue_ReadFromBuffer(&again, &first); })) {
    RValue_FreeIfCounted(&again);
    RoundTripFailed("a value", Bytes(first), {});
  }
  IBuffer second(16, BUFFER_GROW, 1);
  RValue_WriteToBuffer(&again, &second);
  RValue_FreeIfCounted(&again);
  if (Bytes(first) != Bytes(second)) RoundTripFailed("a value", Bytes(first), Bytes(second));
}

void GlobalsRoundTrip() {
  IBuffer first(16, BUFFER_GROW, 1);
  SaveState_WriteGlobals(&first);
  first.Seek(BUFFER_SEEK_START, 0);
  if (!Refusable([&] { return SaveState_ReadGlobals(&first); })) RoundTripFailed("the globals block", Bytes(first), {});
  IBuffer second(16, BUFFER_GROW, 1);
  SaveState_WriteGlobals(&second);
  if (Bytes(first) != Bytes(second)) RoundTripFailed("the globals block", Bytes(first), Bytes(second));
}

std::vector<uint8_t> HeaderBytes() {
  IBuffer b(16, BUFFER_GROW, 1);
  GameState_WriteHeader(&b);
  return Bytes(b);
}

void HeaderRoundTrip() {
  IBuffer first(16, BUFFER_GROW, 1);
  GameState_WriteHeader(&first);
  first.Seek(BUFFER_SEEK_START, 0);
  SavedHeader header;
  if (!GameState_ReadHeader(&first, &header)) RoundTripFailed("the saved game's header", Bytes(first), {});
  GameState_ApplyHeader(header);
  if (HeaderBytes() != Bytes(first)) RoundTripFailed("the saved game's header", Bytes(first), HeaderBytes());
}

// Read back into the instance that wrote it: what a record leaves out (no path state,
// the lists the instance is in) then stays the same too. Reading binds the object
// again and re-derives from it the visible, solid and managed flags (and an out-of-date
// box, recomputed with its precise-collision flag when written): those bits of the
// flags word (the second word) are left out of the first comparison, made only when
// the instance had its object; an object index that names none (-1 is kept as 0) only
// settles with the first read. Once read back, a record is a fixed point.
void InstanceRoundTrip(CInstance* inst) {
  constexpr uint32_t kDerived =
      INSTFLAG_BBOX_DIRTY | INSTFLAG_VISIBLE | INSTFLAG_SOLID | INSTFLAG_MANAGED | INSTFLAG_PRECISE_COLLISION;
  auto masked = [&](const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out = bytes;
    uint32_t flags;
    std::memcpy(&flags, out.data() + 4, 4);
    flags &= ~kDerived;
    std::memcpy(out.data() + 4, &flags, 4);
    return out;
  };
  auto writeThenRead = [&](std::vector<uint8_t>* written) {
    IBuffer b(16, BUFFER_GROW, 1);
    inst->WriteToBuffer(&b);
    *written = Bytes(b);
    b.Seek(BUFFER_SEEK_START, 0);
    if (!Refusable([&] { return inst->ReadFromBuffer(&b, true); })) RoundTripFailed("an instance record", *written, {});
  };
  const bool bound = inst->m_pObject != nullptr;
  std::vector<uint8_t> first, second, third;
  writeThenRead(&first);
  writeThenRead(&second);
  if (bound && masked(first) != masked(second)) RoundTripFailed("an instance record", masked(first), masked(second));
  writeThenRead(&third);
  if (second != third) RoundTripFailed("a record read back", second, third);
}

RValue* GlobalSlot(int n) { return g_Globals.global->GetOrCreateSlot(n % kGlobals); }

void Store(RValue* slot, QXObjectBase* owner, const RValue* value) {
  GCRootScope scope(owner);
  RValue_Assign(slot, value);
}

void BeginWorld(World& w) {
  g_GCFlags.enabled = true;
  g_GCFlags.threadedSweep = false;
  GC_CreateGlobals();
  Variable_Global_Init();
  Instance_ResetGlobals();
  g_Room.lastInstanceId = INSTANCE_ID_BASE;
  g_Room.changeRequest = ROOM_CHANGE_NONE;
  w.room = new CRoom();
  g_Room.runRooms.SetLength(1);
  g_Room.runRooms.Set(0, w.room);
  g_Room.current = w.room;
  g_Room.currentIndex = 0;
  for (int i = 0; i < kInstances; ++i) w.instances[i] = Instance_CreateDepth(i % 2, 10.0f * i, 0, 0, nullptr, nullptr);
}

// After an accepted saved game: the world is the restored current room, its first
// active instances, and new ones where it has too few.
void TakeLoadedWorld(World& w) {
  w.room = g_Room.current;
  CInstance* inst = w.room->m_active.head;
  for (int i = 0; i < kInstances; ++i) {
    while (inst && CInstance_FindById(inst->id) != inst) inst = inst->m_pRoomNext;
    w.instances[i] = inst ? inst : Instance_CreateDepth(i % 2, 10.0f * i, 0, 0, nullptr, nullptr);
    if (inst) inst = inst->m_pRoomNext;
  }
}

// What the id table answers for the world's instances, and the running room's lists.
std::vector<const void*> WorldView(const World& w) {
  std::vector<const void*> view = {g_Room.current, (const void*)(intptr_t)w.room->m_active.count,
                                   (const void*)(intptr_t)w.room->m_deactivated.count};
  for (CInstance* inst : w.instances) view.push_back(CInstance_FindById(inst->id));
  return view;
}

void ExpectWorldKept(const World& w, const std::vector<const void*>& before) {
  if (WorldView(w) != before) {
    std::fprintf(stderr, "a refused saved game replaced the room or its instances\n");
    std::abort();
  }
}

void EndWorld(World&) {
  g_Room.runRooms.Clear();
  g_Room.current = nullptr;
  g_Room.currentIndex = -1;
  Instance_ResetGlobals();
  GC_ReleaseGlobals();
  for (int i = 0; i < 3 && g_GC.table.liveCount > 0; ++i) GC_CollectAll();
  if (g_GC.table.liveCount != 0) {
    std::fprintf(stderr, "%d objects stayed registered after the world was dropped\n", g_GC.table.liveCount);
    std::abort();
  }
  GC_Reset();
  ObjectPool_FreeAll();
  Exception_Reset();
  g_Error.errorSuppressed = false;
  g_Error.aborting = false;
}

void Run(World& w, uint8_t op, const uint8_t* data, size_t size) {
  const int pick = op / 8;
  switch (op % 8) {
    case 0: {  // a value read: round trip, then kept in a global
      IBuffer* b = BufferOf(data, size);
      RValue value;
      if (Refusable([&] { return RValue_ReadFromBuffer(&value, b); })) {
        ValueRoundTrip(&value);
        Store(GlobalSlot(pick), g_Globals.global, &value);
      }
      RValue_FreeIfCounted(&value);
      delete b;
      break;
    }
    case 1: {  // a value read into an instance variable
      IBuffer* b = BufferOf(data, size);
      RValue value;
      if (Refusable([&] { return RValue_ReadFromBuffer(&value, b); })) {
        CInstance* inst = w.instances[pick % kInstances];
        Store(inst->GetVarRefForWrite(VARIABLE_SCRIPT_BASE + pick % 4), inst, &value);
      }
      RValue_FreeIfCounted(&value);
      delete b;
      break;
    }
    case 2: {  // a globals block; with an odd pick, a whole saved game
      IBuffer* b = BufferOf(data, size);
      if (pick % 2) {
        const std::vector<uint8_t> before = HeaderBytes();
        const std::vector<const void*> world = WorldView(w);
        if (Refusable([&] { return GameState_Load(b); })) {
          TakeLoadedWorld(w);
          GlobalsRoundTrip();
          HeaderRoundTrip();
        } else {
          if (HeaderBytes() != before) {
            RoundTripFailed("a refused saved game changed the header's globals", before, HeaderBytes());
          }
          ExpectWorldKept(w, world);
        }
      } else if (Refusable([&] { return SaveState_ReadGlobals(b); })) {
        GlobalsRoundTrip();
      }
      delete b;
      break;
    }
    case 3: {  // an instance record
      IBuffer* b = BufferOf(data, size);
      CInstance* inst = w.instances[pick % kInstances];
      if (Refusable([&] { return inst->ReadFromBuffer(b, true); })) InstanceRoundTrip(inst);
      delete b;
      break;
    }
    case 4: {  // g[a] = [g[b], g[c]]: arrays that hold what the readers made
      RValue made;
      RValue_InitUndefined(&made);
      RValue_SetArray(&made, RefArray_New());
      {
        GCRootScope scope(made.pArray);
        RValue_Assign(RefArray_ElementForWrite(&made, 0), GlobalSlot(pick + 1));
        RValue_Assign(RefArray_ElementForWrite(&made, 1), GlobalSlot(pick + 2));
      }
      Store(GlobalSlot(pick), g_Globals.global, &made);
      RValue_Clear(&made);
      break;
    }
    case 5: {  // a struct holding a global and an instance variable
      QXObjectBase* s = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
      CInstance* inst = w.instances[pick % kInstances];
      Store(s->GetOrCreateSlot(VARIABLE_SCRIPT_BASE), s, GlobalSlot(pick + 1));
      Store(s->GetOrCreateSlot(VARIABLE_SCRIPT_BASE + 1), s, inst->GetVarRefForWrite(VARIABLE_SCRIPT_BASE + pick % 4));
      RValue held;
      RValue_InitObject(&held, s);
      Store(GlobalSlot(pick), g_Globals.global, &held);
      break;
    }
    case 6:  // a global dropped
      RValue_SetUndefined(GlobalSlot(pick));
      break;
    default:  // a collection: young, deep or one incremental step
      GC_Collect(pick % 6 == 5 ? -1 : pick % 5);
      break;
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Two objects and the names of the globals; the world itself is made per input.
  Object_Init();
  Object_Add();
  Object_Add();
  Variable_InitNames(kGlobals, kGlobals + 8);
  return 0;
}

// An input is a sequence of operations: an operation byte, a little-endian u16 length
// and that many bytes (fewer at the end of the input).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  World w;
  BeginWorld(w);
  size_t at = 0;
  while (at < size) {
    const uint8_t op = data[at++];
    size_t length = 0;
    if (at + 2 <= size) {
      length = (size_t)data[at] | ((size_t)data[at + 1] << 8);
      at += 2;
    } else {
      at = size;
    }
    if (length > size - at) length = size - at;
    Run(w, op, data + at, length);
    at += length;
  }
  EndWorld(w);
  return 0;
}
