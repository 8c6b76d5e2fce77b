#pragma once
// Extension tests: game data files with extension packages written by the data file
// writer and loaded by the pre-pass, a compiled-in registry of test functions, the
// consoles captured, and everything the extension module keeps dropped afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Extension/Extension.h"
#include "Files/Extension/ExtensionPackage.h"
#include "Files/Extension/ExtensionRegistry.h"
#include "Files/Run/Options.h"
#include "Files/Run/RoomChange.h"
#include "Files/Support/NativeLibrary.h"
#include "fixtures/GameDataFixture.h"

class ExtensionWorld : public GameFileFixture {
 public:
  static std::vector<std::string>& Lines() { return Log(); }
  static bool Printed(const std::string& needle) {
    for (const std::string& l : Lines()) {
      if (l.find(needle) != std::string::npos) return true;
    }
    return false;
  }

 protected:
  gamedata::GameData g = GameData_Minimal();

  void SetUp() override {
    GameFileFixture::SetUp();
    g_Options.headless = true;
  }
  void TearDown() override {
    // The registry is the program's: these tests fill it themselves.
    ExtensionRegistry_Clear();
    Console_SetLogCallback(nullptr);
    Console_SetStandardOutput(true);
    GameFileFixture::TearDown();
  }
  // Writes the game and runs the pre-pass over it.
  bool Load() {
    file = gamedata::Write(g);
    return PrePass(file);
  }
  std::vector<uint8_t> file;
};
