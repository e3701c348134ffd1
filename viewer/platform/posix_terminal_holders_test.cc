// The exit guard through the viewer's two holders of the terminal, the
// terminal display's service and the dialogue console, on a
// pseudo-terminal: a signal that ends the process puts the terminal back
// and then ends it by the same signal; a signal ignored before the terminal
// was taken stays ignored.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/dialogue_console.h"
#include "core/terminal_io.h"
#include "platform/posix_dialogue_console.h"
#include "platform/posix_terminal.h"
#include "guard/exit_guard.h"
#include "testkit/pty_child.h"

namespace tabview {
namespace {

using base::testkit::PtyChild;

// A holder takes the terminal on `slave`, runs `while_held`, and returns
// what it returns; -1 when taking failed.
struct Holder {
  const char* name;
  const char* leave;  // shown when the terminal is given back
  std::function<int(int slave, const std::function<int()>& while_held)> hold;
};

const Holder kHolders[] = {
    {"terminal display", "<leave>",
     [](int slave, const std::function<int()>& while_held) {
       dup2(slave, STDIN_FILENO);
       dup2(slave, STDOUT_FILENO);
       std::unique_ptr<TerminalIo> io = MakePosixTerminal();
       if (!io->Start("<enter>", "<leave>").ok()) return -1;
       return while_held();
     }},
    {"dialogue console", "",
     [](int slave, const std::function<int()>& while_held) {
       PosixDialogueConsole console(slave, slave);
       return while_held();
     }},
};

TEST(PosixTerminalHoldersTest, AnEndingSignalPutsTheTerminalBackAndEndsTheProcess) {
  for (const Holder& holder : kHolders) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      SCOPED_TRACE(std::string(holder.name) + ", signal " + std::to_string(sig));
      PtyChild child([&](int slave) {
        return holder.hold(slave, [] {
          pause();
          return 0;
        });
      });
      ASSERT_TRUE(child.started());
      child.WaitForKeyModes();
      child.Send(sig);
      int end_signal = 0;
      EXPECT_EQ(child.WaitForExit(&end_signal), -1);
      EXPECT_EQ(end_signal, sig);
      EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag);
      EXPECT_EQ(child.Now().c_iflag, child.before().c_iflag);
      const std::string shown = child.Shown();
      EXPECT_TRUE(shown.ends_with(holder.leave)) << shown;
    }
  }
}

TEST(PosixTerminalHoldersTest, ASignalIgnoredBeforeStaysIgnoredWhileHeld) {
  for (const Holder& holder : kHolders) {
    for (int sig : {SIGHUP, SIGTSTP, SIGINT}) {
      SCOPED_TRACE(std::string(holder.name) + ", signal " + std::to_string(sig));
      PtyChild child([&](int slave) {
        signal(sig, SIG_IGN);  // as under nohup, or a shell without job control
        return holder.hold(slave, [sig] {
          struct sigaction now;
          sigaction(sig, nullptr, &now);
          if (now.sa_handler != SIG_IGN) return 1;
          raise(sig);  // and it does nothing
          return base::TerminalTaken() ? 0 : 3;
        });
      });
      ASSERT_TRUE(child.started());
      EXPECT_EQ(child.WaitForExit(), 0);
      EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag);
    }
  }
}

}  // namespace
}  // namespace tabview
