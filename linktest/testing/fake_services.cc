#include "testing/fake_services.h"

#include <vector>

#include "files/name_match.h"
#include "files/posix_files.h"

namespace linktest::testing {
namespace {

// The files as the name rule sees them: each file's directory is the part
// of its name before the last slash.
base::NameLookup Names(const std::map<std::string, std::string>& files) {
  return {[&files](const std::string& path) {
            return files.count(path) ? base::EntryKind::kRegular : base::EntryKind::kMissing;
          },
          [&files](const std::string& dir) {
            std::vector<std::string> names;
            for (const auto& [file, bytes] : files) {
              if (base::DirectoryOf(file) == dir) names.push_back(base::BaseOf(file));
            }
            return names;
          }};
}

}  // namespace

std::string FakeConsole::AllNotes() const {
  std::string all;
  for (const std::string& n : notes) all += n + "\n";
  return all;
}

bool FakeTableFiles::Exists(const std::string& name) {
  return base::NameTaken(name, Names(files));
}

base::Status FakeTableFiles::WriteNew(const std::string& name, std::string_view bytes,
                                     std::string* kept) {
  kept->clear();
  if (Exists(name)) {
    const std::string pattern = base::HiddenTemporaryPattern(name, "part");
    *kept = pattern.substr(0, pattern.size() - 6) + "1";  // as mkstemp would fill it
    files[*kept] = std::string(bytes);
    return base::Status(base::StatusCode::kCannotWrite,
                        "cannot write " + name + ": it appeared during the run");
  }
  files[name] = std::string(bytes);
  return base::Status::Ok();
}

OpenedLink FakeOpener::Open(const std::string& p, int, bool, int) {
  ++opened;
  path = p;
  if (!error.empty() || !port) return {nullptr, base::Status(base::StatusCode::kCannotRead, error)};
  return {std::move(port), base::Status::Ok()};
}

}  // namespace linktest::testing
