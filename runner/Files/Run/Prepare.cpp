// Game preparation.
#include "Files/Run/Prepare.h"

#include "Files/Animation/Sequence.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Object/Object.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Script/Script.h"
#include "Files/Sound/Audio.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/Variable/BuiltinVariables.h"

namespace {
bool Fail(const char* text) {
  ShowMessage(text);
  return false;
}
}  // namespace

void Game_Prepare() {
  if (g_GameFile.modernRuntime) {
    Draw_ApplyDefaultColour();
    if (g_GameFile.gameSpeedRead) FrameTimer_SetSpeed(&g_FrameLoop.timer, g_GameFile.gameSpeed);
  }
  Variable_ResetGameGlobals();
  Window_SetCursor(g_GameOptions.showCursor ? 0 : -1);
  g_RenderStateManager.SetFilterAllStages((g_GameFile.flags & HEADER_FLAG_INTERPOLATE) != 0);
}

bool PrepareGame() {
  GameFile_Log("Audio_Init()\n");
  Audio_Init();
  GameFile_Log("Game_Prepare()\n");
  Game_Prepare();
  GameFile_Log("Script_Prepare() \n");
  if (!Script_Prepare()) return Fail("Failed to compile the scripts.");
  GameFile_Log("TimeLine_Prepare() \n");
  if (!TimeLine_Prepare()) return Fail("Failed to compile the actions in the time lines.");
  GameFile_Log("Object_Prepare() \n");
  if (!Object_Prepare()) return Fail("Failed to compile the actions in the objects.");
  GameFile_Log("Room_Prepare() \n");
  if (!Sequence_Prepare()) return Fail("Failed to prepare Sequences");
  Audio_PrepareSounds();
  g_RenderStateManager.PushStates();
  GameFile_Log("Finished PrepareGame() \n");
  return true;
}
