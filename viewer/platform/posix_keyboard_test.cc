#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "core/keyboard.h"
#include "testing/pty_child.h"
#include "platform/posix_keyboard.h"

namespace tabview {
namespace {

// Puts `fd` on standard input for the life of the object.
class StdinSwap {
 public:
  explicit StdinSwap(int fd) : saved_(dup(STDIN_FILENO)) { dup2(fd, STDIN_FILENO); }
  ~StdinSwap() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// What can be read from `fd` without waiting.
std::string Pending(int fd) {
  std::string s;
  struct pollfd p = {fd, POLLIN, 0};
  char buf[64];
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    s.append(buf, n);
  }
  return s;
}

TEST(PosixKeyboardTest, NoTerminalMeansNoWaitAndNothingRead) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "y\nrun2\n", 7), 7);
  {
    StdinSwap swap(fds[0]);
    std::unique_ptr<Keyboard> keys = MakeStdinKeyboard();
    keys->WaitForKey(true);
    keys->WaitForKey(false);
  }
  EXPECT_EQ(Pending(fds[0]), "y\nrun2\n");  // the save dialogue's answers stay
  close(fds[0]);
  close(fds[1]);
}

TEST(PosixKeyboardTest, OnATerminalOneKeyIsTakenAndTheSettingsComeBack) {
  struct Case {
    const char* typed;
    bool drain;
    const char* left;  // still waiting afterwards
  };
  const Case cases[] = {
      {"\x1b[A", true, ""},    // a two-part key counts once
      {"\x1bOP", true, ""},    // F1
      {"ab", false, "b"},      // without draining only one key is read
      {"x", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    struct termios before;
    ASSERT_EQ(tcgetattr(slave, &before), 0);
    ASSERT_TRUE(before.c_lflag & ICANON);
    // The key is typed once the wait has set the terminal up, all of it at
    // once, as a terminal sends a key's bytes.
    const std::string typed = c.typed;
    std::thread typist([&] {
      struct termios t;
      while (tcgetattr(slave, &t) == 0 && (t.c_lflag & ICANON)) usleep(1000);
      ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    });
    {
      StdinSwap swap(slave);
      MakeStdinKeyboard()->WaitForKey(c.drain);
    }
    typist.join();
    struct termios after;
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    // What is left, read without canonical line editing.
    struct termios raw = after;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &raw);
    EXPECT_EQ(Pending(slave), c.left);
    // Nothing was echoed back to the terminal.
    EXPECT_EQ(Pending(master), "");
    close(master);
    close(slave);
  }
}

TEST(PosixKeyboardTest, ASignalDuringTheWaitLeavesTheTerminalAsItWas) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    PtyChild child([](int slave) {
      dup2(slave, STDIN_FILENO);
      MakeStdinKeyboard()->WaitForKey(true);
      return 0;
    });
    ASSERT_TRUE(child.started());
    child.WaitForKeyModes();
    child.Send(sig);
    int end_signal = 0;
    EXPECT_EQ(child.WaitForExit(&end_signal), -1);
    EXPECT_EQ(end_signal, sig);
    EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag);
    EXPECT_EQ(child.Now().c_iflag, child.before().c_iflag);
  }
}

TEST(PosixKeyboardTest, ASignalIgnoredBeforeTheWaitStaysIgnored) {
  PtyChild child([](int slave) {
    signal(SIGHUP, SIG_IGN);  // as under nohup
    dup2(slave, STDIN_FILENO);
    MakeStdinKeyboard()->WaitForKey(true);
    return 0;
  });
  ASSERT_TRUE(child.started());
  child.WaitForKeyModes();
  child.Send(SIGHUP);
  ASSERT_EQ(write(child.master(), "x", 1), 1);
  int end_signal = 0;
  EXPECT_EQ(child.WaitForExit(&end_signal), 0) << "ended by signal " << end_signal;
  EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag);
}

TEST(PosixKeyboardTest, CtrlZGivesTheTerminalBackUntilTheProgramContinues) {
  PtyChild child([](int slave) {
    dup2(slave, STDIN_FILENO);
    MakeStdinKeyboard()->WaitForKey(true);
    return 0;
  });
  ASSERT_TRUE(child.started());
  child.WaitForKeyModes();
  ASSERT_TRUE(child.Stop());
  EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag) << "while stopped";
  child.Continue();
  ASSERT_EQ(write(child.master(), "x", 1), 1);
  EXPECT_EQ(child.WaitForExit(), 0);
  EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag) << "after the wait";
}

}  // namespace
}  // namespace tabview
