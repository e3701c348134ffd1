/*
 * Takes and gives up a lock file, relying on exclusive creation so that only one of several
 * contenders gets it. When the file exists, Acquire reads the PID in it and probes that process,
 * then either refuses or removes the stale file and tries again. A non-empty path_ marks the lock
 * as held, and the exit guard is told whenever that changes.
 */
#include "uucp_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "exit_guard.h"

namespace keldro {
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

// Signal 0 delivers nothing and only checks the target; EPERM means that the process exists but
// belongs to another user.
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

std::string UucpLock::Acquire(const std::string& lock_dir,
                              const std::string& device) {
  // An object holds one lock at a time: the earlier one is gone even if this attempt fails.
  Release();
  struct stat dir_info;
  if (stat(lock_dir.c_str(), &dir_info) != 0 && errno == ENOENT) return "";
  const std::string path = lock_dir + "/" + LockFileName(device);
  // The second round follows the removal of a stale file. If another process creates its own in
  // between, O_EXCL fails again and the new owner is examined.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char text[16];
      // Ten columns and a newline: PID 1234 is written as six spaces, four digits and the newline.
      // LockOwner's strtol skips the spaces.
      const int length = snprintf(text, sizeof text, "%10ld\n",
                                  static_cast<long>(getpid()));
      const bool written = write(fd, text, length) == length;
      // close and unlink may overwrite errno before the message is built.
      const int saved_errno = errno;
      close(fd);
      if (!written) {
        unlink(path.c_str());
        return "cannot write lock file " + path + ": " + strerror(saved_errno);
      }
      path_ = path;
      GuardLockFile(path_.c_str());
      return "";
    }
    if (errno != EEXIST) {
      return "cannot create lock file " + path + ": " + strerror(errno);
    }
    const long owner = LockOwner(path);
    // An unknown owner counts as alive. Zero or a negative number must not reach kill either,
    // which would take it for a process group.
    if (owner <= 0) return "locked by " + path + " (owner unknown)";
    if (ProcessAlive(owner)) {
      return "in use by process " + std::to_string(owner) + " (lock file " +
             path + ")";
    }
    // Stale: its process is gone.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      return "cannot remove stale lock file " + path + ": " + strerror(errno);
    }
  }
  return "locked by " + path;
}

void UucpLock::Release() {
  if (path_.empty()) return;
  // Removed before the signal handler forgets it: a signal in between
  // cannot leave it behind.
  unlink(path_.c_str());
  UnguardLockFile();
  path_.clear();
}

}  // namespace keldro
