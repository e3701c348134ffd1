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
};

class Status {
 public:
  Status() = default;
  Status(StatusCode code, std::string message)
      : code_(code), message_(std::move(message)) {}
  static Status Ok() { return Status(); }

  bool ok() const { return code_ == StatusCode::kOk; }
  StatusCode code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

// Returns a failed Status of `code` whose message is `what`, ": " and the
// system's text for `error` (an errno value).
Status ErrnoStatus(StatusCode code, std::string_view what, int error);

}  // namespace base
