// The rule for names typed without regard to case, on any file
// system: a name is matched component by component; in each directory the
// entry of exactly that name wins when it is of the kind wanted (a
// directory on the way, an ordinary file at the end), else the single entry
// of that kind whose name differs only in the case of ASCII letters.  None,
// or several, is no match.  The real file system (files/posix_files.h)
// and the ones in memory for tests (the viewer's testing/memory_files.h,
// linktest's testing/fake_services.h) all answer through these functions.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace base {

enum class EntryKind { kMissing, kDirectory, kRegular, kOther };

// What the rule asks of a file system.
struct NameLookup {
  // What `path` is, links followed.
  std::function<EntryKind(const std::string& path)> kind_of;
  // The names of the entries of the directory `dir` (in no order; nothing
  // when it cannot be read).
  std::function<std::vector<std::string>(const std::string& dir)> names_in;
};

// The path of the ordinary file that `name` names under the rule, built
// from the names found ("" parts dropped, "/" first for an absolute name);
// nullopt when there is none or the match is ambiguous.  "." and ".."
// match only as themselves.
std::optional<std::string> FindOrdinaryFile(const std::string& name, const NameLookup& fs);

// An entry of `path`'s directory whose name differs from `path`'s last part
// only in case (of any kind; one of several), or "" when there is none.
std::string CaseVariant(const std::string& path, const NameLookup& fs);

// True when `name` names an ordinary file under the rule, or when its
// directory holds an ordinary file whose name differs from it only in case
// (also one of several, which the rule finds ambiguous).
bool OrdinaryFileOrVariantExists(const std::string& name, const NameLookup& fs);

// True when `path` is there (of any kind) or its directory, taken as
// written, holds an entry whose name is `path`'s last part up to the case of
// ASCII letters: the test a new file's name passes when it must meet no
// file of the same name on any file system.
bool NameTaken(const std::string& path, const NameLookup& fs);
// The same, and when taken, `taken` (if given) is the name that takes it:
// `path` itself, or `path` with its last part as the entry has it.
bool NameTakenAs(const std::string& path, const NameLookup& fs, std::string* taken);

// The directory part of `path` ("." for a bare name, "/" at the root) and
// its last part.
std::string DirectoryOf(const std::string& path);
std::string BaseOf(const std::string& path);

// `path` as read by its names alone, links aside: its "." parts and
// repeated slashes dropped and each "name/.." taken out ("/.." is "/");
// "." when nothing is left of a relative path, "" for "".
std::string LexicallyNormal(const std::string& path);

}  // namespace base
