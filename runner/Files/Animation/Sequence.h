#pragma once
// Sequences: the assets and the sequence instances of the current room. Game thread
// only.
#include <cstdint>

class CRoom;
struct CLayer;
struct CLayerSequenceElement;

// After loading: resolves the event names of every sequence's moments and messages;
// false when one cannot be resolved.
bool Sequence_Prepare();
// The room's sequence instances perform an event ahead of the instances: (3, 1),
// (3, 0) and (3, 2) around the step events, (7, subtype) for asynchronous results.
void Sequence_PerformEvent(int type, int subtype);
// A sequence element's sequence instance, made when the element is bound: it takes the
// element's sequence, head position and speed, the room lists the element, the element
// keeps the instance's id, then the sequence's "event_create" runs. Returns the id, -1
// (nothing made) when none can be made. Unbinding (the room has dropped the element
// from its list) runs "event_clean_up" and frees the instance.
int32_t SequenceInstance_CreateForElement(CRoom* room, CLayerSequenceElement* element);
void SequenceInstance_DestroyForElement(CRoom* room, CLayerSequenceElement* element);
// The "Sequence" layer of a room entry that lists sequences (format 3 and later).
void Room_AddSequenceLayer(CRoom* room, const int32_t* sequences, int count);
// The step's calls: the update of the current room's sequence elements (their
// messages and moments dispatched at its end), then after the Step events the
// broadcast of the messages sprites queued, and the emptying of that queue.
void Sequence_UpdateRoom();
void Sequence_DispatchQueuedEvents();
void Sequence_ClearEventQueue();
// Draws a sequence element in its layer's walk: what the instance's tracks show at
// its head (an element a built-in changed is evaluated again first).
void DrawSequenceElement(CLayer* layer, CLayerSequenceElement* element);
