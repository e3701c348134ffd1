#include "serial/uucp_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "guard/exit_guard.h"

namespace base {
namespace {

// The PID in an existing lock file (ASCII, the usual form), 0 when it
// cannot be read.
long LockOwner(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char text[32] = {};
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return 0;
  return strtol(text, nullptr, 10);
}

bool ProcessAlive(long pid) {
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string LockFileName(const std::string& device) {
  std::string name = device;
  if (name.rfind("/dev/", 0) == 0) name.erase(0, 5);
  while (!name.empty() && name.front() == '/') name.erase(0, 1);
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return "LCK.." + name;
}

Status UucpLock::Acquire(const std::string& lock_dir, const std::string& device) {
  Release();
  const int dir_fd = open(lock_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0 && errno == ENOENT) return Status::Ok();
  // Programs of ours that look at the same lock at the same time take turns:
  // otherwise two of them could each find a stale lock, and the second
  // would remove the fresh lock of the first.
  if (dir_fd >= 0) {
    while (flock(dir_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  Status taken = AcquireLocked(lock_dir, device);
  if (dir_fd >= 0) close(dir_fd);  // lets the next one in
  return taken;
}

Status UucpLock::AcquireLocked(const std::string& lock_dir, const std::string& device) {
  const std::string path = lock_dir + "/" + LockFileName(device);
  // The lock appears with its owner already written in it: the PID goes to
  // a file of our own first, which is then linked to the lock's name, so
  // that nobody ever sees a lock file without its owner.
  const std::string own =
      lock_dir + "/LTMP." + std::to_string(static_cast<long>(getpid()));
  unlink(own.c_str());  // left by an earlier process with our PID
  const int fd =
      open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return ErrnoStatus(StatusCode::kCannotWrite, "cannot create lock file " + own, errno);
  char text[16];
  const int length =
      snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
  const bool written = write(fd, text, length) == length;
  const int write_errno = errno;
  close(fd);
  if (!written) {
    unlink(own.c_str());
    return ErrnoStatus(StatusCode::kCannotWrite, "cannot write lock file " + own, write_errno);
  }
  Status taken(StatusCode::kCannotRead, "locked by " + path);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (link(own.c_str(), path.c_str()) == 0) {
      path_ = path;
      GuardLockFile(path_.c_str());
      taken = Status::Ok();
      break;
    }
    if (errno != EEXIST) {
      taken = ErrnoStatus(StatusCode::kCannotWrite, "cannot create lock file " + path, errno);
      break;
    }
    const long owner = LockOwner(path);
    if (owner <= 0) {
      taken = Status(StatusCode::kCannotRead, "locked by " + path + " (owner unknown)");
      break;
    }
    // Our own PID in a lock we do not hold: an earlier run that had the
    // same PID left it.
    if (owner != static_cast<long>(getpid()) && ProcessAlive(owner)) {
      taken = Status(StatusCode::kCannotRead, "in use by process " + std::to_string(owner) +
                                                  " (lock file " + path + ")");
      break;
    }
    // Stale: its process is gone.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      taken = ErrnoStatus(StatusCode::kCannotWrite, "cannot remove stale lock file " + path, errno);
      break;
    }
  }
  unlink(own.c_str());
  return taken;
}

void UucpLock::Release() {
  if (path_.empty()) return;
  // Removed before the signal handler forgets it: a signal in between
  // cannot leave it behind.
  unlink(path_.c_str());
  UnguardLockFile();
  path_.clear();
}

}  // namespace base
