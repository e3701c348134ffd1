// How the terminal is drawn on: pixel graphics (sixel, kitty) or symbols in
// true colour, 256 or 16 colours.  Decided from the environment; pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tabview {

enum class TerminalKind { kSixel, kKitty, kTrueColor, k256, k16 };

// "sixel", "kitty", "truecolor", "256", "16"; nullopt for anything else.
std::optional<TerminalKind> ParseTerminalKind(std::string_view name);
const char* TerminalKindName(TerminalKind kind);

// What is known about the terminal.  Empty strings for unset variables.
struct TerminalEnvironment {
  std::string term;            // TERM
  std::string colorterm;       // COLORTERM
  std::string tmux;            // TMUX (inside tmux nothing passes pixel graphics)
  std::string override_kind;   // TABVIEW_TERMINAL
  bool chafa_sixel = false;    // libchafa's own detection found these
  bool chafa_kitty = false;
};

// The kind to draw with.  TABVIEW_TERMINAL wins when it names a kind; an
// unknown value there is described in `problem` (the caller reports it) and
// the kind found from the rest is returned.
TerminalKind PickTerminalKind(const TerminalEnvironment& env, std::string* problem);

}  // namespace tabview
