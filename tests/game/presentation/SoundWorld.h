#pragma once
// The world of the sound and music tests: the data loader's instance as self (it also
// stands for the music controller where a test does not make one), the option table
// and the sound globals at their start values, and the audio built-ins the scripts call
// replaced by a recording audio whose voices have track positions the test moves.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "game/core/TablesWorld.h"
#include "game/presentation/presentation.h"

namespace kwtest {

// A voice of the recording audio.
struct FakeVoice {
  int sound = -1;
  double position = 0;
  double gain = 0;
  bool loop = false;
  bool stopped = false;
};

struct FakeAudio {
  // Every call, as "name arg arg ..." (numbers as the runtime prints them).
  std::vector<std::string> calls;
  std::map<int, FakeVoice> voices;
  int nextVoice = 100000;
  std::vector<double> pitches;
  static FakeAudio& Get() {
    static FakeAudio audio;
    return audio;
  }
};

namespace fakeaudio {
// Numbers in full (the value text rounds to two places), anything else as the runtime
// prints it.
inline std::string Text(const RValue* v) {
  const uint32_t kind = RValue_Kind(*v);
  if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", RValue_ToReal(v));
    return text;
  }
  ScopedStringBuilder b;
  StringBuilder_AppendValueText(&b.sb, v);
  return StringBuilder_Text(&b.sb);
}
inline void Record(const char* name, int argc, RValue* args) {
  std::string line = name;
  for (int i = 0; i < argc; ++i) line += " " + Text(&args[i]);
  FakeAudio::Get().calls.push_back(line);
}
inline int NewVoice(int sound, bool loop) {
  FakeAudio& a = FakeAudio::Get();
  const int id = a.nextVoice++;
  a.voices[id] = FakeVoice{sound, 0, 0, loop, false};
  return id;
}
inline void PlaySound(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("audio_play_sound", argc, args);
  const int id = NewVoice(RValue_ToInt32(&args[0]), RValue_ToReal(&args[2]) > 0.5);
  if (argc > 3) FakeAudio::Get().voices[id].gain = RValue_ToReal(&args[3]);
  RValue_SetReal(&result, id);
}
inline void PlaySoundAt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("audio_play_sound_at", argc, args);
  RValue_SetReal(&result, NewVoice(RValue_ToInt32(&args[0]), RValue_ToReal(&args[7]) > 0.5));
}
inline void Gain(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("audio_sound_gain", argc, args);
  auto v = FakeAudio::Get().voices.find(RValue_ToInt32(&args[0]));
  if (v != FakeAudio::Get().voices.end()) v->second.gain = RValue_ToReal(&args[1]);
}
// The pitch is kept apart, so random ones can be checked against their range.
inline void Pitch(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  Record("audio_sound_pitch", 1, args);
  FakeAudio::Get().pitches.push_back(RValue_ToReal(&args[1]));
}
inline void Stop(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("audio_stop_sound", argc, args);
  auto v = FakeAudio::Get().voices.find(RValue_ToInt32(&args[0]));
  if (v != FakeAudio::Get().voices.end()) v->second.stopped = true;
}
// Reading a position is not recorded: the controller reads every step.
inline void GetPosition(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  auto v = FakeAudio::Get().voices.find(RValue_ToInt32(&args[0]));
  RValue_SetReal(&result, v == FakeAudio::Get().voices.end() ? 0 : v->second.position);
}
inline void SetPosition(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("audio_sound_set_track_position", argc, args);
  auto v = FakeAudio::Get().voices.find(RValue_ToInt32(&args[0]));
  if (v != FakeAudio::Get().voices.end()) v->second.position = RValue_ToReal(&args[1]);
}
inline void Randomize(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("randomize", argc, args);
  RValue_SetReal(&result, 0);
}
}  // namespace fakeaudio

class SoundWorld : public TablesWorld {
 protected:
  void SetUp() override {
    TablesWorld::SetUp();
    FakeAudio::Get() = FakeAudio{};
    Function_Replace("audio_play_sound", fakeaudio::PlaySound);
    Function_Replace("audio_play_sound_at", fakeaudio::PlaySoundAt);
    Function_Replace("audio_sound_gain", fakeaudio::Gain);
    Function_Replace("audio_sound_pitch", fakeaudio::Pitch);
    Function_Replace("audio_stop_sound", fakeaudio::Stop);
    Function_Replace("audio_sound_get_track_position", fakeaudio::GetPosition);
    Function_Replace("audio_sound_set_track_position", fakeaudio::SetPosition);
    Function_Replace("randomize", fakeaudio::Randomize);
    namespace g = kts::global;
    g::config = 0;
    for (int i = 0; i < 42; ++i) g::config[i] = 0;
    g::config[1] = 50;
    g::config[2] = 50;
    g::config[3] = 50;
    g::soundEnabled = true;
    g::musicEnabled = true;
    g::soundTempVolume = 1;
    g::bfMinX = 0;
    g::bfMaxX = 1920;
    g::gameResX = 1920;
    g::stageCurrent = 1;
    for (int i = 0; i < 3; ++i) g::bossfightMusicPlayed[i] = false;
  }
  std::vector<std::string>& Calls() { return FakeAudio::Get().calls; }
  static FakeVoice& Voice(const kts::Value& id) { return FakeAudio::Get().voices[id.AsInt()]; }
};

}  // namespace kwtest
