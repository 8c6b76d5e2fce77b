#pragma once
// Sequence playback: the play head and its three modes, pause and play, the event
// methods of playing sequences, keyframe lookups and parameter samples, and the
// moments and broadcast messages a moving head passes. Game thread only.
#include <cstdint>

#include "Files/TimeLine/Sequence_Class.h"

// Applies the sequence's playback mode to a head: 0 play once (clamps, finishes at an
// end reached in its direction), 1 loop (wraps), 2 ping-pong (reflects and turns the
// direction). wrapped is only ever set here, never cleared.
void Sequence_WrapHeadPosition(const CSequence* sequence, float* head, float* direction, bool* finished,
                               bool* wrapped);
// Frames of the sequence per game step at game speed g (frames per second).
float Sequence_StepRate(const CSequence* sequence, double gameSpeed);

void SequenceInstance_Pause(CSequenceInstance* instance);
void SequenceInstance_Play(CSequenceInstance* instance);

// The image index a sprite-frames track shows at a time (-1 when none applies).
float SpriteFramesTrack_GetFrameAtTime(CSequenceBaseTrack* track, float time);
// The integral of a real track's row over [a, b] (never below 0); false when the row
// has no samples.
bool SequenceRealTrack_Integrate(CSequenceParameterTrack* track, int32_t row, float a, float b, float* out);
// Rebuilds one row of a parameter track's sample cache from its keys and curves.
void SequenceParameterTrack_BuildRow(CSequenceParameterTrack* track, int32_t row, float extra);

// The process-wide path of objects a walk over nested tracks has entered.
void TrackPathStack_Push(void* object);
void TrackPathStack_Pop();
void TrackPathStack_Copy(TrackPath* out);
int32_t TrackPathStack_Depth();

// Queues the keyframes of the sequence's message and moment stores that the instance's
// head passed in its last advance.
void SequenceInstance_QueueMessages(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, double g);
void SequenceInstance_QueueMoments(CSequenceInstance* instance, CSequence* sequence, int32_t elementId, double g);
// Broadcast messages of sprites that carry a sequence of their own.
void Sequence_QueueSpriteMessages(CSequence* sequence, int32_t elementId, double g, float scale, float direction,
                                  float from, float to);
void Sequence_DispatchMessages();
void Sequence_RunMoments();

// An entry of an event queue: a keyframe and the element id (messages) or the
// sequence instance (moments).
struct SequenceQueuedEvent {
  Keyframe* keyframe;
  int32_t elementId;
  CSequenceInstance* instance;
};
struct SequenceEventQueue {
  SequenceQueuedEvent* items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  bool operator==(const SequenceEventQueue&) const = default;
};
struct SequencePlayState {
  SequenceEventQueue messages;
  SequenceEventQueue moments;
  SequenceEventQueue spriteMessages;
  void** pathStack = nullptr;
  int32_t pathCount = 0;
  int32_t pathCapacity = 0;
  int32_t clipMaskDepth = 0;
  // How deep sequence tracks nest sequences during one evaluation or draw.
  int32_t nesting = 0;
  bool operator==(const SequencePlayState&) const = default;
};
extern SequencePlayState g_SequencePlay;
void SequencePlay_Reset();
