/*
 * Resolves names against the listing that the given NameLookup supplies, keeping no state between
 * calls. FindOrdinaryFile splits a name with Parts and hands each piece to ResolveComponent, whose
 * answer is the directory for the next piece, so the case found replaces the case typed.
 * CaseVariant and NameTakenAs take the directory as written and compare only the last part.
 * LexicallyNormal consults no file system.
 */
#include "files/name_match.h"

#include "text/ascii_case.h"

namespace base {
namespace {

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The non-empty parts of `name` between slashes.
std::vector<std::string> Parts(const std::string& name) {
  std::vector<std::string> parts;
  size_t start = 0;
  // A part is kept only when it has length, so "/a//b/" gives "a" and "b". After the last part,
  // start becomes size() + 1, which ends the loop.
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    if (slash == std::string::npos) slash = name.size();
    if (slash > start) parts.push_back(name.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// `dir`/`component` when that is of `kind`; otherwise the single entry of
// `dir` of that kind whose name matches without regard to case.
std::optional<std::string> ResolveComponent(const std::string& dir, const std::string& component,
                                            EntryKind kind, const NameLookup& fs) {
  const std::string exact = Join(dir, component);
  if (fs.kind_of(exact) == kind) return exact;
  if (component == "." || component == "..") return std::nullopt;
  std::optional<std::string> match;
  // An empty `dir` is listed as "." but still joined as empty, so a relative result gains no "./".
  for (const std::string& entry : fs.names_in(dir.empty() ? "." : dir)) {
    // Kind is tested before ambiguity: with a directory Data and a file DATA, "data" as the last
    // part still resolves to DATA.
    if (!base::SameIgnoringCase(component, entry) || fs.kind_of(Join(dir, entry)) != kind) continue;
    if (match) return std::nullopt;  // ambiguous
    match = Join(dir, entry);
  }
  return match;
}

}  // namespace

std::optional<std::string> FindOrdinaryFile(const std::string& name, const NameLookup& fs) {
  // PosixNames passes c_str() to stat, which would stop at an embedded NUL and test a shorter
  // name.
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  const std::vector<std::string> parts = Parts(name);
  if (parts.empty()) return std::nullopt;  // "/" and the like
  std::string path = name[0] == '/' ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const EntryKind kind = i + 1 < parts.size() ? EntryKind::kDirectory : EntryKind::kRegular;
    std::optional<std::string> next = ResolveComponent(path, parts[i], kind, fs);
    if (!next) return std::nullopt;
    path = *next;
  }
  return path;
}

std::string CaseVariant(const std::string& path, const NameLookup& fs) {
  const std::string base = BaseOf(path);
  for (const std::string& entry : fs.names_in(DirectoryOf(path)))
    if (base::SameIgnoringCase(entry, base) && entry != base) return entry;
  return "";
}

bool OrdinaryFileOrVariantExists(const std::string& name, const NameLookup& fs) {
  if (FindOrdinaryFile(name, fs)) return true;
  const std::string directory = DirectoryOf(name), base = BaseOf(name);
  // With X.tab and x.TAB present, "x.tab" is ambiguous above but true here.
  for (const std::string& entry : fs.names_in(directory))
    if (base::SameIgnoringCase(entry, base) && entry != base &&
        fs.kind_of(directory + "/" + entry) == EntryKind::kRegular)
      return true;
  return false;
}

bool NameTaken(const std::string& path, const NameLookup& fs) {
  return NameTakenAs(path, fs, nullptr);
}

bool NameTakenAs(const std::string& path, const NameLookup& fs, std::string* taken) {
  if (fs.kind_of(path) != EntryKind::kMissing) {
    if (taken) *taken = path;
    return true;
  }
  const std::string base = BaseOf(path);
  for (const std::string& entry : fs.names_in(DirectoryOf(path))) {
    // An entry equal to the name counts too: a dangling link is kMissing to stat yet still holds
    // the name.
    if (!base::SameIgnoringCase(entry, base)) continue;
    if (taken) *taken = path.substr(0, path.size() - base.size()) + entry;
    return true;
  }
  return false;
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string LexicallyNormal(const std::string& path) {
  if (path.empty()) return "";
  const bool absolute = path[0] == '/';
  std::vector<std::string> kept;
  for (const std::string& part : Parts(path)) {
    if (part == ".") continue;
    if (part != "..") {
      kept.push_back(part);
    } else if (!kept.empty() && kept.back() != "..") {
      // "a/b/../../.." pops b, then a, and keeps the third ".." because nothing is left to cancel.
      // A kept ".." is not popped, so "../.." stays whole.
      kept.pop_back();
    } else if (!absolute) {
      kept.push_back(part);
    }
  }
  std::string normal = absolute ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) normal += (i == 0 ? "" : "/") + kept[i];
  return normal.empty() ? "." : normal;
}

}  // namespace base
