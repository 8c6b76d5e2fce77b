// The game's data load at boot, on the built data.win under the frame clock (no frame
// pacing), with the offscreen video driver unless another is set:
//   BM_ReadGameData   the runner reads the data file and starts the game (window, device,
//                     textures, sounds, code, the first room);
//   BM_StartupChain   the start-up rooms' frames up to the adventure room: the global
//                     initialiser's maps and tables, every data table built from the
//                     definitions compiled in, and the language's sheets read.
// The goal for the two together is under 0.5 s.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameStart.h"
#include "Platform/Timing.h"
#include "RunnerMain.h"
#include "game/kts/Link.h"
#include "host/HostProcess.h"

namespace {

constexpr int kAdventureRoom = 2;

void Quiet(const char*) {}

class Boot {
 public:
  Boot() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    saves_ = (std::filesystem::temp_directory_path() / ("kw_bench_boot_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(saves_);
    setenv("KW_SAVE_ROOT", saves_.c_str(), 1);
    Host_MarkMainThread();
    Console_SetLogCallback(Quiet);
  }
  ~Boot() {
    std::error_code ec;
    std::filesystem::remove_all(saves_, ec);
  }
  bool Start() {
    CodeLink_Clear();
    kts::Link_Init();
    Timing_UseFrameClock(16667);
    GameFile_SetName(KW_GAME_DATA);
    started_ = Runner_InitServices() && Runner_Init();
    return started_;
  }
  bool ToAdventureRoom() {
    for (int n = 0; n < 100 && g_FrameLoop.running; ++n) {
      Run_Frame();
      ProcessMessages();
      if (g_Room.currentIndex == kAdventureRoom) return true;
    }
    return false;
  }
  void Stop() {
    if (started_) {
      EndGame();
      Runner_InputShutdown();
      Window_PostQuit();
      Runner_Shutdown();
      // Every subsystem back to its start, as the restart of the process body does.
      Runner_ResetAll();
      GC_StopThread();
    }
    started_ = false;
    Timing_UseFrameClock(0);
  }

 private:
  std::string saves_;
  bool started_ = false;
};

void BM_ReadGameData(benchmark::State& state) {
  Boot boot;
  for (auto _ : state) {
    if (!boot.Start()) {
      state.SkipWithError("the game's data.win does not start");
      break;
    }
    state.PauseTiming();
    boot.Stop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReadGameData)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StartupChain(benchmark::State& state) {
  Boot boot;
  for (auto _ : state) {
    state.PauseTiming();
    if (!boot.Start()) {
      state.SkipWithError("the game's data.win does not start");
      break;
    }
    state.ResumeTiming();
    if (!boot.ToAdventureRoom()) {
      state.SkipWithError("the start-up chain did not reach the adventure room");
      break;
    }
    state.PauseTiming();
    boot.Stop();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartupChain)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
