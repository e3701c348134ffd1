// Fakes of the console, the table files, the port opener and the stop
// signals, for whole runs in process.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "linktest_app.h"
#include "services.h"

namespace linktest::testing {

class FakeConsole : public Console {
 public:
  void Note(std::string_view line) override { notes.emplace_back(line); }
  void Error(std::string_view line) override { errors.emplace_back(line); }
  bool ProgressIsTerminal() override { return terminal; }
  void DrawProgress(std::string_view line) override {
    if (!line.empty()) progress.emplace_back(line);
  }
  void ProgressNote(std::string_view line) override { progress.emplace_back(line); }
  // All notes joined by line ends.
  std::string AllNotes() const;

  bool terminal = false;
  std::vector<std::string> notes, errors, progress;
};

class FakeTableFiles : public TableFiles {
 public:
  bool Exists(const std::string& name, std::string* found = nullptr) override;
  std::string WriteNew(const std::string& name, std::string_view bytes,
                       std::string* kept) override;
  std::map<std::string, std::string> files;
};

// Hands out one port, or refuses with `error`.
class FakeOpener : public PortOpener {
 public:
  OpenedLink Open(const std::string& path, int speed, bool rts_cts, int stall_ms) override;
  std::unique_ptr<Port> port;
  std::string error;
  int opened = 0;
  std::string path;
};

// A signal that comes when the clock reaches `at`.
class FakeSignals : public StopSignals {
 public:
  explicit FakeSignals(Clock& clock) : clock_(clock) {}
  int Pending() override { return at >= 0 && clock_.NowMs() >= at ? signal : 0; }
  int64_t at = -1;
  int signal = 2;

 private:
  Clock& clock_;
};

}  // namespace linktest::testing
