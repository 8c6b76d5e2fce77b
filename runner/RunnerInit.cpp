// The runner's start-up and shut-down sequences, the registration of the built-in
// groups and the restart of the process body with another game.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "Files/Buffer/Buffer_Async.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/CallStack.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Code.h"
#include "Files/Code/VM.h"
#include "Files/Debug/Breakpoints.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/Debugger.h"
#include "Files/Debug/Profiler.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/Exception.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/Language.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Extension/Extension.h"
#include "Files/Base/IniFile.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Zip.h"
#include "Files/Function/Vantreo_Functions.h"
#include "Files/Graphics/EffectsManager.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Shader/Shader.h"
#include "Files/Function/Function_Date.h"
#include "Files/Function/Function_Maths.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Function/Function_Sound.h"
#include "Files/Function/Function_TimeSource.h"
#include "Files/Background/Background.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomDrawState.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/MatrixBuiltins.h"
#include "Files/Graphics/Draw.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/GraphicsInfoBuiltins.h"
#include "Files/Function/Function_Interaction.h"
#include "Files/Function/Function_OS.h"
#include "Files/Function/Function_TextureGroups.h"
#include "Files/IO/Dialogs.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/Gesture.h"
#include "Files/IO/InputRecording.h"
#include "Files/Graphics/GifWriter.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Language/Language.h"
#include "Files/Tags/Tags.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Particle/Particle.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/IO.h"
#include "Files/IO/LoadSave.h"
#include "Files/Object/CollisionQueries.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Motion/MotionPlanning.h"
#include "Files/Networking/Http.h"
#include "Files/Networking/Network.h"
#include "wallpaper/wallpaper_network.h"
#include "Files/Path/Path.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Load.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/Run/GameSave.h"
#include "Files/Run/Async.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/CommandLine.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameStart.h"
#include "Files/Run/Options.h"
#include "Files/Run/Prepare.h"
#include "Files/Run/Run_Score.h"
#include "Files/Run/RoomChange.h"
#include "Files/Sound/Audio.h"
#include "Files/Run/Step.h"
#include "Files/Run/TimeSource.h"
#include "Files/Script/Script.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Function/CRC32.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Support/NativeLibrary.h"
#include "Files/Support/Support_File.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "RunnerMain.h"
#include "Window.h"
#include "host/HostProcess.h"
#include "host/HostWindow.h"

namespace {
// The runner's version as the banner shows it.
constexpr int RUNNER_VERSION_MAJOR = 2023;
constexpr int RUNNER_VERSION_MINOR = 6;
constexpr int RUNNER_VERSION_BUILD = 0;
constexpr int RUNNER_VERSION_REVISION = 139;

// A request of game_change: the game to run next and its exit argument.
std::string s_pendingTarget;
std::string s_pendingExit;
bool s_pendingGameChange = false;
// game_change: the command line and the working folder of the game that follows.
std::string s_restartParameters;
std::string s_restartFolder;
bool s_restartRequested = false;

int64_t s_gameStartTime = 0;

void Step(const char* name) { Console_DebugPrintf("%s\n", name); }

void Stars(const char* after) {
  char line[40];
  std::memset(line, '*', 39);
  line[39] = 0;
  Console_DebugPrintf("%s%s\n", line, after);
}

// Full collections until no object is left: dispose hooks and deferred releases may
// leave objects for another pass.
void CollectEverything() {
  GCStats stats;
  for (int pass = 0; pass < 3; ++pass) {
    GC_CollectAll();
    GC_GetStats(&stats);
    if (stats.liveObjects == 0) return;
  }
}

// A load stage whose failure ends the start-up with exit code 1. With a failure text
// the error goes through the error report (the dialog, and the console), as errors
// raised before the variable names exist do at once; one already shown is not shown
// again. Without one the stage has shown its own message.
bool LoadStage(bool (*stage)(), const char* failure = nullptr) {
  const bool ok = GameFile_RunStage(stage);
  if (ok && g_GameFile.exitCode == 0) return true;
  g_ProcessExitCode = g_GameFile.exitCode != 0 ? g_GameFile.exitCode : 1;
  if (failure) Error_Show(g_GameFile.errorText[0] ? g_GameFile.errorText : failure);
  return false;
}


// The device with the game window at the header's size and options, then the textures
// of backgrounds and sprites.
bool Graphics_InitAll() {
  Step("GR_D3D_Init()");
  if (!GR_D3D_Init(g_GameFile.windowWidth, g_GameFile.windowHeight, g_GameFile.flags)) return false;
  Step("Background_InitTextures()");
  Background_InitTextures();
  Step("Sprite_InitTextures()");
  Sprite_InitTextures();
  return true;
}

// Five frames of the splash image with linear filtering, the filtering put back after.
void Splash_Show() {
  const bool linear = Graphics_GetInterpolation();
  g_RenderStateManager.SetFilterAllStages(true);
  for (int frame = 0; frame < 5; ++frame) {
    Graphics_StartFrame();
    GR_Clear(0xFF000000u, 1.0f, 0, 7);
    Splash_Draw(frame);
    Graphics_Present(true);
    ProcessMessages();
  }
  Splash_Draw(-1);
  g_RenderStateManager.SetFilterAllStages(linear);
}

bool InitSteps() {
  Step("Create Error Form");
  g_pJobManager = new JobManager();
  g_pJobManager->CreateWorkers();
  g_pJobManager->StartThreads();
  // Texture streaming hands its reads and decodes to the workers.
  TextureLoadManager_Create();
  GC_StartThread();

  Console_DebugPrintf("\n");
  Stars("");
  Console_DebugPrintf("*     Vantreo Games Runner v%d.%d(%d)[r%d]    *\n", RUNNER_VERSION_MAJOR,
                      RUNNER_VERSION_MINOR, RUNNER_VERSION_BUILD, RUNNER_VERSION_REVISION);
  Stars("\t ");

  if (!g_GameFile.name) {
    if (CommandLine_GameOptionWithoutName()) {
      Console_ReleasePrintf("The -game option needs a file name: -game <file>\n");
    } else {
      Console_ReleasePrintf("No game file: put data.win beside the program or name one with -game\n");
    }
  }
  if (!LoadStage(RunnerLoadGame)) return false;
  s_gameStartTime = Timing_Time();

  Step("Get Resolution");
  if (!LoadStage(GameFile_ReadHeader, "Failed to read the game's header")) return false;
  if (!SaveArea_Create()) {
    g_ProcessExitCode = 1;
    return false;
  }

  Step("Create Window");
  g_WindowSettings.infoFlags = g_GameFile.flags;
  g_WindowSettings.caption = g_GameFile.caption;
  Window_Create(g_GameFile.windowWidth, g_GameFile.windowHeight);

  Step("Init Graphics");
  if (!Graphics_InitAll()) return false;

  Step("IO Init");
  IO_Init();
  Step("Process Messages");
  ProcessMessages();
  Step("Splash!");
  if (Splash_ShouldShow() && !g_Options.headless) Splash_Show();
  Step("Start Frame");
  Graphics_StartFrame();
  Step("Part Create Textures");
  Particle_CreateShapeTextures();
  Step("Debug Init Remote Interface");
  Step("VM Init");
  if (g_Options.wallpaper) {
    Step("Wallpaper Network");
    WallpaperNetwork_Init();
  }
  Step("Create Load Form");
  Step("Do The Work");
  std::srand((unsigned)std::time(nullptr));

  if (!LoadStage(LoadGameData, "Failed to load the game")) {
    Console_ReleasePrintf("Failed to load the game\n");
    return false;
  }
  Step("Variable_Global_Init()");
  Variable_Global_Init();
  Step("PrepareGame()");
  if (!PrepareGame()) {
    g_ProcessExitCode = 1;
    return false;
  }
  Step("Run_Start");
  Run_Start();
  Audio_PostSystemStatus();
  return true;
}
}  // namespace

bool Runner_RequestRestartWith(const char* workingDirectory, const char* parameters) {
  // The running executable starts again in place with the parameters as its command
  // line; no shell ever sees them.
  s_restartParameters = parameters ? parameters : "";
  s_restartFolder = workingDirectory ? workingDirectory : "";
  s_restartRequested = true;
  return true;
}

void Runner_SetPendingGameChange(const char* target, const char* exitArgument) {
  s_pendingGameChange = target && *target;
  s_pendingTarget = target ? target : "";
  s_pendingExit = exitArgument ? exitArgument : "";
}

bool Runner_InitServices() {
  try {
    MemoryManager_SetFailureHandler(Memory_AllocFailureHook);
    MemoryManager_Init();
    Timing_Init();
    Timing_SetMessagePump(ProcessMessages);
    InitCRC32Table();
    Variable_ResetGlobals();
    Date_Reset();
    GameSave_Reset();
    InputRecording_Reset();
    Debug_Reset();
    Variable_InitBuiltIns();
    Path_FreeAll();
    MPGrid_FreeAll();
    Instance_ClearPendingQueues();
    g_Instances.pendingActivation.count = 0;
    // The game state starts fresh: from the program's start or the reset after the game
    // before. The quit flag is the pass loop's.
    g_fQuitReceived = false;
    FrameLoop_Start();
    BufferMutex_Create();
    GetTempDirectory();
    HighScore_Clear();
    Room_RegisterChunkReader();
    Tags_RegisterChunkReader();
    Language_RegisterChunkReader();
    Sequence_RegisterChunkReaders();
    TimeLine_RegisterChunkReader();
    // The camera and view built-ins are the first entries of the function table.
    Camera_RegisterFunctions();
    ProcessMessages();
    return true;
  } catch (const QXKTSException& e) {
    Error_ReportUnhandledException(&e.value);
  }
}

bool Runner_Init() {
  try {
    return InitSteps();
  } catch (const QXKTSException& e) {
    Error_ReportUnhandledException(&e.value);
  }
}

void InitKTSFunctions() {
  // Table positions follow the registration order, so the order is fixed.
  Step("HighScore..");
  HighScore_Load();
  Step("Game..");
  InitGameFunctions();
  Step("Math..");
  InitMathFunctions();
  Step("Graphic..");
  Graphics_RegisterFunctions();
  Step("Action..");
  Step("File..");
  InitFileFunctions();
  Step("Resource..");
  Resource_RegisterFunctions();
  Step("Interaction..");
  InitInteractionFunctions();
  Step("3D..");
  Matrix_RegisterFunctions();
  Step("Particle..");
  Particle_RegisterFunctions();
  Step("Misc..");
  InitMiscFunctions();
  Step("Time..");
  InitTimeSourceFunctions();
  Step("DS..");
  InitDataStructureFunctions();
  Step("Sound..");
  Audio_RegisterFunctions();
  Step("Physics..");
  Step("Gamepad..");
  Gamepad_RegisterFunctions();
  Step("Buffers..");
  InitBufferFunctions();
  Vertex_RegisterFunctions();
  Step("Networking..");
  InitNetworkFunctions();
  Step("Shaders..");
  Shader_RegisterFunctions();
  VertexFormat_RegisterFunctions();
  Step("Vantreo..");
  OS_RegisterFunctions();
  JSLanguage_Register();
  Win8_RegisterStubs();
  Layer_RegisterFunctions();
  RoomDraw_RegisterFunctions();
  Step("Multiplayer..");
  Step("Fini");
}

void Runner_InputShutdown() {
  try {
    IO_VirtualKey_ClearAll();
    IO_CloseInputFile();
    Gamepad_Quit();
  } catch (const QXKTSException& e) {
    Error_ReportUnhandledException(&e.value);
  }
}

void Runner_Shutdown() {
  Profiler_DumpAtExit();
  Profiler_Free();
  try {
    // The high scores are written first: nothing that follows may lose them.
    HighScore_Save();
    // Instances go before the objects they point at, the objects before the collector;
    // containers let go of their collector proxies while the collector still runs.
    RunRoom_FreeAll();
    Room_DeleteAll();
    Instance_FreePersistent();
    Gesture_FreeAll();
    // Every room has given its layers back: the pools and the layer-script instance go.
    Layer_ResetState();
    EffectsManager_ReleaseObjects();
    Instance_ResetGlobals();
    // The cameras' script proxies and script instance go while the collector runs.
    Camera_ResetState();
    FreeObjectLists();
    Object_Init();
    Script_Free();
    Function_FreeTable();
    Extension_Free();
    Path_FreeAll();
    // The sequence, instance and curve tables let go of their objects while the
    // collector still runs.
    Sequence_FreeAll();
    TimeLine_Free_end();
    Code_FreeTable();
    Code_FreeLocalNames();
    Audio_Quit();
    // Reliable-UDP records hold buffers of the table: they go first.
    Network_Reset();
    File_CloseAll();
    Ini_Reset();
    Zip_Reset();
    Async_Clear();
    Buffer_AsyncReset();
    GifWriter_Reset();
    BufferTable_Reset();
    DS_FreeAll();
    TimeSource_Free();
    RTree_Free();
    // Pending texture requests name pages of this game: they end with it.
    TextureGroups_ResetState();
    Particle_FreeAll();
    Graphics_Shutdown();
    Window_Destroy();
    Host_VideoQuit();
    Error_ResetContextLookups();
    Instance_ForgetPrototype();
    Exception_Reset();
    g_GCFlags.mainLoopRunning = false;
    GC_ReleaseGlobals();
    GC_CollectAll();
    GC_StopThread();
    GC_Reset();
    Variable_FreeNames();
    Variable_FreeBuiltIns();
  } catch (const QXKTSException& e) {
    Error_ReportUnhandledException(&e.value);
  }
  if (g_pJobManager) {
    delete g_pJobManager;
    g_pJobManager = nullptr;
  }
}

void Runner_SetupRestart() {
  if (s_restartRequested) {
    s_restartRequested = false;
    if (!s_restartFolder.empty()) {
      char current[4096];
      if (Host_FullPath(".", current, sizeof current)) {
        std::string folder = std::string(current) + "/" + s_restartFolder;
        Console_DebugPrintf("Setting workingdir to %s\n", folder.c_str());
        Host_SetCurrentFolder(folder.c_str());
      }
    }
    std::string line = std::string("\"") + Exe_GetPath() + "\" " + s_restartParameters;
    Runner_SetCommandLine(line.c_str());
    g_Error.aborting = false;
    g_fRestart = true;
    Runner_ForgetFolders();
    return;
  }
  if (s_pendingGameChange) {
    char line[4096];
    if (!s_pendingExit.empty()) {
      std::snprintf(line, sizeof line, "\"%s\" -game \"%s\" -exit \"%s\"", Exe_GetPath(), s_pendingTarget.c_str(),
                    s_pendingExit.c_str());
      std::printf("%s\n", line);
    } else {
      std::snprintf(line, sizeof line, "\"%s\" -game \"%s\"", Exe_GetPath(), s_pendingTarget.c_str());
    }
    Runner_SetCommandLine(line);
    g_fRestart = true;
    Runner_SetPendingGameChange(nullptr, nullptr);
    Runner_ForgetFolders();
    return;
  }
  if (g_Options.exitGame) {
    // The tokenizer reads the first token as the program path; the rebuilt line
    // therefore starts with it.
    char line[4096];
    std::snprintf(line, sizeof line, "\"%s\" -game \"%s\"", Exe_GetPath(), g_Options.exitGame);
    Runner_SetCommandLine(line);
    MemFree(g_Options.exitGame);
    g_Options.exitGame = nullptr;
    // An error shown by the first game must not hide the second one's.
    g_Error.aborting = false;
    g_fRestart = true;
    Runner_ForgetFolders();
  }
}

void Runner_ResetAll() {
  try {
    // The world: instances go before the objects they point at, the objects before the
    // code and tables their handlers use.
    RunRoom_FreeAll();
    Instance_FreePersistent();
    Room_ResetState();
    // Every room has given its layers back: the pools and the layer-script instance go.
    Layer_ResetState();
    EffectsManager_ReleaseObjects();
    Instance_ResetGlobals();
    // The cameras' script proxies and script instance go while the collector runs.
    Camera_ResetState();
    FreeObjectLists();
    Object_Init();
    Script_ResetState();
    Function_FreeTable();
    Extension_Free();
    MotionPlanning_ResetState();
    Path_FreeAll();
    // Sprites hand their sequences and nine-slice settings back to the collector.
    Font_ResetState();
    Text_ResetState();
    Sprite_ResetState();
    Tags_ResetState();
    Language_ResetState();
    Particle_ResetState();
    Background_ResetState();
    RoomDraw_ResetState();
    Sequence_ResetState();
    TimeLine_Free();
    Code_ResetState();
    VM_ResetState();
    Breakpoints_Reset();
    Debug_Free();
    Profiler_Free();
    DebugOverlay_ResetState();
    Network_Reset();
    File_Reset();
    Ini_Reset();
    Zip_Reset();
    HighScore_Reset();
    Async_Clear();
    Dialog_Reset();
    Gamepad_Quit();
    g_GamepadDatabase = GamepadDatabase{};
    Gesture_Reset();
    g_Interaction = InteractionState{};
    Buffer_AsyncReset();
    GifWriter_Reset();
    BufferTable_Reset();
    LoadSave_Reset();
    DS_FreeAll();
    TimeSource_Free();
    RTree_Free();
    CollisionQuery_Reset();
    Error_ResetContextLookups();
    Exception_Reset();
    GameFunctions_ResetState();
    Variable_ReleaseGlobals();
    g_GlobalVars = GlobalVariableState();
    Date_Reset();
    GameSave_Reset();
    InputRecording_Reset();
    Debug_Reset();
    math_set_epsilon(COMPARE_EPSILON_DEFAULT);
    g_fRandomSeedReadOnly = false;

    // The collector: with its switches back to theirs (a headless game's collection
    // would do nothing) it lets go of everything and frees every object.
    g_GCFlags = GCFlags{};
    GC_ReleaseAll();
    CollectEverything();
    GC_Reset();
    ObjectPool_FreeAll();
    Variable_ResetState();

    // What the loader and the command line set. The sounds point into the game file:
    // audio goes first.
    Audio_Reset();
    GameChunks_Free();
    Options_Free();
    GameFile_Free();
    CommandLine_Free();
    Runner_ForgetFolders();

    // The frame and everything it keeps between frames.
    FrameLoop_Reset();
    FrameBody_Reset();
    Step_Reset();
    IO_Init();
    StringPool_Reset();
    Error_ResetState();
    Event_ResetState();
    CallContext_Reset();
    VariableAccess_Reset();
    Array_ResetState();
    Conversion_ResetState();
    PublishedValues_Reset();
    Graphics_ResetAll();
    Draw_ResetState();
    DrawBuiltins_ResetState();
    MatrixBuiltins_ResetState();
    ViewTable_ResetState();
  } catch (const QXKTSException& e) {
    Error_ReportUnhandledException(&e.value);
  }
}
