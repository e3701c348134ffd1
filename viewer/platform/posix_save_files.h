// The real file system as the save dialogue's SaveFiles.
#pragma once

#include <string>
#include <string_view>

#include "core/disk.h"
#include "core/save_files.h"
#include "core/status.h"

namespace tabview {

// What the real side may not use, so that tests reach its fallbacks.
struct PosixSaveFilesLimits {
  bool no_rename_noreplace = false;  // as if renameat2 were refused
  bool no_hard_links = false;        // as if link() were refused
};

// The real file system; `disk` gives the name matching.
class PosixSaveFiles : public SaveFiles {
 public:
  explicit PosixSaveFiles(Disk& disk, PosixSaveFilesLimits limits = {})
      : disk_(disk), limits_(limits) {}

  bool OrdinaryFileExists(const std::string& name) override;
  Status Move(const std::string& from, const std::string& to) override;
  Status WriteIdentifier(const std::string& path, std::string_view identifier) override;

 private:
  Disk& disk_;
  PosixSaveFilesLimits limits_;
};

}  // namespace tabview
