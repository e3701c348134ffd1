// The viewer's door to the file system for finding and reading tables (the
// save dialogue has its own, narrower service).  platform/posix_disk.h is
// the real side; testing/memory_files.h keeps files in memory for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/status.h"

namespace tabview {

// A file opened for reading in pieces, from its start on.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads at most `size` bytes into `into`; `*got` gets how many, 0 at the
  // end of the file.  A failure is StatusCode::kCannotRead naming the path
  // and the reason; the reader is then of no further use.
  virtual Status Read(char* into, size_t size, size_t* got) = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // The path of the ordinary file (a regular file, or a link to one) that
  // `name` names, matching each path component without regard to case: an
  // exact match wins, else the single case-blind match.  nullopt when there
  // is none, when several case-blind matches exist, or when the name is not
  // a regular file (directory, FIFO, device, socket): the rule of
  // files/name_match.h.
  virtual std::optional<std::string> FindOrdinaryFile(const std::string& name) = 0;

  // Opens the ordinary file at `path` for reading in pieces; `*length` gets
  // its length at the open.  Never blocks on a FIFO.  A failure is
  // StatusCode::kCannotRead naming the path and the reason (a file it
  // cannot open, or that is not an ordinary file); `*reader` is then empty.
  virtual Status OpenFile(const std::string& path, std::unique_ptr<FileReader>* reader,
                          int64_t* length) = 0;

  // Reads the whole file at `path`, at most `limit` bytes, through OpenFile;
  // `*length` gets the file's full length, or what was read of a file that
  // shrank meanwhile.  Fails as OpenFile and FileReader::Read do;
  // `*contents` then holds nothing to use.
  virtual Status ReadFile(const std::string& path, size_t limit, std::string* contents,
                          int64_t* length);
};

}  // namespace tabview
