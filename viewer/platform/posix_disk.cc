// The real file system.  errno becomes a Status through ErrnoStatus.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/posix_disk.h"

namespace tabview {
namespace {

Status Failure(const std::string& path, const char* what, int error) {
  return ErrnoStatus(StatusCode::kCannotRead, path + ": " + what, error);
}

class RealReader : public FileReader {
 public:
  RealReader(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~RealReader() override { ::close(fd_); }

  Status Read(char* into, size_t size, size_t* got) override {
    *got = 0;
    for (;;) {
      const ssize_t n = ::read(fd_, into, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Failure(path_, "cannot read it", errno);
      *got = static_cast<size_t>(n);
      return Status::Ok();
    }
  }

 private:
  int fd_;
  std::string path_;
};

class RealDisk : public Disk {
 public:
  std::optional<std::string> FindOrdinaryFile(const std::string& name) override {
    return base::FindOrdinaryFile(name, base::PosixNames());
  }

  Status OpenFile(const std::string& path, std::unique_ptr<FileReader>* reader,
                  int64_t* length) override {
    reader->reset();
    *length = 0;
    int fd = -1;
    if (Status s = OpenOrdinary(path, &fd, length); !s.ok()) return s;
    *reader = std::make_unique<RealReader>(fd, path);
    return Status::Ok();
  }

 private:
  // Opens `path` without waiting on a FIFO; ok only for an ordinary file,
  // with `*fd` open and `*length` its length; else nothing is left open.
  static Status OpenOrdinary(const std::string& path, int* fd, int64_t* length) {
    // O_NONBLOCK: a FIFO put in the file's place cannot make the open wait.
    *fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (*fd < 0) return Failure(path, "cannot open it", errno);
    struct stat st;
    if (::fstat(*fd, &st) != 0) return Close(*fd, Failure(path, "cannot read it", errno));
    if (!S_ISREG(st.st_mode))
      return Close(*fd, Status(StatusCode::kCannotRead,
                               path + ": cannot read it: not an ordinary file"));
    *length = st.st_size;
    return Status::Ok();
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
