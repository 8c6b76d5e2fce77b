// The room's sequences perform an event ahead of the instances. On its own so that a
// test program may link a stand-in of its own for it.
#include "Files/Animation/Sequence.h"
#include "Files/Room/Room.h"
#include "Files/TimeLine/Sequence_Class.h"

void Sequence_PerformEvent(int type, int subtype) { CSequenceManager::PerformEvent(g_Room.current, type, subtype); }
