// The runner's reset: after frames of a game that touched every subsystem, each state
// struct is as a freshly started process has it, and a second reset changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Function/Function_Interaction.h"
#include "Files/IO/Dialogs.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/Gesture.h"
#include "Files/IO/InputRecording.h"
#include "Files/Graphics/GifWriter.h"
#include "Files/Function/Function_MiscTable.h"
#include "Files/Base/IniFile.h"
#include "Files/Language/Language.h"
#include "Files/Tags/Tags.h"
#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Code.h"
#include "Files/Code/VM.h"
#include "Files/Debug/Breakpoints.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/Debugger.h"
#include "Files/Debug/DebuggerData.h"
#include "Files/Debug/Profiler.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Exception.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/ExtensionRegistry.h"
#include "Files/Function/Function_Date.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/MatrixBuiltins.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Function_Zip.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Misc.h"
#include "Files/IO/IO.h"
#include "Files/Motion/MotionPlanning.h"
#include "Files/Networking/Network.h"
#include "Files/Networking/qxSocket.h"
#include "Files/Object/CollisionQueries.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Path/Path.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Play.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Async.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/CommandLine.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameSave.h"
#include "Files/Run/GameStart.h"
#include "Files/Run/Options.h"
#include "Files/Run/Run_Score.h"
#include "Files/Run/Step.h"
#include "Files/Run/TimeSource.h"
#include "Files/Script/Script.h"
#include "Files/Support/NativeLibrary.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/MemoryManager.h"
#include "RunnerMain.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics/Effects.h"
#include "Files/Graphics/EffectsManager.h"
#include "Files/Shader/Shader.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Particle/Particle.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Background/Background.h"
#include "Files/Room/RoomDrawState.h"
#include "fixtures/FrameWorld.h"

namespace {
using kwtest::FrameWorld;

// Each state struct against a freshly made one. The collector's own state is not
// here: its generations and statistics live on by design, and the test world's reset
// checks that it holds no object.
struct StateCheck {
  const char* name;
  bool (*fresh)();
};
const StateCheck kStates[] = {
    {"GCFlags", [] { return g_GCFlags == GCFlags{}; }},
    {"GlobalObjects", [] { return g_Globals == GlobalObjects{}; }},
    {"ObjectPoolState", [] { return g_ObjectPool == ObjectPoolState{}; }},
    {"StepState", [] { return g_Step == StepState{}; }},
    {"FrameLoopState", [] { return g_FrameLoop == FrameLoopState{}; }},
    {"FrameBodyState", [] { return g_FrameBody == FrameBodyState{}; }},
    {"GameSaveState", [] { return g_GameSave == GameSaveState{}; }},
    {"InputRecorderState", [] { return g_InputRecorder == InputRecorderState{}; }},
    {"RoomState", [] { return g_Room == RoomState{}; }},
    {"ObjectListState", [] { return g_ObjectLists == ObjectListState{}; }},
    {"ObjectTableState", [] { return g_Objects == ObjectTableState{}; }},
    {"InstanceState", [] { return g_Instances == InstanceState{}; }},
    {"SpatialIndexState", [] { return g_SpatialIndex == SpatialIndexState{}; }},
    {"CollisionQueryState", [] { return g_CollisionQuery == CollisionQueryState{}; }},
    {"EventState", [] { return g_Events == EventState{}; }},
    {"ErrorState", [] { return g_Error == ErrorState{}; }},
    {"ExceptionState", [] { return g_Exception == ExceptionState{}; }},
    {"CallContext", [] { return g_Call == CallContext{}; }},
    {"VariableAccessState", [] { return g_VariableAccess == VariableAccessState{}; }},
    {"ArrayState", [] { return g_Arrays == ArrayState{}; }},
    {"ConversionState", [] { return g_Conversion == ConversionState{}; }},
    {"StringPoolState", [] { return g_StringPool == StringPoolState{}; }},
    {"CodeState", [] { return g_Code == CodeState{}; }},
    {"ScriptTableState", [] { return g_Scripts == ScriptTableState{}; }},
    {"VariableState", [] { return g_Variables == VariableState{}; }},
    {"FunctionTableState", [] { return g_Functions == FunctionTableState{}; }},
    {"AsyncState", [] { return g_Async == AsyncState{}; }},
    {"BufferTable", [] {
       int last = 0, capacity = 0;
       return Buffer_CountUsed(&last, &capacity) == 0 && capacity == 0 && !Buffer_AsyncGroupOpen();
     }},
    {"TimeSourceRoots", [] { return g_TimeSources == TimeSourceRoots{}; }},
    {"RunnerOptions", [] { return g_Options == RunnerOptions{}; }},
    {"GameOptions", [] { return g_GameOptions == GameOptions{}; }},
    {"ReleaseSwapList", [] { return g_ReleaseSwaps == ReleaseSwapList{}; }},
    {"CommandLineState", [] { return g_CommandLine == CommandLineState{}; }},
    {"GameFileState", [] { return g_GameFile == GameFileState{}; }},
    {"GameChunkState", [] { return g_GameChunks == GameChunkState{}; }},
    {"IOState", [] { return g_IO == IOState(); }},
    {"PathTableState", [] { return g_Paths == PathTableState{}; }},
    {"MotionPlanningState", [] { return g_MotionPlanning == MotionPlanningState{}; }},
    {"ExtensionState", [] { return g_Extensions == ExtensionState{}; }},
    {"NativeLibraryState", [] { return g_NativeLibraries == NativeLibraryState{}; }},
    {"GameFunctionState", [] { return g_GameFunctions == GameFunctionState{}; }},
    {"PublishedValues", [] { return g_Published == PublishedValues{}; }},
    {"GlobalVariableState", [] { return g_GlobalVars == GlobalVariableState(); }},
    {"DateState", [] { return g_Date == DateState{}; }},
    {"DebugState", [] { return g_Debug == DebugState{}; }},
    {"CameraState", [] { return g_Camera == CameraState(); }},
    {"MatrixBuiltinState", [] { return g_MatrixBuiltins == MatrixBuiltinState(); }},
    {"ViewTableState", [] { return g_ViewTable == ViewTableState{}; }},
    {"LayerState", [] { return g_Layer == LayerState{}; }},
    {"NetworkState", [] { return g_Network == NetworkState{}; }},
    {"FileState", [] { return g_File == FileState{}; }},
    {"IniState", [] { return g_Ini == IniState{}; }},
    {"HighScoreState", [] { return g_HighScores == HighScoreState{}; }},
    {"DialogState", [] { return g_Dialog == DialogState{}; }},
    {"GamepadState", [] { return g_Gamepads == GamepadState{}; }},
    {"GestureState", [] { return g_Gestures.IsStart(); }},
    {"GifWriterState", [] { return g_GifWriters == GifWriterState{}; }},
    {"GamepadDatabase", [] { return g_GamepadDatabase == GamepadDatabase{}; }},
    {"InteractionState", [] { return g_Interaction == InteractionState{}; }},
    {"ZipOperations", [] { return Zip_PendingOperations() == 0; }},
    {"SequenceState", [] { return g_Sequences == SequenceState{}; }},
    {"SequencePlayState", [] { return g_SequencePlay == SequencePlayState{}; }},
    {"AnimCurveState", [] { return g_AnimCurves == AnimCurveState{}; }},
    {"TimeLineState", [] { return g_TimeLines == TimeLineState{}; }},
    {"VMSwitches", [] { return g_VMSwitches == VMSwitches{} && Breakpoints_Count() == 0; }},
    {"DebuggerState", [] { return g_Debugger == DebuggerState{} && DebugHandle_Count() == 0; }},
    {"ProfilerState", [] { return g_Profiler == ProfilerState{} && !g_Profiling; }},
    {"DebugOverlayState", [] { return DebugOverlay_StateIsFresh(); }},
    {"TextureState", [] { return Texture_StateIsFresh(); }},
    {"TextureDrawState", [] { return TextureDraw_StateIsFresh(); }},
    {"TextureImageState", [] { return TextureImage_StateIsFresh(); }},
    {"TextureGroupState", [] { return TextureGroups_StateIsFresh(); }},
    {"SurfaceState", [] { return Surface_StateIsFresh(); }},
    {"SpriteState", [] { return Sprite_StateIsFresh(); }},
    {"TagState", [] { return g_Tags == TagState{}; }},
    {"LanguageState", [] { return g_Language == LanguageState{}; }},
    {"FontState", [] { return Font_StateIsFresh(); }},
    {"TextState", [] { return Text_StateIsFresh(); }},
    {"ParticleState", [] { return Particle_StateIsFresh(); }},
    {"BackgroundState", [] { return g_Backgrounds == BackgroundState{}; }},
    {"RoomDrawState", [] { return g_RoomDraw == RoomDrawState{}; }},
    {"DrawState", [] { return Draw_StateIsFresh(); }},
    {"DrawBuiltinState", [] { return DrawBuiltins_StateIsFresh(); }},
    {"VertexBufferTable", [] { return VertexBuffer_StateIsFresh(); }},
    {"ShaderTable", [] { return Shader_StateIsFresh(); }},
    {"EffectDescriptions", [] { return Effects_StateIsFresh(); }},
};

void Step(QXObjectBase* self, QXObjectBase* other) {
  kwtest::MiniWorld::Trace(self, other);
  StringPool_Dup("scratch");
}

void Nothing(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}

class ResetTest : public FrameWorld {
 protected:
  // The extension registry is the program's: this test fills it itself.
  void TearDown() override {
    ExtensionRegistry_Clear();
    FrameWorld::TearDown();
  }
};

TEST_F(ResetTest, AfterFramesEveryStateIsFreshAgain) {
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_STEP, EVENT_STEP_NORMAL, Step);
  world.Handle(o, EVENT_COLLISION, o);
  world.Object(o)->m_flags |= OBJECTFLAG_PERSISTENT;
  world.Link();
  AddRoom("first", {{o, 100001}, {o, 100002}}, AddCode("kts_Room_first", Step));
  AddRoom("second", {});
  // The first instance starts on a named layer and takes its name to the second room,
  // which makes a layer of it; the second one goes on a layer made for its depth.
  CLayer* heroes = AddLayer(Room_Data(0), 40, "Heroes");
  auto* element = static_cast<CLayerInstanceElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_INSTANCE));
  element->instanceId = 100001;
  AddLayerElement(Room_Data(0), heroes, element, false);
  const int32_t order[] = {0, 1};
  Room_SetOrder(order, 2);
  StartGame();
  const int queued = Buffer_Create(16, BUFFER_GROW, 1);
  Buffer_Create(8, BUFFER_FIXED, 4);
  for (int frame = 0; frame < 6; ++frame) {
    if (frame == 3) Room_RequestGoto(1);  // the persistent instances travel along
    IO_OnKeyDown(65, 0, false);
    Run_Frame();
  }
  ASSERT_TRUE(g_FrameLoop.running);
  ASSERT_EQ(g_Room.currentIndex, 1);
  const CLayer* carried = GetLayerFromName(g_Room.current, "Heroes");
  ASSERT_NE(carried, nullptr);
  ASSERT_EQ(carried->elements.count, 1);
  // A saved game queued for the next frame.
  ASSERT_TRUE(GameSave_QueueLoadBuffer(queued));

  // A sequence with a track, a curve the catmull-rom scratch list has sampled, and a
  // time line.
  {
    CSequence* seq = CSequenceManager::CreateSequence();
    seq->AppendTrack(SequenceTrack_Create(SEQTRACK_GRAPHIC));
    CSequenceManager::CreateInstance();
    TrackPathStack_Push(seq);
    CAnimCurveChannel* ch = new CAnimCurveChannel();
    CCurvePoint* points[2] = {new CCurvePoint(), new CCurvePoint()};
    points[1]->m_posx = 1;
    ch->SetPoints(points, 2);
    ch->m_type = 1;
    CAnimCurveManager::CreateNew()->SetChannels(&ch, 1);
    ch->Evaluate(0.5f);
    TimeLine_Add();
  }
  // A particle system streaming a type.
  {
    const int system = ParticleSystem_Alloc(-1, true, nullptr);
    ParticleEmitter_Stream(system, ParticleEmitter_Create(system), ParticleType_Create(), 3);
    ParticleSystem_Update(system);
  }
  // A sprite with nine-slice settings (its class prototype is made now, before the
  // pooled struct below), the draw state changed, a user primitive begun.
  {
    CSprite* sprite = new CSprite();
    sprite->m_numFrames = 1;
    sprite->SetNineSliceData(new CNineSliceData());
    // FreeType started, the built-in font made, the anti-alias switch off.
    Font_InitFreeType();
    Font_SetCurrent(Font_AddSpriteExt(Sprite_Add(sprite, "spr_reset"), "A", false, 0));
    Text_SetHAlign(2);
    Font_CreateBuiltIn();
    g_Fonts.addAntiAlias = false;
    g_Backgrounds.records = (CBackground**)MemAllocZero_CodeMain(sizeof(CBackground*));
    g_Backgrounds.names = (char**)MemAllocZero_CodeMain(sizeof(char*));
    g_Backgrounds.records[0] = new CBackground();
    g_Backgrounds.names[0] = MemoryManager_StrDup("bg_reset");
    g_Backgrounds.count = 1;
    g_RoomDraw.guiWidth = 1280;
    Draw_SetColour(0x123456);
    Draw_SetAlpha(0.5f);
    Draw_SetCirclePrecision(8);
    GR_Primitive_Begin(4, -1);
    GR_Primitive_Vertex(1, 2);
    RValue args[1];
    RValue_InitReal(&args[0], 0.5);
    RValue* pointers[1] = {&args[0]};
    RValue result;
    RValue_InitUndefined(&result);
    Graphics_RegisterFunctions();
    int index = -1;
    ASSERT_TRUE(Function_ResolveName("draw_set_swf_aa_level", &index));
    Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, pointers);
    // A script vertex buffer.
    Vertex_RegisterFunctions();
    ASSERT_TRUE(Function_ResolveName("vertex_create_buffer_ext", &index));
    Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, pointers);
    // A shader requested.
    static Shader requested;
    Shader_SetPending(&requested);
    // An effect description; the effects manager started and stepped.
    Effects_FindInfo("filter_reset");
    EffectsManager_Init();
    Layers_StepFX(nullptr);
  }
  // What the frames do not reach. First a struct nothing holds: the collection gives
  // it to the pool of reusable objects (a headless command line, below, stops that).
  QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  GC_CollectAll();
  g_GCFlags.threadedSweep = true;
  Variable_InitBuiltIns();
  Variable_InitNames(2, 8);
  Variable_GetOrAddId("hp");
  Function_Register("reset_test_builtin", nullptr, 0, true);
  Script_SetGlobalInitCodes(order, 2);
  Async_PostMapEvent(-1, 62);
  Path_Add();
  MPGrid_Create(0, 0, 4, 4, 8, 8);
  MPPlan_PotentialSettings(10, 5, 2, false);
  ParseCommandLine("prog -noaudio -headless");
  Options_AddReleaseModeSwap("reset_test_builtin", nullptr, nullptr);
  g_GameOptions.windowColour = 0x123456;
  g_GameChunks.globalCount = 3;
  g_GameFile.gameSpeed = 30;
  g_Error.aborting = true;
  Error_SetLastText("last");
  g_Arrays.copyOnWrite = false;
  g_Published.eventDataMap = 4;
  g_VariableAccess.noInstance = true;
  g_CollisionQuery.target = 7;
  g_GameFunctions.region.inside = true;
  Variable_ResetGlobals();  // the start-up's values: the health caption
  g_GlobalVars.score = 10;
  g_Date.utc = true;
  g_Debug.breakOnError = true;
  g_VMSwitches.badRefsIgnored = true;
  static uint8_t code[4] = {0, 0, 0, 0x9D};
  Breakpoints_Set(code, 0, nullptr);
  Debug_AddMessage("message", 1);
  Debug_AppendOutput("output");
  DebugHandle_ForObject(g_Globals.global);
  Profiler_Init(nullptr, 0);
  Profiler_SetEnabled(true);
  Profiler_BeginMarker(0xFF00FF00u, "reset");
  DebugOverlay_AppendLog("a line\n");
  // A socket, a server and a reliable-UDP record waiting for its acknowledgement.
  InitNetworkFunctions();
  g_Network.bindAddress = 0x7F000001;
  g_Network.connectTimeout = 2000;
  {
    RValue args[3];
    RValue_InitReal(&args[0], 1);
    RValue_InitReal(&args[1], 0);
    RValue_InitReal(&args[2], 2);
    RValue* pointers[3] = {&args[0], &args[1], &args[2]};
    RValue result;
    RValue_InitUndefined(&result);
    int index = -1;
    ASSERT_TRUE(Function_ResolveName("network_create_server", &index));
    Builtin_CallByIndex(nullptr, nullptr, &result, 3, index, pointers);
    ASSERT_TRUE(Function_ResolveName("network_create_socket_ext", &index));
    Builtin_CallByIndex(nullptr, nullptr, &result, 2, index, pointers);
    const int socket = (int)result.val;
    ASSERT_GE(socket, 0);
    const int data = Buffer_Create(4, BUFFER_FIXED, 1);
    g_Network.table[socket].socket->reliable = true;
    ASSERT_EQ(Network_SendUDP(socket, "127.0.0.1", 9, data, 4, true), 4);
    ASSERT_EQ(g_Network.relyPendingCount, 1);
  }
  InitFileFunctions();
  Ini_OpenFromString("[s]\nk=v");
  HighScore_Clear();
  HighScore_Add("name", 5);
  {
    RValue args[1];
    RValue_InitString(&args[0], "held open");
    RValue result;
    RValue_InitUndefined(&result);
    int index = -1;
    ASSERT_TRUE(Function_ResolveName("file_text_open_from_string", &index));
    RValue* pointers[1] = {&args[0]};
    Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, pointers);
    ASSERT_EQ(result.val, 1);
    RValue_Destroy(&args[0]);
    ASSERT_TRUE(Function_ResolveName("file_find_first", &index));
    RValue findArgs[2];
    RValue_InitString(&findArgs[0], "*.nothing");
    RValue_InitReal(&findArgs[1], 0);
    RValue* findPointers[2] = {&findArgs[0], &findArgs[1]};
    Builtin_CallByIndex(nullptr, nullptr, &result, 2, index, findPointers);
    RValue_Destroy(&findArgs[0]);
    // An unzip waiting for its archive to load.
    ASSERT_TRUE(Function_ResolveName("zip_unzip_async", &index));
    RValue_InitString(&findArgs[0], "none.zip");
    RValue_InitString(&findArgs[1], "out");
    Builtin_CallByIndex(nullptr, nullptr, &result, 2, index, findPointers);
    RValue_Destroy(&findArgs[0]);
    RValue_Destroy(&findArgs[1]);
    RValue_Destroy(&result);
  }
  ExtensionRegistry_Add("pkg", "fn", Nothing);
  ASSERT_EQ(DLL_DefineRegistered("pkg", "lib", "fn", 0, nullptr, false), 0);
  g_Extensions.packages = (CExtensionPackage**)MemAlloc_CodeMain(sizeof(CExtensionPackage*));
  g_Code.newExecution = false;
  g_Exception.savedWord = 1;
  g_Call.argumentCount = 2;
  Pause_Register();
  CreateDefaultCamera();
  g_MatrixBuiltins.lights.ambient = 0x404040;
  View_SetPort(0, 0, 0, 640, 480, 0, 0, 640, 480, 0, -1, 0);
  Layer_SetMaxLoadedID(40);
  g_Layer.targetRoom = 0;
  g_Layer.forcedDepth = true;
  g_Layer.forcedDepthValue = 12;
  g_Layer.tilemapMask = 0xFF;
  Layer_EnsureScriptInstance();
  const uint8_t texel[4] = {1, 2, 3, 4};
  ASSERT_GE(GR_Texture_Create_From_Data(1, 1, texel, 4, 6), 0);
  GR_SetCornerIds(true);
  TextureImage_SetGlobalScale(2);
  TextureLoadManager_Create();
  GR_Surface_SetGUIPass(true);
  Dialog_PushScriptedAnswer({true, "typed", ""});
  g_Interaction.doubleClick = false;
  Gamepad_CreateTable(8);
  IO_StartRecording(INPUT_RECORD_KEYBOARD);
  GamepadMapping_Add("00000000000000000000000000000000,Pad,a:b0,platform:Linux");
  {
    // A GIF left open: the reset closes it.
    RValue size[2], gif;
    RValue_InitReal(&size[0], 4);
    RValue_InitReal(&size[1], 4);
    RValue_InitUndefined(&gif);
    F_GifOpen(gif, nullptr, nullptr, 2, size);
    ASSERT_EQ(gif.val, 0);
  }
  const char* const tag[] = {"kept"};
  TagManager_AddTags(0, 1, tag, 1);
  g_Language.current = 0;
  {
    // Text conversion keeps its guard set's storage.
    RValueHolder array;
    RValue_SetArray(array.get(), RefArray_New());
    StringBuilder sb;
    StringBuilder_AppendValueText(&sb, array.get());
    StringBuilder_Free(&sb);
  }
  // Objects made while the loop ran: the runner's reset must let every one go.
  RValueHolder text;
  RValue_SetStringCopy(text.get(), "held");

  std::vector<std::string> alreadyFresh;
  for (const StateCheck& s : kStates) {
    if (s.fresh()) alreadyFresh.push_back(s.name);
  }
  EXPECT_EQ(alreadyFresh, std::vector<std::string>{}) << "the test does not touch these";

  Runner_ResetAll();
  for (const StateCheck& s : kStates) EXPECT_TRUE(s.fresh()) << s.name;
  Runner_ResetAll();
  for (const StateCheck& s : kStates) EXPECT_TRUE(s.fresh()) << s.name << ", after a second reset";
}

}  // namespace
