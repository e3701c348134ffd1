// The exit guard in child processes on pseudo-terminals: what is guarded is
// put back by a signal that ends the process, which then does what it did
// before (ends it by the same signal, runs the program's own handler, or
// stays ignored); a held terminal is put back by exit() too.
#include "guard/exit_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "testkit/pty_child.h"
#include "testkit/scratch.h"

namespace base {
namespace {

using testkit::PtyChild;

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Takes the terminal on `slave` in key modes, leaving "<leave>" behind.
bool Take(int slave) {
  TerminalHold hold;
  if (tcgetattr(slave, &hold.saved) != 0) return false;
  hold.modes_fd = slave;
  hold.held = hold.saved;
  hold.held.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  hold.out_fd = slave;
  hold.leave = "<leave>";
  bool modes_set = false;
  return TakeTerminal(hold, &modes_set).ok() && modes_set;
}

void ExitFromHandler(int sig) { _exit(100 + sig); }

enum class Before { kDefault, kIgnored, kHandler };

// A child guards a held terminal, a lock file and a hidden temporary (made
// by CreateGuardedTempFile, or for a whole run under InstallExitGuard), with
// `before` in place for `sig`; then `sig` comes.
TEST(ExitGuardTest, AnEndingSignalPutsEverythingBackThenDoesWhatItDid) {
  struct Case {
    int sig;
    Before before;
    bool whole_run;
    int end_signal, exit_code;
  } cases[] = {
      {SIGINT, Before::kDefault, false, SIGINT, -1},
      {SIGTERM, Before::kDefault, false, SIGTERM, -1},
      {SIGHUP, Before::kDefault, true, SIGHUP, -1},
      {SIGQUIT, Before::kDefault, true, SIGQUIT, -1},
      {SIGABRT, Before::kDefault, true, SIGABRT, -1},
      {SIGTERM, Before::kHandler, false, 0, 100 + SIGTERM},
      {SIGINT, Before::kHandler, true, 0, 100 + SIGINT},
      // Ignored on entry (nohup): nothing ends, nothing is put back.
      {SIGHUP, Before::kIgnored, false, 0, 0},
      {SIGINT, Before::kIgnored, true, 0, 0},
  };
  // A folder of its own, not a scratch folder: exit() in the child would
  // remove that.
  std::string dir = std::filesystem::temp_directory_path() / "exit_guard_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.whole_run ? ", whole run" : "") +
                 ", before " + std::to_string(static_cast<int>(c.before)));
    const std::string lock = dir + "/LCK..port", temp = dir + "/.x.part";
    PtyChild child([&](int slave) {
      const struct rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (c.before == Before::kIgnored) signal(c.sig, SIG_IGN);
      if (c.before == Before::kHandler) signal(c.sig, ExitFromHandler);
      if (c.whole_run) InstallExitGuard();
      close(open(lock.c_str(), O_CREAT | O_WRONLY, 0644));
      GuardLockFile(lock.c_str());
      std::string pattern = temp + "XXXXXX";
      if (c.whole_run) {
        close(mkstemp(pattern.data()));
        GuardTempFile(pattern.c_str());
      } else if (CreateGuardedTempFile(pattern.data()) < 0) {
        return 2;
      }
      if (!Take(slave)) return 1;
      raise(c.sig);
      exit(0);  // what the held terminal's atexit puts back
    });
    ASSERT_TRUE(child.started());
    int end_signal = -1;
    EXPECT_EQ(child.WaitForExit(&end_signal), c.exit_code);
    EXPECT_EQ(end_signal, c.end_signal);
    const bool put_back = c.before != Before::kIgnored;
    EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag);  // by exit() when ignored
    EXPECT_EQ(Exists(lock), !put_back);
    EXPECT_EQ(child.Shown(), "<leave>");
    std::remove(lock.c_str());
    // The temporary's name is the child's; what is left of it is counted.
    int temporaries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      ++temporaries;
      std::filesystem::remove(entry.path());
    }
    EXPECT_EQ(temporaries, put_back ? 0 : 1);
  }
  std::filesystem::remove_all(dir);
}

TEST(ExitGuardTest, LettingGoPutsTheSignalActionsBack) {
  const std::string dir = testkit::ScratchDir("let_go");
  PtyChild child([&](int slave) {
    signal(SIGINT, ExitFromHandler);
    signal(SIGHUP, SIG_IGN);
    std::string pattern = dir + "/.x.part" + "XXXXXX";
    if (CreateGuardedTempFile(pattern.data()) < 0) return 1;
    if (!Take(slave)) return 2;
    struct sigaction now;
    sigaction(SIGINT, nullptr, &now);
    if (now.sa_handler == ExitFromHandler) return 3;  // caught meanwhile
    UnguardTempFile();
    sigaction(SIGINT, nullptr, &now);
    if (now.sa_handler == ExitFromHandler) return 4;  // the terminal holds it still
    GiveTerminalBack();
    sigaction(SIGINT, nullptr, &now);
    if (now.sa_handler != ExitFromHandler) return 5;
    sigaction(SIGHUP, nullptr, &now);
    if (now.sa_handler != SIG_IGN) return 6;
    sigaction(SIGTSTP, nullptr, &now);
    if (now.sa_handler != SIG_DFL) return 7;
    unlink(pattern.c_str());
    return 0;
  });
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.WaitForExit(), 0);
  EXPECT_EQ(child.Shown(), "<leave>");
}

TEST(ExitGuardTest, OneHolderOfTheTerminalAtATime) {
  PtyChild child([](int slave) {
    TerminalHold hold;
    hold.out_fd = slave;
    hold.leave = "<first>";
    bool modes_set = true;
    if (!TakeTerminal(hold, &modes_set).ok() || modes_set) return 1;
    hold.leave = "<second>";
    if (TakeTerminal(hold, &modes_set).ok()) return 2;
    GiveTerminalBack();
    GiveTerminalBack();  // once only
    return TerminalTaken() ? 3 : 0;
  });
  ASSERT_TRUE(child.started());
  EXPECT_EQ(child.WaitForExit(), 0);
  EXPECT_EQ(child.Shown(), "<first>");
}

// Ctrl-Z gives the shell its terminal back as it was; once continued, the
// holder's modes and picture return.
TEST(ExitGuardTest, AStopGivesTheTerminalBackUntilContinued) {
  PtyChild child([](int slave) {
    TerminalHold hold;
    if (tcgetattr(slave, &hold.saved) != 0) return 1;
    hold.modes_fd = slave;
    hold.held = hold.saved;
    hold.held.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    hold.out_fd = slave;
    hold.enter = "<enter>";
    hold.leave = "<leave>";
    bool modes_set = false;
    if (!TakeTerminal(hold, &modes_set).ok()) return 2;
    for (;;) pause();
  });
  ASSERT_TRUE(child.started());
  child.WaitForKeyModes();
  ASSERT_TRUE(child.Stop());
  EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag);
  EXPECT_EQ(child.Shown(), "<leave>");
  child.Continue();
  EXPECT_EQ(child.Now().c_lflag & ICANON, 0u);
  child.Send(SIGTERM);
  int end_signal = 0;
  EXPECT_EQ(child.WaitForExit(&end_signal), -1);
  EXPECT_EQ(end_signal, SIGTERM);
  EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag);
  EXPECT_EQ(child.Shown(), "<enter><leave>");
}

}  // namespace
}  // namespace base
