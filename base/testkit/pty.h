// Pseudo-terminals for the tests of the serial port and of the programs
// that use one.
#pragma once

#include <string>

namespace base::testkit {

// A pseudo-terminal pair; the master is closed on destruction.  Throws
// std::runtime_error when the system has none to give.
struct Pty {
  Pty();
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  int master = -1;
  std::string slave_path;
};

// Reads from `fd` what arrives within `ms` milliseconds.
std::string ReadFor(int fd, int ms);

}  // namespace base::testkit
