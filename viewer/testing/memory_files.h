// A file system in memory for tests, serving as both the viewer's Disk and
// the save dialogue's SaveFiles.  It holds ordinary files with their bytes,
// directories (also every folder above a file) and other entries (a FIFO, a
// device), and matches names by the same rule as the real side
// (files/name_match.h).  Paths are taken apart at slashes; empty and "."
// parts are dropped.  Failures can be arranged.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/disk.h"
#include "files/name_match.h"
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
  // After the open, `path` holds only its first `kept` bytes, as when it is
  // cut short meanwhile: the length at the open stays the whole length.
  void CutShortAfterOpen(const std::string& path, size_t kept) { cut_[Clean(path)] = kept; }
  // A reader hands over at most this many bytes a read (0: as asked).
  void LimitReads(size_t bytes) { read_limit_ = bytes; }
  // How many times ReadFile was called.
  int reads() const { return reads_; }

  // Disk
  std::optional<std::string> FindOrdinaryFile(const std::string& name) override;
  Status ReadFile(const std::string& path, size_t limit, std::string* contents,
                  int64_t* length) override;
  Status OpenFile(const std::string& path, std::unique_ptr<FileReader>* reader,
                  int64_t* length) override;
  // SaveFiles
  bool OrdinaryFileExists(const std::string& name) override;
  Status Move(const std::string& from, const std::string& to) override;
  Status WriteIdentifier(const std::string& path, std::string_view identifier) override;

  // `path` with empty and "." parts dropped ("" for the current directory),
  // as the files are kept.
  static std::string Clean(const std::string& path);

 private:
  base::EntryKind KindOf(const std::string& path) const;
  // Ok when `clean` can be opened as an ordinary file; else the failure.
  Status CheckOpen(const std::string& path, const std::string& clean) const;
  std::vector<std::string> NamesIn(const std::string& dir) const;

  std::map<std::string, std::string> files_;
  std::set<std::string> directories_, others_, unreadable_;
  std::string appears_, move_failure_, write_failure_;
  std::map<std::string, size_t> cut_;
  size_t read_limit_ = 0;
  int reads_ = 0;
  base::NameLookup names_;
};

}  // namespace tabview
