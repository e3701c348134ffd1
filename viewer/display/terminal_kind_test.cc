/*
 * Checks how a terminal kind is picked from hand-built environments and how kind names are read
 * and written. Env() leaves unset variables as empty strings, so a row names little more than the
 * values it is about. No test touches the real environment of the process.
 */
#include "display/terminal_kind.h"

#include <gtest/gtest.h>

namespace tabview {
namespace {

// TERM, COLORTERM, TMUX, TABVIEW_TERMINAL, what libchafa found.
TerminalEnvironment Env(std::string term, std::string colorterm = "", std::string tmux = "",
                        std::string override_kind = "", bool sixel = false, bool kitty = false) {
  // Filled by position, so the order must match the fields of TerminalEnvironment; swapped strings
  // would still compile.
  return {term, colorterm, tmux, override_kind, sixel, kitty};
}

TEST(PickTerminalKind, FromTheEnvironment) {
  struct Case { TerminalEnvironment env; TerminalKind want; };
  const Case cases[] = {
      {Env("linux"), TerminalKind::k16},
      {Env("xterm"), TerminalKind::k16},
      {Env("xterm-256color"), TerminalKind::k256},
      {Env("xterm-256color", "truecolor"), TerminalKind::kTrueColor},
      {Env("xterm-kitty"), TerminalKind::kKitty},
      {Env("foot"), TerminalKind::kSixel},
      {Env("xterm", "", "", "", true), TerminalKind::kSixel},
      // Inside tmux pixel graphics do not get through.
      {Env("tmux-256color", "", "/tmp/x,1,0", "", false, true), TerminalKind::k256},
      {Env("screen", "truecolor"), TerminalKind::kTrueColor},
      {Env("linux", "", "", "sixel"), TerminalKind::kSixel},
      {Env("xterm-kitty", "", "", "16"), TerminalKind::k16},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_EQ(PickTerminalKind(c.env, &problem), c.want) << c.env.term << " " << c.env.override_kind;
    // No row holds an unknown override, so nothing may be reported, not even for the valid ones.
    EXPECT_EQ(problem, "");
  }
}

TEST(PickTerminalKind, UnknownOverrideIsReported) {
  std::string problem;
  // "vga" names no kind, so the choice falls back to TERM.
  EXPECT_EQ(PickTerminalKind(Env("xterm-256color", "", "", "vga"), &problem),
            TerminalKind::k256);
  EXPECT_NE(problem.find("TABVIEW_TERMINAL=vga"), std::string::npos);
}

TEST(ParseTerminalKind, NamesRoundTrip) {
  // A new kind has to be added to this list by hand.
  for (auto k : {TerminalKind::kSixel, TerminalKind::kKitty, TerminalKind::kTrueColor,
                 TerminalKind::k256, TerminalKind::k16})
    EXPECT_EQ(ParseTerminalKind(TerminalKindName(k)), k);
  EXPECT_EQ(ParseTerminalKind("Sixel"), std::nullopt);
}

}  // namespace
}  // namespace tabview
