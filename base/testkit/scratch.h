// Scratch folders for tests, and the test process's own lock folder.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace base::testkit {

// A fresh empty folder `name` below this test process's scratch folder
// (under $TMPDIR, else /tmp), removed with everything in it when the
// process ends.
std::string ScratchDir(const std::string& name);

// The lock folder of this test process: SERIAL_LOCK_DIR names it from the
// start of the process on, so that every port the tests and the programs
// they start open is locked there and never in the system's lock folder;
// a test killed half way leaves its locks only there.
std::string TestLockDir();

// A fresh folder of its own for one test, removed with everything in it on
// destruction, and small helpers to put files there and look at them.
class ScratchFolder {
 public:
  // A new folder below the process's scratch folder, or below `parent`
  // when given (a folder on another file system, such as /dev/shm).
  // Throws std::runtime_error when none can be made.
  explicit ScratchFolder(const std::string& parent = "");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string At(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return At(name); }

  void Write(const std::string& name, const std::string& bytes) const;
  // The file's bytes; nullopt when it cannot be read.
  std::optional<std::string> Read(const std::string& name) const;
  // The names in the folder (not "." and "..").
  std::set<std::string> Names() const;
  // Every name in the folder with the file's bytes ("<unreadable>" for one
  // that cannot be read, such as a subfolder).
  std::map<std::string, std::string> Files() const;

 private:
  std::string path_;
};

}  // namespace base::testkit
