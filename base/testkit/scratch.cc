#include "testkit/scratch.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace base::testkit {
namespace {

// The process's scratch folder, made on first use and removed at its end.
class Root {
 public:
  Root() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/modemlink-test-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Root() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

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
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir, ignored);
  return dir;
}

std::string TestLockDir() {
  (void)kLockDirSet;
  return RootPath() + "/locks";
}

}  // namespace base::testkit
