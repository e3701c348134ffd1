// The file system as the save dialogue needs it: test a name, move the
// table to its new name without ever replacing a file, and write the
// identifier over its first header line.  platform/posix_save_files.h is
// the real side; testing/memory_files.h keeps
// files in memory.
#pragma once

#include <string>
#include <string_view>

#include "core/disk.h"
#include "core/status.h"

namespace tabview {

class SaveFiles {
 public:
  virtual ~SaveFiles() = default;

  // True when `name` names an ordinary file, matched as the viewer matches
  // table names (Disk::FindOrdinaryFile), or when its directory holds a
  // regular file whose name differs from it only in case (also when there
  // are several, which the viewer's matching finds ambiguous).
  virtual bool OrdinaryFileExists(const std::string& name) = 0;

  // Gives the file `from` the name `to`.  Never replaces a file: fails when
  // `to` exists, or when its directory holds an entry whose name differs
  // from it only in case.  After a failure `from` is as it was and `to` has
  // not been created.
  virtual Status Move(const std::string& from, const std::string& to) = 0;

  // Writes `identifier` (80 bytes) at offset 0 of the existing file `path`
  // and flushes it to disk; never creates the file.  After a failure the
  // file holds its old bytes except, at worst, some of bytes 0-79.
  virtual Status WriteIdentifier(const std::string& path, std::string_view identifier) = 0;
};

}  // namespace tabview
