// A fresh directory for one test, removed with everything in it afterwards,
// and small helpers to put files there and look at them.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace tabview {

class TempDir {
 public:
  // A new directory under `parent` (default: the system's temporary
  // directory).
  explicit TempDir(const std::string& parent = "");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string At(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return At(name); }

  void Write(const std::string& name, const std::string& bytes) const;
  // The file's bytes; nullopt when it cannot be read.
  std::optional<std::string> Read(const std::string& name) const;
  // The names in the directory (not "." and "..").
  std::set<std::string> Names() const;
  // Every name in the directory with the file's bytes ("<unreadable>" for
  // one that cannot be read, such as a subdirectory).
  std::map<std::string, std::string> Files() const;

 private:
  std::string path_;
};

}  // namespace tabview
