#pragma once
// Time lines: assets that run code at chosen steps. A time line is an ordered list of
// moments, each a step with the code that runs when an instance's time-line position
// passes it. The process-wide table owns the time lines and keeps their names beside
// them; scripts add, delete and edit time lines by index. Game thread only.
#include <cstdint>

class CEvent;
class CInstance;
struct GameFileChunk;
class GameFileReader;

// A moment's code: null (nothing), an owned CEvent (compiled code from the game data),
// or a script call: a word with the low bit set whose remaining bits are the call index.
using TimeLineMomentCode = uintptr_t;
constexpr bool TimeLine_IsScriptCall(TimeLineMomentCode code) { return (code & 1u) != 0; }
inline TimeLineMomentCode TimeLine_ScriptCall(int32_t callIndex) {
  return (TimeLineMomentCode)(((intptr_t)callIndex << 1) | 1);
}
inline int32_t TimeLine_CallIndexOf(TimeLineMomentCode code) { return (int32_t)((intptr_t)code >> 1); }

class CTimeLine {
 public:
  CTimeLine() = default;
  virtual ~CTimeLine();
  CTimeLine(const CTimeLine&) = delete;
  CTimeLine& operator=(const CTimeLine&) = delete;

  // Forgets script calls, deletes owned code, leaves no moment.
  void Clear();
  // Fills the time line from its record {name, moment count, moments {step, event
  // record}}; false for a record that does not fit in the file or whose steps are not
  // in ascending order.
  bool LoadFromChunk(const GameFileReader& file, uint32_t record);
  bool Prepare();

  int32_t MomentCount() const { return m_count; }
  // The moment with exactly this step, or -1.
  int32_t FindMoment(int32_t step) const;
  // The first moment at or after the position (the count when none; 0 without moments).
  int32_t FirstMomentAtOrAfter(double position) const;
  // The last moment at or before the position (-1 when none).
  int32_t LastMomentAtOrBefore(double position) const;
  // The code word of a moment (0 outside the moments) and its step (0 outside).
  TimeLineMomentCode GetMomentEvent(int32_t index) const;
  int32_t GetMomentTime(int32_t index) const;

  // A new moment at the step that calls the script (nothing when the step has one).
  void AddMomentScript(int32_t step, int32_t callIndex);
  // The moment at the step calls the script instead of its code (nothing without one).
  void SetMomentScript(int32_t step, int32_t callIndex);
  // Removes the moment at the step (nothing without one).
  void ClearMoment(int32_t step);

 private:
  void ReleaseCode(TimeLineMomentCode code);
  void Reserve(int32_t capacity);

  TimeLineMomentCode* m_code = nullptr;
  int32_t* m_steps = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
};

// Creates the empty time-line table (before the game data is read).
void TimeLine_Init();
// The TMLN chunk.
bool TimeLine_Load(const GameFileChunk& chunk);
// After loading: prepares every time line's moment code; false on the first failure.
bool TimeLine_Prepare();
// A new empty time line named "__newtimeline<n>" at the end of the table; its index.
int32_t TimeLine_Add();
// Deletes the time line; the later ones move down one place (the table keeps its
// length, its last slot empty). False for an index that names none.
bool TimeLine_Delete(int32_t index);
bool TimeLine_Exists(int32_t index);
CTimeLine* TimeLine_Data(int32_t index);
// The lowest index whose time line has exactly this name, or -1.
int32_t TimeLine_Find(const char* name);
// The name, null for a time line without one, "<undefined>" when there is no time line.
const char* TimeLine_Name(int32_t index);
int32_t TimeLine_TableSize();
int32_t TimeLine_Count();
// Deletes every time line, the table and the runner's own names.
void TimeLine_Free();
void TimeLine_Free_end();

// What the time-line step stage reads: the moment count of a time line (0 when it has
// none or does not exist), a moment's step, and performing a moment on an instance
// (self and other). A pending room change performs nothing.
int TimeLine_MomentCount(int timeLine);
double TimeLine_MomentTime(int timeLine, int moment);
void Perform_TimelineMoment(CInstance* inst, int timeLine, int moment);

struct TimeLineState {
  CTimeLine** lines = nullptr;
  const char** names = nullptr;
  // Names the runner made (freed with their slot); the others point into the game data.
  bool* ownedNames = nullptr;
  int32_t length = 0;
  bool operator==(const TimeLineState&) const = default;
};
extern TimeLineState g_TimeLines;
void TimeLine_RegisterChunkReader();
