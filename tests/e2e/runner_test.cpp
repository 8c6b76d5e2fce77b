// The runner as a process: the fixture executable is started on game data files made
// by the writer, runs on the offscreen video driver until the fixture game ends it,
// and is judged by its log and its exit code.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Graphics/Texture.h"
#include "Platform/MemoryManager.h"
#include "fixtures/Golden.h"
#include "tests/e2e/game/FixtureGame.h"
#include "tools/gamedata/GameDataWriter.h"

namespace fs = std::filesystem;

namespace {
struct RunResult {
  int exitCode = -1;  // the signal number + 128 when killed
  std::string out;
  // The fixture game's own lines, without the "[fixture] " mark.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("[fixture] ", 0) == 0) lines.push_back(line.substr(10));
      if (line.rfind("###game_end###", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

// Runs the executable with the arguments in a folder, standard output and error
// captured (only standard output when asked); a run that outlives the deadline is
// killed and fails the test.
RunResult Start(const std::string& exe, const std::vector<std::string>& args, const fs::path& cwd,
              const std::vector<std::string>& env = {}, bool standardOutputOnly = false) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    if (standardOutputOnly) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
    } else {
      dup2(pipeFds[1], STDERR_FILENO);
    }
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  RunResult r;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  char buffer[4096];
  for (;;) {
    pollfd p{pipeFds[0], POLLIN, 0};
    const int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                 std::chrono::steady_clock::now())
                         .count();
    if (left <= 0) {
      kill(pid, SIGKILL);
      ADD_FAILURE() << "the runner did not end in time";
      break;
    }
    if (poll(&p, 1, left) <= 0) continue;
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    r.out.append(buffer, size_t(n));
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

gamedata::ObjectEvent Ev(int type, int subtype, int code) {
  gamedata::ObjectEvent e;
  e.type = type;
  e.subtype = (uint32_t)subtype;
  e.code = code;
  return e;
}

gamedata::RoomInstance At(int object, int id, int code = -1) {
  gamedata::RoomInstance i;
  i.x = 10;
  i.y = 20;
  i.object = object;
  i.id = id;
  i.creationCode = code;
  return i;
}

// Two rooms: the first goes on to the second after three steps; the second ends the
// game after three steps. A logger in each room, a persistent keeper made in the first.
gamedata::GameData LifeGame(const std::string& name) {
  gamedata::GameData g;
  g.header.gameName = name;
  g.header.gameSpeed = 1000;  // frames as fast as the machine allows
  g.header.lastInstanceId = 100010;
  g.header.roomOrder = {0, 1};
  gamedata::Object logger;
  logger.name = "obj_logger";
  logger.events = {Ev(14, 0, FIXTURE_LOG_PRE_CREATE), Ev(0, 0, FIXTURE_LOG_CREATE),
                   Ev(7, 2, FIXTURE_LOG_GAME_START),  Ev(7, 4, FIXTURE_LOG_ROOM_START),
                   Ev(7, 5, FIXTURE_LOG_ROOM_END),    Ev(7, 3, FIXTURE_LOG_GAME_END),
                   Ev(12, 0, FIXTURE_LOG_CLEAN_UP)};
  gamedata::Object keeper;
  keeper.name = "obj_keeper";
  keeper.persistent = true;
  keeper.events = {Ev(0, 0, FIXTURE_LOG_CREATE), Ev(7, 4, FIXTURE_LOG_ROOM_START), Ev(7, 5, FIXTURE_LOG_ROOM_END),
                   Ev(7, 3, FIXTURE_LOG_GAME_END), Ev(12, 0, FIXTURE_LOG_CLEAN_UP)};
  gamedata::Object next;
  next.name = "obj_next";
  next.events = {Ev(3, 0, FIXTURE_NEXT_ROOM_AFTER_3)};
  gamedata::Object end;
  end.name = "obj_end";
  end.events = {Ev(3, 0, FIXTURE_END_GAME_AFTER_3)};
  g.objects = {logger, keeper, next, end};
  gamedata::Room first;
  first.name = "rm_first";
  first.creationCode = FIXTURE_ROOM_CREATION;
  first.instances = {At(0, 100001, FIXTURE_INSTANCE_CREATION), At(1, 100002), At(2, 100003)};
  gamedata::Room second;
  second.name = "rm_second";
  second.creationCode = FIXTURE_ROOM_CREATION;
  second.instances = {At(0, 100004), At(3, 100005)};
  g.rooms = {first, second};
  return g;
}

// One room that ends the game after three steps.
gamedata::GameData ShortGame(const std::string& roomName) {
  gamedata::GameData g;
  g.header.gameName = "short";
  g.header.gameSpeed = 1000;
  g.header.lastInstanceId = 100010;
  g.header.roomOrder = {0};
  gamedata::Object end;
  end.name = "obj_end";
  end.events = {Ev(7, 4, FIXTURE_LOG_ROOM_START), Ev(3, 0, FIXTURE_END_GAME_AFTER_3)};
  g.objects = {end};
  gamedata::Room room;
  room.name = roomName;
  room.instances = {At(0, 100001)};
  g.rooms = {room};
  return g;
}

class RunnerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kw_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Write(const std::string& name, const gamedata::GameData& g) {
    const std::vector<uint8_t> bytes = gamedata::Write(g);
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    return path.string();
  }
  std::vector<std::string> Env() const {
    return {"KW_SAVE_ROOT=" + (dir_ / "saves").string(), "SDL_VIDEODRIVER=offscreen"};
  }

  fs::path dir_;
};

const std::vector<std::string> kLifeLines = {
    "PreCreate obj_logger 100001",
    "Create obj_logger 100001",
    "InstanceCreation 100001",
    "Create obj_keeper 100002",
    "GameStart obj_logger 100001",
    "RoomCreation rm_first type=-2 number=-1 object=-1",
    "RoomStart obj_logger 100001 rm_first",
    "RoomStart obj_keeper 100002 rm_first",
    "Step obj_next 100003 rm_first 1",
    "Step obj_next 100003 rm_first 2",
    "Step obj_next 100003 rm_first 3",
    "RoomEnd obj_logger 100001 rm_first",
    "RoomEnd obj_keeper 100002 rm_first",
    "CleanUp obj_logger 100001",
    // The keeper is carried into the second room: no Create there.
    "PreCreate obj_logger 100004",
    "Create obj_logger 100004",
    "RoomCreation rm_second type=-2 number=-1 object=-1",
    "RoomStart obj_logger 100004 rm_second",
    "RoomStart obj_keeper 100002 rm_second",
    "Step obj_end 100005 rm_second 1",
    "Step obj_end 100005 rm_second 2",
    "Step obj_end 100005 rm_second 3",
    "###game_end###7",
    "RoomEnd obj_logger 100004 rm_second",
    "RoomEnd obj_keeper 100002 rm_second",
    "GameEnd obj_logger 100004",
    "GameEnd obj_keeper 100002",
    "CleanUp obj_keeper 100002",
    "CleanUp obj_logger 100004",
};
}  // namespace

TEST_F(RunnerProcessTest, AGameRunsItsRoomsAndEndsWithItsExitCode) {
  const std::string game = Write("life.win", LifeGame("e2e/../life"));
  const RunResult r = Start(KW_FIXTURE_EXE, {"-game", game, "-noerrors"}, dir_, Env());
  EXPECT_EQ(r.exitCode, FIXTURE_END_CODE) << r.out;
  EXPECT_EQ(r.Lines(), kLifeLines) << r.out;
  // The start-up steps, the banner and the built-in groups come in their order.
  const std::vector<std::string> steps = {"Create Error Form", "Vantreo Games Runner v2023.6(0)[r139]",
                                          "Get Resolution",    "HighScore..",
                                          "Fini",              "Create Window",
                                          "Init Graphics",     "Splash!",
                                          "PrepareGame()",     "Run_Start",
                                          "Entering main loop."};
  size_t at = 0;
  for (const std::string& s : steps) {
    const size_t found = r.out.find(s, at);
    ASSERT_NE(found, std::string::npos) << s << "\n" << r.out;
    at = found;
  }
  // The save area is named after the game, made safe for one folder, private.
  const fs::path save = dir_ / "saves" / "e2e_.._life";
  ASSERT_TRUE(fs::is_directory(save)) << r.out;
  struct stat st;
  ASSERT_EQ(stat(save.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(RunnerProcessTest, ExitRunsTheSecondGameFileAfterTheFirstEnds) {
  const std::string first = Write("first.win", ShortGame("rm_one"));
  const std::string second = Write("second.win", ShortGame("rm_two"));
  const RunResult r = Start(KW_FIXTURE_EXE, {"-game", first, "-exit", second, "-noerrors"}, dir_, Env());
  EXPECT_EQ(r.exitCode, FIXTURE_END_CODE) << r.out;
  const std::vector<std::string> expected = {
      "RoomStart obj_end 100001 rm_one", "Step obj_end 100001 rm_one 1", "Step obj_end 100001 rm_one 2",
      "Step obj_end 100001 rm_one 3",    "###game_end###7",               "RoomStart obj_end 100001 rm_two",
      "Step obj_end 100001 rm_two 1",    "Step obj_end 100001 rm_two 2",  "Step obj_end 100001 rm_two 3",
      "###game_end###7"};
  EXPECT_EQ(r.Lines(), expected) << r.out;
}

TEST_F(RunnerProcessTest, DataWinBesideTheExecutableRunsUnlessGameNamesAnother) {
  // A copy of the executable in a folder of its own, with data.win beside it.
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  fs::copy_file(KW_FIXTURE_EXE, bin / "runner");
  Write("bin/data.win", ShortGame("rm_beside"));
  const std::string other = Write("other.win", ShortGame("rm_other"));

  RunResult r = Start((bin / "runner").string(), {"-noerrors"}, dir_, Env());
  EXPECT_EQ(r.exitCode, FIXTURE_END_CODE) << r.out;
  ASSERT_FALSE(r.Lines().empty()) << r.out;
  EXPECT_EQ(r.Lines()[0], "RoomStart obj_end 100001 rm_beside");

  r = Start((bin / "runner").string(), {"-game", other, "-noerrors"}, dir_, Env());
  EXPECT_EQ(r.exitCode, FIXTURE_END_CODE) << r.out;
  ASSERT_FALSE(r.Lines().empty()) << r.out;
  EXPECT_EQ(r.Lines()[0], "RoomStart obj_end 100001 rm_other");
}

TEST_F(RunnerProcessTest, FilesWhoseNamesHoldAtSignsMoveIntoTheirFoldersButNeverOut) {
  const fs::path work = dir_ / "work";
  fs::create_directories(work);
  for (const char* name : {"saves@slot@one.txt", "@tmp@absolute.txt", "..@escape.txt", "a@.@b.txt", ".hidden@x.txt",
                           "locked@x.txt"}) {
    std::ofstream(work / name) << name;
  }
  fs::permissions(work / "locked@x.txt", fs::perms::owner_read);
  const std::string game = Write("short.win", ShortGame("rm_one"));
  const RunResult r = Start(KW_FIXTURE_EXE, {"-game", game, "-noerrors"}, work, Env());
  EXPECT_EQ(r.exitCode, FIXTURE_END_CODE) << r.out;
  EXPECT_TRUE(fs::exists(work / "saves" / "slot" / "one.txt"));
  EXPECT_FALSE(fs::exists(work / "saves@slot@one.txt"));
  for (const char* kept : {"@tmp@absolute.txt", "..@escape.txt", "a@.@b.txt", ".hidden@x.txt", "locked@x.txt"}) {
    EXPECT_TRUE(fs::exists(work / kept)) << kept;
  }
  EXPECT_FALSE(fs::exists(dir_ / "escape.txt"));
  EXPECT_FALSE(fs::exists(work / "locked"));
}

TEST_F(RunnerProcessTest, ACrashWritesTheScriptStackAndExitsWithOne) {
  gamedata::GameData g = ShortGame("rm_crash");
  g.objects[0].events = {Ev(3, 0, FIXTURE_CRASH)};
  const std::string game = Write("crash.win", g);
  const RunResult r = Start(KW_FIXTURE_EXE, {"-game", game, "-noerrors", "-minidump"}, dir_, Env());
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.out.find("Exception detected during headless!\nKTS stack frame is!\nkts_Fixture_Crash:13\n"),
            std::string::npos)
      << r.out;
}

TEST_F(RunnerProcessTest, AMissingOrDamagedGameFileEndsWithOne) {
  RunResult r = Start(KW_FIXTURE_EXE, {"-game", (dir_ / "nothing.win").string(), "-noerrors"}, dir_, Env());
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.out.find("Unable to find game!!"), std::string::npos) << r.out;

  gamedata::GameData g = ShortGame("rm_damaged");
  // The room's instance list offset (entry word 12) points past the end of the file.
  std::vector<uint8_t> bytes = gamedata::Write(g);
  uint32_t size = 0;
  const uint32_t room = gamedata::FindChunk(bytes, "ROOM", &size);
  const uint32_t entry = gamedata::GetU32(bytes, room + 4);
  gamedata::PutU32(bytes, entry + 48, (uint32_t)bytes.size() + 100);
  const fs::path path = dir_ / "damaged.win";
  std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  r = Start(KW_FIXTURE_EXE, {"-game", path.string(), "-noerrors"}, dir_, Env());
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.out.find("Damaged game data file: the instance list of room 0 lies outside the file"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.Lines().empty()) << r.out;
}

TEST_F(RunnerProcessTest, AnUncaughtErrorEndsTheProcessWithoutRunningGameCodeAgain) {
  gamedata::GameData g = ShortGame("rm_error");
  g.objects[0].events = {Ev(3, 0, FIXTURE_RUNTIME_ERROR)};
  gamedata::Object logger;
  logger.name = "obj_logger";
  logger.events = {Ev(7, 5, FIXTURE_LOG_ROOM_END), Ev(7, 3, FIXTURE_LOG_GAME_END), Ev(12, 0, FIXTURE_LOG_CLEAN_UP)};
  g.objects.push_back(logger);
  g.rooms[0].instances.push_back(At(1, 100002));
  const std::string game = Write("error.win", g);
  const RunResult r = Start(KW_FIXTURE_EXE, {"-game", game, "-noerrors"}, dir_, Env());
  EXPECT_EQ(r.exitCode, 1) << r.out;
  const std::string rule(92, '#');
  const size_t report = r.out.find("ERROR!!! :: " + rule + "\n");
  ASSERT_NE(report, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fixture failure", report), std::string::npos) << r.out;
  // The step that failed is the last game code that ran: no Room End, Game End or
  // Clean Up, not even from the process's own end.
  EXPECT_EQ(r.Lines(), std::vector<std::string>{"Step obj_end 100001 rm_error 1"}) << r.out;
}

TEST_F(RunnerProcessTest, HeadlessPrintsNothingOnStandardOutput) {
  const std::string game = Write("quiet.win", ShortGame("rm_quiet"));
  const fs::path log = dir_ / "console.txt";
  const RunResult r = Start(KW_FIXTURE_EXE, {"-game", game, "-headless", "-output", log.string()}, dir_, Env(), true);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "");
  // The game did run: its console lines went to the log file instead.
  std::ifstream in(log);
  const std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("[fixture] RoomStart obj_end 100001 rm_quiet"), std::string::npos) << logged;
}

TEST_F(RunnerProcessTest, GameWithoutAFileNameSaysTheOptionNeedsOne) {
  // data.win lies beside the fixture executable: the empty -game replaces it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-noerrors", "-game"}, std::vector<std::string>{"-game", "", "-noerrors"}}) {
    const RunResult r = Start(KW_FIXTURE_EXE, args, dir_, Env());
    EXPECT_NE(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("The -game option needs a file name"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("No game file: put data.win beside the program"), std::string::npos) << r.out;
    EXPECT_TRUE(r.Lines().empty()) << r.out;
  }
  // A name given after all: the message stays away.
  const std::string game = Write("short.win", ShortGame("rm_named"));
  const RunResult r = Start(KW_FIXTURE_EXE, {"-game", "", "-game", game, "-noerrors"}, dir_, Env());
  EXPECT_EQ(r.exitCode, FIXTURE_END_CODE) << r.out;
  EXPECT_EQ(r.out.find("The -game option needs a file name"), std::string::npos) << r.out;
}

TEST_F(RunnerProcessTest, EveryFailedLoadIsReportedAndEndsWithOne) {
  // An unknown chunk among known ones (read to the end, then refused), a damaged chunk
  // of the main pass, and a header-stage error raised once the variable names exist.
  gamedata::GameData unknown = ShortGame("rm_unknown");
  unknown.raw.push_back({"ZZZZ", {1, 2, 3, 4}, {}});
  gamedata::GameData damaged = ShortGame("rm_damaged");
  damaged.damage.patches.push_back({"ROOM", 0, 0xFFFFFF00u});
  gamedata::GameData unresolved = ShortGame("rm_unresolved");
  const gamedata::Link link{.name = "no_such_builtin", .kind = -6, .id = -6, .refs = {}, .loop = false,
                            .extraCount = 0, .firstAddress = {}};
  unresolved.variables = {link};
  const struct {
    const char* name;
    const gamedata::GameData* game;
    const char* report;
  } cases[] = {
      {"unknown", &unknown, "ERROR!!! :: unknown Chunk ZZZZ:"},
      {"damaged", &damaged, "ERROR!!! :: Error on load\nDamaged game data file:"},
      {"unresolved", &unresolved, "ERROR!!! :: Error on load\nUnable to find variable no_such_builtin"},
  };
  for (const auto& c : cases) {
    const std::string game = Write(std::string(c.name) + ".win", *c.game);
    const RunResult r = Start(KW_FIXTURE_EXE, {"-game", game, "-noerrors"}, dir_, Env());
    EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.report), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_TRUE(r.Lines().empty()) << c.name << "\n" << r.out;
  }
}

TEST_F(RunnerProcessTest, ASaveFolderThatCannotBeMadeEndsTheStartWithOne) {
  fs::create_directories(dir_ / "saves");
  std::ofstream(dir_ / "saves" / "short") << "not a folder";
  const std::string game = Write("short.win", ShortGame("rm_one"));
  const RunResult r = Start(KW_FIXTURE_EXE, {"-game", game, "-noerrors"}, dir_, Env());
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.out.find("The save folder " + (dir_ / "saves" / "short").string() + "/ cannot be made"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(r.Lines().empty()) << r.out;
}

namespace {
std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

// The play game's first room, as scripts/play shows it, drawn on the offscreen GL device
// and captured at a fixed frame: the tiled background, the ground tiles, the moving
// ball and the GUI text. Compared with tests/fixtures/golden/fixture_room.png (written
// again with KW_WRITE_GOLDEN=1; look at it before committing), and key pixels checked
// against the fixture's own page (tests/fixtures/fixture_game.txt).
TEST_F(RunnerProcessTest, ThePlayRoomDrawsItsLayersAndItsGUIText) {
  const fs::path shot = dir_ / "frame.png";
  std::vector<std::string> env = Env();
  env.push_back("KW_FIXTURE_CAPTURE=" + shot.string());
  const RunResult r = Start(KW_FIXTURE_EXE, {"-noerrors"}, dir_, env);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  ASSERT_NE(r.out.find("[fixture] Capture written"), std::string::npos) << r.out;
  const std::vector<uint8_t> blob = ReadFile(shot);
  int w = 0, h = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> read(
      blob.empty() ? nullptr : ReadPNG(blob.data(), int(blob.size()), &w, &h), MemoryManager_Free);
  const uint8_t* frame = read.get();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  const kwtest::KeyPixel keys[] = {
      {1, 1, 0x203050},   {9, 1, 0x283C60},   {1, 9, 0x283C60},  // the background's 8-pixel checks
      {8, 8, 0xFFFFFF},   {13, 8, 0xFFFFFF},  {10, 10, 0x203050}, {16, 8, 0xFFFFFF},  // "FI" at (8, 8)
      {5, 448, 0x70D070}, {5, 455, 0x30A040},  // grass: its light top rows
      {170, 455, 0x283C60},                     // no tile in columns 10 to 12
      {5, 466, 0xA05030}, {5, 471, 0x603020},  // brick and its mortar
      {113, 300, 0xF0D020},                     // the ball, 3 pixels a step from x 50
      {113, 320, 0x203050},
  };
  const std::string wrong = kwtest::WrongKeyPixels(frame, w, keys);
  EXPECT_EQ(wrong, "");
  // Everything here is point-filtered and axis-aligned except the ball's round edge.
  kwtest::ExpectLikeGolden(frame, w, h, std::string(KW_GOLDEN_DIR) + "/fixture_room.png", 2, 8, !wrong.empty());
}
