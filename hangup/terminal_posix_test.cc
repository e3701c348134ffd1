#include "terminal_posix.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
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
