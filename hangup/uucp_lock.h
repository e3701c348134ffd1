// UUCP lock files (LCK..ttyS0 holding the owner's PID), the convention
// pppd, minicom and the like use to keep off a port that is in use.
#pragma once

#include <string>

namespace keldro {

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

  // Takes the lock for `device` in `lock_dir`.  A lock left by a process
  // that is gone is removed first.  When `lock_dir` does not exist no lock
  // is taken (the port is still opened exclusively).  Returns "" on
  // success, else the reason (nothing is held then).
  std::string Acquire(const std::string& lock_dir, const std::string& device);
  // Removes the lock file if this object holds it.
  void Release();

  bool held() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace keldro
