// Two copies of the game started side by side with developer options on, as a tester
// starts them by hand: each takes its place, caption and port from the number of its
// parameters, and neither listens on anything but the loopback address.
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A game process with its output on a pipe.
struct GameProcess {
  pid_t pid = -1;
  int out = -1;
  std::string text;

  void Start(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) vars.emplace_back(*e);
    vars.insert(vars.end(), env.begin(), env.end());
    pid = fork();
    if (pid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv{const_cast<char*>(KW_GAME_EXE)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (const std::string& v : vars) envp.push_back(const_cast<char*>(v.c_str()));
      envp.push_back(nullptr);
      execve(KW_GAME_EXE, argv.data(), envp.data());
      _exit(127);
    }
    close(fds[1]);
    out = fds[0];
  }
  // Reads until a line starts with `prefix` (its text, without the line end) or the
  // deadline passes ("").
  std::string WaitForLine(const std::string& prefix, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
      for (size_t at = 0; (at = text.find(prefix, at)) != std::string::npos; ++at) {
        if (at == 0 || text[at - 1] == '\n') {
          const size_t end = text.find('\n', at);
          if (end != std::string::npos) return text.substr(at, end - at);
        }
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, (int)left.count()) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(out, buffer, sizeof buffer);
      if (n <= 0) return "";
      text.append(buffer, (size_t)n);
    }
  }
  void Stop() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      pid = -1;
    }
    if (out >= 0) close(out);
    out = -1;
  }
  ~GameProcess() { Stop(); }
};

// "name=value" words of a report line.
std::map<std::string, std::string> Words(const std::string& line) {
  std::map<std::string, std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) {
    const size_t eq = w.find('=');
    if (eq != std::string::npos) words[w.substr(0, eq)] = w.substr(eq + 1);
  }
  return words;
}

// The local addresses ("hex address:hex port") of the process's sockets that are bound
// to a port, with whether each listens.
std::vector<std::pair<std::string, bool>> BoundSockets(pid_t pid) {
  std::set<std::string> inodes;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
  }
  std::vector<std::pair<std::string, bool>> bound;
  for (const char* table : {"tcp", "tcp6", "udp", "udp6"}) {
    std::ifstream in(std::string("/proc/") + std::to_string(pid) + "/net/" + table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream row(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      row >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      if (!inodes.count(inode) || local.substr(local.find(':') + 1) == "0000") continue;
      bound.push_back({local, std::string(table).rfind("tcp", 0) == 0 && state == "0A"});
    }
  }
  return bound;
}

bool Loopback(const std::string& local) {
  const std::string address = local.substr(0, local.find(':'));
  return address == "0100007F" || address == "00000000000000000000000001000000";
}

TEST(MultiStartProcessTest, TwoCopiesTakeTheirPortsPlacesAndCaptions) {
  const fs::path root = fs::temp_directory_path() / ("kw_multistart_" + std::to_string(getpid()));
  const std::vector<std::string> env{"KW_FRAME_CLOCK_US=16667", "KW_DEV_OPTIONS=devMode=1 multiStart=true",
                                     "KW_REPORT_GLOBALS=onlinePortNumber connectIp connectPort steamMode resolutionX",
                                     "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
  // The first copy with two parameters after the program, the second as the first's
  // launch request would start it.
  const std::vector<std::vector<std::string>> parameters{{"alpha", "beta"}, {"alpha", "beta", "-secondary"}};
  GameProcess copies[2];
  for (int i = 0; i < 2; ++i) {
    // Windows, which may move: a full-screen game keeps its place.
    const fs::path save = root / std::to_string(i);
    fs::create_directories(save / "Kettleworks" / "SaveFileNonSynced");
    std::ofstream(save / "Kettleworks" / "SaveFileNonSynced" / "config.ini") << "[Config]\nisFullscreen=\"0\"\n";
    std::vector<std::string> e = env;
    e.push_back("KW_SAVE_ROOT=" + save.string());
    copies[i].Start(parameters[i], e);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::map<std::string, std::string> reports[2];
  for (int i = 0; i < 2; ++i) {
    const std::string line = copies[i].WaitForLine("KW_REPORT start-up:", deadline);
    ASSERT_FALSE(line.empty()) << "copy " << i + 1 << " wrote no report:\n" << copies[i].text;
    reports[i] = Words(line);
  }
  // Both run at once: neither is bound to anything but the loopback address.
  for (GameProcess& copy : copies) {
    for (const auto& [local, listening] : BoundSockets(copy.pid)) {
      EXPECT_TRUE(Loopback(local)) << local << (listening ? " listens" : " is bound");
    }
  }
  for (GameProcess& copy : copies) copy.Stop();
  fs::remove_all(root);

  const double width = std::atof(reports[0]["resolutionX"].c_str());
  const struct {
    const char* port;
    const char* caption;
    std::string window;
  } expected[] = {{"32773", "P1", "100,60"}, {"32774", "P2", std::to_string((int)(140 + width)) + ",60"}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(reports[i]["onlinePortNumber"], expected[i].port) << i;
    EXPECT_EQ(reports[i]["caption"], expected[i].caption) << i;
    EXPECT_EQ(reports[i]["window"], expected[i].window) << i;
    EXPECT_EQ(reports[i]["connectIp"], "127.0.0.1") << i;
    EXPECT_EQ(reports[i]["connectPort"], "32790") << i;
    EXPECT_EQ(reports[i]["steamMode"], "0") << i;
  }
}

}  // namespace
