// The save-area sandbox: where names map, what is refused, and the whole-file
// operations on it; then the buffered file handles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Console.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/LoadSaveFOpen.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/Options.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "fixtures/SaveArea.h"

namespace {
std::vector<std::string>& Lines() {
  static std::vector<std::string> lines;
  return lines;
}

class SandboxTest : public ::testing::Test {
 protected:
  SandboxTest() {
    Lines().clear();
    Console_SetLogCallback([](const char* text) { Lines().push_back(text); });
  }
  ~SandboxTest() override {
    Console_SetLogCallback(nullptr);
    g_GameOptions.sandboxOff = false;
  }
  static std::string SaveMap(const std::string& name, size_t capacity = 2048) {
    std::vector<char> out(capacity);
    EXPECT_EQ(LoadSave_SaveAreaPath(out.data(), capacity, name.c_str()), 0) << name;
    return out.data();
  }
  static std::string BundleMap(const std::string& name) {
    char out[2048];
    EXPECT_EQ(LoadSave_BundlePath(out, sizeof out, name.c_str()), 0) << name;
    return out;
  }
  static bool Logged(const std::string& line) {
    for (const std::string& l : Lines()) {
      if (l == line) return true;
    }
    return false;
  }
  kwtest::SaveArea area;
};

TEST_F(SandboxTest, NamesMapIntoTheSaveAreaAndTheProgramFolder) {
  struct Case {
    std::string name, save, bundle;
  } cases[] = {
      {"scores.ini", area.Save() + "scores.ini", area.Program() + "scores.ini"},
      {"a\\b.txt", area.Save() + "a/b.txt", area.Program() + "a/b.txt"},
      {"./a//b/../c.txt", area.Save() + "a/c.txt", area.Program() + "a/c.txt"},
      {area.Program() + "data/x.txt", area.Save() + "data/x.txt", area.Program() + "data/x.txt"},
      {area.Save() + "kept.txt", area.Save() + "kept.txt", ""},
      {area.Outside() + "win.ini", "", ""},
      {"../outside/win.ini", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaveMap(c.name), c.save) << c.name;
    EXPECT_EQ(BundleMap(c.name), c.bundle) << c.name;
  }
  EXPECT_TRUE(Logged("Error! not allowing file operation with filename '" + area.Outside() + "win.ini'.\n"));

  // From another current folder, the game's folder still maps by the working directory.
  chdir(area.Outside().c_str());
  EXPECT_EQ(SaveMap(area.Program() + "data/x.txt"), area.Save() + "data/x.txt");
  EXPECT_EQ(BundleMap(area.Program() + "data/x.txt"), area.Program() + "data/x.txt");
  EXPECT_EQ(SaveMap("here.txt"), area.Save() + "here.txt");
  EXPECT_EQ(BundleMap("here.txt"), area.Program() + "here.txt");
  chdir(area.Program().c_str());

  // Comparisons are case-sensitive, and a folder's name is not a prefix of another's.
  std::string upper = area.Program();
  upper[1] = (char)toupper(upper[1]);
  EXPECT_EQ(SaveMap(upper + "x.txt"), "");
  EXPECT_EQ(SaveMap(area.Root() + "/progx/y.txt"), "");

  char out[16] = "untouched";
  EXPECT_EQ(LoadSave_SaveAreaPath(out, sizeof out, ""), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(LoadSave_SaveAreaPath(out, sizeof out, nullptr), -1);
  EXPECT_EQ(LoadSave_BundlePath(out, sizeof out, nullptr), -1);
  EXPECT_EQ(BundleMap(""), "");
}

TEST_F(SandboxTest, RefusedPathsAreAllowedBySandboxOffOrAPickedFile) {
  const std::string picked = area.Outside() + "picked.ini";
  EXPECT_EQ(SaveMap(picked), "");
  EXPECT_EQ(BundleMap(picked), "");
  FilePathList_Add(FILE_PATH_LIST_READ, picked.c_str(), false);
  EXPECT_EQ(BundleMap(picked), picked);
  EXPECT_EQ(SaveMap(picked), "");  // the read list is not the write list
  FilePathList_Add(FILE_PATH_LIST_WRITE, area.Outside().c_str(), true);
  EXPECT_EQ(SaveMap(picked), picked);
  EXPECT_TRUE(FilePathList_MatchPattern(FILE_PATH_LIST_WRITE, picked.c_str()));
  EXPECT_FALSE(FilePathList_MatchPattern(FILE_PATH_LIST_READ, picked.c_str()));
  LoadSave_Reset();
  g_GameOptions.sandboxOff = true;
  EXPECT_EQ(SaveMap(picked), picked);
  EXPECT_EQ(BundleMap(picked), picked);
}

TEST_F(SandboxTest, ALinkInsideTheSaveAreaDoesNotLeadOut) {
  EXPECT_EQ(SaveMap("escape/x.txt"), "");
  EXPECT_EQ(SaveMap(area.Link() + "/x.txt"), "");
  EXPECT_FALSE(LoadSave_WriteSaveFile("escape/x.txt", "bad", 3));
  EXPECT_FALSE(kwtest::SaveArea::Exists(area.Outside() + "x.txt"));
  // A dangling link is refused too: writing through it would make a file outside.
  symlink((area.Outside() + "new.txt").c_str(), (area.Save() + "dangling").c_str());
  EXPECT_EQ(SaveMap("dangling"), "");
  // A link that stays inside is fine.
  mkdir((area.Save() + "real").c_str(), 0700);
  symlink((area.Save() + "real").c_str(), (area.Save() + "alias").c_str());
  EXPECT_EQ(SaveMap("alias/y.txt"), area.Save() + "alias/y.txt");
}

TEST_F(SandboxTest, AMappingLongerThanTheAreaIsRefused) {
  EXPECT_EQ(SaveMap("scores.ini", area.Save().size() + 10), "");
  EXPECT_EQ(SaveMap("scores.ini", area.Save().size() + 11), area.Save() + "scores.ini");
  char small[8];
  EXPECT_EQ(LoadSave_BundlePath(small, sizeof small, "scores.ini"), 0);
  EXPECT_STREQ(small, "");
}

TEST_F(SandboxTest, WholeFilesAreReadAndWrittenThroughTheMapping) {
  EXPECT_TRUE(LoadSave_WriteSaveFile("deep/er/file.bin", "abc", 3));
  EXPECT_EQ(area.Read(area.Save() + "deep/er/file.bin"), "abc");
  EXPECT_TRUE(LoadSave_SaveFileExists("deep/er/file.bin"));
  EXPECT_FALSE(LoadSave_BundleFileExists("deep/er/file.bin"));
  // Replaced whole; no temporary file stays behind.
  EXPECT_TRUE(LoadSave_WriteSaveFile("deep/er/file.bin", "z", 1));
  EXPECT_EQ(area.Read(area.Save() + "deep/er/file.bin"), "z");
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(area.Save() + "deep/er")) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);

  int32_t size = -1;
  char* block = LoadSave_ReadSaveFile("deep/er/file.bin", &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(block[1], 0);
  MemFree(block);

  area.Write(area.Program() + "empty.dat", "");
  block = LoadSave_ReadBundleFile("empty.dat", &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(block[0], 0);
  MemFree(block);
  EXPECT_EQ(LoadSave_ReadSaveFile("empty.dat", &size), nullptr);
  // A folder is not a file.
  EXPECT_EQ(LoadSave_ReadFile(area.Save().c_str(), &size), nullptr);
  EXPECT_FALSE(LoadSave_FileExists(area.Save().c_str()));

  EXPECT_TRUE(LoadSave_DeleteSaveFile("deep/er/file.bin"));
  EXPECT_FALSE(LoadSave_DeleteSaveFile("deep/er/file.bin"));
}

TEST_F(SandboxTest, AsynchronousProgramFolderReadsCallBackOnAWorker) {
  area.Write(area.Program() + "async.txt", "later");
  EXPECT_FALSE(LoadSave_ReadBundleFileAsync(nullptr, [](char*, int32_t, void*) {}, nullptr));
  JobManager jobs;
  jobs.CreateWorkers(3);
  jobs.StartThreads();
  JobManager* saved = g_pJobManager;
  g_pJobManager = &jobs;
  struct Got {
    std::atomic<int> calls{0};
    std::string bytes;
  } got;
  ASSERT_TRUE(LoadSave_ReadBundleFileAsync(
      "async.txt",
      [](char* block, int32_t size, void* user) {
        Got* g = (Got*)user;
        g->bytes = block ? std::string(block, (size_t)size) : "<none>";
        MemFree(block);
        g->calls = 1;
      },
      &got));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (got.calls == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  jobs.StopThreads();
  g_pJobManager = saved;
  EXPECT_EQ(got.bytes, "later");
}

// --- file handles ------------------------------------------------------------------------------

class FileHandleTest : public SandboxTest {};

TEST_F(FileHandleTest, ReadWriteHandlesWriteTheWholeFileBackAtClose) {
  std::string hundred(100, '.');
  area.Write(area.Save() + "h.txt", hundred);
  EXPECT_EQ(LoadSave_fopen("nothing.txt", "r"), nullptr);
  LoadSaveFile* f = LoadSave_fopen("h.txt", "rw");
  ASSERT_NE(f, nullptr);
  LoadSave_fseek(f, 10, 0);
  LoadSave_fwrite("ab", 1, 2, f);
  EXPECT_EQ(area.Read(area.Save() + "h.txt"), hundred);  // nothing before the close
  LoadSave_fclose(f);
  hundred.replace(10, 2, "ab");
  EXPECT_EQ(area.Read(area.Save() + "h.txt"), hundred);

  // The program folder comes first for handles; writes go to the save area.
  area.Write(area.Program() + "p.txt", "prog");
  area.Write(area.Save() + "p.txt", "save");
  f = LoadSave_fopen("p.txt", "a");
  LoadSave_fputs(f, "+");
  LoadSave_fclose(f);
  EXPECT_EQ(area.Read(area.Save() + "p.txt"), "prog+");
  f = LoadSave_fopen("p.txt", "w");
  LoadSave_fclose(f);
  EXPECT_EQ(area.Read(area.Save() + "p.txt"), "");
}

TEST_F(FileHandleTest, CharactersLinesAndNumbers) {
  area.Write(area.Save() + "bom.txt", "\xEF\xBB\xBFhi\r\n 12.5x");
  LoadSaveFile* f = LoadSave_fopen("bom.txt", "rt");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(LoadSave_fgetc(f), 'h');
  EXPECT_FALSE(LoadSave_feoln(f));
  LoadSave_fgetc(f);
  EXPECT_TRUE(LoadSave_feoln(f));
  LoadSave_fseek(f, 2, 1);
  double d = 0;
  EXPECT_EQ(LoadSave_freadreal(f, &d), 4);
  EXPECT_EQ(d, 12.5);
  EXPECT_EQ(LoadSave_freadreal(f, &d), 0);
  EXPECT_EQ(d, 0);
  LoadSave_fclose(f);

  area.Write(area.Save() + "empty.txt", "");
  f = LoadSave_fopen("empty.txt", "r");
  EXPECT_EQ(LoadSave_fgetc(f), 255);
  EXPECT_EQ(LoadSave_ftell(f), 1);
  EXPECT_TRUE(LoadSave_feof(f));
  LoadSave_fclose(f);

  f = LoadSave_fopen("lines.txt", "w");
  EXPECT_EQ(LoadSave_fputs(f, "a\r\nb\nc"), 7);
  EXPECT_EQ(LoadSave_fputs(f, "\nd"), 3);
  LoadSave_fclose(f);
  EXPECT_EQ(area.Read(area.Save() + "lines.txt"), "a\r\nb\r\nc\r\nd");
}
}  // namespace
