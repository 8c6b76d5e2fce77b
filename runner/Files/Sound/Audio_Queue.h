#pragma once
// Play queues and recorders, as the audio core's tick and voice release reach them.
class CNoise;

// Takes the buffers a queue voice's source has played off its queue, frees their buffer
// sounds and raises the play-queue event for each (shutdown: the queue or its voice is
// going). Nothing without a voice.
void Audio_ProcessQueue(CNoise* voice, int queueId, bool shutdown);
// Moves what each recording device captured into its buffers and events.
void Audio_PollRecorders();
// Stops every recorder and empties the recorder table (audio shut-down).
void Audio_FreeRecorders();
