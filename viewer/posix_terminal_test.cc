// The real terminal service on a pseudo-terminal: a stop by Ctrl-Z leaves
// the picture and gives the shell its settings back; a continue enters again
// and asks for the picture to be drawn again.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "terminal_io.h"

namespace tabview {
namespace {

// What the terminal has shown so far, read without waiting.
void ReadShown(int master, std::string* shown) {
  struct pollfd p = {master, POLLIN, 0};
  char buf[256];
  while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    shown->append(buf, static_cast<size_t>(n));
  }
}

TEST(PosixTerminalTest, CtrlZLeavesAndAContinueEntersAgainAndRedraws) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  struct termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // a group of its own, whose parent's group is in the session: it can stop
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    std::unique_ptr<TerminalIo> io = MakePosixTerminal();
    if (!io->Start("<enter>", "<leave>").ok()) _exit(2);
    std::string bytes;
    const TerminalIo::ReadResult first = io->Read(-1, bytes);
    const TerminalIo::ReadResult second = io->Read(-1, bytes);
    io->Restore();
    const bool ok = first == TerminalIo::ReadResult::kResized &&
                    second == TerminalIo::ReadResult::kBytes && bytes == "x";
    _exit(ok ? 0 : 1);
  }
  auto wait_for_key_modes = [&] {
    struct termios t;
    while (tcgetattr(slave, &t) == 0 && (t.c_lflag & ICANON)) usleep(1000);
  };
  std::string shown;
  wait_for_key_modes();
  kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  struct termios t;
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(t.c_lflag, before.c_lflag) << "while stopped";
  EXPECT_EQ(t.c_iflag, before.c_iflag) << "while stopped";
  ReadShown(master, &shown);
  EXPECT_EQ(shown, "<enter><leave>");
  kill(child, SIGCONT);
  wait_for_key_modes();
  ASSERT_EQ(write(master, "x", 1), 1);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a redraw asked for, then the key";
  ReadShown(master, &shown);
  EXPECT_EQ(shown, "<enter><leave><enter><leave>");
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(t.c_lflag, before.c_lflag) << "after Restore";
  close(master);
  close(slave);
}

}  // namespace
}  // namespace tabview
