/*
 * Makes scratch folders for tests under one folder per process. RootPath creates that folder on
 * its first call, and kLockDirSet makes that call during static initialization to put the lock
 * folder there. ScratchDir hands out named subfolders that last until the process ends, while a
 * ScratchFolder gets a unique one and removes it with itself.
 */
#include "testkit/scratch.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace base::testkit {
namespace {

std::string SystemTemporaryFolder() {
  const char* tmp = getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

// The process's scratch folder, made on first use and removed at its end;
// by the process that made it only, not by a forked child that exits.
class Root {
 public:
  Root() : owner_(getpid()) {
    std::string pattern = SystemTemporaryFolder() + "/modemlink-test-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern is a real path only afterwards. On failure
    // path_ stays empty, and the destructor then removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Root() {
    if (path_.empty() || getpid() != owner_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  pid_t owner_;
  std::string path_;
};

// A local static is built on the first call, so static initializers can already use it.
const std::string& RootPath() {
  static Root root;
  return root.path();
}

// Set before any test runs (and before any program is started).
const bool kLockDirSet = [] {
  const std::string dir = RootPath() + "/locks";
  mkdir(dir.c_str(), 0755);
  setenv("SERIAL_LOCK_DIR", dir.c_str(), 1);
  return true;
}();

}  // namespace

std::string ScratchDir(const std::string& name) {
  const std::string dir = RootPath() + "/" + name;
  std::error_code ignored;
  // Asking for the same name again gives the same path, emptied.
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

std::string TestLockDir() {
  (void)kLockDirSet;
  return RootPath() + "/locks";
}

ScratchFolder::ScratchFolder(const std::string& parent) {
  // The last choice is a temporary, so the whole expression yields one; binding it to the
  // reference keeps it alive through the constructor.
  const std::string& below = !parent.empty()       ? parent
                             : !RootPath().empty() ? RootPath()
                                                   : SystemTemporaryFolder();
  std::string pattern = below + "/folder-XXXXXX";
  // After a throw here the destructor does not run, so it sees only folders that were made.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(At(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::optional<std::string> ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(At(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::set<std::string> ScratchFolder::Names() const {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::map<std::string, std::string> ScratchFolder::Files() const {
  std::map<std::string, std::string> files;
  for (const std::string& name : Names()) files[name] = Read(name).value_or("<unreadable>");
  return files;
}

}  // namespace base::testkit
