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

#include "exit_guard.h"

namespace linktest {
namespace {

volatile sig_atomic_t g_stop_signal = 0;

void NoteStop(int sig) {
  if (g_stop_signal == 0) {
    g_stop_signal = sig;
    // The next one ends the program at once, putting the port back.
    keldro::InstallExitGuard();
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

}  // namespace

int64_t PosixClock::NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

PosixStopSignals::PosixStopSignals() {
  keldro::InstallExitGuard();  // SIGPIPE and the rest: restore and end
  struct sigaction action {};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

int PosixStopSignals::Pending() { return g_stop_signal; }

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

bool PosixTableFiles::Exists(const std::string& name, std::string* found) {
  std::string dir, base;
  SplitPath(name, &dir, &base);
  if (access(name.c_str(), F_OK) == 0) {
    if (found) *found = name;
    return true;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool any = false;
  while (dirent* e = readdir(d)) {
    if (any || !SameIgnoringCase(e->d_name, base)) continue;
    any = true;
    if (found) *found = name.substr(0, name.size() - base.size()) + e->d_name;
  }
  closedir(d);
  return any;
}

std::string PosixTableFiles::WriteNew(const std::string& name, std::string_view bytes,
                                      std::string* kept) {
  kept->clear();
  std::string dir, base;
  SplitPath(name, &dir, &base);
  std::string temp = (dir == "." && name.find('/') == std::string::npos ? "" : dir + "/") +
                     "." + base + ".part-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return strerror(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = n < 0 ? strerror(errno) : "short write";
      close(fd);
      unlink(temp.c_str());
      return why;
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    const std::string why = strerror(errno);
    unlink(temp.c_str());
    return why;
  }
  chmod(temp.c_str(), 0644);
  if (Exists(name)) {
    *kept = temp;
    return "it appeared during the run (or a name differing only in case did)";
  }
  if (const int error = RenameNoReplace(temp, name)) {
    if (error == EEXIST) {
      *kept = temp;
      return "it appeared during the run";
    }
    unlink(temp.c_str());
    return strerror(error);
  }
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
