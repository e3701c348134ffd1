/*
 * Plays moves and identifier writes on a map from whole path to bytes. An arranged intruder or
 * failure is used up by the call that meets it, so the next call runs normally. A target counts as
 * taken under any ASCII case, while the file to move or write must be named exactly as stored.
 */
#include "testing/fake_save_files.h"

#include "core/ascii_case.h"

namespace tabview {

const std::string* FakeSaveFiles::Find(const std::string& name) const {
  for (const auto& [path, bytes] : files_) {
    if (SameIgnoringCase(path, name)) return &path;
  }
  return nullptr;
}

bool FakeSaveFiles::OrdinaryFileExists(const std::string& name) { return Find(name) != nullptr; }

Status FakeSaveFiles::Move(const std::string& from, const std::string& to) {
  // The intruder goes in before the checks, so it can take the target's name.
  if (!appears_.empty()) {
    files_[appears_] = "another file";
    appears_.clear();
  }
  const std::string what = "cannot rename " + from + " to " + to + ": ";
  if (!move_failure_.empty()) {
    Status s(StatusCode::kCannotWrite, what + move_failure_);
    move_failure_.clear();
    return s;
  }
  // A move that only changes the case of a stored name is refused too, since the source itself
  // matches.
  if (const std::string* there = Find(to)) {
    return Status(StatusCode::kCannotWrite, what + *there + " exists");
  }
  auto source = files_.find(from);
  if (source == files_.end()) {
    return Status(StatusCode::kCannotWrite, what + "No such file or directory");
  }
  std::string bytes = std::move(source->second);
  files_.erase(source);
  files_[to] = std::move(bytes);
  return Status::Ok();
}

Status FakeSaveFiles::WriteIdentifier(const std::string& path, std::string_view identifier) {
  const std::string what = "cannot write the identifier into " + path + ": ";
  if (!write_failure_.empty()) {
    Status s(StatusCode::kCannotWrite, what + write_failure_);
    write_failure_.clear();
    return s;
  }
  auto file = files_.find(path);
  if (file == files_.end()) {
    return Status(StatusCode::kCannotWrite, what + "No such file or directory");
  }
  // A file shorter than the identifier grows to hold it; bytes beyond the identifier stay.
  if (file->second.size() < identifier.size()) file->second.resize(identifier.size());
  file->second.replace(0, identifier.size(), identifier);
  return Status::Ok();
}

}  // namespace tabview
