// The platform suite runs the memory manager with its pools on, also in the
// sanitizer build where every other suite runs pass-through.
#include <gtest/gtest.h>

#include "Platform/MemoryManager.h"

int main(int argc, char** argv) {
  // First thing: the main thread becomes the game thread, and later allocations of
  // GoogleTest itself come from the pools as they would in the runner.
  MemoryManager_InitForTests();
  testing::InitGoogleTest(&argc, argv);
  // The thread tests leave the process multi-threaded; death tests must re-execute.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return RUN_ALL_TESTS();
}
