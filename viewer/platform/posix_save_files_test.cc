/*
 * Runs PosixSaveFiles on real scratch folders: moves within one file system, moves to /dev/shm
 * that go by copying, writing the identifier, and name matching. Tests that loop over kAllWays
 * repeat their checks with renameat2, with link and unlink, and with the placeholder, since the
 * outcome must not depend on the way used. The signal test forks a child that pauses after its
 * first chunk, so that the parent can look at the half-made copy, send a signal and see how the
 * child ended. Tests that need a second file system skip themselves when both folders lie on the
 * same device.
 */
#include "core/save_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <set>
#include <string>

#include "table/table_format.h"
#include "testkit/scratch.h"
#include "platform/posix_save_files.h"

namespace tabview {
namespace {

using base::testkit::ScratchFolder;

// Gives 240 + 320 = 560 bytes, which fit in one chunk of the copy. As 13 is odd, the values (5,
// 18, 31, ...) repeat only after 256 bytes, so a dropped byte or a small shift shows up in a
// comparison.
std::string Table() {
  std::string bytes;
  for (int i = 0; i < 240 + 8 * 40; ++i) bytes.push_back(static_cast<char>(i * 13 + 5));
  return bytes;
}

struct LimitsCase {
  const char* name;
  PosixSaveFilesLimits limits;
};

// Every way of renaming the real side has: renameat2, link and unlink, and
// the placeholder.
const LimitsCase kAllWays[] = {
    {"renameat2", {}},
    {"link and unlink", {.no_rename_noreplace = true, .no_hard_links = false, .between_chunks = {}}},
    {"placeholder", {.no_rename_noreplace = true, .no_hard_links = true, .between_chunks = {}}},
};

TEST(PosixSaveFilesTest, MovesWithoutLosingAByte) {
  for (const LimitsCase& way : kAllWays) {
    ScratchFolder dir;
    dir.Write("VANTOR.TAB", Table());
    mkdir(dir.At("sub").c_str(), 0755);
    PosixSaveFiles files(way.limits);
    Status s = files.Move(dir.At("VANTOR.TAB"), dir.At("sub/run2.tab"));
    ASSERT_TRUE(s.ok()) << way.name << ": " << s.message();
    // The old name must be gone; the moved file lies inside sub and so is not listed at this
    // level.
    EXPECT_EQ(dir.Names(), (std::set<std::string>{"sub"})) << way.name;
    EXPECT_EQ(dir.Read("sub/run2.tab"), Table()) << way.name;
  }
}

// Each refusal must give the same message whichever way of renaming is in use. Move looks for a
// case variant before it renames, so "Run2.Tab" is refused by naming the existing run2.tab, while
// the exact name "run2.tab" gets as far as the rename and fails there with EEXIST.
TEST(PosixSaveFilesTest, RefusesWhatWouldReplaceOrCannotBe) {
  struct Refusal {
    const char* name;
    std::string destination;
    const char* reason;
  } refusals[] = {
      {"destination exists", "run2.tab", "File exists"},
      {"destination exists in another case", "Run2.Tab", "run2.tab exists"},
      {"destination is a directory", "dir.tab", "File exists"},
      {"directory missing", "nodir/run2.tab", "No such file or directory"},
      {"parent is a file", "run2.tab/x.tab", "Not a directory"},
      {"name too long", std::string(300, 'n') + ".tab", "File name too long"},
  };
  for (const LimitsCase& way : kAllWays) {
    for (const Refusal& r : refusals) {
      ScratchFolder dir;
      dir.Write("vantor.tab", Table());
      dir.Write("run2.tab", "keep me");
      mkdir(dir.At("dir.tab").c_str(), 0755);
      // Comparing all names afterwards also catches a placeholder left behind by a refused move.
      const std::set<std::string> before = dir.Names();
      PosixSaveFiles files(way.limits);
      Status s = files.Move(dir.At("vantor.tab"), dir.At(r.destination));
      const std::string what = std::string(way.name) + ", " + r.name;
      EXPECT_EQ(s.code(), StatusCode::kCannotWrite) << what;
      EXPECT_EQ(s.message(), "cannot rename " + dir.At("vantor.tab") + " to " +
                                 dir.At(r.destination) + ": " + r.reason)
          << what;
      EXPECT_EQ(dir.Names(), before) << what;
      EXPECT_EQ(dir.Read("vantor.tab"), Table()) << what;
      EXPECT_EQ(dir.Read("run2.tab"), "keep me") << what;
    }
  }
}

// /dev/shm is a memory file system on Linux: another file system than the
// temporary directory, unless both are the same here.
bool OnAnotherFileSystem(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // A path that cannot be examined counts as not being on another file system, so the calling test
  // skips instead of failing.
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev != sb.st_dev;
}

TEST(PosixSaveFilesTest, MovesToAnotherFileSystemByCopying) {
  ScratchFolder here;
  ScratchFolder there("/dev/shm");
  if (!OnAnotherFileSystem(here.path(), there.path())) GTEST_SKIP() << "no second file system";
  // The limits matter twice here: in the first rename, which reports EXDEV, and again when the
  // finished hidden copy is given its final name.
  for (const LimitsCase& way : kAllWays) {
    here.Write("vantor.tab", Table());
    PosixSaveFiles files(way.limits);
    Status s = files.Move(here.At("vantor.tab"), there.At("run2.tab"));
    ASSERT_TRUE(s.ok()) << way.name << ": " << s.message();
    EXPECT_EQ(here.Names(), std::set<std::string>{}) << way.name;
    EXPECT_EQ(there.Names(), std::set<std::string>{"run2.tab"}) << way.name;  // no copy left over
    EXPECT_EQ(there.Read("run2.tab"), Table()) << way.name;
    // Frees the name for the next way, as Move would refuse a destination that exists.
    std::remove(there.At("run2.tab").c_str());
  }
}

TEST(PosixSaveFilesTest, AMoveToAnotherFileSystemNeverReplaces) {
  ScratchFolder here;
  ScratchFolder there("/dev/shm");
  if (!OnAnotherFileSystem(here.path(), there.path())) GTEST_SKIP() << "no second file system";
  for (const LimitsCase& way : kAllWays) {
    // "RUN2.tab" is caught by the case variant check before anything is renamed; "run2.tab" has to
    // be refused by the renaming itself.
    for (const char* taken : {"run2.tab", "RUN2.tab"}) {
      here.Write("vantor.tab", Table());
      there.Write(taken, "keep me");
      PosixSaveFiles files(way.limits);
      Status s = files.Move(here.At("vantor.tab"), there.At("run2.tab"));
      // Only the code is compared, because the message differs between a refusal by the first
      // rename and one that comes after the copy was made.
      EXPECT_EQ(s.code(), StatusCode::kCannotWrite) << way.name << " " << taken;
      EXPECT_EQ(here.Read("vantor.tab"), Table()) << way.name;
      EXPECT_EQ(there.Names(), std::set<std::string>{taken}) << way.name;
      EXPECT_EQ(there.Read(taken), "keep me") << way.name;
      std::remove(there.At(taken).c_str());
    }
  }
}

// How a child ended, and what it left beside the destination.
struct KilledCopy {
  // Stays false when a pipe or the fork fails, and the test expects true, so a failed set-up
  // cannot pass unnoticed.
  bool paused_mid_copy = false;  // the hidden copy held part of the table
  bool signalled = false;
  int signal = 0;
  int exit_code = -1;
  std::set<std::string> left_there;
};

// kDefault installs nothing: the child keeps the action it inherited from the test process.
enum class Before { kDefault, kIgnored, kHandler };

// The exit code names the signal, for example 102 for SIGINT (2), and so differs from the child's
// own codes 0, 1 and 3. _exit may be called inside a signal handler.
void ExitFromHandler(int sig) { _exit(100 + sig); }

// Stops at 358 tables, 200480 bytes. With the copy's buffer of 65536 bytes that makes four chunks,
// so a pause after the first finds the copy incomplete.
std::string LargeTable() {
  std::string bytes = Table();
  while (bytes.size() < 200000) bytes += Table();
  return bytes;
}

// A child moves `here/vantor.tab` (several chunks) to `there/run2.tab` and
// waits after the first chunk of the copy.  Then `sig` is sent, the child is
// told to go on, and its end is taken.  `before` is what the child had for
// `sig` when the move began.
KilledCopy KillDuringCopy(const ScratchFolder& here, const ScratchFolder& there, int sig, Before before) {
  KilledCopy result;
  here.Write("vantor.tab", LargeTable());
  int paused[2], go_on[2];
  if (pipe(paused) != 0) return result;
  if (pipe(go_on) != 0) return result;
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    close(paused[0]);
    close(go_on[1]);
    // SIGQUIT would by default write a core file; a limit of zero prevents that.
    const struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (before == Before::kIgnored) signal(sig, SIG_IGN);
    if (before == Before::kHandler) signal(sig, ExitFromHandler);
    PosixSaveFilesLimits limits;
    bool first = true;
    // Runs in the child inside Move, after the chunk has been written. Only the first call pauses;
    // the later chunks go straight through.
    limits.between_chunks = [&] {
      if (!first) return;
      first = false;
      char c;
      if (write(paused[1], "p", 1) != 1) _exit(3);
      // A caught signal can interrupt the read, which is then repeated. End of file also ends the
      // wait.
      while (read(go_on[0], &c, 1) < 0 && errno == EINTR) {
      }
    };
    PosixSaveFiles files(limits);
    // _exit skips destructors and exit handlers, which belong to the parent. Code 0 means that the
    // move was made, 1 that it was refused or failed.
    _exit(files.Move(here.At("vantor.tab"), there.At("run2.tab")).ok() ? 0 : 1);
  }
  // With the parent's write end closed, the read below gets end of file, and does not hang, if the
  // child ends before it pauses.
  close(paused[1]);
  close(go_on[0]);
  char c;
  if (read(paused[0], &c, 1) == 1) {
    for (const std::string& name : there.Names()) {
      const std::optional<std::string> bytes = there.Read(name);
      // The name must start with the hidden prefix, and the size must lie between the two ends:
      // 65536 of 200480 bytes at the pause.
      result.paused_mid_copy |= name.rfind(".run2.tab.tabview-", 0) == 0 && bytes &&
                                !bytes->empty() && bytes->size() < LargeTable().size();
    }
  }
  // Sent before the go-on byte, while the child still waits in the middle of its copy.
  kill(child, sig);
  // The child may be gone already: a write to its pipe then fails with
  // EPIPE instead of ending this process.
  struct sigaction ignore = {}, pipe_before;
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &pipe_before);
  const bool told = write(go_on[1], "g", 1) == 1;
  sigaction(SIGPIPE, &pipe_before, nullptr);
  // If the byte could not be sent for another reason, the child would wait on, and waitpid with
  // it.
  if (!told && errno != EPIPE) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(paused[0]);
  close(go_on[1]);
  result.signalled = WIFSIGNALED(status);
  result.signal = result.signalled ? WTERMSIG(status) : 0;
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Listed only after waitpid, when the child can no longer change the folder.
  result.left_there = there.Names();
  return result;
}

TEST(PosixSaveFilesTest, ASignalDuringTheCopyRemovesThePartialCopyThenDoesWhatItDid) {
  ScratchFolder here;
  ScratchFolder there("/dev/shm");
  if (!OnAnotherFileSystem(here.path(), there.path())) GTEST_SKIP() << "no second file system";
  const std::set<std::string> nothing, moved = {"run2.tab"};
  struct Case {
    int sig;
    Before before;
    int ends_by_signal;  // 0: exits
    int exit_code;
    const std::set<std::string>& there;
  } cases[] = {
      {SIGINT, Before::kDefault, SIGINT, -1, nothing},
      {SIGTERM, Before::kDefault, SIGTERM, -1, nothing},
      {SIGHUP, Before::kDefault, SIGHUP, -1, nothing},
      {SIGQUIT, Before::kDefault, SIGQUIT, -1, nothing},
      // Ignored on entry (nohup): stays ignored, and the move is made.
      {SIGHUP, Before::kIgnored, 0, 0, moved},
      {SIGINT, Before::kIgnored, 0, 0, moved},
      // A handler of the program's own runs once the copy is gone.
      {SIGINT, Before::kHandler, 0, 100 + SIGINT, nothing},
      {SIGTERM, Before::kHandler, 0, 100 + SIGTERM, nothing},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(strsignal(c.sig)) + ", before " +
                             std::to_string(static_cast<int>(c.before));
    const KilledCopy k = KillDuringCopy(here, there, c.sig, c.before);
    EXPECT_TRUE(k.paused_mid_copy) << what;
    EXPECT_EQ(k.signal, c.ends_by_signal) << what;
    EXPECT_EQ(k.exit_code, c.exit_code) << what;
    EXPECT_EQ(k.left_there, c.there) << what;  // no partial copy
    if (c.there.empty()) {
      EXPECT_EQ(here.Read("vantor.tab"), LargeTable()) << what;
    } else {
      EXPECT_EQ(there.Read("run2.tab"), LargeTable()) << what;
      EXPECT_EQ(here.Names(), nothing) << what;
    }
    // A run2.tab left from this case would make the next move fail.
    for (const std::string& name : there.Names()) std::remove(there.At(name).c_str());
  }
}

TEST(PosixSaveFilesTest, AMoveByCopyingPutsTheSignalActionsBack) {
  ScratchFolder here;
  ScratchFolder there("/dev/shm");
  if (!OnAnotherFileSystem(here.path(), there.path())) GTEST_SKIP() << "no second file system";
  struct sigaction before[3];
  const int sigs[3] = {SIGINT, SIGTERM, SIGHUP};
  sigaction(SIGINT, nullptr, &before[0]);
  sigaction(SIGTERM, nullptr, &before[1]);
  sigaction(SIGHUP, nullptr, &before[2]);
  // Three different actions, so that putting back one fixed action for all of them would be
  // noticed.
  signal(SIGINT, ExitFromHandler);
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_IGN);
  here.Write("vantor.tab", Table());
  PosixSaveFiles files;
  const Status s = files.Move(here.At("vantor.tab"), there.At("run2.tab"));
  struct sigaction after[3];
  for (int i = 0; i < 3; ++i) sigaction(sigs[i], nullptr, &after[i]);
  // The test process gets its own actions back before the first ASSERT, which would leave the
  // function at once on failure.
  for (int i = 0; i < 3; ++i) sigaction(sigs[i], &before[i], nullptr);
  ASSERT_TRUE(s.ok()) << s.message();
  EXPECT_EQ(after[0].sa_handler, &ExitFromHandler);
  EXPECT_EQ(after[1].sa_handler, SIG_DFL);
  EXPECT_EQ(after[2].sa_handler, SIG_IGN);
  std::remove(there.At("run2.tab").c_str());
}

TEST(PosixSaveFilesTest, WritesTheIdentifierInPlace) {
  ScratchFolder dir;
  dir.Write("run2.tab", Table());
  PosixSaveFiles files;
  const std::string identifier(80, 'I');
  ASSERT_TRUE(files.WriteIdentifier(dir.At("run2.tab"), identifier).ok());
  // The identifier replaces exactly the first 80 bytes; the other 480 and the length stay as they
  // were.
  EXPECT_EQ(dir.Read("run2.tab"), Table().replace(0, 80, identifier));
}

TEST(PosixSaveFilesTest, NeverCreatesTheFileForTheIdentifier) {
  ScratchFolder dir;
  mkdir(dir.At("dir.tab").c_str(), 0755);
  PosixSaveFiles files;
  const std::string identifier(80, 'I');
  const std::pair<const char*, const char*> cases[] = {
      {"gone.tab", "No such file or directory"},
      {"nodir/gone.tab", "No such file or directory"},
      {"dir.tab", "Is a directory"},
  };
  for (const auto& [name, reason] : cases) {
    Status s = files.WriteIdentifier(dir.At(name), identifier);
    EXPECT_EQ(s.code(), StatusCode::kCannotWrite) << name;
    EXPECT_EQ(s.message(), "cannot write the identifier into " + dir.At(name) + ": " + reason);
  }
  EXPECT_EQ(dir.Names(), std::set<std::string>{"dir.tab"});
  // The length is checked before the file is opened, so a short identifier gives kInternal even
  // for a directory.
  EXPECT_EQ(files.WriteIdentifier(dir.At("dir.tab"), "short").code(), StatusCode::kInternal);
}

TEST(PosixSaveFilesTest, ExistenceIsTheViewersNameMatching) {
  ScratchFolder dir;
  dir.Write("RUN2.TAB", "x");
  dir.Write("Run3.tab", "x");
  dir.Write("RUN3.TAB", "x");
  mkdir(dir.At("dir.tab").c_str(), 0755);
  PosixSaveFiles files;
  EXPECT_TRUE(files.OrdinaryFileExists(dir.At("RUN2.TAB")));
  EXPECT_TRUE(files.OrdinaryFileExists(dir.At("run2.tab")));
  // The name asked for exists in neither spelling, and having two candidates still counts as
  // existing.
  EXPECT_TRUE(files.OrdinaryFileExists(dir.At("run3.tab")));  // two in other cases
  EXPECT_FALSE(files.OrdinaryFileExists(dir.At("dir.tab")));
  EXPECT_FALSE(files.OrdinaryFileExists(dir.At("run4.tab")));
  // A directory is not an ordinary file, in its own spelling or in another case.
  EXPECT_FALSE(files.OrdinaryFileExists(dir.At("DIR.TAB")));
}

}  // namespace
}  // namespace tabview
