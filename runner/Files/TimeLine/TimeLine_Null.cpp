// Time lines until the time-line table exists: none, so none has a moment.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/TimeLine/TimeLine.h"

[[gnu::weak]] void TimeLine_Init() {}
[[gnu::weak]] bool TimeLine_Prepare() { return true; }
[[gnu::weak]] int TimeLine_MomentCount(int) { return 0; }
[[gnu::weak]] double TimeLine_MomentTime(int, int) { return 0; }
[[gnu::weak]] void Perform_TimelineMoment(CInstance*, int, int) {}
