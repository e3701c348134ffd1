#include "terminal_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/processes.h"

namespace keldro {
namespace {

// Waits until `fd` has input (the bytes written to the other side came).
void AwaitInput(int fd) {
  pollfd p{fd, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
}

TEST(PosixKeyboardTest, TerminalGivesKeysWithoutEchoAndIsRestored) {
  testing::Pty pty;
  const int tty = open(pty.slave_path.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(tty, 0);
  termios before;
  ASSERT_EQ(tcgetattr(tty, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    PosixKeyboard keyboard(tty);
    termios during;
    tcgetattr(tty, &during);
    EXPECT_FALSE(during.c_lflag & (ICANON | ECHO));
    EXPECT_TRUE(during.c_lflag & ISIG) << "Ctrl-C still stops the program";
    EXPECT_FALSE(keyboard.KeyWaiting());
    ASSERT_EQ(write(pty.master, "\x1b" "a", 2), 2);
    AwaitInput(tty);
    ASSERT_TRUE(keyboard.KeyWaiting());
    EXPECT_EQ(keyboard.ReadKey(), kEscapeKey);
    ASSERT_TRUE(keyboard.KeyWaiting());
    EXPECT_EQ(keyboard.ReadKey(), 'a');
    EXPECT_FALSE(keyboard.KeyWaiting());
    // Cursor and function keys are one key each, and not Escape.
    // The Linux console's F1 is "\x1b[[A".
    ASSERT_EQ(write(pty.master, "\x1b[A" "\x1b[15~" "\x1bOP" "\x1b[[A" "\x1b",
                    16),
              16);
    AwaitInput(tty);
    EXPECT_EQ(keyboard.ReadKey(), 0);
    EXPECT_EQ(keyboard.ReadKey(), 0);
    EXPECT_EQ(keyboard.ReadKey(), 0);
    EXPECT_EQ(keyboard.ReadKey(), 0);
    EXPECT_EQ(keyboard.ReadKey(), kEscapeKey);
    EXPECT_FALSE(keyboard.KeyWaiting());
    EXPECT_EQ(testing::ReadFor(pty.master, 50), "") << "no echo";
  }
  termios after;
  tcgetattr(tty, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  close(tty);
}

// Started in the foreground, then sent to the background (Ctrl-Z, bg):
// keys typed meanwhile are the shell's, and leaving neither stops the
// program nor waits for the foreground.
TEST(PosixKeyboardTest, SentToTheBackgroundNeverStops) {
  testing::Pty pty;
  const pid_t session = fork();
  if (session == 0) {
    // A "shell": a session of its own with the pseudo-terminal as
    // controlling terminal; the program runs in a process group of its own.
    if (setsid() < 0) _exit(10);
    signal(SIGTTOU, SIG_IGN);
    const int tty = open(pty.slave_path.c_str(), O_RDWR);
    if (tty < 0) _exit(11);
    int ready[2], behind[2];  // program -> shell, shell -> program
    if (pipe(ready) != 0 || pipe(behind) != 0) _exit(12);
    const pid_t program = fork();
    if (program == 0) {
      setpgid(0, 0);
      signal(SIGTTOU, SIG_DFL);
      while (tcgetpgrp(tty) != getpgrp()) usleep(1000);
      {
        PosixKeyboard keyboard(tty);
        if (write(ready[1], "k", 1) != 1) _exit(13);
        char c;
        if (read(behind[0], &c, 1) != 1) _exit(14);  // now in the background
        usleep(20 * 1000);
        if (keyboard.KeyWaiting()) keyboard.ReadKey();
      }  // and leaves
      _exit(0);
    }
    setpgid(program, program);
    if (tcsetpgrp(tty, program) != 0) _exit(15);
    char c;
    if (read(ready[0], &c, 1) != 1) _exit(16);
    if (tcsetpgrp(tty, getpgrp()) != 0) _exit(17);  // the shell takes over
    if (write(pty.master, "x", 1) != 1) _exit(18);  // typed at the shell
    if (write(behind[1], "b", 1) != 1) _exit(19);
    int status = 0;
    waitpid(program, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
      kill(program, SIGKILL);
      waitpid(program, nullptr, 0);
      _exit(100 + WSTOPSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(session, &status, 0), session);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << (WEXITSTATUS(status) > 100 ? "stopped by signal " : "failed at ")
      << WEXITSTATUS(status) % 100;
}

TEST(PosixKeyboardTest, NoTerminalNoKey) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  ASSERT_EQ(write(pipe_fds[1], "\x1b", 1), 1);
  PosixKeyboard keyboard(pipe_fds[0]);
  EXPECT_FALSE(keyboard.KeyWaiting());
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
}  // namespace keldro
