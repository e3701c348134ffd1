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

#include "core/terminal_io.h"
#include "testkit/pty_child.h"
#include "platform/posix_terminal.h"

namespace tabview {
namespace {

using base::testkit::PtyChild;

TEST(PosixTerminalTest, CtrlZLeavesAndAContinueEntersAgainAndRedraws) {
  PtyChild child([](int slave) {
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    std::unique_ptr<TerminalIo> io = MakePosixTerminal();
    if (!io->Start("<enter>", "<leave>").ok()) return 2;
    std::string bytes;
    const TerminalIo::ReadResult first = io->Read(-1, bytes);
    const TerminalIo::ReadResult second = io->Read(-1, bytes);
    io->Restore();
    const bool ok = first == TerminalIo::ReadResult::kResized &&
                    second == TerminalIo::ReadResult::kBytes && bytes == "x";
    return ok ? 0 : 1;
  });
  ASSERT_TRUE(child.started());
  std::string shown;
  child.WaitForKeyModes();
  ASSERT_TRUE(child.Stop());
  EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag) << "while stopped";
  EXPECT_EQ(child.Now().c_iflag, child.before().c_iflag) << "while stopped";
  shown += child.Shown();
  EXPECT_EQ(shown, "<enter><leave>");
  child.Continue();
  ASSERT_EQ(write(child.master(), "x", 1), 1);
  EXPECT_EQ(child.WaitForExit(), 0) << "a redraw asked for, then the key";
  shown += child.Shown();
  EXPECT_EQ(shown, "<enter><leave><enter><leave>");
  EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag) << "after Restore";
}

}  // namespace
}  // namespace tabview
