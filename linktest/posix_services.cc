#include "posix_services.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "files/name_match.h"
#include "files/posix_files.h"
#include "guard/exit_guard.h"

namespace linktest {
namespace {

volatile sig_atomic_t g_stop_signal = 0;

void NoteStop(int sig) {
  if (g_stop_signal == 0) {
    g_stop_signal = sig;
    // The next one ends the program at once, putting the port back.
    base::InstallExitGuard();
  }
}

// Writes a line where nothing is left to tell a failure.
void WriteAll(int fd, std::string_view text) { base::WriteAll(fd, text); }

// "cannot write NAME: " and the system's reason, or `why`.
base::Status Failure(const std::string& name, int error) {
  return base::ErrnoStatus(base::StatusCode::kCannotWrite, "cannot write " + name, error);
}
base::Status Refusal(const std::string& name, const char* why) {
  return base::Status(base::StatusCode::kCannotWrite, "cannot write " + name + ": " + why);
}

}  // namespace

int64_t PosixClock::NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

PosixStopSignals::PosixStopSignals() {
  base::InstallExitGuard();  // SIGPIPE and the rest: restore and end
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

bool PosixTableFiles::Exists(const std::string& name) {
  return base::NameTaken(name, base::PosixNames());
}

base::Status PosixTableFiles::WriteNew(const std::string& name, std::string_view bytes,
                                       std::string* kept) {
  kept->clear();
  std::string temp = base::HiddenTemporaryPattern(name, "part");
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Failure(name, errno);
  if (const int error = base::WriteAll(fd, bytes)) {
    close(fd);
    unlink(temp.c_str());
    return Failure(name, error);
  }
  if (fsync(fd) != 0 || close(fd) != 0) {
    const int error = errno;
    unlink(temp.c_str());
    return Failure(name, error);
  }
  chmod(temp.c_str(), 0644);
  if (Exists(name)) {
    *kept = temp;
    return Refusal(name, "it appeared during the run (or a name differing only in case did)");
  }
  if (const int error = base::RenameNoReplace(temp, name)) {
    if (error == EEXIST) {
      *kept = temp;
      return Refusal(name, "it appeared during the run");
    }
    unlink(temp.c_str());
    return Failure(name, error);
  }
  base::SyncDirectory(base::DirectoryOf(name));
  return base::Status::Ok();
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
