// Test helpers for the real side: pseudo-terminals, running the built
// programs and the modem simulator.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace keldro::testing {

// A pseudo-terminal pair; the master is closed on destruction.
struct Pty {
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  int master = -1;
  std::string slave_path;
};

// Reads from `fd` what arrives within `ms` milliseconds.
std::string ReadFor(int fd, int ms);

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
};

// Runs `argv` with `env` added to (or, with no value, removed from) the
// test's environment and standard input from `stdin_path` (default
// /dev/null); waits for it.
RunResult RunProgram(const std::vector<std::string>& argv,
                     const std::map<std::string, std::optional<std::string>>& env,
                     const std::string& stdin_path = "/dev/null");

// The modem simulator, running in `mode` until Stop or destruction.
class Simulator {
 public:
  // `options` go to modem_sim after the mode.
  explicit Simulator(const std::string& mode, const std::string& log = "",
                     const std::vector<std::string>& options = {});
  ~Simulator() { Stop(); }
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;
  const std::string& path() const { return path_; }
  void Stop();

 private:
  pid_t pid_ = -1;
  std::string path_;
};

// A fresh empty directory under the test's temporary directory, removed
// when the test process ends.
std::string TempDir(const std::string& name);

}  // namespace keldro::testing
