/*
 * Finds names and reads bytes in the files_ map, failing where a test asked for it.
 */
#include "testing/fake_disk.h"

#include <vector>

#include "core/ascii_case.h"

namespace tabview {
std::optional<std::string> FakeDisk::FindOrdinaryFile(const std::string& name) {
  if (files_.count(name)) return name;
  std::vector<std::string> matches;
  for (const auto& [path, bytes] : files_)
    if (SameIgnoringCase(path, name)) matches.push_back(path);
  // Two paths differing only in case are ambiguous and count as not found.
  if (matches.size() != 1) return std::nullopt;
  return matches.front();
}

Status FakeDisk::ReadFile(const std::string& path, size_t limit,
                          std::string* contents, int64_t* length) {
  // Failed reads count too.
  ++reads_;
  // Cleared first, so a failure leaves no old data; on success length is the full size, even when
  // limit cuts contents.
  contents->clear();
  *length = 0;
  auto it = files_.find(path);
  if (it == files_.end() || unreadable_.count(path))
    return Status(StatusCode::kCannotRead, path + ": cannot read it: Input/output error");
  *length = static_cast<int64_t>(it->second.size());
  *contents = it->second.substr(0, limit);
  return Status::Ok();
}

}  // namespace tabview
