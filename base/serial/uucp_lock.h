// UUCP lock files (LCK..ttyS0 holding the owner's PID), the convention
// pppd, minicom and the like use to keep off a port that is in use.
#pragma once

#include <string>

#include "status/status.h"

namespace base {

// The lock file's name for `device`: "LCK.." and the device's path below
// /dev with '/' turned into '_' (/dev/ttyS0 -> LCK..ttyS0, /dev/pts/3 ->
// LCK..pts_3).
std::string LockFileName(const std::string& device);

class UucpLock {
 public:
  UucpLock() = default;
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;
  ~UucpLock() { Release(); }

  // Takes the lock for `device` in `lock_dir`; the file appears with the
  // owner's PID already in it.  A lock left by a process that is gone (or
  // bearing our own PID) is removed first, by one program at a time.  When
  // `lock_dir` does not exist no lock is taken (the port is still opened
  // exclusively).  Returns Ok, or a failure whose message is the reason
  // (nothing is held then).
  base::Status Acquire(const std::string& lock_dir, const std::string& device);
  // Removes the lock file if this object holds it.
  void Release();

  bool held() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  // Acquire's work, while this program has the lock directory to itself.
  base::Status AcquireLocked(const std::string& lock_dir,
                             const std::string& device);

  std::string path_;
};

}  // namespace base
