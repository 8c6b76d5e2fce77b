// Time lines: the CTimeLine record, the table with its names, the TMLN chunk, moment
// edits, and performing a moment for the time-line step stage.
#include <cstdio>
#include <cstring>

#include "Files/Code/Error.h"
#include "Files/Code/RValue.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameFileReader.h"
#include "Files/Script/Script.h"
#include "Files/TimeLine/TimeLine.h"
#include "Platform/MemoryManager.h"

TimeLineState g_TimeLines;

// --- CTimeLine ------------------------------------------------------------------------------

CTimeLine::~CTimeLine() {
  Clear();
  MemFree(m_code);
  MemFree(m_steps);
}

void CTimeLine::ReleaseCode(TimeLineMomentCode code) {
  // Script calls are only named here; compiled code is the time line's own.
  if (code && !TimeLine_IsScriptCall(code)) delete reinterpret_cast<CEvent*>(code);
}

void CTimeLine::Clear() {
  for (int32_t i = m_count - 1; i >= 0; --i) ReleaseCode(m_code[i]);
  MemFree(m_code);
  MemFree(m_steps);
  m_code = nullptr;
  m_steps = nullptr;
  m_count = m_capacity = 0;
}

void CTimeLine::Reserve(int32_t capacity) {
  if (capacity <= m_capacity) return;
  m_code = (TimeLineMomentCode*)MemRealloc_CodeMain(m_code, sizeof(TimeLineMomentCode) * (size_t)capacity);
  m_steps = (int32_t*)MemRealloc_CodeMain(m_steps, sizeof(int32_t) * (size_t)capacity);
  m_capacity = capacity;
}

bool CTimeLine::LoadFromChunk(const GameFileReader& file, uint32_t record) {
  Clear();
  GameFileCursor c(file, record, file.Size());
  c.Text();
  const uint32_t moments = c.Count(8);
  if (!c.Ok()) return false;
  Reserve((int32_t)moments);
  for (uint32_t j = 0; j < moments; ++j) {
    const int32_t step = c.S32();
    const uint32_t eventRecord = c.U32();
    // The searches rely on ascending steps without repeats.
    if (j > 0 && step <= m_steps[j - 1]) return false;
    CEvent* event = new CEvent();
    m_steps[j] = step;
    m_code[j] = reinterpret_cast<TimeLineMomentCode>(event);
    ++m_count;
    if (eventRecord != 0 && !event->LoadFromChunk(file, eventRecord)) return false;
  }
  return true;
}

bool CTimeLine::Prepare() {
  g_Error.eventType = EVENT_CONTEXT_TIMELINE;
  for (int32_t j = 0; j < m_count; ++j) {
    // Compiled moment code needs no preparation.
    g_Error.eventSubtype = m_steps[j];
  }
  return true;
}

int32_t CTimeLine::FindMoment(int32_t step) const {
  for (int32_t i = 0; i < m_count; ++i) {
    if (m_steps[i] == step) return i;
  }
  return -1;
}

int32_t CTimeLine::FirstMomentAtOrAfter(double position) const {
  if (m_count == 0) return 0;
  if (position > m_steps[m_count - 1]) return m_count;
  int32_t lo = 0, hi = m_count - 1;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (m_steps[mid] >= position) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

int32_t CTimeLine::LastMomentAtOrBefore(double position) const {
  if (m_count == 0 || !(position >= m_steps[0])) return -1;
  int32_t lo = 0, hi = m_count - 1;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (m_steps[mid] <= position) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo;
}

TimeLineMomentCode CTimeLine::GetMomentEvent(int32_t index) const {
  return index >= 0 && index < m_count ? m_code[index] : 0;
}

int32_t CTimeLine::GetMomentTime(int32_t index) const { return index >= 0 && index < m_count ? m_steps[index] : 0; }

void CTimeLine::AddMomentScript(int32_t step, int32_t callIndex) {
  const int32_t last = LastMomentAtOrBefore(step);
  if (last >= 0 && m_steps[last] == step) return;
  const int32_t at = last + 1;
  if (m_count == m_capacity) Reserve(m_capacity ? m_capacity * 2 : 4);
  std::memmove(m_steps + at + 1, m_steps + at, sizeof(int32_t) * (size_t)(m_count - at));
  std::memmove(m_code + at + 1, m_code + at, sizeof(TimeLineMomentCode) * (size_t)(m_count - at));
  m_steps[at] = step;
  m_code[at] = TimeLine_ScriptCall(callIndex);
  ++m_count;
}

void CTimeLine::SetMomentScript(int32_t step, int32_t callIndex) {
  const int32_t i = FindMoment(step);
  if (i < 0) return;
  ReleaseCode(m_code[i]);
  m_code[i] = TimeLine_ScriptCall(callIndex);
}

void CTimeLine::ClearMoment(int32_t step) {
  const int32_t i = FirstMomentAtOrAfter(step);
  if (i >= m_count || m_steps[i] != step) return;
  ReleaseCode(m_code[i]);
  std::memmove(m_steps + i, m_steps + i + 1, sizeof(int32_t) * (size_t)(m_count - i - 1));
  std::memmove(m_code + i, m_code + i + 1, sizeof(TimeLineMomentCode) * (size_t)(m_count - i - 1));
  --m_count;
}

// --- the table --------------------------------------------------------------------------------

namespace {
void ReleaseName(int32_t i) {
  if (g_TimeLines.ownedNames[i]) MemFree(const_cast<char*>(g_TimeLines.names[i]));
  g_TimeLines.names[i] = nullptr;
  g_TimeLines.ownedNames[i] = false;
}

// Grows (or sets) the table's length; new slots are empty.
void SetLength(int32_t length) {
  TimeLineState& t = g_TimeLines;
  t.lines = (CTimeLine**)MemRealloc_CodeMain(t.lines, sizeof(CTimeLine*) * (size_t)(length ? length : 1));
  t.names = (const char**)MemRealloc_CodeMain(t.names, sizeof(const char*) * (size_t)(length ? length : 1));
  t.ownedNames = (bool*)MemRealloc_CodeMain(t.ownedNames, sizeof(bool) * (size_t)(length ? length : 1));
  for (int32_t i = t.length; i < length; ++i) {
    t.lines[i] = nullptr;
    t.names[i] = nullptr;
    t.ownedNames[i] = false;
  }
  t.length = length;
}

const char* TimeLineNameForErrors(int index) {
  CTimeLine* t = TimeLine_Data(index);
  return t ? (g_TimeLines.names[index] ? g_TimeLines.names[index] : "") : "<undefined>";
}
}  // namespace

void TimeLine_Free() {
  TimeLineState& t = g_TimeLines;
  for (int32_t i = 0; i < t.length; ++i) {
    delete t.lines[i];
    ReleaseName(i);
  }
  MemFree(t.lines);
  MemFree(t.names);
  MemFree(t.ownedNames);
  t = TimeLineState{};
}

void TimeLine_Free_end() { TimeLine_Free(); }

void TimeLine_Init() {
  TimeLine_Free();
  // Error texts name the running moment's time line from now on.
  g_ErrorContextLookups.timeLineName = TimeLineNameForErrors;
}

bool TimeLine_Load(const GameFileChunk& chunk) {
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the time line list holds fewer offsets than its count");
  TimeLine_Free();
  SetLength((int32_t)n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t record = c.U32();
    if (record == 0) continue;
    GameFileCursor r(file, record, file.Size());
    const char* name = r.Text();
    if (!r.Ok()) return GameFile_Damaged("the name of time line %u lies outside the file", i);
    CTimeLine* line = new CTimeLine();
    g_TimeLines.lines[i] = line;
    g_TimeLines.names[i] = name;
    if (!line->LoadFromChunk(file, record)) {
      return GameFile_Damaged("time line %u is damaged (outside the file, or steps out of order)", i);
    }
  }
  return true;
}

bool TimeLine_Prepare() {
  const int saved = g_Error.eventObjectIndex;
  for (int32_t i = 0; i < g_TimeLines.length; ++i) {
    CTimeLine* t = g_TimeLines.lines[i];
    if (!t) continue;
    g_Error.eventObjectIndex = i;
    if (!t->Prepare()) return false;
  }
  g_Error.eventObjectIndex = saved;
  return true;
}

int32_t TimeLine_Add() {
  const int32_t n = g_TimeLines.length;
  char name[32];
  std::snprintf(name, sizeof(name), "__newtimeline%d", (int)n);
  SetLength(n + 1);
  g_TimeLines.names[n] = MemoryManager_StrDup(name);
  g_TimeLines.ownedNames[n] = true;
  g_TimeLines.lines[n] = new CTimeLine();
  return n;
}

bool TimeLine_Delete(int32_t index) {
  if (!TimeLine_Exists(index)) return false;
  TimeLineState& t = g_TimeLines;
  delete t.lines[index];
  ReleaseName(index);
  for (int32_t k = index; k + 1 < t.length; ++k) {
    t.lines[k] = t.lines[k + 1];
    t.names[k] = t.names[k + 1];
    t.ownedNames[k] = t.ownedNames[k + 1];
  }
  t.lines[t.length - 1] = nullptr;
  t.names[t.length - 1] = nullptr;
  t.ownedNames[t.length - 1] = false;
  return true;
}

bool TimeLine_Exists(int32_t index) { return TimeLine_Data(index) != nullptr; }

CTimeLine* TimeLine_Data(int32_t index) {
  return index >= 0 && index < g_TimeLines.length ? g_TimeLines.lines[index] : nullptr;
}

int32_t TimeLine_Find(const char* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < g_TimeLines.length; ++i) {
    const char* n = g_TimeLines.names[i];
    if (g_TimeLines.lines[i] && n && std::strcmp(n, name) == 0) return i;
  }
  return -1;
}

const char* TimeLine_Name(int32_t index) {
  return TimeLine_Exists(index) ? g_TimeLines.names[index] : "<undefined>";
}

int32_t TimeLine_TableSize() { return g_TimeLines.length; }

int32_t TimeLine_Count() {
  int32_t n = 0;
  for (int32_t i = 0; i < g_TimeLines.length; ++i) n += g_TimeLines.lines[i] != nullptr;
  return n;
}

// --- the step stage ----------------------------------------------------------------------------

int TimeLine_MomentCount(int timeLine) {
  const CTimeLine* t = TimeLine_Data(timeLine);
  return t ? t->MomentCount() : 0;
}

double TimeLine_MomentTime(int timeLine, int moment) {
  const CTimeLine* t = TimeLine_Data(timeLine);
  return t ? t->GetMomentTime(moment) : 0;
}

namespace {
// Puts the event context back on every way out, also when a runtime error passes.
struct MomentScope {
  int type = g_Error.eventType;
  int subtype = g_Error.eventSubtype;
  int object = g_Error.eventObjectIndex;
  ~MomentScope() {
    g_Error.eventType = type;
    g_Error.eventSubtype = subtype;
    g_Error.eventObjectIndex = object;
  }
};
}  // namespace

void Perform_TimelineMoment(CInstance* inst, int timeLine, int moment) {
  if (g_Room.changeRequest != ROOM_CHANGE_NONE) return;
  const CTimeLine* t = TimeLine_Data(timeLine);
  if (!t || moment < 0 || moment >= t->MomentCount()) return;
  const TimeLineMomentCode code = t->GetMomentEvent(moment);
  MomentScope scope;
  g_Error.eventType = EVENT_CONTEXT_TIMELINE;
  g_Error.eventObjectIndex = timeLine;
  g_Error.eventSubtype = t->GetMomentTime(moment);
  if (!code) return;
  if (TimeLine_IsScriptCall(code)) {
    RValueHolder result;
    Script_CallByIndex(TimeLine_CallIndexOf(code), inst, inst, 0, result.get(), nullptr);
  } else {
    reinterpret_cast<CEvent*>(code)->Execute(inst, inst);
  }
}

void TimeLine_RegisterChunkReader() { Chunk_RegisterReader("TMLN", TimeLine_Load); }
