#include "posix_services.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "guard/exit_guard.h"

namespace linktest {
namespace {

volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_continued = 0;

void NoteContinue(int) { g_continued = g_continued + 1; }

void NoteStop(int sig) {
  if (g_stop_signal == 0) {
    g_stop_signal = sig;
    // The next one ends the program at once, putting the port back.
    base::InstallExitGuard();
  }
}

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to say it
    text.remove_prefix(static_cast<size_t>(n));
  }
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void SplitPath(const std::string& name, std::string* dir, std::string* base) {
  const size_t slash = name.rfind('/');
  *dir = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
  *base = slash == std::string::npos ? name : name.substr(slash + 1);
}

// Gives `from` the name `to` without replacing anything: renameat2 with
// RENAME_NOREPLACE, else link and unlink.  Returns 0 or an errno value.
int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
  if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1u) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  if (link(from.c_str(), to.c_str()) != 0) return errno;
  unlink(from.c_str());
  return 0;
}

int64_t ClockMs(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// How long the machine has been suspended since it started.
int64_t AsleepMs() { return ClockMs(CLOCK_BOOTTIME) - ClockMs(CLOCK_MONOTONIC); }

}  // namespace

int64_t PosixClock::NowMs() { return ClockMs(CLOCK_MONOTONIC); }

PosixStopSignals::PosixStopSignals() : asleep_ms_(AsleepMs()) {
  base::InstallExitGuard();  // SIGABRT, and SIGPIPE ignored
  struct sigaction action {};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    // The guard left a signal ignored on entry (nohup) as it was.
    struct sigaction before {};
    if (sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
  action.sa_handler = NoteContinue;
  sigaction(SIGCONT, &action, nullptr);
}

int PosixStopSignals::Pending() { return g_stop_signal; }

int PosixStopSignals::Continued() {
  const int64_t asleep = AsleepMs();
  if (asleep - asleep_ms_ > 100) ++suspends_;  // more than the two clocks' drift
  asleep_ms_ = asleep;
  return g_continued + suspends_;
}

void PosixConsole::Note(std::string_view line) {
  DrawProgress("");
  WriteAll(STDOUT_FILENO, std::string(line) + "\n");
}

void PosixConsole::Error(std::string_view line) {
  DrawProgress("");
  WriteAll(STDERR_FILENO, std::string(line) + "\n");
}

bool PosixConsole::ProgressIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void PosixConsole::DrawProgress(std::string_view line) {
  if (line.empty()) {
    if (drawn_) WriteAll(STDERR_FILENO, "\r\033[K");
    drawn_ = false;
    return;
  }
  WriteAll(STDERR_FILENO, "\r" + std::string(line) + "\033[K");
  drawn_ = true;
}

void PosixConsole::ProgressNote(std::string_view line) {
  WriteAll(STDERR_FILENO, std::string(line) + "\n");
}

bool PosixTableFiles::Exists(const std::string& name) {
  std::string dir, base;
  SplitPath(name, &dir, &base);
  if (access(name.c_str(), F_OK) == 0) return true;
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    if (SameIgnoringCase(e->d_name, base)) found = true;
  }
  closedir(d);
  return found;
}

std::string PosixTableFiles::Reserve(const std::string& name, size_t size) {
  Discard();
  std::string dir, base;
  SplitPath(name, &dir, &base);
  const std::string in_dir = name.find('/') == std::string::npos ? "" : dir + "/";
  struct stat folder {};
  if (stat(dir.c_str(), &folder) != 0) {
    return errno == ENOENT ? "the folder " + dir + " does not exist"
                           : std::string(strerror(errno)) + " (folder " + dir + ")";
  }
  if (!S_ISDIR(folder.st_mode)) return dir + " is not a folder";
  std::string temp = in_dir + "." + base + ".part-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return std::string(strerror(errno)) + " in the folder " + dir;
  base::GuardTempFile(temp.c_str());
  if (const int error = posix_fallocate(fd, 0, static_cast<off_t>(size))) {
    close(fd);
    unlink(temp.c_str());
    base::UnguardTempFile();
    return "no room for its " + std::to_string(size) + " bytes in the folder " + dir + " (" +
           strerror(error) + ")";
  }
  fd_ = fd;
  temp_ = temp;
  return "";
}

void PosixTableFiles::Discard() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(temp_.c_str());
  base::UnguardTempFile();
  fd_ = -1;
}

namespace {

// Writes all of `bytes` at the start of `fd`, cuts the file there and
// flushes it.  Returns 0 or an errno value.
int WriteWhole(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    done += static_cast<size_t>(n);
  }
  if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0) return errno;
  fchmod(fd, 0644);
  return 0;
}

// Keeps `bytes` in a new file "BASE-keptN.tab" in `dir`, else in the
// current folder; returns its name, "" when neither takes it.
std::string KeepAside(const std::string& dir, const std::string& base, std::string_view bytes) {
  std::string stem = base;
  if (stem.size() >= 4 && SameIgnoringCase(stem.substr(stem.size() - 4), ".tab")) {
    stem.resize(stem.size() - 4);
  }
  for (const std::string& where : {dir == "." ? std::string() : dir + "/", std::string()}) {
    for (int n = 1; n < 100; ++n) {
      const std::string name = where + stem + "-kept" + std::to_string(n) + ".tab";
      const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) break;
      const int error = WriteWhole(fd, bytes);
      close(fd);
      if (error == 0) return name;
      unlink(name.c_str());
      break;
    }
  }
  return "";
}

}  // namespace

std::string PosixTableFiles::WriteNew(const std::string& name, std::string_view bytes,
                                      std::string* kept) {
  kept->clear();
  std::string dir, base;
  SplitPath(name, &dir, &base);
  if (fd_ < 0) {
    if (std::string why = Reserve(name, bytes.size()); !why.empty()) {
      *kept = KeepAside(dir, base, bytes);
      return why;
    }
  }
  const int fd = fd_;
  const std::string temp = temp_;
  fd_ = -1;
  const int error = WriteWhole(fd, bytes);
  if (close(fd) != 0 || error != 0) {
    const std::string why = strerror(error != 0 ? error : errno);
    unlink(temp.c_str());
    base::UnguardTempFile();
    *kept = KeepAside(dir, base, bytes);
    return why;
  }
  std::string why;
  if (Exists(name)) {
    why = "it appeared during the run (or a name differing only in case did)";
  } else if (const int rename_error = RenameNoReplace(temp, name)) {
    why = rename_error == EEXIST ? "it appeared during the run" : strerror(rename_error);
  }
  if (!why.empty()) {
    unlink(temp.c_str());
    base::UnguardTempFile();
    *kept = KeepAside(dir, base, bytes);
    return why;
  }
  base::UnguardTempFile();
  if (const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return "";
}

std::string LocalDateTime() {
  const time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  char text[32];
  strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

}  // namespace linktest
