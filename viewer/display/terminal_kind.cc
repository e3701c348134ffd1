/*
 * Translates between drawing kinds and their names, and picks a kind from environment values the
 * caller has gathered. The checks run in falling priority: a valid override, kitty graphics,
 * sixel, true colour, 256 colours, and 16 colours when nothing else matched.
 */
#include "display/terminal_kind.h"

namespace tabview {
namespace {

bool Contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

}  // namespace

std::optional<TerminalKind> ParseTerminalKind(std::string_view name) {
  if (name == "sixel") return TerminalKind::kSixel;
  if (name == "kitty") return TerminalKind::kKitty;
  if (name == "truecolor") return TerminalKind::kTrueColor;
  if (name == "256") return TerminalKind::k256;
  if (name == "16") return TerminalKind::k16;
  return std::nullopt;
}

const char* TerminalKindName(TerminalKind kind) {
  switch (kind) {
    case TerminalKind::kSixel: return "sixel";
    case TerminalKind::kKitty: return "kitty";
    case TerminalKind::kTrueColor: return "truecolor";
    case TerminalKind::k256: return "256";
    case TerminalKind::k16: return "16";
  }
  return "16";
}

TerminalKind PickTerminalKind(const TerminalEnvironment& env, std::string* problem) {
  if (!env.override_kind.empty()) {
    if (auto kind = ParseTerminalKind(env.override_kind)) return *kind;
    // A null `problem` is allowed; either way the search goes on below.
    if (problem)
      *problem = "TABVIEW_TERMINAL=" + env.override_kind +
                 ": no such terminal kind (known: sixel, kitty, truecolor, 256, 16)";
  }
  const std::string& term = env.term;
  // rfind(..., 0) == 0 tests for a prefix, so "tmux-256color" counts even when TMUX is unset.
  bool multiplexer = !env.tmux.empty() || term.rfind("screen", 0) == 0 ||
                     term.rfind("tmux", 0) == 0;
  // A multiplexer rules out only pixel graphics; its colours still count, so "tmux-256color"
  // without COLORTERM ends as k256.
  if (!multiplexer) {
    if (env.chafa_kitty || term == "xterm-kitty") return TerminalKind::kKitty;
    if (env.chafa_sixel || Contains(term, "sixel") || term.rfind("foot", 0) == 0 ||
        term.rfind("mlterm", 0) == 0)
      return TerminalKind::kSixel;
  }
  if (env.colorterm == "truecolor" || env.colorterm == "24bit") return TerminalKind::kTrueColor;
  if (Contains(term, "256color") || Contains(term, "direct")) return TerminalKind::k256;
  return TerminalKind::k16;
}

}  // namespace tabview
