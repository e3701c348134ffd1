// An in-memory Disk for tests: files are whole paths with their bytes;
// anything not added is missing; reading a path can be made to fail.
#pragma once

#include <map>
#include <set>
#include <string>

#include "core/disk.h"

namespace tabview {

class FakeDisk : public Disk {
 public:
  void AddFile(const std::string& path, std::string bytes) { files_[path] = std::move(bytes); }
  void FailReading(const std::string& path) { unreadable_.insert(path); }

  // Exact path first, else the single regular file whose path matches
  // without regard to ASCII case.
  std::optional<std::string> FindOrdinaryFile(const std::string& name) override;
  Status ReadFile(const std::string& path, size_t limit, std::string* contents,
                  int64_t* length) override;

  int reads() const { return reads_; }

 private:
  std::map<std::string, std::string> files_;
  std::set<std::string> unreadable_;
  int reads_ = 0;
};

}  // namespace tabview
