// The dialogue console on a pseudo-terminal: a stop by Ctrl-Z gives the
// shell its terminal back, and the line mode returns once continued.
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "dialogue_console.h"

namespace tabview {
namespace {

TEST(PosixDialogueConsoleTest, CtrlZGivesTheTerminalBackUntilTheProgramContinues) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  struct termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // a group of its own, whose parent's group is in the session: it can stop
    std::string line;
    {
      PosixDialogueConsole console(slave, slave);
      if (!console.ReadLine(&line).ok()) _exit(2);
    }
    _exit(line == "run2" ? 0 : 1);
  }
  auto wait_for_line_mode = [&] {
    struct termios t;
    while (tcgetattr(slave, &t) == 0 && (t.c_lflag & ICANON)) usleep(1000);
  };
  wait_for_line_mode();
  kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  struct termios t;
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(t.c_lflag, before.c_lflag) << "while stopped";
  kill(child, SIGCONT);
  wait_for_line_mode();
  ASSERT_EQ(write(master, "run2\r", 5), 5);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the line typed after the continue";
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(t.c_lflag, before.c_lflag) << "after the console";
  close(master);
  close(slave);
}

}  // namespace
}  // namespace tabview
