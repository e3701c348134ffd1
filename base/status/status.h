// Outcome of an operation that can fail: a code and a one-line message.
// Errors travel as values, never thrown; errno is turned into a Status by
// ErrnoStatus alone, so that every such message has one shape:
// "<what was being done>: <the system's reason>".
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace base {

enum class StatusCode {
  kOk = 0,
  kNotATable,    // the file is there but is no usable results table
  kCannotRead,   // the file could not be opened or read
  kCannotWrite,  // a save step failed (rename, open, write, flush)
  kNoInput,      // the user's input ended while a question waited
  kInternal,     // a platform service failed in an unexpected way
  kPortFault,    // a serial port operation failed (detail(): which fault)
};

class Status {
 public:
  Status() = default;
  Status(StatusCode code, std::string message)
      : code_(code), message_(std::move(message)) {}
  // With `detail`: a finer code of the library that failed, for a caller
  // whose own rules are written in such codes (a serial port's fault).
  Status(StatusCode code, std::string message, int detail)
      : code_(code), message_(std::move(message)), detail_(detail) {}
  static Status Ok() { return Status(); }

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  const std::string& message() const { return message_; }
  // The finer code given with the failure; 0 when none was given.
  int detail() const { return detail_; }

 private:
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
  int detail_ = 0;
};

// Returns a failed Status of `code` whose message is `what`, ": " and the
// system's text for `error` (an errno value).
Status ErrnoStatus(StatusCode code, std::string_view what, int error);

}  // namespace base
