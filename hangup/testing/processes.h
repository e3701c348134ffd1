// Test helpers for the real side: pseudo-terminals, running the built
// programs and the modem simulator.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testkit/pty.h"
#include "testkit/scratch.h"

namespace keldro::testing {

using base::testkit::Pty;
using base::testkit::ReadFor;
using base::testkit::TestLockDir;

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or 128 + signal
};

// Runs `argv` with `env` added to (or, with no value, removed from) the
// test's environment and standard input from `stdin_path` (default
// /dev/null); waits for it.  With `stdout_path` standard output goes
// there (RunResult::out stays empty).
RunResult RunProgram(const std::vector<std::string>& argv,
                     const std::map<std::string, std::optional<std::string>>& env,
                     const std::string& stdin_path = "/dev/null",
                     const std::string& stdout_path = "");

// How StartedProgram starts a program.
struct StartOptions {
  // Added to (or, with no value, removed from) the test's environment.
  std::map<std::string, std::optional<std::string>> env;
  // A pseudo-terminal's slave: the program runs in a session of its own
  // with it as controlling terminal and standard input, so that keys typed
  // on the master (Ctrl-C, Ctrl-\) signal it.  Empty: standard input is
  // /dev/null.
  std::string terminal;
  // Signals ignored when the program starts, as nohup or `trap '' INT`
  // leave them.
  std::vector<int> ignored;
  // Standard output is a pipe nobody reads any more (as `| head -1` once
  // head has gone).
  bool output_gone = false;
};

// A program running while the test watches its output and signals it.  No
// core file is written.  Destruction kills and reaps it if still running.
class StartedProgram {
 public:
  StartedProgram(const std::vector<std::string>& argv, const StartOptions& options);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  // Reads standard output until it holds `text` (or ends, or 10 s passed);
  // returns everything read so far.
  std::string AwaitOutput(const std::string& text);
  void Signal(int sig);
  // Waits for the end: all standard output, standard error and the status.
  RunResult Finish();
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::string seen_;
};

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
inline std::string TempDir(const std::string& name) { return base::testkit::ScratchDir(name); }

}  // namespace keldro::testing
