#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "exit_guard.h"
#include "keldro_app.h"
#include "serial_port_posix.h"
#include "terminal_posix.h"
#include "timer_posix.h"

int main(int argc, char** argv) {
  keldro::InstallExitGuard();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const char* dte = std::getenv("DTE");
  keldro::PosixPortOpener opener;
  keldro::PosixTimer timer;
  keldro::PosixKeyboard keyboard;
  keldro::PosixConsole console;
  return keldro::KeldroMain(
      args, dte ? std::optional<std::string>(dte) : std::nullopt, opener,
      timer, keyboard, console);
}
