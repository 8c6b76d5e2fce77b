#pragma once
// Time lines: the time-line table and performing a moment. Game thread only.

class CInstance;

// Creates the empty time-line table (before the game data is read).
void TimeLine_Init();
// After loading: prepares every time line's moment code; false on the first failure.
bool TimeLine_Prepare();
// The moment count of a time line (0 when it has none or does not exist), a moment's
// time in steps, and performing a moment on an instance.
int TimeLine_MomentCount(int timeLine);
double TimeLine_MomentTime(int timeLine, int moment);
void Perform_TimelineMoment(CInstance* inst, int timeLine, int moment);
