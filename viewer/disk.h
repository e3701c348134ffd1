// The viewer's only door to the file system.  PosixDisk (posix_disk.cc) is
// the real side; testing/fake_disk.h keeps files in memory for tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "status.h"

namespace tabview {

class Disk {
 public:
  virtual ~Disk() = default;

  // The path of the ordinary file (a regular file, or a link to one) that
  // `name` names, matching each path component without regard to case: an
  // exact match wins, else the single case-blind match.  nullopt when there
  // is none, when several case-blind matches exist, or when the name is not
  // a regular file (directory, FIFO, device, socket).
  virtual std::optional<std::string> FindOrdinaryFile(const std::string& name) = 0;

  // Reads the whole file at `path`, at most `limit` bytes; `*length` gets the
  // file's full length.  Never blocks on a FIFO.
  virtual Status ReadFile(const std::string& path, size_t limit,
                          std::string* contents, int64_t* length) = 0;

  // Renames `from` to `to`, never replacing an existing `to`.
  virtual Status RenameNoReplace(const std::string& from, const std::string& to) = 0;

  // Writes `bytes` at `offset` of the existing file `path` (never creates
  // it) and flushes it to disk.
  virtual Status WriteInPlace(const std::string& path, int64_t offset,
                              std::string_view bytes) = 0;
};

// The real file system.
Disk& PosixDisk();

}  // namespace tabview
