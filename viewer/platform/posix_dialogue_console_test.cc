// The dialogue console on a pseudo-terminal: a stop by Ctrl-Z gives the
// shell its terminal back, and the line mode returns once continued.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "core/dialogue_console.h"
#include "testkit/pty_child.h"
#include "platform/posix_dialogue_console.h"

namespace tabview {
namespace {

using base::testkit::PtyChild;

TEST(PosixDialogueConsoleTest, CtrlZGivesTheTerminalBackUntilTheProgramContinues) {
  PtyChild child([](int slave) {
    std::string line;
    {
      PosixDialogueConsole console(slave, slave);
      if (!console.ReadLine(&line).ok()) return 2;
    }
    return line == "run2" ? 0 : 1;
  });
  ASSERT_TRUE(child.started());
  child.WaitForKeyModes();
  ASSERT_TRUE(child.Stop());
  EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag) << "while stopped";
  child.Continue();
  ASSERT_EQ(write(child.master(), "run2\r", 5), 5);
  EXPECT_EQ(child.WaitForExit(), 0) << "the line typed after the continue";
  EXPECT_EQ(child.Now().c_lflag, child.before().c_lflag) << "after the console";
}

}  // namespace
}  // namespace tabview
