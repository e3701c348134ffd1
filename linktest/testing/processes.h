// Running the built programs for the end-to-end tests: link_sim, both
// ends of linktest and tabview, each in a temporary directory.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include <string>
#include <vector>

#include "sim/testing/link_sim_process.h"
#include "testkit/scratch.h"

namespace linktest::testing {

// A fresh empty directory, removed when the test process ends.
inline std::string TempDir(const std::string& name) { return base::testkit::ScratchDir(name); }
using base::testkit::TestLockDir;

// A program running in `dir` with standard output and error in files.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& dir);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Waits for the end: the exit status, or 128 + the signal.
  int Wait();
  // Waits at most `ms` for the end: its status as Wait gives it, or -1
  // while it is still running.
  int WaitFor(int ms);
  void Signal(int sig);
  std::string out() const;
  std::string err() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string out_path_, err_path_;
};

// link_sim with `options`, until destroyed; a() and b() are its two ends
// (the simulators' own, sim/testing/).
using sim::testing::LinkSim;

// A far end that takes part only as far as it must to stall the line: on a
// pseudo-terminal it answers the sender's hello, replies "intact" to every
// compressible record of a run of `count` with `seed` as it comes, and then
// stops the line's output, so that the sender's writes find no room, as
// behind a modem holding CTS off.  slave_path() is the sender's port.
class StalledFarEnd {
 public:
  StalledFarEnd();
  ~StalledFarEnd();
  StalledFarEnd(const StalledFarEnd&) = delete;
  StalledFarEnd& operator=(const StalledFarEnd&) = delete;
  const std::string& slave_path() const { return slave_path_; }
  // Waits up to 20 s for the hello and the compressible records, answers
  // each, stopping the line's output (tcflow) before the last reply goes;
  // false when they did not come.
  bool AnswerThenStall(int count, uint32_t seed);
  // Bytes waiting to be read (at most the 4 KB of the reading side's
  // buffer; the rest waits in the kernel before it).
  int Unread() const;

 private:
  int master_ = -1;
  std::string slave_path_;
};

// Reads a whole file ("" when there is none).
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace linktest::testing
