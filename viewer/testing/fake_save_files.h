// An in-memory SaveFiles for tests: files are whole paths with their bytes.
// Names match without regard to ASCII case, as the real side's do.
#pragma once

#include <map>
#include <string>

#include "core/save_files.h"

namespace tabview {

class FakeSaveFiles : public SaveFiles {
 public:
  void AddFile(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
  const std::map<std::string, std::string>& files() const { return files_; }

  // Another process creates `path` right before the next move.
  void CreateBeforeMove(const std::string& path) { appears_ = path; }
  // The next move or identifier write fails with this message.
  void FailMove(const std::string& reason) { move_failure_ = reason; }
  void FailWrite(const std::string& reason) { write_failure_ = reason; }

  bool OrdinaryFileExists(const std::string& name) override;
  Status Move(const std::string& from, const std::string& to) override;
  Status WriteIdentifier(const std::string& path, std::string_view identifier) override;

 private:
  const std::string* Find(const std::string& name) const;

  std::map<std::string, std::string> files_;
  std::string appears_, move_failure_, write_failure_;
};

}  // namespace tabview
