// The real clock, stop signals, console and table files.
#pragma once

#include <string>

#include "services.h"

namespace linktest {

class PosixClock : public Clock {
 public:
  int64_t NowMs() override;
};

// SIGINT, SIGTERM, SIGHUP and SIGQUIT are noted, not acted on, so that
// the run can hang up and put the port back; a second one ends the
// program at once through KELDRO's exit guard (port, lock and temporary
// file put back).  A signal ignored when the program started stays
// ignored.  SIGCONT is counted, and so is a suspend of the machine
// (CLOCK_BOOTTIME running on while CLOCK_MONOTONIC stood still).  Install
// once.
class PosixStopSignals : public StopSignals {
 public:
  PosixStopSignals();
  int Pending() override;
  int Continued() override;

 private:
  int64_t asleep_ms_;   // CLOCK_BOOTTIME - CLOCK_MONOTONIC when last looked
  int suspends_ = 0;
};

class PosixConsole : public Console {
 public:
  void Note(std::string_view line) override;
  void Error(std::string_view line) override;
  bool ProgressIsTerminal() override;
  void DrawProgress(std::string_view line) override;
  void ProgressNote(std::string_view line) override;
  // The errno of the first line standard output did not take, or 0.
  int output_error() const { return output_error_; }

 private:
  bool drawn_ = false;
  int output_error_ = 0;
};

class PosixTableFiles : public TableFiles {
 public:
  ~PosixTableFiles() override { Discard(); }
  bool Exists(const std::string& name, std::string* found = nullptr) override;
  base::Status Reserve(const std::string& name, size_t size) override;
  base::Status WriteNew(const std::string& name, std::string_view bytes,
                        std::string* kept) override;
  void Discard() override;

 private:
  int fd_ = -1;        // the reserved temporary file
  std::string temp_;   // its name
};

// The local date and time by strftime's `format` ("%Y-%m-%d %H:%M":
// "2024-05-01 14:03").
std::string LocalTime(const char* format);

}  // namespace linktest
