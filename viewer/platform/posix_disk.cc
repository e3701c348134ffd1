// The real file system.  errno becomes a Status here and nowhere else.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/ascii_case.h"
#include "platform/posix_disk.h"

namespace tabview {
namespace {

enum class Kind { kDirectory, kRegular };

bool IsKind(const std::string& path, Kind kind) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;  // follows links; never opens
  return kind == Kind::kDirectory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// `dir`/`component` when that is of `kind`; otherwise the single entry of
// `dir` of that kind whose name matches without regard to case.
std::optional<std::string> ResolveComponent(const std::string& dir,
                                            const std::string& component,
                                            Kind kind) {
  const std::string exact = Join(dir, component);
  if (IsKind(exact.empty() ? "." : exact, kind)) return exact;
  if (component == "." || component == "..") return std::nullopt;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (const dirent* e = ::readdir(d)) {
    if (SameIgnoringCase(component, e->d_name) &&
        IsKind(Join(dir, e->d_name), kind))
      matches.push_back(Join(dir, e->d_name));
  }
  ::closedir(d);
  if (matches.size() != 1) return std::nullopt;  // none, or ambiguous
  return matches.front();
}

class RealDisk : public Disk {
 public:
  std::optional<std::string> FindOrdinaryFile(const std::string& name) override {
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
      size_t slash = name.find('/', start);
      if (slash == std::string::npos) slash = name.size();
      if (slash > start) parts.push_back(name.substr(start, slash - start));
      start = slash + 1;
    }
    if (parts.empty()) return std::nullopt;  // "/" and the like
    std::string path = name[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
      const Kind kind = i + 1 < parts.size() ? Kind::kDirectory : Kind::kRegular;
      std::optional<std::string> next = ResolveComponent(path, parts[i], kind);
      if (!next) return std::nullopt;
      path = *next;
    }
    return path;
  }

  Status ReadFile(const std::string& path, size_t limit, std::string* contents,
                  int64_t* length) override {
    contents->clear();
    *length = 0;
    // O_NONBLOCK: a FIFO put in the file's place cannot make the open wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Failure(path, "cannot open it", errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) return Close(fd, Failure(path, "cannot read it", errno));
    if (!S_ISREG(st.st_mode))
      return Close(fd, Status(StatusCode::kCannotRead,
                              path + ": cannot read it: not an ordinary file"));
    *length = st.st_size;
    const size_t want = std::min<size_t>(limit, static_cast<size_t>(st.st_size));
    contents->resize(want);
    size_t got = 0;
    while (got < want) {
      const ssize_t n = ::read(fd, contents->data() + got, want - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Close(fd, Failure(path, "cannot read it", errno));
      if (n == 0) break;  // the file shrank meanwhile
      got += static_cast<size_t>(n);
    }
    contents->resize(got);
    if (got < want) *length = static_cast<int64_t>(got);
    return Close(fd, Status::Ok());
  }

 private:
  static Status Failure(const std::string& path, const char* what, int error) {
    return Status(StatusCode::kCannotRead,
                  path + ": " + what + ": " + std::strerror(error));
  }
  static Status Close(int fd, Status s) {
    ::close(fd);
    return s;
  }
};

}  // namespace

Disk& PosixDisk() {
  static RealDisk disk;
  return disk;
}

}  // namespace tabview
