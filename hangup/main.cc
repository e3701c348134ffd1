/*
 * Gathers the command line and two environment variables, hands them with the POSIX services to
 * KeldroMain, and returns its result as the exit status.
 */
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "guard/exit_guard.h"
#include "keldro_app.h"
#include "posix_port_opener.h"
#include "terminal_posix.h"
#include "timer_posix.h"

namespace {

// Keeps an unset variable (nullopt) apart from one set to an empty string.
std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  base::InstallExitGuard();
  keldro::Invocation invocation;
  // With argc 0 there is no program name to skip, so the range stays empty instead of starting
  // past its end.
  invocation.args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  invocation.dte = Environment("DTE");
  invocation.coma = Environment("COMA");
  keldro::PosixPortOpener opener;
  keldro::PosixTimer timer;
  keldro::PosixKeyboard keyboard;
  keldro::PosixConsole console;
  const int status =
      keldro::KeldroMain(invocation, opener, timer, keyboard, console);
  // Told at the end, once; the exit status stays the run's own.
  const std::string failure = console.OutputFailure();
  if (!failure.empty()) console.ErrorLine(failure);
  return status;
}
