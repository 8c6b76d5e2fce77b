// The sound group of built-ins. Each converts its arguments, calls one operation of the
// audio engine and stores the result; what they decide themselves is the argument
// counts of the variadic play built-ins, how their optional arguments are read, the
// deprecated music stubs, the arrays of results and the -noaudio short cut.
#include "Files/Function/Function_Sound.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Run/Async.h"
#include "Files/Sound/Audio_Bus.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Properties.h"
#include "Files/Sound/Audio_Queue.h"
#include "Files/Support/Support_Data_Structures.h"

namespace {
typedef RValue V;
typedef QXObjectBase O;

// Under -noaudio the built-in returns at once, its result left undefined.
inline bool Off() { return Audio_NoAudio(); }

inline int Int(V* args, int i) { return QXGetArgInt32(args, i); }
inline double Real(V* args, int i) { return QXGetArgReal(args, i); }
inline float Float(V* args, int i) { return QXGetArgFloat(args, i); }

// The object an argument holds, unconverted; null for any other kind.
O* StructArg(const V* args, int argc, int i) {
  if (i >= argc) return nullptr;
  return RValue_Kind(args[i]) == VALUE_OBJECT ? args[i].pObj : nullptr;
}

AudioBus* BusArg(const V* args, int argc, int i) { return AudioBus_FromObject(StructArg(args, argc, i)); }

void SetObjectOrUndefined(V& result, O* obj) {
  if (obj) {
    RValue_SetObject(&result, obj);
  } else {
    RValue_SetUndefined(&result);
  }
}

// --- system, listener, master gain ----------------------------------------------------------

void F_MCICommand(V& result, O*, O*, int, V* args) {
  // No MCI here: every command answers with an empty text.
  QXGetArgString(args, 0);
  RValue_SetStringCopy(&result, "");
}

void F_ListenerPosition(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_ListenerPosition(0, (float)Real(args, 0), (float)Real(args, 1), (float)Real(args, 2));
}
void F_ListenerVelocity(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_ListenerVelocity(0, (float)Real(args, 0), (float)Real(args, 1), (float)Real(args, 2));
}
void F_ListenerOrientation(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_ListenerOrientation(0, (float)Real(args, 0), (float)Real(args, 1), (float)Real(args, 2), (float)Real(args, 3),
                            (float)Real(args, 4), (float)Real(args, 5));
}
void F_ListenerSetPosition(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_ListenerPosition(Int(args, 0), (float)Real(args, 1), (float)Real(args, 2), (float)Real(args, 3));
}
void F_ListenerSetVelocity(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_ListenerVelocity(Int(args, 0), (float)Real(args, 1), (float)Real(args, 2), (float)Real(args, 3));
}
void F_ListenerSetOrientation(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_ListenerOrientation(Int(args, 0), (float)Real(args, 1), (float)Real(args, 2), (float)Real(args, 3),
                            (float)Real(args, 4), (float)Real(args, 5), (float)Real(args, 6));
}
void F_ListenerGetData(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetListenerData(Int(args, 0)));
}
void F_GetListenerCount(V& result, O*, O*, int, V*) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetListenerCount());
}
void F_GetListenerInfo(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetListenerInfo(Int(args, 0)));
}
void F_GetListenerMask(V& result, O*, O*, int, V*) {
  if (Off()) return;
  RValue_SetReal(&result, (double)(uint32_t)Audio_GetDefaultListenerMask());
}
void F_SetListenerMask(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SetDefaultListenerMask(Int(args, 0));
}
void F_MasterGain(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SetMasterGain(0, (float)Real(args, 0));
}
void F_SetMasterGain(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SetMasterGain(Int(args, 0), (float)Real(args, 1));
}
void F_GetMasterGain(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetMasterGain(Int(args, 0)));
}

void F_System(V& result, O*, O*, int, V*) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_Available() ? 1 : 0);
}
void F_SystemIsAvailable(V& result, O*, O*, int, V*) { RValue_SetBool(&result, true); }
void F_SystemIsInitialised(V& result, O*, O*, int, V*) { RValue_SetBool(&result, true); }
void F_ChannelNum(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SetChannelCount(Int(args, 0));
}
void F_Debug(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, 0);
  Audio_SetDebug(Int(args, 0) > 0);
}
void F_FalloffSetModel(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SetFalloffModel(Int(args, 0));
}
void F_LinToDb(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_LinearToDb(Real(args, 0)));
}
void F_DbToLin(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_DbToLinear(Real(args, 0)));
}

// --- emitters --------------------------------------------------------------------------------

void F_EmitterCreate(V& result, O*, O*, int, V*) {
  if (Off()) return;
  RValue_SetInt32(&result, Audio_CreateEmitter());
}
void F_EmitterFree(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_FreeEmitter(Int(args, 0));
}
void F_EmitterExists(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetBool(&result, Audio_EmitterExists(Int(args, 0)));
}
void EmitterPositionPart(V& result, V* args, int part) {
  if (Off()) return;
  float p[3];
  Audio_GetEmitterPosition(Int(args, 0), p);
  RValue_SetReal(&result, p[part]);
}
void EmitterVelocityPart(V& result, V* args, int part) {
  if (Off()) return;
  float p[3];
  Audio_GetEmitterVelocity(Int(args, 0), p);
  RValue_SetReal(&result, p[part]);
}
void F_EmitterGetX(V& result, O*, O*, int, V* args) { EmitterPositionPart(result, args, 0); }
void F_EmitterGetY(V& result, O*, O*, int, V* args) { EmitterPositionPart(result, args, 1); }
void F_EmitterGetZ(V& result, O*, O*, int, V* args) { EmitterPositionPart(result, args, 2); }
void F_EmitterGetVX(V& result, O*, O*, int, V* args) { EmitterVelocityPart(result, args, 0); }
void F_EmitterGetVY(V& result, O*, O*, int, V* args) { EmitterVelocityPart(result, args, 1); }
void F_EmitterGetVZ(V& result, O*, O*, int, V* args) { EmitterVelocityPart(result, args, 2); }
void F_EmitterPosition(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_EmitterPosition(Int(args, 0), (float)Real(args, 1), (float)Real(args, 2), (float)Real(args, 3));
}
void F_EmitterVelocity(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_EmitterVelocity(Int(args, 0), (float)Real(args, 1), (float)Real(args, 2), (float)Real(args, 3));
}
void F_EmitterFalloff(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_EmitterFalloff(Int(args, 0), (float)Real(args, 1), (float)Real(args, 2), (float)Real(args, 3));
}
void F_EmitterGetGain(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetEmitterGain(Int(args, 0)));
}
void F_EmitterGain(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_EmitterGain(Int(args, 0), (float)Real(args, 1));
}
void F_EmitterGetPitch(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetEmitterPitch(Int(args, 0)));
}
void F_EmitterPitch(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_EmitterPitch(Int(args, 0), (float)Real(args, 1));
}
void F_EmitterGetListenerMask(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetInt32(&result, Audio_GetEmitterListenerMask(Int(args, 0)));
}
void F_EmitterSetListenerMask(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SetEmitterListenerMask(Int(args, 0), Int(args, 1));
}
void F_EmitterGetBus(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  SetObjectOrUndefined(result, Audio_GetEmitterBus(Int(args, 0)));
}
void F_EmitterBus(V&, O*, O*, int argc, V* args) {
  if (Off()) return;
  Audio_SetEmitterBus(Int(args, 0), BusArg(args, argc, 1));
}

// --- playing ---------------------------------------------------------------------------------

// Gain, offset, pitch and listener mask after the r required arguments; read only when
// one to four of them are given, from the last down, an undefined one keeping its default.
void ReadOptionals(AudioPlayParams& p, int argc, V* args, int r) {
  if (argc <= r || argc > r + 4) return;
  for (int i = argc - 1; i >= r; --i) {
    if (RValue_Kind(args[i]) == VALUE_UNDEFINED) continue;
    if (i - r == 3) {
      p.listenerMask = (int32_t)QXGetArgUInt32(args, i);
      continue;
    }
    float v = (float)QXGetArgReal(args, i);
    if (!(v >= 0.0f)) v = 0.0f;
    if (i - r == 0) p.gain = v;
    if (i - r == 1) p.offset = v;
    if (i - r == 2) p.pitch = v;
  }
}

void Play(V& result, AudioPlayParams& p) {
  RValue_SetReal(&result, 0);
  RValue_SetReal(&result, p.Play());
}

void F_PlaySound(V& result, O*, O*, int argc, V* args) {
  if (Off()) return;
  if (argc < 3) return ReportRuntimeError("audio_play_sound requires at least 3 arguments");
  AudioPlayParams p;
  p.InitPlain(Int(args, 0), Real(args, 1), QXGetArgBool(args, 2));
  ReadOptionals(p, argc, args, 3);
  Play(result, p);
}

void F_PlaySoundAt(V& result, O*, O*, int argc, V* args) {
  if (Off()) return;
  if (argc < 9) return ReportRuntimeError("audio_play_sound_at requires at least 9 arguments");
  const int sound = Int(args, 0);
  float at[6];
  for (int i = 0; i < 6; ++i) at[i] = Float(args, i + 1);
  AudioPlayParams p;
  const bool loop = QXGetArgBool(args, 7);
  p.InitAt(sound, at, Real(args, 8), loop);
  ReadOptionals(p, argc, args, 9);
  Play(result, p);
}

void F_PlaySoundOn(V& result, O*, O*, int argc, V* args) {
  if (Off()) return;
  if (argc < 4) return ReportRuntimeError("audio_play_sound_on requires at least 4 arguments");
  AudioPlayParams p;
  const int emitter = Int(args, 0);
  const int sound = Int(args, 1);
  const bool loop = QXGetArgBool(args, 2);
  p.InitOnEmitter(emitter, sound, Real(args, 3), loop);
  ReadOptionals(p, argc, args, 4);
  Play(result, p);
}

void F_PlaySoundExt(V& result, O*, O*, int argc, V* args) {
  if (Off()) return;
  AudioPlayParams p;
  Audio_ParsePlayParams(argc > 0 ? &args[0] : nullptr, &p);
  Play(result, p);
}

void F_StopSound(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_StopSound(Int(args, 0));
}
void F_PauseSound(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_PauseSound(Int(args, 0));
}
void F_ResumeSound(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_ResumeSound(Int(args, 0));
}
void F_PauseAll(V&, O*, O*, int, V*) {
  if (Off()) return;
  Audio_PauseAll();
}
void F_ResumeAll(V&, O*, O*, int, V*) {
  if (Off()) return;
  Audio_ResumeAll();
}
void F_StopAll(V&, O*, O*, int, V*) {
  if (Off()) return;
  Audio_StopAll(false);
}
void F_IsPlaying(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_IsPlaying(Int(args, 0)) ? 1 : 0);
}
void F_IsPaused(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_IsPaused(Int(args, 0)) ? 1 : 0);
}
void F_Exists(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_SoundExists(Int(args, 0)) ? 1 : 0);
}
void F_SoundIsPlayable(V& result, O*, O*, int, V* args) {
  RValue_SetReal(&result, Audio_SoundExists(Int(args, 0)) ? 1 : 0);
}
void F_GetType(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetType(Int(args, 0)));
}
void F_GetName(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetStringCopy(&result, Audio_GetName(Int(args, 0)));
}
void F_SoundGain(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SoundGain(Int(args, 0), Float(args, 1), Int(args, 2));
}
void F_SoundPitch(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SoundPitch(Int(args, 0), Float(args, 1));
}
void F_SoundGetGain(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetGain(Int(args, 0)));
}
void F_SoundGetPitch(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetPitch(Int(args, 0)));
}
void F_SoundLength(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_SoundLength(Int(args, 0)));
}
void F_SetTrackPosition(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SetTrackPosition(Int(args, 0), Float(args, 1));
}
void F_GetTrackPosition(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetTrackPosition(Int(args, 0)));
}
void F_SoundLoop(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SetVoiceLoop(Int(args, 0), QXGetArgBool(args, 1));
}
void F_SoundGetLoop(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetBool(&result, Audio_GetVoiceLoop(Int(args, 0)));
}
void F_SoundLoopStart(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SetLoopStart(Int(args, 0), Real(args, 1));
}
void F_SoundGetLoopStart(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetLoopStart(Int(args, 0)));
}
void F_SoundLoopEnd(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SetLoopEnd(Int(args, 0), Real(args, 1));
}
void F_SoundGetLoopEnd(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetLoopEnd(Int(args, 0)));
}
void F_SoundSetListenerMask(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_SetVoiceListenerMask(Int(args, 0), Int(args, 1));
}
void F_SoundGetListenerMask(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetVoiceListenerMask(Int(args, 0)));
}
void F_SoundGetAudioGroup(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetInt32(&result, Audio_GetSoundGroup(Int(args, 0)));
}

// The six music functions of old runners: a console line each.
void Deprecated(const char* name) { Console_DebugPrintf("%s :: deprecated function\n", name); }
void F_PlayMusic(V&, O*, O*, int, V*) {
  if (!Off()) Deprecated("audio_play_music");
}
void F_StopMusic(V&, O*, O*, int, V*) {
  if (!Off()) Deprecated("audio_stop_music");
}
void F_PauseMusic(V&, O*, O*, int, V*) {
  if (!Off()) Deprecated("audio_pause_music");
}
void F_ResumeMusic(V&, O*, O*, int, V*) {
  if (!Off()) Deprecated("audio_resume_music");
}
void F_MusicIsPlaying(V& result, O*, O*, int, V*) {
  if (Off()) return;
  Deprecated("audio_music_is_playing");
  RValue_SetReal(&result, 0);
}
void F_MusicGain(V&, O*, O*, int, V*) {
  if (!Off()) Deprecated("audio_music_gain");
}

// --- audio groups ----------------------------------------------------------------------------

void F_GroupLoad(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, AudioGroup::Load(Int(args, 0)) ? 1 : 0);
}
void F_GroupUnload(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, AudioGroup::Unload(Int(args, 0)) ? 1 : 0);
}
void F_GroupIsLoaded(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, AudioGroup::IsLoaded(Int(args, 0)) ? 1 : 0);
}
void F_GroupLoadProgress(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, AudioGroup::Progress(Int(args, 0)));
}
void F_GroupName(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetStringCopy(&result, AudioGroup::Name(Int(args, 0)));
}
void F_GroupStopAll(V&, O*, O*, int, V* args) {
  if (Off()) return;
  Audio_GroupStopAll(Int(args, 0));
}
void F_GroupSetGain(V&, O*, O*, int, V* args) {
  if (Off()) return;
  AudioGroup::SetGain(Int(args, 0), Float(args, 1), Int(args, 2));
}
void F_GroupGetGain(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, AudioGroup::GetGain(Int(args, 0)));
}

// A new array of the integers in list order: reals, or int32 values.
void IntArray(V& result, const int* items, int count, bool asInt32) {
  RefDynamicArrayOfRValue* a = RefArray_New();
  RValue_SetArray(&result, a);
  RefArray_SetLength(a, count);
  for (int i = 0; i < count; ++i) {
    if (asInt32) {
      RValue_SetInt32(RefArray_Element(a, i), items[i]);
    } else {
      RValue_SetReal(RefArray_Element(a, i), items[i]);
    }
  }
}

void F_GroupGetAssets(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  const int group = Int(args, 0);
  const int n = Audio_GroupAssets(group, nullptr, 0);
  int* items = (int*)MemAlloc_CodeMain(sizeof(int) * (size_t)(n > 0 ? n : 1));
  Audio_GroupAssets(group, items, n);
  IntArray(result, items, n, true);
  MemFree(items);
}

// --- buffer sounds, queues, recording, streams -------------------------------------------------

void F_CreateBufferSound(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_CreateBufferSound(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3),
                                                  Int(args, 4), Int(args, 5)));
}
void F_FreeBufferSound(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_FreeBufferSound(Int(args, 0)));
}
void F_CreatePlayQueue(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_CreatePlayQueue(Int(args, 0), Int(args, 1), Int(args, 2)));
}
void F_FreePlayQueue(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_FreePlayQueue(Int(args, 0)));
}
void F_QueueSound(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_QueueBufferSound(Int(args, 0), Int(args, 1), Int(args, 2), Int(args, 3)));
}
void F_StartRecording(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_StartRecording(Int(args, 0)));
}
void F_StopRecording(V& result, O*, O*, int, V* args) {
  RValue_SetReal(&result, Audio_StopRecording(Int(args, 0)));
}
void F_GetRecorderCount(V& result, O*, O*, int, V*) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetRecorderCount());
}
void F_GetRecorderInfo(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_GetRecorderInfo(Int(args, 0)));
}
void F_CreateStream(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_CreateStream(QXGetArgString(args, 0)));
}
void F_DestroyStream(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_DestroyStream(Int(args, 0)));
}

// --- sync groups -------------------------------------------------------------------------------

void F_CreateSyncGroup(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_CreateSyncGroup(Int(args, 0) > 0));
}
void F_DestroySyncGroup(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, 0);
  Audio_DestroySyncGroup(Int(args, 0));
}
void F_PlayInSyncGroup(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  const int group = Int(args, 0);
  RValue_SetReal(&result, Audio_PlayInSyncGroup(group, Int(args, 1)));
}
void F_StartSyncGroup(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, 0);
  Audio_StartSyncGroup(Int(args, 0));
}
void F_PauseSyncGroup(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, 0);
  Audio_PauseSyncGroup(Int(args, 0));
}
void F_ResumeSyncGroup(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, 0);
  Audio_ResumeSyncGroup(Int(args, 0));
}
void F_StopSyncGroup(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, 0);
  Audio_StopSyncGroup(Int(args, 0));
}
void F_SyncGroupGetTrackPos(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_SyncGroupTrackPos(Int(args, 0)));
}
void F_SyncGroupDebug(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, 0);
  Audio_SyncGroupDebug(Int(args, 0));
}
void F_SyncGroupIsPlaying(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_SyncGroupIsPlaying(Int(args, 0)) ? 1 : 0);
}
void F_SyncGroupIsPaused(V& result, O*, O*, int, V* args) {
  if (Off()) return;
  RValue_SetReal(&result, Audio_SyncGroupIsPaused(Int(args, 0)) ? 1 : 0);
}

// --- buses and effects -------------------------------------------------------------------------

void F_BusCreate(V& result, O*, O*, int, V*) {
  if (Off()) return;
  SetObjectOrUndefined(result, g_pAudioBusManager ? g_pAudioBusManager->CreateBus() : nullptr);
}

void F_BusGetEmitters(V& result, O*, O*, int argc, V* args) {
  if (Off()) return;
  AudioBus* bus = BusArg(args, argc, 0);
  const int n = Audio_BusGetEmitters(bus, nullptr, 0);
  int* items = (int*)MemAlloc_CodeMain(sizeof(int) * (size_t)(n > 0 ? n : 1));
  Audio_BusGetEmitters(bus, items, n);
  IntArray(result, items, n, false);
  MemFree(items);
}

void F_BusClearEmitters(V&, O*, O*, int argc, V* args) {
  if (Off()) return;
  Audio_BusClearEmitters(BusArg(args, argc, 0));
}

void F_EffectCreate(V& result, O*, O*, int argc, V* args) {
  if (Off()) return;
  if (argc < 1) return ReportRuntimeError("audio_effect_create requires at least 1 argument");
  const uint32_t type = QXGetArgUInt32(args, 0);
  O* parameters = argc >= 2 ? StructArg(args, argc, 1) : nullptr;
  SetObjectOrUndefined(result, Audio_EffectCreate(type, parameters));
}

struct Entry {
  const char* name;
  TRoutine fn;
  int argc;
};
const Entry kEntries[] = {
    {"MCI_command", F_MCICommand, 1},
    {"audio_listener_position", F_ListenerPosition, 3},
    {"audio_listener_velocity", F_ListenerVelocity, 3},
    {"audio_listener_orientation", F_ListenerOrientation, 6},
    {"audio_emitter_create", F_EmitterCreate, 0},
    {"audio_emitter_free", F_EmitterFree, 1},
    {"audio_emitter_exists", F_EmitterExists, 1},
    {"audio_emitter_get_x", F_EmitterGetX, 1},
    {"audio_emitter_get_y", F_EmitterGetY, 1},
    {"audio_emitter_get_z", F_EmitterGetZ, 1},
    {"audio_emitter_position", F_EmitterPosition, 4},
    {"audio_emitter_get_vx", F_EmitterGetVX, 1},
    {"audio_emitter_get_vy", F_EmitterGetVY, 1},
    {"audio_emitter_get_vz", F_EmitterGetVZ, 1},
    {"audio_emitter_velocity", F_EmitterVelocity, 4},
    {"audio_emitter_falloff", F_EmitterFalloff, 4},
    {"audio_emitter_get_gain", F_EmitterGetGain, 1},
    {"audio_emitter_gain", F_EmitterGain, 2},
    {"audio_emitter_get_pitch", F_EmitterGetPitch, 1},
    {"audio_emitter_pitch", F_EmitterPitch, 2},
    {"audio_emitter_get_listener_mask", F_EmitterGetListenerMask, 1},
    {"audio_emitter_set_listener_mask", F_EmitterSetListenerMask, 2},
    {"audio_emitter_get_bus", F_EmitterGetBus, 1},
    {"audio_emitter_bus", F_EmitterBus, 2},
    {"audio_system", F_System, 0},
    {"audio_play_sound", F_PlaySound, -1},
    {"audio_play_sound_on", F_PlaySoundOn, -1},
    {"audio_play_sound_at", F_PlaySoundAt, -1},
    {"audio_play_sound_ext", F_PlaySoundExt, 1},
    {"audio_falloff_set_model", F_FalloffSetModel, 1},
    {"audio_stop_sound", F_StopSound, 1},
    {"audio_pause_sound", F_PauseSound, 1},
    {"audio_resume_sound", F_ResumeSound, 1},
    {"audio_pause_all", F_PauseAll, 0},
    {"audio_resume_all", F_ResumeAll, 0},
    {"audio_is_playing", F_IsPlaying, 1},
    {"audio_is_paused", F_IsPaused, 1},
    {"audio_exists", F_Exists, 1},
    {"audio_system_is_available", F_SystemIsAvailable, 0},
    {"audio_system_is_initialised", F_SystemIsInitialised, 0},
    {"audio_sound_is_playable", F_SoundIsPlayable, 1},
    {"audio_master_gain", F_MasterGain, 1},
    {"audio_get_type", F_GetType, 1},
    {"audio_channel_num", F_ChannelNum, 1},
    {"audio_play_music", F_PlayMusic, 2},
    {"audio_stop_music", F_StopMusic, 0},
    {"audio_pause_music", F_PauseMusic, 0},
    {"audio_resume_music", F_ResumeMusic, 0},
    {"audio_music_is_playing", F_MusicIsPlaying, 0},
    {"audio_music_gain", F_MusicGain, 2},
    {"audio_sound_gain", F_SoundGain, 3},
    {"audio_sound_pitch", F_SoundPitch, 2},
    {"audio_stop_all", F_StopAll, 0},
    {"audio_sound_length", F_SoundLength, 1},
    {"audio_listener_set_position", F_ListenerSetPosition, 4},
    {"audio_listener_set_velocity", F_ListenerSetVelocity, 4},
    {"audio_listener_set_orientation", F_ListenerSetOrientation, 7},
    {"audio_listener_get_data", F_ListenerGetData, 1},
    {"audio_set_master_gain", F_SetMasterGain, 2},
    {"audio_get_master_gain", F_GetMasterGain, 1},
    {"audio_sound_get_gain", F_SoundGetGain, 1},
    {"audio_sound_get_pitch", F_SoundGetPitch, 1},
    {"audio_get_name", F_GetName, 1},
    {"audio_sound_set_track_position", F_SetTrackPosition, 2},
    {"audio_sound_get_track_position", F_GetTrackPosition, 1},
    {"audio_sound_loop", F_SoundLoop, 2},
    {"audio_sound_get_loop", F_SoundGetLoop, 1},
    {"audio_sound_loop_start", F_SoundLoopStart, 2},
    {"audio_sound_get_loop_start", F_SoundGetLoopStart, 1},
    {"audio_sound_loop_end", F_SoundLoopEnd, 2},
    {"audio_sound_get_loop_end", F_SoundGetLoopEnd, 1},
    {"audio_group_load", F_GroupLoad, 1},
    {"audio_group_unload", F_GroupUnload, 1},
    {"audio_group_is_loaded", F_GroupIsLoaded, 1},
    {"audio_group_load_progress", F_GroupLoadProgress, 1},
    {"audio_group_name", F_GroupName, 1},
    {"audio_group_stop_all", F_GroupStopAll, 1},
    {"audio_group_set_gain", F_GroupSetGain, 3},
    {"audio_group_get_gain", F_GroupGetGain, 1},
    {"audio_group_get_assets", F_GroupGetAssets, 1},
    {"audio_sound_get_audio_group", F_SoundGetAudioGroup, 1},
    {"audio_create_buffer_sound", F_CreateBufferSound, 6},
    {"audio_free_buffer_sound", F_FreeBufferSound, 1},
    {"audio_create_play_queue", F_CreatePlayQueue, 3},
    {"audio_free_play_queue", F_FreePlayQueue, 1},
    {"audio_queue_sound", F_QueueSound, 4},
    {"audio_start_recording", F_StartRecording, 1},
    {"audio_stop_recording", F_StopRecording, 1},
    {"audio_get_recorder_count", F_GetRecorderCount, 0},
    {"audio_get_recorder_info", F_GetRecorderInfo, 1},
    {"audio_sound_get_listener_mask", F_SoundGetListenerMask, 1},
    {"audio_sound_set_listener_mask", F_SoundSetListenerMask, 2},
    {"audio_get_listener_mask", F_GetListenerMask, 0},
    {"audio_set_listener_mask", F_SetListenerMask, 1},
    {"audio_get_listener_info", F_GetListenerInfo, 1},
    {"audio_get_listener_count", F_GetListenerCount, 0},
    {"audio_create_sync_group", F_CreateSyncGroup, 1},
    {"audio_destroy_sync_group", F_DestroySyncGroup, 1},
    {"audio_play_in_sync_group", F_PlayInSyncGroup, 4},
    {"audio_start_sync_group", F_StartSyncGroup, 1},
    {"audio_pause_sync_group", F_PauseSyncGroup, 1},
    {"audio_resume_sync_group", F_ResumeSyncGroup, 1},
    {"audio_stop_sync_group", F_StopSyncGroup, 1},
    {"audio_sync_group_get_track_pos", F_SyncGroupGetTrackPos, 1},
    {"audio_sync_group_debug", F_SyncGroupDebug, 1},
    {"audio_sync_group_is_playing", F_SyncGroupIsPlaying, 1},
    {"audio_sync_group_is_paused", F_SyncGroupIsPaused, 1},
    {"audio_create_stream", F_CreateStream, 1},
    {"audio_destroy_stream", F_DestroyStream, 1},
    {"audio_bus_create", F_BusCreate, 0},
    {"audio_effect_create", F_EffectCreate, -1},
    {"audio_bus_get_emitters", F_BusGetEmitters, 1},
    {"audio_bus_clear_emitters", F_BusClearEmitters, 1},
    {"audio_debug", F_Debug, 1},
    {"lin_to_db", F_LinToDb, 1},
    {"db_to_lin", F_DbToLin, 1},
};
static_assert(sizeof kEntries / sizeof kEntries[0] == 116, "the sound group has 116 built-ins");
}  // namespace

void Audio_RegisterFunctions() {
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}

void Audio_PostSystemStatus() {
  const int map = CreateDsMap(2, "event_type", 0.0, "audio_system_status", "status", 0.0, "available");
  Async_PostMapEvent(map, 75);
}
