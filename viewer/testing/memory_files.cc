/*
 * Keeps files, directories and other entries in separate containers keyed by cleaned path, and
 * answers the disk and the save side from them. Loose name matching is left to the base name rule,
 * which sees this tree through the two callbacks in names_; other lookups need the exact case.
 * Arranged read failures and cuts last, while an intruder, a move failure or a write failure is
 * used up once met.
 */
#include "testing/memory_files.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "table/table_format.h"

namespace tabview {
namespace {

// The folders above `path` ("a/b/c" -> "a", "a/b").
std::vector<std::string> FoldersAbove(const std::string& path) {
  // The search starts at 1 so that a leading slash yields no empty folder: "/a/b" gives just "/a".
  std::vector<std::string> folders;
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    folders.push_back(path.substr(0, slash));
  return folders;
}

// Reads from a copy of the bytes, at most `limit` a read (0: no limit).
class MemoryReader : public FileReader {
 public:
  MemoryReader(std::string bytes, size_t limit) : bytes_(std::move(bytes)), limit_(limit) {}
  Status Read(char* into, size_t size, size_t* got) override {
    // The cap shortens a read without ending the file; only a read that finds no bytes left
    // reports 0 for a nonzero size.
    if (limit_ != 0) size = std::min(size, limit_);
    *got = std::min(size, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, *got);
    at_ += *got;
    return Status::Ok();
  }

 private:
  std::string bytes_;
  size_t limit_;
  size_t at_ = 0;
};

}  // namespace

// Both callbacks hold this object's address, so a copy would ask the original's tree; that is why
// copying is deleted.
MemoryFiles::MemoryFiles()
    : names_{[this](const std::string& p) { return KindOf(p); },
             [this](const std::string& d) { return NamesIn(d); }} {}

// Rebuilds the path part by part: "/a//./b/" becomes "/a/b". A ".." is kept like any other name,
// and "a" and "/a" remain different entries.
std::string MemoryFiles::Clean(const std::string& path) {
  std::string clean = !path.empty() && path[0] == '/' ? "/" : "";
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(start, slash - start);
    if (!part.empty() && part != ".") {
      // No slash is added at the very start or after the root's own, so the result has no doubled
      // slash.
      if (!clean.empty() && clean.back() != '/') clean += '/';
      clean += part;
    }
    start = slash + 1;
  }
  return clean;
}

// Registers the folders above as well, which KindOf and NamesIn rely on. Adding the same path
// again replaces its bytes.
void MemoryFiles::AddFile(const std::string& path, std::string bytes) {
  const std::string clean = Clean(path);
  for (const std::string& folder : FoldersAbove(clean)) directories_.insert(folder);
  files_[clean] = std::move(bytes);
}

void MemoryFiles::AddDirectory(const std::string& path) {
  const std::string clean = Clean(path);
  for (const std::string& folder : FoldersAbove(clean)) directories_.insert(folder);
  directories_.insert(clean);
}

void MemoryFiles::AddOther(const std::string& path) {
  const std::string clean = Clean(path);
  for (const std::string& folder : FoldersAbove(clean)) directories_.insert(folder);
  others_.insert(clean);
}

base::EntryKind MemoryFiles::KindOf(const std::string& path) const {
  const std::string clean = Clean(path);
  // The current directory and the root exist without being added. Directories are asked first, so
  // a path held as both counts as a directory.
  if (clean.empty() || clean == "/" || directories_.count(clean)) return base::EntryKind::kDirectory;
  if (files_.count(clean)) return base::EntryKind::kRegular;
  if (others_.count(clean)) return base::EntryKind::kOther;
  return base::EntryKind::kMissing;
}

std::vector<std::string> MemoryFiles::NamesIn(const std::string& dir) const {
  std::vector<std::string> names;
  if (KindOf(dir) != base::EntryKind::kDirectory) return names;
  std::string prefix = Clean(dir);
  // The closing slash keeps "ab/x" from being listed under "a". The current directory keeps an
  // empty prefix, and the root already ends in a slash.
  if (!prefix.empty() && prefix != "/") prefix += '/';
  auto add = [&](const std::string& path) {
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return;
    const std::string rest = path.substr(prefix.size());
    // Only direct children are listed. For "a/b/c", listing "a" skips the file but still gives
    // "b", from the entry in directories_.
    if (rest.find('/') == std::string::npos) names.push_back(rest);
  };
  for (const auto& [path, bytes] : files_) add(path);
  for (const std::string& path : directories_) add(path);
  for (const std::string& path : others_) add(path);
  return names;
}

std::optional<std::string> MemoryFiles::FindOrdinaryFile(const std::string& name) {
  return base::FindOrdinaryFile(name, names_);
}

Status MemoryFiles::ReadFile(const std::string& path, size_t limit, std::string* contents,
                             int64_t* length) {
  // Counted before the read, so failed reads count too.
  ++reads_;
  return Disk::ReadFile(path, limit, contents, length);
}

Status MemoryFiles::OpenFile(const std::string& path, std::unique_ptr<FileReader>* reader,
                             int64_t* length) {
  // The outputs are reset first, so a failed open leaves a null reader and length 0.
  reader->reset();
  *length = 0;
  const std::string clean = Clean(path);
  // The check must come before files_.at, which throws for a path that holds no file.
  if (Status s = CheckOpen(path, clean); !s.ok()) return s;
  const std::string& bytes = files_.at(clean);
  *length = static_cast<int64_t>(bytes.size());
  const auto cut = cut_.find(clean);
  // With 100 bytes cut to 40, the caller is told 100 but the reader ends after 40. A cut beyond
  // the end changes nothing. The reader gets its own copy, so later moves or writes don't affect
  // it.
  const size_t kept = cut == cut_.end() ? bytes.size() : std::min(cut->second, bytes.size());
  *reader = std::make_unique<MemoryReader>(bytes.substr(0, kept), read_limit_);
  return Status::Ok();
}

Status MemoryFiles::CheckOpen(const std::string& path, const std::string& clean) const {
  // Asked before the kind, so a path marked unreadable fails this way even if nothing is there.
  // Messages use the caller's spelling, lookups the cleaned one.
  if (unreadable_.count(clean))
    return Status(StatusCode::kCannotRead, path + ": cannot read it: Input/output error");
  const base::EntryKind kind = KindOf(clean);
  if (kind == base::EntryKind::kMissing)
    return Status(StatusCode::kCannotRead, path + ": cannot open it: No such file or directory");
  if (kind != base::EntryKind::kRegular)
    return Status(StatusCode::kCannotRead, path + ": cannot read it: not an ordinary file");
  return Status::Ok();
}

bool MemoryFiles::OrdinaryFileExists(const std::string& name) {
  return base::OrdinaryFileOrVariantExists(name, names_);
}

Status MemoryFiles::Move(const std::string& from, const std::string& to) {
  // The intruder comes first so that the checks below see it; AddFile also creates the folders
  // above it.
  if (!appears_.empty()) {
    AddFile(appears_, "another file");
    appears_.clear();
  }
  const std::string what = "cannot rename " + from + " to " + to + ": ";
  if (!move_failure_.empty()) {
    Status s(StatusCode::kCannotWrite, what + move_failure_);
    move_failure_.clear();
    return s;
  }
  // Asked before the exact name so that the message can name the entry in the way: a move onto
  // "folder.TAB" reports "folder.tab exists", even though that is a directory.
  const std::string variant = base::CaseVariant(to, names_);
  if (!variant.empty()) return Status(StatusCode::kCannotWrite, what + variant + " exists");
  if (KindOf(to) != base::EntryKind::kMissing) return Status(StatusCode::kCannotWrite, what + "File exists");
  // The target's folder must exist in the exact case: with "upper" in the tree, a move to
  // "UPPER/run5.tab" fails here.
  if (KindOf(base::DirectoryOf(to)) != base::EntryKind::kDirectory || KindOf(from) == base::EntryKind::kMissing)
    return Status(StatusCode::kCannotWrite, what + "No such file or directory");
  if (KindOf(from) != base::EntryKind::kRegular)
    return Status(StatusCode::kCannotWrite, what + "not an ordinary file");
  // The checks above guarantee that the source is found. Its bytes are taken out before the erase,
  // which invalidates the iterator.
  auto source = files_.find(Clean(from));
  std::string bytes = std::move(source->second);
  files_.erase(source);
  files_[Clean(to)] = std::move(bytes);
  return Status::Ok();
}

Status MemoryFiles::WriteIdentifier(const std::string& path, std::string_view identifier) {
  const std::string what = "cannot write the identifier into " + path + ": ";
  // A wrong length is refused before the arranged failure is looked at, so it doesn't use that
  // failure up.
  if (identifier.size() != static_cast<size_t>(kHeaderLineLength))
    return Status(StatusCode::kInternal, what + "identifier is not 80 bytes");
  if (!write_failure_.empty()) {
    Status s(StatusCode::kCannotWrite, what + write_failure_);
    write_failure_.clear();
    return s;
  }
  const base::EntryKind kind = KindOf(path);
  if (kind == base::EntryKind::kMissing)
    return Status(StatusCode::kCannotWrite, what + "No such file or directory");
  if (kind != base::EntryKind::kRegular) return Status(StatusCode::kCannotWrite, what + "Invalid argument");
  std::string& bytes = files_.at(Clean(path));
  if (bytes.size() < identifier.size()) bytes.resize(identifier.size());
  bytes.replace(0, identifier.size(), identifier);
  return Status::Ok();
}

}  // namespace tabview
