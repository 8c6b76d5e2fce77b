// The sound group of built-ins, called by name through the function table as compiled
// code calls them: the registration order, the -noaudio short cut, the play built-ins'
// argument counts and optional arguments, arrays of results, the deprecated music
// stubs, the start-up status event and the conversions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Run/Options.h"
#include "Files/Sound/Audio_Bus.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Files/Support/Support_Data_Structures.h"
#include "fixtures/AudioWorld.h"
#include "fixtures/Builtins.h"
#include "fixtures/Raised.h"

namespace {
struct Registered {
  const char* name;
  int argc;
};
const Registered kOrder[] = {
    {"MCI_command", 1}, {"audio_listener_position", 3}, {"audio_listener_velocity", 3},
    {"audio_listener_orientation", 6}, {"audio_emitter_create", 0}, {"audio_emitter_free", 1},
    {"audio_emitter_exists", 1}, {"audio_emitter_get_x", 1}, {"audio_emitter_get_y", 1},
    {"audio_emitter_get_z", 1}, {"audio_emitter_position", 4}, {"audio_emitter_get_vx", 1},
    {"audio_emitter_get_vy", 1}, {"audio_emitter_get_vz", 1}, {"audio_emitter_velocity", 4},
    {"audio_emitter_falloff", 4}, {"audio_emitter_get_gain", 1}, {"audio_emitter_gain", 2},
    {"audio_emitter_get_pitch", 1}, {"audio_emitter_pitch", 2}, {"audio_emitter_get_listener_mask", 1},
    {"audio_emitter_set_listener_mask", 2}, {"audio_emitter_get_bus", 1}, {"audio_emitter_bus", 2},
    {"audio_system", 0}, {"audio_play_sound", -1}, {"audio_play_sound_on", -1}, {"audio_play_sound_at", -1},
    {"audio_play_sound_ext", 1}, {"audio_falloff_set_model", 1}, {"audio_stop_sound", 1},
    {"audio_pause_sound", 1}, {"audio_resume_sound", 1}, {"audio_pause_all", 0}, {"audio_resume_all", 0},
    {"audio_is_playing", 1}, {"audio_is_paused", 1}, {"audio_exists", 1}, {"audio_system_is_available", 0},
    {"audio_system_is_initialised", 0}, {"audio_sound_is_playable", 1}, {"audio_master_gain", 1},
    {"audio_get_type", 1}, {"audio_channel_num", 1}, {"audio_play_music", 2}, {"audio_stop_music", 0},
    {"audio_pause_music", 0}, {"audio_resume_music", 0}, {"audio_music_is_playing", 0},
    {"audio_music_gain", 2}, {"audio_sound_gain", 3}, {"audio_sound_pitch", 2}, {"audio_stop_all", 0},
    {"audio_sound_length", 1}, {"audio_listener_set_position", 4}, {"audio_listener_set_velocity", 4},
    {"audio_listener_set_orientation", 7}, {"audio_listener_get_data", 1}, {"audio_set_master_gain", 2},
    {"audio_get_master_gain", 1}, {"audio_sound_get_gain", 1}, {"audio_sound_get_pitch", 1},
    {"audio_get_name", 1}, {"audio_sound_set_track_position", 2}, {"audio_sound_get_track_position", 1},
    {"audio_sound_loop", 2}, {"audio_sound_get_loop", 1}, {"audio_sound_loop_start", 2},
    {"audio_sound_get_loop_start", 1}, {"audio_sound_loop_end", 2}, {"audio_sound_get_loop_end", 1},
    {"audio_group_load", 1}, {"audio_group_unload", 1}, {"audio_group_is_loaded", 1},
    {"audio_group_load_progress", 1}, {"audio_group_name", 1}, {"audio_group_stop_all", 1},
    {"audio_group_set_gain", 3}, {"audio_group_get_gain", 1}, {"audio_group_get_assets", 1},
    {"audio_sound_get_audio_group", 1}, {"audio_create_buffer_sound", 6}, {"audio_free_buffer_sound", 1},
    {"audio_create_play_queue", 3}, {"audio_free_play_queue", 1}, {"audio_queue_sound", 4},
    {"audio_start_recording", 1}, {"audio_stop_recording", 1}, {"audio_get_recorder_count", 0},
    {"audio_get_recorder_info", 1}, {"audio_sound_get_listener_mask", 1}, {"audio_sound_set_listener_mask", 2},
    {"audio_get_listener_mask", 0}, {"audio_set_listener_mask", 1}, {"audio_get_listener_info", 1},
    {"audio_get_listener_count", 0}, {"audio_create_sync_group", 1}, {"audio_destroy_sync_group", 1},
    {"audio_play_in_sync_group", 4}, {"audio_start_sync_group", 1}, {"audio_pause_sync_group", 1},
    {"audio_resume_sync_group", 1}, {"audio_stop_sync_group", 1}, {"audio_sync_group_get_track_pos", 1},
    {"audio_sync_group_debug", 1}, {"audio_sync_group_is_playing", 1}, {"audio_sync_group_is_paused", 1},
    {"audio_create_stream", 1}, {"audio_destroy_stream", 1}, {"audio_bus_create", 0},
    {"audio_effect_create", -1}, {"audio_bus_get_emitters", 1}, {"audio_bus_clear_emitters", 1},
    {"audio_debug", 1}, {"lin_to_db", 1}, {"db_to_lin", 1}};;

using kwtest::Bool;
using kwtest::Real;
using kwtest::Undefined;

class SoundBuiltinTest : public ::testing::Test {
 protected:
  SoundBuiltinTest() {
    RValue_InitUndefined(&result);
    Function_FreeTable();
    Audio_RegisterFunctions();
  }
  ~SoundBuiltinTest() override {
    RValue_DestroyNoThrow(&result);
    Function_FreeTable();
    g_Error.suppressErrors = false;
  }
  void SetUp() override { world.Init(); }

  // The result lives until the next call.
  const RValue& Call(const char* name, std::vector<RValue> args) {
    kwtest::CallBuiltin(name, args, &result);
    return result;
  }
  std::string ErrorOf(const char* name, std::vector<RValue> args) {
    return kwtest::RaisedMessage([&] { Call(name, std::move(args)); }, "(no error)");
  }
  uint32_t Kind(const RValue& v) { return RValue_Kind(v); }

  kwtest::AudioWorld world;
  RValue result;
};

TEST_F(SoundBuiltinTest, TheGroupRegistersItsBuiltInsInTheirOrder) {
  ASSERT_EQ(g_Functions.count, 116);
  for (int i = 0; i < 116; ++i) {
    EXPECT_STREQ(g_Functions.entries[i].name, kOrder[i].name) << i;
    EXPECT_EQ(g_Functions.entries[i].argc, kOrder[i].argc) << kOrder[i].name;
  }
}

TEST_F(SoundBuiltinTest, WithNoAudioAlmostEveryBuiltInLeavesItsResultUndefined) {
  const int s = world.AddSound(4800);
  g_Options.audioDisabled = true;
  EXPECT_EQ(Kind(Call("audio_play_sound", {Real(s), Real(0), Bool(false)})), VALUE_UNDEFINED);
  EXPECT_EQ(Kind(Call("audio_emitter_create", {})), VALUE_UNDEFINED);
  EXPECT_EQ(Kind(Call("audio_system", {})), VALUE_UNDEFINED);
  EXPECT_EQ(Kind(Call("audio_bus_create", {})), VALUE_UNDEFINED);
  EXPECT_EQ(Kind(Call("audio_debug", {Real(1)})), VALUE_UNDEFINED);
  // Not even the argument count is looked at.
  EXPECT_EQ(ErrorOf("audio_play_sound", {Real(s)}), "(no error)");
  EXPECT_EQ(ErrorOf("audio_effect_create", {}), "(no error)");
  // The five that always run.
  const RValue& playable = Call("audio_sound_is_playable", {Real(s)});
  EXPECT_EQ(Kind(playable), VALUE_REAL);
  EXPECT_EQ(playable.val, 0);
  EXPECT_EQ(Kind(Call("audio_system_is_available", {})), VALUE_BOOL);
  EXPECT_EQ(result.val, 1);
  EXPECT_EQ(Kind(Call("audio_system_is_initialised", {})), VALUE_BOOL);
  EXPECT_EQ(Kind(Call("audio_stop_recording", {Real(0)})), VALUE_REAL);
  EXPECT_EQ(result.val, -1);
  RValue command;
  RValue_InitString(&command, "status cdaudio mode");
  EXPECT_EQ(Kind(Call("MCI_command", {command})), VALUE_STRING);
  RValue_Free(&command);
  g_Options.audioDisabled = false;
}

TEST_F(SoundBuiltinTest, PlayBuiltInsNeedTheirArgumentsAndReadOptionalsFromTheLast) {
  const int s = world.AddSound(48000 * 4);
  EXPECT_EQ(ErrorOf("audio_play_sound", {Real(s), Real(0)}), "audio_play_sound requires at least 3 arguments");
  EXPECT_EQ(
      ErrorOf("audio_play_sound_at", {Real(s), Real(0), Real(0), Real(0), Real(1), Real(2), Real(3), Bool(false)}),
      "audio_play_sound_at requires at least 9 arguments");
  EXPECT_EQ(ErrorOf("audio_play_sound_on", {Real(0), Real(s), Bool(false)}),
            "audio_play_sound_on requires at least 4 arguments");
  // With errors suppressed nothing plays and the result stays undefined.
  g_Error.suppressErrors = true;
  EXPECT_EQ(Kind(Call("audio_play_sound", {Real(s)})), VALUE_UNDEFINED);
  g_Error.suppressErrors = false;

  // The fourth undefined keeps the gain; the fifth starts 2.5 s in.
  const RValue& played = Call("audio_play_sound", {Real(s), Real(0), Bool(false), Undefined(), Real(2.5)});
  ASSERT_EQ(Kind(played), VALUE_REAL);
  const int id = (int)played.val;
  CNoise* v = Audio_FindVoice(id);
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v->gain.current, 1.0f);
  EXPECT_FLOAT_EQ(v->startOffset, 2.5f);
  EXPECT_EQ(world.SourceOf(id)->sampleOffset, 120000u);
  // Gain, offset and pitch are raised to 0; the listener mask is read unsigned.
  Call("audio_play_sound", {Real(s), Real(0), Bool(false), Real(-0.5), Real(-1), Real(-2), Real(-1)});
  v = Audio_FindVoice((int)result.val);
  EXPECT_FLOAT_EQ(v->gain.current, 0.0f);
  EXPECT_FLOAT_EQ(v->startOffset, 0.0f);
  EXPECT_FLOAT_EQ(v->pitch, 0.0f);
  EXPECT_EQ((uint32_t)v->listenerMask, 0xFFFFFFFFu);
  // Eight arguments: more than four optionals, none is read.
  Call("audio_play_sound", {Real(s), Real(0), Bool(true), Real(0.5), Real(1), Real(2), Real(4), Real(9)});
  v = Audio_FindVoice((int)result.val);
  EXPECT_FLOAT_EQ(v->gain.current, 1.0f);
  EXPECT_FLOAT_EQ(v->startOffset, -1.0f);
  EXPECT_FLOAT_EQ(v->pitch, 1.0f);
  EXPECT_EQ(v->listenerMask, 1);
  EXPECT_TRUE(v->loop);
  // A sound that is not there: -1.
  EXPECT_EQ(Call("audio_play_sound", {Real(77), Real(0), Bool(false)}).val, -1);
}

TEST_F(SoundBuiltinTest, PositionalPlaysTakeTheirArgumentsInOrder) {
  const int s = world.AddSound(48000);
  const int e = Audio_CreateEmitter();
  Audio_EmitterPosition(e, 4, 5, 6);
  const int on = (int)Call("audio_play_sound_on", {Real(e), Real(s), Bool(true), Real(3), Real(0.5)}).val;
  CNoise* v = Audio_FindVoice(on);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->emitter, g_Audio.emitters.Get(e));
  EXPECT_EQ(v->soundId, s);
  EXPECT_TRUE(v->loop);
  EXPECT_FLOAT_EQ(v->priority, 3);
  EXPECT_FLOAT_EQ(v->gain.current, 0.5f);
  EXPECT_FLOAT_EQ(world.SourceOf(on)->position[2], 6);

  const int at = (int)Call("audio_play_sound_at",
                           {Real(s), Real(1), Real(2), Real(3), Real(10), Real(200), Real(2), Bool(false), Real(7)})
                     .val;
  ALsource* src = world.SourceOf(at);
  ASSERT_NE(src, nullptr);
  EXPECT_FLOAT_EQ(src->position[0], 1);
  EXPECT_FLOAT_EQ(src->referenceDistance, 10);
  EXPECT_FLOAT_EQ(src->maxDistance, 200);
  EXPECT_FLOAT_EQ(src->rolloffFactor, 2);
  EXPECT_FLOAT_EQ(Audio_FindVoice(at)->priority, 7);
}

TEST_F(SoundBuiltinTest, ResultsHaveTheirKinds) {
  const int s = world.AddSound(48000);
  const int id = (int)Call("audio_play_sound", {Real(s), Real(0), Bool(false)}).val;
  EXPECT_EQ(Kind(Call("audio_is_playing", {Real(id)})), VALUE_REAL);
  EXPECT_EQ(result.val, 1);
  EXPECT_EQ(Kind(Call("audio_sound_get_loop", {Real(id)})), VALUE_BOOL);
  EXPECT_EQ(Kind(Call("audio_emitter_create", {})), VALUE_INT32);
  const int e = result.v32;
  EXPECT_EQ(Kind(Call("audio_emitter_exists", {Real(e)})), VALUE_BOOL);
  EXPECT_EQ(Kind(Call("audio_emitter_get_listener_mask", {Real(e)})), VALUE_INT32);
  EXPECT_EQ(Kind(Call("audio_sound_get_audio_group", {Real(id)})), VALUE_INT32);
  EXPECT_EQ(Kind(Call("audio_get_name", {Real(id)})), VALUE_STRING);
  EXPECT_STREQ(RefString_Text(result.pRefString), "snd0");
  EXPECT_EQ(Kind(Call("audio_sound_length", {Real(s)})), VALUE_REAL);
  EXPECT_EQ(result.val, 1.0);
  EXPECT_EQ(Kind(Call("audio_emitter_get_bus", {Real(e)})), VALUE_OBJECT);
  EXPECT_EQ(result.pObj, g_pAudioBusManager->MainBus());
  Call("audio_set_listener_mask", {Real(-1)});
  EXPECT_EQ(Call("audio_get_listener_mask", {}).val, 4294967295.0);
  EXPECT_EQ(Kind(Call("audio_debug", {Real(1)})), VALUE_REAL);
  EXPECT_EQ(result.val, 0);
  EXPECT_EQ(Call("audio_system", {}).val, 1);
  EXPECT_EQ(Kind(Call("audio_stop_sound", {Real(id)})), VALUE_UNDEFINED);
}

TEST_F(SoundBuiltinTest, ArraysOfEmittersAreRealsAndOfGroupAssetsInt32) {
  const RValue& made = Call("audio_bus_create", {});
  ASSERT_EQ(Kind(made), VALUE_OBJECT);
  QXObjectBase* bus = made.pObj;
  GC_AddRoot(bus);
  for (int i = 0; i < 4; ++i) Audio_CreateEmitter();
  RValue busValue;
  RValue_InitObject(&busValue, bus);
  Call("audio_emitter_bus", {Real(0), busValue});
  Call("audio_emitter_bus", {Real(3), busValue});
  const RValue& emitters = Call("audio_bus_get_emitters", {busValue});
  ASSERT_EQ(Kind(emitters), VALUE_ARRAY);
  ASSERT_EQ(emitters.pArray->m_length, 2);
  EXPECT_EQ(RValue_Kind(emitters.pArray->m_pElements[0]), VALUE_REAL);
  EXPECT_EQ(emitters.pArray->m_pElements[0].val, 0);
  EXPECT_EQ(emitters.pArray->m_pElements[1].val, 3);
  Call("audio_bus_clear_emitters", {busValue});
  EXPECT_EQ(Call("audio_bus_get_emitters", {busValue}).pArray->m_length, 0);
  // Anything but a bus is no bus.
  EXPECT_EQ(Call("audio_bus_get_emitters", {Real(3)}).pArray->m_length, 0);
  Call("audio_emitter_bus", {Real(1), Real(3)});
  EXPECT_EQ(Audio_GetEmitterBus(1), g_pAudioBusManager->MainBus());
  ObjectContainer_Remove(bus);

  world.AddSound(100);
  world.AddSound(100);
  const RValue& assets = Call("audio_group_get_assets", {Real(0)});
  ASSERT_EQ(Kind(assets), VALUE_ARRAY);
  ASSERT_EQ(assets.pArray->m_length, 2);
  EXPECT_EQ(RValue_Kind(assets.pArray->m_pElements[1]), VALUE_INT32);
  EXPECT_EQ(assets.pArray->m_pElements[1].v32, 1);
}

TEST_F(SoundBuiltinTest, TheMusicFunctionsOfOldRunnersOnlySaySo) {
  EXPECT_EQ(Kind(Call("audio_music_gain", {Real(1), Real(0)})), VALUE_UNDEFINED);
  EXPECT_TRUE(world.Logged("audio_music_gain :: deprecated function\n"));
  EXPECT_EQ(Kind(Call("audio_music_is_playing", {})), VALUE_REAL);
  EXPECT_EQ(result.val, 0);
  EXPECT_EQ(Kind(Call("audio_play_music", {Real(0), Bool(true)})), VALUE_UNDEFINED);
  EXPECT_TRUE(world.Logged("audio_play_music :: deprecated function\n"));
}

TEST_F(SoundBuiltinTest, EffectsNeedATypeAndUnknownOnesGiveUndefined) {
  EXPECT_EQ(ErrorOf("audio_effect_create", {}), "audio_effect_create requires at least 1 argument");
  EXPECT_EQ(Kind(Call("audio_effect_create", {Real(42)})), VALUE_UNDEFINED);
}

TEST_F(SoundBuiltinTest, ConversionsAndTheEmptyMCIAnswer) {
  EXPECT_NEAR(Call("db_to_lin", {Real(-6)}).val, 0.5011872336272722, 1e-15);
  EXPECT_NEAR(Call("lin_to_db", {Real(0.5)}).val, -6.020599913279624, 1e-12);
  RValue command;
  RValue_InitString(&command, "open cdaudio");
  const RValue& answer = Call("MCI_command", {command});
  ASSERT_EQ(Kind(answer), VALUE_STRING);
  EXPECT_STREQ(RefString_Text(answer.pRefString), "");
  RValue_Free(&command);
}

TEST_F(SoundBuiltinTest, TheStartUpEventSaysTheSystemIsAvailable) {
  Audio_PostSystemStatus();
  const std::vector<kwtest::AudioEvent> events = world.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].subtype, 75);
  EXPECT_EQ(events[0].values.at("event_type"), "audio_system_status");
  EXPECT_EQ(events[0].values.at("status"), "available");
}

TEST_F(SoundBuiltinTest, ThePlayStructBuiltInTakesAnythingButAStructForNoRequest) {
  EXPECT_EQ(Call("audio_play_sound_ext", {Real(1)}).val, -1);
  EXPECT_TRUE(world.Logged("Error: No sound found for asset index -1\n"));
}

}  // namespace
