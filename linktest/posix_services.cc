/*
 * Implements the clock, stop signals, console and table files on POSIX calls. Signal handlers only
 * leave marks in file-wide flags, which the run polls through Pending and Continued. A table
 * normally passes from Reserve, which claims disk space in a hidden temporary file, to WriteNew,
 * which fills that file and renames it without replacing anything. If that fails, the bytes go to
 * a "-kept" name instead, and Discard drops a reservation that is not used.
 */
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
#include "text/ascii_case.h"

namespace linktest {
namespace {

// Handlers write these two, hence volatile sig_atomic_t. Zero in g_stop_signal means no stop has
// been asked for.
volatile sig_atomic_t g_stop_signal = 0;
volatile sig_atomic_t g_continued = 0;

// SIGCONT is blocked while its own handler runs, so this read, add and write cannot lose a count.
void NoteContinue(int) { g_continued = g_continued + 1; }

void NoteStop(int sig) {
  // Only the first signal is stored, so a later one cannot change what Pending reports.
  if (g_stop_signal == 0) {
    g_stop_signal = sig;
    // The next one ends the program at once, putting the port back.
    base::InstallExitGuard();
  }
}

// Writes `text` whole; 0, or the errno of the failure.
int WriteAll(int fd, std::string_view text) { return base::WriteAll(fd, text); }

// "cannot write NAME: " and the system's reason, or `why`.
base::Status Failure(const std::string& name, int error) {
  return base::ErrnoStatus(base::StatusCode::kCannotWrite, "cannot write " + name, error);
}
base::Status Refusal(const std::string& name, const char* why) {
  return base::Status(base::StatusCode::kCannotWrite, "cannot write " + name + ": " + why);
}

int64_t ClockMs(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  // Widening to 64 bits comes before the multiplication, so the product cannot overflow a narrower
  // time_t. 12 s and 345678901 ns give 12345.
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// How long the machine has been suspended since it started.
int64_t AsleepMs() { return ClockMs(CLOCK_BOOTTIME) - ClockMs(CLOCK_MONOTONIC); }

}  // namespace

// The monotonic clock ignores changes to the date, so differences between two readings hold. A
// single reading is no time of day.
int64_t PosixClock::NowMs() { return ClockMs(CLOCK_MONOTONIC); }

// The starting difference is taken here, so suspends before the program started are not counted.
PosixStopSignals::PosixStopSignals() : asleep_ms_(AsleepMs()) {
  base::InstallExitGuard();  // SIGABRT, and SIGPIPE ignored
  // The braces leave sa_flags at zero. Without SA_RESTART, a blocking call that can be interrupted
  // returns EINTR, and the run gets to look at Pending.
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
  // Storing the new value even below the threshold keeps slow drift from adding up: 20 ms per look
  // never reaches 100. A jump from 5000 to 65000 counts as one suspend, however many naps it
  // holds.
  asleep_ms_ = asleep;
  // The total only grows and reading it does not reset it, so a caller compares it with an earlier
  // value.
  return g_continued + suspends_;
}

void PosixConsole::Note(std::string_view line) {
  // The progress line has no newline of its own, so it is erased first, or this text would be
  // appended to it on a terminal.
  DrawProgress("");
  const int error = WriteAll(STDOUT_FILENO, std::string(line) + "\n");
  // The first failure is kept; a later line that goes through must not hide it.
  if (output_error_ == 0) output_error_ = error;
}

void PosixConsole::Error(std::string_view line) {
  DrawProgress("");
  WriteAll(STDERR_FILENO, std::string(line) + "\n");
}

bool PosixConsole::ProgressIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void PosixConsole::DrawProgress(std::string_view line) {
  if (line.empty()) {
    // Nothing is sent unless a line was drawn, so Note and Error put no escape codes into a
    // redirected stderr.
    if (drawn_) WriteAll(STDERR_FILENO, "\r\033[K");
    drawn_ = false;
    return;
  }
  // The return goes back to column one, and the escape code clears what a longer previous line
  // left on the right.
  WriteAll(STDERR_FILENO, "\r" + std::string(line) + "\033[K");
  drawn_ = true;
}

void PosixConsole::ProgressNote(std::string_view line) {
  WriteAll(STDERR_FILENO, std::string(line) + "\n");
}

bool PosixTableFiles::Exists(const std::string& name, std::string* found) {
  return base::NameTakenAs(name, base::PosixNames(), found);
}

base::Status PosixTableFiles::Reserve(const std::string& name, size_t size) {
  // Only one reservation is held at a time, so an earlier one is removed first.
  Discard();
  const std::string dir = base::DirectoryOf(name);
  struct stat folder {};
  if (stat(dir.c_str(), &folder) != 0) {
    if (errno == ENOENT) return Refusal(name, ("the folder " + dir + " does not exist").c_str());
    return Failure(name, errno);
  }
  if (!S_ISDIR(folder.st_mode)) return Refusal(name, (dir + " is not a folder").c_str());
  std::string temp = base::HiddenTemporaryPattern(name, "part");
  const int fd = base::CreateGuardedTempFile(temp.data());
  if (fd < 0) {
    return Failure(name, errno);
  }
  // posix_fallocate returns its error instead of setting errno. Claiming the blocks now makes a
  // full disk show before the results exist.
  if (const int error = posix_fallocate(fd, 0, static_cast<off_t>(size))) {
    close(fd);
    unlink(temp.c_str());
    base::UnguardTempFile();
    return base::ErrnoStatus(base::StatusCode::kCannotWrite,
                             "cannot write " + name + ": no room for its " +
                                 std::to_string(size) + " bytes",
                             error);
  }
  // The members are set only after every step worked, so fd_ >= 0 means a usable reservation.
  fd_ = fd;
  temp_ = temp;
  return base::Status::Ok();
}

void PosixTableFiles::Discard() {
  if (fd_ < 0) return;
  close(fd_);
  // The file goes before its guard does, so a signal in between still finds it guarded.
  unlink(temp_.c_str());
  base::UnguardTempFile();
  fd_ = -1;
}

namespace {

// Writes all of `bytes` at the start of `fd`, cuts the file there and
// flushes it.  Returns 0 or an errno value.
int WriteWhole(int fd, std::string_view bytes) {
  if (const int error = base::WriteAllAt(fd, bytes.data(), bytes.size(), 0)) return error;
  // The cut removes reserved space beyond the text: 640 bytes reserved and 9 written leave 9. The
  // flush puts the contents on disk before the file gets its final name.
  if (ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 || fsync(fd) != 0) return errno;
  // Unlike the mode passed to open, this one is not reduced by the umask.
  fchmod(fd, 0644);
  return 0;
}

// Keeps `bytes` in a new file "BASE-keptN.tab" beside `name`, else in the
// current folder; returns its name, "" when neither takes it.
std::string KeepAside(const std::string& name, std::string_view bytes) {
  const std::string dir = base::DirectoryOf(name);
  std::string stem = base::BaseOf(name);
  if (stem.size() >= 4 && base::SameIgnoringCase(stem.substr(stem.size() - 4), ".tab")) {
    stem.resize(stem.size() - 4);
  }
  // The empty second entry means the current folder.
  for (const std::string& where : {dir == "." ? std::string() : dir + "/", std::string()}) {
    for (int n = 1; n < 100; ++n) {
      const std::string kept = where + stem + "-kept" + std::to_string(n) + ".tab";
      // O_EXCL makes check and creation one step, so an existing file is never opened. A taken
      // number moves on to the next; any other error gives up on this folder.
      const int fd = open(kept.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0 && errno == EEXIST) continue;
      if (fd < 0) break;
      const int error = WriteWhole(fd, bytes);
      close(fd);
      if (error == 0) return kept;
      unlink(kept.c_str());
      break;
    }
  }
  return "";
}

}  // namespace

base::Status PosixTableFiles::WriteNew(const std::string& name, std::string_view bytes,
                                       std::string* kept) {
  kept->clear();
  if (fd_ < 0) {
    if (base::Status reserved = Reserve(name, bytes.size()); !reserved.ok()) {
      *kept = KeepAside(name, bytes);
      return reserved;
    }
  }
  const int fd = fd_;
  const std::string temp = temp_;
  // From here this function owns the descriptor and the file; clearing fd_ keeps Discard from
  // closing them again.
  fd_ = -1;
  const int error = WriteWhole(fd, bytes);
  // close stands first so that it runs even after a failed write; its errno is used only when the
  // write itself succeeded.
  if (close(fd) != 0 || error != 0) {
    const int why = error != 0 ? error : errno;
    unlink(temp.c_str());
    base::UnguardTempFile();
    *kept = KeepAside(name, bytes);
    return Failure(name, why);
  }
  base::Status refused;
  // Exists catches a name differing only in case, which a rename would let through.
  // RenameNoReplace covers a file created between this check and the rename.
  if (Exists(name)) {
    refused = Refusal(name, "it appeared during the run (or a name differing only in case did)");
  } else if (const int rename_error = base::RenameNoReplace(temp, name)) {
    refused = rename_error == EEXIST ? Refusal(name, "it appeared during the run")
                                     : Failure(name, rename_error);
  }
  if (!refused.ok()) {
    unlink(temp.c_str());
    base::UnguardTempFile();
    *kept = KeepAside(name, bytes);
    return refused;
  }
  base::UnguardTempFile();
  // Syncing the folder makes the new name itself durable, which the earlier fsync of the contents
  // does not promise.
  base::SyncDirectory(base::DirectoryOf(name));
  return base::Status::Ok();
}

std::string LocalTime(const char* format) {
  const time_t now = time(nullptr);
  tm local;
  // localtime_r fills the caller's own struct, not the static one that localtime shares.
  localtime_r(&now, &local);
  char text[64];
  strftime(text, sizeof text, format, &local);
  return text;
}

}  // namespace linktest
