// Runs a function in a child process whose standard input and output are a
// pseudo-terminal or pipes, and records what it showed, how it ended and, on
// a terminal, the terminal's settings afterwards.  Every run has a guard (20
// seconds unless given), after which the child is killed (a hang, not a slow
// run).
#pragma once

#include <termios.h>

#include <functional>
#include <string>
#include <vector>

namespace base::testkit {

struct ChildOutcome {
  bool finished = false;   // false: killed by the guard
  bool exited = false;     // ended by exit (else by a signal)
  int exit_code = -1;
  int signal = 0;
  std::string screen;      // standard output
  std::string errors;      // standard error
  bool have_settings = false;
  struct termios before{}, after{};  // the terminal's, when it was one
  std::vector<struct termios> at_steps;  // the terminal's, when each step ran
};

// One step of a user at the terminal: once `wait_for` has been shown
// `times` times in all, type `keys`, then send `signal` (0: none), then hang
// up when `hang_up` is set.
struct TerminalStep {
  std::string wait_for;
  int times = 1;
  std::string keys;
  int signal = 0;
  bool hang_up = false;
};

// The child runs `body` and exits with what it returns.  Standard error is
// a pipe in both cases.
ChildOutcome RunOnTerminal(const std::function<int()>& body, const std::vector<TerminalStep>& steps);
ChildOutcome RunOnPipes(const std::function<int()>& body, const std::string& input,
                        int guard_ms = 20000);

}  // namespace base::testkit
