// The real file system as the save dialogue's SaveFiles.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/save_files.h"
#include "core/status.h"

namespace tabview {

// What the real side may not use, so that tests reach its fallbacks, and
// where a test may hold a copy to another file system half done.
struct PosixSaveFilesLimits {
  bool no_rename_noreplace = false;  // as if renameat2 were refused
  bool no_hard_links = false;        // as if link() were refused
  std::function<void()> between_chunks;  // runs after each chunk of a copy
};

// The real file system; names are matched by the rule of files/name_match.h
// on base::PosixNames(), as the viewer's Disk matches them.
class PosixSaveFiles : public SaveFiles {
 public:
  explicit PosixSaveFiles(PosixSaveFilesLimits limits = {}) : limits_(limits) {}

  bool OrdinaryFileExists(const std::string& name) override;
  Status Move(const std::string& from, const std::string& to) override;
  Status WriteIdentifier(const std::string& path, std::string_view identifier) override;

 private:
  PosixSaveFilesLimits limits_;
};

}  // namespace tabview
