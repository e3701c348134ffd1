/*
 * Keeps the campaign's folders and appended files in memory, where a test can look at them or
 * change them. SetAside works on the map of the FakeTableFiles instead, so a table moved here is
 * also gone for the code that writes tables.
 */
#include "testing/fake_campaign.h"

#include <cerrno>

namespace linktest::testing {

base::Status FakeCampaignStore::MakeFolder(const std::string& dir) {
  if (folders.insert(dir).second) return {};
  return base::Status(base::StatusCode::kCannotWrite,
                      "cannot make the campaign folder " + dir + ": it exists already");
}

base::Status FakeCampaignStore::Append(const std::string& path, const std::string& line,
                                       int64_t keep_bytes) {
  if (!refuse.empty()) {
    return base::Status(base::StatusCode::kCannotWrite, "cannot write " + path + ": " + refuse);
  }
  std::string& text = files[path];
  // Cuts the file back before adding the line, which drops a half-written tail; a negative count
  // keeps everything. With "a\nbc" and a count of 2, appending "d" leaves "a\nd\n".
  if (keep_bytes >= 0) text.resize(static_cast<size_t>(keep_bytes));
  text += line + "\n";
  return {};
}

base::Status FakeCampaignStore::Read(const std::string& path, std::string* text) {
  const auto f = files.find(path);
  if (f == files.end()) {
    return base::ErrnoStatus(base::StatusCode::kCannotRead, "cannot read " + path, ENOENT);
  }
  *text = f->second;
  return {};
}

base::Status FakeCampaignStore::SetAside(const std::string& path, std::string* moved_to) {
  const auto f = tables_.files.find(path);
  if (f == tables_.files.end()) {
    return base::ErrnoStatus(base::StatusCode::kCannotWrite, "cannot set " + path + " aside", ENOENT);
  }
  *moved_to = path + ".interrupted";
  tables_.files[*moved_to] = f->second;
  tables_.files.erase(path);
  return {};
}

}  // namespace linktest::testing
