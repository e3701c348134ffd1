// The platform services linktest uses, each behind a small interface: the
// serial port, the clock, the signals that stop a run, the console and the
// table's file.  The real sides are the posix_*.cc files; the fakes are in
// testing/.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "status/status.h"

namespace linktest {

struct PortReady {
  bool readable = false;
  bool writable = false;
};

// An open serial port in raw mode.  Nothing blocks longer than asked.
// Failures are Status values whose message says what happened to the port
// ("the device has gone away": a pulled adapter, the other side of a
// pseudo-terminal closed).
class Port {
 public:
  virtual ~Port() = default;
  // Waits at most `timeout_ms` until bytes have come or, with `for_write`,
  // until more can be written.  A device that went away counts as
  // readable: the next Read says so.
  virtual PortReady Wait(bool for_write, int timeout_ms) = 0;
  // Reads what has come, at most `capacity` bytes, without waiting; `*count`
  // gets how many (0 after a failure).
  virtual base::Status Read(char* buffer, size_t capacity, size_t* count) = 0;
  // Writes as much of `bytes` as fits now, without waiting; `*count` gets
  // how many went (0 after a failure).
  virtual base::Status Write(std::string_view bytes, size_t* count) = 0;
  // Waits at most `timeout_ms` until everything written has left the
  // port; a failure when some is still queued then (nothing is discarded).
  virtual base::Status Drain(int timeout_ms) = 0;
  // The carrier (DCD): 1 on, 0 off, -1 unknown (a port without modem
  // lines).
  virtual int Carrier() { return -1; }
};

// A monotonic clock in milliseconds.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t NowMs() = 0;
};

// The signals that end a run (SIGINT, SIGTERM, SIGHUP, SIGQUIT), and
// stops of the program (Ctrl-Z, SIGSTOP: seen when it continues).
class StopSignals {
 public:
  virtual ~StopSignals() = default;
  // The first such signal that came, 0 when none did.
  virtual int Pending() = 0;
  // How many times the program was stopped and continued so far.
  virtual int Continued() { return 0; }
};

// The name of a signal that ends a run ("SIGTERM"), for the line that says
// so; "a signal" for any other.
inline const char* StopSignalName(int sig) {
  switch (sig) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGQUIT: return "SIGQUIT";
  }
  return "a signal";
}

// Standard output and standard error.
class Console {
 public:
  virtual ~Console() = default;
  // One line on standard output (the line end is added).
  virtual void Note(std::string_view line) = 0;
  // One line on standard error.
  virtual void Error(std::string_view line) = 0;
  // True when standard error is a terminal (the progress line is drawn).
  virtual bool ProgressIsTerminal() = 0;
  // Draws `line` as the progress line (replacing the last), or clears it
  // when empty.
  virtual void DrawProgress(std::string_view line) = 0;
  // A plain line of progress on standard error.
  virtual void ProgressNote(std::string_view line) = 0;
};

// Where the table goes.
class TableFiles {
 public:
  virtual ~TableFiles() = default;
  // True when `name`, or a name that differs from it only in case, exists
  // in its directory as written (base::NameTaken, the rule of real and fake
  // alike); `found` (when given) then holds the name as it is there, with
  // `name`'s directory.
  virtual bool Exists(const std::string& name, std::string* found = nullptr) = 0;
  // Makes sure `size` bytes can be written as `name` before anything is
  // measured: creates the hidden temporary file beside it and reserves
  // the room.  Returns Ok, or a failure whose message says why not
  // ("cannot write NAME: REASON"); a failure leaves nothing behind.
  virtual base::Status Reserve(const std::string& name, size_t size) {
    (void)name, (void)size;
    return base::Status::Ok();
  }
  // Writes `bytes` to a new file `name`, never replacing one: through the
  // reserved temporary file (or a new one) that is flushed and then given
  // the name.  Returns Ok, or a failure whose message says why not
  // ("cannot write NAME: REASON"); a failure leaves no file of that name,
  // and keeps the bytes, when it can, in a file whose name tabview opens,
  // named in `kept`.
  virtual base::Status WriteNew(const std::string& name, std::string_view bytes,
                                std::string* kept) = 0;
  // Removes the reserved file when no table was written.
  virtual void Discard() {}
};

}  // namespace linktest
