/*
 * Stands in for the console, the table files and the link opener, all in memory. Tables live in a
 * map from name to bytes, and Exists puts the program's own name rule to that map. A table
 * normally goes through Reserve, which adds a temporary entry, and then WriteNew, which removes it
 * and stores the bytes.
 */
#include "testing/fake_services.h"

#include <vector>

#include "files/name_match.h"
#include "files/posix_files.h"

namespace linktest::testing {
namespace {

// The files as the name rule sees them: each file's directory is the part
// of its name before the last slash.
base::NameLookup Names(const std::map<std::string, std::string>& files) {
  // Both functions refer to the caller's map, so the lookup must not outlive it.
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

bool FakeTableFiles::Exists(const std::string& name, std::string* found) {
  return base::NameTakenAs(name, Names(files), found);
}

base::Status FakeTableFiles::Reserve(const std::string& name, size_t size) {
  if (!reserve_error.empty()) {
    return base::Status(base::StatusCode::kCannotWrite, "cannot write " + name + ": " + reserve_error);
  }
  temp_ = base::HiddenTemporaryPattern(name, "part");
  files[temp_] = "";
  reserved = size;
  return base::Status::Ok();
}

void FakeTableFiles::Discard() {
  if (!temp_.empty()) files.erase(temp_);
  temp_.clear();
}

base::Status FakeTableFiles::WriteNew(const std::string& name, std::string_view bytes,
                                      std::string* kept) {
  kept->clear();
  // Runs before the name is checked, so a test can make a file of that name appear just in time to
  // be found.
  if (on_write) on_write();
  Discard();
  std::string why = write_error;
  if (why.empty() && Exists(name)) why = "it appeared during the run";
  // A failed write still keeps the bytes, under a name made by replacing the last four characters:
  // "run.tab" becomes "run-kept1.tab".
  if (!why.empty()) {
    *kept = name.substr(0, name.size() - 4) + "-kept1.tab";
    files[*kept] = std::string(bytes);
    return base::Status(base::StatusCode::kCannotWrite, "cannot write " + name + ": " + why);
  }
  files[name] = std::string(bytes);
  return base::Status::Ok();
}

OpenedLink FakeOpener::Open(const std::string& p, int, bool, int) {
  ++opened;
  path = p;
  // The port is moved out on success, so a second Open without a new port fails.
  if (!error.empty() || !port) return {nullptr, base::Status(base::StatusCode::kCannotRead, error)};
  return {std::move(port), base::Status::Ok(), modem_lines};
}

}  // namespace linktest::testing
