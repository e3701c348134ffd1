// Outcome of an operation that can fail: a code and a one-line message.
// Errors travel as values; errno is turned into a Status in one place
// (posix_disk.cc and the other platform files), never thrown.
#pragma once

#include <string>
#include <utility>

namespace tabview {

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

// Process exit statuses of tabview (the README lists them).
enum ExitCode : int {
  kExitOk = 0,
  kExitNoTable = 1,  // "/J" only: the table named is not there
  kExitNotATable = 2,
  kExitCannotRead = 3,
  kExitCannotWrite = 4,
  kExitInternal = 5,
};

// Exit status for a failed Status.
int ExitCodeFor(const Status& status);

}  // namespace tabview
