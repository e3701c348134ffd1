#include "testing/fake_campaign.h"

namespace linktest::testing {

std::string FakeCampaignStore::MakeFolder(const std::string& dir) {
  if (!folders.insert(dir).second) return "it exists already";
  return "";
}

std::string FakeCampaignStore::Append(const std::string& path, const std::string& line,
                                      int64_t keep_bytes) {
  if (!refuse.empty()) return refuse;
  std::string& text = files[path];
  if (keep_bytes >= 0) text.resize(static_cast<size_t>(keep_bytes));
  text += line + "\n";
  return "";
}

std::optional<std::string> FakeCampaignStore::Read(const std::string& path, std::string* error) {
  const auto f = files.find(path);
  if (f == files.end()) {
    *error = "No such file or directory";
    return std::nullopt;
  }
  return f->second;
}

std::string FakeCampaignStore::SetAside(const std::string& path, std::string* moved_to) {
  const auto f = tables_.files.find(path);
  if (f == tables_.files.end()) return "No such file or directory";
  *moved_to = path + ".interrupted";
  tables_.files[*moved_to] = f->second;
  tables_.files.erase(path);
  return "";
}

}  // namespace linktest::testing
