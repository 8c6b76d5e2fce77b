// Game preparation.
#include "Files/Run/Prepare.h"

#include "Files/Object/Object.h"
#include "Files/Script/Script.h"

#include "Files/Run/GameFile.h"

static PrepareHooks DefaultPrepareHooks() {
  PrepareHooks h{};
  h.scriptPrepare = Script_Prepare;
  h.objectPrepare = Object_Prepare;
  return h;
}
PrepareHooks g_PrepareHooks = DefaultPrepareHooks();

namespace {
bool Run(bool (*step)()) { return step ? step() : true; }

bool Fail(const char* text) {
  if (g_GameFileHooks.showMessage) g_GameFileHooks.showMessage(text);
  return false;
}
}  // namespace

void Game_Prepare() {
  const PrepareHooks& h = g_PrepareHooks;
  if (g_GameFile.modernRuntime) {
    if (h.applyDefaultDrawColour) h.applyDefaultDrawColour();
    if (g_GameFile.gameSpeedRead && g_GameFileHooks.setFrameSpeed) g_GameFileHooks.setFrameSpeed(g_GameFile.gameSpeed);
  }
  if (h.resetGameVariables) h.resetGameVariables();
  if (h.applyCursor) h.applyCursor();
  if (h.setTextureFiltering) h.setTextureFiltering((g_GameFile.flags & HEADER_FLAG_INTERPOLATE) != 0);
}

bool PrepareGame() {
  const PrepareHooks& h = g_PrepareHooks;
  GameFile_Log("Audio_Init()\n");
  if (h.audioInit) h.audioInit();
  GameFile_Log("Game_Prepare()\n");
  Game_Prepare();
  GameFile_Log("Script_Prepare() \n");
  if (!Run(h.scriptPrepare)) return Fail("Failed to compile the scripts.");
  GameFile_Log("TimeLine_Prepare() \n");
  if (!Run(h.timeLinePrepare)) return Fail("Failed to compile the actions in the time lines.");
  GameFile_Log("Object_Prepare() \n");
  if (!Run(h.objectPrepare)) return Fail("Failed to compile the actions in the objects.");
  GameFile_Log("Room_Prepare() \n");
  if (!Run(h.sequencePrepare)) return Fail("Failed to prepare Sequences");
  if (h.audioPrepareFinish) h.audioPrepareFinish();
  if (h.pushRenderStates) h.pushRenderStates();
  GameFile_Log("Finished PrepareGame() \n");
  return true;
}
