// Running the built programs for the end-to-end tests: link_sim, both
// ends of linktest and tabview, each in a temporary directory.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace linktest::testing {

// A fresh empty directory, removed when the test process ends.
std::string TempDir(const std::string& name);

// A program running in `dir` with standard output and error in files.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::string& dir);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Waits for the end: the exit status, or 128 + the signal.
  int Wait();
  void Signal(int sig);
  std::string out() const;
  std::string err() const;
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string out_path_, err_path_;
};

// link_sim with `options`, until destroyed; a() and b() are its two ends.
class LinkSim {
 public:
  explicit LinkSim(const std::vector<std::string>& options);
  ~LinkSim();
  const std::string& a() const { return a_; }
  const std::string& b() const { return b_; }

 private:
  pid_t pid_ = -1;
  std::string a_, b_;
};

// Reads a whole file ("" when there is none).
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace linktest::testing
