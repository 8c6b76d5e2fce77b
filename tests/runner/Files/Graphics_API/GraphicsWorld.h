#pragma once
// The graphics tests' world: the console's lines and the message boxes (shown headless
// on the standard error stream) kept for the test to read; the runner's reset after the
// test puts the graphics layer back to its start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Run/GameFile.h"
#include "fixtures/RunnerTest.h"

namespace kwtest {

class GraphicsWorld : public RunnerTest {
 protected:
  void SetUp() override {
    Lines().clear();
    Console_SetLogCallback([](const char* text) { Lines().emplace_back(text); });
  }
  void TearDown() override { Console_SetLogCallback(nullptr); }
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static int Logged(const std::string& line) {
    int n = 0;
    for (const std::string& l : Lines())
      if (l == line) ++n;
    return n;
  }
  // Message boxes in a captured standard error stream.
  static int Boxes(const std::string& err) {
    int n = 0;
    for (size_t at = err.find("Message:\n"); at != std::string::npos; at = err.find("Message:\n", at + 1)) ++n;
    return n;
  }
};

}  // namespace kwtest
