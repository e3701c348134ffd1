// Fakes of the console, the table files, the port opener and the stop
// signals, for whole runs in process.
#pragma once

#include <functional>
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

// Files by name.  A reservation shows as the hidden ".NAME.part" file
// until the table is written or discarded.
class FakeTableFiles : public TableFiles {
 public:
  bool Exists(const std::string& name, std::string* found = nullptr) override;
  base::Status Reserve(const std::string& name, size_t size) override;
  base::Status WriteNew(const std::string& name, std::string_view bytes,
                        std::string* kept) override;
  void Discard() override;
  std::map<std::string, std::string> files;
  std::string reserve_error;     // Reserve fails with this
  std::string write_error;       // WriteNew fails with this (the bytes kept)
  std::function<void()> on_write;  // called as WriteNew begins
  size_t reserved = 0;

 private:
  std::string temp_;
};

// Hands out one port, or refuses with `error`.
class FakeOpener : public PortOpener {
 public:
  OpenedLink Open(const std::string& path, int speed, bool rts_cts, int stall_ms) override;
  std::unique_ptr<Port> port;
  std::string error;
  bool modem_lines = true;
  int opened = 0;
  std::string path;
};

// A signal that comes when the clock reaches `at`; `at` = 0 brings it at
// once (set from a callback).
class FakeSignals : public StopSignals {
 public:
  explicit FakeSignals(Clock& clock) : clock_(clock) {}
  int Pending() override { return at >= 0 && clock_.NowMs() >= at ? signal : 0; }
  // A stop of the program, continued when the clock reaches `continued_at`.
  int Continued() override { return continued_at >= 0 && clock_.NowMs() >= continued_at; }
  int64_t at = -1;
  int signal = 2;
  int64_t continued_at = -1;

 private:
  Clock& clock_;
};

}  // namespace linktest::testing
