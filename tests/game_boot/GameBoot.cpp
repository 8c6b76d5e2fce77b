#include "GameBoot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/RValue.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameStart.h"
#include "Platform/Timing.h"
#include "RunnerMain.h"
#include "fixtures/Builtins.h"
#include "game/kts/Link.h"
#include "host/HostProcess.h"

namespace kwtest {

namespace {
void Capture(const char* text) { GameBoot::Console().emplace_back(text); }
}  // namespace

std::vector<std::string>& GameBoot::Console() {
  static std::vector<std::string> lines;
  return lines;
}

void GameBoot::SetUp() {
  Host_MarkMainThread();
  Console().clear();
  Console_SetLogCallback(Capture);
  // The game's saves go to a folder of the test's own.
  saveRoot_ = (std::filesystem::temp_directory_path() / ("kw_game_boot_" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(saveRoot_);
  ::setenv("KW_SAVE_ROOT", saveRoot_.c_str(), 1);

  // A boot before this one in the process left its units in the registry, linked to
  // records Link_Init replaces.
  CodeLink_Clear();
  kts::Link_Init();
  Timing_UseFrameClock(kFrameMicros);
  GameFile_SetName(KW_GAME_DATA);
  ASSERT_TRUE(Runner_InitServices());
  ASSERT_TRUE(Runner_Init()) << "the game's data.win does not start";
  started_ = true;
}

void GameBoot::TearDown() {
  if (started_) {
    EndGame();
    Runner_InputShutdown();
    Window_PostQuit();
    Runner_Shutdown();
  }
  Timing_UseFrameClock(0);
  Console_SetLogCallback(nullptr);
  ::unsetenv("KW_SAVE_ROOT");
  std::error_code ec;
  std::filesystem::remove_all(saveRoot_, ec);
}

int GameBoot::RunUntil(const std::function<bool()>& done, int limit) {
  for (int n = 1; n <= limit && g_FrameLoop.running; ++n) {
    Run_Frame();
    ProcessMessages();
    ++frames;
    if (done()) return n;
  }
  return -1;
}

int GameBoot::Room() { return g_Room.currentIndex; }

double GameBoot::Call(const char* name, std::vector<double> args) {
  std::vector<RValue> values;
  for (double a : args) values.push_back(Real(a));
  RValue result = Undefined();
  CallBuiltin(name, values, &result);
  const double v = RValue_Kind(result) == VALUE_UNDEFINED ? -1e9 : RValue_AsReal(&result);
  RValue_Clear(&result);
  return v;
}

}  // namespace kwtest
