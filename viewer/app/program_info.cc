/*
 * Matches the whole command tail against three exact spellings and answers with fixed text, or
 * with nullopt when none of them fits.
 */
#include "app/program_info.h"

#ifndef TABVIEW_VERSION
#error "TABVIEW_VERSION comes from the project version in CMake"
#endif

namespace tabview {
namespace {

const char kUsage[] =
    "Usage: tabview [NAME] [/T] [/J]\n"
    "       tabview --help | -h | --version\n"
    "Shows the results table NAME.tab of a modem link test (vantor.tab when no\n"
    "NAME is given): a five-line summary, then two screens of charts in a\n"
    "window, the terminal or PNG pictures.\n"
    "  /T   text only: the summary, no charts\n"
    "  /J   the figures as one JSON document on standard output (also with /T)\n"
    "Environment:\n"
    "  TABVIEW_DISPLAY   auto (default), window, terminal, text or png:DIR\n"
    "  TABVIEW_TERMINAL  sixel, kitty, truecolor, 256 or 16\n"
    "  TABVIEW_MODES     the graphics modes allowed, e.g. 9,12\n"
    "See tabview(1) and tabview-table(5).\n";

}  // namespace

std::optional<std::string> ProgramInfoFor(const std::string& tail) {
  // Only an exact match counts: "--help /T" and "-H" both fall through to nullopt.
  if (tail == "--help" || tail == "-h") return std::string(kUsage);
  // Adjacent literals join at compile time, so TABVIEW_VERSION must be a quoted string.
  if (tail == "--version") return std::string("tabview " TABVIEW_VERSION "\n");
  return std::nullopt;
}

}  // namespace tabview
