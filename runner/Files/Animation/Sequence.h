#pragma once
// Sequences: the assets and the sequence instances of the current room. Game thread
// only.

// After loading: resolves the event names of every sequence's moments and messages;
// false when one cannot be resolved.
bool Sequence_Prepare();
// The room's sequence instances perform an event ahead of the instances: (3, 1),
// (3, 0) and (3, 2) around the step events, (7, subtype) for asynchronous results.
void Sequence_PerformEvent(int type, int subtype);
