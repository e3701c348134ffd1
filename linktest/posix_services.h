// The real clock, stop signals, console and table files.
#pragma once

#include <string>

#include "services.h"

namespace linktest {

class PosixClock : public Clock {
 public:
  int64_t NowMs() override;
};

// SIGINT, SIGTERM and SIGHUP are noted, not acted on, so that the run can
// hang up and put the port back; a second one ends the program at once
// through KELDRO's exit guard (port and lock restored).  Install once.
class PosixStopSignals : public StopSignals {
 public:
  PosixStopSignals();
  int Pending() override;
};

class PosixConsole : public Console {
 public:
  void Note(std::string_view line) override;
  void Error(std::string_view line) override;
  bool ProgressIsTerminal() override;
  void DrawProgress(std::string_view line) override;
  void ProgressNote(std::string_view line) override;

 private:
  bool drawn_ = false;
};

class PosixTableFiles : public TableFiles {
 public:
  bool Exists(const std::string& name, std::string* found = nullptr) override;
  std::string WriteNew(const std::string& name, std::string_view bytes,
                       std::string* kept) override;
};

// The local date and time, "2024-05-01 14:03".
std::string LocalDateTime();

}  // namespace linktest
