// A file system in memory for tests, serving as both the viewer's Disk and
// the save dialogue's SaveFiles.  It holds ordinary files with their bytes,
// directories (also every folder above a file) and other entries (a FIFO, a
// device), and matches names by the same rule as the real side
// (core/name_match.h).  Paths are taken apart at slashes; empty and "."
// parts are dropped.  Failures can be arranged.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/disk.h"
#include "core/name_match.h"
#include "core/save_files.h"

namespace tabview {

class MemoryFiles : public Disk, public SaveFiles {
 public:
  MemoryFiles();
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;

  void AddFile(const std::string& path, std::string bytes);
  void AddDirectory(const std::string& path);
  void AddOther(const std::string& path);  // neither directory nor ordinary file
  // The ordinary files by their paths, with their bytes.
  const std::map<std::string, std::string>& files() const { return files_; }

  // Reading `path` fails as with a bad disk.
  void FailReading(const std::string& path) { unreadable_.insert(Clean(path)); }
  // Another process creates `path` right before the next move.
  void CreateBeforeMove(const std::string& path) { appears_ = path; }
  // The next move or identifier write fails with this reason.
  void FailMove(const std::string& reason) { move_failure_ = reason; }
  void FailWrite(const std::string& reason) { write_failure_ = reason; }
  // How many times ReadFile was called.
  int reads() const { return reads_; }

  // Disk
  std::optional<std::string> FindOrdinaryFile(const std::string& name) override;
  Status ReadFile(const std::string& path, size_t limit, std::string* contents,
                  int64_t* length) override;
  // SaveFiles
  bool OrdinaryFileExists(const std::string& name) override;
  Status Move(const std::string& from, const std::string& to) override;
  Status WriteIdentifier(const std::string& path, std::string_view identifier) override;

  // `path` with empty and "." parts dropped ("" for the current directory),
  // as the files are kept.
  static std::string Clean(const std::string& path);

 private:
  EntryKind KindOf(const std::string& path) const;
  std::vector<std::string> NamesIn(const std::string& dir) const;

  std::map<std::string, std::string> files_;
  std::set<std::string> directories_, others_, unreadable_;
  std::string appears_, move_failure_, write_failure_;
  int reads_ = 0;
  NameLookup names_;
};

}  // namespace tabview
