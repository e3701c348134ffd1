// Times whole commands run in turn, one run of each per round in an order
// shuffled anew each round, so that a machine whose speed drifts during the
// run weighs on all of them alike (hyperfine runs each command's runs in
// one block), and no command always follows the same one.
//
//   interleaved_runs ROUNDS NAME 'COMMAND' [NAME 'COMMAND' ...]
//
// A command is split at spaces (no quoting) and started with posix_spawnp,
// its standard input from /dev/null and its output to /dev/null; the time
// is from the spawn to the end of the wait.  After 10 unmeasured rounds,
// prints each command's median and lowest time in milliseconds, as
// "NAME median lowest", one line each.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct Command {
  std::string name;
  std::vector<std::string> words;
  std::vector<double> ms;
};

// Milliseconds of one run; negative when it could not be started.
double RunOnce(const Command& c, const posix_spawn_file_actions_t& io) {
  std::vector<char*> argv;
  for (const std::string& w : c.words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), environ) != 0) return -1;
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: interleaved_runs ROUNDS NAME 'COMMAND' [NAME 'COMMAND' ...]\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  std::vector<Command> commands;
  for (int i = 2; i + 1 < argc; i += 2) {
    Command c{argv[i], {}, {}};
    std::istringstream words(argv[i + 1]);
    for (std::string w; words >> w;) c.words.push_back(w);
    commands.push_back(c);
  }
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  std::vector<Command*> order;
  for (Command& c : commands) order.push_back(&c);
  std::mt19937 random(1);
  for (int r = 0; r < 10 + rounds; ++r) {
    std::shuffle(order.begin(), order.end(), random);
    for (Command* each : order) {
      Command& c = *each;
      const double ms = RunOnce(c, io);
      if (ms < 0) {
        std::fprintf(stderr, "interleaved_runs: cannot start %s\n", c.words[0].c_str());
        return 1;
      }
      if (r >= 10) c.ms.push_back(ms);
    }
  }
  for (Command& c : commands) {
    std::sort(c.ms.begin(), c.ms.end());
    std::printf("%s %.4f %.4f\n", c.name.c_str(), c.ms[c.ms.size() / 2], c.ms.front());
  }
  return 0;
}
