#pragma once
// The sound group of built-ins ("Sound.."): sounds and voices, their properties,
// emitters and the listener, audio groups, buffer sounds, play queues, streams, sync
// groups, recording, buses and effects. Under -noaudio every one of them returns at once
// with an undefined result, except MCI_command, audio_system_is_available,
// audio_system_is_initialised, audio_sound_is_playable and audio_stop_recording.

// Registers the group's 116 built-ins in their fixed order.
void Audio_RegisterFunctions();
// Tells scripts once that the audio system is there: an asynchronous system event (75)
// {"event_type": "audio_system_status", "status": "available"}. The runner posts it after
// the first room has started.
void Audio_PostSystemStatus();
